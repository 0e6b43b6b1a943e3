// Kavrin as a package build installs it: `cmake --install --strip` into a
// staging folder, the application and the helper it carries stripped after
// the build signed them. The installed application installs its helper and
// is served its Status.
#include "tests/App/EndToEnd/EndToEndTest.h"
#include "tests/App/EndToEnd/LaunchedApplication.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

TEST_F(EndToEndTest, AStrippedInstallOfTheApplicationIsServedItsStatus) {
    const fs::path staging = root / "package";
    const std::string install = std::string("DESTDIR=") + staging.string() + " " + KAVRIN_CMAKE +
                                " --install " + KAVRIN_BUILD_DIR + " --strip --prefix /usr";
    ASSERT_EQ(std::system((install + " >/dev/null").c_str()), 0) << install;
    const fs::path application = staging / "usr/bin/Kavrin";
    const fs::path helper = staging / "usr/libexec/kavrin/KavrinHelper";
    // Stripped: the debug information, most of what the build made, is gone.
    EXPECT_LT(fs::file_size(application), fs::file_size(KAVRIN_APP_EXECUTABLE) / 4);
    EXPECT_LT(fs::file_size(helper), fs::file_size(KAVRIN_BUNDLED_HELPER) / 4);

    LaunchedApplication launched(QString::fromStdString(application.string()));
    ASSERT_TRUE(launched.waitForLine(QStringLiteral("DISCONNECTED")))
        << launched.lines().join('\n').toStdString();
    EXPECT_TRUE(launched.lines().contains(QStringLiteral("Service not found, installing it")));
}
