# What single targets need beyond the subsystems' libraries.
# The key viewer's reader lives in the program's own library.
target_link_libraries(fuzz_keyviewer_cfg PRIVATE riv_tool_keyviewer)
# The edition is loaded by path, as a host loads it, with the run folder's
# plug-ins (every loadable library of ours) beside it.
get_property(_modules GLOBAL PROPERTY RIV_LOADABLE_MODULES)
target_compile_definitions(fuzz_vsti_chunk PRIVATE
  RIV_PLUGEDITION="$<TARGET_FILE:PlugEdition>" RIV_RUN_DIR="${RIV_RUN_DIR}")
add_dependencies(fuzz_vsti_chunk ${_modules})
target_link_libraries(fuzz_vsti_chunk PRIVATE ${CMAKE_DL_LIBS})
