/*
 * Decides from the mount table whether an open file lies on a local file system, and opens it for
 * reading only then. localStatus() asks statx() for the file's mount id, mountType() finds that
 * id's file system type in mountinfo, and isRemoteType() judges the type. Whatever cannot be
 * determined counts as a refusal. The check comes before the open because opening is what could
 * reach a remote server.
 */
#include "Platform/Files/LocalFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// File systems whose content comes from a process or a server.
bool isRemoteType(const std::string& type) {
    static const char* const kRemote[] = {"nfs",    "nfs4",     "cifs",     "smb3",     "smbfs",
                                          "9p",     "ceph",     "afs",      "coda",     "ncpfs",
                                          "lustre", "virtiofs", "orangefs", "glusterfs"};
    // The prefix covers "fuse", "fuseblk" and subtypes such as "fuse.sshfs".
    if (type.rfind("fuse", 0) == 0) {
        return true;
    }
    for (const char* remote : kRemote) {
        if (type == remote) {
            return true;
        }
    }
    return false;
}

// The type of mount `mountId` in the mount table of `pid`'s namespace.
bool mountType(std::uint64_t mountId, pid_t pid, std::string& type) {
    const std::string table =
        pid > 0 ? "/proc/" + std::to_string(pid) + "/mountinfo" : "/proc/self/mountinfo";
    std::ifstream in(table);
    std::string line;
    // The trailing space makes the match exact: mount 12 must not match a line that starts with
    // "123 ".
    const std::string id = std::to_string(mountId) + " ";
    while (std::getline(in, line)) {
        if (line.rfind(id, 0) != 0) {
            continue;
        }
        // The number of optional fields before " - " varies, so the type is found by this
        // separator and not by counting. In "36 35 98:0 / /mnt rw shared:1 - ext4 /dev/sda1 rw"
        // the first word after it is ext4.
        const auto separator = line.find(" - ");
        if (separator == std::string::npos) {
            return false;
        }
        std::istringstream(line.substr(separator + 3)) >> type;
        return !type.empty();
    }
    return false;
}

} // namespace

namespace {

// DONT_SYNC: FUSE answers from its cache instead of asking its server.
bool localStatus(int descriptor, pid_t mountNamespaceOf, const std::string& name,
                 struct statx& info, std::string& error) {
    // The empty path with AT_EMPTY_PATH asks about the descriptor itself, so no name is looked up
    // again. A kernel that does not fill in the mount id is treated as a failure.
    if (statx(descriptor, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_MNT_ID | STATX_TYPE,
              &info) != 0 ||
        (info.stx_mask & STATX_MNT_ID) == 0) {
        error = name + ": cannot tell its mount: " + std::strerror(errno);
        return false;
    }
    std::string type;
    if (!mountType(info.stx_mnt_id, mountNamespaceOf, type)) {
        error = name + ": its mount is not in the mount table";
        return false;
    }
    if (isRemoteType(type)) {
        error = name + ": lies on a " + type + " file system";
        return false;
    }
    return true;
}

} // namespace

bool isOnLocalFileSystem(int descriptor, pid_t mountNamespaceOf, const std::string& name,
                         std::string& error) {
    struct statx info {};
    return localStatus(descriptor, mountNamespaceOf, name, info, error);
}

int openLocalForReading(int pathDescriptor, pid_t mountNamespaceOf, const std::string& name,
                        std::string& error) {
    struct statx info {};
    if (!localStatus(pathDescriptor, mountNamespaceOf, name, info, error)) {
        return -1;
    }
    // Opening a FIFO or a device to read it could block or act.
    if (!S_ISREG(info.stx_mode)) {
        error = name + " is not a regular file";
        return -1;
    }
    // Reopening through /proc reaches the very file the O_PATH descriptor holds, even if its name
    // now leads elsewhere.
    const std::string self = "/proc/self/fd/" + std::to_string(pathDescriptor);
    const int fd = ::open(self.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = name + ": " + std::strerror(errno);
    }
    // The new descriptor is the caller's to close; `pathDescriptor` stays open.
    return fd;
}
