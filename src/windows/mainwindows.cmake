# Main window, palette and view modes.
target_sources(windows PRIVATE
  mainwindow.h mainwindow.cpp
  remotepalette.h remotepalette.cpp
  pastechoice.h pastechoice.cpp
  viewmodes.h viewmodes.cpp
  partcombo.h partcombo.cpp
  facebutton.h facebutton.cpp
  draghandle.h draghandle.cpp
  facedrag.h facedrag.cpp
  pastearming.h pastearming.cpp
  pastenotice.h pastenotice.cpp
  dragicon.h dragicon.cpp)
