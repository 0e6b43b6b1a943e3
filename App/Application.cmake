# Kavrin: the application's entry point, its delegate with the helper chain,
# and the main interface. The executable is signed: the helper serves only it.

# The helper chain, run by the delegate at launch and again by the classic
# home screen.
add_library(kavrin_helper_chain STATIC
    ${CMAKE_CURRENT_LIST_DIR}/Source/HelperChain.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Source/HelperChainFailure.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Source/HelperInstallation.cpp
)
target_link_libraries(kavrin_helper_chain
    PUBLIC kavrin_window kavrin_xpc_client kavrin_servicemanagement kavrin_bundle
    PRIVATE kavrin_log kavrin_channel_settings
)

add_library(kavrin_app STATIC
    ${CMAKE_CURRENT_LIST_DIR}/Source/AppDelegate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Source/MainMenu.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Source/MainMenu.ui
    ${CMAKE_CURRENT_LIST_DIR}/Source/LaunchOptions.cpp
)
set_target_properties(kavrin_app PROPERTIES AUTOMOC ON AUTOUIC ON)
target_include_directories(kavrin_app PUBLIC
    ${CMAKE_CURRENT_LIST_DIR}/Source
    ${CMAKE_CURRENT_BINARY_DIR}/kavrin_app_autogen/include
)
target_link_libraries(kavrin_app
    PUBLIC kavrin_helper_chain kavrin_window kavrin_storyboard kavrin_xpc_client Qt6::Widgets
    PRIVATE kavrin_log kavrin_channel_settings
)

add_executable(Kavrin ${CMAKE_CURRENT_LIST_DIR}/Source/main.cpp)
target_compile_definitions(Kavrin PRIVATE KAVRIN_APP_VERSION="${PROJECT_VERSION}")
target_link_libraries(Kavrin PRIVATE kavrin_app kavrin_app_shared kavrin_screens kavrin_storyboard kavrin_log)
set_target_properties(Kavrin PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/App)
kavrin_sign_executable(Kavrin)
add_dependencies(Kavrin KavrinHelper KavrinHelperInstaller)

# Installed: the application in bin, its signature beside it, a menu entry and
# the icon. The helper, its installer, the resources and the polkit action are
# installed by their own parts.
include(GNUInstallDirs)
install(TARGETS Kavrin RUNTIME DESTINATION bin)
install(FILES $<TARGET_FILE:Kavrin>.sig DESTINATION bin)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/Resources/kavrin.desktop DESTINATION share/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/Resources/images/AppIcon.svg
        DESTINATION share/icons/hicolor/scalable/apps RENAME kavrin.svg)
