# SPDX-License-Identifier: MIT
# Desktop tests run inside private headless GNOME and KDE Plasma sessions, one of each per
# suite run, started by CTest fixtures (tests/desktops/desktopsession.sh):
#   gnome_session_start / kde_session_start   start the session and record its sockets,
#   gnome_session_stop / kde_session_stop     stop it, whatever the tests did;
# gnome_nokeyboard_session_start and _stop do the same for a GNOME session whose seat never
# had a keyboard.
# Register a test with picoran_add_desktop_test(name SOURCES ... LIBS ... [SESSIONS ...]): one
# program, run once in each session (name_gnome, name_kde, labelled gnome and kde; SESSIONS
# names others, such as gnome_nokeyboard). Each run requires its session's fixture, holds
# that session's seat (its pointer, keyboard and focus) and runs as the session's user with
# its buses, WAYLAND_DISPLAY and QT_QPA_PLATFORM=wayland set. The sessions' own input comes
# from the driver of tests/desktops (mutter's remote-desktop input on GNOME, KWin's fake
# input on KDE). A test fails when its session cannot start.
set(PICORAN_DESKTOPS_DIR ${CMAKE_BINARY_DIR}/desktop-sessions)
set(PICORAN_DESKTOPS_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/desktops)
find_program(PICORAN_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT PICORAN_SYSTEM_PYTHON)
  set(PICORAN_SYSTEM_PYTHON python3)
endif()
set(PICORAN_GNOME_DRIVER ${PICORAN_DESKTOPS_SCRIPTS}/desktopdriver.py)

# A session of desktop named session; NO_KEYBOARD: its seat is given no key tap, so it has no
# keyboard until a test types.
function(picoran_desktop_session session desktop)
  cmake_parse_arguments(S "NO_KEYBOARD" "" "" ${ARGN})
  if(desktop STREQUAL gnome)
    set(driver ${PICORAN_GNOME_DRIVER})
  else()
    set(driver $<TARGET_FILE:kwin_input_driver>)
  endif()
  add_test(NAME ${session}_session_start
           COMMAND ${PICORAN_DESKTOPS_SCRIPTS}/desktopsession.sh start ${desktop}
                   ${PICORAN_DESKTOPS_DIR}/${session} ${driver})
  add_test(NAME ${session}_session_stop
           COMMAND ${PICORAN_DESKTOPS_SCRIPTS}/desktopsession.sh stop
                   ${PICORAN_DESKTOPS_DIR}/${session})
  set_tests_properties(${session}_session_start PROPERTIES FIXTURES_SETUP picoran_${session}
                       TIMEOUT 180 RESOURCE_LOCK picoran_${session}_seat LABELS ${desktop})
  if(S_NO_KEYBOARD)
    set_tests_properties(${session}_session_start PROPERTIES
                         ENVIRONMENT PICORAN_DESKTOP_KEYBOARD=0)
  endif()
  set_tests_properties(${session}_session_stop PROPERTIES FIXTURES_CLEANUP picoran_${session}
                       TIMEOUT 60 RESOURCE_LOCK picoran_${session}_seat LABELS ${desktop})
endfunction()
picoran_desktop_session(gnome gnome)
picoran_desktop_session(kde kde)
picoran_desktop_session(gnome_nokeyboard gnome NO_KEYBOARD)

function(picoran_add_desktop_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;SESSIONS" ${ARGN})
  if(NOT T_SESSIONS)
    set(T_SESSIONS gnome kde)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test desktop_probe ${T_LIBS})
  foreach(session ${T_SESSIONS})
    string(REGEX REPLACE "_.*" "" desktop ${session})
    add_test(NAME ${name}_${session}
             COMMAND ${PICORAN_DESKTOPS_SCRIPTS}/desktopsession.sh run
                     ${PICORAN_DESKTOPS_DIR}/${session} $<TARGET_FILE:${name}>)
    # NO_AT_BRIDGE: the GTK targets look for no accessibility bus. The program's log says what
    # went wrong in a failed row.
    set_tests_properties(${name}_${session} PROPERTIES
      ENVIRONMENT "LC_ALL=C.UTF-8;NO_AT_BRIDGE=1;QT_LOGGING_RULES=picoran.*.debug=true"
      FIXTURES_REQUIRED picoran_${session}
      RESOURCE_LOCK picoran_${session}_seat
      TIMEOUT 600)
    picoran_label_test(${name}_${session} ${desktop})
  endforeach()
endfunction()
