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

} // namespace
