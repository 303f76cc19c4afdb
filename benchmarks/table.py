#!/usr/bin/env python3
"""Prints the benchmark table from the results folder that bench.sh fills."""
import json
import os
import platform
import statistics
import sys

results = sys.argv[1]


def spread(values, scale=1.0, digits=1):
    values = [v * scale for v in values]
    fmt = f"{{:.{digits}f}}"
    return f"{fmt.format(statistics.median(values))} ({fmt.format(min(values))}–{fmt.format(max(values))})"


def repetitions(name):
    """Per benchmark name: the real time of each repetition, in nanoseconds."""
    with open(os.path.join(results, name)) as f:
        data = json.load(f)
    runs = {}
    for b in data["benchmarks"]:
        if b.get("run_type") != "iteration" or b.get("error_occurred"):
            if b.get("error_occurred"):
                sys.exit(f"{b['name']}: {b.get('error_message')}")
            continue
        unit = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
        runs.setdefault(b["run_name"], []).append(b["real_time"] * unit)
    return runs


startup = {}
with open(os.path.join(results, "startup.txt")) as f:
    for line in f:
        name, micros, rss = line.split()
        startup.setdefault(name, []).append((int(micros), int(rss)))
floor = startup["floor"]
files = repetitions("files.json")
apply = repetitions("apply.json")
testgdb = repetitions("testgdb.json")

rows = []


def startup_row(label, name, goal):
    tool = startup[name]
    # Each tool run is set against the floor run just before it.
    pairs = list(zip(floor[0::2] if name == "realistic" else floor[1::2], tool))
    ratios = [t[0] / f[0] for f, t in pairs]
    rows.append((label, f"{spread([t[0] for t in tool], 1e-3)} ms vs floor {spread([f[0] for f, _ in pairs], 1e-3)} ms",
                 f"{statistics.median(ratios):.2f} ×", goal, statistics.median(ratios) <= float(goal.split()[1])))


startup_row("Start → loaded window painted, realistic Register.ini", "realistic", "≤ 1.3 ×")
startup_row("Start → loaded window painted, 1 MB Register.ini", "large", "≤ 1.5 ×")
for label, name, goal_us in [
    ("Read, unchanged realistic file", "ReadUnchanged/bytes:0", 5),
    ("Read, unchanged 1 MB file", "ReadUnchanged/bytes:1048576", 5),
]:
    t = files[name]
    rows.append((label, f"{spread(t, 1e-3, 2)} µs", "", f"≤ {goal_us} µs", statistics.median(t) / 1e3 <= goal_us))
for label, name in [
    ("Write one changed value, realistic file (synced, atomic)", "WriteChanged/bytes:0"),
    ("Write one changed value, 1 MB file (synced, atomic)", "WriteChanged/bytes:1048576"),
]:
    rows.append((label, f"{spread(files[name], 1e-6, 2)} ms", "", "", None))
five = files["RegisterFiveAliases/others:0"]
many = files["RegisterFiveAliases/others:5000"]
extra = statistics.median(many) - statistics.median(five)
rows.append(("Alias registration (5 look-ups, 5 changes, 1 save), 5 aliases", f"{spread(five, 1e-6, 2)} ms", "", "", None))
rows.append(("same beside 5,000 other aliases", f"{spread(many, 1e-6, 2)} ms", f"+{extra / 1e6:.1f} ms", "≤ +50 ms", extra / 1e6 <= 50))
for label, name, goal in [
    ("Apply minus its pauses, realistic file, 5 aliases", "ApplyWithoutPauses/large:0/iterations:3/manual_time", 40),
    ("Apply minus its pauses, 1 MB file, 5,000 aliases", "ApplyWithoutPauses/large:1/iterations:3/manual_time", 250),
]:
    t = apply[name]
    rows.append((label, f"{spread(t, 1e-6)} ms", "", f"≤ {goal} ms", statistics.median(t) / 1e6 <= goal))
gdb = testgdb["TestGdbSilentServer/iterations:1/manual_time"]
rows.append(("Test GDB, 5 aliases on a server that never answers: window opened → last row",
             f"{spread(gdb, 1e-9, 2)} s", "", "≤ 7 s", statistics.median(gdb) / 1e9 <= 7))
text = startup["text"]
rows.append(("Reference: start → painted, the floor window with one line of text (fonts loaded)",
             f"{spread([t[0] for t in text], 1e-3)} ms", f"{statistics.median([t[0] for t in text]) / statistics.median([f[0] for f in floor]):.2f} ×", "", None))
rss_tool = [t[1] for t in startup["realistic"]]
rss_floor = [f[1] for f in floor]
ratio = statistics.median(rss_tool) / statistics.median(rss_floor)
rss_text = statistics.median([t[1] for t in text])
rows.append(("Peak RSS, loaded window (realistic file)",
             f"{statistics.median(rss_tool) / 1024:.1f} MiB vs floor {statistics.median(rss_floor) / 1024:.1f} MiB",
             f"{ratio:.2f} ×", "≤ 1.25 ×", ratio <= 1.25))
rows.append(("Reference: peak RSS, the floor window with one line of text",
             f"{rss_text / 1024:.1f} MiB", f"{rss_text / statistics.median(rss_floor):.2f} ×", "", None))

print(f"Machine: {platform.machine()}, {os.cpu_count()} cores, {platform.platform()}; "
      f"{len(startup['realistic'])} start-ups of each, {len(gdb)} runs of Test GDB, 20 repetitions of the rest; "
      "median (min–max)")
print()
print("| Figure | Measured | Ratio | Goal | Met |")
print("|---|---|---|---|---|")
for label, measured, ratio, goal, met in rows:
    print(f"| {label} | {measured} | {ratio} | {goal} | {'' if met is None else ('yes' if met else 'NO')} |")
