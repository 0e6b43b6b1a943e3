#pragma once

#include <cstring>
#include <elf.h>
#include <optional>
#include <string>

// Parts of a 64-bit ELF executable that the loader uses, for tests that
// change one byte of them, and its section headers, which it does not use.
enum class LoadedPart {
    Code,           // middle of the executable segment
    WritableData,   // middle of the writable segment
    StackFlags,     // the stack's program header flags: flipping bit 0 makes it executable
    Interpreter,    // a letter of the interpreter's path
    DynamicSection, // the value of the first dynamic entry
};

// The file offset of a byte of `part` in `file`; nothing when it has none.
inline std::optional<std::size_t> offsetOf(const std::string& file, LoadedPart part) {
    Elf64_Ehdr header{};
    if (file.size() < sizeof header) {
        return std::nullopt;
    }
    std::memcpy(&header, file.data(), sizeof header);
    for (std::size_t index = 0; index < header.e_phnum; ++index) {
        const std::size_t at = header.e_phoff + index * sizeof(Elf64_Phdr);
        if (at + sizeof(Elf64_Phdr) > file.size()) {
            return std::nullopt;
        }
        Elf64_Phdr segment{};
        std::memcpy(&segment, file.data() + at, sizeof segment);
        const bool load = segment.p_type == PT_LOAD;
        switch (part) {
        case LoadedPart::Code:
            if (load && (segment.p_flags & PF_X) != 0) {
                return segment.p_offset + segment.p_filesz / 2;
            }
            break;
        case LoadedPart::WritableData:
            if (load && (segment.p_flags & PF_W) != 0) {
                return segment.p_offset + segment.p_filesz / 2;
            }
            break;
        case LoadedPart::StackFlags:
            if (segment.p_type == PT_GNU_STACK) {
                return at + offsetof(Elf64_Phdr, p_flags);
            }
            break;
        case LoadedPart::Interpreter:
            if (segment.p_type == PT_INTERP) {
                return segment.p_offset + 1;
            }
            break;
        case LoadedPart::DynamicSection:
            if (segment.p_type == PT_DYNAMIC) {
                return segment.p_offset + offsetof(Elf64_Dyn, d_un);
            }
            break;
        }
    }
    return std::nullopt;
}

// The file offset of the section header named `name` in `file`; nothing when there is none.
inline std::optional<std::size_t> sectionHeaderOffset(const std::string& file,
                                                      const std::string& name) {
    Elf64_Ehdr header{};
    if (file.size() < sizeof header) {
        return std::nullopt;
    }
    std::memcpy(&header, file.data(), sizeof header);
    const auto sectionAt = [&](std::size_t index) {
        Elf64_Shdr section{};
        std::memcpy(&section, file.data() + header.e_shoff + index * sizeof section,
                    sizeof section);
        return section;
    };
    if (header.e_shoff + std::size_t{header.e_shnum} * sizeof(Elf64_Shdr) > file.size() ||
        header.e_shstrndx >= header.e_shnum) {
        return std::nullopt;
    }
    const Elf64_Shdr names = sectionAt(header.e_shstrndx);
    for (std::size_t index = 0; index < header.e_shnum; ++index) {
        const std::size_t nameAt = names.sh_offset + sectionAt(index).sh_name;
        if (nameAt < file.size() &&
            file.compare(nameAt, name.size() + 1, name.c_str(), name.size() + 1) == 0) {
            return header.e_shoff + index * sizeof(Elf64_Shdr);
        }
    }
    return std::nullopt;
}
