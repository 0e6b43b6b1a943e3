#pragma once

#include "tests/support/files/PinnedPlacement.h"
#include "tests/support/files/TestFiles.h"
#include "tests/support/openvpn/StandInOpenVPNScript.h"

#include <filesystem>
#include <string>

// The stand-in openvpn at the path a stand-in-pinned helper takes as the
// packaged openvpn, with copies of the real scripts beside it as in the
// application's resources: a root-owned folder under /run, shared by the tests
// of a suite run; the fixture standin_pins removes it after the last of them.
inline std::string trustedStandInOpenVPN() {
    static const std::string program = [] {
        const std::filesystem::path pin = KAVRIN_STANDIN_OPENVPN_PIN;
        for (const char* script : {"client.up.sh", "client.down.sh", "client.dns.sh"}) {
            placeProgram(pin.parent_path() / script,
                         readFile(std::string(KAVRIN_OVPN_RESOURCE_DIR) + "/" + script));
        }
        placeProgram(pin, kStandInOpenVPNScript);
        return pin.string();
    }();
    return program;
}
