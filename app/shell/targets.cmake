# The tracker itself, built into the run folder (its start directory).
riv_program(Rivuved
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/main_file_main.cpp
  LINKS riv_screens riv_app riv_script riv_engine riv_platform)
set_target_properties(Rivuved PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${RIV_RUN_DIR})
