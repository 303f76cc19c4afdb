# The shared files under real faults (full disks, size limits, special files, other writers)
# and in the company of other programs.
calvex_add_test(tst_sharedfiles SOURCES tst_sharedfiles.cpp LIBS calvex_settings TIMEOUT 120)
calvex_add_test(tst_faults_window SOURCES tst_faults_window.cpp LIBS calvex_app TIMEOUT 180)
calvex_add_test(tst_archive_reset SOURCES tst_archive_reset.cpp LIBS calvex_app)
# What another account plants under the names the tool uses.
calvex_add_test(tst_planted_files SOURCES tst_planted_files.cpp LIBS calvex_core TIMEOUT 120)
# Each rename of a shared file or a backup comes after a sync of the new content and before a
# sync of its folder, as the system sees the calls: a preloaded library records them.
add_library(calvex_synctrace MODULE trace/SyncTrace.cpp)
target_link_libraries(calvex_synctrace PRIVATE ${CMAKE_DL_LIBS})
calvex_add_test(tst_durability SOURCES tst_durability.cpp LIBS calvex_core TIMEOUT 60)
target_compile_definitions(tst_durability PRIVATE
    CALVEX_SYNC_TRACE_LIBRARY="$<TARGET_FILE:calvex_synctrace>")
add_dependencies(tst_durability calvex_synctrace)
