/*
 * Checks how a server message becomes the two files openvpn reads, "cfg" with the options and "up"
 * with the credentials, and how they are removed again. Each fixture test builds an
 * OpenVPNConfigUtils on a temporary folder, calls writeServerConfigs() or removeConfigs(), and
 * then reads the folder and the captured log. Constructing the utils already creates the folder
 * and logs a line, so tests that expect exact log lines clear the log after that. The last test
 * feeds pemBlock(), which cuts a certificate or key out of a file's text, with strings alone.
 */
#include "Helper/VPNConnectionManager/Config/OpenVPNConfigUtils.h"
#include "Helper/VPNConnectionManager/Config/OpenVPNConfigTemplate.h"
#include "tests/support/files/TestFiles.h"
#include "tests/support/files/TestFolder.h"
#include "tests/support/log/CapturedLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Joins the lines from first to last, both included, and ends each with a line feed, so the result
// can be searched for as one piece in the text of a file. last must be a valid index.
std::string joined(const std::vector<std::string>& lines, size_t first, size_t last) {
    std::string text;
    for (size_t i = first; i <= last; ++i) {
        text += lines[i] + "\n";
    }
    return text;
}

// The defaults serve tests that do not care about credentials; the others pass their own so that
// they can look for them in "up" or in the log.
kavrin::Server server(const std::string& dns, int port, kavrin::Protocol protocol,
                      const std::string& login = "kavrin-test",
                      const std::string& password = "kavrin-test-password") {
    kavrin::Server result;
    result.set_id(7);
    result.set_country("de");
    result.set_name("Frankfurt");
    result.set_dns(dns);
    result.set_port(port);
    result.set_protocol(protocol);
    result.set_login(login);
    result.set_password(password);
    return result;
}

class OpenVPNConfigUtilsTest : public testing::Test {
protected:
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    // The iterator throws if dir does not exist, which is why callers build the utils first.
    std::vector<std::string> filesIn(const fs::path& dir) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) {
            names.push_back(entry.path().filename());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    TestFolder folder;
    // Initialised from folder, so it has to stay below it.
    const fs::path root = folder.path();
    CapturedLog log;
};

} // namespace

TEST_F(OpenVPNConfigUtilsTest, CreatesItsFolderWithParentsAndLogsIt) {
    const fs::path dir = root / "share" / "Kavrin";
    OpenVPNConfigUtils utils(dir.string());
    EXPECT_EQ(utils.appSupportDir(), dir.string());
    EXPECT_TRUE(fs::is_directory(dir));
    // Compares the whole log, so it has to come before the second construction below, which could
    // add lines of its own.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"App support directory: " + dir.string()});

    OpenVPNConfigUtils again(dir.string());
    EXPECT_EQ(again.appSupportDir(), dir.string()) << "an existing folder is no error";
}

TEST_F(OpenVPNConfigUtilsTest, UncreatableFolderLeavesEveryWriteAndRemovalFailing) {
    fs::create_directories(root);
    // A regular file in place of the parent makes creation fail for every user, root included,
    // which taking away permissions would not do.
    std::ofstream(root / "file") << "not a folder";
    const fs::path dir = root / "file" / "Kavrin";
    OpenVPNConfigUtils utils(dir.string());
    EXPECT_FALSE(utils.appSupportDir());
    const auto lines = log.lines();
    ASSERT_FALSE(lines.empty());
    // Only the start is compared, because the rest of the line is the reason for the failure.
    EXPECT_EQ(lines[0].rfind("Failed to create '" + dir.string() + "' dir: ", 0), 0u) << lines[0];

    // The failed constructor does not throw; the object stays usable and answers each later call
    // with a failure.
    EXPECT_FALSE(utils.writeServerConfigs(server("vpn.example.net", 1194, kavrin::UDP)));
    EXPECT_FALSE(utils.removeConfigs());
}

