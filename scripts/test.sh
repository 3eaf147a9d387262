#!/usr/bin/env bash
# Builds everything in the dev preset (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test, the terminal tests included.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-tools.sh
cmake --preset dev
cmake --build --preset dev
ctest --preset dev
