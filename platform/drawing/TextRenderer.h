// Outline fonts through FreeType, faces found through fontconfig, glyphs cached per face and size.
#pragma once

#include "platform/api/Win32Api.h"
#include "platform/drawing/Surface.h"

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace win32layer {

struct GlyphImage {
    int left = 0; // from the pen position to the first column
    int top = 0;  // from the baseline up to the first row
    int width = 0;
    int height = 0;
    int advance = 0; // pixels the pen moves after drawing the glyph
    // Pixels the glyph adds to a measured extent. The system measures text with the glyphs'
    // greyscale-hinted advances even where it draws bilevel glyphs, whose hinting may make the
    // advance a pixel narrower or wider, so centred and right-aligned text is placed by these.
    int extent = 0;
    std::vector<std::uint8_t> ink; // per pixel, 0 (none) to fullInk
};

// Smoothed glyphs are drawn in 17 levels of ink, as the system's greyscale glyphs are.
constexpr int fullInk = 16;

// How the glyphs of a face at one size are drawn. Bilevel glyphs are grid-fitted for a
// monochrome target, whose hinting also moves stems and advances to whole pixels; smoothed glyphs
// are grid-fitted for greyscale and blended with the system's text gamma.
enum class GlyphStyle : std::uint8_t { bilevel, smoothed };

// The style the system draws a TrueType face in at a size in pixels per em: the face's "gasp"
// table decides per size unless the font asks for bilevel glyphs (NONANTIALIASED_QUALITY). gasp is
// the table's flags for that size, or negative when the face has none.
GlyphStyle glyphStyleFor(int gasp, BYTE quality);

// The fontconfig family the system's choice of face for a requested name and family setting
// (lfPitchAndFamily) comes to; installed tells whether a face of the requested name is installed.
std::string faceFamilyFor(const std::string& requested, BYTE pitchAndFamily, bool installed);

// One face at one pixel size.
class FontFace {
public:
    FontFace(void* library, const std::string& path, int index, LONG logicalHeight,
             BYTE quality = DEFAULT_QUALITY);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    bool valid() const { return handle != nullptr; }
    int ascent() const { return ascentPixels; }
    int descent() const { return descentPixels; }
    int lineHeight() const { return ascentPixels + descentPixels; }

    // The glyph stays valid until the next call: glyphs beyond the cache's budget are rendered
    // into one slot that each such call reuses.
    const GlyphImage& glyph(unsigned char character);
    int measure(const char* text, std::size_t length);

    std::size_t cachedBytes() const { return bytesCached; }
    // Faces alive in the process, for tests that check the caches stay bounded.
    static std::size_t liveCount();

    // Rendered glyphs a face keeps, in bytes of ink; at editor sizes every glyph fits.
    static constexpr std::size_t glyphCacheBudget = static_cast<std::size_t>(4) << 20;

private:
    void render(unsigned char character, GlyphImage& out);

    void* handle = nullptr;
    int ascentPixels = 0;
    int descentPixels = 0;
    GlyphStyle glyphStyle = GlyphStyle::smoothed;
    std::array<std::unique_ptr<GlyphImage>, 256> glyphs;
    GlyphImage uncached;
    std::size_t bytesCached = 0;
};

struct TextColors {
    std::uint32_t text = 0;
    bool opaque = false;
    std::uint32_t background = 0xFFFFFF;
};

// Finds and opens faces; a face is shared by every font of the same face, size and weight. A face
// lives while a font uses it, and the most recently resolved faces are kept a while longer, so
// that fonts made and deleted for each drawing do not open their face again each time.
class FontResolver {
public:
    FontResolver();
    ~FontResolver();
    FontResolver(const FontResolver&) = delete;
    FontResolver& operator=(const FontResolver&) = delete;

    std::shared_ptr<FontFace> resolve(const LOGFONTA& font);

private:
    static constexpr std::size_t recentFacesKept = 8;

    void keepRecent(const std::shared_ptr<FontFace>& face);

    void* library = nullptr;
    std::map<std::tuple<std::string, bool, bool, LONG, bool>, std::weak_ptr<FontFace>> faces;
    std::deque<std::shared_ptr<FontFace>> recent; // most recent last
    std::map<std::tuple<std::string, bool, bool>, std::pair<std::string, int>> files;
    std::map<std::string, bool> installedFamilies;

    std::pair<std::string, int> findFile(const std::string& family, bool bold, bool italic);
    // Whether fontconfig has a face of exactly this family name, not merely a substitute.
    bool installed(const std::string& family);
};

// Draws one line of text with its top-left corner at (x, y), clipped to clip.
void renderTextLine(Surface& surface, const PixelRect& clip, FontFace& face, std::int64_t x,
                    std::int64_t y, const char* text, std::size_t length, const TextColors& colors);

} // namespace win32layer
