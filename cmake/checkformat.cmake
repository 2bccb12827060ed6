# SPDX-License-Identifier: MIT
# Fails when a C or C++ file of the tree is not as clang-format would write it, naming each
# such file. The files are found when the check runs, so new ones count at once.
#   cmake -DCLANG_FORMAT=<program> -DROOT=<source folder> -P checkformat.cmake
if(NOT CLANG_FORMAT)
  message(FATAL_ERROR "clang-format not found: tools/deps.sh installs it")
endif()
set(files)
foreach(folder src tests bench fuzz)
  file(GLOB_RECURSE found LIST_DIRECTORIES false ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp
       ${ROOT}/${folder}/*.c)
  list(APPEND files ${found})
endforeach()
list(SORT files)
# One run for all files; each difference is reported as "<file>:<line>:<column>: error: ...".
execute_process(COMMAND ${CLANG_FORMAT} --style=file --dry-run -Werror ${files}
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE report)
set(unformatted)
string(REGEX MATCHALL "[^\n]+:[0-9]+:[0-9]+: (error|warning):" found "${report}")
foreach(line ${found})
  string(REGEX REPLACE ":[0-9]+:[0-9]+: (error|warning):$" "" file "${line}")
  file(RELATIVE_PATH shown ${ROOT} ${file})
  list(APPEND unformatted ${shown})
endforeach()
list(REMOVE_DUPLICATES unformatted)
if(NOT rc EQUAL 0 AND NOT unformatted)
  message(FATAL_ERROR "clang-format failed (${rc}):\n${report}")
endif()
# clang-format 14 writes "struct stat info {};" and 19 "struct stat info{};": whichever one
# checks, the other fails. "struct stat info = {};" reads the same to both.
foreach(file ${files})
  file(STRINGS ${file} braced REGEX "^ *struct [A-Za-z_0-9]+ [A-Za-z_0-9]+ ?{};")
  if(braced)
    file(RELATIVE_PATH shown ${ROOT} ${file})
    list(APPEND unformatted "${shown} (an empty braced struct: write \"= {}\")")
  endif()
endforeach()
list(LENGTH files checked)
if(unformatted)
  list(JOIN unformatted "\n  " listed)
  message(FATAL_ERROR "Not formatted (run clang-format -i on them):\n  ${listed}")
endif()
message(STATUS "${checked} files formatted")
