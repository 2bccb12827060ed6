# File dialog, parts editor, About window and help.
target_sources(windows PRIVATE
  dialogs.h dialogs.cpp
  windowplace.h windowplace.cpp
  toolwindow.h toolwindow.cpp
  filedialog.h filedialog.cpp
  folderscan.h folderscan.cpp
  partseditor.h partseditor.cpp
  aboutwindow.h aboutwindow.cpp
  help.h help.cpp)

# The help page: installed into the data folder, found there or next to the executable.
include(GNUInstallDirs)
set(PICORAN_HELP_PAGE ${PROJECT_SOURCE_DIR}/data/picoran.html CACHE INTERNAL "")
install(FILES ${PICORAN_HELP_PAGE} DESTINATION ${CMAKE_INSTALL_DATADIR}/picoran)

# Keeps a copy of the help page next to an executable, refreshed on every build:
#   picoran_copy_help(<executable target>)
function(picoran_copy_help target)
  picoran_copy_data_file(${target} ${PICORAN_HELP_PAGE} help)
endfunction()
