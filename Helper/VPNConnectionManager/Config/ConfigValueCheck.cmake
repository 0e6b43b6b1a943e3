# The check of server values both roads' configuration files share.
add_library(kavrin_config_value_check STATIC ${CMAKE_CURRENT_LIST_DIR}/ConfigValueCheck.cpp)
target_link_libraries(kavrin_config_value_check PUBLIC kavrin_protocol)
