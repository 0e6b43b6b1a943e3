# The one-shot round-trip measurement over the ICMP echo client.
add_library(kavrin_one_shot_ping STATIC ${CMAKE_CURRENT_LIST_DIR}/OneShotPingClient.cpp)
target_link_libraries(kavrin_one_shot_ping PUBLIC kavrin_icmp)