TEST_F(OpenVPNConfigUtilsTest, ConfigFollowsTheTemplateLineForLine) {
    OpenVPNConfigUtils utils((root / "Kavrin").string());
    const auto path = utils.writeServerConfigs(server("vpn.example.net", 1194, kavrin::UDP));
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, (root / "Kavrin" / "cfg").string());
    const std::string text = readFile(*path);
    ASSERT_FALSE(text.empty());
    // The file ends in a line feed and holds no carriage return, even if the certificate or key
    // file was saved with CRLF line ends.
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.find('\r'), std::string::npos);
    const auto lines = linesOf(text);

    // The fixed options before the certificate. "auth-user-pass up" is a relative name, so openvpn
    // finds the file only when it runs with the config folder as its directory.
    const std::vector<std::string> head = {"client",
                                           "remote vpn.example.net 1194",
                                           "server-poll-timeout 3",
                                           "proto udp",
                                           "comp-lzo",
                                           "mssfix",
                                           "dev tun",
                                           "auth SHA256",
                                           "auth-nocache",
                                           "auth-user-pass up",
                                           "tls-client",
                                           "<ca>"};
    // The fixed options after the key. Both lists are compared in order, so adding or moving an
    // option in the template means changing it here too.
    const std::vector<std::string> tail = {
        "</tls-auth>",
        "key-direction 1",
        "tls-cipher TLS-DHE-RSA-WITH-AES-256-GCM-SHA384:TLS-DHE-RSA-WITH-AES-256-CBC-SHA256:"
        "TLS-DHE-RSA-WITH-CAMELLIA-256-CBC-SHA:TLS-DHE-RSA-WITH-AES-256-CBC-SHA:"
        "TLS-RSA-WITH-CAMELLIA-256-CBC-SHA:TLS-RSA-WITH-AES-256-CBC-SHA",
        "cipher AES-256-CBC",
        "keepalive 10 60",
        "ping-timer-rem",
        "connect-retry-max 4",
        "resolv-retry 3",
        "remap-usr1 SIGTERM",
        "verb 4",
        "script-security 2"};
    // Makes sure that the iterator arithmetic below stays inside lines and that something lies
    // between head and tail.
    ASSERT_GT(lines.size(), head.size() + tail.size());
    EXPECT_EQ(std::vector(lines.begin(), lines.begin() + head.size()), head);
    EXPECT_EQ(std::vector(lines.end() - tail.size(), lines.end()), tail);

    // The inline certificate and key: whole PEM blocks of the build's files.
    const auto caEnd = std::find(lines.begin(), lines.end(), "</ca>") - lines.begin();
    // If "</ca>" is missing, find returns the end and caEnd equals lines.size(), so this stops the
    // test before lines is indexed with it.
    ASSERT_LT(caEnd, lines.size());
    ASSERT_EQ(lines[caEnd + 1], "<tls-auth>");
    // Index of "</tls-auth>", the first line of the tail; the key's end line is just before it.
    const size_t keyEnd = lines.size() - tail.size();
    EXPECT_EQ(lines[head.size()], "-----BEGIN CERTIFICATE-----");
    EXPECT_EQ(lines[caEnd - 1], "-----END CERTIFICATE-----");
    EXPECT_NE(readFile(KAVRIN_TEST_CA_FILE).find(joined(lines, head.size(), caEnd - 1)),
              std::string::npos);
    // caEnd + 2 skips "</ca>" and "<tls-auth>". The key's 16 lines of 32 hex digits make 512
    // digits, which is 256 bytes or 2048 bits.
    ASSERT_EQ(keyEnd - (caEnd + 2), 18u) << "begin line, 16 lines of key, end line";
    EXPECT_EQ(lines[caEnd + 2], "-----BEGIN OpenVPN Static key V1-----");
    EXPECT_EQ(lines[keyEnd - 1], "-----END OpenVPN Static key V1-----");
    // Starts after the key's begin line and stops before its end line, so just the 16 lines of
    // digits are matched.
    for (size_t i = caEnd + 3; i < keyEnd - 1; ++i) {
        EXPECT_TRUE(std::regex_match(lines[i], std::regex("[0-9a-f]{32}"))) << lines[i];
    }
    EXPECT_NE(readFile(KAVRIN_TEST_STATIC_KEY_FILE).find(joined(lines, caEnd + 2, keyEnd - 1)),
              std::string::npos);

    // A certificate's length differs from build to build, so exact counts hold for one certificate
    // only. There it takes 31 lines: 12 of head, 31, 2 tags, 18 of key and 11 of tail make 74. It
    // fills indexes 12 to 42, so index 41 is the line before its end line.
    if (KAVRIN_TEST_DEV_PKI) {
        EXPECT_EQ(lines.size(), 74u);
        EXPECT_EQ(lines[41].size(), 16u) << "the certificate's last line of Base64";
    }
}

