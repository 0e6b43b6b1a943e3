/*
 * Works out which bytes of an ELF file its segments take up, testing each range against the file
 * size before it is read or recorded. read() checks the header, masks the section fields in the
 * stored copy, then turns every program header into a FileRange through segmentRange(). covers()
 * answers from those ranges later. maskSectionFields() is public so that a caller reading segment
 * bytes can blank the same header fields there.
 */
#include "Platform/Security/CodeSigning/ElfLoadLayout.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <elf.h>

namespace {

// The kernel refuses larger program header tables.
constexpr std::uint64_t kMaxProgramHeadersSize = 64 * 1024;
// The granularity the kernel maps segments with on this platform.
constexpr std::uint64_t kPageSize = 4096;

struct MaskedField {
    std::uint64_t offset;
    std::uint64_t size;
};
// In the 64-byte header these are bytes 40 to 47 and 58 to 63; e_phnum, just before the second
// run, stays as it is because loading depends on it.
constexpr MaskedField kSectionFields[] = {
    {offsetof(Elf64_Ehdr, e_shoff), sizeof(Elf64_Off)},
    {offsetof(Elf64_Ehdr, e_shentsize), 3 * sizeof(Elf64_Half)}, // and e_shnum, e_shstrndx
};

// Subtracts instead of adding, so that huge values cannot wrap: offset 2^64 - 1 and length 2 would
// add up to 1, but here the first test already fails.
bool inside(std::uint64_t fileSize, std::uint64_t offset, std::uint64_t length) {
    return offset <= fileSize && length <= fileSize - offset;
}

bool readBytes(const ReadAt& readAt, std::uint64_t offset, std::uint64_t length,
               std::string& bytes) {
    // Allocates the whole length at once, so callers bound it first; read() does so with inside()
    // and headerUnderstood().
    bytes.assign(static_cast<std::size_t>(length), '\0');
    return readAt(offset, std::span<char>(bytes.data(), bytes.size()));
}

bool headerUnderstood(const Elf64_Ehdr& header, std::string& error) {
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
        header.e_ident[EI_VERSION] != EV_CURRENT) {
        error = "not a 64-bit little-endian ELF file";
        return false;
    }
    // ET_DYN stands for position-independent executables as well as shared objects.
    if (header.e_type != ET_EXEC && header.e_type != ET_DYN) {
        error = "not an ELF executable";
        return false;
    }
    // The exact entry size lets read() index the table as an array of Elf64_Phdr. At 56 bytes
    // each, the limit allows 1170 entries.
    if (header.e_ehsize != sizeof(Elf64_Ehdr) || header.e_phentsize != sizeof(Elf64_Phdr) ||
        header.e_phnum == 0 ||
        std::uint64_t{header.e_phnum} * sizeof(Elf64_Phdr) > kMaxProgramHeadersSize) {
        error = "malformed ELF header";
        return false;
    }
    return true;
}

// The file bytes that `segment` puts in memory; false when they are not all in the file.
bool segmentRange(const Elf64_Phdr& segment, std::uint64_t fileSize, FileRange& range,
                  std::string& error) {
    if (!inside(fileSize, segment.p_offset, segment.p_filesz)) {
        error = "a segment lies outside the file";
        return false;
    }
    // The reverse is normal: memory beyond the file bytes is zero-filled, as for uninitialised
    // data.
    if (segment.p_type == PT_LOAD && segment.p_filesz > segment.p_memsz) {
        error = "a segment loads fewer bytes than it holds";
        return false;
    }
    range = {segment.p_offset, segment.p_filesz};
    // Whole pages are mapped, so the file bytes around an executable segment become executable
    // with it and must be covered too. With offset 0x1100 and size 0x1f50 the segment ends at
    // 0x3050, and the range becomes 0x1000 to 0x4000, or to the end of the file if that comes
    // first.
    if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X) != 0 && segment.p_filesz > 0) {
        const std::uint64_t first = segment.p_offset / kPageSize * kPageSize;
        const std::uint64_t end = segment.p_offset + segment.p_filesz;
        // The outer remainder leaves an end that is already on a page boundary where it is,
        // instead of adding a full page.
        const std::uint64_t pagesEnd = end + (kPageSize - end % kPageSize) % kPageSize;
        range = {first, std::min(pagesEnd, fileSize) - first};
    }
    return true;
}

} // namespace

