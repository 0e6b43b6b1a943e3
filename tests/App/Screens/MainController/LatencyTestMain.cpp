// main() of the all-in-one screen's latency tests: inside the ICMP test hosts'
// client namespace, under a widget application on the offscreen platform, with
// the application's shared objects.
#include "App/Source/AppSharedObjects.h"
#include "tests/support/icmp/IcmpTestHosts.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    if (const auto status = IcmpTestHosts::runInsideTestHosts(argc, argv)) {
        return *status;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    AppSharedObjects sharedObjects;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
