# The sectioned server table's layout, shared by the screens that list servers.
find_package(Qt6 REQUIRED COMPONENTS Core)
add_library(kavrin_sectioned_server_table STATIC ${CMAKE_CURRENT_LIST_DIR}/SectionedServerTable.cpp)
target_link_libraries(kavrin_sectioned_server_table PUBLIC Qt6::Core)
