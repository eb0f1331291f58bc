# The build rule every loadable library of ours shares (the effects, the
# visuals and the VST edition).
include_guard(GLOBAL)

# riv_loadable_module(<name> MAP <version script> OUTPUT_DIR <folder> SOURCES ...)
# <name>.so in the folder, exporting only the symbols its version script lists.
function(riv_loadable_module name)
  cmake_parse_arguments(A "" "MAP;OUTPUT_DIR" "SOURCES" ${ARGN})
  add_library(${name} MODULE ${A_SOURCES})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${A_OUTPUT_DIR}
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${A_MAP})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${RIV_WARNINGS})
  target_link_options(${name} PRIVATE -Wl,--version-script=${A_MAP})
  set_property(GLOBAL APPEND PROPERTY RIV_LOADABLE_MODULES ${name})
  if(RIV_SANITIZE STREQUAL "")
    # Sanitizer runtimes are resolved from the host program, so only plain builds
    # can insist on a self-contained library.
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()
