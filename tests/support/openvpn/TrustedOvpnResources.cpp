/*
 * Builds the folder once, in the constructor, with the link recreated and the scripts copied.
 */
#include "tests/support/openvpn/TrustedOvpnResources.h"

#include <filesystem>

namespace fs = std::filesystem;

TrustedOvpnResources::TrustedOvpnResources(const std::string& folderName)
    : folder_((root_ / folderName).string()) {
    fs::create_directory(folder_);
    // Set explicitly because the umask can narrow the mode of a new folder.
    fs::permissions(folder_, fs::perms(0755));
    const fs::path resources = KAVRIN_OVPN_RESOURCE_DIR;
    fs::create_symlink(fs::read_symlink(resources / "openvpn"), program());
    for (const char* script : {"client.up.sh", "client.down.sh", "client.dns.sh"}) {
        fs::copy_file(resources / script, fs::path(folder_) / script);
    }
}
