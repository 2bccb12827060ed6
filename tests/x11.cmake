# SPDX-License-Identifier: MIT
# X11 tests run against a private Xvfb with openbox, started by a CTest fixture:
#   x11_server_start   starts both on a free display (Xvfb -displayfd) and records its name,
#   x11_server_stop    stops them, whatever the tests did.
# Register a test with picoran_add_x11_test(name [BUS] SOURCES ... LIBS ... [ENV ...] [LABELS ...]);
# BUS runs it on a private session bus of its own (tests/desktop/privatebus.conf).
# It requires the fixture, runs with DISPLAY and QT_QPA_PLATFORM=xcb set, and holds the
# display's resource lock, so X11 tests never share the pointer and focus at the same time
# (the rest of the suite still runs in parallel). A test fails when the server cannot start.
set(PICORAN_X11_DIR ${CMAKE_BINARY_DIR}/x11-server)
set(PICORAN_X11_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/desktop)

add_test(NAME x11_server_start COMMAND ${PICORAN_X11_SCRIPTS}/xserver.sh start ${PICORAN_X11_DIR})
add_test(NAME x11_server_stop COMMAND ${PICORAN_X11_SCRIPTS}/xserver.sh stop ${PICORAN_X11_DIR})
set_tests_properties(x11_server_start PROPERTIES FIXTURES_SETUP picoran_x11 TIMEOUT 120
                     RESOURCE_LOCK picoran_x11_display LABELS x11)
set_tests_properties(x11_server_stop PROPERTIES FIXTURES_CLEANUP picoran_x11 TIMEOUT 60
                     RESOURCE_LOCK picoran_x11_display LABELS x11)

function(picoran_add_x11_test name)
  cmake_parse_arguments(T "BUS" "" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  target_include_directories(${name} PRIVATE ${PICORAN_TESTS_DIR})
  set(run $<TARGET_FILE:${name}>)
  if(T_BUS)
    set(run dbus-run-session --config-file=${PICORAN_X11_SCRIPTS}/privatebus.conf -- ${run})
  endif()
  add_test(NAME ${name} COMMAND ${PICORAN_X11_SCRIPTS}/x11run.sh ${PICORAN_X11_DIR} ${run})
  set(env "LC_ALL=C.UTF-8" ${T_ENV})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${env}"
    FIXTURES_REQUIRED picoran_x11
    RESOURCE_LOCK picoran_x11_display
    TIMEOUT 300)
  picoran_label_test(${name} x11 ${T_LABELS})
endfunction()
