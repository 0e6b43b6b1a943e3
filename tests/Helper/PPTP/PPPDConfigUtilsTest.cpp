/*
 * Checks the ppp_cfg option file that PPPDConfigUtils writes for a server: its exact text and
 * mode, the quoting of login and password, the refusal of values that would break it, and its
 * removal. The fixture points the writer at a temporary folder and captures the log, so a test can
 * compare the returned path, the file's bytes and the logged lines. Quoting is judged by reading
 * the file back with readPppdWords, not by comparing escapes.
 */
#include "Helper/VPNConnectionManager/Config/PPPDConfigUtils.h"
#include "tests/support/files/TestFiles.h"
#include "tests/support/files/TestFolder.h"
#include "tests/support/log/CapturedLog.h"
#include "tests/support/pppd/PppdOptionReader.h"
#include "tests/support/pppd/PptpServer.h"

#include <gtest/gtest.h>

namespace {

class PPPDConfigUtilsTest : public testing::Test {
protected:
    TestFolder folder;
    PPPDConfigUtils utils{folder.path().string()};
    CapturedLog log;
};

TEST_F(PPPDConfigUtilsTest, WritesTheOptionFileForTheServerReadableByRootOnly) {
    const auto path = utils.writeConfig(pptpServer("vpn7.example.net", "alice", "s3cret"));

    ASSERT_TRUE(path);
    EXPECT_EQ(*path, (folder / "ppp_cfg").string());
    // The whole text is compared, so a new, missing or reordered option fails here. Name and
    // password are quoted, but the host stands bare, so a blank in it would split it into two
    // words.
    EXPECT_EQ(readFile(*path), "plugin PPTP.ppp\n"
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
    // The file holds the password in plain text, so neither group nor others may read it.
    EXPECT_EQ(modeOf(*path), 0600u);
    EXPECT_FALSE(log.mentions("s3cret"));
}

// Login and password come back from pppd's word rules exactly as given, and
// cannot add or swallow options whatever characters they hold.
TEST_F(PPPDConfigUtilsTest, QuotedValuesReadBackUnchangedByPppdWordRules) {
    // Several of these would go wrong if written raw. A trailing backslash, for example, would
    // escape the closing quote and pull the next line into the value, and a leading # would start
    // a comment when unquoted.
    const std::string values[] = {
        "pa\"ss",   "back\\slash",  "ends in backslash\\", "\\\"",       "with \\n not a newline",
        "it's",     "#not comment", "  blanks  ",          "\\x41\\101", "",
        "ümlaut ☃", "tab\there",
    };
    for (const std::string& value : values) {
        SCOPED_TRACE(value);
        // The password is the login plus one character, so swapped values fail the comparison.
        const auto path = utils.writeConfig(pptpServer("10.1.2.3", value, value + "!"));
        ASSERT_TRUE(path);
        // Quotes and escapes are gone from these words: the value it's reads back as it's for the
        // login and it's! for the password. An extra word would mean that a value had spilled into
        // the options.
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
        EXPECT_EQ(readPppdWords(readFile(*path)), expected);
    }
}

// A refused value writes nothing and its text never reaches the log.
TEST_F(PPPDConfigUtilsTest, RefusesValuesThatWouldBreakTheFileAndWritesNothing) {
    struct Case {
        const char* what;
        kavrin::Server server;
    };
    // The NUL cases pass the length, 6 for al, NUL, ice and 7 for se, NUL, cret. From the bare
    // literal, std::string would stop at the NUL and the case would test an ordinary value.
    const Case cases[] = {
        {"login with line feed", pptpServer("vpn.example.net", "al\nice", "pw")},
        {"login with carriage return", pptpServer("vpn.example.net", "al\rice", "pw")},
        {"password with line feed", pptpServer("vpn.example.net", "alice", "se\ncret")},
        // Written through a C string, the value would end at the NUL.
        {"login with NUL", pptpServer("vpn.example.net", std::string("al\0ice", 6), "pw")},
        {"password with NUL", pptpServer("vpn.example.net", "alice", std::string("se\0cret", 7))},
        {"empty host", pptpServer("", "alice", "pw")},
        {"host with blank", pptpServer("vpn example", "alice", "pw")},
        {"host with tab", pptpServer("vpn\texample", "alice", "pw")},
        {"host with line feed", pptpServer("vpn\nplugin evil.so", "alice", "pw")},
        {"host with quote", pptpServer("vpn\"", "alice", "pw")},
        {"host with backslash", pptpServer("vpn\\", "alice", "pw")},
        {"host starting a comment", pptpServer("#vpn", "alice", "pw")},
        // pppd would silently keep only the first 255 bytes of these.
        {"login of 256 bytes", pptpServer("vpn.example.net", std::string(256, 'a'), "pw")},
        {"password of 256 bytes", pptpServer("vpn.example.net", "alice", std::string(256, 'p'))},
        {"host of 254 bytes", pptpServer(std::string(250, 'h') + ".net", "alice", "pw")},
    };
    // One writer and one folder serve all cases; an empty folder after each also rules out a
    // partly written or temporary file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(utils.writeConfig(c.server));
        EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    }
    EXPECT_FALSE(log.mentions("se\ncret"));
    // The failure is still logged with the file's path, which also shows that the check above did
    // not pass on an empty log.
    EXPECT_TRUE(log.mentions("'" + (folder / "ppp_cfg").string() + "' config file"));
}

TEST_F(PPPDConfigUtilsTest, RewriteReplacesTheFileAndRemovalDeletesIt) {
    ASSERT_TRUE(utils.writeConfig(pptpServer("first.example.net", "a", "b")));
    ASSERT_TRUE(utils.writeConfig(pptpServer("second.example.net", "c", "d")));
    const std::string text = readFile(folder / "ppp_cfg");
    EXPECT_NE(text.find("remoteaddress second.example.net\n"), std::string::npos);
    EXPECT_EQ(text.find("first"), std::string::npos);

    EXPECT_TRUE(utils.removeConfig());
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    // A second removal finds no file and returns false, with the system's reason in the log.
    EXPECT_FALSE(utils.removeConfig());
    EXPECT_TRUE(log.has("Failed to remove '" + (folder / "ppp_cfg").string() +
                        "' config file: No such file or directory"));
}

TEST_F(PPPDConfigUtilsTest, FailedWriteIsLoggedWithPathAndReason) {
    // The folder gone is never created, so this also shows that the writer does not create its
    // working directory.
    PPPDConfigUtils missingFolder((folder / "gone").string());
    EXPECT_FALSE(missingFolder.writeConfig(pptpServer("vpn.example.net", "alice", "pw")));
    EXPECT_TRUE(log.has("Failed to write '" + (folder / "gone" / "ppp_cfg").string() +
                        "' config file: No such file or directory"));
}

TEST(PPPDConfigUtilsWithoutWorkingDirectory, NeitherWritesNorRemoves) {
    CapturedLog log;
    PPPDConfigUtils utils(std::nullopt);
    EXPECT_FALSE(utils.writeConfig(pptpServer("vpn.example.net", "alice", "pw")));
    EXPECT_FALSE(utils.removeConfig());
    // Only the start of each message is checked, as there is no folder to build the expected path
    // from.
    EXPECT_TRUE(log.mentions("Failed to write '"));
    EXPECT_TRUE(log.mentions("Failed to remove '"));
}

} // namespace
