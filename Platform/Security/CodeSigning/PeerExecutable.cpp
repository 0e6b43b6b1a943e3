#include "Platform/Security/CodeSigning/PeerExecutable.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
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

bool readWhole(int fd, const FileIdentity& identity, std::string& bytes, const std::string& name,
               std::string& error) {
    bytes.resize(static_cast<std::size_t>(identity.size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got =
            pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            error = systemError(name);
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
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
    peer.executable_ = ::open(link.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    char target[PATH_MAX];
    const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    if (peer.executable_ < 0 || length <= 0) {
        error = systemError(link);
        return false;
    }
    peer.path_.assign(target, static_cast<std::size_t>(length));
    const std::string signaturePath = peer.path_ + ".sig";
    // Beside any program a user may put a FIFO or a link to a device node.
    peer.signature_ =
        ::open(signaturePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY);
    if (peer.signature_ < 0) {
        error = systemError(signaturePath);
        return false;
    }
    return regularFile(peer.executable_, kMaxExecutableSize, peer.path_, peer.executableIdentity_,
                       error) &&
           regularFile(peer.signature_, kMaxSignatureSize, signaturePath, peer.signatureIdentity_,
                       error);
}

bool PeerExecutable::readBytes(std::string& executable, std::string& signature,
                               std::string& error) const {
    return readWhole(executable_, executableIdentity_, executable, path_, error) &&
           readWhole(signature_, signatureIdentity_, signature, path_ + ".sig", error);
}
