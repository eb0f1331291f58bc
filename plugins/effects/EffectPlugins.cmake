# Shared build rules of the effect plug-in libraries (included by each plug-in's
# CMakeLists.txt).
include_guard(GLOBAL)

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
  add_library(${name} MODULE ${A_SOURCES} ${_common})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${RIV_FX_OUTPUT_DIR}
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${_map})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${RIV_WARNINGS})
  target_link_options(${name} PRIVATE -Wl,--version-script=${_map})
  if(RIV_SANITIZE STREQUAL "")
    # Sanitizer runtimes are resolved from the host program, so only plain builds
    # can insist on a self-contained library.
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()
