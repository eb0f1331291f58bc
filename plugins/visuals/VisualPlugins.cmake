# Shared build rules of the visual plug-in libraries (included by each plug-in's
# CMakeLists.txt). The visual screen's Load lists the run folder, so the
# libraries go there beside the effects.
include_guard(GLOBAL)

set(RIV_VISUAL_COMMON_DIR ${CMAKE_CURRENT_LIST_DIR}/common CACHE INTERNAL "Shared visual plug-in sources")

# riv_visual_plugin(<name> SOURCES ... [LINKS ...])
# One loadable library <name>.so exporting GetVisualFX alone.
function(riv_visual_plugin name)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS" ${ARGN})
  set(_map ${RIV_VISUAL_COMMON_DIR}/visualfx.map)
  add_library(${name} MODULE ${A_SOURCES})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${RIV_RUN_DIR}
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${_map})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${RIV_WARNINGS})
  target_link_options(${name} PRIVATE -Wl,--version-script=${_map})
  if(A_LINKS)
    target_link_libraries(${name} PRIVATE ${A_LINKS})
  endif()
  if(RIV_SANITIZE STREQUAL "")
    # Sanitizer runtimes are resolved from the host program, so only plain builds
    # can insist on a self-contained library.
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()
