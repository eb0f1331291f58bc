# The synth rows are renamed on a real hosted instrument: the plug-in host
# tests' VST synth, when the engine's tests are part of the build.
if(RIV_AREA_TEST AND TARGET vst_synth)
  add_dependencies(${RIV_AREA_TEST} vst_synth)
  target_compile_definitions(${RIV_AREA_TEST} PRIVATE RIV_TEST_PLUGIN_DIR="${CMAKE_BINARY_DIR}/tests/plugins")
endif()
