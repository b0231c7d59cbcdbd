// X key symbols as the layer's virtual keys and typed characters.
#pragma once

#include <cstdint>

namespace win32layer {

struct TranslatedKey {
    int virtualKey = 0; // 0 when the key has no virtual key of ours
    int character = 0;  // the character it types (Latin-1), 0 when none
};

TranslatedKey translateKeySymbol(std::uint32_t symbol, bool control);

constexpr std::uint32_t keySymbolEscape = 0xFF1B;

} // namespace win32layer