ReadAt readAtBytes(std::string_view file) {
    return [file](std::uint64_t offset, std::span<char> into) {
        if (!inside(file.size(), offset, into.size())) {
            return false;
        }
        std::memcpy(into.data(), file.data() + offset, into.size());
        return true;
    };
}

std::optional<ElfLoadLayout> ElfLoadLayout::read(std::uint64_t fileSize, const ReadAt& readAt,
                                                 std::string& error) {
    ElfLoadLayout layout;
    Elf64_Ehdr header{};
    if (!inside(fileSize, 0, sizeof header) ||
        !readBytes(readAt, 0, sizeof header, layout.header_)) {
        error = "not a 64-bit little-endian ELF file";
        return std::nullopt;
    }
    std::memcpy(&header, layout.header_.data(), sizeof header);
    if (!headerUnderstood(header, error)) {
        return std::nullopt;
    }
    // Only the stored copy is masked; `header` keeps the fields as they were read.
    maskSectionFields(0, std::span<char>(layout.header_.data(), layout.header_.size()));

    const std::uint64_t tableSize = std::uint64_t{header.e_phnum} * sizeof(Elf64_Phdr);
    if (!inside(fileSize, header.e_phoff, tableSize) ||
        !readBytes(readAt, header.e_phoff, tableSize, layout.programHeaders_)) {
        error = "the program headers lie outside the file";
        return std::nullopt;
    }
    bool loadable = false;
    std::uint64_t covered = 0;
    for (std::uint64_t index = 0; index < header.e_phnum; ++index) {
        Elf64_Phdr segment{};
        std::memcpy(&segment, layout.programHeaders_.data() + index * sizeof segment,
                    sizeof segment);
        loadable = loadable || segment.p_type == PT_LOAD;
        FileRange range;
        if (!segmentRange(segment, fileSize, range, error)) {
            return std::nullopt;
        }
        // Such a segment has nothing to hash, but a PT_LOAD one has already counted as loadable
        // above.
        if (range.length == 0) {
            continue;
        }
        // Ranges are counted even where they overlap, since codeDigest() reads each of them in
        // full; the limit therefore bounds its work and not just the file's size.
        covered += range.length;
        if (covered > kMaxCoveredBytes) {
            error = "the segments are too large";
            return std::nullopt;
        }
        layout.segments_.push_back(range);
    }
    if (!loadable) {
        error = "no loadable segment";
        return std::nullopt;
    }
    return layout;
}

// The bytes must fit into a single range: a stretch across two adjoining segments does not count.
// The first comparison keeps the subtraction from wrapping.
bool ElfLoadLayout::covers(std::uint64_t offset, std::uint64_t length) const {
    return std::any_of(segments_.begin(), segments_.end(), [&](const FileRange& segment) {
        return offset >= segment.offset && inside(segment.length, offset - segment.offset, length);
    });
}

// Clips each field to the window that `bytes` represents. For 100 bytes read at offset 60, only
// header bytes 60 to 63 fall inside, so the first four bytes of the span are zeroed; a window
// starting at 64 or later is left unchanged.
void ElfLoadLayout::maskSectionFields(std::uint64_t offset, std::span<char> bytes) {
    for (const MaskedField& field : kSectionFields) {
        const std::uint64_t first = std::max(field.offset, offset);
        const std::uint64_t end = std::min(field.offset + field.size, offset + bytes.size());
        if (first < end) {
            std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(first - offset),
                      bytes.begin() + static_cast<std::ptrdiff_t>(end - offset), '\0');
        }
    }
}
