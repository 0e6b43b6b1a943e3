// The server both connecting screens send for a stored row.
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
}

} // namespace
