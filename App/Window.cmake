# The connect window: main window controller, connect view, server menu, the
# stored VPN credentials and the pictures they show.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)

set(window_source ${CMAKE_CURRENT_LIST_DIR}/Source)
add_library(kavrin_window STATIC
    ${window_source}/Utils/PinCoordsByCountry.cpp
    ${window_source}/Utils/AppColors.cpp
    ${window_source}/Utils/AppImages.cpp
    ${window_source}/Utils/Alert.cpp
    ${window_source}/Utils/FlagCache.cpp
    ${window_source}/Utils/CountryFlag.cpp
    ${window_source}/Utils/FlagImage.cpp
    ${window_source}/Utils/ServiceText.cpp
    ${window_source}/Utils/FirstPaint.cpp
    ${window_source}/Credentials/CredentialStore.cpp
    ${window_source}/Credentials/PasswordItem.cpp
    ${window_source}/Credentials/SecretLibrary.cpp
    ${window_source}/Credentials/StoredCredentials.cpp
    ${window_source}/Credentials/PrivateSettings.cpp
    ${window_source}/ViewControllers/ViewController.cpp
    ${window_source}/ViewControllers/Views/ImageView.cpp
    ${window_source}/ViewControllers/Views/ProgressIndicator.cpp
    ${window_source}/ViewControllers/Views/EdgeConstraint.cpp
    ${window_source}/ViewControllers/Views/ClickableView.cpp
    ${window_source}/ViewControllers/Views/ServerCellView.cpp
    ${window_source}/ViewControllers/Views/CellTableModel.cpp
    ${window_source}/ViewControllers/Views/CellViewDelegate.cpp
    ${window_source}/ViewControllers/MenuViewController.cpp
    ${window_source}/ViewControllers/MenuViewController.ui
    ${window_source}/ViewControllers/ConnectViewController.cpp
    ${window_source}/ViewControllers/ConnectViewController.ui
    ${window_source}/WindowController/MainWindowController.cpp
)
set_target_properties(kavrin_window PROPERTIES AUTOMOC ON AUTOUIC ON)
target_include_directories(kavrin_window PUBLIC
    ${window_source}/Utils
    ${window_source}/Credentials
    ${window_source}/ViewControllers
    ${window_source}/ViewControllers/Views
    ${window_source}/WindowController
    # the controllers' headers include the classes generated from their .ui files
    ${CMAKE_CURRENT_BINARY_DIR}/kavrin_window_autogen/include
)
target_link_libraries(kavrin_window
    PUBLIC kavrin_data_layer kavrin_xpc_client kavrin_protocol Qt6::Widgets Qt6::Svg
    PRIVATE kavrin_log kavrin_channel_settings ${CMAKE_DL_LIBS}
)
# libsecret's headers only: the library itself is loaded on first use.
target_include_directories(kavrin_window PRIVATE ${LIBSECRET_INCLUDE_DIRS})
# Drawn for the first window: stored as is, like the interface file.
qt_add_resources(kavrin_window kavrin_window_images
    OPTIONS --no-compress
    PREFIX /images
    BASE ${CMAKE_CURRENT_LIST_DIR}/Resources/images
    FILES
        ${CMAKE_CURRENT_LIST_DIR}/Resources/images/world_map.svg
        ${CMAKE_CURRENT_LIST_DIR}/Resources/images/pin.svg
        ${CMAKE_CURRENT_LIST_DIR}/Resources/images/connect_button.svg
        ${CMAKE_CURRENT_LIST_DIR}/Resources/images/disconnect_button.svg
        ${CMAKE_CURRENT_LIST_DIR}/Resources/images/menu.svg
        ${CMAKE_CURRENT_LIST_DIR}/Resources/images/reload.svg
        ${CMAKE_CURRENT_LIST_DIR}/Resources/images/chevron.svg
        ${CMAKE_CURRENT_LIST_DIR}/Resources/images/AppIcon.svg
        ${CMAKE_CURRENT_LIST_DIR}/Resources/images/before-connect.svg
        ${CMAKE_CURRENT_LIST_DIR}/Resources/images/after-connect.svg
)
