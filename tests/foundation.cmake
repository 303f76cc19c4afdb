# The settings file: the text it reads and writes (defaults, booleans, the code page), then the
# file on disk (writes that change nothing, other programs' changes, refused writes, owners,
# links).
calvex_add_test(tst_settingstext SOURCES tst_settingstext.cpp LIBS calvex_settings TIMEOUT 60)
calvex_add_test(tst_settingsfile SOURCES tst_settingsfile.cpp LIBS calvex_settings TIMEOUT 60)
calvex_add_test(tst_errorreporting SOURCES tst_errorreporting.cpp LIBS calvex_app TIMEOUT 60)
calvex_add_e2e(e2e_instance_guard instance_guard.sh)
calvex_add_test(tst_instanceguard SOURCES tst_instanceguard.cpp LIBS calvex_core TIMEOUT 60
                LOCK_GUARD)
