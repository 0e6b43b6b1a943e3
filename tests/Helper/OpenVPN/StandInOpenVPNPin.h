#pragma once

#include "tests/Helper/OpenVPN/StandInOpenVPNScript.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// The stand-in openvpn at the path a stand-in-pinned helper takes as the
// packaged openvpn, with copies of the real scripts beside it as in the
// application's resources: a root-owned folder under /run, shared by parallel
// runs of one build. Each file is placed by renaming a fresh copy, so
// parallel runs never see a partly written one; left in place for them.
inline std::string trustedStandInOpenVPN() {
    namespace fs = std::filesystem;
    static const std::string program = [] {
        const fs::path pin = KAVRIN_STANDIN_OPENVPN_PIN;
        fs::create_directories(pin.parent_path());
        fs::permissions(pin.parent_path(), fs::perms(0755));
        const auto place = [](const fs::path& target, const std::string& text) {
            const fs::path copy = target.string() + "." + std::to_string(getpid());
            std::ofstream(copy, std::ios::binary) << text;
            fs::permissions(copy, fs::perms(0755));
            fs::rename(copy, target);
        };
        for (const char* script : {"client.up.sh", "client.down.sh", "client.dns.sh"}) {
            std::ifstream original(std::string(KAVRIN_OVPN_RESOURCE_DIR) + "/" + script);
            place(pin.parent_path() / script,
                  std::string(std::istreambuf_iterator<char>(original), {}));
        }
        place(pin, kStandInOpenVPNScript);
        return pin.string();
    }();
    return program;
}
