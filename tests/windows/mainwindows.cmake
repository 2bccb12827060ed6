# Main window, palette and view mode tests.
picoran_add_test(tst_mainwindow GUI SOURCES tst_mainwindow.cpp windowfixture.h quietgrabs.h
  LIBS windows LABELS windows)
picoran_add_test(tst_remotepalette GUI SOURCES tst_remotepalette.cpp windowfixture.h quietgrabs.h
  LIBS windows LABELS windows)
picoran_add_test(tst_facebutton GUI SOURCES tst_facebutton.cpp LIBS windows LABELS windows)
picoran_add_test(tst_facedrag GUI SOURCES tst_facedrag.cpp windowfixture.h quietgrabs.h
  LIBS windows LABELS windows)
picoran_add_test(tst_viewmodes GUI SOURCES tst_viewmodes.cpp windowfixture.h quietgrabs.h
  LIBS windows LABELS windows)

# The whole program against other programs' windows, on the X server of the desktop tests:
# a face dragged from the palette, and a click pasting into the window named by its title.
if(TARGET X11::Xtst AND TARGET paste_target)
  set(desktop_tests ${PROJECT_SOURCE_DIR}/tests/desktop)
  foreach(name tst_palettedrag_x11 tst_autopaste_x11)
    picoran_add_x11_test(${name} SOURCES ${name}.cpp windowfixture.h pointerscript.h
                         ${desktop_tests}/x11probe.h ${desktop_tests}/x11probe.cpp
                         ${desktop_tests}/pastetargetprocess.h ${desktop_tests}/xtermtarget.h
                         ${desktop_tests}/selectionthiefprocess.h
                         LIBS app X11::Xtst LABELS windows)
    target_include_directories(${name} PRIVATE ${desktop_tests})
    target_compile_definitions(${name} PRIVATE PASTE_TARGET="$<TARGET_FILE:paste_target>"
                               SELECTION_THIEF="$<TARGET_FILE:selection_thief>")
    add_dependencies(${name} paste_target selection_thief)
  endforeach()
endif()

# A refused drop pasted at the next click, on the Wayland tests' compositor.
if(PICORAN_WAYLAND_FOUND)
  picoran_add_wayland_test(tst_armedpaste_wayland SOURCES tst_armedpaste_wayland.cpp
                           windowfixture.h waylandprogram.h LIBS app LABELS windows)
  # A click on a palette face pasted into the window found by its title.
  picoran_add_wayland_test(tst_autopaste_wayland SOURCES tst_autopaste_wayland.cpp
                           windowfixture.h waylandprogram.h LIBS app LABELS windows)
endif()

# The real message boxes and input box behind every prompt.
picoran_add_test(tst_prompts GUI SOURCES tst_prompts.cpp LIBS windows LABELS windows)

# Where windows are placed: stored places kept within reach of the screens.
picoran_add_test(tst_windowplace SOURCES tst_windowplace.cpp LIBS windows LABELS windows)

# A face dragged from the palette or the drag handle on a Wayland compositor: by drag and
# drop, or left on the clipboard.
if(TARGET wayland_probe)
  picoran_add_wayland_test(tst_palettedrag_wayland SOURCES tst_palettedrag_wayland.cpp
                           windowfixture.h LIBS app LABELS windows)
endif()
