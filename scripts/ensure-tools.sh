#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
# Without root or apt-get it only says what is missing.
set -euo pipefail

packages=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev tmux)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
  echo "Installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
else
  echo "Missing packages (install them with apt-get): ${missing[*]}" >&2
  for package in "${missing[@]}"; do
    [ "$package" = tmux ] || exit 1  # only the terminal tests can do without
  done
  echo "Without tmux the end-to-end terminal tests are skipped." >&2
fi
