# SPDX-License-Identifier: MIT
# The manual page describes every option --help names, and formats without a warning.
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE usage RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "picoran --help failed: ${rc}")
endif()
file(READ ${MAN_PAGE} page)
string(REGEX MATCHALL "(^|[ \n])--?[a-z]+" options "${usage}")
list(TRANSFORM options STRIP)
list(REMOVE_DUPLICATES options)
list(LENGTH options count)
if(count EQUAL 0)
  message(FATAL_ERROR "found no option in picoran --help")
endif()
foreach(option ${options})
  # Options are written \- in roff, so a hyphenation never breaks them.
  string(REPLACE "-" "\\\\-" escaped "${option}")
  if(NOT page MATCHES "\\.B[IR]? ${escaped}([ \n\"]|$)")
    message(FATAL_ERROR "the manual page does not describe ${option}")
  endif()
endforeach()
if(GROFF)
  # All warnings but "cannot adjust line": groff 1.23 says it of nearly every line of Japanese,
  # which has no spaces to stretch, and man shows such lines as it always has.
  execute_process(COMMAND ${GROFF} -k -man -Tutf8 -ww -Wbreak -z ${MAN_PAGE}
                  ERROR_VARIABLE warnings RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "groff: ${rc} ${warnings}")
  endif()
endif()
