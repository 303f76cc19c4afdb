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
paired = {}  # per program: (the floor run just before, its run)
late = {}  # per program or case: its peak RSS in KiB when it ran out of time (its last run)
with open(os.path.join(results, "startup.txt")) as f:
    last_floor = None
    for line in f:
        name, micros, rss = line.split()
        if micros == "timeout":
            late[name] = int(rss)
            continue
        run = (int(micros), int(rss))
        startup.setdefault(name, []).append(run)
        if name == "floor":
            last_floor = run
        elif name != "text":
            paired.setdefault(name, []).append((last_floor, run))
floor = startup["floor"]
files = repetitions("files.json")
apply = repetitions("apply.json")
testgdb = repetitions("testgdb.json")

rows = []


def startup_row(label, name, goal):
    tool = startup[name]
    # Each tool run is set against the floor run just before it.
    pairs = paired[name]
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

# The huge files: "limit SECONDS", "size CASE BYTES...", and per run of OK "CASE FIGURES..." or,
# for a run that ran out of time, "CASE timeout PEAK_RSS_KIB".
huge = {}
sizes = {}
limit = None
with open(os.path.join(results, "huge.txt")) as f:
    for line in f:
        name, *fields = line.split()
        if name == "limit":
            limit = int(fields[0])
        elif name == "size":
            sizes[fields[0]] = [int(v) for v in fields[1:]]
        elif fields[0] == "timeout":
            late[name] = int(fields[1])
        else:
            huge.setdefault(name, []).append([int(v) for v in fields])
floor_rss = statistics.median([f[1] for f in floor]) * 1024
MiB = 1 << 20


def finished(name):
    """The runs of a huge-file case that ended in time, and a note on one that did not."""
    if name not in late:
        return huge.get(name, []), ""
    peak = late[name]
    return huge.get(name, []), f"did not finish in {limit} s" + (f" (peak RSS by then {peak / 1024:.0f} MiB)" if peak > 0 else "")


def with_note(measured, note):
    return f"{measured}; {note}" if measured and note else measured or note


def rss_row(label, peaks_kib, size, note):
    """Peak RSS against the floor window's, in units of the file's size."""
    if not peaks_kib:
        rows.append((label, note, "", "≤ floor + 3 × file size", False))
        return
    peak = statistics.median(peaks_kib) * 1024
    excess = peak - floor_rss
    rows.append((label, with_note(f"{peak / MiB:.0f} MiB vs floor {floor_rss / MiB:.1f} MiB", note),
                 f"+{excess / size:.2f} × file size", f"≤ floor + 3 × file size ({(floor_rss + 3 * size) / MiB:.0f} MiB)",
                 excess <= 3 * size and not note))


settings_size = sizes["huge"][0]
mb = f"{settings_size / 1e6:.1f} MB"
note = finished("huge")[1]
floors = [f[0] for f, _ in paired.get("huge", [])]
times = [t[0] for _, t in paired.get("huge", [])]
rows.append((f"Start → loaded window painted, {mb} Register.ini (31.5 M lines of 2 bytes)",
             with_note(times and f"{spread(times, 1e-3)} ms vs floor {spread(floors, 1e-3)} ms", note),
             "", "≤ 1 s", bool(times) and not note and statistics.median(times) <= 1e6))
rss_row(f"Peak RSS, loaded window, {mb} Register.ini", [t[1] for _, t in paired.get("huge", [])], settings_size, note)

ok_runs, ok_note = finished("settings")
eighth_runs, eighth_note = finished("eighth")
eighth_size = sizes["eighth"][0]


def ms_per_mb_written(runs):
    return statistics.median([r[0] / (r[3] / 1e6) for r in runs])


def ok_measured(runs, size, note):
    if not runs:
        return note
    return with_note(f"{spread([r[0] for r in runs], 1e-3, 2)} s, writing {statistics.median([r[3] for r in runs]) / size:.1f} × the file", note)


linear = None
if ok_runs and eighth_runs:
    big, small = ms_per_mb_written(ok_runs), ms_per_mb_written(eighth_runs)
    linear = big / small
rows.append((f"OK minus its pauses, {mb} Register.ini (one process per run)", ok_measured(ok_runs, settings_size, ok_note),
             "" if linear is None else f"{big:.1f} ms per MB written vs {small:.1f} at {eighth_size / 1e6:.1f} MB: {linear:.2f} ×",
             "linear in size × writes: ≤ 1.25 ×", linear is not None and not ok_note and linear <= 1.25))
rss_row(f"Peak RSS through OK (loading included), {mb} Register.ini", [r[2] for r in ok_runs], settings_size, ok_note)
rows.append((f"Reference: OK minus its pauses, {eighth_size / 1e6:.1f} MB Register.ini (an eighth of the lines)",
             ok_measured(eighth_runs, eighth_size, eighth_note), "", "", None))
aliases_size = sizes["aliases"][1]
aliases_runs, aliases_note = finished("aliases")
rows.append((f"OK minus its pauses, {aliases_size / 1e6:.1f} MB DbAliases.cfg (15.7 M lines \"[a]\", then the five aliases)",
             ok_measured(aliases_runs, aliases_size, aliases_note), "", "", None))
rss_row(f"Peak RSS through OK (loading included), {aliases_size / 1e6:.1f} MB DbAliases.cfg",
        [r[2] for r in aliases_runs], aliases_size, aliases_note)

comment = paired["comment"]
extra = statistics.median([t[0] - f[0] for f, t in comment])
rows.append(("Start → loaded window painted, realistic Register.ini with one 10 MB comment line",
             f"{spread([t[0] for _, t in comment], 1e-3)} ms vs floor {spread([f[0] for f, _ in comment], 1e-3)} ms",
             f"+{extra / 1e3:.0f} ms", "≤ floor + 0.2 s", extra <= 200e3))

print(f"Machine: {platform.machine()}, {os.cpu_count()} cores, {platform.platform()}; "
      f"{len(startup['realistic'])} start-ups of each, {len(gdb)} runs of Test GDB, "
      f"{len(paired.get('huge', [])) + ('huge' in late)} start-ups and up to "
      f"{max([len(r) + (n in late) for n, r in huge.items()] + [0])} runs of OK on each huge file, 20 repetitions of the rest; "
      "median (min–max)")
print()
print("| Figure | Measured | Ratio | Goal | Met |")
print("|---|---|---|---|---|")
for label, measured, ratio, goal, met in rows:
    print(f"| {label} | {measured} | {ratio} | {goal} | {'' if met is None else ('yes' if met else 'NO')} |")
