# The generator's tests read its library and the files the build made.
if(RIV_AREA_TEST)
  target_link_libraries(${RIV_AREA_TEST} PRIVATE riv_assetgen)
  add_dependencies(${RIV_AREA_TEST} riv_assets)
endif()
