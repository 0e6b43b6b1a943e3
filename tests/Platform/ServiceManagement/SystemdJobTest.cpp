/*
 * Runs HelperInstaller inside the test process on a temporary root and checks the systemd units it
 * writes and the systemctl commands it issues. The installer receives a callback in place of a
 * real command runner. That callback stores each command in the fixture and can fail a chosen one,
 * which makes both the order of steps and the handling of errors visible. The written units are
 * also given to systemd-analyze, which needs no running systemd.
 */
#include "ChannelSettings.h"
#include "Platform/Process/ProgramRun.h"
#include "Platform/ServiceManagement/HelperInstaller.h"
#include "Shared/Channel/ProductFolders.h"
#include "SigningTrustAnchor.h"
#include "tests/support/files/TestFiles.h"
#include "tests/support/files/TestFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

using Command = std::vector<std::string>;

// The installer on a root that has systemd, with systemctl recorded (and
// failed where asked) instead of run.
class SystemdJobTest : public testing::Test {
protected:
    SystemdJobTest() {
        // This folder is the usual sign that a system was booted with systemd, so its presence
        // under the root stands for a running one.
        fs::create_directories(folder / "run/systemd/system");
        fs::create_directories(paths.socketUnit(label).parent_path());
    }

    bool install(std::string& error, const std::string& failingVerb = "") {
        const HelperInstaller installer(
            kProductName, paths, "/run/kavrin", {}, kSigningTrustAnchor, kSigningCertificateCN,
            [this, failingVerb](const Command& command, std::string& commandError) {
                // Recorded before the failure is decided, so a failing command appears in the list
                // as well.
                commands.push_back(command);
                // Compares the word right after "systemctl". An empty failingVerb matches no
                // command. The enabling command has "--quiet" in that place, so "enable" would not
                // match it.
                if (command.at(1) == failingVerb) {
                    commandError = "systemctl exited with status 1";
                    return false;
                }
                return true;
            });
        return installer.install(kXPCServiceIdentifier, KAVRIN_BUNDLED_HELPER_PATH, getuid(),
                                 error);
    }

    static mode_t modeOf(const fs::path& file) {
        struct stat status {};
        ::stat(file.c_str(), &status);
        return status.st_mode & 07777;
    }

    TestFolder folder;
    // Needs folder to be constructed first, so the order of these members matters. The
    // constructor's body then uses paths and label.
    const HelperJobPaths paths{folder.path(), kHelperJobFolders};
    const std::string label = kXPCServiceIdentifier;
    std::vector<Command> commands;
};

} // namespace

TEST_F(SystemdJobTest, WritesBothUnitsThenReloadsStopsAnOlderHelperAndEnablesTheSocket) {
    std::string error;
    ASSERT_TRUE(install(error)) << error;
    // Comparing the whole list checks order and count together. Socket and service are stopped in
    // one command; a socket left listening could start the older helper again on the next
    // connection.
    EXPECT_EQ(commands, (std::vector<Command>{
                            {"systemctl", "daemon-reload"},
                            {"systemctl", "stop", label + ".socket", label + ".service"},
                            {"systemctl", "--quiet", "enable", "--now", label + ".socket"}}));

    const std::string socket = readFile(paths.socketUnit(label));
    const std::string service = readFile(paths.serviceUnit(label));
    // What systemctl shows for the helper's units.
    EXPECT_NE(socket.find("\nDescription=Kavrin privileged helper socket (" + label + ")\n"),
              std::string::npos)
        << socket;
    EXPECT_NE(service.find("\nDescription=Kavrin privileged helper (" + label + ")\n"),
              std::string::npos)
        << service;
    // The newlines on both sides make the search match a complete line, so a longer path that
    // merely begins the same way is not accepted.
    EXPECT_NE(socket.find("\nListenStream=/run/kavrin/" + label + "\n"), std::string::npos)
        << socket;
    EXPECT_NE(service.find("\nExecStart=" + paths.installedHelper(label).string() + "\n"),
              std::string::npos)
        << service;
    EXPECT_NE(service.find("\nRequires=" + label + ".socket\n"), std::string::npos) << service;
    EXPECT_EQ(modeOf(paths.socketUnit(label)), 0644u);
    EXPECT_EQ(modeOf(paths.serviceUnit(label)), 0644u);
    EXPECT_EQ(modeOf(paths.installedHelper(label)), 0755u);

    // systemd's own reading of the units, without systemd running.
    const ChildImage verify(
        "/usr/bin/systemd-analyze",
        {"verify", paths.socketUnit(label).string(), paths.serviceUnit(label).string()}, "");
    // Comes after the install because systemd-analyze also looks for the program named in
    // ExecStart.
    const ProgramRun run = runAndWait(verify, true);
    EXPECT_TRUE(run.succeeded()) << run.describe("systemd-analyze") << "\n" << run.errorOutput;
    // Warnings need not change the exit status, so the error output has to be empty too.
    EXPECT_EQ(run.errorOutput, "");
}

TEST_F(SystemdJobTest, AFailedStepIsReportedAndEndsTheSequence) {
    std::string error;
    EXPECT_FALSE(install(error, "stop"));
    EXPECT_EQ(error, "systemctl exited with status 1");
    // The two commands are the reload and the failed stop, so the socket was not enabled after the
    // failure.
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands.back().at(1), "stop");
}
