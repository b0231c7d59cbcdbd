/*
 * Opens and prepares an XCB connection: open connects to the server that the DISPLAY environment
 * variable names, setUp picks the first screen, a depth-24 TrueColor visual and its pixel layout,
 * the request limit and a colormap, and loadKeyboard caches the server's key map. keySymbol later
 * reads that cached map to turn a key code and a modifier state into a key symbol. open hands the
 * object out only after setUp succeeds, so the accessors can rely on a screen and a visual being
 * present. The two case helpers let keySymbol supply a missing shifted symbol and apply Caps Lock.
 */
#include "platform/display/X11Connection.h"

#include "platform/FreeDeleter.h"

#include <cstdlib>

namespace win32layer {
namespace {

// Returned when a key code is outside the cached map or the map could not be read.
constexpr std::uint32_t noSymbol = 0;

template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, FreeDeleter>;

// Letters of each case sit 0x20 apart, so 'A' (0x41) becomes 'a' (0x61); 0xD7 sits inside the
// upper range but is excluded and stays as it is.
std::uint32_t lowerCaseOf(std::uint32_t symbol) {
    if ((symbol >= 'A' && symbol <= 'Z') || (symbol >= 0xC0 && symbol <= 0xDE && symbol != 0xD7)) {
        return symbol + 0x20;
    }
    return symbol;
}

// The mirror of lowerCaseOf: 'a' (0x61) becomes 'A' (0x41), 0xF7 is excluded, and every other
// symbol comes back unchanged.
std::uint32_t upperCaseOf(std::uint32_t symbol) {
    if ((symbol >= 'a' && symbol <= 'z') || (symbol >= 0xE0 && symbol <= 0xFE && symbol != 0xF7)) {
        return symbol - 0x20;
    }
    return symbol;
}

} // namespace

bool X11PixelLayout::matchesSurface() const {
    const std::uint16_t probe = 1;
    // The first byte of the value 1 is 1 only when the machine stores its least significant byte
    // first.
    const bool littleEndianMachine = *reinterpret_cast<const std::uint8_t*>(&probe) == 1;
    // The server's image byte order has to match the machine's byte order as well as the masks,
    // because the surface rows are sent as raw bytes.
    return bitsPerPixel == 32 && redMask == 0xFF0000 && greenMask == 0x00FF00 &&
           blueMask == 0x0000FF && leastSignificantFirst == littleEndianMachine;
}

std::unique_ptr<X11Connection> X11Connection::open() {
    // The constructor is private, so the object is made here with new rather than with
    // make_unique.
    std::unique_ptr<X11Connection> opened(new X11Connection());
    opened->connection = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an errored connection rather than null when it fails, so setUp's broken
    // check catches an unreachable server, and the destructor still disconnects.
    if (!opened->setUp()) {
        return nullptr;
    }
    return opened;
}

X11Connection::~X11Connection() {
    // The colormap is freed only while the connection still works; the connection itself is closed
    // in every case.
    if (colormapId && !broken()) {
        xcb_free_colormap(connection, colormapId);
    }
    xcb_disconnect(connection);
}

bool X11Connection::setUp() {
    if (broken()) {
        return false;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection);
    screenInfo = xcb_setup_roots_iterator(setup).data;
    if (!screenInfo) {
        return false;
    }
    // A TrueColor visual of depth 24, whatever visual the host's windows use: a child whose
    // visual differs from its parent's needs its own colormap and border pixel, which we give it.
    for (auto depths = xcb_screen_allowed_depths_iterator(screenInfo); depths.rem && !visualId;
         xcb_depth_next(&depths)) {
        // The outer loop stops at the first depth-24 TrueColor visual found; later visuals and
        // depths are not examined.
        if (depths.data->depth != depth) {
            continue;
        }
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
             xcb_visualtype_next(&visuals)) {
            if (visuals.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR) {
                visualId = visuals.data->visual_id;
                pixelLayout.redMask = visuals.data->red_mask;
                pixelLayout.greenMask = visuals.data->green_mask;
                pixelLayout.blueMask = visuals.data->blue_mask;
                break;
            }
        }
    }
    if (!visualId) {
        return false;
    }
    // The reset to 0 means a server that lists no depth-24 format fails the check below. When
    // several formats match, the last one wins.
    pixelLayout.bitsPerPixel = 0;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem;
         xcb_format_next(&formats)) {
        if (formats.data->depth == depth) {
            pixelLayout.bitsPerPixel = formats.data->bits_per_pixel;
        }
    }
    if (pixelLayout.bitsPerPixel != 32) {
        return false; // every server we know stores depth 24 in 32 bits
    }
    // The byte order is recorded so that matchesSurface can compare it with the machine's.
    pixelLayout.leastSignificantFirst = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    // The server gives the request limit in units of four bytes, so a limit of 65535 means 262140
    // bytes.
    requestBytes = static_cast<std::size_t>(xcb_get_maximum_request_length(connection)) * 4;
    // Every window is created with this colormap and the chosen visual, whatever its parent uses.
    colormapId = xcb_generate_id(connection);
    xcb_create_colormap(connection, XCB_COLORMAP_ALLOC_NONE, colormapId, screenInfo->root,
                        visualId);
    loadKeyboard();
    // Errors from the requests above show up only as a broken connection, which is why this is
    // checked last; a zero request limit also fails.
    return !broken() && requestBytes > 0;
}

