# The edition's devices, linked in.
if(RIV_AREA_TEST)
  target_link_libraries(${RIV_AREA_TEST} PRIVATE riv_vsti)
endif()
