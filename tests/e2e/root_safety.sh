#!/usr/bin/env bash
# A technician starts the tool with root's rights in an installation folder that the suite's
# account (here `nobody`) owns. That account plants links, FIFOs and look-alike names; root's
# files outside the folder are the victims. The tool works as the account, on the display that
# only root's key opens; nothing outside the folder changes hands or content, the technician's
# own copies survive, OK neither hangs nor writes through a link, and no plugin or qt.conf is
# taken from the folder. A root-owned folder that every account may write is refused.
if [[ $(id -u) -ne 0 ]]; then
    echo "root only: the tool must be started with root's rights"
    exit 77
fi
export XVFB_AUTH=1
source "$(dirname "$0")/lib.sh"
GOLDEN="$SOURCE_DIR/tests/e2e/golden"
ACCOUNT=nobody
as_account() { setpriv --reuid "$ACCOUNT" --regid nogroup --clear-groups -- "$@"; }
owner() { stat -c %U "$1"; }

install_tool
chmod 755 "$WORK"
mkdir -p "$INST"/{Db,Purge,DbZero} "$INST"/Report/{Analysis,Form,Journal,Listing,Misc}
touch "$INST"/Db/POS{APP,HIS,STK,SYS}.FDB "$INST/Tmp.gdb"
sed "s|@DIR@|$INST|g" "$GOLDEN/standalone_setup.ini" >"$INST/Register.ini"
printf '[OTHER]\nTYPE=INTRBASE\nSERVER NAME=/srv/other.fdb\n' >"$INST/DbAliases.cfg"
chown "$ACCOUNT:nogroup" "$INST" "$INST/Register.ini" "$INST/DbAliases.cfg"
cp "$INST/Register.ini" "$WORK/ini.before"
cp "$INST/DbAliases.cfg" "$WORK/cfg.before"

# Root's files outside the folder, and the technician's own copies inside it.
VICTIMS="$WORK/victims"
mkdir -m 755 "$VICTIMS"
echo "root's secret" >"$VICTIMS/secret" && chmod 600 "$VICTIMS/secret"
echo "root's file" >"$VICTIMS/file" && chmod 644 "$VICTIMS/file"
echo "root's copy" >"$VICTIMS/file.backup"
OWN=(Register.ini.backup Register.ini.240101 Register.ini.bak.before DbAliases.cfg.SAVED1)
for name in "${OWN[@]}"; do echo "a technician's $name" >"$INST/$name"; done
snapshot() { (cd "$VICTIMS" && stat -c '%n %U %a %s' * && sha256sum *); }
snapshot >"$WORK/victims.before"
victims_untouched() {
    snapshot | cmp -s - "$WORK/victims.before" || fail "a file outside the folder changed: $(snapshot)"
}

# The account's links, and a qt.conf and plugin folders of its own.
as_account ln -s "$VICTIMS/secret" "$INST/Register.ini.bak"
as_account ln -s "$VICTIMS/file" "$INST/DbAliases.cfg.bak"
as_account sh -c "printf '[Paths]\nPrefix=$INST/qt\nPlugins=$INST/qt\n' >'$INST/qt.conf'"
as_account mkdir "$INST/platforms" "$INST/styles"

# start_root [ENV...]: as root, the display's key readable by root alone.
start_root() {
    [[ $(stat -c %a "$XAUTHORITY") == 600 && $(owner "$XAUTHORITY") == root ]] ||
        fail "the display's key is not root's alone"
    (cd "$INST" && exec env QT_QPA_PLATFORMTHEME= QT_DEBUG_PLUGINS=1 "$@" ./calvex \
        >"$WORK/calvex.log" 2>&1) &
    APP_PID=$!
}

start_root
WID=$(wait_window "$MAIN_TITLE" 20) || fail "the main window did not appear on the display"
wait_no_window "$SPLASH_TITLE" 10 || fail "the splash window stayed"
[[ $(ps -o user= -p "$APP_PID") == "$ACCOUNT" ]] || fail "the tool runs as $(ps -o user= -p "$APP_PID")"
[[ -z $(find /tmp -maxdepth 1 -name 'calvex-display-*' -user "$ACCOUNT") ]] ||
    fail "the copy of the display's key was left behind"
for name in "${OWN[@]}"; do [[ -f "$INST/$name" ]] || fail "the start removed $name"; done
! grep -q "$INST" "$WORK/calvex.log" || fail "Qt looked into the folder: $(grep "$INST" "$WORK/calvex.log" | head -3)"

xdotool mousemove --window "$WID" "${OK_BUTTON[@]}" click 1
answer_box Information Return
expect_exit
victims_untouched
for file in Register.ini DbAliases.cfg; do
    [[ -f "$INST/$file.bak" && ! -L "$INST/$file.bak" ]] || fail "$file.bak is not a file of its own"
    [[ $(owner "$INST/$file.bak") == "$ACCOUNT" ]] || fail "$file.bak belongs to $(owner "$INST/$file.bak")"
done
cmp -s "$INST/Register.ini.bak" "$WORK/ini.before" || fail "Register.ini.bak is not the settings before OK"
cmp -s "$INST/DbAliases.cfg.bak" "$WORK/cfg.before" || fail "DbAliases.cfg.bak is not the aliases before OK"
grep -q '^\[POSSYS\]' "$INST/DbAliases.cfg" || fail "OK registered no alias"
for name in "${OWN[@]}"; do [[ -f "$INST/$name" ]] || fail "OK removed $name"; done
[[ -z $(find "$INST" -maxdepth 1 -user root -newer "$WORK/victims.before") ]] ||
    fail "root made files in the folder: $(find "$INST" -maxdepth 1 -user root -newer "$WORK/victims.before")"

# The lock as a FIFO: OK ends with an error box instead of hanging.
as_account mkfifo "$INST/DbAliases.cfg.lock"
start_root
WID=$(wait_window "$MAIN_TITLE" 20) || fail "the main window did not appear"
wait_no_window "$SPLASH_TITLE" 10 || fail "the splash window stayed"
xdotool mousemove --window "$WID" "${OK_BUTTON[@]}" click 1
wait_window Calvex 30 >/dev/null || fail "OK hangs on a FIFO as the lock"
kill -9 "$APP_PID"
APP_PID=""
as_account rm -f "$INST/DbAliases.cfg.lock"

# The settings file itself as a link to root's secret: nothing of it is read or written.
as_account rm -f "$INST/Register.ini"
as_account ln -s "$VICTIMS/secret" "$INST/Register.ini"
start_root
wait_window Calvex 20 >/dev/null || fail "no error for a settings file the account cannot write"
kill -9 "$APP_PID"
APP_PID=""
victims_untouched
! grep -rq "root's secret" "$INST" || fail "root's secret was copied into the folder"

# A root-owned folder that every account may write: refused, and nothing is made.
OPEN="$WORK/open"
mkdir -m 777 "$OPEN"
cp "$INST/calvex" "$OPEN/"
(cd "$OPEN" && exec env QT_QPA_PLATFORMTHEME= ./calvex >"$WORK/refused.log" 2>&1) &
APP_PID=$!
wait_window Error 20 >/dev/null || fail "no box refuses the open folder"
grep -q "Calvex will not run with root's rights in $OPEN" "$WORK/refused.log" ||
    fail "the refusal does not name the folder: $(cat "$WORK/refused.log")"
[[ $(ls "$OPEN") == calvex ]] || fail "the refused start made files: $(ls "$OPEN")"
answer_box Error Return
wait_exit "$APP_PID" 10 || fail "the refused start did not end"
APP_PID=""
echo "root in the account's folder: ok"
