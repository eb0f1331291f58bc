# The effect plug-in tests load the built libraries by path; the paths reach the
# test program as RIV_PLUGIN_<name> and the libraries are built before it.
function(riv_fx_plugin_test_setup)
  if(NOT TARGET test_plugins_effects)
    return()
  endif()
  foreach(_p JetSweep Ensemble TwinRepeat Repeater EchoBank)
    if(TARGET ${_p})
      target_compile_definitions(test_plugins_effects PRIVATE RIV_PLUGIN_${_p}="$<TARGET_FILE:${_p}>")
      add_dependencies(test_plugins_effects ${_p})
    endif()
  endforeach()
  target_link_libraries(test_plugins_effects PRIVATE ${CMAKE_DL_LIBS})
endfunction()
# The test program is defined after this file is read; finish once it exists.
cmake_language(DEFER CALL riv_fx_plugin_test_setup)
