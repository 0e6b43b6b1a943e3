#pragma once

#include "tests/support/helper/HelperProcess.h"
#include "tests/support/polkit/PrivatePolkit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/types.h>

// The helper `executable`, asking a private polkitd that grants the helper's
// action to kGrantedUser only; stopped before polkitd when it goes.
class PolkitServedHelper {
public:
    static constexpr uid_t kGrantedUser = 65534; // "nobody", named in the rules
    static constexpr uid_t kOtherUser = 65533;

    explicit PolkitServedHelper(std::string executable)
        : helper(std::move(executable)),
          polkit(std::filesystem::temp_directory_path(),
                 std::vector<std::filesystem::path>{KAVRIN_POLICY_FILE},
                 "polkit.addRule(function(action, subject) {\n"
                 "  if (action.id == \"org.kavrin.Kavrin.control-vpn\" && subject.user == "
                 "\"nobody\") return polkit.Result.YES;\n});\n") {}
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
