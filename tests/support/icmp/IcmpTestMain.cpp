// main() of test programs that ping the ICMP test hosts: the tests run inside
// the hosts' client namespace, under a Qt event loop.
#include "tests/support/icmp/IcmpTestHosts.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (const auto status = IcmpTestHosts::runInsideTestHosts(argc, argv)) {
        return *status;
    }
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
