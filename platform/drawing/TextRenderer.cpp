#include "platform/drawing/TextRenderer.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GASP_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstring>

#include <dlfcn.h>

namespace win32layer {
namespace {

FT_Face asFace(void* face) {
    return static_cast<FT_Face>(face);
}

// The faces the system draws fonts with, in order of precedence. A name it has a face for is
// drawn in a face of the same metrics whatever the family setting; a name of an installed face
// stands for itself; any other name ("Small Fonts", "Symbol") takes the face of its family
// setting.
struct FaceChoice {
    const char* name; // lower case; null for any name the rows above did not take
    BYTE family;      // FF_* of lfPitchAndFamily, or anyFamily
    const char* face; // fontconfig family
};
constexpr BYTE anyFamily = 0xFF;
constexpr FaceChoice faceChoices[] = {
    {"arial", anyFamily, "Liberation Sans"},
    {"times new roman", anyFamily, "Liberation Serif"},
    {"courier new", anyFamily, "Liberation Mono"},
    {nullptr, FF_ROMAN, "Liberation Serif"},
    {nullptr, FF_MODERN, "Liberation Mono"},
    {nullptr, anyFamily, "Liberation Sans"}, // swiss, script, decorative and don't-care
};

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The system blends smoothed glyphs with a gamma of its own. Its weights for the 17 levels of ink
// are those of the lighter colour's share raised to the power 1 / 2.33, in 255ths: black text on
// white gives 255, 255, 240, 233, 225, ... 124, 104, 77 and 0, white on black the same reversed.
constexpr double textGamma = 2.33;

const std::array<std::uint32_t, fullInk + 1>& lighterWeights() {
    static const std::array<std::uint32_t, fullInk + 1> weights = [] {
        std::array<std::uint32_t, fullInk + 1> values{};
        for (int i = 0; i <= fullInk; ++i) {
            values[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(
                std::floor(255.0 * std::pow(static_cast<double>(i) / fullInk, 1.0 / textGamma)));
        }
        return values;
    }();
    return weights;
}

// One channel: the distance from the text colour to the ground, weighted and rounded toward the
// text colour. Exact against the system for greys on greys; colours of unequal channels may come
// out a step off.
std::uint32_t blendChannel(std::uint32_t under, std::uint32_t over, int level) {
    const std::array<std::uint32_t, fullInk + 1>& weight = lighterWeights();
    if (over < under) {
        return over + (under - over) * weight[static_cast<std::size_t>(fullInk - level)] / 255;
    }
    return over - (over - under) * (255 - weight[static_cast<std::size_t>(level)]) / 255;
}

// The faintest level draws nothing, as on the system.
std::uint32_t blend(std::uint32_t under, std::uint32_t over, int level) {
    if (level >= fullInk) {
        return over;
    }
    if (level <= 1) {
        return under;
    }
    return (blendChannel((under >> 16) & 0xFF, (over >> 16) & 0xFF, level) << 16) |
           (blendChannel((under >> 8) & 0xFF, (over >> 8) & 0xFF, level) << 8) |
           blendChannel(under & 0xFF, over & 0xFF, level);
}

std::atomic<std::size_t> liveFaces{0};

} // namespace

GlyphStyle glyphStyleFor(int gasp, BYTE quality) {
    if (quality == NONANTIALIASED_QUALITY) {
        return GlyphStyle::bilevel;
    }
    if (gasp < 0) {
        return GlyphStyle::smoothed; // not a TrueType face, or one without the table
    }
    return (gasp & FT_GASP_DO_GRAY) != 0 ? GlyphStyle::smoothed : GlyphStyle::bilevel;
}

std::string faceFamilyFor(const std::string& requested, BYTE pitchAndFamily, bool installed) {
    const std::string name = lowerCase(requested);
    const BYTE family = pitchAndFamily & 0xF0;
    for (const FaceChoice& choice : faceChoices) {
        if (choice.name == nullptr && installed) {
            return requested;
        }
        const bool nameMatches = choice.name == nullptr || name == choice.name;
        const bool familyMatches = choice.family == anyFamily || family == choice.family;
        if (nameMatches && familyMatches) {
            return choice.face;
        }
    }
    return requested;
}

FontFace::FontFace(void* library, const std::string& path, int index, LONG logicalHeight,
                   BYTE quality) {
    ++liveFaces;
    FT_Face face = nullptr;
    if (FT_New_Face(static_cast<FT_Library>(library), path.c_str(), index, &face) != 0) {
        return;
    }
    handle = face;
    // A negative height asks for the character (em) height, a positive one for the cell height,
    // which spans the Windows ascent and descent of the face.
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    double ascender = face->ascender, descender = -static_cast<double>(face->descender);
    if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
        ascender = os2->usWinAscent;
        descender = os2->usWinDescent;
    }
    const double span = ascender + descender > 0 ? ascender + descender : face->units_per_EM;
    int emPixels = 0;
    if (logicalHeight < 0) {
        // Windows rounds the scaled ascent and descent to the nearest pixel each: Arial at 11
        // pixels has ascent 10 and descent 2 (cell 12), so centred text sits one row lower than
        // rounding up would place it.
        emPixels = static_cast<int>(-logicalHeight);
        ascentPixels = static_cast<int>(std::lround(ascender * emPixels / face->units_per_EM));
        descentPixels = static_cast<int>(std::lround(descender * emPixels / face->units_per_EM));
    } else {
        // The hinting instructions and the gasp table work in whole pixels per em; the system
        // rounds the size down to them.
        const int cell = logicalHeight > 0 ? static_cast<int>(logicalHeight) : 16;
        emPixels = static_cast<int>(cell * face->units_per_EM / span);
        ascentPixels = static_cast<int>(std::lround(cell * ascender / span));
        descentPixels = cell - ascentPixels;
    }
    emPixels = std::clamp(emPixels, 1, 2048);
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(emPixels));
    glyphStyle = glyphStyleFor(FT_Get_Gasp(face, static_cast<FT_UInt>(emPixels)), quality);
}

