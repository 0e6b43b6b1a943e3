# The helper's core: request processor, worker thread, the trusted-program,
# pinned-program and pinned-script checks and the connection manager. Roads
# link this library.
find_package(Threads REQUIRED)

add_library(kavrin_helper_core STATIC
    ${CMAKE_CURRENT_LIST_DIR}/MessageProcessor/MessageProcessor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Utils/ClientThread.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Utils/OutputLineLog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Utils/PinnedProgram.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Utils/PinnedScript.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Utils/TrustedProgram.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VPNConnectionManager/VPNConnectionManager.cpp
)
target_link_libraries(kavrin_helper_core PUBLIC
    kavrin_protocol kavrin_log kavrin_xpc kavrin_files kavrin_process kavrin_threading
    Threads::Threads
    PRIVATE kavrin_channel_settings kavrin_helper_programs kavrin_codesigning)
