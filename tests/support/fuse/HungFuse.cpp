// hung-fuse <mountpoint> <stalled pid> <request log> <file>...: mounts (as
// root) a FUSE file system whose root folder holds the given files under their
// own names, read-only, and serves it over the kernel's protocol. Every request
// made by a thread of process <stalled pid> is written to <request log> and
// never answered, as a hostile server would stall a reader. Prints "mounted"
// once the mount exists; runs until SIGTERM, then unmounts.
#include <linux/fuse.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The position in `files` fixes the node number: files[0] is node 2, since node 1 is the root. The
// list is filled before the mount and must not change afterwards.
struct File {
    std::string name;
    std::string content;
};

std::vector<File> files;
int device = -1;

std::string contentOf(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The process a thread belongs to.
long processOf(unsigned thread) {
    // A request carries a thread id, so the Tgid line is needed to recognise every thread of the
    // stalled process.
    std::ifstream status("/proc/" + std::to_string(thread) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Tgid:", 0) == 0) {
            return std::stol(line.substr(5));
        }
    }
    // No such thread any more, or no readable status; -1 matches no real process, so the request
    // is served.
    return -1;
}

// `unique` ties the reply to its request, and the kernel expects the error negated: ENOENT (2)
// goes out as -2. Header and payload leave in one write because the device takes a whole reply at
// a time.
void reply(uint64_t unique, int error, const void* payload = nullptr, size_t size = 0) {
    fuse_out_header header{};
    header.len = static_cast<uint32_t>(sizeof header + size);
    header.error = -error;
    header.unique = unique;
    std::string out(reinterpret_cast<const char*>(&header), sizeof header);
    out.append(static_cast<const char*>(payload), size);
    (void)!write(device, out.data(), out.size());
}

// `node` must be the root or a number handed out by a lookup; there is no range check.
fuse_attr attributesOf(uint64_t node) {
    fuse_attr attr{};
    attr.ino = node;
    attr.nlink = 1;
    if (node == FUSE_ROOT_ID) {
        attr.mode = S_IFDIR | 0755;
        attr.nlink = 2;
    } else {
        const File& file = files[node - 2];
        attr.mode = S_IFREG | 0755;
        attr.size = file.content.size();
        // Counted in units of 512 bytes, rounded up: 1000 bytes give 2 blocks.
        attr.blocks = (attr.size + 511) / 512;
    }
    attr.blksize = 4096;
    return attr;
}

