#!/usr/bin/env bash
# Builds the tool and its benchmarks in Release (build-bench/) and prints one table: start-up
# and peak memory against a bare Qt window measured in the same interleaved runs, reads and
# writes of Register.ini, an alias save beside 5,000 aliases, Apply without its pauses, and
# "Test GDB" on five aliases whose server never answers.
# RUNS sets the number of start-up runs of each program (default 30).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")" && pwd)
RUNS=${RUNS:-30}

# The benchmarks need Google Benchmark and the X damage extension's client library on top of
# what the tool needs; setup.sh installs those (and asks for them when not root).
EXTRA_PACKAGES=(libbenchmark-dev libx11-dev libxdamage-dev python3)
SETUP_BUILD=0 source "$ROOT/scripts/setup.sh"
BUILD="$ROOT/build-bench"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCALVEX_TESTS=OFF \
      -DCALVEX_BENCHMARKS=ON >/dev/null
cmake --build "$BUILD" -- -j"$(nproc)" >/dev/null

# The tool's instance guard is machine-wide: as root the runs get a network namespace of their
# own, so a copy running elsewhere cannot refuse them.
if [[ -z "${CALVEX_BENCH_SESSION:-}" && $(id -u) -eq 0 ]] && unshare -n true 2>/dev/null; then
    export CALVEX_BENCH_SESSION=1
    exec unshare -n bash -c 'ip link set lo up && exec bash "$@"' bash "$0" "$@"
fi

source "$ROOT/scripts/xvfb.sh"
source "$BUILD/calvex-literals.sh" # MAIN_TITLE
WORK=$(mktemp -d /tmp/calvex-bench.XXXXXX)
trap 'xvfb_stop; rm -rf "$WORK"' EXIT
RESULTS="$WORK/results"
mkdir -p "$RESULTS"

echo "Benchmarking: files, then Apply, then Test GDB, then $RUNS start-ups of each program…" >&2
"$BUILD/benchmarks/bench_files" --benchmark_repetitions=20 --benchmark_min_time=0.05 \
    --benchmark_format=json >"$RESULTS/files.json" 2>/dev/null
"$BUILD/benchmarks/bench_apply" --benchmark_repetitions=20 \
    --benchmark_format=json >"$RESULTS/apply.json" 2>/dev/null
# Each run waits for the client's time-out (5 s): a few are enough.
"$BUILD/benchmarks/bench_testgdb" --benchmark_repetitions=5 \
    --benchmark_format=json >"$RESULTS/testgdb.json" 2>/dev/null

# Start-up: a realistic shop folder and a 1 MB one, each with the tool's window fully loaded
# (the first start of a fresh folder writes the first-run keys; a warm-up start does that).
xvfb_start
export QT_QPA_PLATFORMTHEME=${QT_QPA_PLATFORMTHEME-}
"$BUILD/benchmarks/bench_apply" --lay-out "$WORK/realistic" 0
"$BUILD/benchmarks/bench_apply" --lay-out "$WORK/large" 1
for shop in realistic large; do
    cp "$BUILD/src/app/calvex" "$WORK/$shop/calvex"
    (cd "$WORK/$shop" && "$BUILD/benchmarks/startup_probe" "$MAIN_TITLE" ./calvex >/dev/null)
done
probe() { # probe NAME FOLDER TITLE PROGRAM [ARGS]
    local name=$1 folder=$2 out
    shift 2
    out=$(cd "$folder" && "$BUILD/benchmarks/startup_probe" "$@" 2>/dev/null) || { echo "start-up of $name failed" >&2; exit 1; }
    echo "$name $out" >>"$RESULTS/startup.txt"
}
# Each tool run follows a floor run, so that a slower moment of the machine hits both.
for ((i = 0; i < RUNS; i++)); do
    probe floor "$WORK" Floor "$BUILD/benchmarks/floor"
    probe realistic "$WORK/realistic" "$MAIN_TITLE" ./calvex
    probe floor "$WORK" Floor "$BUILD/benchmarks/floor"
    probe large "$WORK/large" "$MAIN_TITLE" ./calvex
    probe text "$WORK" 'Floor with text' "$BUILD/benchmarks/floor" --text
done
xvfb_stop

python3 "$ROOT/benchmarks/table.py" "$RESULTS"
