/*
 * Looks up and documents command-line options from an OptionTable. findOption matches a word
 * against long or short names, synopsisOf builds the bracketed usage fragment, and optionHelp lays
 * the rows out in two aligned columns.
 */
#include "host/commands/OptionTable.h"

#include <algorithm>
#include <sstream>

namespace {

// Where the descriptions start, counted from the start of the line.
constexpr std::size_t helpColumn = 24;
constexpr const char* optionIndent = "  ";

// "-v, --verbose", "--block N".
std::string labelOf(const OptionRow& row) {
    std::string label = row.shortName != nullptr ? std::string(row.shortName) + ", " : "";
    label += row.name;
    if (row.valueName != nullptr) {
        label += std::string(" ") + row.valueName;
    }
    return label;
}

} // namespace

const OptionRow* findOption(const OptionTable& table, const std::string& word) {
    const auto found = std::find_if(table.begin(), table.end(), [&word](const OptionRow& row) {
        // Rows without an apply action are never matched, even when their name fits the word.
        return row.apply &&
               (word == row.name || (row.shortName != nullptr && word == row.shortName));
    });
    return found == table.end() ? nullptr : &*found;
}

std::string synopsisOf(const OptionRow& row) {
    std::string text(1, '[');
    text += labelOf(row);
    text += row.repeatable ? "]..." : "]";
    return text;
}

std::string optionHelp(const OptionTable& table) {
    std::string text;
    for (const OptionRow& row : table) {
        std::string line = optionIndent + labelOf(row);
        // Labels pad to column 24 with at least one space: "  -v, --verbose" (15 characters) pads
        // to 24, while a 30-character label gets just one space.
        line.resize(std::max(line.size() + 1, helpColumn), ' ');
        std::istringstream help(row.help);
        std::string helpLine;
        bool first = true;
        while (std::getline(help, helpLine)) {
            // Continuation lines of a multi-line help start at column 24. A row with empty help
            // prints no line at all.
            text += (first ? line : std::string(helpColumn, ' ')) + helpLine + '\n';
            first = false;
        }
    }
    return text;
}
