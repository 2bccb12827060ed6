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

# Texts in fixed-height boxes, not cut, at the scales users run with.
foreach(scale 1 1.5 2)
  string(REPLACE "." "_" suffix ${scale})
  add_executable(tst_textclipping_${suffix} tst_textclipping.cpp quietgrabs.h windowfixture.h)
  target_link_libraries(tst_textclipping_${suffix} PRIVATE Qt6::Test windows)
  add_test(NAME tst_textclipping_${suffix} COMMAND tst_textclipping_${suffix})
  set_tests_properties(tst_textclipping_${suffix} PROPERTIES
    ENVIRONMENT "LC_ALL=C.UTF-8;QT_QPA_PLATFORM=offscreen;QT_SCALE_FACTOR=${scale}"
    TIMEOUT 300 LABELS windows)
endforeach()
