# Main window, palette and view mode tests.
picoran_add_test(tst_mainwindow GUI SOURCES tst_mainwindow.cpp windowfixture.h quietgrabs.h
  LIBS windows LABELS windows)
picoran_add_test(tst_remotepalette GUI SOURCES tst_remotepalette.cpp windowfixture.h quietgrabs.h
  LIBS windows LABELS windows)
picoran_add_test(tst_viewmodes GUI SOURCES tst_viewmodes.cpp windowfixture.h quietgrabs.h
  LIBS windows LABELS windows)
