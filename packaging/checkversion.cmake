# SPDX-License-Identifier: MIT
# The version is written once, in project(VERSION); the files shipped beside the program
# name it too and must not fall behind: the newest release of the metainfo and the help
# page's heading.
function(expect_version file pattern what)
  file(READ ${file} text)
  if(NOT text MATCHES "${pattern}")
    message(FATAL_ERROR "${what} names no version")
  elseif(NOT CMAKE_MATCH_1 STREQUAL VERSION)
    message(FATAL_ERROR "${what} names ${CMAKE_MATCH_1}, the program is ${VERSION}")
  endif()
endfunction()
expect_version(${METAINFO} "<release version=\"([^\"]+)\"" "the metainfo's newest release")
expect_version(${HELP_PAGE} "<h1>[^<]* ([0-9.]+) [^<]*</h1>" "the help page's heading")
