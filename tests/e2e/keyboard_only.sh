#!/usr/bin/env bash
# A standalone set-up with the keyboard alone, no mouse: Shift+Tab and Space reach the
# directories page, the report path is keyed in and left (the sub-folders follow), Enter on
# an entry goes back, Tab walks the database page, Enter presses ">>" and opens a folder
# picture's picker (Escape closes it), Space ticks the purge, Enter on OK saves.
source "$(dirname "$0")/lib.sh"

install_tool
mkdir -p "$INST"/{Db,Purge,DbZero} "$INST"/Rpt/{Analysis,Form,Journal,Listing,Misc}
touch "$INST"/Db/POS{APP,HIS,STK,SYS}.FDB "$INST/Tmp.gdb"

keys() { xdotool key --clearmodifiers --delay 120 "$@"; settle; }
# Replaces what the focused field holds.
type_here() {
    keys ctrl+a
    xdotool type --delay 5 -- "$1"
    $ATSPI expect-focused-text "$APP_PID" 10 "$1" || fail "the focused field does not read '$1'"
}
shown_windows() { xdotool search --onlyvisible --name '.*' 2>/dev/null | sort; }

start_tool
xdotool windowfocus --sync "$WID"
# The window opens with the focus on the mode box; a fresh installation is a client.
keys Up                                  # "Standalone / Master Data"
keys shift+Tab shift+Tab space           # "Directories/Conditional Setup"
keys Tab Tab                             # past "Modules Setup" into the report path
type_here "$INST/Rpt"
keys shift+Tab shift+Tab shift+Tab Return  # leaves the field; "Database Server Setup"
keys Tab Tab Tab Tab                     # the entries, the mode box, the database folder
type_here "$INST/Db"
keys Tab Tab Return                      # past the folder picture to ">>"
keys Tab
type_here "$INST/Purge"
keys Tab space                           # the purge tick
keys Tab Tab                             # the purge picture, the zero path
type_here "$INST/DbZero"
before=$(shown_windows)
keys Tab Return                          # the zero path's picture opens the folder picker
for _ in $(seq 50); do [[ "$(shown_windows)" != "$before" ]] && break; sleep 0.1; done
[[ "$(shown_windows)" != "$before" ]] || fail "Enter on the folder picture opened no picker"
keys Escape
for _ in $(seq 50); do [[ "$(shown_windows)" == "$before" ]] && break; sleep 0.1; done
[[ "$(shown_windows)" == "$before" ]] || fail "Escape left the picker open"
xdotool windowfocus --sync "$WID"
keys Tab
type_here "$INST/Tmp.gdb"
keys Tab Tab Tab                         # "Remote Server", the file picture, OK
keys Return
answer_box Information Return
expect_exit

ini="$INST/Register.ini"
check() { [[ "$(ini_value "$ini" "$1" "$2")" == "$3" ]] || fail "$1/$2 is '$(ini_value "$ini" "$1" "$2")', not '$3'"; }
check DATABASE DATABASE_SERVER LOCAL
check DATABASE POS_PATH "$INST/Db"
check DATABASE POSAPP_FILE "$INST/Db/POSAPP.FDB"
check DATABASE POSSYS_FILE "$INST/Db/POSSYS.FDB"
check DATABASE POS_PURGE_PATH "$INST/Purge"
check DATABASE POS_PURGE_PATH_TF 1
check DATABASE POSZERO_PATH "$INST/DbZero"
check DATABASE POSTMP_FILE "$INST/Tmp.gdb"
check REPORT PATH "$INST/Rpt"
check REPORT ANALYSIS "$INST/Rpt/Analysis"
check REPORT MISC "$INST/Rpt/Misc"
echo "keyboard only: ok"
