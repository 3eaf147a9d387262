# The manual's EXAMPLES run as written, in bash and in dash: the commands
# make the list and the signature files with LF line ends, the example list
# copies from the packaged examples, and the run on message.txt appends the
# block the manual shows, with LF line ends.
source "$(dirname "$0")/lib.sh" "$@"

# The commands typed at the shell prompt, in order. The packaged examples
# are this source folder's; the program's run is made in a terminal below.
commands=$(manual_examples | sed -n 's/^\$ //p' | grep -v '^kestrune ' |
  sed "s|/usr/share/doc/kestrune/examples|$EXAMPLES|")
[ "$(printf '%s\n' "$commands" | wc -l)" -eq 6 ] || fail "not the six commands: $commands"
# What the manual shows at the end of message.txt.
shown=$(manual_examples | sed -n '/now ends with/,/^\.fi/p' | sed -e '1,/^\.nf/d' -e '/^\.fi/d')

for shell in bash dash; do
  command -v "$shell" >/dev/null || { echo "$shell is not installed: test skipped"; exit "$SKIPPED"; }
  home=$WORK/$shell
  mkdir "$home"
  # Each command up to the copy, then the copy: the files as made, then as
  # copied.
  HOME=$home "$shell" -e -c "$(printf '%s\n' "$commands" | grep -v '^cp ')" ||
    fail "$shell: the commands failed"
  made=$home/.signatures
  expect_equal "$shell: kest.cfg" "$(od -c <"$made/kest.cfg")" \
    "$(printf '2\nShort and plain\nplain.sig\nWork, with the address\nwork.sig\n' | od -c)"
  expect_equal "$shell: plain.sig" "$(od -c <"$made/plain.sig")" "$(printf -- '-- \nAda\n' | od -c)"
  expect_equal "$shell: work.sig" "$(od -c <"$made/work.sig")" \
    "$(printf 'Ada Lovelace\n12 Difference Row, London\n' | od -c)"
  cp -r "$made" "$home/made"
  HOME=$home "$shell" -e -c "$(printf '%s\n' "$commands" | grep '^cp ')" ||
    fail "$shell: the copy failed"
  cmp "$EXAMPLES/kest.cfg" "$made/kest.cfg" || fail "$shell: the example list was not copied"
done

# The packaged examples are as a Linux editor writes them.
for file in "$EXAMPLES"/*; do
  ! LC_ALL=C grep -q $'\r' "$file" || fail "$file holds a CR byte"
done

# The manual's run, on the list the commands made: entry 2.
need_tmux
start_pane "$(printf 'cd %q && %q message.txt; echo $? > %q; exec cat' \
  "$WORK/dash/made" "$KESTRUNE" "$WORK/rc")"
enter_menu
type_bytes 32 0d
wait_for "the run to end" test -s "$WORK/rc"
expect_equal "exit status" "$(cat "$WORK/rc")" "0"
expect_equal "message.txt" "$(od -c <"$WORK/dash/made/message.txt")" \
  "$(printf '%s\n' "$shown" | od -c)"