TEST_F(OpenVPNConfigUtilsTest, TransportWordFollowsTheProtocol) {
    // PPTP has no transport word here: the write still succeeds and leaves "proto " with its
    // trailing space.
    const std::pair<kavrin::Protocol, std::string> cases[] = {
        {kavrin::TCP, "proto tcp"}, {kavrin::UDP, "proto udp"}, {kavrin::PPTP, "proto "}};
    OpenVPNConfigUtils utils((root / "Kavrin").string());
    for (const auto& [protocol, line] : cases) {
        const auto path = utils.writeServerConfigs(server("10.77.0.1", 443, protocol));
        ASSERT_TRUE(path);
        const auto lines = linesOf(readFile(*path));
        EXPECT_EQ(lines[1], "remote 10.77.0.1 443");
        EXPECT_EQ(lines[3], line);
    }
}

TEST_F(OpenVPNConfigUtilsTest, CredentialsFileIsLoginLineFeedPasswordAndBothFilesOwnerOnly) {
    // With an empty umask, mode 0600 can come only from the code that creates the files, not from
    // the environment of the test run.
    const mode_t previousUmask = umask(0);
    OpenVPNConfigUtils utils((root / "Kavrin").string());
    const auto path =
        utils.writeServerConfigs(server("vpn.example.net", 1194, kavrin::UDP, "a", "b"));
    // The umask belongs to the whole process, so it is put back before the ASSERT, which would
    // leave the function on failure.
    umask(previousUmask);
    ASSERT_TRUE(path);
    // The password has no line feed after it; the whole file is three bytes.
    EXPECT_EQ(readFile(root / "Kavrin" / "up"), "a\nb");
    EXPECT_EQ(modeOf(root / "Kavrin" / "up"), 0600u);
    EXPECT_EQ(modeOf(*path), 0600u);
    EXPECT_FALSE(log.mentions("kavrin-test-password"));
}

TEST_F(OpenVPNConfigUtilsTest, SecondWriteReplacesTheFirst) {
    OpenVPNConfigUtils utils((root / "Kavrin").string());
    ASSERT_TRUE(
        utils.writeServerConfigs(server("first.example.net", 1194, kavrin::UDP, "one", "1")));
    const auto path =
        utils.writeServerConfigs(server("second.example.net", 443, kavrin::TCP, "two", "2"));
    ASSERT_TRUE(path);
    // Exactly these two names: a second write leaves no temporary or renamed file beside them.
    EXPECT_EQ(filesIn(root / "Kavrin"), (std::vector<std::string>{"cfg", "up"}));
    EXPECT_EQ(linesOf(readFile(*path))[1], "remote second.example.net 443");
    EXPECT_EQ(readFile(root / "Kavrin" / "up"), "two\n2");
}

TEST_F(OpenVPNConfigUtilsTest, RefusedValueWritesNothingAndLogsNoSecret) {
    struct Case {
        std::string dns, login, password, field;
    };
    // A space or tab would split the host into further arguments, a line feed would start an
    // option of its own such as "up /bin/sh", and quotes and "#" have a meaning in openvpn's
    // config syntax. In the login a line feed would move its remainder into the password's line.
    // The strings with a zero byte are given their length, 5 and 10, because without it they would
    // end at that byte. Every password starts with "secret", which the log is searched for below.
    const Case cases[] = {
        {"vpn example.net", "user", "secret-1", "dns"},
        {"vpn.example.net\nup /bin/sh", "user", "secret-2", "dns"},
        {"vpn.example.net\t", "user", "secret-3", "dns"},
        {"", "user", "secret-4", "dns"},
        {"vpn\"example.net", "user", "secret-8", "dns"},
        {"vpn.example.net#", "user", "secret-9", "dns"},
        {"vpn.example.net", "us\ner", "secret-5", "login"},
        {"vpn.example.net", "user", "secret\n-6", "password"},
        {"vpn.example.net", "user", "secret\r-7", "password"},
        {"vpn.example.net", std::string("us\0er", 5), "secret-10", "login"},
        {"vpn.example.net", "user", std::string("secret\0-11", 10), "password"},
    };
    OpenVPNConfigUtils utils((root / "Kavrin").string());
    for (const auto& c : cases) {
        // Drops the constructor's line or the previous case's, so that exactly one line is left to
        // count.
        log.clear();
        EXPECT_FALSE(
            utils.writeServerConfigs(server(c.dns, 1194, kavrin::UDP, c.login, c.password)))
            << c.field;
        // Both files must be absent, so a value is checked before the first of them is written, or
        // what was written is taken back.
        EXPECT_TRUE(filesIn(root / "Kavrin").empty()) << c.field;
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.field), std::string::npos) << lines[0];
        EXPECT_EQ(lines[0].find("secret"), std::string::npos) << lines[0];
    }
}

