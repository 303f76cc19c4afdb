#!/usr/bin/env bash
# A crash in the middle of OK: the program is killed (SIGKILL) at random moments while Apply
# writes its stages. After each kill both files still read as INI files, each key
# holds its value from before OK or the one OK writes, never a cut or lost one, every alias is
# whole, and the other program's alias is untouched; the program then starts again and clears
# the temporary files the kill left. A last, complete OK over what the kills left behind
# writes exactly what an undisturbed OK writes.
#   CALVEX_KILL_SEED=N  draws the kill moments of an earlier run again (its seed is printed)
#   CALVEX_KILL_RUNS=N  the number of kills (40)
source "$(dirname "$0")/lib.sh"

RUNS=${CALVEX_KILL_RUNS:-40}
SEED=${CALVEX_KILL_SEED:-$RANDOM}
# The moments are drawn before anything else can use $RANDOM, so a seed gives the same list.
# Every other kill falls anywhere in the 2 s after OK: the whole Apply and its completion box,
# also when a busy disk stretches the writes (1.3 to 1.8 s on two cores). The rest fall where
# the last stage writes some fifty keys and the five aliases in a row, from 700 ms after OK
# (100 + 100 + 500 ms of pauses before it): a file is replaced every millisecond or so there,
# so those kills also catch temporary files before their rename.
RANDOM=$SEED
DELAYS=()
for ((i = 0; i < RUNS; i++)); do
    if ((i % 2 == 0)); then DELAYS+=($((RANDOM % 2001)))
    else DELAYS+=($((690 + RANDOM % 121))); fi
done
echo "kill during apply: seed $SEED, $RUNS kills within 2000 ms of OK, half at 690-810 ms"

install_tool
mkdir -p "$INST"/{Db,Purge} "$INST"/Report/{Analysis,Form,Journal,Listing,Misc}
touch "$INST"/Db/POS{APP,HIS,STK,SYS}.FDB "$INST/Tmp.gdb"
# Set up before: OK keeps the folders but changes the connection strings, the logs and the
# purge flag, and adds the keys and sections this older file lacks.
cat >"$INST/Register.ini" <<INI
; Written by the installer of an older release.
[DATABASE]
DATABASE_SERVER=LOCAL
DEFAULT=C
DEFAULT_SERVER=C
POSAPP_SERVER=oldhost:/data/POSAPP.FDB
POSHIS_SERVER=oldhost:/data/POSHIS.FDB
POSSTK_SERVER=oldhost:/data/POSSTK.FDB
POSSYS_SERVER=oldhost:/data/POSSYS.FDB
POS_PATH=$INST/Db
POSAPP_FILE=$INST/Db/POSAPP.FDB
POSHIS_FILE=$INST/Db/POSHIS.FDB
POSSTK_FILE=$INST/Db/POSSTK.FDB
POSSYS_FILE=$INST/Db/POSSYS.FDB
POS_PURGE_PATH=$INST/Purge
POS_PURGE_PATH_TF=yes
POSTMP_FILE=$INST/Tmp.gdb
SITE_CODE=K-0417

[REPORT]
PATH=$INST/Report
ANALYSIS=$INST/Report/Analysis
FORM=$INST/Report/Form
JOURNAL=$INST/Report/Journal
LISTING=$INST/Report/Listing
MISC=$INST/Report/Misc
LOG=/var/old/log
KLYPOSW_LOG=yes

[PRINTER]
; Another program's settings.
RECEIPT=EPSON TM-T88
INI
# Another program's alias, with its comment, stays byte for byte; POSSYS points elsewhere.
FOREIGN='; Back-office reporting: managed by its own set-up.
[RPTDATA]
TYPE=INTRBASE
SERVER NAME=/srv/rpt/RPTDATA.GDB
USER NAME=REPORTER
'
cat >"$INST/DbAliases.cfg" <<CFG
${FOREIGN}
[POSSYS]
TYPE=INTRBASE
SERVER NAME=oldhost:/data/POSSYS.FDB
USER NAME=SYSDBA
OPEN MODE=READ/WRITE
SQLPASSTHRU MODE=SHARED AUTOCOMMIT
LANGDRIVER=
SQLQRYMODE=
CFG
printf '%s' "$FOREIGN" >"$WORK/foreign"
mkdir "$WORK/old" "$WORK/new"
cp "$INST/Register.ini" "$INST/DbAliases.cfg" "$WORK/old/"

