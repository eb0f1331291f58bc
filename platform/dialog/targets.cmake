# The FLTK parts of the dialog layer form their own library, so only the dialog
# programs link FLTK. (FindFLTK is not used: Debian's config file needs fluid.)
find_path(RIV_FLTK_INCLUDE_DIR FL/Fl.H REQUIRED)
find_library(RIV_FLTK_LIBRARY fltk REQUIRED)
set(_riv_dialog_fltk ${CMAKE_CURRENT_LIST_DIR}/Banner.cpp ${CMAKE_CURRENT_LIST_DIR}/DialogRun.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FolderPicker.cpp)
get_target_property(_riv_platform_src riv_platform SOURCES)
list(REMOVE_ITEM _riv_platform_src ${_riv_dialog_fltk})
set_target_properties(riv_platform PROPERTIES SOURCES "${_riv_platform_src}")
add_library(riv_dialog STATIC ${_riv_dialog_fltk})
target_compile_options(riv_dialog PRIVATE ${RIV_WARNINGS})
target_include_directories(riv_dialog SYSTEM PUBLIC ${RIV_FLTK_INCLUDE_DIR})
target_link_libraries(riv_dialog PUBLIC riv_platform ${RIV_FLTK_LIBRARY})
