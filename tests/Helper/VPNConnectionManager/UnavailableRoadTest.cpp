/*
 * Checks that a road which cannot connect refuses, logs its reason and leaves the manager with no
 * worker and no server.
 */
#include "UnavailableRoad.h"

#include "CapturedLog.h"
#include "TestRoad.h"

#include <gtest/gtest.h>

namespace {

TEST(UnavailableRoadTest, ConnectFailsWithOtherFailedAndSaysWhy) {
    TestRoads roads;
    CapturedLog log;
    UnavailableRoad road("OpenVPN connections are not available in this build");
    // Starts from Success, so OtherFailed can only come from the connect below.
    roads.manager.setExtStatus(kavrin::Success);

    EXPECT_FALSE(road.connect(makeServer(kavrin::TCP), roads.manager));
    EXPECT_EQ(roads.manager.extStatus(), kavrin::OtherFailed);
    EXPECT_FALSE(roads.manager.clientThread());
    EXPECT_FALSE(roads.manager.connectedServer());
    EXPECT_TRUE(log.has("OpenVPN connections are not available in this build"));
}

} // namespace
