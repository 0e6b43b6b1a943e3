#pragma once

#include "tests/support/files/RootOwnedFolder.h"
#include "tests/support/openvpn/StandInOpenVPNScript.h"

#include <fstream>
#include <iterator>
#include <string>

// A stand-in openvpn (StandInOpenVPNScript.h) in a root-owned folder beside
// copies of the real up, down and DNS scripts (the helper runs no others).
class StandInOpenVPN {
public:
    StandInOpenVPN() {
        program_ = folder_.write("openvpn", kStandInOpenVPNScript, 0755);
        for (const char* script : {"client.up.sh", "client.down.sh", "client.dns.sh"}) {
            std::ifstream original(std::string(KAVRIN_OVPN_RESOURCE_DIR) + "/" + script);
            folder_.write(script, std::string(std::istreambuf_iterator<char>(original), {}), 0755);
        }
    }

    const std::string& program() const { return program_; }
    std::string folder() const { return folder_.path(); }

private:
    RootOwnedFolder folder_;
    std::string program_;
};
