/*
 * Installs the bundled helper with the installer program into a temporary root, starts it there
 * and checks the files, modes, processes and error texts that result. The fixture points the
 * installer at that root through environment variables, bless runs it, and paths() tells where
 * each file should have landed. Tests then look at those files directly or ask copyJobDictionary
 * and runningDetachedHelper what they see. Helpers started this way are real processes, so they
 * are stopped through their pid file before the root is deleted.
 */
#include "ChannelSettings.h"
#include "Platform/ServiceManagement/DetachedHelper.h"
#include "Platform/ServiceManagement/HelperJob.h"
#include "Platform/ServiceManagement/JobBless.h"
#include "Shared/Channel/ProductEnvironment.h"
#include "tests/support/files/LoadedParts.h"
#include "tests/support/files/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs the real installer (as root, which CI is) against a temporary root.
class HelperInstallerTest : public testing::Test {
protected:
    void SetUp() override {
        // A skip leaves SetUp before root is assigned. TearDown runs all the same and recognizes
        // this case by the empty path.
        if (geteuid() != 0) {
            GTEST_SKIP() << "installing the helper needs root";
        }
        // Process id and test name keep parallel runs and tests apart. Leftovers of an earlier run
        // with the same id are removed before the folders are made.
        root = fs::temp_directory_path() /
               ("kavrin-install-" + std::to_string(getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "sock");
        // Set explicitly because the mode from create_directories depends on the caller's umask.
        fs::permissions(root, fs::perms(0755));
        // The last argument makes setenv overwrite, so each test replaces the folder left in the
        // environment by the test before it.
        setenv("KAVRIN_INSTALL_ROOT", root.c_str(), 1);
        setenv("KAVRIN_SOCKET_DIR", (root / "sock").c_str(), 1);
    }

    void TearDown() override {
        if (!root.empty()) {
            // Must come before remove_all: the pid file that identifies the process lies under
            // root, and without it the helper would outlive the test.
            stopDetachedHelper(paths().pidFile(kXPCServiceIdentifier),
                               paths().installedHelper(kXPCServiceIdentifier));
            fs::remove_all(root);
        }
    }

    HelperJobPaths paths() const { return HelperJobPaths(root, kHelperJobFolders); }

    // Returns whether the installer succeeded and leaves its exit status and error output in run.
    // The label can be replaced so that a test can ask for one the installer does not know.
    bool bless(const fs::path& helper, AuthorizedRun& run,
               const std::string& label = kXPCServiceIdentifier) {
        return blessHelper(label, KAVRIN_INSTALLER_PATH, helper, installerPassedOnVariables(), run);
    }

    // Puts a copy of the bundled helper under root, where a test can alter it without touching the
    // build's own file. The signature belongs next to the program as its path plus ".sig". The
    // name must be new in root, since copy_file throws when the target exists.
    fs::path copyOfHelper(const std::string& name, bool withSignature) {
        const fs::path copy = root / name;
        fs::copy_file(KAVRIN_BUNDLED_HELPER_PATH, copy);
        if (withSignature) {
            fs::copy_file(std::string(KAVRIN_BUNDLED_HELPER_PATH) + ".sig", copy.string() + ".sig");
        }
        return copy;
    }

    fs::path root;
};

} // namespace

