# KavrinHelper: entry point, service listener and peer check, with the
# information and launchd property lists embedded in sections of their own.
function(kavrin_xml_text out value)
    string(REPLACE "&" "&amp;" value "${value}")
    string(REPLACE "<" "&lt;" value "${value}")
    string(REPLACE ">" "&gt;" value "${value}")
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

function(kavrin_requirement_operand out value)
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    set(${out} "\"${value}\"" PARENT_SCOPE)
endfunction()

set(plists_dir ${CMAKE_CURRENT_BINARY_DIR}/EmbeddedPlists)
kavrin_requirement_operand(requirement_identifier "${KAVRIN_APP_IDENTIFIER}")
kavrin_requirement_operand(requirement_cn "${KAVRIN_SIGNING_CN}")
kavrin_xml_text(KAVRIN_XML_REQUIREMENT
    "identifier ${requirement_identifier} and certificate leaf[subject.CN] = ${requirement_cn}")
kavrin_xml_text(KAVRIN_XML_HELPER_LABEL "${KAVRIN_HELPER_LABEL}")
kavrin_xml_text(KAVRIN_XML_HELPER_VERSION "${KAVRIN_HELPER_VERSION}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/EmbeddedPlistsInfo.plist.in ${plists_dir}/Info.plist @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/EmbeddedPlistsLaunchd.plist.in ${plists_dir}/Launchd.plist
               @ONLY)
kavrin_file_literal(KAVRIN_LITERAL_INFO_PLIST ${plists_dir}/Info.plist)
kavrin_file_literal(KAVRIN_LITERAL_LAUNCHD_PLIST ${plists_dir}/Launchd.plist)
configure_file(${CMAKE_CURRENT_LIST_DIR}/EmbeddedPlists.cpp.in ${plists_dir}/EmbeddedPlists.cpp
               @ONLY)

# Everything of the helper but its roads and entry point; test builds of the
# helper link it with test roads.
add_library(kavrin_helper_service STATIC
    ${CMAKE_CURRENT_LIST_DIR}/Authorization/InstallingUser.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Authorization/PeerAuthorization.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HelperService.cpp
    ${plists_dir}/EmbeddedPlists.cpp)
target_link_libraries(kavrin_helper_service PUBLIC
    kavrin_helper_core kavrin_codesigning kavrin_polkit kavrin_servicemanagement kavrin_xpc
    kavrin_log
    PRIVATE kavrin_channel_settings kavrin_helper_socket kavrin_trust_anchor)

add_executable(KavrinHelper ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(KavrinHelper PRIVATE kavrin_helper_service kavrin_helper_roads)
