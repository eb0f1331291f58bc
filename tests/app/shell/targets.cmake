# The start-up tests run the tracker program itself in child processes and
# need the generated data and skin archives of the run folder.
if(RIV_AREA_TEST)
  add_dependencies(${RIV_AREA_TEST} Rivuved riv_assets riv_default_config)
  target_compile_definitions(${RIV_AREA_TEST} PRIVATE RIV_RIVUVED_PROGRAM="$<TARGET_FILE:Rivuved>")
endif()
if(RIV_AREA_TEST AND RIV_APP_TEST_PLUGIN_DIR)
  add_dependencies(${RIV_AREA_TEST} visual_initfail visual_a game_underscore)
  target_compile_definitions(${RIV_AREA_TEST} PRIVATE RIV_APP_TEST_PLUGIN_DIR="${RIV_APP_TEST_PLUGIN_DIR}")
endif()
# The plug-in host tests' libraries (a working effect and ones that fault), for
# the internal-error backup of a plug-in that faults.
if(RIV_AREA_TEST AND (NOT RIV_TEST_SUBSYSTEMS OR "engine" IN_LIST RIV_TEST_SUBSYSTEMS))
  add_dependencies(${RIV_AREA_TEST} fx_v1 fx_fault_process fx_fault_create fx_fault_always vst_fault_process
    vst_synth_fault)
  target_compile_definitions(${RIV_AREA_TEST} PRIVATE RIV_TEST_PLUGIN_DIR="${CMAKE_BINARY_DIR}/tests/plugins")
endif()
# The VST edition, picked as a synth in the running tracker.
if(RIV_AREA_TEST AND TARGET PlugEdition)
  add_dependencies(${RIV_AREA_TEST} PlugEdition)
  target_compile_definitions(${RIV_AREA_TEST} PRIVATE RIV_PLUGEDITION="$<TARGET_FILE:PlugEdition>")
endif()