// openvpn would refuse an impossible port and a host longer than any name;
// credentials get pppd's bound, the service's being the same for both.
TEST_F(OpenVPNConfigUtilsTest, ValuesBeyondTheirBoundsAreRefusedAndValuesAtThemWritten) {
    // 249 letters and the 4 characters of ".net" make 253, the longest host accepted; the third
    // case puts one more letter in front.
    const std::string host253 = std::string(249, 'h') + ".net";
    struct Case {
        std::string dns;
        int port;
        std::string login, password, field;
    };
    // An empty field marks a case that must be written; otherwise it names the value that the log
    // line must mention. Logins and passwords go up to 255 characters and ports from 1 to 65535.
    // The overlong password ends in "secret", so that a log line quoting it whole would be
    // noticed.
    const Case cases[] = {
        {host253, 65535, std::string(255, 'u'), std::string(255, 'p'), ""},
        {"vpn.example.net", 1, "user", "secret", ""},
        {"h" + host253, 1194, "user", "secret", "dns"},
        {"vpn.example.net", 1194, std::string(256, 'u'), "secret", "login"},
        {"vpn.example.net", 1194, "user", std::string(256, 'p') + "secret", "password"},
        {"vpn.example.net", 0, "user", "secret", "port"},
        {"vpn.example.net", 65536, "user", "secret", "port"},
        {"vpn.example.net", -1194, "user", "secret", "port"},
    };
    OpenVPNConfigUtils utils((root / "Kavrin").string());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field.empty() ? "at the bounds" : c.field);
        log.clear();
        const auto path =
            utils.writeServerConfigs(server(c.dns, c.port, kavrin::UDP, c.login, c.password));
        if (c.field.empty()) {
            ASSERT_TRUE(path);
            EXPECT_EQ(readFile(root / "Kavrin" / "up"), c.login + "\n" + c.password);
            // Clears the folder again, since the refused cases that follow expect to find it
            // empty.
            EXPECT_TRUE(utils.removeConfigs());
            continue;
        }
        EXPECT_FALSE(path);
        EXPECT_TRUE(filesIn(root / "Kavrin").empty());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(c.field), std::string::npos) << log.lines()[0];
        EXPECT_EQ(log.lines()[0].find("secret"), std::string::npos) << log.lines()[0];
    }
}

TEST_F(OpenVPNConfigUtilsTest, RemoveConfigsTriesBothAndReportsEachFailure) {
    const fs::path dir = root / "Kavrin";
    OpenVPNConfigUtils utils(dir.string());
    ASSERT_TRUE(utils.writeServerConfigs(server("vpn.example.net", 1194, kavrin::UDP)));
    EXPECT_TRUE(utils.removeConfigs());
    EXPECT_TRUE(filesIn(dir).empty());

    ASSERT_TRUE(utils.writeServerConfigs(server("vpn.example.net", 1194, kavrin::UDP)));
    // A file that is already gone counts as a failure: the call returns false and logs the
    // system's reason, yet still goes on to the other file.
    fs::remove(dir / "cfg");
    log.clear();
    EXPECT_FALSE(utils.removeConfigs());
    EXPECT_TRUE(filesIn(dir).empty()) << "\"up\" goes although \"cfg\" was missing";
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Failed to remove '" + (dir / "cfg").string() +
                                                    "' config file: No such file or directory"});
}

TEST(OpenVPNPemBlockTest, KeepsOnlyTheBlockWithoutCommentsBlanksOrCarriageReturns) {
    // Mixes what real key files contain: comment lines before the block, CRLF line ends, trailing
    // spaces, a blank line inside and text after the end. Both marker lines belong to the result,
    // and "0123abcd  " followed by CRLF comes out as "0123abcd" and a line feed.
    const std::string keyFile = "#\n# 2048 bit OpenVPN static key\n#\r\n"
                                "-----BEGIN OpenVPN Static key V1-----\r\n"
                                "0123abcd  \r\n\n"
                                "4567ef01\r\n"
                                "-----END OpenVPN Static key V1-----\r\ntrailing text\n";
    EXPECT_EQ(pemBlock(keyFile, "-----BEGIN OpenVPN Static key V1-----",
                       "-----END OpenVPN Static key V1-----"),
              "-----BEGIN OpenVPN Static key V1-----\n0123abcd\n4567ef01\n"
              "-----END OpenVPN Static key V1-----\n");
    // A file cut short thus yields an empty string and not half a certificate.
    EXPECT_EQ(pemBlock("-----BEGIN CERTIFICATE-----\nAAAA\n", "-----BEGIN CERTIFICATE-----",
                       "-----END CERTIFICATE-----"),
              "")
        << "a block without its end line";
}
