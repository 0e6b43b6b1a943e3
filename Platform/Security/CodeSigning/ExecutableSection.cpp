/*
 * Finds a section by name in an executable and returns its bytes only if they lie within what the
 * code digest covers. ElfLoadLayout::read() checks the file and supplies the covered ranges; the
 * section table serves merely as an index into the file, and what it points to counts only once
 * covers() agrees. readExecutableSection() loads the file and puts its path in front of any error.
 */
#include "Platform/Security/CodeSigning/ExecutableSection.h"

#include "Platform/Security/CodeSigning/ElfLoadLayout.h"

#include <cstring>
#include <elf.h>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

bool inside(const std::string& file, std::uint64_t offset, std::uint64_t size) {
    return offset <= file.size() && size <= file.size() - offset;
}

// Copies the value out because `offset` need not be aligned for T. There is no bounds test here,
// so the caller must have made one.
template <typename T> T at(const std::string& file, std::uint64_t offset) {
    T value;
    std::memcpy(&value, file.data() + offset, sizeof value);
    return value;
}

} // namespace

std::optional<std::string> readExecutableSection(const std::string& path, const std::string& name,
                                                 std::string& error) {
    std::ifstream stream(path, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(stream)),
                           std::istreambuf_iterator<char>());
    // A failed open has set the stream's fail state without reaching the end, which is what this
    // catches.
    if (!stream.good() && !stream.eof()) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    auto section = executableSection(file, name, error);
    if (!section) {
        error = path + ": " + error;
    }
    return section;
}

std::optional<std::string> executableSection(const std::string& file, const std::string& name,
                                             std::string& error) {
    const auto layout = ElfLoadLayout::read(file.size(), readAtBytes(file), error);
    if (!layout) {
        return std::nullopt;
    }
    // Taken from the file and not from layout->header(), where the section-table fields used below
    // are zeroed. read() has already made sure that a whole header is there.
    const auto header = at<Elf64_Ehdr>(file, 0);
    const std::uint64_t tableSize = std::uint64_t{header.e_shnum} * sizeof(Elf64_Shdr);
    // The last test also refuses an empty table, since no index is below 0.
    if (header.e_shentsize != sizeof(Elf64_Shdr) || !inside(file, header.e_shoff, tableSize) ||
        header.e_shstrndx >= header.e_shnum) {
        error = "malformed section table";
        return std::nullopt;
    }
    const auto section = [&](std::uint64_t index) {
        return at<Elf64_Shdr>(file, header.e_shoff + index * sizeof(Elf64_Shdr));
    };
    const auto names = section(header.e_shstrndx);
    if (!inside(file, names.sh_offset, names.sh_size)) {
        error = "malformed section names";
        return std::nullopt;
    }
    for (std::uint64_t index = 0; index < header.e_shnum; ++index) {
        const auto candidate = section(index);
        // A SHT_NOBITS section takes up no bytes in the file, so its offset leads to no content of
        // its own.
        if (candidate.sh_name >= names.sh_size || candidate.sh_type == SHT_NOBITS) {
            continue;
        }
        const char* candidateName = file.data() + names.sh_offset + candidate.sh_name;
        const std::size_t room = names.sh_size - candidate.sh_name;
        // The name must end within the names section: if strnlen() uses up all the room, there is
        // no terminator and the comparison would read on past it.
        if (strnlen(candidateName, room) == room || name != candidateName) {
            continue;
        }
        // The section table is not signed: only signed bytes may be taken.
        if (!layout->covers(candidate.sh_offset, candidate.sh_size)) {
            error = "section " + name + " lies outside the loaded code";
            return std::nullopt;
        }
        // Covered bytes lie inside the file, because read() admits only segments that do, so
        // substr() returns the full size.
        return file.substr(candidate.sh_offset, candidate.sh_size);
    }
    error = "no section " + name;
    return std::nullopt;
}
