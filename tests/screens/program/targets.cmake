# The program tests run the tracker's start-up in child processes and need the
# generated data and skin archives of the run folder.
if(RIV_AREA_TEST)
  add_dependencies(${RIV_AREA_TEST} Rivuved riv_assets riv_default_config)
  target_compile_definitions(${RIV_AREA_TEST} PRIVATE RIV_RIVUVED_PROGRAM="$<TARGET_FILE:Rivuved>")
endif()
