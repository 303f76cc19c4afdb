#!/usr/bin/env bash
# Sets up and builds the project, then runs every test: a bounded fuzzing run of the file
# formats, the unit and widget tests built with the sanitizers, and the whole suite (unit,
# widget and end-to-end journeys) in the ordinary build, last, so that its summary closes the
# output. Exits non-zero when any of them fails.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")" && pwd)
source "$ROOT/scripts/setup.sh"
status=0
echo "== Formatting"
"$ROOT/scripts/format.sh" --check || status=1
echo "== Fuzzing the INI document and the alias configuration (45 s each)"
"$ROOT/scripts/fuzz.sh" 45 || status=1
echo "== Unit and widget tests with AddressSanitizer and UndefinedBehaviorSanitizer"
"$ROOT/scripts/sanitizers.sh" || status=1
echo "== All tests"
cd "$ROOT/build"
ctest --output-on-failure -j"$(nproc)" --timeout 600 || status=1
exit "$status"
