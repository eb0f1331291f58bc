target_link_libraries(${RIV_AREA_TEST} PRIVATE riv_tool_harmonypad)
target_compile_definitions(${RIV_AREA_TEST} PRIVATE RIV_TOOLS_TEST_DIR="${CMAKE_CURRENT_LIST_DIR}/..")
add_dependencies(${RIV_AREA_TEST} HarmonyPad)
