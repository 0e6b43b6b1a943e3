add_library(kavrin_pppd_config STATIC ${CMAKE_CURRENT_LIST_DIR}/PPPDConfigUtils.cpp)
target_include_directories(kavrin_pppd_config PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(kavrin_pppd_config
    PUBLIC kavrin_protocol
    PRIVATE kavrin_config_value_check kavrin_openvpn_config kavrin_log kavrin_files)
