# The real platform services driving the real Qt objects, and the application shell around the
# pages: process-wide values, header, bottom bar, splash and a failed loading.
calvex_add_test(tst_qtservices SOURCES tst_qtservices.cpp LIBS calvex_ui TIMEOUT 60)
calvex_add_test(tst_window_shell SOURCES tst_window_shell.cpp LIBS calvex_app TIMEOUT 60)
# The unattended set-up: the real program with answers, no display.
calvex_add_test(tst_headless SOURCES tst_headless.cpp LIBS calvex_core TIMEOUT 300 LOCK_GUARD)
target_compile_definitions(tst_headless PRIVATE CALVEX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
# "Changes…" and "Undo last OK" in the window.
calvex_add_test(tst_window_changes SOURCES tst_window_changes.cpp LIBS calvex_app TIMEOUT 120)
