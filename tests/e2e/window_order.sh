#!/usr/bin/env bash
# The windows appear in their order: the main window first, then the splash over it, which goes
# again. An X client records each top-level window as the server maps it, from before the start.
source "$(dirname "$0")/lib.sh"

install_tool
MAPPED="$WORK/mapped"
/usr/bin/python3 "$SOURCE_DIR/tests/e2e/mapped_windows.py" 60 >"$MAPPED" 2>"$WORK/mapped.log" &
RECORDER=$!
for ((i = 0; i < 100; i++)); do
    [[ $(head -n1 "$MAPPED") == ready ]] && break
    kill -0 "$RECORDER" 2>/dev/null || fail "the recorder ended: $(cat "$WORK/mapped.log")"
    sleep 0.1
done
[[ $(head -n1 "$MAPPED") == ready ]] || fail "the recorder did not start"

start_tool
# Both maps are recorded by the time the splash has gone; the recorder may still be writing.
for ((i = 0; i < 100; i++)); do
    (($(wc -l <"$MAPPED") >= 3)) && break
    sleep 0.1
done
kill "$RECORDER" 2>/dev/null || true
wait "$RECORDER" 2>/dev/null || true

read -r first_id first_caption < <(sed -n 2p "$MAPPED") || true
read -r second_id second_caption < <(sed -n 3p "$MAPPED") || true
echo "mapped in this order:" && tail -n +2 "$MAPPED"
[[ "$first_id" == "$WID" && "$first_caption" == "$MAIN_TITLE" ]] ||
    fail "the first window on the screen is not the main window ($WID)"
[[ -n "$second_id" && "$second_id" != "$WID" ]] || fail "no splash appeared after the main window"
# A splash destroyed before its caption could be read shows as "(gone)".
[[ "$second_caption" == "$SPLASH_TITLE" || "$second_caption" == "(gone)" ]] ||
    fail "the second window is '$second_caption', not the splash"
no_window "$SPLASH_TITLE" || fail "the splash is still on the screen"
click "${CANCEL_BUTTON[@]}"
expect_exit
echo "window order: ok"
