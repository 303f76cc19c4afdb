#!/usr/bin/env bash
# The desktop entry of an installation whose folder name holds a blank and characters that
# the desktop entry format reserves: it validates, and its Exec and Path name that folder.
set -euo pipefail
BUILD_EXE=$1
build=$(cd "$(dirname "$BUILD_EXE")/../.." && pwd)
WORK=$(mktemp -d /tmp/calvex-desktop.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

INST="$WORK/Zorvan POS/100% \$HOME \"x\" \`id\`"
cmake --install "$build" --prefix "$INST" >/dev/null
entry="$INST/calvex.desktop"
[[ -f "$entry" ]] || fail "no desktop entry"

out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $out"
[[ -z "$out" ]] || fail "desktop-file-validate has remarks: $out"

value() { sed -n "s/^$1=//p" "$entry"; }

# The string escapes of the format: \s \n \t \r \\.
unescape_string() {
    local s=$1 out="" i c
    for ((i = 0; i < ${#s}; i++)); do
        c=${s:i:1}
        if [[ $c == '\' ]]; then
            ((i++)); c=${s:i:1}
            case $c in s) out+=' ' ;; n) out+=$'\n' ;; t) out+=$'\t' ;; r) out+=$'\r' ;; *) out+=$c ;; esac
        else
            out+=$c
        fi
    done
    printf '%s' "$out"
}

# The first argument of an Exec value: "%%" stands for "%" (field codes go first), then
# quoting with "…", inside which \ escapes " ` $ \.
first_exec_argument() {
    local s out="" i c quoted=0
    s=$(unescape_string "$1")
    s=${s//%%/%}
    for ((i = 0; i < ${#s}; i++)); do
        c=${s:i:1}
        if ((quoted)); then
            if [[ $c == '\' ]]; then ((i++)); out+=${s:i:1}
            elif [[ $c == '"' ]]; then quoted=0
            else out+=$c; fi
        elif [[ $c == '"' ]]; then quoted=1
        elif [[ $c == ' ' ]]; then break
        else out+=$c; fi
    done
    printf '%s' "$out"
}

exe=$(first_exec_argument "$(value Exec)")
[[ "$exe" == "$INST/calvex" ]] || fail "Exec names '$exe'"
[[ -x "$exe" ]] || fail "Exec names no executable"
[[ "$(unescape_string "$(value Path)")" == "$INST" ]] || fail "Path is '$(value Path)'"
[[ "$(unescape_string "$(value Icon)")" == "$INST/calvex.png" ]] || fail "Icon is '$(value Icon)'"
echo "desktop entry: ok"
