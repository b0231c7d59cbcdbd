/*
 * Reads an ELF file's section names and exported function names straight from its bytes, without
 * loading it. readLibraryFile maps the file through FileBytes and checks the magic. It also checks
 * that the byte order matches this machine's, because records are copied raw with no byte
 * swapping. It then picks the 32-bit or 64-bit record layouts for the contents template. Every
 * field goes through the bounds checks of FileBytes, so bad offsets give missing or empty entries
 * instead of reads outside the mapping.
 */
#include "host/plugin/LibraryFile.h"

#include <algorithm>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file mapped into memory, so that only the pages the reader looks at are read (libraries
// with debugging information run to many megabytes). Every out-of-range read answers nothing,
// so a damaged or hostile file cannot make the reader look outside it.
class FileBytes {
public:
    explicit FileBytes(const std::string& path) {
        const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) {
            // An unopenable path leaves the object empty: size stays zero and every read fails.
            return;
        }
        struct stat status {};
        // Only non-empty regular files are mapped, because mmap refuses a zero-length mapping.
        if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
            void* mapped = mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ,
                                MAP_PRIVATE, descriptor, 0);
            if (mapped != MAP_FAILED) {
                bytes = static_cast<const char*>(mapped);
                size = static_cast<std::size_t>(status.st_size);
            }
        }
        // The mapping stays valid after the descriptor is closed.
        close(descriptor);
    }
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    ~FileBytes() {
        if (bytes != nullptr) {
            munmap(const_cast<char*>(bytes), size);
        }
    }

    template <typename Record> bool read(std::uint64_t offset, Record& record) const {
        // Written as a subtraction so a huge offset cannot wrap around. With size 100, offset 96
        // and an 8-byte record, 4 bytes remain and the read fails.
        if (offset > size || size - offset < sizeof(Record)) {
            return false;
        }
        std::memcpy(&record, bytes + offset, sizeof(Record));
        return true;
    }

    // The zero-terminated string at offset, within the table that ends at tableEnd.
    std::string string(std::uint64_t offset, std::uint64_t tableEnd) const {
        const std::uint64_t end = std::min<std::uint64_t>(tableEnd, size);
        if (offset >= end) {
            return {};
        }
        const char* start = bytes + offset;
        const void* terminator = std::memchr(start, '\0', end - offset);
        // A string with no terminator before the table end or the file end reads as empty.
        return terminator == nullptr ? std::string()
                                     : std::string(start, static_cast<const char*>(terminator));
    }

private:
    const char* bytes = nullptr;
    std::size_t size = 0;
};

template <typename Header, typename Section, typename Symbol>
LibraryFile contents(const FileBytes& file) {
    LibraryFile library;
    std::vector<std::string>& names = library.exportedFunctions;
    Header header{};
    // Also rejects files whose section header size does not match the layout chosen from the class
    // byte.
    if (!file.read(0, header) || header.e_shentsize != sizeof(Section)) {
        return library;
    }
    Section sectionNames{};
    // The section holding the section names sits at index e_shstrndx; widening to 64 bits keeps
    // the product from overflowing with the 32-bit layout.
    if (file.read(header.e_shoff + std::uint64_t{header.e_shstrndx} * sizeof(Section),
                  sectionNames)) {
        const std::uint64_t namesEnd = std::uint64_t{sectionNames.sh_offset} + sectionNames.sh_size;
        for (unsigned index = 0; index < header.e_shnum; ++index) {
            Section section{};
            if (file.read(header.e_shoff + std::uint64_t{index} * sizeof(Section), section)) {
                // Unreadable section headers are skipped, so the list can be shorter than e_shnum.
                library.sectionNames.push_back(
                    file.string(sectionNames.sh_offset + section.sh_name, namesEnd));
            }
        }
    }
    for (unsigned index = 0; index < header.e_shnum; ++index) {
        Section symbols{};
        if (!file.read(header.e_shoff + std::uint64_t{index} * sizeof(Section), symbols) ||
            symbols.sh_type != SHT_DYNSYM || symbols.sh_entsize != sizeof(Symbol)) {
            continue;
        }
        Section strings{};
        // sh_link of a dynamic symbol table gives the section that holds its strings.
        if (!file.read(header.e_shoff + std::uint64_t{symbols.sh_link} * sizeof(Section),
                       strings)) {
            continue;
        }
        const std::uint64_t stringsEnd = std::uint64_t{strings.sh_offset} + strings.sh_size;
        // Starts at the second entry, because entry 0 of an ELF symbol table is the reserved null
        // symbol.
        for (std::uint64_t at = sizeof(Symbol); at < symbols.sh_size; at += sizeof(Symbol)) {
            Symbol symbol{};
            if (!file.read(symbols.sh_offset + at, symbol)) {
                break;
            }
            // The high four bits of st_info are the binding and the low four the type; the low two
            // bits of st_other are the visibility.
            const unsigned binding = symbol.st_info >> 4;
            const unsigned type = symbol.st_info & 0xf;
            const unsigned visibility = symbol.st_other & 0x3;
            // Keeps only functions defined in this file, with global or weak binding and default
            // or protected visibility.
            if (symbol.st_shndx != SHN_UNDEF && type == STT_FUNC &&
                (binding == STB_GLOBAL || binding == STB_WEAK) &&
                (visibility == STV_DEFAULT || visibility == STV_PROTECTED)) {
                names.push_back(file.string(strings.sh_offset + symbol.st_name, stringsEnd));
            }
        }
    }
    return library;
}

} // namespace

bool LibraryFile::hasSection(const std::string& name) const {
    // Exact, case-sensitive match against the names, in section header order.
    return std::find(sectionNames.begin(), sectionNames.end(), name) != sectionNames.end();
}

LibraryFile readLibraryFile(const std::string& path) {
    const FileBytes file(path);
    unsigned char identity[EI_NIDENT] = {};
    if (!file.read(0, identity) || std::memcmp(identity, ELFMAG, SELFMAG) != 0) {
        return {};
    }
    const bool littleEndian = identity[EI_DATA] == ELFDATA2LSB;
    if (littleEndian != (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__)) {
        return {};
    }
    if (identity[EI_CLASS] == ELFCLASS64) {
        return contents<Elf64_Ehdr, Elf64_Shdr, Elf64_Sym>(file);
    }
    if (identity[EI_CLASS] == ELFCLASS32) {
        return contents<Elf32_Ehdr, Elf32_Shdr, Elf32_Sym>(file);
    }
    return {};
}
