#include "Platform/Security/CodeSigning/PeerExecutable.h"

#include "Platform/Files/LocalFile.h"
#include "Platform/Security/CodeSigning/CodeDigest.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr off_t kMaxExecutableSize = off_t{256} << 20;
constexpr off_t kMaxSignatureSize = 1 << 20;

std::string systemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// The identity of an open regular file of at most `limit` bytes.
bool regularFile(int fd, off_t limit, const std::string& name, FileIdentity& identity,
                 std::string& error) {
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > limit) {
        error = name + " is not a regular file of acceptable size";
        return false;
    }
    identity = FileIdentity::of(info);
    return true;
}

constexpr std::size_t kPieceSize = 64 * 1024;

// Reads the file's `identity.size` bytes a piece at a time, handing each to `take`.
bool readPieces(int fd, const FileIdentity& identity, const std::string& name,
                const std::function<void(std::string_view)>& take, std::string& error) {
    std::string piece(kPieceSize, '\0');
    const auto size = static_cast<std::uint64_t>(identity.size);
    std::uint64_t done = 0;
    while (done < size) {
        const std::size_t wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(kPieceSize, size - done));
        const ssize_t got = pread(fd, piece.data(), wanted, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            error = systemError(name);
            return false;
        }
        take(std::string_view(piece.data(), static_cast<std::size_t>(got)));
        done += static_cast<std::uint64_t>(got);
    }
    return true;
}

// Takes `path` without reading it, vets where it lies in the peer's mount
// table, and only then opens it for reading.
int openVetted(const std::string& path, int pathFlags, pid_t pid, const std::string& name,
               std::string& error) {
    const int handle = ::open(path.c_str(), pathFlags);
    if (handle < 0) {
        error = systemError(path);
        return -1;
    }
    const int fd = openLocalForReading(handle, pid, name, error);
    close(handle);
    return fd;
}

} // namespace

PeerExecutable::~PeerExecutable() {
    for (const int fd : {executable_, signature_}) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

bool PeerExecutable::open(const PeerProcess& process, PeerExecutable& peer, std::string& error) {
    peer.process_ = &process;
    const std::string link = "/proc/" + std::to_string(process.pid()) + "/exe";
    char target[PATH_MAX];
    const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0) {
        error = systemError(link);
        return false;
    }
    peer.path_.assign(target, static_cast<std::size_t>(length));
    const std::string signaturePath = peer.path_ + ".sig";
    // The program first: a signature beside one on FUSE is never looked up.
    // Beside any program a user may put a FIFO or a link to a device node.
    peer.executable_ = openVetted(link, O_PATH | O_CLOEXEC, process.pid(), peer.path_, error);
    if (peer.executable_ < 0) {
        return false;
    }
    // Looked up by path here, so in our own mount table.
    peer.signature_ =
        openVetted(signaturePath, O_PATH | O_CLOEXEC | O_NOFOLLOW, 0, signaturePath, error);
    return peer.signature_ >= 0 &&
           regularFile(peer.executable_, kMaxExecutableSize, peer.path_, peer.executableIdentity_,
                       error) &&
           regularFile(peer.signature_, kMaxSignatureSize, signaturePath, peer.signatureIdentity_,
                       error);
}

bool PeerExecutable::readSignature(std::string& signature, std::string& error) const {
    signature.clear();
    return readPieces(
        signature_, signatureIdentity_, path_ + ".sig",
        [&signature](std::string_view piece) { signature.append(piece); }, error);
}

bool PeerExecutable::executableDigest(std::string& digest, std::string& error) const {
    const auto code =
        codeDigestOfFile(executable_, static_cast<std::uint64_t>(executableIdentity_.size), error);
    if (!code) {
        error = path_ + ": " + error;
        return false;
    }
    digest = *code;
    return true;
}
