# The server-list screen's table layout, shared by the screens that list servers.
add_library(kavrin_server_sections STATIC ${CMAKE_CURRENT_LIST_DIR}/ServerSections.cpp)
target_link_libraries(kavrin_server_sections PUBLIC Qt6::Core)
