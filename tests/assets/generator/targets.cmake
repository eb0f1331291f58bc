# The generator's tests read its library and the files the build made.
if(RIV_AREA_TEST)
  target_link_libraries(${RIV_AREA_TEST} PRIVATE riv_assetgen)
  target_compile_definitions(${RIV_AREA_TEST} PRIVATE RIV_TEST_SKIN_DIR="${RIV_TEST_SKIN_DIR}")
  add_dependencies(${RIV_AREA_TEST} riv_assets)
endif()
