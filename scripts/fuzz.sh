#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang in build-fuzz/ and runs each on a copy of its
# seed corpus, so that the inputs a run adds never land in the repository.
#
#   scripts/fuzz.sh [SECONDS]        each target for SECONDS (30 by default)
#   scripts/fuzz.sh --runs N         each target for N executions (with SECONDS too: what ends first)
#   --target NAME                    only that target (may be repeated)
#   --jobs N                         targets run at once (the number of processors by default)
#   --workers N                      processes per target, sharing its corpus (1 by default)
#
# Exits non-zero when a target fails: an input that crashes it, breaks one of its invariants or
# hangs is kept in build-fuzz/crashes/, its log in build-fuzz/logs/.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD="$ROOT/build-fuzz"
ALL_TARGETS=(fuzz_inidocument fuzz_aliases)

usage() { sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; }

seconds=""
runs=""
jobs=$(nproc)
workers=1
targets=()
while (($#)); do
    case "$1" in
    --runs) runs=${2:?--runs needs a number}; shift 2 ;;
    --target) targets+=("${2:?--target needs a name}"); shift 2 ;;
    --jobs) jobs=${2:?--jobs needs a number}; shift 2 ;;
    --workers) workers=${2:?--workers needs a number}; shift 2 ;;
    -h | --help) usage; exit 0 ;;
    '' | *[!0-9]*) usage >&2; exit 2 ;;
    *) seconds=$1; shift ;;
    esac
done
for n in "$runs" "$jobs" "$workers"; do
    [[ -z $n || $n =~ ^[1-9][0-9]*$ ]] || { usage >&2; exit 2; }
done
((${#targets[@]})) || targets=("${ALL_TARGETS[@]}")
for t in "${targets[@]}"; do
    [[ " ${ALL_TARGETS[*]} " == *" $t "* ]] || { echo "No such target: $t" >&2; exit 2; }
done
# A bounded run unless only a number of executions is asked for.
[[ -n $seconds || -n $runs ]] || seconds=30

CC=clang-14 CXX=clang++-14 cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCALVEX_FUZZ=ON \
    -DCALVEX_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" --target "${targets[@]}"

work=$(mktemp -d "${TMPDIR:-/tmp}/calvex-fuzz.XXXXXX")
# The alias target saves a file on every execution; in memory its syncs cost little.
if [[ -d /dev/shm && -w /dev/shm ]]; then
    scratch=$(mktemp -d /dev/shm/calvex-fuzz.XXXXXX)
else
    scratch="$work/scratch"
    mkdir "$scratch"
fi
trap 'rm -rf "$work" "$scratch"' EXIT
mkdir -p "$BUILD/crashes" "$BUILD/logs"

limits=(-max_len=4096 -rss_limit_mb=2048 -timeout=30 -print_final_stats=1)
[[ -z $seconds ]] || limits+=(-max_total_time="$seconds")
# With several workers, each makes its share of the executions.
[[ -z $runs ]] || limits+=(-runs="$(((runs + workers - 1) / workers))")

libfuzzer_stat() { sed -n "s/^stat::$1: *//p" "$2" | tail -1; }

run() {
    local target=$1 corpus="$work/$target" started=$SECONDS
    mkdir -p "$corpus"
    cp -R "$ROOT/fuzz/corpus/${target#fuzz_}/." "$corpus/"
    # Inputs that once failed are run again first.
    for input in "$ROOT/fuzz/crashes/${target#fuzz_}"-*; do
        if [[ -f $input ]]; then cp "$input" "$corpus/"; fi
    done
    local logs=() pids=() w
    for ((w = 1; w <= workers; w++)); do
        logs+=("$BUILD/logs/$target$( ((workers == 1)) || echo ".$w").log")
        mkdir -p "$scratch/$target/$w"
        # Workers share the corpus: each takes up the inputs the others add.
        TMPDIR="$scratch/$target/$w" UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1} \
            "$BUILD/fuzz/$target" "${limits[@]}" -artifact_prefix="$BUILD/crashes/$target-" \
            "$corpus" >"${logs[-1]}" 2>&1 &
        pids+=($!)
    done
    local status=0 executions=0 rate=0 failed=() n
    for ((w = 0; w < workers; w++)); do
        wait "${pids[w]}" || { status=$?; failed+=("${logs[w]}"); }
        n=$(libfuzzer_stat number_of_executed_units "${logs[w]}")
        executions=$((executions + ${n:-0}))
        n=$(libfuzzer_stat average_exec_per_sec "${logs[w]}")
        rate=$((rate + ${n:-0}))
    done
    if ((status == 0)); then
        echo "$target: passed, $executions executions in $((SECONDS - started)) s ($rate exec/s)"
        return 0
    fi
    echo "$target: FAILED (exit $status) after $executions executions"
    for log in "${failed[@]}"; do
        grep -E 'invariant failed|ERROR: |SUMMARY: |runtime error' "$log" | head -5 | sed 's/^/  /'
        local kept
        kept=$(sed -n 's/.*Test unit written to //p' "$log" | tail -1)
        echo "  input: ${kept:-none written}"
        echo "  log:   $log"
    done
    return 1
}

for target in "${targets[@]}"; do
    while (($(jobs -rp | wc -l) >= jobs)); do
        wait -n || true
    done
    (
        status=0
        run "$target" || status=1
        echo "$status" >"$work/$target.failed"
    ) &
done
wait
failed=0
for target in "${targets[@]}"; do
    failed=$((failed | $(cat "$work/$target.failed")))
done
exit "$failed"
