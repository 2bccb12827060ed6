# Main window, palette and view mode tests.
picoran_add_test(tst_mainwindow GUI SOURCES tst_mainwindow.cpp windowfixture.h
  LIBS windows LABELS windows)