# check.py OLD NEW CURRENT FOREIGN: CURRENT is sound, each key as in OLD or in NEW; prints
# old, new or mixed for what it holds.
cat >"$WORK/check.py" <<'PY'
import sys

def parse(path, name):
    data = open(path, "rb").read()
    if not data:
        sys.exit(f"{name} is empty")
    if not data.endswith(b"\n"):
        sys.exit(f"{name} ends in the middle of a line: {data[-60:]!r}")
    if b"\r" in data or b"\0" in data:
        sys.exit(f"{name} holds a carriage return or a NUL byte")
    sections, comments, section = {}, [], None
    for number, raw in enumerate(data[:-1].split(b"\n"), 1):
        line = raw.decode("latin-1")
        stripped = line.strip()
        if not stripped:
            continue
        if stripped[0] in ";#":
            comments.append(line)
        elif stripped.startswith("[") and stripped.endswith("]"):
            section = stripped[1:-1]
            if section in sections:
                sys.exit(f"{name}: the section [{section}] appears twice")
            sections[section] = {}
        elif "=" in line and line.split("=", 1)[0].strip() and section is not None:
            key, value = line.split("=", 1)
            if key in sections[section]:
                sys.exit(f"{name}: [{section}] {key} appears twice")
            sections[section][key] = value
        else:
            sys.exit(f"{name} line {number} is no header, key or comment: {line!r}")
    return data, sections, comments

old_path, new_path, path, foreign = sys.argv[1:5]
name = path.rsplit("/", 1)[-1]
old_bytes, old, old_comments = parse(old_path, "the old " + name)
new_bytes, new, new_comments = parse(new_path, "the new " + name)
data, now, comments = parse(path, name)

if comments not in (old_comments, new_comments):
    sys.exit(f"{name}: the comments are {comments}, not {old_comments}")
for section in now:
    if section not in old and section not in new:
        sys.exit(f"{name}: a section [{section}] that neither the old nor the new file has")
for section in set(old) | set(new):
    before, after, held = old.get(section, {}), new.get(section, {}), now.get(section, {})
    for key in set(before) | set(after) | set(held):
        value = held.get(key)
        if value not in (before.get(key), after.get(key)):
            sys.exit(f"{name}: [{section}] {key} is {value!r}, "
                     f"neither the old {before.get(key)!r} nor the new {after.get(key)!r}")
    # An alias is saved as a whole: none is left half modified or half added.
    if foreign and held != before and held != after:
        sys.exit(f"{name}: the alias [{section}] is neither the old nor the new one: {held}")
if foreign and open(foreign, "rb").read() not in data:
    sys.exit(f"{name}: the other program's alias is not as it was")
if now == old:
    if data != old_bytes:
        sys.exit(f"{name}: holds the old values but not the old bytes")
    print("old")
elif now == new:
    if data != new_bytes:
        sys.exit(f"{name}: holds the new values but not the new bytes")
    print("new")
else:
    print("mixed")
PY

# state: both files are sound; prints old, new or mixed for the pair.
state() {
    local ini cfg bak
    ini=$(python3 "$WORK/check.py" "$WORK"/{old,new}/Register.ini "$INST/Register.ini" "") ||
        return 1
    cfg=$(python3 "$WORK/check.py" "$WORK"/{old,new}/DbAliases.cfg "$INST/DbAliases.cfg" \
        "$WORK/foreign") || return 1
    # A backup, whenever there is one, is the files as they were before OK.
    for bak in Register.ini DbAliases.cfg; do
        if [[ -e "$INST/$bak.bak" ]] && ! cmp -s "$INST/$bak.bak" "$WORK/old/$bak"; then
            echo "$bak.bak is not the file as it was before OK" >&2
            return 1
        fi
    done
    # The aliases are registered from the stored settings, after the last of them is written.
    if [[ $cfg != old && $ini != new ]]; then
        echo "DbAliases.cfg changed while Register.ini was not yet complete" >&2
        return 1
    fi
    if [[ $ini == "$cfg" ]]; then echo "$ini"; else echo mixed; fi
}

# The temporary files of the atomic writes, the backups' included.
temporaries() {
    find "$INST" -maxdepth 1 \( -name '.Register.ini*.calvex-*' -o -name '.DbAliases.cfg*.calvex-*' \) \
        -printf '%f\n'
}

restore() { cp "$WORK"/old/{Register.ini,DbAliases.cfg} "$INST/"; }

