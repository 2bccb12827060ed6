# Dialog tests: file dialog, parts editor, About window and help.
picoran_add_test(tst_filedialog GUI SOURCES tst_filedialog.cpp dialogfixture.h
  LIBS windows LABELS windows)
picoran_add_test(tst_partseditor GUI SOURCES tst_partseditor.cpp dialogfixture.h
  LIBS windows LABELS windows)
picoran_add_test(tst_aboutwindow GUI SOURCES tst_aboutwindow.cpp dialogfixture.h urlcatcher.h
  LIBS windows LABELS windows)
picoran_copy_help(tst_aboutwindow)
picoran_add_test(tst_dialogwiring GUI SOURCES tst_dialogwiring.cpp windowfixture.h quietgrabs.h
  urlcatcher.h
  LIBS windows LABELS windows)
picoran_copy_help(tst_dialogwiring)

# Benchmark, not a test: how the file dialog's lists keep up with large folders.
add_executable(bench_filelist bench_filelist.cpp)
target_link_libraries(bench_filelist PRIVATE windows)
