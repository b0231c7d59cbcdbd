// What a shared library's file says about it before any of its code runs: the functions it
// exports (the loader can look a known name up, but cannot list them) and the names of its
// sections.
#pragma once

#include <string>
#include <vector>

struct LibraryFile {
    // Defined, globally visible functions of the dynamic symbol table, in table order.
    std::vector<std::string> exportedFunctions;
    std::vector<std::string> sectionNames;

    bool hasSection(const std::string& name) const;
};

// Empty lists when the file is not an ELF shared object of this machine's byte order.
LibraryFile readLibraryFile(const std::string& path);
