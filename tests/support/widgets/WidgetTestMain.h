#pragma once

// main() of widget test programs: the offscreen platform, test-mode user
// settings in a home of this process's own (so test programs running side by
// side never share a settings file), and the program's shared objects made
// after the application object and destroyed before it, as its main() does.
#include "tests/support/files/TestHome.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>

template <typename SharedObjects> int runWidgetTests(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const TestHome home;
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
    return result;
}
