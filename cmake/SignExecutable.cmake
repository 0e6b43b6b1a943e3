# cmake -P script: signs EXECUTABLE as IDENTIFIER with KEY and CERTIFICATE.
# The signed content is a short code directory naming the identifier and the
# executable's SHA-256; the CMS signature goes to "<executable>.sig".
if(IDENTIFIER MATCHES "[\n\r]" OR IDENTIFIER STREQUAL "")
    message(FATAL_ERROR "Invalid signing identifier '${IDENTIFIER}'")
endif()
file(SHA256 "${EXECUTABLE}" digest)
set(directory "${EXECUTABLE}.codedirectory")
file(WRITE "${directory}" "kavrin-code-directory 1\nidentifier ${IDENTIFIER}\nsha256 ${digest}\n")
execute_process(
    COMMAND "${OPENSSL}" cms -sign -binary -nodetach -outform DER -md sha256 -in "${directory}"
            -signer "${CERTIFICATE}" -inkey "${KEY}" -out "${EXECUTABLE}.sig"
    RESULT_VARIABLE result ERROR_VARIABLE error_output)
file(REMOVE "${directory}")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "Signing ${EXECUTABLE} failed: ${error_output}")
endif()
