# The ODBC path end to end: the FreeTDS driver against the scripted TDS peer (tds_peer.py).
# Included from tests/data/CMakeLists.txt. Each test gets a timeout of its own, so a driver that
# hangs fails its test instead of holding up the run.
set(VORN_TESTS_DIR ${CMAKE_CURRENT_LIST_DIR}/..)
set(VORN_TDS_PEER_SOURCES
    ${VORN_TESTS_DIR}/support/TdsPeer.cpp
    ${VORN_TESTS_DIR}/support/TestMain.cpp
    ${VORN_TESTS_DIR}/support/TestEnv.cpp)

function(vorn_freetds_test name source)
    add_executable(${name} ${source} ${VORN_TDS_PEER_SOURCES})
    target_include_directories(${name} PRIVATE ${VORN_TESTS_DIR} ${VORN_TESTS_DIR}/../src)
    target_compile_definitions(${name} PRIVATE
        VORN_TDS_PEER_SCRIPT="${CMAKE_CURRENT_FUNCTION_LIST_DIR}/tds_peer.py")
    target_link_libraries(${name} PRIVATE ${ARGN} ODBC::ODBC GTest::gtest vorn_warnings)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS data TIMEOUT 60)
endfunction()

# The driver and the peer alone, through the ODBC API.
vorn_freetds_test(test_tds_protocol ${VORN_TESTS_DIR}/data/FreeTdsProtocolTest.cpp vorn_core)

# Sessions of the data layer over the driver, opened from registrations' connection strings.
vorn_freetds_test(test_freetds ${VORN_TESTS_DIR}/data/FreeTdsSessionTest.cpp vorn_data)

# The application shell connecting a SQL Server registration over the driver: one executable per
# folder, built like the shell's own tests (the program's application class, the shell fixture,
# scripted dialogs) plus the peer; label gui, since the shell runs on the offscreen platform.
function(vorn_freetds_shell_test name folder)
    file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
    add_executable(${name} ${sources} ${VORN_TESTS_DIR}/gui/app/AppTestMain.cpp
                           ${VORN_TESTS_DIR}/support/ShellFixture.cpp
                           ${VORN_TESTS_DIR}/support/TestEnv.cpp
                           ${VORN_TESTS_DIR}/support/ScriptedDialogs.cpp
                           ${VORN_TESTS_DIR}/support/TdsPeer.cpp
                           ${VORN_TESTS_DIR}/sandbox/PreparedSandbox.cpp)
    target_include_directories(${name} PRIVATE ${VORN_TESTS_DIR} ${VORN_TESTS_DIR}/../src)
    target_compile_definitions(${name} PRIVATE
        VORN_TDS_PEER_SCRIPT="${CMAKE_CURRENT_FUNCTION_LIST_DIR}/tds_peer.py")
    target_link_libraries(${name} PRIVATE vorn_browser vorn_editor vorn_app Qt6::Test
                          GTest::gtest vorn_warnings)
    # DISCOVERY_TIMEOUT before PROPERTIES: after it, it would end the property list.
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS gui TIMEOUT 60
                         ENVIRONMENT QT_QPA_PLATFORM=offscreen ${VORN_GUI_HOMES_PROPERTIES})
endfunction()

# A registration of kind SQL Server: the shell's session, the server object model's version
# probe and database list, a refused login.
vorn_freetds_shell_test(test_shell_tds ${VORN_TESTS_DIR}/gui/shell_tds)
