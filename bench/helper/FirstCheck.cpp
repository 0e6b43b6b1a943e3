/*
 * Times the client check on a freshly copied executable, beside a hash of the same whole file. The
 * requirement comes from the helper's own Info.plist section, and the listener sits in a test
 * folder. Each round copies the application, hashes the copy, starts it as a connected but stopped
 * client and times the check on that connection. Medians and per-round ratios are printed once all
 * rounds have passed; a refused round ends the run with false.
 */
#include "bench/helper/FirstCheck.h"

#include "Platform/Security/CodeSigning/AuthorizedClients.h"
#include "Platform/Security/CodeSigning/ElfLoadLayout.h"
#include "Platform/Security/CodeSigning/ExecutableSection.h"
#include "Platform/Security/CodeSigning/PeerCodeCheck.h"
#include "Platform/Security/CodeSigning/Sha256.h"
#include "Platform/Xpc/XpcSocketIO.h"
#include "SigningTrustAnchor.h"
#include "bench/support/RoundStats.h"
#include "tests/support/files/TestFolder.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 9;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A process connected to `listener` that runs `executable`, held stopped
// before its first instruction; killed when this goes.
class StoppedClient {
public:
    StoppedClient(int listener, const sockaddr_un& address, const fs::path& executable) {
        pid_ = fork();
        if (pid_ == 0) {
            // Opened without SOCK_CLOEXEC, so the connection outlives execl and the new program
            // holds it.
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            // Connecting comes before execl: the socket's peer credentials carry this pid, which
            // the new program keeps. After PTRACE_TRACEME, a successful execl stops the child with
            // SIGTRAP.
            if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0) {
                execl(executable.c_str(), executable.c_str(), static_cast<char*>(nullptr));
            }
            // _exit leaves out the exit handlers and the buffered output that the child copied
            // from its parent.
            _exit(127);
        }
        socket_ = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        int status = 0;
        // waitpid reports a traced child's stop without WUNTRACED; WIFSTOPPED tells that stop from
        // the exit with 127 after a failed connect or execl.
        stopped_ =
            pid_ > 0 && socket_ >= 0 && waitpid(pid_, &status, 0) == pid_ && WIFSTOPPED(status);
    }
    ~StoppedClient() {
        if (pid_ > 0) {
            // SIGKILL ends even a child in a trace stop, and the wait collects it so that no
            // zombie stays behind between rounds.
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (socket_ >= 0) {
            close(socket_);
        }
    }
    // A copy would kill the same pid and close the same socket a second time.
    StoppedClient(const StoppedClient&) = delete;
    StoppedClient& operator=(const StoppedClient&) = delete;

    bool stopped() const { return stopped_; }
    int socket() const { return socket_; }

private:
    pid_t pid_ = -1;
    int socket_ = -1;
    bool stopped_ = false;
};

// What the check did before: the SHA-256 of every byte of the file.
double wholeFileHashMilliseconds(const fs::path& file) {
    const auto start = Clock::now();
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    Sha256 hash;
    std::string piece(64 * 1024, '\0');
    for (ssize_t got; (got = read(fd, piece.data(), piece.size())) > 0;) {
        hash.add(std::string_view(piece.data(), static_cast<std::size_t>(got)));
    }
    close(fd);
    const bool hashed = !hash.finishHex().empty();
    // The caller takes a negative time as a failed round.
    return hashed ? millisecondsSince(start) : -1;
}

// Adds up the file ranges that the ELF layout names as segments, for the printed size; 0 when the
// layout cannot be read.
std::uint64_t loadedBytes(const fs::path& file) {
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    const ReadAt readAt = [fd](std::uint64_t offset, std::span<char> into) {
        // A short read counts as a failure, so the layout is not built from a partly filled
        // buffer.
        return pread(fd, into.data(), into.size(), static_cast<off_t>(offset)) ==
               static_cast<ssize_t>(into.size());
    };
    std::string error;
    const auto layout = ElfLoadLayout::read(fs::file_size(file), readAt, error);
    close(fd);
    std::uint64_t total = 0;
    for (const FileRange& segment : layout ? layout->segments() : std::vector<FileRange>{}) {
        total += segment.length;
    }
    return total;
}

} // namespace

bool printFirstCheckOfTheApplication() {
    std::string error;
    const auto infoPlist =
        readExecutableSection(KAVRIN_HELPER_EXECUTABLE, kInfoPlistSection, error);
    // The second step runs only if the first gave a section, so the error printed below belongs to
    // the step that failed.
    const auto requirement =
        infoPlist ? authorizedClientRequirement(*infoPlist, error) : std::nullopt;
    if (!requirement) {
        std::fprintf(stderr, "the helper's requirement: %s\n", error.c_str());
        return false;
    }
    const TestFolder folder;
    const fs::path socketPath = folder.path() / "check";
    sockaddr_un address{};
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (!xpcsocket::unixAddress(socketPath, address) ||
        bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 1) != 0) {
        std::fprintf(stderr, "cannot listen on %s\n", socketPath.c_str());
        return false;
    }
    std::vector<double> check;
    std::vector<double> wholeFile;
    std::vector<double> ratios;
    for (int round = 0; round < kRounds; ++round) {
        // A new file each round: the check's cache knows it by its identity.
        const fs::path copy = folder.path() / ("Kavrin-" + std::to_string(round));
        fs::copy_file(KAVRIN_APP_EXECUTABLE, copy);
        fs::copy_file(std::string(KAVRIN_APP_EXECUTABLE) + ".sig", copy.string() + ".sig");
        // Hashed before the clock starts, so the copy has just been read in full and the timed
        // check mostly finds its pages in the page cache.
        const double floor = wholeFileHashMilliseconds(copy);
        StoppedClient client(listener, address, copy);
        // Started after the client is connected and stopped, which keeps fork, connect and execl
        // out of the figure.
        const auto start = Clock::now();
        PeerProcess peer;
        std::string reason;
        const bool served =
            client.stopped() && PeerProcess::open(client.socket(), peer, reason) &&
            peerSatisfiesRequirement(peer, *requirement, kSigningTrustAnchor, reason);
        const double checked = millisecondsSince(start);
        if (!served || floor < 0) {
            std::fprintf(stderr, "the application was refused: %s\n", reason.c_str());
            close(listener);
            return false;
        }
        check.push_back(checked);
        wholeFile.push_back(floor);
        // Both times come from the same copy and round, so a slow spell of the machine weighs on
        // both: 2 ms against 8 ms gives 0.25.
        ratios.push_back(checked / floor);
    }
    close(listener);
    std::printf("first check of a never-seen application (%.1f MB file, %.2f MB loaded): "
                "%.2f ms; whole-file SHA-256 of it (the check before) %.2f ms (medians)\n",
                static_cast<double>(fs::file_size(KAVRIN_APP_EXECUTABLE)) / 1e6,
                static_cast<double>(loadedBytes(KAVRIN_APP_EXECUTABLE)) / 1e6, median(check),
                median(wholeFile));
    printRatios("first check / whole-file SHA-256", ratios);
    return true;
}
