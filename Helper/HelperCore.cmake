# The helper's core: request processor, worker thread, child processes, the
# trusted-program, pinned-program and pinned-script checks and the connection manager. Roads
# link this library.
find_package(Threads REQUIRED)

add_library(kavrin_helper_core STATIC
    ${CMAKE_CURRENT_LIST_DIR}/MessageProcessor/MessageProcessor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Utils/ChildProcess.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Utils/ClientThread.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Utils/PinnedProgram.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Utils/PinnedScript.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Utils/TrustedProgram.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VPNConnectionManager/VPNConnectionManager.cpp
)
target_link_libraries(kavrin_helper_core PUBLIC
    kavrin_protocol kavrin_log kavrin_xpc kavrin_settings kavrin_files Threads::Threads)
target_link_libraries(kavrin_helper_core PRIVATE kavrin_codesigning)

# The roads the helper runs with, and the shared manager built from them. The
# helper executable links this. A road's own part file adds its library here:
#     target_link_libraries(kavrin_helper_roads PUBLIC <road library>)
add_library(kavrin_helper_roads STATIC
    ${CMAKE_CURRENT_LIST_DIR}/VPNConnectionManager/ProductionRoads.cpp)
target_link_libraries(kavrin_helper_roads PUBLIC kavrin_helper_core)