# The program is busy writing once OK is down: no settle here, it would wait for the writes.
press_ok() { xdotool mousemove --window "$WID" "${OK_BUTTON[@]}" click 1; }

now_ms() { echo $((${EPOCHREALTIME/./} / 1000)); }

# The reference: one undisturbed OK over the old files.
start_tool
started=$(now_ms)
press_ok
wait_window Information 20 >/dev/null || fail "the undisturbed OK showed no completion box"
echo "an undisturbed OK takes $(($(now_ms) - started)) ms up to its completion box"
answer_box Information Return "Calvex Update Completed."
expect_exit
cp "$INST"/{Register.ini,DbAliases.cfg} "$WORK/new/"
for file in Register.ini DbAliases.cfg; do
    cmp -s "$WORK/old/$file" "$WORK/new/$file" && fail "OK changed nothing in $file"
done
[[ $(state) == new ]] || fail "the undisturbed OK left files that do not read as its own"

declare -A landed=([old]=0 [mixed]=0 [new]=0)
left_behind=0 left_locked=0
began=$SECONDS
for ((run = 1; run <= RUNS; run++)); do
    delay=${DELAYS[run - 1]}
    what="kill $run of $RUNS, $delay ms after OK (seed $SEED)"
    restore
    start_tool
    # Counted from the click: xdotool returns only some 100 ms after it has sent it.
    press_ok &
    clicker=$!
    sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
    kill -9 "$APP_PID"
    wait "$APP_PID" 2>/dev/null || true
    APP_PID=""
    wait "$clicker" 2>/dev/null || true # its window may have gone under it
    found=$(state) || fail "$what: the files are damaged"
    landed[$found]=$((landed[$found] + 1))
    leftovers=$(temporaries)
    [[ -z "$leftovers" ]] || left_behind=$((left_behind + 1))
    if [[ -e "$INST/DbAliases.cfg.lock" ]]; then
        # Killed while it held the alias lock: kept for the last OK to meet.
        cp "$INST/DbAliases.cfg.lock" "$WORK/stale.lock"
        leftovers+=$'\nDbAliases.cfg.lock'
        left_locked=$((left_locked + 1))
    fi
    echo "kill $run at $delay ms: $found${leftovers:+, left ${leftovers//$'\n'/ }}"

    # The next start clears what the killed one left; its window shows that it runs.
    wait_no_window "$MAIN_TITLE" 10 || fail "$what: the killed program's window stayed"
    (cd "$INST" && exec env QT_QPA_PLATFORMTHEME= ./calvex >>"$WORK/calvex.log" 2>&1) &
    APP_PID=$!
    wait_window "$MAIN_TITLE" 20 >/dev/null || fail "$what: the program does not start again"
    leftovers=$(temporaries)
    [[ -z "$leftovers" ]] || fail "$what: the restart left the temporary files: $leftovers"
    kill "$APP_PID"
    wait "$APP_PID" 2>/dev/null || true
    APP_PID=""
    wait_no_window "$MAIN_TITLE" 10 || fail "$what: the restarted program's window stayed"
done
echo "kills before the first change ${landed[old]}, during the writes ${landed[mixed]}," \
    "after the last ${landed[new]}; $left_behind left temporary files, $left_locked the alias" \
    "lock; $((SECONDS - began)) s"
((landed[mixed] > 0)) || fail "no kill landed while the files were being written"

# What the kills left behind does not stand in the way of the next OK: the alias lock of the
# last kill that left one, and, whether or not a kill caught one, a temporary file of each
# kind for this start to clear, cut short as a kill leaves it.
restore
[[ ! -e "$WORK/stale.lock" ]] || cp "$WORK/stale.lock" "$INST/DbAliases.cfg.lock"
for file in Register.ini DbAliases.cfg; do
    head -c 100 "$WORK/new/$file" >"$INST/.$file.calvex-k1LL3d"
    head -c 100 "$WORK/old/$file" >"$INST/.$file.bak.calvex-k1LL3d"
done
start_tool
leftovers=$(temporaries)
[[ -z "$leftovers" ]] || fail "the start after the kills left the temporary files: $leftovers"
press_ok
answer_box Information Return "Calvex Update Completed."
expect_exit
for file in Register.ini DbAliases.cfg; do
    cmp -s "$INST/$file" "$WORK/new/$file" || fail "the OK after the kills wrote another $file"
done
[[ -z "$(temporaries)" ]] || fail "the OK after the kills left temporary files: $(temporaries)"
echo "kill during apply: ok"
