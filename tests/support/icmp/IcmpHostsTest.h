#pragma once

#include "tests/support/icmp/IcmpTestHosts.h"

#include <gtest/gtest.h>

// A test among the ICMP test hosts in which every program may ping; skipped
// where the hosts cannot be made (they need root). A fixture that sets up
// more calls this SetUp first and returns when the test is skipped.
class IcmpHostsTest : public testing::Test {
protected:
    void SetUp() override {
        hosts = IcmpTestHosts::current();
        if (hosts == nullptr) {
            GTEST_SKIP() << "the ICMP test hosts need root";
        }
        hosts->setPingGroupRange(IcmpTestHosts::kEveryGroup);
    }

    IcmpTestHosts* hosts = nullptr;
};
