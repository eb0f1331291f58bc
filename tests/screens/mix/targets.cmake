# Our own effect libraries, whose parameters the plug-in screen tests move
# while the audio plays.
if(RIV_AREA_TEST AND TARGET EchoBank AND TARGET JetSweep)
  add_dependencies(${RIV_AREA_TEST} EchoBank JetSweep)
endif()
