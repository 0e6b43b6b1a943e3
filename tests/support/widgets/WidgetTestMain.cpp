// main() of widget test programs: the offscreen platform, test-mode user
// settings in a home of this process's own (so test programs running side by
// side never share a settings file) and the program's shared objects.
#include "tests/support/files/TestHome.h"
#include "tests/support/widgets/WidgetTestProgram.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>

int main(int argc, char** argv) {
    const WidgetTestProgram program = widgetTestProgram();
    if (program.runElsewhere) {
        if (const auto status = program.runElsewhere(argc, argv)) {
            return *status;
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const TestHome home;
    QStandardPaths::setTestModeEnabled(true);
    int result = 0;
    {
        QApplication application(argc, argv);
        QApplication::setOrganizationName(QStringLiteral("Kavrin Tests"));
        const std::shared_ptr<void> sharedObjects =
            program.makeSharedObjects ? program.makeSharedObjects() : nullptr;
        testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
