#!/usr/bin/env bash
# Usage: scripts/install-packages.sh PACKAGE...
# Installs those of the named Debian packages that are missing, without
# recommended extras. As root with apt-get it installs them; otherwise, or
# when the install fails, it names what is missing and exits 1. Another
# package manager holding the dpkg lock is waited for, up to
# KESTRUNE_DPKG_LOCK_WAIT seconds (default 600), before that counts as a failure.
set -uo pipefail

missing=()
for package in "$@"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null; then
  echo "missing packages (install them with apt-get as root): ${missing[*]}" >&2
  exit 1
fi
lock_wait=(-o "DPkg::Lock::Timeout=${KESTRUNE_DPKG_LOCK_WAIT:-600}")
echo "Installing: ${missing[*]}"
apt-get "${lock_wait[@]}" update -qq || { echo "apt-get update failed" >&2; exit 1; }
DEBIAN_FRONTEND=noninteractive apt-get "${lock_wait[@]}" install -y -qq --no-install-recommends \
  "${missing[@]}" >/dev/null || { echo "could not install ${missing[*]}" >&2; exit 1; }
