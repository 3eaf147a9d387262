#!/usr/bin/env bash
# Installs the Debian packages the native build and its tests need, through
# scripts/install-packages.sh. The end-to-end terminal tests can do without
# tmux, inotify-tools and strace (the signal sweep): they then report
# themselves skipped.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

scripts/install-packages.sh cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev ||
  exit 1
scripts/install-packages.sh tmux inotify-tools strace ||
  echo "Without tmux, inotify-tools and strace the end-to-end terminal tests are skipped." >&2
exit 0
