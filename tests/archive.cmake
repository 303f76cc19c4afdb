# The archive database dialog: its settings, list and registration, then the dialog itself and
# the main window's Archive GDB button.
calvex_add_test(tst_archive SOURCES tst_archive.cpp LIBS calvex_app TIMEOUT 60)
calvex_add_test(tst_archive_dialog SOURCES tst_archive_dialog.cpp LIBS calvex_app TIMEOUT 120)
