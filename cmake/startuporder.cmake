# SPDX-License-Identifier: MIT
# Start-up touches code in nearly every part of the program, and the kernel maps a whole
# 64 kB block around each page touched: spread over the binary, a few hundred functions keep
# nearly all of it resident. With each function in a section of its own and lld placing the
# ones a start-up runs first (src/app/startup.order, made by tools/startup-order.sh), they
# sit together. An order gone stale only costs memory: names no longer there are skipped.
# Without lld the program links as before, in the default order.
include(CheckCXXSourceCompiles)

option(PICORAN_STARTUP_ORDER "Place the code a start-up runs together (needs lld)" ON)

set(PICORAN_STARTUP_ORDER_FILE ${PROJECT_SOURCE_DIR}/src/app/startup.order)
set(picoran_order_usable OFF)
if(PICORAN_STARTUP_ORDER)
  set(CMAKE_REQUIRED_LINK_OPTIONS -fuse-ld=lld)
  check_cxx_source_compiles("int main() { return 0; }" PICORAN_HAVE_LLD)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  if(PICORAN_HAVE_LLD)
    set(picoran_order_usable ON)
    add_compile_options(-ffunction-sections)
  else()
    message(STATUS "lld not found (tools/deps.sh installs it): start-up code is not placed together")
  endif()
endif()

# Links the executable with lld in the start-up order, when lld is there.
function(picoran_order_startup target)
  if(NOT picoran_order_usable)
    return()
  endif()
  target_link_options(${target} PRIVATE -fuse-ld=lld
    -Wl,--symbol-ordering-file=${PICORAN_STARTUP_ORDER_FILE} -Wl,--no-warn-symbol-ordering)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PICORAN_STARTUP_ORDER_FILE})
endfunction()
