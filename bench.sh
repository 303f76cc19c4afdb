#!/usr/bin/env bash
# Builds the tool and its benchmarks in Release (build-bench/) and prints one table: start-up
# and peak memory against a bare Qt window measured in the same interleaved runs, reads and
# writes of Register.ini, an alias save beside 5,000 aliases, Apply without its pauses, and
# "Test GDB" on five aliases whose server never answers. Then the huge files, each with its
# wall time and peak memory against the floor window's: start-up on a 62.9 MB Register.ini of
# 31.5 M two-byte lines and on one with a 10 MB comment line, and OK (one process per run) on that
# Register.ini, on one an eighth its size (to see whether OK's cost grows with the bytes it
# writes and no faster) and on a 62.9 MB DbAliases.cfg of 15.7 M lines "[a]".
# RUNS sets the number of start-up runs of each program (default 30), HUGE_RUNS the runs of
# each huge-file case (default 3) and LIMIT the seconds one of them may take (default 300);
# a case that runs out of time is reported as such and not run again.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")" && pwd)
RUNS=${RUNS:-30}
HUGE_RUNS=${HUGE_RUNS:-3}
LIMIT=${LIMIT:-300}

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

echo "Benchmarking: files, then Apply, then Test GDB, then $RUNS start-ups of each program," \
     "then $HUGE_RUNS runs of each huge-file case…" >&2
"$BUILD/benchmarks/bench_files" --benchmark_repetitions=20 --benchmark_min_time=0.05 \
    --benchmark_format=json >"$RESULTS/files.json" 2>/dev/null
"$BUILD/benchmarks/bench_apply" --benchmark_repetitions=20 \
    --benchmark_format=json >"$RESULTS/apply.json" 2>/dev/null
# Each run waits for the client's time-out (5 s): a few are enough.
"$BUILD/benchmarks/bench_testgdb" --benchmark_repetitions=5 \
    --benchmark_format=json >"$RESULTS/testgdb.json" 2>/dev/null

# Start-up: a realistic shop folder, a 1 MB one and one with a 10 MB comment line, each with the
# tool's window fully loaded (the first start of a fresh folder writes the first-run keys; a
# warm-up start does that).
xvfb_start
export QT_QPA_PLATFORMTHEME=${QT_QPA_PLATFORMTHEME-}
"$BUILD/benchmarks/bench_apply" --lay-out "$WORK/realistic" realistic
"$BUILD/benchmarks/bench_apply" --lay-out "$WORK/large" large
"$BUILD/benchmarks/bench_apply" --lay-out "$WORK/comment" long-comment
for shop in realistic large comment; do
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
    probe floor "$WORK" Floor "$BUILD/benchmarks/floor"
    probe comment "$WORK/comment" "$MAIN_TITLE" ./calvex
done

# Huge files, a few runs each with a time limit. Their files hold every key the tool writes on
# a first start, so no warm-up is needed; OK's runs lay the shop out anew each time.
echo "limit $LIMIT" >>"$RESULTS/huge.txt"
"$BUILD/benchmarks/bench_apply" --lay-out "$WORK/huge" junk-settings
cp "$BUILD/src/app/calvex" "$WORK/huge/calvex"
echo "size huge $(stat -c %s "$WORK/huge/Register.ini")" >>"$RESULTS/huge.txt"
for ((i = 0; i < HUGE_RUNS; i++)); do
    probe floor "$WORK" Floor "$BUILD/benchmarks/floor"
    status=0
    out=$(cd "$WORK/huge" && "$BUILD/benchmarks/startup_probe" --limit "$LIMIT" "$MAIN_TITLE" \
          ./calvex 2>/dev/null) || status=$?
    ((status == 0 || status == 3)) || { echo "start-up on the huge Register.ini failed" >&2; exit 1; }
    echo "huge $out" >>"$RESULTS/startup.txt"
    ((status == 0)) || break
done
rm -rf "$WORK/huge"
# ok CASE KIND [COUNT]: OK once per run on a shop laid out anew, in a process of its own.
ok() {
    local name=$1 dir="$WORK/ok-$1" out status
    shift
    for ((i = 0; i < HUGE_RUNS; i++)); do
        rm -rf "$dir"
        "$BUILD/benchmarks/bench_apply" --lay-out "$dir" "$@"
        if ((i == 0)); then
            echo "size $name $(stat -c %s "$dir/Register.ini") $(stat -c %s "$dir/DbAliases.cfg")" \
                >>"$RESULTS/huge.txt"
        fi
        status=0
        out=$(timeout $((LIMIT + 30)) "$BUILD/benchmarks/bench_apply" --ok "$dir" "$LIMIT" \
              2>"$WORK/ok.err") || status=$?
        if ((status == 3 || status == 124)); then
            echo "$name ${out:-timeout -1}" >>"$RESULTS/huge.txt"
            break
        fi
        ((status == 0)) || { cat "$WORK/ok.err" >&2; echo "OK on the $name files failed" >&2; exit 1; }
        echo "$name $out" >>"$RESULTS/huge.txt"
    done
    rm -rf "$dir"
}
ok settings junk-settings
ok eighth junk-settings $((30 * 1024 * 1024 / 8))
ok aliases junk-aliases
xvfb_stop

python3 "$ROOT/benchmarks/table.py" "$RESULTS"
