# A keyboard terminal that refuses raw mode is no console: the program says
# so, ends with 255, leaves the terminal's modes alone and touches no file.
# A process group in the background whose parent has gone (an orphaned
# group) may read the terminal's modes but not set them.
source "$(dirname "$0")/lib.sh" "$@"
command -v perl >/dev/null || { echo "perl is not installed: test skipped"; exit "$SKIPPED"; }

write_signatures
run=$(printf '%q target.txt 2> err; echo $? > rc' "$KESTRUNE")
# perl puts itself in a process group of its own and, once that group is
# orphaned (its parent, the subshell that started it, has gone, so its
# parent is no longer in the terminal's session), runs the program there,
# with the terminal signals in their default action (ignored, they would let
# the modes be set).
orphan=$(printf 'perl -e %q sh -c %q' \
  '$SIG{TTOU} = $SIG{TTIN} = "DEFAULT"; setpgrp(0, 0);
   sub session { open(my $f, "<", "/proc/$_[0]/stat") or return -1; my $s = <$f>;
                 $s =~ s/.*\) //; return (split / /, $s)[3]; }
   select(undef, undef, undef, 0.05) while session(getppid()) == session($$);
   exec @ARGV' "$run")
start_pane "stty -a > before; ($orphan &); exec cat"
wait_for "the run to end" test -s "$WORK/rc"

expect_equal "exit status" "$(cat "$WORK/rc")" "255"
expect_equal "message" "$(cat "$WORK/err")" "kestrune: no console to read keys from"
[ ! -e "$WORK/target.txt" ] || fail "the target file was created"
stty -a <"$(tm display -p '#{pane_tty}')" >"$WORK/after"
diff "$WORK/before" "$WORK/after" >&2 || fail "terminal modes differ after the run"
[ -z "$(screen | tr -d ' \n')" ] || fail "the program drew on the screen"
