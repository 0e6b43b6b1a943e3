#include "PPPDConfigUtils.h"
#include "LogCapture.h"
#include "PppdOptionReader.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace {

kavrin::Server makeServer(const std::string& dns, const std::string& login,
                          const std::string& password) {
    kavrin::Server server;
    server.set_id(1);
    server.set_country("Germany");
    server.set_name("Frankfurt");
    server.set_dns(dns);
    server.set_port(1723);
    server.set_protocol(kavrin::PPTP);
    server.set_login(login);
    server.set_password(password);
    return server;
}

class PPPDConfigUtilsTest : public testing::Test {
protected:
    TempFolder folder;
    PPPDConfigUtils utils{folder.path().string()};
    LogCapture log;
};

TEST_F(PPPDConfigUtilsTest, WritesTheOptionFileForTheServerReadableByRootOnly) {
    const auto path = utils.writeConfig(makeServer("vpn7.example.net", "alice", "s3cret"));

    ASSERT_TRUE(path);
    EXPECT_EQ(*path, (folder / "ppp_cfg").string());
    EXPECT_EQ(TempFolder::read(*path), "plugin PPTP.ppp\n"
                                       "nodetach\n"
                                       "noauth\n"
                                       "refuse-eap\n"
                                       "lcp-echo-failure 5\n"
                                       "lcp-echo-interval 60\n"
                                       "novj\n"
                                       "ipcp-accept-local\n"
                                       "ipcp-accept-remote\n"
                                       "noipdefault\n"
                                       "ipv6cp-use-persistent\n"
                                       "remoteaddress vpn7.example.net\n"
                                       "defaultroute\n"
                                       "usepeerdns\n"
                                       "require-mppe\n"
                                       "name \"alice\"\n"
                                       "password \"s3cret\"\n"
                                       "debug\n");
    EXPECT_EQ(TempFolder::modeOf(*path), 0600u);
    EXPECT_FALSE(log.anyContains("s3cret"));
}

// Login and password come back from pppd's word rules exactly as given, and
// cannot add or swallow options whatever characters they hold.
TEST_F(PPPDConfigUtilsTest, QuotedValuesReadBackUnchangedByPppdWordRules) {
    const std::string values[] = {
        "pa\"ss",   "back\\slash",  "ends in backslash\\", "\\\"",       "with \\n not a newline",
        "it's",     "#not comment", "  blanks  ",          "\\x41\\101", "",
        "ümlaut ☃", "tab\there",
    };
    for (const std::string& value : values) {
        SCOPED_TRACE(value);
        const auto path = utils.writeConfig(makeServer("10.1.2.3", value, value + "!"));
        ASSERT_TRUE(path);
        const std::vector<std::string> expected = {"plugin",
                                                   "PPTP.ppp",
                                                   "nodetach",
                                                   "noauth",
                                                   "refuse-eap",
                                                   "lcp-echo-failure",
                                                   "5",
                                                   "lcp-echo-interval",
                                                   "60",
                                                   "novj",
                                                   "ipcp-accept-local",
                                                   "ipcp-accept-remote",
                                                   "noipdefault",
                                                   "ipv6cp-use-persistent",
                                                   "remoteaddress",
                                                   "10.1.2.3",
                                                   "defaultroute",
                                                   "usepeerdns",
                                                   "require-mppe",
                                                   "name",
                                                   value,
                                                   "password",
                                                   value + "!",
                                                   "debug"};
        EXPECT_EQ(readPppdWords(TempFolder::read(*path)), expected);
    }
}

// A refused value writes nothing and its text never reaches the log.
TEST_F(PPPDConfigUtilsTest, RefusesValuesThatWouldBreakTheFileAndWritesNothing) {
    struct Case {
        const char* what;
        kavrin::Server server;
    };
    const Case cases[] = {
        {"login with line feed", makeServer("vpn.example.net", "al\nice", "pw")},
        {"login with carriage return", makeServer("vpn.example.net", "al\rice", "pw")},
        {"password with line feed", makeServer("vpn.example.net", "alice", "se\ncret")},
        {"empty host", makeServer("", "alice", "pw")},
        {"host with blank", makeServer("vpn example", "alice", "pw")},
        {"host with tab", makeServer("vpn\texample", "alice", "pw")},
        {"host with line feed", makeServer("vpn\nplugin evil.so", "alice", "pw")},
        {"host with quote", makeServer("vpn\"", "alice", "pw")},
        {"host with backslash", makeServer("vpn\\", "alice", "pw")},
        {"host starting a comment", makeServer("#vpn", "alice", "pw")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(utils.writeConfig(c.server));
        EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    }
    EXPECT_FALSE(log.anyContains("se\ncret"));
    EXPECT_TRUE(log.anyContains("'" + (folder / "ppp_cfg").string() + "' config file"));
}

TEST_F(PPPDConfigUtilsTest, RewriteReplacesTheFileAndRemovalDeletesIt) {
    ASSERT_TRUE(utils.writeConfig(makeServer("first.example.net", "a", "b")));
    ASSERT_TRUE(utils.writeConfig(makeServer("second.example.net", "c", "d")));
    const std::string text = TempFolder::read(folder / "ppp_cfg");
    EXPECT_NE(text.find("remoteaddress second.example.net\n"), std::string::npos);
    EXPECT_EQ(text.find("first"), std::string::npos);

    EXPECT_TRUE(utils.removeConfig());
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    EXPECT_FALSE(utils.removeConfig());
    EXPECT_TRUE(log.has("Failed to remove '" + (folder / "ppp_cfg").string() +
                        "' config file: No such file or directory"));
}

TEST_F(PPPDConfigUtilsTest, FailedWriteIsLoggedWithPathAndReason) {
    PPPDConfigUtils missingFolder((folder / "gone").string());
    EXPECT_FALSE(missingFolder.writeConfig(makeServer("vpn.example.net", "alice", "pw")));
    EXPECT_TRUE(log.has("Failed to write '" + (folder / "gone" / "ppp_cfg").string() +
                        "' config file: No such file or directory"));
}

TEST(PPPDConfigUtilsWithoutWorkingDirectory, NeitherWritesNorRemoves) {
    LogCapture log;
    PPPDConfigUtils utils(std::nullopt);
    EXPECT_FALSE(utils.writeConfig(makeServer("vpn.example.net", "alice", "pw")));
    EXPECT_FALSE(utils.removeConfig());
    EXPECT_TRUE(log.anyContains("Failed to write '"));
    EXPECT_TRUE(log.anyContains("Failed to remove '"));
}

} // namespace
