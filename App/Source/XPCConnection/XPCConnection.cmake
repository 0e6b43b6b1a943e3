# The application's client of the helper (Qt Core: read and answered on the main thread).
find_package(Qt6 REQUIRED COMPONENTS Core)

add_library(kavrin_xpc_client STATIC
    ${CMAKE_CURRENT_LIST_DIR}/XPCConnection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HelperSocketConnect.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MainThreadSocketWatch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReplyWatch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RequestDeadlines.cpp)
target_link_libraries(kavrin_xpc_client
    PUBLIC kavrin_xpc kavrin_protocol Qt6::Core
    PRIVATE kavrin_log)
