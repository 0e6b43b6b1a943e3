// The digest a code signature covers, on a minimal executable made here:
// what it covers, and every malformed header or segment it refuses.
#include "Platform/Security/CodeSigning/CodeDigest.h"

#include <cstring>
#include <elf.h>
#include <gtest/gtest.h>
#include <limits>

namespace {

// The header takes 64 bytes and the two program headers 56 each, 176 in all, which leaves 80 bytes
// of filler that a test can change without touching a header.
constexpr std::size_t kFileSize = 256;
constexpr std::size_t kSegmentOffset = sizeof(Elf64_Ehdr);

// A header and one loadable segment over the whole file; room for a second.
struct Executable {
    Elf64_Ehdr header{};
    Elf64_Phdr segment{};
    Elf64_Phdr second{};

    Executable() {
        std::memcpy(header.e_ident, ELFMAG, SELFMAG);
        header.e_ident[EI_CLASS] = ELFCLASS64;
        header.e_ident[EI_DATA] = ELFDATA2LSB;
        header.e_ident[EI_VERSION] = EV_CURRENT;
        header.e_type = ET_DYN;
        header.e_machine = EM_X86_64;
        header.e_version = EV_CURRENT;
        header.e_phoff = kSegmentOffset;
        header.e_ehsize = sizeof(Elf64_Ehdr);
        header.e_phentsize = sizeof(Elf64_Phdr);
        // The second program header is always written to the file but does not count until a case
        // raises this to 2.
        header.e_phnum = 1;
        segment.p_type = PT_LOAD;
        segment.p_flags = PF_R;
        // p_offset stays 0, so the segment spans bytes 0 to 255 and takes in the ELF header and
        // the program headers as well.
        segment.p_filesz = kFileSize;
        segment.p_memsz = kFileSize;
    }

