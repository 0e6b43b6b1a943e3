/*
 * Checks the clean-up after the L2TP plug-in in a temporary folder that stands for the system's
 * paths. Each case writes a secrets file, the plug-in's own secrets file and the folders of two
 * connections, then removes the leftovers of one connection. The include line, the plug-in's file
 * and that connection's folder must go, while the administrator's text and the other connection's
 * folder stay.
 */
#include "Platform/SystemConfiguration/NetworkManager/L2TPPluginLeftovers.h"

#include "tests/support/files/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Reads in binary, so the comparison is byte for byte; a file that cannot be opened reads as empty
// text.
std::string fileText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The IPsec secrets are the administrator's file: only the plug-in's line
// goes, the rest stays byte for byte, with its mode and in the same file.
TEST(L2TPPluginLeftoversTest, TakesOutOnlyWhatThePluginAdded) {
    const std::string own = "# mine\n: PSK \"other\"\n";
    // An appended include comes with two empty lines before it, and these must go too: the result
    // is exactly the text as it was. In a comment line the same words are the administrator's and
    // stay.
    const struct {
        const char* name;
        std::string before;
        std::string after;
    } cases[] = {
        {"appended by the plug-in", own + "\n\ninclude ipsec.d/ipsec.nm-l2tp.secrets\n", own},
        {"appended twice",
         own + "\n\ninclude ipsec.d/ipsec.nm-l2tp.secrets\n\n\ninclude "
               "ipsec.d/ipsec.nm-l2tp.secrets\n",
         own},
        {"a line of its own at the start", "include ipsec.d/ipsec.nm-l2tp.secrets\n" + own, own},
        {"inside another line", own + "# include ipsec.d/ipsec.nm-l2tp.secrets\n",
         own + "# include ipsec.d/ipsec.nm-l2tp.secrets\n"},
        {"none", own, own},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        const L2TPPluginLeftovers leftovers{(folder / "ipsec.nm-l2tp.secrets").string(),
                                            (folder / "ipsec.secrets").string(),
                                            folder.path().string()};
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the mode and inode are read.
        std::ofstream(folder / "ipsec.secrets") << c.before;
        chmod((folder / "ipsec.secrets").c_str(), 0640);
        struct stat before {};
        ASSERT_EQ(stat((folder / "ipsec.secrets").c_str(), &before), 0);
        std::ofstream(folder / "ipsec.nm-l2tp.secrets") << ": PSK 0sMTIzNDU2Nzg5\n";
        fs::create_directories(folder / "nm-l2tp-some-uuid");
        std::ofstream(folder / "nm-l2tp-some-uuid" / "ipsec.conf") << "conn x\n";
        fs::create_directories(folder / "nm-l2tp-another-uuid");

        leftovers.remove("some-uuid");

        EXPECT_EQ(fileText(folder / "ipsec.secrets"), c.after);
        EXPECT_EQ(fs::status(folder / "ipsec.secrets").permissions(), fs::perms(0640));
        // Changed in place: the helper's unit lets it write the file, not its folder.
        struct stat after {};
        ASSERT_EQ(stat((folder / "ipsec.secrets").c_str(), &after), 0);
        // A new file renamed over the old one would have the right text but another inode.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_FALSE(fs::exists(folder / "ipsec.nm-l2tp.secrets"));
        EXPECT_FALSE(fs::exists(folder / "nm-l2tp-some-uuid"));
        EXPECT_TRUE(fs::exists(folder / "nm-l2tp-another-uuid"));
    }
}

TEST(L2TPPluginLeftoversTest, NothingToRemoveIsNoFailure) {
    TestFolder folder;
    const L2TPPluginLeftovers leftovers{(folder / "ipsec.nm-l2tp.secrets").string(),
                                        (folder / "ipsec.secrets").string(),
                                        folder.path().string()};
    leftovers.remove("some-uuid");
    // Removal must not create the secrets file when there was none.
    EXPECT_FALSE(fs::exists(folder / "ipsec.secrets"));
}

} // namespace
