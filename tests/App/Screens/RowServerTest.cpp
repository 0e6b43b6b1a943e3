// The server both connecting screens send for a stored row, and the port
// rule: the leading digits, clamped beyond 32 bits, so a port no int holds is
// still out of range and refused by the helper.
#include "App/Screens/RowServer.h"

#include <gtest/gtest.h>

namespace {

ServerRow row(const char* port) {
    ServerRow server;
    for (const char* value : {"7", "Sweden", "vpn.example", port}) {
        server.append(value); // sid, country, dns, port: the table's first columns
    }
    return server;
}

TEST(RowServer, CarriesTheRowAndTheCredentials) {
    const kavrin::Server server = serverFromRow(row("1194"), VPNProtocol::UDP, "user", "secret");
    EXPECT_EQ(server.id(), 1);
    EXPECT_EQ(server.country(), "Sweden");
    EXPECT_EQ(server.name(), "Sweden");
    EXPECT_EQ(server.dns(), "vpn.example");
    EXPECT_EQ(server.port(), 1194);
    EXPECT_EQ(server.protocol(), kavrin::UDP);
    EXPECT_EQ(server.login(), "user");
    EXPECT_EQ(server.password(), "secret");

    const struct {
        const char* port;
        int expected;
    } ports[] = {{"443", 443},
                 {"2147483647", 2147483647},
                 {"2147483648", 2147483647},
                 {"99999999999999999999", 2147483647},
                 {"12ab", 12},
                 {"", 0},
                 {" 443", 0},
                 {"-5", 0}};
    for (const auto& each : ports) {
        EXPECT_EQ(serverFromRow(row(each.port), VPNProtocol::TCP, "u", "p").port(), each.expected)
            << each.port;
    }
}

} // namespace
