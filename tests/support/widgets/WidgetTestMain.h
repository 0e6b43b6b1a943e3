#pragma once

// main() of widget test programs: the offscreen platform, test-mode user
// settings in a home of this process's own (so test programs running side by
// side never share a settings file), and the program's shared objects made
// after the application object and destroyed before it, as its main() does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>

#include <cstdlib>
#include <filesystem>
#include <string>

template <typename SharedObjects> int runWidgetTests(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    std::string home =
        (std::filesystem::temp_directory_path() / "kavrin-test-home-XXXXXX").string();
    if (mkdtemp(home.data()) == nullptr) {
        return 1;
    }
    setenv("HOME", home.c_str(), 1);
    QStandardPaths::setTestModeEnabled(true);
    int result = 0;
    {
        QApplication application(argc, argv);
        QApplication::setOrganizationName(QStringLiteral("Kavrin Tests"));
        QApplication::setApplicationName(QStringLiteral("kavrin-window-tests"));
        SharedObjects sharedObjects;
        testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return result;
}
