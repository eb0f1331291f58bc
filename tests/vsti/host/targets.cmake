# The edition loaded by path, as a host loads it; the songs the tests hand it
# are made with the engine and the edition's streams linked in.
if(RIV_AREA_TEST)
  target_compile_definitions(${RIV_AREA_TEST} PRIVATE RIV_PLUGEDITION="$<TARGET_FILE:PlugEdition>")
  add_dependencies(${RIV_AREA_TEST} PlugEdition)
  target_link_libraries(${RIV_AREA_TEST} PRIVATE riv_vsti ${CMAKE_DL_LIBS})
endif()
