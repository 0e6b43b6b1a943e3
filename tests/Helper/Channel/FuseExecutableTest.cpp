// A client whose program lies on a FUSE file system is refused before the
// helper reads it: the FUSE server (ours) stalls every request of the helper,
// as a hostile one would, so a helper that asked it would hang there.
#include "tests/Helper/Channel/ChannelPeer.h"
#include "tests/Helper/Channel/ProbeRunner.h"
#include "tests/support/files/TestFiles.h"
#include "tests/support/files/TestFolder.h"
#include "tests/support/helper/HelperProcess.h"
#include "tests/support/process/ExecWords.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The FUSE server over `mountpoint`, stalling `stalled`, logging to `requests`.
class HungFuse {
public:
    HungFuse(const fs::path& mountpoint, pid_t stalled, const fs::path& requests,
             const std::vector<std::string>& files) {
        int output[2];
        if (pipe2(output, O_CLOEXEC) != 0) {
            return;
        }
        std::vector<std::string> words = {KAVRIN_HUNG_FUSE, mountpoint.string(),
                                          std::to_string(stalled), requests.string()};
        words.insert(words.end(), files.begin(), files.end());
        pid_ = fork();
        if (pid_ == 0) {
            dup2(output[1], STDOUT_FILENO);
            execWords(words);
        }
        close(output[1]);
        char printed[16] = {};
        mounted_ =
            read(output[0], printed, sizeof printed - 1) > 0 && std::string(printed) == "mounted\n";
        close(output[0]);
    }
    ~HungFuse() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

    bool mounted() const { return mounted_; }

private:
    pid_t pid_ = -1;
    bool mounted_ = false;
};

TEST(FuseExecutableTest, AClientRunFromFuseIsRefusedWithoutAskingItsServer) {
    if (geteuid() != 0 || !fs::exists("/dev/fuse")) {
        GTEST_SKIP() << "mounting a FUSE file system needs root and /dev/fuse";
    }
    HelperProcess helper;
    ASSERT_TRUE(helper.start());
    const TestFolder folder;
    const fs::path mountpoint = folder / "mnt";
    fs::create_directory(mountpoint);
    const std::string probe = std::string(KAVRIN_PROBE_DIR) + "/probe_signed";
    HungFuse fuse(mountpoint, helper.pid(), folder / "requests", {probe, probe + ".sig"});
    if (!fuse.mounted()) {
        GTEST_SKIP() << "FUSE cannot be mounted here";
    }

    const std::size_t mark = helper.lineCount();
    // Bounded only so that a helper stuck in the FUSE server fails the test.
    EXPECT_EQ(runProbe("timeout 20 " + (mountpoint / "probe_signed").string(), helper.socketPath(),
                       {versionRequest()}),
              "no reply\n");
    EXPECT_TRUE(helper.waitForLine("lies on a fuse.kavrintest file system", mark));
    EXPECT_EQ(readFile(folder / "requests"), "") << "opcodes the helper sent the FUSE server";
    // The helper still serves everyone else.
    ChannelPeer peer(helper.socketPath());
    EXPECT_TRUE(peer.ask(versionRequest()));
}

} // namespace
