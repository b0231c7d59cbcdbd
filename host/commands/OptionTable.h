// A command's options as rows of a table. The parser looks every option word up in the rows of
// its command, and the usage text is written from the same rows, so an option cannot be accepted
// without being described, nor described without being accepted.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct OptionRow {
    const char* name = "";           // "--block"
    const char* shortName = nullptr; // "-v", when the option has one
    const char* valueName = nullptr; // "N" for an option that takes a value; none for a flag
    bool repeatable = false;         // may be given more than once
    const char* help = "";           // its lines in the usage text, separated by '\n'
    // Takes the option's value (empty for a flag). Rows without one are only described: the
    // command line handles them before the command's options are read.
    std::function<void(const std::string& value)> apply = {};
};

using OptionTable = std::vector<OptionRow>;

// The row the word names (its long or short name) that can be applied, or none.
const OptionRow* findOption(const OptionTable& table, const std::string& word);

// How a synopsis shows the option: "[--block N]", "[--param INDEX=VALUE]...".
std::string synopsisOf(const OptionRow& row);

// The rows as the usage text lists them, one option and its description per line:
// "  --block N             frames per processing call ...".
std::string optionHelp(const OptionTable& table);
