# The menu lists the signatures; a reply of 2 appends the exact block of the
# second one; the run ends on a blank screen in the terminal's own colours
# with the terminal modes as found.
source "$(dirname "$0")/lib.sh" "$@"

write_signatures
printf 'Dear Sir,\r\n' >"$WORK/target.txt"
start_pane "$(printf 'stty -a > before; %q target.txt; echo $? > rc; stty -a > after; exec cat' "$KESTRUNE")"
enter_menu

screen | grep -qE '^ +1 +Work$' || fail "no menu row for entry 1"
screen | grep -qE '^ +2 +Home$' || fail "no menu row for entry 2"
screen | grep -qF 'Description' || fail "no menu head"

type_bytes 32 0d
wait_for "the program to end" test -s "$WORK/after"

expect_equal "exit status" "$(cat "$WORK/rc")" "0"
expected=$(printf 'Dear Sir,\r\n----\r\nJane\r\n \r\n* Kestrune/Win32 v1.00 Alpha *\r\n' | od -c)
expect_equal "target file" "$(od -c <"$WORK/target.txt")" "$expected"
diff "$WORK/before" "$WORK/after" >&2 || fail "terminal modes differ after the run"
[ -z "$(screen | tr -d ' \n')" ] || fail "the screen is not blank at the end"
[ -z "$(screen -e | grep -o $'\e\\[[0-9;]*m' || true)" ] || fail "colours left on the screen"
expect_equal "cursor" "$(cursor)" "0,0"
