# Journeys of the installed program on a private X server, driven as a person would.
calvex_add_e2e(e2e_fresh_install fresh_install.sh)
calvex_add_e2e(e2e_standalone_setup standalone_setup.sh)
calvex_add_e2e(e2e_missing_subfolder missing_subfolder.sh)
calvex_add_e2e(e2e_client_linux client_linux.sh)
calvex_add_e2e(e2e_archive archive.sh)
calvex_add_e2e(e2e_test_gdb test_gdb.sh)
calvex_add_e2e(e2e_validation validation.sh)
calvex_add_e2e(e2e_window_search window_search.sh)
calvex_add_e2e(e2e_keyboard_only keyboard_only.sh)
calvex_add_e2e(e2e_kill_during_apply kill_during_apply.sh)
# Forty kills, each followed by two starts of the program: a minute or two on two cores.
set_tests_properties(e2e_kill_during_apply PROPERTIES TIMEOUT 300)
calvex_add_e2e(e2e_root_safety root_safety.sh)
set_tests_properties(e2e_root_safety PROPERTIES SKIP_RETURN_CODE 77)
calvex_add_e2e(e2e_window_order window_order.sh)
# The Ansible collection that drives the unattended set-up, with Debian's ansible-core.
add_test(NAME ansible_collection
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/ansible/run.sh $<TARGET_FILE:calvex> ${CMAKE_SOURCE_DIR})
set_tests_properties(ansible_collection PROPERTIES TIMEOUT 300 RESOURCE_LOCK POS_REGISTRATION
                     ENVIRONMENT "LANG=C.UTF-8")
calvex_add_e2e(e2e_changes_undo changes_undo.sh)
