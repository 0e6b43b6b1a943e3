#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Fills `into` with the file's bytes at `offset`; false when they cannot be read.
using ReadAt = std::function<bool(std::uint64_t offset, std::span<char> into)>;
// Reads from `file`, which must outlive the reader.
ReadAt readAtBytes(std::string_view file);

struct FileRange {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

// What of a 64-bit little-endian ELF executable the kernel and the dynamic
// loader read or map: the ELF header, the program headers and the file bytes
// of every segment, the whole pages of executable ones (the kernel maps a
// segment's last page whole). Stripping rewrites only what lies outside, and
// the header's section-table fields, which no loader reads.
class ElfLoadLayout {
public:
    // At most this many bytes are covered, overlaps counted again.
    static constexpr std::uint64_t kMaxCoveredBytes = std::uint64_t{256} << 20;

    // The layout of the file of `fileSize` bytes; nothing, with `error`, for
    // anything but an executable or shared object whose headers and segments
    // lie inside the file.
    static std::optional<ElfLoadLayout> read(std::uint64_t fileSize, const ReadAt& readAt,
                                             std::string& error);

    // The ELF header, its section-table fields zeroed.
    const std::string& header() const { return header_; }
    const std::string& programHeaders() const { return programHeaders_; }
    // In program-header order; segments without file bytes are left out.
    const std::vector<FileRange>& segments() const { return segments_; }

    // Whether the `length` bytes at `offset` lie inside one of segments().
    bool covers(std::uint64_t offset, std::uint64_t length) const;

    // Zeroes the header's section-table fields among `bytes`, read at `offset`.
    static void maskSectionFields(std::uint64_t offset, std::span<char> bytes);

private:
    std::string header_;
    std::string programHeaders_;
    std::vector<FileRange> segments_;
};