std::size_t FontFace::liveCount() {
    return liveFaces.load();
}

FontFace::~FontFace() {
    --liveFaces;
    if (handle) {
        FT_Done_Face(asFace(handle));
    }
}

const GlyphImage& FontFace::glyph(unsigned char character) {
    std::unique_ptr<GlyphImage>& slot = glyphs[character];
    if (slot) {
        return *slot;
    }
    render(character, uncached);
    const std::size_t bytes = uncached.ink.size();
    if (bytesCached + bytes > glyphCacheBudget) {
        return uncached;
    }
    bytesCached += bytes;
    slot = std::make_unique<GlyphImage>(std::move(uncached));
    uncached = GlyphImage{};
    return *slot;
}

void FontFace::render(unsigned char character, GlyphImage& out) {
    out = GlyphImage{};
    FT_Face face = asFace(handle);
    if (!face) {
        return;
    }
    const FT_ULong codePoint = character; // the ANSI text is taken as Latin-1
    // Measuring takes the greyscale-hinted advance in either style.
    if (FT_Load_Char(face, codePoint, FT_LOAD_TARGET_NORMAL) != 0) {
        return;
    }
    out.extent = static_cast<int>((face->glyph->advance.x + 32) >> 6);
    // The monochrome target makes the TrueType interpreter fit stems and advances to whole pixels
    // in both directions, as bilevel glyphs need.
    const FT_Int32 target =
        glyphStyle == GlyphStyle::bilevel ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL;
    if (FT_Load_Char(face, codePoint, FT_LOAD_RENDER | target) != 0) {
        return;
    }
    const FT_GlyphSlot rendered = face->glyph;
    const FT_Bitmap& bitmap = rendered->bitmap;
    out.advance = static_cast<int>((rendered->advance.x + 32) >> 6);
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
        return;
    }
    out.left = rendered->bitmap_left;
    out.top = rendered->bitmap_top;
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.ink.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    for (int y = 0; y < out.height; ++y) {
        const unsigned char* source = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        std::uint8_t* row =
            out.ink.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width);
        for (int x = 0; x < out.width; ++x) {
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                row[x] = ((source[x >> 3] >> (7 - (x & 7))) & 1) != 0 ? fullInk : 0;
            } else {
                row[x] = static_cast<std::uint8_t>((source[x] * (fullInk + 1)) >> 8);
            }
        }
    }
}

int FontFace::measure(const char* text, std::size_t length) {
    int width = 0;
    for (std::size_t i = 0; i < length; ++i) {
        width += glyph(static_cast<unsigned char>(text[i])).extent;
    }
    return width;
}

namespace {

// fontconfig keeps process-wide caches that only FcFini releases, and FcFini would pull them from
// under the host's own use of fontconfig. Kept loaded once we have used it, the library keeps
// those caches for the next copy of ours to find, instead of losing them each time the host
// unloads us, and fontconfig with us.
void keepFontconfigLoaded() {
    static std::atomic<bool> kept{false};
    if (kept.exchange(true)) {
        return;
    }
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&FcFontMatch), &info) != 0 && info.dli_fname) {
        if (void* fontconfig = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE)) {
            dlclose(fontconfig);
        }
    }
}

} // namespace

FontResolver::FontResolver() {
    keepFontconfigLoaded();
    FT_Library opened = nullptr;
    if (FT_Init_FreeType(&opened) == 0) {
        library = opened;
    }
}

FontResolver::~FontResolver() {
    recent.clear();
    faces.clear();
    if (library) {
        FT_Done_FreeType(static_cast<FT_Library>(library));
    }
}

std::pair<std::string, int> FontResolver::findFile(const std::string& family, bool bold,
                                                   bool italic) {
    const auto key = std::make_tuple(family, bold, italic);
    auto found = files.find(key);
    if (found != files.end()) {
        return found->second;
    }
    std::pair<std::string, int> result{"", 0};
    // A configuration of its own for each search, released at once: the results are cached, and a
    // configuration kept for the life of the process would never be released.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) {
        return result;
    }
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult outcome = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &outcome);
    if (match) {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            result = {reinterpret_cast<const char*>(file), index};
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    files[key] = result;
    return result;
}

