/*
 * Runs small shell scripts as child processes and checks their launch, output, waiting and end. A
 * reader thread collects the output while the test waits for a needle, for the child's exit or for
 * a time limit, and the outcome says which came first. Scripts print a marker before the test acts
 * on them, so no step relies on a guessed delay. Nearly every test ends by checking that no child
 * is left, which means that each one was also reaped and not just killed.
 */
#include "Platform/Process/ChildProcess.h"

#include "tests/Platform/Process/ScriptsTest.h"
#include "tests/support/threads/ThreadLimit.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// glibc 2.36 declares these without C linkage.
extern "C" {
#include <sys/pidfd.h>
}

namespace {

// Far beyond what any of these children takes; only a fault reaches it.
constexpr auto kLimit = std::chrono::seconds(30);

using ChildProcessTest = ScriptsTest;

TEST_F(ChildProcessTest, CollectsOutputAndFindsANeedleSplitAcrossChunks) {
    // The second half is written only once the first has been seen.
    const std::string program = script("split", "printf 'Initialization Seq'\n"
                                                "while [ ! -e go ]; do sleep 0.01; done\n"
                                                "printf 'uence Completed\\n'\n"
                                                "exec sleep 30\n");
    ChildProcess child(program, {}, folder_.path());
    // The handler runs while the test thread goes on, so the chunks need a lock of their own.
    std::mutex chunksMutex;
    std::vector<std::string> chunks;
    child.setOutputHandler([&](const std::string& chunk) {
        std::lock_guard guard(chunksMutex);
        chunks.push_back(chunk);
    });
    std::string error;
    ASSERT_TRUE(child.launch(error)) << error;

    EXPECT_EQ(child.waitForOutput("Initialization Seq", kLimit), ChildProcess::Outcome::Found);
    // The child's working folder is folder_, so this file is the one its loop waits for.
    folder_.write("go", "", 0644);
    // The needle lies across two writes, "Initialization Seq" and "uence Completed", so it is
    // found only if the search covers the joined output and not each chunk alone.
    EXPECT_EQ(child.waitForOutput("Initialization Sequence Completed", kLimit),
              ChildProcess::Outcome::Found);
    EXPECT_TRUE(child.isRunning());

    child.terminate();
    EXPECT_FALSE(child.isRunning());
    expectNoChildLeft();
    std::lock_guard guard(chunksMutex);
    // At least two, since the second half was written after the first had been found; the pipe may
    // split the text further.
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
    // The needle never comes, so the child's end has to finish the wait long before the limit.
    EXPECT_EQ(child.waitForOutput("Initialization Sequence Completed", kLimit),
              ChildProcess::Outcome::Exited);
    EXPECT_FALSE(child.isRunning());
    EXPECT_NE(child.output().find("AUTH_FAILED"), std::string::npos);
    // Terminating a child that has already ended must do no harm.
    child.terminate();
    expectNoChildLeft();
}

TEST_F(ChildProcessTest, GivesTheChildOnlyItsArgumentsPipesAndFixedEnvironment) {
    ::setenv("KAVRIN_CORE_TEST_LEAK", "secret", 1);
    // A descriptor the helper opened without close-on-exec must not reach the child.
    const std::string leaked = folder_.write("leaked-file", "", 0600);
    // Opened without O_CLOEXEC on purpose, so a plain exec would hand it on to the child.
    const int leakedFd = ::open(leaked.c_str(), O_RDONLY);
    ASSERT_GE(leakedFd, 0);

    const std::string program = script("report", "for argument in \"$@\"; do\n"
                                                 "  echo \"argument=$argument\"\n"
                                                 "done\n"
                                                 "/usr/bin/env\n"
                                                 "echo \"folder=$(/bin/pwd)\"\n"
                                                 "ls -l /proc/$$/fd\n");
    // A space, shell characters and an empty text: they come through unchanged only if no shell
    // splits or expands them on the way.
    ChildProcess child(program, {"two words", "$HOME;rm -rf /", ""}, folder_.path());
    std::string error;
    ASSERT_TRUE(child.launch(error)) << error;
    // Waiting for text that never appears lasts until the child has ended, so the output read
    // below is complete.
    EXPECT_EQ(child.waitForOutput("never printed", kLimit), ChildProcess::Outcome::Exited);
    ::close(leakedFd);
    ::unsetenv("KAVRIN_CORE_TEST_LEAK");

    const std::string output = child.output();
    EXPECT_NE(output.find("argument=two words\nargument=$HOME;rm -rf /\nargument=\n"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("PATH=/usr/sbin:/usr/bin:/sbin:/bin\n"), std::string::npos) << output;
    EXPECT_NE(output.find("LANG=C.UTF-8\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("KAVRIN_CORE_TEST_LEAK"), std::string::npos) << output;
    EXPECT_NE(output.find("folder=" + folder_.path() + "\n"), std::string::npos) << output;
    // The script's listing of its descriptors shows the file behind each one, so an inherited
    // descriptor would appear under this name.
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
    for (const auto& c : cases) {
        ChildProcess child(c.program, {}, c.folder);
        std::string error;
        EXPECT_FALSE(child.launch(error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_FALSE(child.isRunning()) << c.name;
        // With no child running the wait answers Exited, so a caller does not sit out the limit
        // after a failed launch.
        EXPECT_EQ(child.waitForOutput("anything", kLimit), ChildProcess::Outcome::Exited) << c.name;
    }
    expectNoChildLeft();
}

// The iterator holds a descriptor on the folder while it counts. That adds the same to each count,
// so two results can be compared.
std::size_t openDescriptorCount() {
    const std::filesystem::directory_iterator entries("/proc/self/fd");
    return static_cast<std::size_t>(std::distance(begin(entries), end(entries)));
}

TEST_F(ChildProcessTest, AReaderThatCannotStartIsALaunchFailureThatLeavesNothingOpen) {
    const std::string program = script("hello", "echo hello\n");
    ChildProcess child(program, {}, folder_.path());
    ThreadLimit limit(getpid());
    if (!limit.available()) {
        GTEST_SKIP() << "needs root and a pids cgroup hierarchy";
    }
    // Counted once the limit object exists, so whatever that holds open is part of both counts.
    const std::size_t descriptors = openDescriptorCount();
    ASSERT_TRUE(limit.capAtCurrent());
    std::string error;
    const bool launched = child.launch(error);
    // Lifted before the result is checked, so that the rest of the test can start threads and
    // processes again.
    ASSERT_TRUE(limit.lift());
    EXPECT_FALSE(launched);
    EXPECT_NE(error.find("reader thread"), std::string::npos) << error;
    EXPECT_FALSE(child.isRunning());
    // The same count as before means that the descriptors opened for the launch were closed again.
    EXPECT_EQ(openDescriptorCount(), descriptors);
    expectNoChildLeft();

    // Nothing of the failed launch stands in the way of the next one.
    error.clear();
    ASSERT_TRUE(child.launch(error)) << error;
    // The child prints and ends at once, so both Found and Exited are right here; only a time-out
    // would be wrong.
    EXPECT_NE(child.waitForOutput("hello", kLimit), ChildProcess::Outcome::TimedOut);
    EXPECT_NE(child.output().find("hello"), std::string::npos);
}

TEST_F(ChildProcessTest, TerminateEndsAChildThatIgnoresSigterm) {
    // The shell's own child keeps the output pipe open after the shell is killed.
    const std::string program = script("stubborn", "trap '' TERM\n"
                                                   "echo ready\n"
                                                   "while true; do sleep 1; done\n");
    ChildProcess child(program, {}, folder_.path());
    std::string error;
    ASSERT_TRUE(child.launch(error)) << error;
    // The script prints this after setting its trap, so SIGTERM is surely ignored by the time
    // terminate is called.
    ASSERT_EQ(child.waitForOutput("ready", kLimit), ChildProcess::Outcome::Found);
    // The child gets 50 ms to react to SIGTERM; as it ignores that, only a forced kill can end it.
    child.terminate(std::chrono::milliseconds(50));
    EXPECT_FALSE(child.isRunning());
    expectNoChildLeft();
}

TEST_F(ChildProcessTest, AWaitForOutputThatNeverComesEndsAtItsLimitWithTheChildRunning) {
    // With exec the sleep takes the shell's place, so there is a single process and the signal
    // reaches it directly.
    ChildProcess child(script("silent", "exec sleep 30\n"), {}, folder_.path());
    std::string error;
    ASSERT_TRUE(child.launch(error)) << error;
    EXPECT_EQ(child.waitForOutput("never printed", std::chrono::milliseconds(50)),
              ChildProcess::Outcome::TimedOut);
    EXPECT_TRUE(child.isRunning());
    child.terminate();
    expectNoChildLeft();
}

// The child outlives the thread that launched it: its parent-death signal is
// tied to the reader thread, not to the caller's.
TEST_F(ChildProcessTest, TheChildOutlivesTheThreadThatLaunchedIt) {
    ChildProcess child(script("sleeper", "echo ready\nexec sleep 30\n"), {}, folder_.path());
    std::thread launcher([&] {
        std::string error;
        // A failed ASSERT leaves only this lambda; the checks after the join still run.
        ASSERT_TRUE(child.launch(error)) << error;
        ASSERT_EQ(child.waitForOutput("ready", kLimit), ChildProcess::Outcome::Found);
    });
    launcher.join();
    // The launching thread is gone by now. Had the child been tied to it, the child would have
    // died and the wait would answer Exited instead of running out.
    EXPECT_EQ(child.waitForOutput("never printed", std::chrono::milliseconds(200)),
              ChildProcess::Outcome::TimedOut);
    child.terminate();
    expectNoChildLeft();
}

// A process that ends without stopping its child takes the child with it.
TEST_F(ChildProcessTest, TheChildEndsWithItsParent) {
    // It would outlast the wait below by far on its own.
    const std::string program = script("sleeper", "echo $$\nexec sleep 600\n");
    // Carries the sleeper's process id from the forked parent back to the test.
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t parent = ::fork();
    ASSERT_GE(parent, 0);
    if (parent == 0) {
        ::close(report[0]);
        // Never deleted, and _exit below runs no destructors, so nothing in the parent stops the
        // child; its end must come from the parent's death alone.
        auto* child = new ChildProcess(program, {}, folder_.path());
        std::string error;
        if (child->launch(error) &&
            child->waitForOutput("\n", kLimit) == ChildProcess::Outcome::Found) {
            const std::string pid = child->output();
            (void)!::write(report[1], pid.data(), pid.size());
        }
        ::_exit(0);
    }
    ::close(report[1]);
    char buffer[32] = {};
    // The test has closed its own write end, so a parent that dies without reporting gives a
    // length of 0 here. One byte stays unused, so the text ends in a zero for stoi.
    const ssize_t length = ::read(report[0], buffer, sizeof buffer - 1);
    ::close(report[0]);
    // Collects the parent first: from here on it is certainly dead and the sleeper ought to
    // follow.
    ASSERT_EQ(::waitpid(parent, nullptr, 0), parent);
    ASSERT_GT(length, 0);
    const pid_t grandchild = std::stoi(buffer);
    // The sleeper is not a child of the test, so waitpid cannot be used on it. A pidfd becomes
    // readable when its process ends, and keeps meaning that process even if the number is used
    // again.
    const int pidFd = ::pidfd_open(grandchild, 0);
    if (pidFd >= 0) { // gone already when it could not be opened
        pollfd ended{pidFd, POLLIN, 0};
        // Waits up to 30 s, well short of the 600 s the sleeper would take by itself.
        EXPECT_EQ(::poll(&ended, 1, 30000), 1) << "the child outlived its parent";
        ::pidfd_send_signal(pidFd, SIGKILL, nullptr, 0);
        ::close(pidFd);
    }
    expectNoChildLeft();
}

TEST_F(ChildProcessTest, DroppingTheObjectEndsTheChild) {
    const std::string program = script("sleeper", "echo $$\nexec sleep 30\n");
    // Declared outside the block, because it is needed after the object is gone.
    pid_t pid = 0;
    {
        ChildProcess child(program, {}, folder_.path());
        std::string error;
        ASSERT_TRUE(child.launch(error)) << error;
        ASSERT_EQ(child.waitForOutput("\n", kLimit), ChildProcess::Outcome::Found);
        pid = std::stoi(child.output());
    }
    // Signal 0 only asks whether the process exists. ESRCH also proves that it was reaped, since a
    // zombie would still be found.
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    expectNoChildLeft();
}

} // namespace
