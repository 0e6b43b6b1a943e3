/*
 * Checks that Global starts with nothing set, is one object however often it is asked for, and
 * stores whatever its setters receive. Each test installs its own SharedInstance before calling
 * Global::sharedInstance(), so values do not carry over.
 */
#include <climits>

#include <gtest/gtest.h>

#include "App/Data/Global.h"
#include "Platform/Lifetime/SharedInstance.h"

namespace {

TEST(Global, StartsEmptyAndIsOneInstance) {
    SharedInstance<Global> installed;
    Global& global = Global::sharedInstance();
    EXPECT_EQ(&global, &installed.get());
    EXPECT_FALSE(global.LoginModel());
    EXPECT_FALSE(global.ServerModel());
    EXPECT_FALSE(global.ip());
    EXPECT_FALSE(global.UserName());
    EXPECT_FALSE(global.Password());
    EXPECT_EQ(global.ServerIndex(), 0);

    auto login = std::make_shared<QTLogin>();
    login->setName("Ann");
    global.setLoginModel(login);
    global.setUserName("ann@example.org");
    EXPECT_EQ(&Global::sharedInstance(), &global);
    EXPECT_EQ(Global::sharedInstance().LoginModel(), login);
    EXPECT_EQ(Global::sharedInstance().UserName(), "ann@example.org");
}

TEST(Global, SettersReplaceUnconditionally) {
    SharedInstance<Global> installed;
    Global& global = Global::sharedInstance();
    global.setIp(std::make_shared<IP>());
    // Null, like the nullopt below, clears a value set before instead of being ignored.
    global.setIp(nullptr);
    EXPECT_FALSE(global.ip());
    global.setPassword("secret");
    global.setPassword(std::nullopt);
    EXPECT_FALSE(global.Password());
    // The index is not checked against any server list: negative and extreme values come back
    // unchanged.
    for (const std::int32_t index : {INT32_MIN, -1, INT32_MAX}) {
        global.setServerIndex(index);
        EXPECT_EQ(global.ServerIndex(), index);
    }
}

} // namespace
