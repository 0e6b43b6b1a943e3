#pragma once

#include "App/Source/HelperInstallation.h"
#include "App/Source/XPCConnection/XPCConnection.h"
#include "ChannelSettings.h"
#include "Platform/Bundle/Bundle.h"
#include "Platform/Lifetime/SharedInstance.h"
#include "Platform/ServiceManagement/DetachedHelper.h"
#include "tests/support/files/TrustedFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sched.h>
#include <string>
#include <unistd.h>

inline constexpr int kStepMilliseconds = 30000;

// The application end to end, as root, with nothing installed beforehand: the
// helper chain installs the real helper into a temporary root (its socket in
// a temporary folder), and a bundle of the application's resources lies where
// the helper trusts them.
class EndToEndTest : public testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) {
            GTEST_SKIP() << "installing the helper needs root";
        }
        // The helper runs only programs in trusted folders.
        folder = std::make_unique<TrustedFolder>();
        root = folder->path();
        std::filesystem::create_directories(root / "sock");
        // Read by the application, the installer and the helper it starts.
        setenv("KAVRIN_INSTALL_ROOT", (root / "system").c_str(), 1);
        setenv("KAVRIN_SOCKET_DIR", (root / "sock").c_str(), 1);
        connection.emplace((root / "sock" / kXPCServiceIdentifier).string());
    }

    void TearDown() override {
        if (HasFailure()) {
            std::ifstream helperLog(jobPaths().outputFile(kXPCServiceIdentifier));
            std::cerr << "The installed helper's output:\n" << helperLog.rdbuf() << "\n";
        }
        if (!root.empty()) {
            stopDetachedHelper(jobPaths().pidFile(kXPCServiceIdentifier),
                               jobPaths().installedHelper(kXPCServiceIdentifier));
            folder.reset();
        }
    }

    HelperJobPaths jobPaths() const { return HelperJobPaths(root / "system", kHelperJobFolders); }

    // The application's resources, copied where the helper trusts them
    // whatever the checkout's location; the bundle of an executable beside them.
    Bundle trustedBundle() const {
        const std::filesystem::path bundleRoot = root / "bundle";
        std::filesystem::create_directories(bundleRoot / "share");
        std::filesystem::copy(
            std::filesystem::path(KAVRIN_APP_EXECUTABLE).parent_path().parent_path() /
                "share/kavrin",
            bundleRoot / "share/kavrin",
            std::filesystem::copy_options::recursive |
                std::filesystem::copy_options::copy_symlinks);
        return Bundle(bundleRoot / "bin/Kavrin", kBundleFolders);
    }

    std::unique_ptr<TrustedFolder> folder;
    std::filesystem::path root;
    // The application's shared XPC client, to the helper socket of this root
    // (until the fixture goes, after anything a derived fixture installs).
    std::optional<SharedInstance<XPCConnection>> connection;
};

// Moves this thread, and so every process and thread it starts from now on,
// into a named network namespace; back to the original one when it goes.
class InNetworkNamespace {
public:
    explicit InNetworkNamespace(const std::string& name)
        : original_(open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC)) {
        const int target = open(("/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
        entered_ = original_ >= 0 && target >= 0 && setns(target, CLONE_NEWNET) == 0;
        if (target >= 0) {
            close(target);
        }
    }
    ~InNetworkNamespace() {
        if (entered_ && setns(original_, CLONE_NEWNET) != 0) {
            std::abort();
        }
        if (original_ >= 0) {
            close(original_);
        }
    }
    InNetworkNamespace(const InNetworkNamespace&) = delete;
    InNetworkNamespace& operator=(const InNetworkNamespace&) = delete;

    bool entered() const { return entered_; }

private:
    const int original_;
    bool entered_ = false;
};
