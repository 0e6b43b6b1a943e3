# The web service client and the server record: Qt Core and Network only, so
# the helper-free parts of the application can be tested without a display.

add_library(kavrin_data_layer STATIC
    ${CMAKE_CURRENT_LIST_DIR}/Source/Models/VPN/VPNProtocol.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Source/Models/VPN/JsonInteger.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Source/Models/VPN/ServerInfo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Source/Connection/HttpExchange.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Source/Connection/DeadlineNetworkManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Source/Connection/JsonGet.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Source/Connection/UnreadableReply.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Source/Connection/ImageGet.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Source/Connection/RequestHeaders.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Source/Connection/FormAddresses.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Source/Connection/FormPost.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Source/Connection/LoggedResponse.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Source/Connection/ServerListReply.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Source/Connection/RestService.cpp
)
target_compile_definitions(kavrin_data_layer PRIVATE KAVRIN_APP_VERSION="${PROJECT_VERSION}")
target_link_libraries(kavrin_data_layer
    PUBLIC kavrin_protocol Qt6::Core Qt6::Network
    PRIVATE kavrin_log kavrin_channel_settings kavrin_service_addresses kavrin_json_nesting
)
