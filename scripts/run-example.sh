#!/usr/bin/env bash
# Builds the release program and runs it in examples/ on the example
# signatures. It appends to a copy of examples/message.txt kept in build/,
# then shows that copy. Needs a terminal.
set -euo pipefail
cd "$(dirname "$0")/.." || exit 1
scripts/ensure-tools.sh
cmake --preset release >/dev/null
cmake --build --preset release --target kestrune
cp examples/message.txt build/release/message.txt
(cd examples && ../build/release/kestrune ../build/release/message.txt) || status=$?
echo "build/release/message.txt now holds:"
cat -A build/release/message.txt
exit "${status:-0}"
