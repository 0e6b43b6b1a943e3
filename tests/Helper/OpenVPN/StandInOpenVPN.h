#pragma once

#include "tests/Helper/Utils/RootOwnedFolder.h"

#include <fstream>
#include <iterator>
#include <string>

// A stand-in openvpn in a root-owned folder beside copies of the real up, down
// and DNS scripts (the helper runs no others). The host of the "remote" line in its --config picks
// what it does; it records its arguments, working folder and pid in "invocation" next to the --cd
// folder.
class StandInOpenVPN {
public:
    StandInOpenVPN() {
        program_ = folder_.write("openvpn", kScript, 0755);
        for (const char* script : {"client.up.sh", "client.down.sh", "client.dns.sh"}) {
            std::ifstream original(std::string(KAVRIN_OVPN_RESOURCE_DIR) + "/" + script);
            folder_.write(script, std::string(std::istreambuf_iterator<char>(original), {}), 0755);
        }
    }

    const std::string& program() const { return program_; }
    std::string folder() const { return folder_.path(); }

private:
    static constexpr char kScript[] = R"(#!/bin/sh
{ printf '%s\n' "$@"; pwd; echo $$; } > "$4/../invocation"
host=$(sed -n 's/^remote \([^ ]*\) .*/\1/p' "$2")
case "$host" in
split.test)
    printf 'Initialization Sequence '
    sleep 0.3
    printf 'Completed\n'
    exec sleep 600 ;;
silent.test)
    exec sleep 600 ;;
auth-failed.test)
    echo 'AUTH: Received control message: AUTH_FAILED'
    exit 1 ;;
auth-failure.test)
    echo 'SIGTERM[soft,auth-failure] received, process exiting'
    exit 0 ;;
*)
    echo 'TCP: connect to [AF_INET]10.77.0.1:1194 failed: Connection refused'
    exit 1 ;;
esac
)";

    RootOwnedFolder folder_;
    std::string program_;
};
