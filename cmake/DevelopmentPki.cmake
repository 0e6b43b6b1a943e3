# Development PKI. When the packager names no OpenVPN certification authority
# or static key, the build makes its own, once, in the build tree (never in the
# sources), and uses it for the defaults; the test OpenVPN server uses the same
# files. Reused as long as the files are there.
set(KAVRIN_DEV_PKI_DIR ${CMAKE_BINARY_DIR}/pki)
set(KAVRIN_DEV_PKI_IN_USE FALSE)

# A packager's file must hold the block that the client configuration inlines.
function(kavrin_pki_require_block path marker)
    if(path)
        file(STRINGS "${path}" found REGEX "^${marker}")
        if(NOT found)
            message(FATAL_ERROR "${path} holds no '${marker}' block")
        endif()
    endif()
endfunction()
kavrin_pki_require_block("${KAVRIN_OPENVPN_CA_FILE}" "-----BEGIN CERTIFICATE-----")
kavrin_pki_require_block("${KAVRIN_OPENVPN_STATIC_KEY_FILE}" "-----BEGIN OpenVPN Static key V1-----")
if(KAVRIN_OPENVPN_CA_FILE AND KAVRIN_OPENVPN_STATIC_KEY_FILE)
    return()
endif()

find_program(KAVRIN_OPENSSL openssl REQUIRED)
find_program(KAVRIN_OPENVPN_FOR_PKI openvpn PATHS /usr/sbin /sbin REQUIRED)

function(kavrin_pki_run)
    execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${KAVRIN_DEV_PKI_DIR}
                    RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE error)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "Development PKI: '${ARGN}' failed: ${error}")
    endif()
endfunction()

# The CA's DER form is made exactly 1356 bytes, so that its PEM body is the
# usual 28 full lines and one of 16 characters: the comment extension takes up
# the difference. Everything else in the certificate has a fixed size.
function(kavrin_pki_make_ca)
    set(target_size 1356)
    set(comment_length 40)
    foreach(attempt RANGE 3)
        string(REPEAT "." ${comment_length} padding)
        file(WRITE ${KAVRIN_DEV_PKI_DIR}/ca.cnf
             "[req]\ndistinguished_name = dn\nprompt = no\n[dn]\nCN = unused\n"
             "[ca_ext]\nbasicConstraints = critical, CA:TRUE\n"
             "keyUsage = critical, keyCertSign, cRLSign\n"
             "subjectKeyIdentifier = hash\nauthorityKeyIdentifier = keyid:always\n"
             "nsComment = \"Kavrin development CA, not for release builds${padding}\"\n")
        kavrin_pki_run(${KAVRIN_OPENSSL} req -x509 -new -key ca.key -sha256 -days 3650
                       -set_serial 1 -config ca.cnf -extensions ca_ext
                       -subj "/C=DE/O=Kavrin Development/OU=Development PKI/CN=Kavrin Development CA"
                       -out ca.crt)
        kavrin_pki_run(${KAVRIN_OPENSSL} x509 -in ca.crt -outform der -out ca.der)
        file(SIZE ${KAVRIN_DEV_PKI_DIR}/ca.der size)
        if(size EQUAL target_size)
            return()
        endif()
        math(EXPR comment_length "${comment_length} + ${target_size} - ${size}")
        if(comment_length LESS 0)
            message(FATAL_ERROR "Development PKI: CA of ${size} bytes is too long")
        endif()
    endforeach()
    message(WARNING "Development PKI: CA of ${size} bytes, not ${target_size}")
endfunction()

function(kavrin_pki_make_server)
    file(WRITE ${KAVRIN_DEV_PKI_DIR}/server.cnf
         "[server_ext]\nbasicConstraints = CA:FALSE\n"
         "keyUsage = critical, digitalSignature, keyEncipherment\n"
         "extendedKeyUsage = serverAuth\nsubjectKeyIdentifier = hash\n"
         "authorityKeyIdentifier = keyid\n")
    kavrin_pki_run(${KAVRIN_OPENSSL} genrsa -out server.key 2048)
    kavrin_pki_run(${KAVRIN_OPENSSL} req -new -key server.key -subj "/CN=kavrin-test-server"
                   -out server.csr)
    kavrin_pki_run(${KAVRIN_OPENSSL} x509 -req -in server.csr -CA ca.crt -CAkey ca.key
                   -set_serial 2 -days 3650 -sha256 -extfile server.cnf -extensions server_ext
                   -out server.crt)
endfunction()

set(kavrin_pki_complete TRUE)
foreach(file ca.crt ca.key server.crt server.key dh.pem ta.key complete)
    if(NOT EXISTS ${KAVRIN_DEV_PKI_DIR}/${file})
        set(kavrin_pki_complete FALSE)
    endif()
endforeach()
if(NOT kavrin_pki_complete)
    message(STATUS "Development PKI: generating into ${KAVRIN_DEV_PKI_DIR}")
    file(REMOVE_RECURSE ${KAVRIN_DEV_PKI_DIR})
    file(MAKE_DIRECTORY ${KAVRIN_DEV_PKI_DIR})
    file(CHMOD ${KAVRIN_DEV_PKI_DIR} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    kavrin_pki_run(${KAVRIN_OPENSSL} genrsa -out ca.key 2048)
    kavrin_pki_make_ca()
    kavrin_pki_make_server()
    # The published ffdhe2048 group (RFC 7919): no slow parameter search.
    kavrin_pki_run(${KAVRIN_OPENSSL} genpkey -genparam -algorithm DH -pkeyopt group:ffdhe2048
                   -out dh.pem)
    kavrin_pki_run(${KAVRIN_OPENVPN_FOR_PKI} --genkey secret ta.key)
    file(CHMOD ${KAVRIN_DEV_PKI_DIR}/ca.key ${KAVRIN_DEV_PKI_DIR}/server.key
         ${KAVRIN_DEV_PKI_DIR}/ta.key PERMISSIONS OWNER_READ OWNER_WRITE)
    file(TOUCH ${KAVRIN_DEV_PKI_DIR}/complete)
endif()

if(NOT KAVRIN_OPENVPN_CA_FILE)
    set(KAVRIN_OPENVPN_CA_FILE ${KAVRIN_DEV_PKI_DIR}/ca.crt)
endif()
if(NOT KAVRIN_OPENVPN_STATIC_KEY_FILE)
    set(KAVRIN_OPENVPN_STATIC_KEY_FILE ${KAVRIN_DEV_PKI_DIR}/ta.key)
endif()
if(KAVRIN_OPENVPN_CA_FILE STREQUAL ${KAVRIN_DEV_PKI_DIR}/ca.crt
   AND KAVRIN_OPENVPN_STATIC_KEY_FILE STREQUAL ${KAVRIN_DEV_PKI_DIR}/ta.key)
    set(KAVRIN_DEV_PKI_IN_USE TRUE)
endif()
