#pragma once

#include "tests/support/helper/HelperProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/types.h>

// Debian's polkitd on a private system bus, reading the project's policy and
// a rules file that grants the helper's action to `kGrantedUser` only. Its
// files live in `root`; everything it started ends with it.
class PrivatePolkit {
public:
    static constexpr uid_t kGrantedUser = 65534; // "nobody", named in the rules file
    static constexpr uid_t kOtherUser = 65533;

    // Whether this machine can run it (root, Debian's polkitd).
    static bool available();

    explicit PrivatePolkit(std::filesystem::path root) : root_(std::move(root)) {}
    ~PrivatePolkit();
    PrivatePolkit(const PrivatePolkit&) = delete;
    PrivatePolkit& operator=(const PrivatePolkit&) = delete;

    // Starts the bus and polkitd and waits until polkitd owns its name; false
    // with `error` set when either did not come up.
    bool start(std::string& error);
    // DBUS_SYSTEM_BUS_ADDRESS for the helper.
    const std::string& busAddress() const { return address_; }

private:
    std::filesystem::path root_;
    std::string address_;
    pid_t bus_ = -1;
    pid_t polkitd_ = -1;
};

// The helper `executable`, asking a private polkitd who may use it; stopped
// before polkitd when it goes.
class PolkitServedHelper {
public:
    explicit PolkitServedHelper(std::string executable)
        : helper(std::move(executable)),
          polkit(std::filesystem::path(helper.homeDirectory()).parent_path() / "polkit") {}
    ~PolkitServedHelper() { helper.stop(); }

    bool start(std::string& error) {
        if (!polkit.start(error)) {
            return false;
        }
        helper.setEnvironment("DBUS_SYSTEM_BUS_ADDRESS", polkit.busAddress());
        error = "the helper did not start";
        return helper.start();
    }

    HelperProcess helper;
    PrivatePolkit polkit;
};

// A fixture whose `helper` asks a private polkitd; skipped where none can run.
template <typename Base = ::testing::Test> class PolkitServedHelperTest : public Base {
protected:
    explicit PolkitServedHelperTest(std::string executable) : served(std::move(executable)) {}

    void SetUp() override {
        if (!PrivatePolkit::available()) {
            GTEST_SKIP() << "a private polkitd needs root and Debian's polkitd";
        }
        std::string error;
        ASSERT_TRUE(served.start(error)) << error;
    }

    PolkitServedHelper served;
    HelperProcess& helper = served.helper;
};
