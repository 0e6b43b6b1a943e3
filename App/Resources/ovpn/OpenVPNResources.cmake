# The "ovpn" resources: "openvpn" leads to the system's openvpn, beside it our
# DNS scripts. The build tree gets the same layout as an installation
# (share/kavrin/ovpn), made at configure time so the helper's trusted-program
# check sees root-owned files that only their owner may change.
include(SystemProgram)
kavrin_find_system_program(KAVRIN_SYSTEM_OPENVPN openvpn)
set(KAVRIN_OVPN_RESOURCE_DIR ${CMAKE_BINARY_DIR}/share/kavrin/ovpn CACHE INTERNAL
    "The ovpn resources of the build tree")
set(kavrin_ovpn_scripts client.up.sh client.down.sh client.dns.sh)

file(MAKE_DIRECTORY ${KAVRIN_OVPN_RESOURCE_DIR})
file(CREATE_LINK ${KAVRIN_SYSTEM_OPENVPN} ${KAVRIN_OVPN_RESOURCE_DIR}/openvpn SYMBOLIC)
foreach(script IN LISTS kavrin_ovpn_scripts)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/${script} ${KAVRIN_OVPN_RESOURCE_DIR}/${script}
        COPYONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
        WORLD_READ WORLD_EXECUTE)
endforeach()

list(TRANSFORM kavrin_ovpn_scripts PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
install(PROGRAMS ${kavrin_ovpn_scripts} DESTINATION share/kavrin/ovpn)
install(CODE "file(CREATE_LINK ${KAVRIN_SYSTEM_OPENVPN}
    \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/kavrin/ovpn/openvpn SYMBOLIC)")
