#include "tests/support/world/ConnectWindowWorld.h"

#include <gtest/gtest.h>

namespace {

// Ends the helper, the OpenVPN server and the web service before the
// application object goes.
class ConnectWindowEnvironment : public testing::Environment {
public:
    void TearDown() override { ConnectWindowWorld::tearDown(); }
};

[[maybe_unused]] const testing::Environment* const registered =
    testing::AddGlobalTestEnvironment(new ConnectWindowEnvironment);

} // namespace
