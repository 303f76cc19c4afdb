# The code page of Register.ini through the whole window; its rules alone are in ini.cmake, the
# text SettingsFile reads and writes in foundation.cmake.
calvex_add_test(tst_window_encoding SOURCES tst_window_encoding.cpp LIBS calvex_app)
