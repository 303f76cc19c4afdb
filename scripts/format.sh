#!/usr/bin/env bash
# Formats the project's C++ files with its .clang-format; with --check, changes nothing and
# fails, naming the files, when any differs.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"
FORMAT=$(command -v clang-format-14 || command -v clang-format) || { echo "clang-format is not installed" >&2; exit 1; }
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.h.in' | grep -v '\.h\.in$')
if [[ "${1:-}" == --check ]]; then
    bad=()
    for f in "${files[@]}"; do
        "$FORMAT" --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
    done
    if ((${#bad[@]})); then
        echo "Not formatted (run: cmake --build build --target format):" >&2
        printf '  %s\n' "${bad[@]}" >&2
        exit 1
    fi
    echo "formatting: ${#files[@]} files as .clang-format says"
    exit 0
fi
"$FORMAT" -i "${files[@]}"
