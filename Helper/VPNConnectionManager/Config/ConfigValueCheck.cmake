# The check of server values both roads' configuration files share.
add_library(kavrin_config_value_check STATIC ${CMAKE_CURRENT_LIST_DIR}/ConfigValueCheck.cpp)
target_include_directories(kavrin_config_value_check PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(kavrin_config_value_check PUBLIC kavrin_protocol)
