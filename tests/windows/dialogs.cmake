# Dialog tests: file dialog, parts editor, About window and help.
picoran_add_test(tst_filedialog GUI SOURCES tst_filedialog.cpp dialogfixture.h
  LIBS windows LABELS windows)