void X11Connection::loadKeyboard() {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    firstKeyCode = setup->min_keycode;
    // Example: with key codes 8 to 255 the count is 248, which still fits the uint8_t the request
    // takes.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    ReplyPtr<xcb_get_keyboard_mapping_reply_t> reply(xcb_get_keyboard_mapping_reply(
        connection,
        xcb_get_keyboard_mapping(connection, firstKeyCode, static_cast<std::uint8_t>(count)),
        nullptr));
    if (!reply) {
        // Without a reply, symbolsPerKey stays 0 and keySymbol returns noSymbol for every key.
        return;
    }
    symbolsPerKey = reply->keysyms_per_keycode;
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(reply.get());
    keySymbols.assign(symbols, symbols + xcb_get_keyboard_mapping_keysyms_length(reply.get()));
}

std::uint32_t X11Connection::keySymbol(std::uint8_t keyCode, std::uint16_t state) const {
    if (keyCode < firstKeyCode || symbolsPerKey == 0) {
        return noSymbol;
    }
    // The map is a flat table with symbolsPerKey entries per key. Example: with first key code 8
    // and 4 symbols per key, key 38 starts at (38 - 8) * 4 = 120.
    const std::size_t at =
        static_cast<std::size_t>(keyCode - firstKeyCode) * static_cast<std::size_t>(symbolsPerKey);
    // A key whose row would run past the end of the table counts as having no symbol.
    if (at + static_cast<std::size_t>(symbolsPerKey) > keySymbols.size()) {
        return noSymbol;
    }
    const std::uint32_t plain = keySymbols[at];
    std::uint32_t shifted = symbolsPerKey > 1 ? keySymbols[at + 1] : noSymbol;
    // A key that lists only its plain symbol gets the upper case of that symbol as its shifted
    // one.
    if (shifted == noSymbol) {
        // One symbol for a letter stands for both cases.
        shifted = upperCaseOf(plain);
    }
    const bool shift = (state & XCB_MOD_MASK_SHIFT) != 0;
    const bool capsLock = (state & XCB_MOD_MASK_LOCK) != 0;
    std::uint32_t symbol = shift ? shifted : plain;
    // Caps Lock affects only plain symbols that are lower-case letters. It inverts Shift for them:
    // Caps Lock alone gives the upper case, and Caps Lock with Shift gives the plain letter.
    if (capsLock && lowerCaseOf(plain) == plain && upperCaseOf(plain) != plain) {
        symbol = shift ? plain : upperCaseOf(plain);
    }
    return symbol;
}

} // namespace win32layer
