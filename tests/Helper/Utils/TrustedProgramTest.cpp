/*
 * Checks which program paths isTrustedProgram accepts and that a refusal names the culprit. The
 * fixture builds good and bad files, folders and symlinks in a root-owned folder, and a table
 * pairs each path with the expected verdict. Further tests cover paths outside that folder, links
 * in /proc, the descriptor returned by openTrustedProgram and the system shell. Without root every
 * test here is skipped.
 */
#include "Helper/Utils/TrustedProgram.h"

#include "tests/support/files/RootOwnedFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kScript[] = "#!/bin/sh\nexit 0\n";

class TrustedProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "needs root to own the test programs";
        }
        // Created only after the root check, which a plain member would precede. A skip in SetUp
        // also keeps the test body from running, so folder_ is never used while null.
        folder_ = std::make_unique<RootOwnedFolder>();
    }

    std::string path(const std::string& name) const { return folder_->path() + "/" + name; }
    void link(const std::string& target, const std::string& name) const {
        // The target is stored as given, so a relative one is resolved from the folder holding the
        // link.
        ASSERT_EQ(::symlink(target.c_str(), path(name).c_str()), 0);
    }

    std::unique_ptr<RootOwnedFolder> folder_;
};

struct Case {
    const char* name;
    const char* path; // relative to the test folder
    bool trusted;
    // For a symlink this is the file or folder at fault, not the link: "to-unsafe-file" must be
    // refused with a reason naming "group-writable".
    const char* reasonNames; // what the reason must name, relative to the test folder
};

TEST_F(TrustedProgramTest, AcceptsOnlySafeProgramsOnSafePaths) {
    folder_->write("good", kScript, 0755);
    folder_->write("group-writable", kScript, 0775);
    folder_->write("other-writable", kScript, 0757);
    folder_->write("not-executable", kScript, 0644);
    const std::string foreign = folder_->write("foreign", kScript, 0755);
    // The mode stays 0755, so ownership is the only thing wrong with this file.
    ASSERT_EQ(::chown(foreign.c_str(), 1000, 1000), 0);
    folder_->makeFolder("open", 0777);
    // The file itself is like "good"; only the folder around it differs. The same goes for
    // "group/good".
    folder_->write("open/good", kScript, 0755);
    folder_->makeFolder("group", 0775);
    folder_->write("group/good", kScript, 0755);
    folder_->makeFolder("safe", 0755);
    folder_->write("safe/good", kScript, 0755);
    link("good", "to-good");
    link(folder_->path() + "/safe/good", "absolute-to-good");
    link("group-writable", "to-unsafe-file");
    link("open", "to-open-folder");
    // Resolves in steps: safe/.. leads back to the test folder, to-good is itself a link, and that
    // ends at good.
    link("safe/../to-good", "chain-to-good");
    // Points at itself, so resolving it must stop with a refusal instead of going round forever.
    link("loop", "loop");

    const Case cases[] = {
        {"good file", "good", true, ""},
        {"group-writable file", "group-writable", false, "group-writable"},
        {"other-writable file", "other-writable", false, "other-writable"},
        {"not executable", "not-executable", false, "not-executable"},
        {"owned by someone else", "foreign", false, "foreign"},
        {"in a 0777 folder", "open/good", false, "open"},
        {"in a group-writable folder", "group/good", false, "group"},
        {"a folder", "safe", false, "safe"},
        {"dot-dot back into the safe folder", "safe/../good", true, ""},
        {"relative symlink to a good file", "to-good", true, ""},
        {"absolute symlink to a good file", "absolute-to-good", true, ""},
        {"chain of symlinks to a good file", "chain-to-good", true, ""},
        {"symlink to an unsafe file", "to-unsafe-file", false, "group-writable"},
        {"through a symlink to an unsafe folder", "to-open-folder/good", false, "open"},
        {"symlink loop", "loop", false, "loop"},
        {"missing", "missing", false, "missing"},
    };
    for (const auto& c : cases) {
        std::string reason;
        EXPECT_EQ(isTrustedProgram(path(c.path), reason), c.trusted) << c.name << ": " << reason;
        if (!c.trusted) {
            EXPECT_NE(reason.find(path(c.reasonNames)), std::string::npos)
                << c.name << ": " << reason;
        }
    }
}

TEST_F(TrustedProgramTest, RefusesPathsOutsideSafeFolders) {
    std::string reason;
    EXPECT_FALSE(isTrustedProgram("sh", reason)) << "a relative path depends on the working folder";
    EXPECT_FALSE(isTrustedProgram("", reason));
    // The root folder is a directory, not a program.
    EXPECT_FALSE(isTrustedProgram("/", reason));
    // /tmp is writable by everyone.
    char name[] = "/tmp/kavrin-core-test-XXXXXX";
    const int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ::chmod(name, 0755);
    // The file has mode 0755 and belongs to root, so the refusal must come from the folder, which
    // the reason has to name.
    EXPECT_FALSE(isTrustedProgram(name, reason));
    EXPECT_NE(reason.find("/tmp"), std::string::npos) << reason;
    ::unlink(name);
}

// /proc's links lead where the kernel says, not where their text does, and
// their process can move them at will; the descriptor kept is the file checked.
TEST_F(TrustedProgramTest, RefusesWhatIsReachedThroughProcAndKeepsWhatItChecked) {
    const std::string good = folder_->write("good", kScript, 0755);
    // Makes /proc/<pid>/cwd/good lead to the good file, so both paths below reach a program that
    // is accepted under its own path.
    ASSERT_EQ(::chdir(folder_->path().c_str()), 0);
    std::string reason;
    for (const std::string& path :
         {"/proc/self/root" + good, "/proc/" + std::to_string(::getpid()) + "/cwd/good"}) {
        EXPECT_FALSE(isTrustedProgram(path, reason)) << path;
        EXPECT_NE(reason.find("lies in /proc"), std::string::npos) << reason;
    }
    // Leaves the test folder before the fixture removes it.
    ASSERT_EQ(::chdir("/"), 0);
    const int fd = openTrustedProgram(good, reason);
    ASSERT_GE(fd, 0) << reason;
    struct stat opened {
    }, checked{};
    EXPECT_EQ(::fstat(fd, &opened), 0);
    EXPECT_EQ(::stat(good.c_str(), &checked), 0);
    // The same inode number shows that the descriptor refers to the file at the checked path.
    EXPECT_EQ(opened.st_ino, checked.st_ino);
    // Close-on-exec keeps the descriptor from passing to a program started later.
    EXPECT_EQ(::fcntl(fd, F_GETFD), FD_CLOEXEC);
    ::close(fd);
}

TEST_F(TrustedProgramTest, AcceptsTheSystemShellThroughItsSymlinks) {
    std::string reason;
    // Where /bin is a link to usr/bin and sh a link to another shell, both links have to be
    // followed and accepted.
    EXPECT_TRUE(isTrustedProgram("/bin/sh", reason)) << reason;
}

} // namespace
