# SPDX-License-Identifier: MIT
# Client code for a Wayland protocol of ours, made by wayland-scanner:
#   picoran_wayland_protocol(TARGET XML NAME)
# adds NAME-client.h and NAME-protocol.c (from XML) to TARGET, puts the header on its
# include path and links libwayland-client. PICORAN_WAYLAND_FOUND says whether both
# libwayland-client and wayland-scanner were found.
include_guard(GLOBAL)
find_package(PkgConfig)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(WaylandClient QUIET IMPORTED_TARGET GLOBAL wayland-client)
  pkg_get_variable(picoran_scanner_program wayland-scanner wayland_scanner)
endif()
if(NOT picoran_scanner_program)
  find_program(picoran_scanner_program wayland-scanner)
endif()
# Cached: the guard keeps a second include from setting them in another folder's scope.
set(PICORAN_WAYLAND_SCANNER "${picoran_scanner_program}" CACHE INTERNAL "wayland-scanner")
if(TARGET PkgConfig::WaylandClient AND PICORAN_WAYLAND_SCANNER)
  set(PICORAN_WAYLAND_FOUND TRUE CACHE INTERNAL "libwayland-client and wayland-scanner found")
else()
  set(PICORAN_WAYLAND_FOUND FALSE CACHE INTERNAL "libwayland-client and wayland-scanner found")
endif()

function(picoran_wayland_protocol target xml name)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/wayland-protocols)
  add_custom_command(
    OUTPUT ${out}/${name}-client.h ${out}/${name}-protocol.c
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
    COMMAND ${PICORAN_WAYLAND_SCANNER} client-header ${xml} ${out}/${name}-client.h
    COMMAND ${PICORAN_WAYLAND_SCANNER} private-code ${xml} ${out}/${name}-protocol.c
    DEPENDS ${xml}
    VERBATIM)
  target_sources(${target} PRIVATE ${out}/${name}-client.h ${out}/${name}-protocol.c)
  target_include_directories(${target} PRIVATE ${out})
  target_link_libraries(${target} PRIVATE PkgConfig::WaylandClient)
endfunction()
