/*
 * Runs small shell scripts through ChildProcess and checks its launch, output, exit and
 * termination behaviour. Each test writes a script into the fixture's folder, launches it with
 * that folder as working directory, and steers by waitForOutput, which ends in Found or Exited.
 * Tests that start a child finish by checking that this process has no children left, so a child
 * leaked by one test would also fail later ones in the same process.
 */
#include "Helper/Utils/ChildProcess.h"

#include "tests/Helper/Utils/RootOwnedFolder.h"

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/wait.h>

namespace {

// No child of this test process is left unreaped.
void expectNoChildLeft() {
    errno = 0;
    // With WNOHANG, waitpid gives 0 for a child still running and a pid for one that had ended
    // unreaped; only -1 with ECHILD means there are no children at all. Clearing errno first keeps
    // an old ECHILD from passing the check.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

class ChildProcessTest : public ::testing::Test {
protected:
    std::string script(const std::string& name, const std::string& body) {
        return folder_.write(name, "#!/bin/sh\n" + body, 0755);
    }

    // As a fixture member it outlives the ChildProcess objects local to the test bodies, so the
    // script and working folder exist until those are destroyed.
    RootOwnedFolder folder_;
};

TEST_F(ChildProcessTest, CollectsOutputAndFindsANeedleSplitAcrossChunks) {
    // The second half is written only once the first has been seen.
    const std::string program = script("split", "printf 'Initialization Seq'\n"
                                                "while [ ! -e go ]; do sleep 0.01; done\n"
                                                "printf 'uence Completed\\n'\n"
                                                "exec sleep 30\n");
    ChildProcess child(program, {}, folder_.path());
    // Guards chunks, so that the handler may run on another thread than the checks.
    std::mutex chunksMutex;
    std::vector<std::string> chunks;
    child.setOutputHandler([&](const std::string& chunk) {
        std::lock_guard guard(chunksMutex);
        chunks.push_back(chunk);
    });
    std::string error;
    ASSERT_TRUE(child.launch(error)) << error;

    EXPECT_EQ(child.waitForOutput("Initialization Seq"), ChildProcess::Outcome::Found);
    // The script polls for "go" by relative name, which works because its working directory is
    // this folder.
    folder_.write("go", "", 0644);
    // The needle spans both writes, so it is found only if the search covers the joined output and
    // not each chunk alone.
    EXPECT_EQ(child.waitForOutput("Initialization Sequence Completed"),
              ChildProcess::Outcome::Found);
    // The exec turned the shell into a 30-second sleep, so the child is still alive here.
    EXPECT_TRUE(child.isRunning());

    child.terminate();
    EXPECT_FALSE(child.isRunning());
    expectNoChildLeft();
    std::lock_guard guard(chunksMutex);
    // The second half was written only after the first had been read, so the two cannot have
    // arrived as one chunk.
    EXPECT_GE(chunks.size(), 2u);
    std::string joined;
    for (const auto& chunk : chunks) {
        joined += chunk;
    }
    EXPECT_EQ(joined, child.output());
    EXPECT_EQ(joined, "Initialization Sequence Completed\n");
}

TEST_F(ChildProcessTest, ReportsAnEndedChildWithAllItsOutput) {
    const std::string program =
        script("fails", "echo 'AUTH: Received control message: AUTH_FAILED'\nexit 1\n");
    ChildProcess child(program, {}, folder_.path());
    std::string error;
    ASSERT_TRUE(child.launch(error)) << error;
    // The needle is never printed, so the wait ends through the child's exit; the output read
    // before that must still be there afterwards.
    EXPECT_EQ(child.waitForOutput("Initialization Sequence Completed"),
              ChildProcess::Outcome::Exited);
    EXPECT_FALSE(child.isRunning());
    EXPECT_NE(child.output().find("AUTH_FAILED"), std::string::npos);
    // Terminating a child that has already ended must return normally and leave nothing to reap.
    child.terminate();
    expectNoChildLeft();
}

TEST_F(ChildProcessTest, GivesTheChildOnlyItsArgumentsPipesAndFixedEnvironment) {
    ::setenv("KAVRIN_CORE_TEST_LEAK", "secret", 1);
    // A descriptor the helper opened without close-on-exec must not reach the child.
    const std::string leaked = folder_.write("leaked-file", "", 0600);
    // Stays open until the child has ended, so the descriptor could be inherited during the
    // launch.
    const int leakedFd = ::open(leaked.c_str(), O_RDONLY);
    ASSERT_GE(leakedFd, 0);

    // Prints one line per argument, then the environment, the physical working folder and the
    // shell's own descriptors ($$ is the shell's pid, not that of ls).
    const std::string program = script("report", "for argument in \"$@\"; do\n"
                                                 "  echo \"argument=$argument\"\n"
                                                 "done\n"
                                                 "/usr/bin/env\n"
                                                 "echo \"folder=$(/bin/pwd)\"\n"
                                                 "ls -l /proc/$$/fd\n");
    ChildProcess child(program, {"two words", "$HOME;rm -rf /", ""}, folder_.path());
    std::string error;
    ASSERT_TRUE(child.launch(error)) << error;
    // Waiting for text that never comes is a way to wait for the exit with all output collected.
    EXPECT_EQ(child.waitForOutput("never printed"), ChildProcess::Outcome::Exited);
    ::close(leakedFd);
    ::unsetenv("KAVRIN_CORE_TEST_LEAK");

    const std::string output = child.output();
    // The three arguments arrive unsplit and unexpanded: "two words" stays one, $HOME stays
    // literal, and the empty string still counts as an argument.
    EXPECT_NE(output.find("argument=two words\nargument=$HOME;rm -rf /\nargument=\n"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("PATH=/usr/sbin:/usr/bin:/sbin:/bin\n"), std::string::npos) << output;
    EXPECT_NE(output.find("LANG=C.UTF-8\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("KAVRIN_CORE_TEST_LEAK"), std::string::npos) << output;
    EXPECT_NE(output.find("folder=" + folder_.path() + "\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("leaked-file"), std::string::npos) << output;
    EXPECT_NE(output.find(" 0 -> pipe:"), std::string::npos) << output;
    EXPECT_NE(output.find(" 1 -> pipe:"), std::string::npos) << output;
}

TEST_F(ChildProcessTest, LaunchFailuresAreReportedAndLeaveNothingRunning) {
    const std::string program = script("fine", "exit 0\n");
    struct Case {
        const char* name;
        std::string program;
        std::string folder;
    } const cases[] = {
        {"missing program", folder_.path() + "/missing", folder_.path()},
        {"not executable", folder_.write("plain", "#!/bin/sh\n", 0644), folder_.path()},
        {"missing working folder", program, folder_.path() + "/missing-folder"},
    };
    // Each case breaks a different precondition: the file exists, it has an execute bit (root
    // needs one too), the working folder exists. The failure must come from launch itself, and a
    // later wait must return Exited instead of blocking.
    for (const auto& c : cases) {
        ChildProcess child(c.program, {}, c.folder);
        std::string error;
        EXPECT_FALSE(child.launch(error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_FALSE(child.isRunning()) << c.name;
        EXPECT_EQ(child.waitForOutput("anything"), ChildProcess::Outcome::Exited) << c.name;
    }
    expectNoChildLeft();
}

TEST_F(ChildProcessTest, TerminateEndsAChildThatIgnoresSigterm) {
    // The shell's own child keeps the output pipe open after the shell is killed.
    const std::string program = script("stubborn", "trap '' TERM\n"
                                                   "echo ready\n"
                                                   "while true; do sleep 1; done\n");
    ChildProcess child(program, {}, folder_.path());
    std::string error;
    ASSERT_TRUE(child.launch(error)) << error;
    // Seeing "ready" proves that the trap is set; terminating earlier could end the shell by plain
    // SIGTERM and miss the case.
    ASSERT_EQ(child.waitForOutput("ready"), ChildProcess::Outcome::Found);
    child.terminate();
    EXPECT_FALSE(child.isRunning());
    expectNoChildLeft();
}

TEST_F(ChildProcessTest, DroppingTheObjectEndsTheChild) {
    // exec keeps the pid, so the number echoed by the shell is also that of the sleep.
    const std::string program = script("sleeper", "echo $$\nexec sleep 30\n");
    pid_t pid = 0;
    {
        ChildProcess child(program, {}, folder_.path());
        std::string error;
        ASSERT_TRUE(child.launch(error)) << error;
        // The newline shows that the whole number has arrived; without it, "1234" could be read as
        // "12".
        ASSERT_EQ(child.waitForOutput("\n"), ChildProcess::Outcome::Found);
        pid = std::stoi(child.output());
    }
    // Signal 0 only probes. An unreaped zombie would still accept it, so ESRCH means the child was
    // both ended and reaped.
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    expectNoChildLeft();
}

} // namespace
