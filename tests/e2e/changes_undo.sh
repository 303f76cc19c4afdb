#!/usr/bin/env bash
# A technician moves the purge folder, looks at "Changes…" before OK, presses OK, then takes
# the OK back with "Undo last OK": both files are as they were, byte for byte.
source "$(dirname "$0")/lib.sh"
GOLDEN="$SOURCE_DIR/tests/e2e/golden"

install_tool
mkdir -p "$INST"/{Db,Purge,Purge2,DbZero} "$INST"/Report/{Analysis,Form,Journal,Listing,Misc}
touch "$INST"/Db/POS{APP,HIS,STK,SYS}.FDB "$INST/Tmp.gdb"
sed "s|@DIR@|$INST|g" "$GOLDEN/standalone_setup.ini" >"$INST/Register.ini"
sed "s|@DIR@|$INST|g" "$GOLDEN/standalone_setup.cfg" >"$INST/DbAliases.cfg"
cp "$INST/Register.ini" "$WORK/ini.before"
cp "$INST/DbAliases.cfg" "$WORK/cfg.before"
CHANGES_BUTTON=(229 612)
UNDO_BUTTON=(319 612)

start_tool
type_into "$FIELD_X" "$(row_y 6)" "$INST/Purge2"
click "${CHANGES_BUTTON[@]}"
wait_window Changes 10 >/dev/null || fail "Changes… opened no list"
expect_texts Changes "OK would make these changes:"
expect_cells Changes POS_PURGE_PATH "$INST/Purge" "$INST/Purge2"
cmp -s "$INST/Register.ini" "$WORK/ini.before" || fail "Changes… wrote the settings"
answer_box Changes Escape
click "${OK_BUTTON[@]}"
answer_box Information Return "Calvex Update Completed."
expect_exit
[[ "$(ini_value "$INST/Register.ini" DATABASE POS_PURGE_PATH)" == "$INST/Purge2" ]] || fail "OK did not move the purge folder"

start_tool
click "${UNDO_BUTTON[@]}"
box=$(wait_window "Undo last OK" 10) || fail "Undo last OK asked nothing"
expect_texts "Undo last OK" "The undo would make these changes:"
expect_cells "Undo last OK" POS_PURGE_PATH "$INST/Purge2" "$INST/Purge"
xdotool windowfocus --sync "$box"
xdotool key Tab Tab space          # from the list to Copy, to Undo, which is pressed
answer_box Information Return "The last OK was undone."
cmp -s "$INST/Register.ini" "$WORK/ini.before" || fail "the undo left another Register.ini"
cmp -s "$INST/DbAliases.cfg" "$WORK/cfg.before" || fail "the undo left another DbAliases.cfg"
click "${CANCEL_BUTTON[@]}"
expect_exit
echo "changes and undo: ok"
