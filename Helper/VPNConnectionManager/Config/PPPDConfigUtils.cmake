add_library(kavrin_pppd_config STATIC ${CMAKE_CURRENT_LIST_DIR}/PPPDConfigUtils.cpp)
target_link_libraries(kavrin_pppd_config
    PUBLIC kavrin_protocol
    PRIVATE kavrin_config_value_check kavrin_log kavrin_files)
