# The effect plug-in tests load the built libraries by path; the paths reach the
# test program as RIV_PLUGIN_<name> and the libraries are built before it.
if(RIV_AREA_TEST)
  foreach(_p JetSweep Ensemble TwinRepeat Repeater EchoBank)
    if(TARGET ${_p})
      target_compile_definitions(${RIV_AREA_TEST} PRIVATE RIV_PLUGIN_${_p}="$<TARGET_FILE:${_p}>")
      add_dependencies(${RIV_AREA_TEST} ${_p})
    endif()
  endforeach()
  target_link_libraries(${RIV_AREA_TEST} PRIVATE ${CMAKE_DL_LIBS})
endif()
