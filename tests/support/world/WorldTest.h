#pragma once

#include "tests/support/files/TestHome.h"
#include "tests/support/world/ConnectWindowWorld.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

// A screen test against the shared world: a home of its own (settings and
// store) and the helper started and connected before each test.
class WorldTest : public testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) {
            GTEST_SKIP() << "needs root: the helper runs in a network namespace";
        }
        world = &ConnectWindowWorld::shared();
        ASSERT_TRUE(world->prepareHelper());
    }

    TestHome home;
    ConnectWindowWorld* world = nullptr;
};
