/*
 * Builds a small install tree in the temporary folder and checks which paths a bundle finds from
 * the place of its executable.
 */
#include "Platform/Bundle/Bundle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(Bundle, FindsResourcesBesideTheExecutableTreeOnly) {
    const fs::path root = fs::temp_directory_path() / ("bundle-test-" + std::to_string(getpid()));
    // Removes what an earlier process with the same id may have left.
    fs::remove_all(root);
    fs::create_directories(root / "bin");
    fs::create_directories(root / "share" / "kavrin" / "ovpn");
    std::ofstream(root / "share" / "kavrin" / "ovpn" / "openvpn") << "#!/bin/sh\n";

    const Bundle bundle(root / "bin" / "Kavrin", kBundleFolders);
    EXPECT_EQ(bundle.pathForResource("ovpn/openvpn"),
              (root / "share" / "kavrin" / "ovpn" / "openvpn").string());
    EXPECT_EQ(bundle.pathForResource("pptp/pppd"), std::nullopt);
    // An absolute path is refused even where such a file exists.
    EXPECT_EQ(bundle.pathForResource("/etc/passwd"), std::nullopt);
    EXPECT_EQ(bundle.pathForResource(""), std::nullopt);
    // Answered although the tree holds no such file.
    EXPECT_EQ(bundle.helperPath(), root / "libexec" / "kavrin" / "KavrinHelper");
    fs::remove_all(root);
}
