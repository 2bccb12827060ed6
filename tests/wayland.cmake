# SPDX-License-Identifier: MIT
# Wayland tests run on a private headless sway, started by a CTest fixture:
#   wayland_server_start   starts it (tests/wayland/waylandserver.sh) and records its sockets,
#   wayland_server_stop    stops it, whatever the tests did.
# Register a test with picoran_add_wayland_test(name SOURCES ... LIBS ... [ENV ...] [LABELS ...]);
# it requires the fixture, runs as the compositor's user with WAYLAND_DISPLAY, SWAYSOCK and
# QT_QPA_PLATFORM=wayland set, holds the seat's resource lock (Wayland tests never share the
# pointer and focus; the rest of the suite still runs in parallel), and links the test
# helpers of tests/wayland (WaylandProbe: pointer, window places, clipboard, screenshots)
# and the paste target of tests/desktop (PASTE_TARGET, PasteTargetProcess).
# A test fails when the compositor cannot start.
include(${PROJECT_SOURCE_DIR}/cmake/waylandprotocols.cmake)
if(NOT PICORAN_HAVE_WAYLAND)
  message(FATAL_ERROR
          "The Wayland tests need libwayland-dev, libwayland-bin and libxkbcommon-dev (tools/deps.sh)")
endif()

set(PICORAN_WAYLAND_DIR ${CMAKE_BINARY_DIR}/wayland-server)
set(PICORAN_WAYLAND_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/wayland)
set(PICORAN_WAYLAND_BUS_CONF ${CMAKE_CURRENT_LIST_DIR}/desktop/privatebus.conf)

add_test(NAME wayland_server_start
         COMMAND ${PICORAN_WAYLAND_SCRIPTS}/waylandserver.sh start ${PICORAN_WAYLAND_DIR})
add_test(NAME wayland_server_stop
         COMMAND ${PICORAN_WAYLAND_SCRIPTS}/waylandserver.sh stop ${PICORAN_WAYLAND_DIR})
set_tests_properties(wayland_server_start PROPERTIES FIXTURES_SETUP picoran_wayland TIMEOUT 120
                     RESOURCE_LOCK picoran_wayland_seat LABELS wayland)
set_tests_properties(wayland_server_stop PROPERTIES FIXTURES_CLEANUP picoran_wayland TIMEOUT 60
                     RESOURCE_LOCK picoran_wayland_seat LABELS wayland)

function(picoran_add_wayland_test name)
  cmake_parse_arguments(T "BUS" "" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test wayland_probe ${T_LIBS})
  set(run $<TARGET_FILE:${name}>)
  if(T_BUS)
    set(run dbus-run-session --config-file=${PICORAN_WAYLAND_BUS_CONF} -- ${run})
  endif()
  add_test(NAME ${name}
           COMMAND ${PICORAN_WAYLAND_SCRIPTS}/waylandrun.sh ${PICORAN_WAYLAND_DIR} ${run})
  # NO_AT_BRIDGE: the GTK targets look for no accessibility bus, which the tests lack.
  set(env "LC_ALL=C.UTF-8" "NO_AT_BRIDGE=1" ${T_ENV})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${env}"
    FIXTURES_REQUIRED picoran_wayland
    RESOURCE_LOCK picoran_wayland_seat
    TIMEOUT 300)
  picoran_label_test(${name} wayland ${T_LABELS})
endfunction()
