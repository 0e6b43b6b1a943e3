# The application's shared objects, owned by main() (and by the widget tests).
add_library(kavrin_app_shared STATIC ${CMAKE_CURRENT_LIST_DIR}/AppSharedObjects.cpp)
target_link_libraries(kavrin_app_shared
    PUBLIC kavrin_window kavrin_store kavrin_one_shot_ping kavrin_notification kavrin_xpc_client
    PRIVATE kavrin_helper_socket)
