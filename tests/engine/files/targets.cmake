# The plug-in host tests' libraries, for songs that name real plug-ins.
if(RIV_AREA_TEST)
  add_dependencies(${RIV_AREA_TEST} fx_v1 vst_synth)
  target_compile_definitions(${RIV_AREA_TEST} PRIVATE RIV_TEST_PLUGIN_DIR="${CMAKE_BINARY_DIR}/tests/plugins")
endif()
