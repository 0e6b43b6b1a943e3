# The latency pass of the server lists, shared by the screens that measure.
add_library(kavrin_latency_pass STATIC ${CMAKE_CURRENT_LIST_DIR}/LatencyPass.cpp)
target_link_libraries(kavrin_latency_pass PUBLIC kavrin_store kavrin_icmp PRIVATE kavrin_log)