bool FontResolver::installed(const std::string& family) {
    if (family.empty()) {
        return false;
    }
    if (auto known = installedFamilies.find(family); known != installedFamilies.end()) {
        return known->second;
    }
    bool found = false;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config) {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcObjectSet* properties = FcObjectSetBuild(FC_FAMILY, nullptr);
        FcFontSet* fonts = FcFontList(config, pattern, properties);
        found = fonts != nullptr && fonts->nfont > 0;
        if (fonts) {
            FcFontSetDestroy(fonts);
        }
        FcObjectSetDestroy(properties);
        FcPatternDestroy(pattern);
        FcConfigDestroy(config);
    }
    installedFamilies[family] = found;
    return found;
}

std::shared_ptr<FontFace> FontResolver::resolve(const LOGFONTA& font) {
    if (!library) {
        return nullptr;
    }
    const std::string requested(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE));
    const std::string family =
        faceFamilyFor(requested, font.lfPitchAndFamily, installed(requested));
    const bool bold = font.lfWeight >= 600;
    const bool italic = font.lfItalic != 0;
    const LONG height = std::clamp<LONG>(font.lfHeight, -2048, 2048);
    const bool bilevelAsked = font.lfQuality == NONANTIALIASED_QUALITY;
    const auto key = std::make_tuple(family, bold, italic, height, bilevelAsked);
    if (auto found = faces.find(key); found != faces.end()) {
        if (std::shared_ptr<FontFace> face = found->second.lock()) {
            keepRecent(face);
            return face;
        }
        faces.erase(found);
    }
    const auto [path, index] = findFile(family, bold, italic);
    if (path.empty()) {
        return nullptr;
    }
    auto face = std::make_shared<FontFace>(library, path, index, height,
                                           bilevelAsked ? NONANTIALIASED_QUALITY : DEFAULT_QUALITY);
    if (!face->valid()) {
        return nullptr;
    }
    std::erase_if(faces, [](const auto& entry) { return entry.second.expired(); });
    faces[key] = face;
    keepRecent(face);
    return face;
}

void FontResolver::keepRecent(const std::shared_ptr<FontFace>& face) {
    std::erase(recent, face);
    recent.push_back(face);
    if (recent.size() > recentFacesKept) {
        recent.pop_front();
    }
}

namespace {

// The opaque mode's background: the line's cell as far as the text reaches.
void fillLineBackground(Surface& surface, const PixelRect& area, FontFace& face, std::int64_t x,
                        std::int64_t y, const char* text, std::size_t length,
                        std::uint32_t background) {
    const PixelRect box =
        PixelRect{x, y, x + face.measure(text, length), y + face.lineHeight()}.intersect(area);
    if (box.empty()) {
        return;
    }
    for (std::int64_t row = box.top; row < box.bottom; ++row) {
        std::fill(surface.row(row) + box.left, surface.row(row) + box.right, background);
    }
}

// Lays one glyph's ink with its top left corner at (left, top), cut to the cell: blended by
// level, or on a monochrome surface set where at least half inked.
void drawGlyph(Surface& surface, const PixelRect& cell, const GlyphImage& glyph, std::int64_t left,
               std::int64_t top, std::uint32_t text) {
    const PixelRect box =
        PixelRect{left, top, left + glyph.width, top + glyph.height}.intersect(cell);
    for (std::int64_t row = box.top; row < box.bottom; ++row) {
        const std::uint8_t* ink = glyph.ink.data() + static_cast<std::size_t>(row - top) *
                                                         static_cast<std::size_t>(glyph.width);
        std::uint32_t* out = surface.row(row);
        for (std::int64_t col = box.left; col < box.right; ++col) {
            const int level = ink[col - left];
            if (level == 0) {
                continue;
            }
            if (surface.monochrome) {
                out[col] = level >= fullInk / 2 ? text : out[col];
            } else {
                out[col] = blend(out[col], text, level);
            }
        }
    }
}

} // namespace

void renderTextLine(Surface& surface, const PixelRect& clip, FontFace& face, std::int64_t x,
                    std::int64_t y, const char* text, std::size_t length,
                    const TextColors& colors) {
    const PixelRect area = clip.intersect(surface.bounds());
    if (area.empty()) {
        return;
    }
    if (colors.opaque) {
        fillLineBackground(surface, area, face, x, y, text, length, colors.background);
    }
    // Ink reaching beyond the line's cell, such as a descender longer than the face's descent,
    // is cut off at the cell as the system cuts it.
    const PixelRect cell = area.intersect({area.left, y, area.right, y + face.lineHeight()});
    const std::int64_t baseline = y + face.ascent();
    std::int64_t penX = x;
    for (std::size_t i = 0; i < length && penX < area.right; ++i) {
        const GlyphImage& glyph = face.glyph(static_cast<unsigned char>(text[i]));
        drawGlyph(surface, cell, glyph, penX + glyph.left, baseline - glyph.top, colors.text);
        penX += glyph.advance;
    }
}

} // namespace win32layer
