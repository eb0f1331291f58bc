# The screens rig stands on the GUI rig of the application tests.
list(APPEND _support_src ${CMAKE_CURRENT_SOURCE_DIR}/app/gui/GuiRig.cpp)
