#!/usr/bin/env bash
# Installs the Debian packages the native build and its tests need, through
# scripts/install-packages.sh. The end-to-end terminal tests can do without
# tmux, inotify-tools, strace (the signal sweep), mutt and vi (the mail client
# the program is tried in, and its editor): they then report themselves skipped.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

scripts/install-packages.sh cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev ||
  exit 1
scripts/install-packages.sh tmux inotify-tools strace ||
  echo "Without tmux, inotify-tools and strace the end-to-end terminal tests are skipped." >&2
# The mail-client test opens the message in vi after the program, as the
# manual's recipe does; a system without any vi gets the small one.
mail_client=(mutt)
command -v vi >/dev/null || mail_client+=(vim-tiny)
scripts/install-packages.sh "${mail_client[@]}" ||
  echo "Without mutt and vi the mail-client test is skipped." >&2
exit 0
