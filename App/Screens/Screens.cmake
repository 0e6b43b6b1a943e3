# The classic screens: their base controller, the screens, the window that
# shows them, and the main interface file that names them all.
find_package(ICU REQUIRED COMPONENTS uc)

set(screens_source ${CMAKE_CURRENT_LIST_DIR})
# The alternate URL check, shared by the classic settings screen and the
# all-in-one screen's settings panel.
add_library(kavrin_url_check STATIC ${screens_source}/Base/UrlCheck.cpp)
target_link_libraries(kavrin_url_check PUBLIC Qt6::Core PRIVATE ICU::uc)

add_library(kavrin_screens STATIC
    ${screens_source}/Base/SavedValues.cpp
    ${screens_source}/Base/AppDataBase.cpp
    ${screens_source}/Base/ApplicationExit.cpp
    ${screens_source}/Base/AppEngine.cpp
    ${screens_source}/Base/FlagImages.cpp
    ${screens_source}/Window/MainWindows.cpp
    ${screens_source}/Account/Login.cpp
    ${screens_source}/Account/Login.ui
    ${screens_source}/Account/Signup.cpp
    ${screens_source}/Account/Signup.ui
    ${screens_source}/Account/ForgotPassword.cpp
    ${screens_source}/Account/ForgotPassword.ui
    ${screens_source}/Account/Profile.cpp
    ${screens_source}/Account/Profile.ui
    ${screens_source}/Account/About.cpp
    ${screens_source}/Account/About.ui
    ${screens_source}/Account/Exit.cpp
    ${screens_source}/Account/Exit.ui
    ${screens_source}/Home/Home.cpp
    ${screens_source}/Home/HomeConnection.cpp
    ${screens_source}/Home/HomeState.cpp
    ${screens_source}/Home/Home.ui
    ${screens_source}/Servers/Servers.cpp
    ${screens_source}/Servers/Servers.ui
    ${screens_source}/Settings/Setting.cpp
    ${screens_source}/Settings/Setting.ui
    ${screens_source}/Ping/Ping.cpp
    ${screens_source}/Ping/Ping.ui
    ${screens_source}/ScreenRegistry.cpp
)
set_target_properties(kavrin_screens PROPERTIES AUTOMOC ON AUTOUIC ON)
target_include_directories(kavrin_screens PUBLIC
    # the controllers' headers include the classes generated from their .ui files
    ${CMAKE_CURRENT_BINARY_DIR}/kavrin_screens_autogen/include
)
target_link_libraries(kavrin_screens
    PUBLIC kavrin_storyboard kavrin_url_check kavrin_main_screen kavrin_server_sections
        kavrin_latency_pass kavrin_store kavrin_data_layer kavrin_window kavrin_xpc_client
        kavrin_helper_chain Qt6::Widgets
    PRIVATE kavrin_log kavrin_process kavrin_channel_settings kavrin_service_addresses
        kavrin_notification
)
# Read before the first window: stored as is, so that no decompressor is
# loaded and set up for it.
qt_add_resources(kavrin_screens kavrin_main_interface
    OPTIONS --no-compress
    PREFIX /
    BASE ${CMAKE_CURRENT_LIST_DIR}/../Resources
    FILES ${CMAKE_CURRENT_LIST_DIR}/../Resources/Main.storyboard
)
qt_add_resources(kavrin_screens kavrin_screen_images
    PREFIX /images
    BASE ${CMAKE_CURRENT_LIST_DIR}/../Resources/images
    FILES
        ${CMAKE_CURRENT_LIST_DIR}/../Resources/images/remember-off.svg
        ${CMAKE_CURRENT_LIST_DIR}/../Resources/images/remember-on.svg
        ${CMAKE_CURRENT_LIST_DIR}/../Resources/images/flag-unknown.svg
)
