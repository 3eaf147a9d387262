# A target on a full disk: nothing of the block fits, the run says so on
# standard error after the close-down and ends with 1, and the target keeps
# its bytes. The full disk is a tmpfs of two pages, mounted in a user and
# mount namespace of the run's own.
source "$(dirname "$0")/lib.sh" "$@"
if [ -n "${KESTRUNE_E2E_EMULATED:-}" ] || ! unshare --user --map-root-user --mount true 2>/dev/null; then
  echo "no user and mount namespaces to mount a small file system in: test skipped"
  exit "$SKIPPED"
fi

write_signatures
mkdir "$WORK/full"
# The target fills the first page exactly, the filler the second, so the
# first byte appended needs a page the file system does not have.
cat >"$WORK/job.sh" <<JOB
mount -t tmpfs -o size=8k none full || exit 9
head -c 4096 /dev/zero | tr '\\0' x > full/target.txt
head -c 8192 /dev/zero > full/filler 2>/dev/null
stty -a > before
$(printf '%q' "$KESTRUNE") full/target.txt 2> err
echo \$? > status
od -c < full/target.txt > target.od
stty -a > after
mv status rc
JOB
start_pane "unshare --user --map-root-user --mount sh job.sh; exec cat"
enter_menu
type_bytes 31 0d
wait_for "the run to end" test -s "$WORK/rc"

expect_equal "exit status" "$(cat "$WORK/rc")" "1"
expect_equal "told" "$(cat "$WORK/err")" "kestrune: full/target.txt: disk full; the block is incomplete"
expect_equal "target" "$(cat "$WORK/target.od")" "$(head -c 4096 /dev/zero | tr '\0' x | od -c)"
diff "$WORK/before" "$WORK/after" >&2 || fail "terminal modes differ after the run"
[ -z "$(screen | tr -d ' \n')" ] || fail "the screen is not blank at the end"
