# Code signing of the executables the helper serves. A packager passes the
# signing key and certificate; otherwise a development pair is generated once
# into the build tree (never into the source tree).
set(KAVRIN_SIGNING_KEY "" CACHE FILEPATH
    "PEM private key that signs the application (empty: development key in the build tree)")
set(KAVRIN_SIGNING_CERTIFICATE "" CACHE FILEPATH
    "PEM certificate of the signing key, CN = KAVRIN_SIGNING_CN (empty: development certificate)")

find_program(KAVRIN_OPENSSL openssl REQUIRED)

# Writes a private key and a self-signed code-signing certificate with common
# name `cn` into `directory`, unless a pair for that name is already there.
function(kavrin_generate_signing_pair directory cn)
    set(stamp "${directory}/common-name")
    if(EXISTS "${stamp}" AND EXISTS "${directory}/key.pem" AND EXISTS "${directory}/certificate.pem")
        file(READ "${stamp}" existing)
        if(existing STREQUAL cn)
            return()
        endif()
    endif()
    file(MAKE_DIRECTORY "${directory}")
    file(CHMOD "${directory}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    string(REGEX REPLACE "([\\\\/+=,])" "\\\\\\1" subject_cn "${cn}")
    execute_process(
        COMMAND "${KAVRIN_OPENSSL}" req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1
                -nodes -keyout "${directory}/key.pem" -out "${directory}/certificate.pem"
                -days 3650 -subj "/CN=${subject_cn}"
                -addext "basicConstraints=critical,CA:FALSE"
                -addext "keyUsage=critical,digitalSignature"
                -addext "extendedKeyUsage=codeSigning"
        RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE error_output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "Generating the signing certificate failed: ${error_output}")
    endif()
    file(CHMOD "${directory}/key.pem" PERMISSIONS OWNER_READ OWNER_WRITE)
    file(WRITE "${stamp}" "${cn}")
endfunction()

if(KAVRIN_SIGNING_KEY AND KAVRIN_SIGNING_CERTIFICATE)
    set(key_file "${KAVRIN_SIGNING_KEY}")
    set(certificate_file "${KAVRIN_SIGNING_CERTIFICATE}")
elseif(KAVRIN_SIGNING_KEY OR KAVRIN_SIGNING_CERTIFICATE)
    message(FATAL_ERROR "Set both KAVRIN_SIGNING_KEY and KAVRIN_SIGNING_CERTIFICATE, or neither")
else()
    kavrin_generate_signing_pair("${CMAKE_BINARY_DIR}/signing" "${KAVRIN_SIGNING_CN}")
    set(key_file "${CMAKE_BINARY_DIR}/signing/key.pem")
    set(certificate_file "${CMAKE_BINARY_DIR}/signing/certificate.pem")
endif()
set(KAVRIN_SIGNING_KEY_FILE "${key_file}" CACHE INTERNAL "")
set(KAVRIN_SIGNING_CERTIFICATE_FILE "${certificate_file}" CACHE INTERNAL "")
set(KAVRIN_SIGN_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/SignExecutable.cmake" CACHE INTERNAL "")

# The helper's trust anchor: the signing certificate, compiled in.
kavrin_file_literal(KAVRIN_LITERAL_TRUST_ANCHOR "${certificate_file}")
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/generated/kavrin_trust_anchor/SigningTrustAnchor.h"
     CONTENT "// Generated at configure time: the certificate that signs the served clients.\n#pragma once\n\ninline constexpr char kSigningTrustAnchor[] = \"@KAVRIN_LITERAL_TRUST_ANCHOR@\";\n"
     @ONLY)
add_library(kavrin_trust_anchor INTERFACE)
target_include_directories(kavrin_trust_anchor INTERFACE
                           ${CMAKE_BINARY_DIR}/generated/kavrin_trust_anchor)

# Signs `target` after every link: `<executable>.sig` beside it binds the
# digest of the executable's loaded code (what survives stripping) and
# IDENTIFIER (default: the application identifier) under a CMS signature. KEY
# and CERTIFICATE default to the project's pair.
function(kavrin_sign_executable target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "IDENTIFIER;KEY;CERTIFICATE" "")
    if(NOT arg_IDENTIFIER)
        set(arg_IDENTIFIER "${KAVRIN_APP_IDENTIFIER}")
    endif()
    if(NOT arg_KEY)
        set(arg_KEY "${KAVRIN_SIGNING_KEY_FILE}")
    endif()
    if(NOT arg_CERTIFICATE)
        set(arg_CERTIFICATE "${KAVRIN_SIGNING_CERTIFICATE_FILE}")
    endif()
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND "${CMAKE_COMMAND}" "-DEXECUTABLE=$<TARGET_FILE:${target}>"
                "-DIDENTIFIER=${arg_IDENTIFIER}" "-DKEY=${arg_KEY}"
                "-DCERTIFICATE=${arg_CERTIFICATE}" "-DOPENSSL=${KAVRIN_OPENSSL}"
                "-DDIGEST_TOOL=$<TARGET_FILE:kavrin_code_digest>" -P "${KAVRIN_SIGN_SCRIPT}"
        VERBATIM)
    add_dependencies(${target} kavrin_code_digest)
endfunction()