    // Lays the file out as the header at 0, the segment at 64, the second program header at 120
    // and filler from 176 to the end.
    std::string bytes() const {
        std::string file(kFileSize, '\x90');
        std::memcpy(file.data(), &header, sizeof header);
        std::memcpy(file.data() + kSegmentOffset, &segment, sizeof segment);
        std::memcpy(file.data() + kSegmentOffset + sizeof segment, &second, sizeof second);
        return file;
    }
};

// Digests a file held in memory and drops the error text; a refusal shows as an empty optional.
std::optional<std::string> digestOf(const std::string& file) {
    std::string error;
    return codeDigest(file, error);
}

TEST(CodeDigestTest, CoversTheLoadedBytesAndNothingElse) {
    const std::string file = Executable().bytes();
    const auto digest = digestOf(file);
    ASSERT_TRUE(digest);
    EXPECT_EQ(digest->size(), 64u);

    std::string sectionTableMoved = file;
    // Both fields lie in the ELF header and so inside the loaded segment, yet the digest has to
    // stay the same: stripping rewrites them without changing what runs.
    sectionTableMoved[offsetof(Elf64_Ehdr, e_shoff)] = 0x40;
    sectionTableMoved[offsetof(Elf64_Ehdr, e_shnum)] = 3;
    EXPECT_EQ(digestOf(sectionTableMoved), digest);
    EXPECT_EQ(digestOf(file + "debug information"), digest);

    std::string loadedByteChanged = file;
    // Byte 255 is the last one the segment holds, so a range that ended one byte early would miss
    // this change.
    loadedByteChanged[kFileSize - 1] ^= 0x01;
    EXPECT_NE(digestOf(loadedByteChanged), digest);

    // The kernel maps the rest of a code segment's last page as code too.
    Executable code;
    // The four bytes appended below land at 256 to 259, past p_filesz but in the same page. For
    // the read-only segment above such a tail made no difference; with PF_X set it must.
    code.segment.p_flags = PF_R | PF_X;
    EXPECT_NE(digestOf(code.bytes() + "code"), digestOf(code.bytes()));
}

TEST(CodeDigestTest, MalformedExecutablesAreRefusedWithTheirReason) {
    // Close enough to the top that adding a size wraps: kFar + 56 comes to 47 and kFar + 256 to
    // 247, both of which would pass a plain comparison of the end with the 256-byte file.
    constexpr auto kFar = std::numeric_limits<std::uint64_t>::max() - 8;
    // Half the limit rounded down, plus one: two of these exceed the limit whether it is even or
    // odd.
    constexpr auto kHalfCover = ElfLoadLayout::kMaxCoveredBytes / 2 + 1;
    const struct {
        const char* name;
        void (*change)(Executable&);
        // For the 0xffff program headers, 65535 * 56 is 3,669,960 bytes, which fits in the
        // declared 1 GiB, so the count itself has to be refused and not a table running past the
        // end.
        std::uint64_t declaredSize; // beyond kFileSize the file reads as zeros
        const char* reason;
    } cases[] = {
        {"32-bit", [](Executable& e) { e.header.e_ident[EI_CLASS] = ELFCLASS32; }, kFileSize,
         "not a 64-bit little-endian ELF file"},
        {"big-endian", [](Executable& e) { e.header.e_ident[EI_DATA] = ELFDATA2MSB; }, kFileSize,
         "not a 64-bit little-endian ELF file"},
        {"header cut short", [](Executable&) {}, 40, "not a 64-bit little-endian ELF file"},
        {"object file", [](Executable& e) { e.header.e_type = ET_REL; }, kFileSize,
         "not an ELF executable"},
        {"odd header size", [](Executable& e) { e.header.e_ehsize = 0; }, kFileSize,
         "malformed ELF header"},
        {"odd program header size", [](Executable& e) { e.header.e_phentsize = 32; }, kFileSize,
         "malformed ELF header"},
        {"no program headers", [](Executable& e) { e.header.e_phnum = 0; }, kFileSize,
         "malformed ELF header"},
        {"too many program headers", [](Executable& e) { e.header.e_phnum = 0xffff; },
         std::uint64_t{1} << 30, "malformed ELF header"},
        {"program headers past the end", [](Executable& e) { e.header.e_phoff = kFileSize; },
         kFileSize, "program headers lie outside the file"},
        {"program headers wrapping around", [](Executable& e) { e.header.e_phoff = kFar; },
         kFileSize, "program headers lie outside the file"},
        {"segment past the end", [](Executable& e) { e.segment.p_filesz = kFileSize + 1; },
         kFileSize, "a segment lies outside the file"},
        {"segment wrapping around", [](Executable& e) { e.segment.p_offset = kFar; }, kFileSize,
         "a segment lies outside the file"},
        {"segment holding more than it loads", [](Executable& e) { e.segment.p_memsz = 1; },
         kFileSize, "loads fewer bytes than it holds"},
        {"nothing loadable", [](Executable& e) { e.segment.p_type = PT_NOTE; }, kFileSize,
         "no loadable segment"},
        // Overlaps are hashed again: a small table must not make the check hash gigabytes.
        {"segments too large",
         [](Executable& e) {
             e.header.e_phnum = 2;
             // Both sizes are set together so that the segment does not hold more than it loads,
             // and the declared size equals kHalfCover so that each segment lies within the file.
             // Only their sum is left to refuse.
             e.segment.p_filesz = e.segment.p_memsz = kHalfCover;
             e.second = e.segment;
         },
         kHalfCover, "the segments are too large"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        Executable executable;
        entry.change(executable);
        const std::string file = executable.bytes();
        // Reading the whole table of 0xffff entries, or one of the large segments, would push this
        // far over the 64 KiB allowed below.
        std::uint64_t bytesRead = 0;
        // Stands in for a file of the declared size without allocating it, so cases with huge
        // sizes stay cheap.
        const ReadAt readAt = [&](std::uint64_t offset, std::span<char> into) {
            bytesRead += into.size();
            for (std::size_t i = 0; i < into.size(); ++i) {
                into[i] = offset + i < file.size() ? file[offset + i] : '\0';
            }
            // The offset is compared first so that the subtraction cannot go below zero, and no
            // sum is formed that could wrap for an offset such as kFar.
            return offset <= entry.declaredSize && into.size() <= entry.declaredSize - offset;
        };
        std::string error;
        EXPECT_FALSE(codeDigest(entry.declaredSize, readAt, error));
        EXPECT_NE(error.find(entry.reason), std::string::npos) << error;
        // Refused from the headers alone, before any segment is hashed.
        EXPECT_LE(bytesRead, std::uint64_t{64} * 1024);
    }
}

} // namespace
