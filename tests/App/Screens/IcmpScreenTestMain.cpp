// main() of screen tests that ping the ICMP test hosts: the tests run inside
// the hosts' client namespace, on the offscreen platform, with the store and
// saved values of this run alone.
#include "App/Source/AppSharedObjects.h"
#include "tests/support/files/TestHome.h"
#include "tests/support/icmp/IcmpTestHosts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QStandardPaths>

int main(int argc, char** argv) {
    if (const auto status = IcmpTestHosts::runInsideTestHosts(argc, argv)) {
        return *status;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const TestHome home;
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kavrin Tests"));
    QApplication::setApplicationName(QFileInfo(QString::fromLocal8Bit(argv[0])).fileName());
    AppSharedObjects sharedObjects;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
