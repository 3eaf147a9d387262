#!/usr/bin/env bash
# Makes docs/menu.png, the picture of the README: the release program run on
# the signatures of examples/ in an 80 x 25 tmux pane (UTF-8, xterm colours),
# Enter pressed at the continue prompt and "2" typed at the selection prompt;
# the pane, captured with its colours, is drawn cell by cell with DejaVu Sans
# Mono (scripts/render-screen.py). Installs tmux, Pillow and the font with
# apt-get when they are missing and this runs as root.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

scripts/install-packages.sh cmake ninja-build g++ tmux python3-pil fonts-dejavu-core
cmake --preset release >/dev/null
cmake --build --preset release --target kestrune >/dev/null

work=$(mktemp -d)
socket="kestrune-picture-$$"
export TMUX_TMPDIR=$work
unset TMUX
tm() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tm kill-server >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

wait_for_text() {
  local deadline=$((SECONDS + 30))
  until tm capture-pane -p | grep -qF -- "$1"; do
    ((SECONDS < deadline)) || { echo "make-screenshot: no [$1] on the screen" >&2; exit 1; }
    sleep 0.05
  done
}

mkdir "$work/run"
cp examples/* "$work/run/"
tm new-session -d -x 80 -y 25 -c "$work/run" -e LANG=C.UTF-8 -e TERM=xterm-256color \
  "exec $(printf %q "$root/build/release/kestrune") message.txt"
wait_for_text 'EntEr tO cOntInUE'
tm send-keys Enter
wait_for_text 'Selection (Enter = Abort):'
tm send-keys 2
wait_for_text 'Selection (Enter = Abort): 2'
tm capture-pane -p -e >"$work/screen"
read -r x y < <(tm display -p '#{cursor_x} #{cursor_y}')
/usr/bin/python3 scripts/render-screen.py "$work/screen" "$x" "$y" docs/menu.png
tm send-keys BSpace Enter  # abort: message.txt stays as it was
echo "make-screenshot: wrote docs/menu.png"
