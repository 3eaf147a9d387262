# The block ends its lines as the target's last line does; a target without
# a line end takes the signature file's, LF for one written with LF line
# ends; CR LF everywhere else, byte for byte as with CR LF files alone.
source "$(dirname "$0")/lib.sh" "$@"
need_tmux

printf '2\nCR LF\ncrlf.sig\nLF\nlf.sig\n' >"$WORK/kest.cfg"
printf 'Jane Doe\r\nACME Corp\r\n' >"$WORK/crlf.sig"
printf -- '-- \nJane\n' >"$WORK/lf.sig"
TAGLINE='* Kestrune/Win32 v1.00 Alpha *'

# One whole run: `entry` chosen for a target holding `before` (or none at
# all for "new"); the target must then hold `after`.
expect_run() {
  local what=$1 before=$2 entry=$3 after=$4
  rm -f "$WORK"/{rc,target.txt}
  [ "$before" == new ] || printf -- "$before" >"$WORK/target.txt"
  start_pane "$(printf '%q target.txt 2> err; echo $? > rc; exec cat' "$KESTRUNE")"
  enter_menu
  type_bytes "3$entry" 0d
  wait_for "the run on $what to end" test -s "$WORK/rc"
  expect_equal "$what: exit status" "$(cat "$WORK/rc")" "0"
  [ ! -s "$WORK/err" ] || fail "$what: the run told $(cat "$WORK/err")"
  expect_equal "$what: target file" "$(od -c <"$WORK/target.txt")" "$(printf -- "$after" | od -c)"
  stop_server
}

expect_run "an LF target, a CR LF signature" 'Dear Sir,\n' 1 \
  "Dear Sir,\n----\nJane Doe\nACME Corp\n \n$TAGLINE\n"
expect_run "a new target, an LF signature" new 2 \
  "----\n-- \nJane\n \n$TAGLINE\n"
expect_run "a CR LF target, an LF signature" 'Dear Sir,\r\n' 2 \
  "Dear Sir,\r\n----\r\n-- \r\nJane\r\n \r\n$TAGLINE\r\n"
expect_run "an unended target, an LF signature" 'Dear Sir,' 2 \
  "Dear Sir,----\n-- \nJane\n \n$TAGLINE\n"
# CR LF files alone: the bytes they have always given.
expect_run "a CR LF target, a CR LF signature" 'Dear Sir,\r\n' 1 \
  "Dear Sir,\r\n----\r\nJane Doe\r\nACME Corp\r\n \r\n$TAGLINE\r\n"
expect_run "a new target, a CR LF signature" new 1 \
  "----\r\nJane Doe\r\nACME Corp\r\n \r\n$TAGLINE\r\n"
