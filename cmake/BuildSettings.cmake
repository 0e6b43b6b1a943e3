# Every value that a packager sets at configure time. The defaults point at
# the project's own development service on 127.0.0.1 (tests/support).
set(KAVRIN_HELPER_LABEL "org.kavrin.KavrinHelper" CACHE STRING
    "Helper label: service name, job label and helper identifier")
set(KAVRIN_APP_IDENTIFIER "org.kavrin.Kavrin" CACHE STRING
    "Identifier of the application that the helper serves")
set(KAVRIN_SIGNING_CN "Kavrin Development Signing" CACHE STRING
    "Common name of the certificate that signs the application")
set(KAVRIN_HELPER_VERSION "1.0" CACHE STRING "Version the helper reports (major.minor)")
set(KAVRIN_SOCKET_DIR "/run/kavrin" CACHE PATH
    "Root-owned folder of the helper's socket (KAVRIN_SOCKET_DIR overrides it at run time)")
set(KAVRIN_OPENVPN_PROGRAM "/usr/sbin/openvpn" CACHE FILEPATH
    "The packaged openvpn: the only program a Pathes request may lead the helper to")
set(KAVRIN_PPPD_PROGRAM "/usr/sbin/pppd" CACHE FILEPATH
    "The packaged pppd: the only program a Pathes request may lead the helper to")
# polkitd reads only its own folders, whatever the install prefix.
set(KAVRIN_POLKIT_DIR "/usr/share/polkit-1" CACHE PATH
    "polkit's folder: the actions go to its actions/, the rule to its rules.d/")

set(KAVRIN_SERVER_HOST "http://127.0.0.1:8765/openvpnall/" CACHE STRING
    "Base URL of the per-protocol server lists and flags; ends in openvpnall/")
set(KAVRIN_BASE_URL "http://127.0.0.1:8765/" CACHE STRING
    "Base URL of the account, server-list and address requests")
set(KAVRIN_WEBSITE_URL "http://127.0.0.1:8765/" CACHE STRING "Website home page")
set(KAVRIN_SUPPORT_URL "http://127.0.0.1:8765/support" CACHE STRING "Support page")
set(KAVRIN_BILLING_URL "http://127.0.0.1:8765/billing" CACHE STRING "Billing page")
# The affiliate page is a page of the website, not a setting of its own.
string(REGEX REPLACE "/+$" "" KAVRIN_AFFILIATE_URL "${KAVRIN_WEBSITE_URL}")
string(APPEND KAVRIN_AFFILIATE_URL "/affiliate-program")

set(KAVRIN_L2TP_PSK "480262913" CACHE STRING "L2TP pre-shared key (9 decimal digits)")
set(KAVRIN_OPENVPN_CA_FILE "" CACHE FILEPATH
    "PEM certificate of the OpenVPN certification authority (empty: development PKI)")
set(KAVRIN_OPENVPN_STATIC_KEY_FILE "" CACHE FILEPATH
    "OpenVPN static TLS authentication key (empty: development PKI)")
set(KAVRIN_VPN_USERNAME "kavrin-test" CACHE STRING "VPN user name of the all-in-one screen")
set(KAVRIN_VPN_PASSWORD "kavrin-test-password" CACHE STRING
    "VPN password of the all-in-one screen")

if(NOT KAVRIN_L2TP_PSK MATCHES "^[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]$")
    message(FATAL_ERROR "KAVRIN_L2TP_PSK must be 9 decimal digits")
endif()
if(NOT KAVRIN_HELPER_VERSION MATCHES "^([0-9]+)\\.([0-9]+)$")
    message(FATAL_ERROR "KAVRIN_HELPER_VERSION must be major.minor")
endif()
set(KAVRIN_HELPER_VERSION_MAJOR ${CMAKE_MATCH_1})
set(KAVRIN_HELPER_VERSION_MINOR ${CMAKE_MATCH_2})

# The development PKI (when present) supplies the OpenVPN defaults.
include(DevelopmentPki OPTIONAL)

# Turns a value into the body of a C string literal.
function(kavrin_c_literal out value)
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    string(REPLACE "\n" "\\n" value "${value}")
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

function(kavrin_file_literal out path)
    set(content "")
    if(path)
        file(READ "${path}" content)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
    endif()
    kavrin_c_literal(literal "${content}")
    set(${out} "${literal}" PARENT_SCOPE)
endfunction()

foreach(name HELPER_LABEL APP_IDENTIFIER SIGNING_CN SOCKET_DIR SERVER_HOST BASE_URL WEBSITE_URL
             SUPPORT_URL BILLING_URL AFFILIATE_URL L2TP_PSK VPN_USERNAME VPN_PASSWORD
             OPENVPN_PROGRAM PPPD_PROGRAM)
    kavrin_c_literal(KAVRIN_LITERAL_${name} "${KAVRIN_${name}}")
endforeach()
kavrin_file_literal(KAVRIN_LITERAL_OPENVPN_CA "${KAVRIN_OPENVPN_CA_FILE}")
kavrin_file_literal(KAVRIN_LITERAL_OPENVPN_STATIC_KEY "${KAVRIN_OPENVPN_STATIC_KEY_FILE}")

# One generated header and one interface target per concern, each in a folder
# of its own, so that a target reaches only the settings it links: secrets stay
# with the code that sets up tunnels.
function(kavrin_settings_header target header)
    set(folder ${CMAKE_BINARY_DIR}/generated/${target})
    configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${header}.in ${folder}/${header} @ONLY)
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${folder})
endfunction()

kavrin_settings_header(kavrin_channel_settings ChannelSettings.h)
kavrin_settings_header(kavrin_service_addresses ServiceAddresses.h)
kavrin_settings_header(kavrin_tunnel_secrets TunnelSecrets.h)
kavrin_settings_header(kavrin_helper_programs HelperPrograms.h)
