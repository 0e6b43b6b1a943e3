// kavrin_code_digest <executable>: prints the executable's codeDigest(), what
// the build signs; exits 1 with the reason for anything else.
#include "Platform/Security/CodeSigning/CodeDigest.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
    // Wrong usage has its own status 2, apart from status 1 for a file that cannot be digested.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s executable\n", argv[0]);
        return 2;
    }
    const int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
    struct stat info {};
    // For a regular file st_size is the length of the content, which codeDigestOfFile() relies on
    // for its bounds.
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fprintf(stderr, "%s: not a readable regular file\n", argv[1]);
        return 1;
    }
    std::string error;
    const auto digest = codeDigestOfFile(fd, static_cast<std::uint64_t>(info.st_size), error);
    close(fd);
    // Standard output stays empty on failure, so a build step capturing it never takes a message
    // for a digest.
    if (!digest) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::printf("%s\n", digest->c_str());
    return 0;
}
