/*
 * Turns an X key symbol into a virtual key and a typed character. Listed special keys are checked
 * first, then Latin-1 and keypad digits; Control turns letters into control characters.
 */
#include "platform/display/X11Keys.h"

#include "platform/api/Win32Api.h"

namespace win32layer {
namespace {

struct SpecialKey {
    std::uint32_t symbol;
    int virtualKey;
    int character;
};

constexpr SpecialKey specialKeys[] = {
    {0xFF08, VK_BACK, 0x08},   // BackSpace
    {0xFF09, VK_TAB, 0x09},    // Tab
    {0xFF0D, VK_RETURN, 0x0D}, // Return
    {0xFF8D, VK_RETURN, 0x0D}, // KP_Enter
    {0xFF1B, VK_ESCAPE, 0x1B}, // Escape
    {0xFF50, VK_HOME, 0},      {0xFF95, VK_HOME, 0},    {0xFF57, VK_END, 0},
    {0xFF9C, VK_END, 0},       {0xFF51, VK_LEFT, 0},    {0xFF96, VK_LEFT, 0},
    {0xFF52, VK_UP, 0},        {0xFF97, VK_UP, 0},      {0xFF53, VK_RIGHT, 0},
    {0xFF98, VK_RIGHT, 0},     {0xFF54, VK_DOWN, 0},    {0xFF99, VK_DOWN, 0},
    {0xFFFF, VK_DELETE, 0},    {0xFF9F, VK_DELETE, 0},  {0xFFE1, VK_SHIFT, 0},
    {0xFFE2, VK_SHIFT, 0},     {0xFFE3, VK_CONTROL, 0}, {0xFFE4, VK_CONTROL, 0},
    {0xFFE9, VK_MENU, 0},      {0xFFEA, VK_MENU, 0},    {0xFFE7, VK_MENU, 0},
    {0xFFE8, VK_MENU, 0},
};

} // namespace

TranslatedKey translateKeySymbol(std::uint32_t symbol, bool control) {
    // The table is searched before the ranges below, so its keys return their fixed characters at
    // once and Control never changes them.
    for (const SpecialKey& key : specialKeys) {
        if (key.symbol == symbol) {
            return {key.virtualKey, key.character};
        }
    }
    TranslatedKey key;
    // Latin-1 symbols are their own characters.
    if ((symbol >= 0x20 && symbol <= 0x7E) || (symbol >= 0xA0 && symbol <= 0xFF)) {
        key.character = static_cast<int>(symbol);
    } else if (symbol >= 0xFFB0 && symbol <= 0xFFB9) {
        key.character = '0' + static_cast<int>(symbol - 0xFFB0); // keypad digits
    }
    // Only letters, digits and space get a virtual key: 'a' gives 'A', and keypad 5 gives '5'.
    // Other Latin-1 characters such as '!' type their character with virtual key 0.
    const int c = key.character;
    if (c >= 'a' && c <= 'z') {
        key.virtualKey = c - 'a' + 'A';
    } else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ') {
        key.virtualKey = c;
    }
    // Control with a letter types the control character, as Ctrl+A selects all in an edit.
    if (control && key.virtualKey >= 'A' && key.virtualKey <= 'Z') {
        // Control with 'c' (virtual key 'C') types 3.
        key.character = key.virtualKey - 'A' + 1;
    }
    return key;
}

} // namespace win32layer
