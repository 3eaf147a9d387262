# With standard output closed, or standard output and standard error both
# closed, or standard output a terminal opened for reading only, the screens
# still appear on the terminal and the run appends its block as usual.
source "$(dirname "$0")/lib.sh" "$@"

write_signatures
BLOCK=$(printf -- '----\r\nJane Doe\r\nACME Corp, Floor 3\r\n \r\n* Kestrune/Win32 v1.00 Alpha *\r\n' | od -c)

# Each case: the redirection, then the standard descriptors it closes.
for case in '>&-:1' '>&- 2>&-:1 2' '1</dev/tty:'; do
  redirection=${case%:*}
  closed=${case##*:}
  rm -f "$WORK"/{target.txt,rc,before,after}
  start_pane "$(printf 'stty -a > before; %q target.txt %s & echo $! > pid; wait $!; echo $? > rc; stty -a > after; exec cat' \
    "$KESTRUNE" "$redirection")"
  wait_for "the continue prompt ($redirection)" screen_has "$PROMPT"
  type_bytes 0d
  wait_for "the menu ($redirection)" screen_has "$MENU_PROMPT"
  screen | grep -qE '^ +1 +Work$' || fail "no menu row for entry 1 ($redirection)"
  # A closed standard descriptor stays closed or gets the null device:
  # never the terminal or a file the program opened.
  for fd in $closed; do
    held=$(readlink "/proc/$(cat "$WORK/pid")/fd/$fd" || true)
    [[ -z $held || $held == /dev/null ]] || fail "descriptor $fd is $held ($redirection)"
  done
  type_bytes 31
  wait_for "the reply on the screen ($redirection)" screen_has "$MENU_PROMPT 1"
  type_bytes 0d
  expect_modes_restored "the run ($redirection)"
  expect_equal "exit status ($redirection)" "$(cat "$WORK/rc")" "0"
  expect_equal "target file ($redirection)" "$(od -c <"$WORK/target.txt")" "$BLOCK"
  [ -z "$(screen | tr -d ' \n')" ] || fail "the screen is not blank at the end ($redirection)"
  stop_server
done
