# Without a controlling terminal the program says so and ends with 255,
# touching no file.
source "$(dirname "$0")/lib.sh" "$@"

write_signatures
status=0
(cd "$WORK" && setsid -w "$KESTRUNE" target.txt </dev/null >out.txt 2>err.txt) || status=$?

expect_equal "exit status" "$status" "255"
expect_equal "message" "$(cat "$WORK/err.txt")" "kestrune: no console to read keys from"
[ ! -s "$WORK/out.txt" ] || fail "standard output received bytes"
[ ! -e "$WORK/target.txt" ] || fail "the target file was created"
