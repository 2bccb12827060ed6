# Client code for a Wayland protocol of ours, made by wayland-scanner:
#   picoran_wayland_protocol(TARGET XML NAME)
# adds NAME-client.h and NAME-protocol.c (from XML) to TARGET and puts the header on its
# include path.
include_guard(GLOBAL)
find_package(PkgConfig REQUIRED)
pkg_check_modules(WaylandClient REQUIRED IMPORTED_TARGET wayland-client)
pkg_get_variable(PICORAN_WAYLAND_SCANNER wayland-scanner wayland_scanner)
if(NOT PICORAN_WAYLAND_SCANNER)
  find_program(PICORAN_WAYLAND_SCANNER wayland-scanner REQUIRED)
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
