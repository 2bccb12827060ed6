# SPDX-License-Identifier: MIT
# The house: the rooms of src/ from the bottom up, and the includes between them. An include
# may only point to a room further down; one that points up or sideways fails the check.
# Prints each room with its files and the rooms it includes.
#   cmake -DROOT=<source folder> -P checklayers.cmake
# A folder not listed here belongs to the listed room it lies in (src/desktop/x is desktop);
# src/store/ has no room of its own, so a file at its root is in none.
set(rooms
    kao 0
    fcitx5 1
    store/files 1
    store/settings 2
    store/ime 2
    store/user 3
    desktop/paste 4
    desktop/shortcut 4
    desktop/bus 5
    desktop 6
    desktop/x11 7
    desktop/wayland 7
    desktop/dummy 7
    desktop/session 8
    windows/kit 9
    windows/drag 10
    windows/dialogs 10
    windows/picker 10
    windows/settings 10
    windows/exchange 10
    windows/main 11
    windows/remote 11
    windows 12
    app 13)

# The listed room a folder under src/ belongs to, and its floor.
function(room_of folder out_room out_floor)
  set(best "")
  set(floor -1)
  list(LENGTH rooms n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET rooms ${i} room)
    list(GET rooms ${j} level)
    string(LENGTH "${room}" len)
    string(LENGTH "${best}" best_len)
    if((folder STREQUAL room OR folder MATCHES "^${room}/") AND len GREATER best_len)
      set(best ${room})
      set(floor ${level})
    endif()
  endforeach()
  set(${out_room} "${best}" PARENT_SCOPE)
  set(${out_floor} ${floor} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${ROOT}/src ${ROOT}/src/*.h
     ${ROOT}/src/*.cpp ${ROOT}/src/*.c)
list(SORT files)
set(wrong)
foreach(file ${files})
  get_filename_component(folder ${file} DIRECTORY)
  room_of("${folder}" from from_floor)
  if(from_floor LESS 0)
    list(APPEND wrong "src/${file} lies in no room of the house")
    continue()
  endif()
  list(APPEND "files_${from}" ${file})
  file(STRINGS ${ROOT}/src/${file} includes REGEX "^#include \"[^\"]+\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" included "${line}")
    if(NOT EXISTS ${ROOT}/src/${included})
      continue()  # a generated header or one beside the file, not a room's
    endif()
    get_filename_component(to_folder ${included} DIRECTORY)
    room_of("${to_folder}" to to_floor)
    if(to STREQUAL from)
      continue()
    endif()
    list(APPEND "arrows_${from}" ${to})
    if(NOT to_floor LESS from_floor)
      list(APPEND wrong "src/${file} (${from}) includes ${included} (${to}), which is not below")
    endif()
  endforeach()
endforeach()

set(listing "The house, from the top down:")
list(LENGTH rooms n)
math(EXPR last "${n} - 2")
foreach(i RANGE ${last} 0 -2)
  list(GET rooms ${i} room)
  list(LENGTH "files_${room}" count)
  set(below "")
  if(DEFINED "arrows_${room}")
    list(REMOVE_DUPLICATES "arrows_${room}")
    list(SORT "arrows_${room}")
    list(JOIN "arrows_${room}" ", " below)
  endif()
  string(APPEND listing "\n  ${room}: ${count} files -> ${below}")
endforeach()
message(STATUS "${listing}")
if(wrong)
  list(JOIN wrong "\n  " listed)
  message(FATAL_ERROR "Includes that run back up:\n  ${listed}")
endif()
message(STATUS "No include runs back up.")
