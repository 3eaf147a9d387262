# A kest.cfg written with LF line ends, as an ordinary editor on Linux writes
# it, gives the menu its entries and the chosen signature its lines. A CR LF
# list keeps a lone LF inside a description, as always.
source "$(dirname "$0")/lib.sh" "$@"

printf '2\nShort\nshort.sig\nWork\nwork.sig\n' >"$WORK/kest.cfg"
printf 'S.\r\n' >"$WORK/short.sig"
printf 'Jane Doe\r\nACME Corp\r\n' >"$WORK/work.sig"
start_pane "$(printf '%q target.txt 2> err; echo $? > rc; exec cat' "$KESTRUNE")"
enter_menu
wait_for "entry 1" row_is 11 "               1            Short"
wait_for "entry 2" row_is 12 "               2            Work"
type_bytes 32 0d
wait_for "the program to end" test -s "$WORK/rc"
expect_equal "exit status" "$(cat "$WORK/rc")" "0"
[ ! -s "$WORK/err" ] || fail "the run wrote to standard error: $(cat "$WORK/err")"
expect_equal "target file" "$(od -c <"$WORK/target.txt")" \
  "$(printf -- '----\r\nJane Doe\r\nACME Corp\r\n \r\n* Kestrune/Win32 v1.00 Alpha *\r\n' | od -c)"
stop_server

# CR LF line ends: the LF inside the first description is one of its bytes,
# shown as the console shows it.
printf '2\r\nShort\nand plain\r\nshort.sig\r\nWork\r\nwork.sig\r\n' >"$WORK/kest.cfg"
rm -f "$WORK"/{rc,target.txt}
start_pane "$(printf '%q target.txt 2> err; echo $? > rc; exec cat' "$KESTRUNE")"
enter_menu
wait_for "entry 1 with its LF" row_is 11 "               1            Short◙and plain"
wait_for "entry 2" row_is 12 "               2            Work"
type_bytes 31 0d
wait_for "the program to end" test -s "$WORK/rc"
expect_equal "exit status (CR LF)" "$(cat "$WORK/rc")" "0"
expect_equal "target file (CR LF)" "$(od -c <"$WORK/target.txt")" \
  "$(printf -- '----\r\nS.\r\n \r\n* Kestrune/Win32 v1.00 Alpha *\r\n' | od -c)"
