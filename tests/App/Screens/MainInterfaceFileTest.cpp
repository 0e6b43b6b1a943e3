// The application's own main interface file: well formed, every controller
// class registered, and the entries the command line offers.
#include "App/Screens/ScreenRegistry.h"
#include "Platform/Storyboard/Storyboard.h"

#include <gtest/gtest.h>

TEST(MainInterfaceFile, LoadsWithTheApplicationsControllerClasses) {
    QString error;
    auto file = StoryboardFile::read(QStringLiteral(":/Main.storyboard"), error);
    ASSERT_TRUE(file) << error.toStdString();
    EXPECT_EQ(file->initialScene(), QStringLiteral("ConnectWindow"));
    EXPECT_TRUE(file->entryScene(QStringLiteral("classic")));
    EXPECT_EQ(file->entryScene(QStringLiteral("all-in-one")), QStringLiteral("AllInOneWindow"));
    ControllerRegistry registry;
    registry.registerWindowController(QStringLiteral("MainWindowController"), [] {
        return std::make_unique<StoryboardWindowController>();
    });
    registerScreens(registry);
    EXPECT_NE(Storyboard::make(std::move(*file), std::move(registry), error), nullptr)
        << error.toStdString();
}
