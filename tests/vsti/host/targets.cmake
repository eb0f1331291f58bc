# The edition loaded by path, as a host loads it; the songs the tests hand it
# are made with the engine and the edition's streams linked in. A host program
# of the tests' own ends the edition in processes of their own.
add_executable(vsti_test_host ${CMAKE_CURRENT_LIST_DIR}/testhost/TestHost_main.cpp)
target_compile_options(vsti_test_host PRIVATE ${RIV_WARNINGS})
target_include_directories(vsti_test_host PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(vsti_test_host PRIVATE Threads::Threads ${CMAKE_DL_LIBS})
if(RIV_AREA_TEST)
  target_compile_definitions(${RIV_AREA_TEST} PRIVATE RIV_PLUGEDITION="$<TARGET_FILE:PlugEdition>"
    RIV_VSTI_TEST_HOST="$<TARGET_FILE:vsti_test_host>")
  add_dependencies(${RIV_AREA_TEST} PlugEdition vsti_test_host)
  target_link_libraries(${RIV_AREA_TEST} PRIVATE riv_vsti ${CMAKE_DL_LIBS})
endif()
# The effect that faults in the audio tick, for the halted edition's chunk.
if(RIV_AREA_TEST AND TARGET fx_fault_process)
  add_dependencies(${RIV_AREA_TEST} fx_fault_process)
  target_compile_definitions(${RIV_AREA_TEST} PRIVATE RIV_TEST_PLUGIN_DIR="${CMAKE_BINARY_DIR}/tests/plugins")
endif()
