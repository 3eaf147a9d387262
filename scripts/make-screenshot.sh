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

PANE_NAME=make-screenshot
source scripts/tmux-pane.sh
cp examples/* "$WORK/"
start_pane "exec $(printf %q "$root/build/release/kestrune") message.txt"
wait_for "the continue prompt" screen_has "$PROMPT"
tm send-keys Enter
wait_for "the menu" screen_has "$MENU_PROMPT"
tm send-keys 2
wait_for "the typed 2" screen_has "$MENU_PROMPT 2"
tm capture-pane -p -e >"$WORK/screen"
read -r x y < <(tm display -p '#{cursor_x} #{cursor_y}')
/usr/bin/python3 scripts/render-screen.py "$WORK/screen" "$x" "$y" docs/menu.png
tm send-keys BSpace Enter  # abort: message.txt stays as it was
echo "make-screenshot: wrote docs/menu.png"
