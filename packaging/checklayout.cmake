# SPDX-License-Identifier: MIT
# Installs the build into a staging root the way cpack does (DESTDIR, prefix /usr) and
# checks that every file an installed copy needs is where the desktop looks for it.
file(REMOVE_RECURSE ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${STAGE}
                        ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed: ${rc}")
endif()
set(root ${STAGE}/usr)
set(expected
    share/applications/${APP_ID}.desktop
    share/metainfo/${APP_ID}.metainfo.xml
    share/icons/hicolor/scalable/apps/${APP_ID}.svg
    share/doc/picoran/copyright
    share/man/man1/picoran.1.gz)
foreach(size 16 24 32 48 64 128 256)
  list(APPEND expected share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
endforeach()
if(HAS_EXE)
  list(APPEND expected bin/picoran)
endif()
list(APPEND expected share/picoran/facelibrary.txt share/picoran/searchwords.txt)
if(EXISTS ${HELP_PAGE})
  list(APPEND expected share/picoran/picoran.html)
endif()
if(HAS_ADDON)
  list(APPEND expected share/fcitx5/addon/picoran.conf ${ADDON_DIR}/libpicoranfcitx5.so
       share/doc/picoran-fcitx5/copyright)
endif()
foreach(path ${expected})
  if(NOT EXISTS ${root}/${path})
    message(FATAL_ERROR "missing from the installed tree: ${path}")
  endif()
endforeach()
# The entry and its picker action must name the executable where the package puts it, not
# where the build was configured to install.
file(STRINGS ${root}/share/applications/${APP_ID}.desktop exec REGEX "^Exec=")
if(NOT exec STREQUAL "Exec=/usr/bin/picoran;Exec=/usr/bin/picoran --pick")
  message(FATAL_ERROR "desktop entry runs '${exec}', not /usr/bin/picoran (and --pick)")
endif()

# The addon's description names its library where it was installed, in full.
if(HAS_ADDON)
  file(STRINGS ${root}/share/fcitx5/addon/picoran.conf library REGEX "^Library=")
  if(NOT library STREQUAL "Library=/usr/${ADDON_DIR}/libpicoranfcitx5")
    message(FATAL_ERROR "the fcitx5 addon's description says '${library}'")
  endif()
endif()
