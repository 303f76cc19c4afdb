# Usable by everyone: the keyboard, screen readers, any palette and style, scaled screens,
# plain-text boxes and the desktop entry.
foreach(name tst_keyboard tst_accessible_names tst_palette)
    calvex_add_test(${name} SOURCES ${name}.cpp LIBS calvex_app TIMEOUT 180)
endforeach()
calvex_add_test(tst_messagebox_text SOURCES tst_messagebox_text.cpp LIBS calvex_app)
calvex_add_test(tst_plain_text SOURCES tst_plain_text.cpp LIBS calvex_app)

# The same window on a 1366 x 768 laptop screen at three scale factors.
add_executable(tst_window_scaled tst_window_scaled.cpp)
target_link_libraries(tst_window_scaled PRIVATE Qt6::Test calvex_test_support calvex_app)
target_compile_definitions(tst_window_scaled PRIVATE CALVEX_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
foreach(scale 1 1.25 1.5)
    add_test(NAME tst_window_scaled_${scale} COMMAND tst_window_scaled)
    set_tests_properties(tst_window_scaled_${scale} PROPERTIES TIMEOUT 60 ENVIRONMENT
        "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_SOURCE_DIR}/data/screens/laptop-1366x768.json;QT_QPA_PLATFORMTHEME=;LANG=C.UTF-8;QT_SCALE_FACTOR=${scale}")
endforeach()

# The desktop entry of an installation in a folder whose name needs quoting.
add_test(NAME desktop_entry
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/desktop_entry.sh $<TARGET_FILE:calvex>)
set_tests_properties(desktop_entry PROPERTIES TIMEOUT 60)
