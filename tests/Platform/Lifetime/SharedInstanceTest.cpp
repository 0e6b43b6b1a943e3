// What a shared accessor hands out: the instance main() (or a test) installed;
// one installed over it covers it for its own lifetime only, and with none
// installed the process ends instead of making one that nothing owns.
#include "Platform/Lifetime/SharedInstance.h"

#include <gtest/gtest.h>

namespace {

struct Counter {
    explicit Counter(int start) : value(start) {}
    int value;
};

TEST(SharedInstanceTest, TheLatestInstalledIsHandedOutAndTheOneBeforeComesBack) {
    SharedInstance<Counter> outer(1);
    EXPECT_EQ(&SharedInstance<Counter>::current(), &outer.get());
    {
        SharedInstance<Counter> inner(2);
        EXPECT_EQ(&SharedInstance<Counter>::current(), &inner.get());
    }
    EXPECT_EQ(&SharedInstance<Counter>::current(), &outer.get());
    EXPECT_EQ(SharedInstance<Counter>::current().value, 1);
}

TEST(SharedInstanceTest, UsedWithNothingInstalledEndsTheProcessNamingTheType) {
    EXPECT_DEATH(SharedInstance<Counter>::current(), "Counter.*nothing installed");
}

} // namespace
