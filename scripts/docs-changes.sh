#!/usr/bin/env bash
# Makes docs/changes-dialog.png anew from the real program (after a build): a standalone shop
# whose purge folder is moved, and "Changes…" opened before OK.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$ROOT/scripts/xvfb.sh"
source "$ROOT/build/calvex-literals.sh" # MAIN_TITLE, the page grid
[[ -x "$ROOT/build/src/app/calvex" ]] || { echo "Build first: ./run.sh or ./test.sh" >&2; exit 1; }
INST=/tmp/ZorvanPOS
rm -rf "$INST"
cmake --install "$ROOT/build" --prefix "$INST" >/dev/null
mkdir -p "$INST"/{Db,Purge,Purge2,DbZero} "$INST"/Report/{Analysis,Form,Journal,Listing,Misc}
touch "$INST"/Db/POS{APP,HIS,STK,SYS}.FDB "$INST/Tmp.gdb"
sed "s|@DIR@|$INST|g" "$ROOT/tests/e2e/golden/standalone_setup.ini" >"$INST/Register.ini"
sed "s|@DIR@|$INST|g" "$ROOT/tests/e2e/golden/standalone_setup.cfg" >"$INST/DbAliases.cfg"
APP_PID=""
trap '[[ -n "$APP_PID" ]] && kill -9 "$APP_PID" 2>/dev/null; xvfb_stop; rm -rf "$INST"' EXIT
xvfb_start
(cd "$INST" && exec env QT_QPA_PLATFORMTHEME= ./calvex >/dev/null 2>&1) &
APP_PID=$!
wid=$(wait_window "$MAIN_TITLE" 20) || { echo "The window did not appear" >&2; exit 1; }
wait_no_window 'Zorvan POS Registration' 10 || true
row=$((PAGE_Y + PAGE_ROW_TOP + PAGE_ROW_STEP * 6 + PAGE_FIELD_HEIGHT / 2))
xdotool mousemove --window "$wid" $((PAGE_X + PAGE_FIELD_X + 90)) "$row" click 1
xdotool key ctrl+a
xdotool type --delay 5 "$INST/Purge2"
xdotool mousemove --window "$wid" 229 612 click 1
box=$(wait_window Changes 10) || { echo "No list of changes" >&2; exit 1; }
sleep 0.5
import -window "$box" "$ROOT/docs/changes-dialog.png"
echo "docs/changes-dialog.png"
