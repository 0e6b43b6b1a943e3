#include "tests/support/openvpn/TrustedOvpnResources.h"

#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>

namespace fs = std::filesystem;

TrustedOvpnResources::TrustedOvpnResources(const std::string& folderName) {
    std::string pattern = "/run/kavrin-ovpn-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a folder under /run");
    }
    root_ = pattern;
    folder_ = root_ + "/" + folderName;
    chmod(root_.c_str(), 0755);
    fs::create_directory(folder_);
    chmod(folder_.c_str(), 0755);
    const fs::path resources = KAVRIN_OVPN_RESOURCE_DIR;
    fs::create_symlink(fs::read_symlink(resources / "openvpn"), program());
    for (const char* script : {"client.up.sh", "client.down.sh", "client.dns.sh"}) {
        fs::copy_file(resources / script, fs::path(folder_) / script);
    }
}

TrustedOvpnResources::~TrustedOvpnResources() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}
