/*
 * Hashes what ElfLoadLayout reports of an executable in a fixed order: the masked ELF header, the
 * program headers, then the segment ranges in program-header order. The other two entry points
 * only supply a reader, over memory or over a descriptor, to the first overload, so equal bytes
 * give equal digests either way.
 */
#include "Platform/Security/CodeSigning/CodeDigest.h"

#include "Platform/Security/CodeSigning/Sha256.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// The most that is read at once, so memory use does not grow with the segment: one of 150 KiB is
// hashed as 64, 64 and 22 KiB.
constexpr std::uint64_t kPieceSize = 64 * 1024;

} // namespace

std::optional<std::string> codeDigest(std::uint64_t fileSize, const ReadAt& readAt,
                                      std::string& error) {
    const auto layout = ElfLoadLayout::read(fileSize, readAt, error);
    if (!layout) {
        return std::nullopt;
    }
    Sha256 hash;
    hash.add(layout->header());
    hash.add(layout->programHeaders());
    std::string piece(kPieceSize, '\0');
    // Ranges that overlap are hashed once for each program header that names them.
    for (const FileRange& segment : layout->segments()) {
        for (std::uint64_t done = 0; done < segment.length;) {
            const std::uint64_t offset = segment.offset + done;
            const std::span<char> bytes(piece.data(), std::min(kPieceSize, segment.length - done));
            if (!readAt(offset, bytes)) {
                error = "cannot read a segment";
                return std::nullopt;
            }
            // The first segment usually holds the ELF header itself.
            ElfLoadLayout::maskSectionFields(offset, bytes);
            hash.add(std::string_view(bytes.data(), bytes.size()));
            done += bytes.size();
        }
    }
    std::string digest = hash.finishHex();
    if (digest.empty()) {
        error = "cannot compute SHA-256";
        return std::nullopt;
    }
    return digest;
}

std::optional<std::string> codeDigest(std::string_view file, std::string& error) {
    return codeDigest(file.size(), readAtBytes(file), error);
}

std::optional<std::string> codeDigestOfFile(int fd, std::uint64_t fileSize, std::string& error) {
    // Keeps the errno of a failed read until the general message is set; it stays 0 when the
    // failure was in the layout instead.
    int readError = 0;
    auto digest = codeDigest(
        fileSize,
        [fd, &readError](std::uint64_t offset, std::span<char> into) {
            std::size_t done = 0;
            // pread() may return fewer bytes than asked for, so it is repeated until the span is
            // full.
            while (done < into.size()) {
                const ssize_t got = pread(fd, into.data() + done, into.size() - done,
                                          static_cast<off_t>(offset + done));
                if (got < 0 && errno == EINTR) {
                    continue;
                }
                // A result of 0 means that the file ended before `fileSize`; it sets no errno, so
                // EIO stands in.
                if (got <= 0) {
                    readError = got < 0 ? errno : EIO;
                    return false;
                }
                done += static_cast<std::size_t>(got);
            }
            return true;
        },
        error);
    if (!digest && readError != 0) {
        error += std::string(": ") + std::strerror(readError);
    }
    return digest;
}
