# Shared by the end-to-end tests: runs the built kestrune on a terminal of
# its own (a dedicated tmux server, 80 x 25, UTF-8), types at it and reads
# the screen back. Every wait polls for a condition, with a generous deadline.
# Usage from a test: source lib.sh "$@" (the first argument is the program).
set -euo pipefail

KESTRUNE=${1:?"usage: $0 path/to/kestrune"}
SKIPPED=77
PANE_NAME=e2e
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/tmux-pane.sh"

export LC_ALL=C.UTF-8
export TERM=xterm-256color

HOLDER=
cleanup() {
  stop_holding
  end_panes
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if tm has-session >/dev/null 2>&1; then
    echo "--- screen ---" >&2
    tm capture-pane -p >&2 || true
  fi
  exit 1
}

# This shell becomes the other program that writes `file`: it holds an
# exclusive lock through its own descriptor 9 until let_go_of_file.
hold_file_exclusively() {
  exec 9<"$1"
  flock -x 9
}
let_go_of_file() { exec 9<&-; }

# Holds `file` for reading as another program would (a shared lock) until
# stop_holding, and waits until the hold is in place.
hold_for_reading() {
  flock --shared --no-fork "$1" sleep 600 &
  HOLDER=$!
  wait_for "the other reader's hold on $1" sh -c "! flock --exclusive --nonblock '$1' true"
}
stop_holding() {
  if [ -n "$HOLDER" ]; then
    kill "$HOLDER" 2>/dev/null || true
    wait "$HOLDER" 2>/dev/null || true
    HOLDER=
  fi
}

missing_tmux() {
  echo "tmux is not installed: test skipped"
  exit "$SKIPPED"
}
need_tmux() { command -v tmux >/dev/null || missing_tmux; }

# The command that runs the program on `args` in the pane, writing its
# process id to $WORK/pid first (exec keeps the id).
program_command() {
  printf 'echo $$ > pid; exec %q %s' "$KESTRUNE" "$*"
}

# The command that runs the program on `args` in the pane, writing its exit
# status to rc; the pane stays open after it.
status_command() {
  printf '%q %s; echo $? > rc; exec cat' "$KESTRUNE" "$*"
}

# The command that runs the program on `args` between two `stty -a` of its
# terminal (into before and after), writing its process id to pid and its
# exit status to rc. RUN_PREFIX, when set, comes before the program (an
# environment setting, a wrapper that execs it).
recorded_run_command() {
  printf 'stty -a > before; %s %q %s & echo $! > pid; wait $!; echo $? > rc; stty -a > after; exec cat' \
    "${RUN_PREFIX:-}" "$KESTRUNE" "$*"
}

# Waits for a run of recorded_run_command to end; fails unless the terminal
# modes are as they were before it (`what` names the way it ended).
expect_modes_restored() {
  wait_for "the shell to record the modes after $1" test -s "$WORK/after"
  diff "$WORK/before" "$WORK/after" >&2 || fail "terminal modes differ after $1"
}

# Ends the pane's tmux server and waits until it is gone: a start_pane while
# it is still shutting down would reach it and be lost with it.
stop_server() {
  local pid
  pid=$(tm display -p '#{pid}' 2>/dev/null) || pid=
  tm kill-server >/dev/null 2>&1 || true
  [ -z "$pid" ] || wait_for "the end of tmux server $pid" process_gone "$pid"
}
# A process that has ended, reaped or not.
# The state follows the name in parentheses, which may hold blanks.
process_gone() { [ ! -e "/proc/$1" ] || [ "$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -c1)" == Z ]; }

# One row (0-based), without its trailing blanks.
row() { tm capture-pane -p -S "$1" -E "$1"; }
cursor() { tm display -p '#{cursor_x},#{cursor_y}'; }

# Conditions for wait_for: each looks at the screen anew on every poll.
row_is() { [ "$(row "$1")" == "$2" ]; }
cursor_is() { [ "$(cursor)" == "$1" ]; }
rows_are() { [ "$(screen | wc -l)" -eq "$1" ]; }
file_exists() { [ -e "$WORK/$1" ]; }

# From the continue prompt to the menu: waits for the prompt, types Enter
# and waits for the menu.
enter_menu() {
  wait_for "the continue prompt" screen_has "$PROMPT"
  type_bytes 0d
  wait_for "the menu" screen_has "$MENU_PROMPT"
}

# Bytes the program has read so far (its keys once the list file is read).
bytes_read() { awk '/^rchar:/ { print $2 }' "/proc/$(cat "$WORK/pid")/io"; }
read_at_least() { (($(bytes_read) >= $1)); }

# Sends raw bytes, given in hex, as if typed.
type_bytes() { tm send-keys -H "$@"; }

expect_equal() {
  [ "$2" == "$3" ] || fail "$1: expected [$3], got [$2]"
}

# Writes the list file and two signature files.
write_signatures() {
  printf '2\r\nWork\r\nwork.sig\r\nHome\r\nhome.sig\r\n' >"$WORK/kest.cfg"
  printf 'Jane Doe\r\nACME Corp, Floor 3\r\n' >"$WORK/work.sig"
  printf 'Jane\r\n' >"$WORK/home.sig"
}


# Starts watching the file `name` in $WORK for the next open of it by any
# process; returns once the watch is in place. Skips the test without
# inotifywait.
watch_next_open() {
  command -v inotifywait >/dev/null ||
    { echo "inotifywait is not installed: test skipped"; exit "$SKIPPED"; }
  inotifywait -e open --format opened "$WORK/$1" >"$WORK/$1.opened" 2>"$WORK/$1.watch" &
  wait_for "the watch on $1" grep -q 'Watches established' "$WORK/$1.watch"
}
# Condition for wait_for: the file watched with watch_next_open was opened.
was_opened() { [ -s "$WORK/$1.opened" ]; }

# The source folder's packaged examples, and its manual.
EXAMPLES=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../examples" && pwd)
MANUAL=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../docs" && pwd)/kestrune.1
# The manual's EXAMPLES section as a reader sees it: the roff escapes that
# stand for typed characters made those characters again.
manual_examples() {
  sed -n '/^\.SH EXAMPLES/,/^\.SH "SEE ALSO"/p' "$MANUAL" |
    sed -e 's/\\(ti/~/g' -e "s/\\\\(aq/'/g" -e 's/\\(dq/"/g' -e 's/\\-/-/g' -e 's/\\e/\\/g' -e 's/\\ / /g'
}
