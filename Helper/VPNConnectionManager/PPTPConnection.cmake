# The PPTP road: runs pppd with the option file that PPPDConfigUtils writes.
add_library(kavrin_pptp STATIC ${CMAKE_CURRENT_LIST_DIR}/PPTPConnection.cpp)
target_link_libraries(kavrin_pptp PUBLIC kavrin_helper_core kavrin_pppd_config)
