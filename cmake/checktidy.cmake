# SPDX-License-Identifier: MIT
# Runs .clang-tidy's checks over every source file of src/ in the build's compile database.
# The tree is kept clean for clang-tidy 14 (Debian 12); a newer one finds more in the same
# checks, and its findings are shown without failing, to be cleaned up when it is ours.
execute_process(COMMAND ${CLANG_TIDY} --version OUTPUT_VARIABLE version)
string(REGEX MATCH "version ([0-9]+)" _ "${version}")
set(major ${CMAKE_MATCH_1})
cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
execute_process(COMMAND ${RUN_CLANG_TIDY} -clang-tidy-binary ${CLANG_TIDY} -p ${BUILD_DIR}
                        -quiet -j ${cores} "^${ROOT}/src/"
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  if(major EQUAL 14)
    message(FATAL_ERROR "clang-tidy found the above")
  endif()
  message(WARNING "clang-tidy ${major} found the above; the tree is held to clang-tidy 14's findings")
endif()
