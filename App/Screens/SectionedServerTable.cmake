# The sectioned server table (its layout, its model for table views and its log lines),
# shared by the screens that list servers.
find_package(Qt6 REQUIRED COMPONENTS Gui)
add_library(kavrin_sectioned_server_table STATIC
    ${CMAKE_CURRENT_LIST_DIR}/SectionedServerTable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SectionedServerTableModel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ServerTableLog.cpp
)
set_target_properties(kavrin_sectioned_server_table PROPERTIES AUTOMOC ON)
target_link_libraries(kavrin_sectioned_server_table PUBLIC kavrin_server_row Qt6::Gui
    PRIVATE kavrin_log)
