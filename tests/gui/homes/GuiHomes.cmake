# Every file the program writes while the GUI tests run stays under one root for the run: each
# GUI test keeps its settings folders there (VORN_TEST_HOME_ROOT), the first test of the run
# empties it, and the last one reads every file in it for the passwords the tests hand to the
# program. Add ${VORN_GUI_HOMES_PROPERTIES} to the properties of a GUI test executable's tests.
set(VORN_GUI_HOMES_ROOT ${CMAKE_BINARY_DIR}/gui-test-homes)
set(VORN_GUI_HOMES_PROPERTIES FIXTURES_REQUIRED vorn_gui_homes
    ENVIRONMENT_MODIFICATION VORN_TEST_HOME_ROOT=set:${VORN_GUI_HOMES_ROOT})

add_test(NAME GuiTestHomesReset COMMAND ${CMAKE_COMMAND} -E rm -rf ${VORN_GUI_HOMES_ROOT})
set_tests_properties(GuiTestHomesReset PROPERTIES FIXTURES_SETUP vorn_gui_homes LABELS gui)

add_executable(scan_gui_homes ${CMAKE_CURRENT_LIST_DIR}/ScanGuiHomes.cpp)
target_include_directories(scan_gui_homes PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(scan_gui_homes PRIVATE Qt6::Core vorn_warnings)
add_test(NAME GuiTestHomesHoldNoPasswords COMMAND scan_gui_homes ${VORN_GUI_HOMES_ROOT})
set_tests_properties(GuiTestHomesHoldNoPasswords PROPERTIES FIXTURES_CLEANUP vorn_gui_homes
                     LABELS gui)
