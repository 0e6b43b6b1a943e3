# The OpenVPN road. It runs only the scripts of the application's ovpn
# resources as this build has them, from copies the helper carries and
# installs into a folder of its own.
set(ovpn_scripts_dir ${PROJECT_SOURCE_DIR}/App/Resources/ovpn)
foreach(script client.up.sh client.down.sh client.dns.sh)
    file(SHA256 ${ovpn_scripts_dir}/${script} KAVRIN_SHA256_${script})
    kavrin_file_literal(KAVRIN_LITERAL_${script} ${ovpn_scripts_dir}/${script})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ovpn_scripts_dir}/${script})
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/OpenVPNScriptDigests.h.in
               ${CMAKE_CURRENT_BINARY_DIR}/OpenVPNScripts/OpenVPNScriptDigests.h @ONLY)

add_library(kavrin_openvpn_road STATIC ${CMAKE_CURRENT_LIST_DIR}/OpenVPNConnection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OpenVPNScriptFolder.cpp)
target_include_directories(kavrin_openvpn_road PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/OpenVPNScripts)
target_link_libraries(kavrin_openvpn_road PUBLIC kavrin_helper_core kavrin_openvpn_config)
