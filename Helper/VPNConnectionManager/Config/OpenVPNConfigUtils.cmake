add_library(kavrin_openvpn_config STATIC
    ${CMAKE_CURRENT_LIST_DIR}/OpenVPNConfigUtils.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OpenVPNConfigTemplate.cpp)
target_link_libraries(kavrin_openvpn_config
    PUBLIC kavrin_protocol
    PRIVATE kavrin_config_value_check kavrin_tunnel_secrets kavrin_log kavrin_files)