TEST_F(HelperInstallerTest, InstallsStartsAndRecordsTheHelperJob) {
    // Shows that nothing is found beforehand, so the lookup at the end of the test can only
    // succeed because of this install.
    EXPECT_FALSE(copyJobDictionary(kXPCServiceIdentifier, paths()));

    AuthorizedRun run;
    // As root the installer runs directly, without pkexec: root installed it.
    ASSERT_TRUE(bless(KAVRIN_BUNDLED_HELPER_PATH, run)) << run.errorOutput;
    EXPECT_EQ(run.authorizationStatus, 0);
    std::ifstream installingUser(paths().installingUserFile(kXPCServiceIdentifier));
    // An empty iterator marks the end of the stream, so the whole file is compared: user id 0 and
    // one newline, nothing more.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(installingUser)), {}), "0\n");
    EXPECT_EQ(modeOf(paths().installingUserFile(kXPCServiceIdentifier)), 0644u);

    const fs::path installed = paths().installedHelper(kXPCServiceIdentifier);
    EXPECT_EQ(modeOf(installed), 0755u);
    EXPECT_EQ(modeOf(paths().privilegedHelpersFolder()), 0755u);
    EXPECT_EQ(modeOf(paths().jobFile(kXPCServiceIdentifier)), 0644u);
    std::ifstream job(paths().jobFile(kXPCServiceIdentifier));
    const std::string jobText((std::istreambuf_iterator<char>(job)), {});
    EXPECT_NE(jobText.find(std::string("<string>") + kXPCServiceIdentifier + "</string>"),
              std::string::npos);
    EXPECT_TRUE(fs::exists(root / "sock" / kXPCServiceIdentifier));
    // Its connection files lie in its own home below the root, apart from
    // those of any other installed helper.
    EXPECT_TRUE(fs::is_directory(root / "root/.local/share/Kavrin"));

    const auto found = copyJobDictionary(kXPCServiceIdentifier, paths());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->program, installed);
}

TEST_F(HelperInstallerTest, BlessingAgainReplacesTheRunningHelper) {
    AuthorizedRun run;
    ASSERT_TRUE(bless(KAVRIN_BUNDLED_HELPER_PATH, run)) << run.errorOutput;
    const fs::path installed = paths().installedHelper(kXPCServiceIdentifier);
    const auto first = runningDetachedHelper(paths().pidFile(kXPCServiceIdentifier), installed);
    // Both process ids are dereferenced further down, so a missing one has to end the test here.
    ASSERT_TRUE(first);

    ASSERT_TRUE(bless(KAVRIN_BUNDLED_HELPER_PATH, run)) << run.errorOutput;
    const auto second = runningDetachedHelper(paths().pidFile(kXPCServiceIdentifier), installed);
    ASSERT_TRUE(second);
    EXPECT_NE(*first, *second);
    // Signal 0 delivers nothing and only asks whether the process exists. A zombie still counts as
    // existing, so the older helper must have ended and been reaped as well.
    EXPECT_NE(kill(*first, 0), 0) << "the older helper still runs";
}

TEST_F(HelperInstallerTest, AJobWhoseHelperDiedCountsAsNotInstalled) {
    AuthorizedRun run;
    ASSERT_TRUE(bless(KAVRIN_BUNDLED_HELPER_PATH, run)) << run.errorOutput;
    // Ends the process without going through the installer, so the lookup must depend on the
    // helper running and not only on a past install.
    stopDetachedHelper(paths().pidFile(kXPCServiceIdentifier),
                       paths().installedHelper(kXPCServiceIdentifier));
    EXPECT_FALSE(copyJobDictionary(kXPCServiceIdentifier, paths()));
}

