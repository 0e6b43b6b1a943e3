# The roads the helper runs with, the shared manager built from them and the
# helper's shared objects; the helper executable and its test builds link
# this. L2TP is carried out through NetworkManager.
add_library(kavrin_helper_roads STATIC ${CMAKE_CURRENT_LIST_DIR}/ProductionRoads.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HelperSharedObjects.cpp)
target_link_libraries(kavrin_helper_roads PUBLIC
    kavrin_helper_core kavrin_openvpn_road kavrin_pptp kavrin_l2tp
    kavrin_systemconfiguration_networkmanager
    PRIVATE kavrin_helper_paths)
