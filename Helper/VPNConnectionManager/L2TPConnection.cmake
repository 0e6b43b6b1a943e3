# The L2TP road: the network service and keychain items, and the wait for the
# system's connection.
add_library(kavrin_l2tp STATIC
    ${CMAKE_CURRENT_LIST_DIR}/KeychainItems.cpp
    ${CMAKE_CURRENT_LIST_DIR}/L2TPConnection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/L2TPSession.cpp
    ${CMAKE_CURRENT_LIST_DIR}/L2TPValueCheck.cpp)
target_link_libraries(kavrin_l2tp
    PUBLIC kavrin_helper_core kavrin_systemconfiguration kavrin_keychain kavrin_threading
    PRIVATE kavrin_tunnel_secrets kavrin_config_value_check)
