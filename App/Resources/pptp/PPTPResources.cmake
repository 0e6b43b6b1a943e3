# The "pptp" resources: "pppd" leads to the system's pppd. The build tree gets
# the same layout as an installation (share/kavrin/pptp), made at configure
# time; the helper follows the link and checks the program it reaches.
include(SystemProgram)
kavrin_find_system_program(KAVRIN_SYSTEM_PPPD pppd)
set(KAVRIN_PPTP_RESOURCE_DIR ${CMAKE_BINARY_DIR}/share/kavrin/pptp)

file(MAKE_DIRECTORY ${KAVRIN_PPTP_RESOURCE_DIR})
file(CREATE_LINK ${KAVRIN_SYSTEM_PPPD} ${KAVRIN_PPTP_RESOURCE_DIR}/pppd SYMBOLIC)

install(CODE "file(MAKE_DIRECTORY \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/kavrin/pptp)
    file(CREATE_LINK ${KAVRIN_SYSTEM_PPPD}
    \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/kavrin/pptp/pppd SYMBOLIC)")
