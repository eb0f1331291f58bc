# The default-settings tool is run by the tests.
if(RIV_AREA_TEST)
  add_dependencies(${RIV_AREA_TEST} write_default_config)
endif()
