# Our own effect libraries and the plug-in host tests' synth (when the engine's
# tests are part of the build), whose parameters the plug-in screen tests move
# while the audio plays.
if(RIV_AREA_TEST AND TARGET EchoBank AND TARGET JetSweep)
  add_dependencies(${RIV_AREA_TEST} EchoBank JetSweep)
endif()
if(RIV_AREA_TEST AND TARGET vst_synth)
  add_dependencies(${RIV_AREA_TEST} vst_synth)
  target_compile_definitions(${RIV_AREA_TEST} PRIVATE RIV_TEST_PLUGIN_DIR="${CMAKE_BINARY_DIR}/tests/plugins")
endif()
