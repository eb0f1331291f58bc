# Shared build rules of the visual plug-in libraries (included by each plug-in's
# CMakeLists.txt). The visual screen's Load lists the run folder, so the
# libraries go there beside the effects.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/../LoadableModule.cmake)

set(RIV_VISUAL_COMMON_DIR ${CMAKE_CURRENT_LIST_DIR}/common CACHE INTERNAL "Shared visual plug-in sources")

# riv_visual_plugin(<name> SOURCES ... [LINKS ...])
# One loadable library <name>.so exporting GetVisualFX alone.
function(riv_visual_plugin name)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS" ${ARGN})
  riv_loadable_module(${name} MAP ${RIV_VISUAL_COMMON_DIR}/visualfx.map OUTPUT_DIR ${RIV_RUN_DIR}
    SOURCES ${A_SOURCES})
  if(A_LINKS)
    target_link_libraries(${name} PRIVATE ${A_LINKS})
  endif()
endfunction()
