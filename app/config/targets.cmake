# Writes the default settings and key files into the run folder, so the tracker
# finds them on its first start. Files already there (settings saved by the
# tracker) are kept.
riv_program(write_default_config
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/write_default_config_main.cpp
  LINKS riv_app)
add_custom_command(
  OUTPUT ${RIV_RUN_DIR}/Orvel.cfg ${RIV_RUN_DIR}/Keyb.cfg
  COMMAND write_default_config ${RIV_RUN_DIR}
  DEPENDS write_default_config
  COMMENT "Default Orvel.cfg and Keyb.cfg in ${RIV_RUN_DIR}"
  VERBATIM)
add_custom_target(riv_default_config ALL DEPENDS ${RIV_RUN_DIR}/Orvel.cfg ${RIV_RUN_DIR}/Keyb.cfg)
