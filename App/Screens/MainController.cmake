# The all-in-one main screen: one view with the panels of the classic screens.

set(main_screen ${CMAKE_CURRENT_LIST_DIR})
add_library(kavrin_main_screen STATIC
    ${main_screen}/MainController.cpp
    ${main_screen}/StoreAlertText.cpp
    ${main_screen}/MainControllerActions.cpp
    ${main_screen}/MainControllerAccount.cpp
    ${main_screen}/MainControllerPickers.cpp
    ${main_screen}/MainControllerServers.cpp
    ${main_screen}/MainControllerConnection.cpp
    ${main_screen}/MainControllerUrls.cpp
    ${main_screen}/MainControllerServerTable.cpp
    ${main_screen}/MainControllerLatency.cpp
    ${main_screen}/AlternateUrlTableModel.cpp
    ${main_screen}/AlternateUrlCell.cpp
    ${main_screen}/AlternateUrls.cpp
    ${main_screen}/LeadingNumber.cpp
    ${main_screen}/RowServer.cpp
    ${main_screen}/ResultReply.cpp
    ${main_screen}/MainController.ui
)
set_target_properties(kavrin_main_screen PROPERTIES AUTOMOC ON AUTOUIC ON)
target_include_directories(kavrin_main_screen PUBLIC
    # the controller's header includes the class generated from its .ui file
    ${CMAKE_CURRENT_BINARY_DIR}/kavrin_main_screen_autogen/include
)
target_link_libraries(kavrin_main_screen
    PUBLIC kavrin_storyboard kavrin_url_check kavrin_sectioned_server_table kavrin_latency_pass kavrin_window kavrin_store kavrin_data_layer kavrin_xpc_client Qt6::Widgets Qt6::Svg
    PRIVATE kavrin_log kavrin_service_addresses kavrin_tunnel_secrets
)
qt_add_resources(kavrin_main_screen kavrin_main_screen_images
    PREFIX /images
    BASE ${CMAKE_CURRENT_LIST_DIR}/../Resources/images
    FILES
        ${CMAKE_CURRENT_LIST_DIR}/../Resources/images/fav-selected.svg
        ${CMAKE_CURRENT_LIST_DIR}/../Resources/images/fav-unselect.svg
        ${CMAKE_CURRENT_LIST_DIR}/../Resources/images/alpha-n.svg
        ${CMAKE_CURRENT_LIST_DIR}/../Resources/images/ping-n.svg
        ${CMAKE_CURRENT_LIST_DIR}/../Resources/images/remember-off.svg
        ${CMAKE_CURRENT_LIST_DIR}/../Resources/images/remember-on.svg
)
