/*
 * Runs small shell scripts as child programs and checks how their end, their inherited
 * surroundings and a failed start are reported. The fixture writes each script into its root-owned
 * folder, and a ChildImage built from the path is handed to either start function. runAndWait
 * returns a ProgramRun holding the outcome; startDetached gives back only a pid, or -1 and an
 * error text, so that test has to inspect and end the process itself.
 */
#include "Platform/Process/ProgramRun.h"

#include "tests/Platform/Process/ScriptsTest.h"

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

// glibc 2.36 declares these without C linkage.
extern "C" {
#include <sys/pidfd.h>
}

namespace {

using ProgramRunTest = ScriptsTest;

TEST_F(ProgramRunTest, TellsAnExitCodeFromAKillingSignal) {
    struct Case {
        const char* body;
        bool exited;
        int exitCode;
        int signal;
        const char* description;
    } const cases[] = {
        {"exit 0\n", true, 0, 0, "exited with status 0"},
        {"exit 3\n", true, 3, 0, "exited with status 3"},
        {"kill -KILL $$\n", false, 0, SIGKILL, "was killed by signal 9 (Killed)"},
        {"kill -TERM $$\n", false, 0, SIGTERM, "was killed by signal 15 (Terminated)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const ChildImage image(script("ends", c.body), {}, "");
        const ProgramRun run = runAndWait(image, false);
        EXPECT_TRUE(run.startError.empty()) << run.startError;
        EXPECT_EQ(run.exited, c.exited);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.signal, c.signal);
        // A killed run also has exitCode 0, so the exit code alone cannot mean success: the
        // SIGKILL row expects exitCode 0 and succeeded() false.
        EXPECT_EQ(run.succeeded(), c.exited && c.exitCode == 0);
        EXPECT_EQ(run.describe("ends"), std::string("ends ") + c.description);
    }
}

TEST_F(ProgramRunTest, GivesOnlyTheFixedEnvironmentAndNoDescriptorOfOurs) {
    ::setenv("KAVRIN_PROCESS_TEST_LEAK", "secret", 1);
    // Opened without O_CLOEXEC, so a plain fork and exec would hand it on and the listing below
    // would show its name.
    const int leakedFd = ::open(folder_.write("leaked-file", "", 0600).c_str(), O_RDONLY);
    ASSERT_GE(leakedFd, 0);
    // $$ is the shell's own pid, so ls lists the descriptors the script was started with rather
    // than its own.
    const ChildImage image(script("report", "/usr/bin/env >&2\n"
                                            "ls -l /proc/$$/fd >&2\n"),
                           {}, "", {"EXTRA=passed on"});
    const ProgramRun run = runAndWait(image, true);
    ::close(leakedFd);
    ::unsetenv("KAVRIN_PROCESS_TEST_LEAK");

    EXPECT_TRUE(run.succeeded()) << run.describe("report");
    EXPECT_NE(run.errorOutput.find("PATH=/usr/sbin:/usr/bin:/sbin:/bin\n"), std::string::npos);
    EXPECT_NE(run.errorOutput.find("EXTRA=passed on\n"), std::string::npos);
    EXPECT_EQ(run.errorOutput.find("KAVRIN_PROCESS_TEST_LEAK"), std::string::npos);
    EXPECT_EQ(run.errorOutput.find("leaked-file"), std::string::npos) << run.errorOutput;
}

TEST_F(ProgramRunTest, AProgramThatCannotStartIsReportedAsSuch) {
    const ChildImage image(folder_.path() + "/missing", {}, "");
    const ProgramRun run = runAndWait(image, true);
    EXPECT_NE(run.startError.find("No such file or directory"), std::string::npos);
    EXPECT_FALSE(run.succeeded());
    std::string error;
    // The same image must fail here too, although no ProgramRun exists to carry the reason.
    EXPECT_EQ(startDetached(image, error), -1);
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

TEST_F(ProgramRunTest, ProgramsOnTheFixedPathAreFoundByName) {
    EXPECT_EQ(programOnFixedPath("sh"), "/usr/bin/sh");
    EXPECT_EQ(programOnFixedPath("/bin/true"), "/bin/true");
    EXPECT_EQ(programOnFixedPath("kavrin-no-such-program"), "");
}

// The detached program is nobody's child, in a session of its own, and keeps
// running after the start returns.
TEST_F(ProgramRunTest, ADetachedStartLeavesARunningProgramOfItsOwnSession) {
    // exec puts sleep in the shell's place under the same pid, so the kill below ends sleep itself
    // and leaves nothing behind.
    const ChildImage image(script("daemon", "exec sleep 600\n"), {}, "");
    std::string error;
    const pid_t pid = startDetached(image, error);
    ASSERT_GT(pid, 0) << error;
    // A process that is not our child can be reaped at any time and its pid reused; the pidfd
    // keeps the signal aimed at this one.
    const int pidFd = ::pidfd_open(pid, 0);
    ASSERT_GE(pidFd, 0) << "the detached program ended";
    EXPECT_EQ(::getsid(pid), pid);
    ::pidfd_send_signal(pidFd, SIGKILL, nullptr, 0);
    ::close(pidFd);
    // Had the program stayed a child of this process, waitpid would find it instead of failing
    // with ECHILD.
    expectNoChildLeft();
}

} // namespace
