# "Test GDB" against real Firebird: databases made with the embedded engine in a temporary
# folder, a private server on 127.0.0.1, a peer that never answers; and the button in the
# main window. The Firebird fixture and the Test GDB doubles live in firebird/.
foreach(name tst_databasetest tst_databasetest_window)
    calvex_add_test(${name} SOURCES ${name}.cpp firebird/FirebirdFixture.h firebird/SilentPeer.h
                    firebird/DatabaseTestHelpers.h LIBS calvex_app ${FIREBIRD_CLIENT_LIBRARY} TIMEOUT 240)
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/firebird
                               ${FIREBIRD_INCLUDE_DIR})
endforeach()
# The passwords of "Test GDB", and its attaches made at once, with a probe double that records
# and holds every attach.
foreach(name tst_databasetest_passwords tst_databasetest_concurrent)
    calvex_add_test(${name} SOURCES ${name}.cpp firebird/DatabaseTestHelpers.h LIBS calvex_app
                    TIMEOUT 120)
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/firebird)
endforeach()
