riv_program(riv_pack SOURCES ${CMAKE_CURRENT_LIST_DIR}/cli/riv_pack_main.cpp LINKS riv_engine)
