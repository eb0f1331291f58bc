# Shared build rules of the effect plug-in libraries (included by each plug-in's
# CMakeLists.txt).
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/../LoadableModule.cmake)

# The tracker's effect folder setting (DIRECTORY_FX) is empty by default, which
# means the start directory itself: the libraries go straight into the run folder.
set(RIV_FX_OUTPUT_DIR ${RIV_RUN_DIR} CACHE INTERNAL "Where the effect libraries are placed")


# riv_effect_plugin(<name> KIND ORVELFX|VST2 SOURCES ...)
# One loadable library <name>.so whose only exported symbols are those of its
# interface (the three OrvelFX functions, or VSTPluginMain and main).
function(riv_effect_plugin name)
  cmake_parse_arguments(A "" "KIND" "SOURCES" ${ARGN})
  set(RIV_FX_COMMON_DIR ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/common)
  if(A_KIND STREQUAL "ORVELFX")
    set(_common ${RIV_FX_COMMON_DIR}/OrvelFxFrame.cpp)
    set(_map ${RIV_FX_COMMON_DIR}/orvelfx.map)
  elseif(A_KIND STREQUAL "VST2")
    set(_common ${PROJECT_SOURCE_DIR}/platform/vst2/cli/AudioEffect.cpp)
    set(_map ${RIV_FX_COMMON_DIR}/vst2.map)
  else()
    message(FATAL_ERROR "riv_effect_plugin(${name}): KIND must be ORVELFX or VST2")
  endif()
  riv_loadable_module(${name} MAP ${_map} OUTPUT_DIR ${RIV_FX_OUTPUT_DIR} SOURCES ${A_SOURCES} ${_common})
endfunction()
