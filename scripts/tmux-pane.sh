# Shared by every script that runs kestrune on a terminal of its own: a
# dedicated tmux server whose socket lives in a scratch folder, both gone on
# exit, and waits that poll for a condition until a deadline.
# Usage: PANE_NAME=what; source scripts/tmux-pane.sh
#   WORK              the scratch folder (panes start in it)
#   DEADLINE_SECONDS  how long a wait may take (default 30; set before sourcing)
#   fail, missing_tmux  report and exit (fail is scripts/checks.sh's); a
#                     script may define its own after sourcing

WORK=$(mktemp -d)
SOCKET="kestrune-${PANE_NAME:?set PANE_NAME before sourcing tmux-pane.sh}-$$"
DEADLINE_SECONDS=${DEADLINE_SECONDS:-30}
export TMUX_TMPDIR="$WORK"
unset TMUX

tm() { tmux -L "$SOCKET" -f /dev/null "$@"; }

source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

# Ends the tmux server and removes the scratch folder; runs on exit.
end_panes() {
  tm kill-server >/dev/null 2>&1 || true
  rm -rf "$WORK"
}
trap end_panes EXIT

# What a script does without tmux; a test may skip instead.
missing_tmux() { fail "tmux is not installed"; }

# Starts a fresh 80 x 25 UTF-8 pane in $WORK running `command` (sh -c), or a
# shell without one.
start_pane() { start_session "" "${1:-}"; }

# The same in a session named `name`, for scripts that run several at once.
start_session() {
  command -v tmux >/dev/null || missing_tmux
  tm new-session -d ${1:+-s "$1"} -x 80 -y 25 -c "$WORK" -e LANG=C.UTF-8 -e TERM=xterm-256color \
    ${2:+"$2"}
}

# Polls `condition...` until it holds; fails with `what` at the deadline.
wait_for() {
  local what=$1
  shift
  local deadline=$((SECONDS + DEADLINE_SECONDS))
  until "$@"; do
    ((SECONDS < deadline)) || fail "timed out waiting for $what"
    sleep 0.05
  done
}

screen() { tm capture-pane -p "$@"; }
# Condition for wait_for: the screen, looked at anew on every poll, shows `text`.
screen_has() { screen | grep -qF -- "$1"; }
# The same for the session named `name`.
pane_has() { tm capture-pane -p -t "$1" | grep -qF -- "$2"; }

PROMPT='.: prEss EntEr tO cOntInUE :.'
MENU_PROMPT='Selection (Enter = Abort):'
