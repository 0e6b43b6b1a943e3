# cmake -P script: signs EXECUTABLE as IDENTIFIER with KEY and CERTIFICATE.
# The signed content is a short code directory naming the identifier and the
# digest DIGEST_TOOL prints of the executable's loaded code, which stripping
# keeps; the CMS signature goes to "<executable>.sig".
if(IDENTIFIER MATCHES "[\n\r]" OR IDENTIFIER STREQUAL "")
    message(FATAL_ERROR "Invalid signing identifier '${IDENTIFIER}'")
endif()
execute_process(COMMAND "${DIGEST_TOOL}" "${EXECUTABLE}"
    RESULT_VARIABLE result OUTPUT_VARIABLE digest ERROR_VARIABLE error_output
    OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "Cannot sign ${EXECUTABLE}: ${error_output}")
endif()
set(directory "${EXECUTABLE}.codedirectory")
file(WRITE "${directory}" "kavrin-code-directory 2\nidentifier ${IDENTIFIER}\ncode-sha256 ${digest}\n")
execute_process(
    COMMAND "${OPENSSL}" cms -sign -binary -nodetach -outform DER -md sha256 -in "${directory}"
            -signer "${CERTIFICATE}" -inkey "${KEY}" -out "${EXECUTABLE}.sig"
    RESULT_VARIABLE result ERROR_VARIABLE error_output)
file(REMOVE "${directory}")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "Signing ${EXECUTABLE} failed: ${error_output}")
endif()
