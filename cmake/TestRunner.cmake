# Runs every test of a test program, and the listing of its tests, through the
# wrappers the program needs:
#   OWN_NETWORK     a network namespace of its own with only a loopback
#                   interface: for programs that serve on, or reach, the
#                   development web service's fixed port, so that test runs
#                   side by side (whole suites included) never meet there
#   SECRET_SERVICE  a private D-Bus session with an unlocked keyring
# Usage: kavrin_test_runner(<target> [OWN_NETWORK] [SECRET_SERVICE])
function(kavrin_test_runner target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "OWN_NETWORK;SECRET_SERVICE" "" "")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "kavrin_test_runner: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
    endif()
    set(support ${PROJECT_SOURCE_DIR}/tests/support)
    set(runner)
    if(arg_OWN_NETWORK)
        list(APPEND runner ${support}/network/run-in-own-network.sh)
    endif()
    if(arg_SECRET_SERVICE)
        list(APPEND runner ${support}/keyring/run-with-keyring.sh)
    endif()
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${runner}")
endfunction()