TEST_F(HelperInstallerTest, RefusesHelpersThatAreNotThisBuildsSignedHelper) {
    const fs::path unsigned_ = copyOfHelper("unsigned", false);
    const fs::path tampered = copyOfHelper("tampered", true);
    std::string code = readFile(tampered);
    // Flips the lowest bit of one byte in the code part, for example 0x48 to 0x49. The size stays
    // the same and the signature file is still there, so only the content check can notice it.
    code.at(offsetOf(code, LoadedPart::Code).value()) ^= 0x01;
    writeFile(tampered, code);
    // The running test program serves as a helper with another identifier. The link is resolved
    // here because /proc/self would mean a different process once the installer opened it.
    const fs::path wrongIdentifier = fs::read_symlink("/proc/self/exe");
    // Its launchd list copied past the signed bytes, and the section table
    // (which the signature does not cover) pointed there.
    const fs::path listMoved = copyOfHelper("list-moved", true);
    std::string helper = readFile(listMoved);
    Elf64_Shdr section{};
    const std::size_t header = sectionHeaderOffset(helper, ".kavrin_launchd_plist").value();
    // Copied out and back with memcpy because the header's offset in the string need not be
    // aligned for an Elf64_Shdr.
    std::memcpy(&section, helper.data() + header, sizeof section);
    const std::string list = helper.substr(section.sh_offset, section.sh_size);
    // The old file size is where the appended copy will begin. With a helper of 1000 bytes and a
    // list of 200, the offset becomes 1000 and the file grows to 1200. The list had to be read
    // before this, while the offset still pointed at the original.
    section.sh_offset = helper.size();
    std::memcpy(helper.data() + header, &section, sizeof section);
    writeFile(listMoved, helper + list);

    // Each case carries the text its refusal must contain, so a helper turned down for some other
    // reason fails the test.
    struct Case {
        fs::path helper;
        std::string label;
        const char* complaint;
    };
    const Case cases[] = {
        {unsigned_, kXPCServiceIdentifier, "not signed"},
        {tampered, kXPCServiceIdentifier, "does not match its signature"},
        {wrongIdentifier, kXPCServiceIdentifier, "org.kavrin.NotTheHelper"},
        {listMoved, kXPCServiceIdentifier, "lies outside the loaded code"},
        {KAVRIN_BUNDLED_HELPER_PATH, "org.example.Other", "Unknown helper label"},
    };
    for (const Case& c : cases) {
        AuthorizedRun run;
        EXPECT_FALSE(bless(c.helper, run, c.label)) << c.helper;
        // Status 0 here with a nonzero exit status means the installer did start and refused by
        // itself, as opposed to never being authorized.
        EXPECT_EQ(run.authorizationStatus, 0);
        EXPECT_NE(run.exitStatus, 0);
        EXPECT_NE(run.errorOutput.find(c.complaint), std::string::npos) << run.errorOutput;
    }
    // Checked after all cases, so none of them may have left an installed helper or a job behind.
    EXPECT_FALSE(fs::exists(paths().installedHelper(kXPCServiceIdentifier)));
    EXPECT_FALSE(copyJobDictionary(kXPCServiceIdentifier, paths()));
}

// Whatever umask the caller has, every folder the installer makes is root's
// alone; a folder on the way that others may change is refused.
TEST_F(HelperInstallerTest, FoldersAreRootsOnlyUnderAnyUmask) {
    // With a mask of 0 nothing is taken away from requested modes, so a folder made with 0777
    // would really end up as 0777. The mask belongs to the whole process and is inherited by the
    // installer, so it is put back before the assertion, which may leave the test.
    const mode_t callerMask = umask(0);
    AuthorizedRun run;
    const bool installed = bless(KAVRIN_BUNDLED_HELPER_PATH, run);
    umask(callerMask);
    ASSERT_TRUE(installed) << run.errorOutput;
    for (const char* folder :
         {"usr", "usr/local", "usr/local/libexec", "usr/local/libexec/PrivilegedHelperTools", "etc",
          "etc/kavrin", "etc/kavrin/jobs", "run", "run/kavrin-jobs"}) {
        EXPECT_EQ(modeOf(root / folder), 0755u) << folder;
    }
    EXPECT_EQ(modeOf(paths().installedHelper(kXPCServiceIdentifier)), 0755u);
    EXPECT_EQ(modeOf(paths().jobFile(kXPCServiceIdentifier)), 0644u);
    stopDetachedHelper(paths().pidFile(kXPCServiceIdentifier),
                       paths().installedHelper(kXPCServiceIdentifier));

    // The helper from the first install is removed so that the last check can show that the
    // refused run did not put one there.
    fs::remove(paths().installedHelper(kXPCServiceIdentifier));
    fs::permissions(root / "usr/local", fs::perms(0777));
    AuthorizedRun refused;
    EXPECT_FALSE(bless(KAVRIN_BUNDLED_HELPER_PATH, refused));
    EXPECT_NE(refused.errorOutput.find("usr/local may be changed by others than root"),
              std::string::npos)
        << refused.errorOutput;
    EXPECT_FALSE(fs::exists(paths().installedHelper(kXPCServiceIdentifier)));
}
