# The OpenVPN road, linked into the helper's production roads.
add_library(kavrin_openvpn_road STATIC ${CMAKE_CURRENT_LIST_DIR}/OpenVPNConnection.cpp)
target_link_libraries(kavrin_openvpn_road PUBLIC kavrin_helper_core kavrin_openvpn_config)
target_link_libraries(kavrin_helper_roads PUBLIC kavrin_openvpn_road)
