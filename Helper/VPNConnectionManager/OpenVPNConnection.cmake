# The OpenVPN road.
add_library(kavrin_openvpn_road STATIC ${CMAKE_CURRENT_LIST_DIR}/OpenVPNConnection.cpp)
target_link_libraries(kavrin_openvpn_road PUBLIC kavrin_helper_core kavrin_openvpn_config)