// `body` is what follows the header; its layout depends on the opcode.
void serve(const fuse_in_header& header, const char* body) {
    switch (header.opcode) {
    case FUSE_INIT: {
        const auto* in = reinterpret_cast<const fuse_init_in*>(body);
        fuse_init_out out{};
        out.major = FUSE_KERNEL_VERSION;
        out.minor = FUSE_KERNEL_MINOR_VERSION;
        out.max_readahead = in->max_readahead;
        out.max_write = 65536;
        out.time_gran = 1;
        reply(header.unique, 0, &out, sizeof out);
        return;
    }
    case FUSE_LOOKUP: {
        const std::string name = body;
        for (size_t i = 0; i < files.size(); ++i) {
            // Files exist only directly under the root. Of two files with the same name the first
            // is found.
            if (header.nodeid == FUSE_ROOT_ID && files[i].name == name) {
                fuse_entry_out out{};
                out.nodeid = i + 2;
                out.attr = attributesOf(out.nodeid);
                // The kernel may keep the name and attributes for an hour, so later accesses can
                // be met from its cache without a request arriving here.
                out.entry_valid = out.attr_valid = 3600;
                reply(header.unique, 0, &out, sizeof out);
                return;
            }
        }
        reply(header.unique, ENOENT);
        return;
    }
    case FUSE_GETATTR: {
        fuse_attr_out out{};
        out.attr = attributesOf(header.nodeid);
        out.attr_valid = 3600;
        reply(header.unique, 0, &out, sizeof out);
        return;
    }
    case FUSE_OPEN: {
        fuse_open_out out{};
        out.open_flags = FOPEN_KEEP_CACHE;
        reply(header.unique, 0, &out, sizeof out);
        return;
    }
    case FUSE_READ: {
        const auto* in = reinterpret_cast<const fuse_read_in*>(body);
        const std::string& content = files[header.nodeid - 2].content;
        // The offset is clamped first so that the subtraction below cannot wrap. With 100 bytes of
        // content, a read of 50 at 80 gives 20 bytes, and one at 150 gives none, which is end of
        // file.
        const size_t offset = std::min<size_t>(in->offset, content.size());
        const size_t size = std::min<size_t>(in->size, content.size() - offset);
        reply(header.unique, 0, content.data() + offset, size);
        return;
    }
    case FUSE_STATFS: {
        fuse_statfs_out out{};
        out.st.bsize = out.st.frsize = 4096;
        out.st.namelen = 255;
        reply(header.unique, 0, &out, sizeof out);
        return;
    }
    case FUSE_RELEASE:
    case FUSE_FLUSH:
        reply(header.unique, 0);
        return;
    // The kernel waits for no answer to these.
    case FUSE_FORGET:
    case FUSE_BATCH_FORGET:
    case FUSE_INTERRUPT:
        return;
    default:
        // Whatever else is asked, listing the root and writing included, is refused.
        reply(header.unique, ENOSYS);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s mountpoint stalled-pid request-log file...\n", argv[0]);
        return 2;
    }
    const char* mountpoint = argv[1];
    const long stalled = std::stol(argv[2]);
    std::ofstream log(argv[3], std::ios::app);
    for (int i = 4; i < argc; ++i) {
        // Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole argument is the
        // name.
        const std::string path = argv[i];
        files.push_back({path.substr(path.rfind('/') + 1), contentOf(argv[i])});
    }
    device = open("/dev/fuse", O_RDWR | O_CLOEXEC);
    const std::string options =
        "fd=" + std::to_string(device) + ",rootmode=40000,user_id=0,group_id=0,allow_other";
    if (device < 0 || mount("kavrin", mountpoint, "fuse.kavrintest", MS_NOSUID | MS_NODEV,
                            options.c_str()) != 0) {
        std::fprintf(stderr, "cannot mount: %s\n", std::strerror(errno));
        return 77;
    }
    // No restart: SIGTERM ends the wait for the next request.
    struct sigaction ending {};
    // An empty handler and not SIG_IGN: an ignored signal would not interrupt the read, and the
    // default action would end the program before it unmounts.
    ending.sa_handler = [](int) {
    };
    sigaction(SIGTERM, &ending, nullptr);
    std::printf("mounted\n");
    // Into a pipe the line would otherwise sit in the buffer, and whoever waits for it would hang.
    std::fflush(stdout);
    // Room for the largest write agreed in FUSE_INIT (65536) plus its headers; the kernel fails
    // reads into a buffer that is too small.
    std::vector<char> buffer(FUSE_MIN_READ_BUFFER + 65536 + 4096);
    for (;;) {
        const ssize_t got = read(device, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            break; // SIGTERM
        }
        if (got < static_cast<ssize_t>(sizeof(fuse_in_header))) {
            if (got < 0 && errno == ENODEV) {
                return 0; // unmounted
            }
            continue;
        }
        const auto* header = reinterpret_cast<const fuse_in_header*>(buffer.data());
        if (processOf(header->pid) == stalled) {
            // Going on without a reply leaves the caller waiting while other processes are still
            // served. endl flushes, so the log shows the request at once.
            log << header->opcode << std::endl;
            continue;
        }
        serve(*header, buffer.data() + sizeof(fuse_in_header));
    }
    // Detached lazily, since stalled requests may still keep the mount busy.
    umount2(mountpoint, MNT_DETACH);
    return 0;
}
