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
#include <strings.h>

namespace win32layer {
namespace {

FT_Face asFace(void* face) {
    return static_cast<FT_Face>(face);
}

// The faces the system draws the toolkit's font names with, by family setting. A name the table
// does not know is looked for as it is, with fontconfig's default face as the fallback.
struct FaceChoice {
    const char* name; // lower case
    BYTE family;      // FF_* of lfPitchAndFamily
    const char* face; // fontconfig family
};
constexpr FaceChoice faceChoices[] = {
    {"arial", FF_SWISS, "Liberation Sans"},
    {"arial", FF_DONTCARE, "Liberation Sans"},
    {"arial", FF_ROMAN, "Liberation Serif"},
    {"small fonts", FF_SWISS, "Liberation Sans"},
    {"symbol", FF_DECORATIVE, "DejaVu Sans"},
    {"times new roman", FF_ROMAN, "Liberation Serif"},
    {"courier new", FF_MODERN, "Liberation Mono"},
};

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The system blends smoothed glyphs in a gamma of its own: the text colour and the background
// are mixed as light intensities and the result encoded back, rounded down. Measured on its
// drawing of black text on white: 17 levels of ink give 255, 255, 240, 233, ... 104, 77, 0.
constexpr double textGamma = 2.33;

// Light intensity of each 8-bit channel value.
const std::array<double, 256>& intensities() {
    static const std::array<double, 256> table = [] {
        std::array<double, 256> values{};
        for (size_t i = 0; i < values.size(); ++i) {
            values[i] = std::pow(double(i) / 255.0, textGamma);
        }
        return values;
    }();
    return table;
}

uint32_t blendChannel(uint32_t under, uint32_t over, int level) {
    const std::array<double, 256>& light = intensities();
    const double mixed = (light[under] * (fullInk - level) + light[over] * level) / double(fullInk);
    return uint32_t(
        std::clamp(std::floor(255.0 * std::pow(mixed, 1.0 / textGamma) + 1e-9), 0.0, 255.0));
}

// The level of ink a smoothed glyph's pixel shows. The faintest level draws nothing, as on the
// system.
uint32_t blend(uint32_t under, uint32_t over, int level) {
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

// The Greek letters that the Windows "Symbol" face shows for A..Z and a..z.
constexpr char32_t symbolCapitals[26] = {0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393,
                                         0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D,
                                         0x039F, 0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5,
                                         0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396};
constexpr char32_t symbolSmall[26] = {0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3,
                                      0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD,
                                      0x03BF, 0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5,
                                      0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6};

char32_t codePointOf(unsigned char character, bool symbolLetters) {
    if (symbolLetters && character >= 'A' && character <= 'Z') {
        return symbolCapitals[character - 'A'];
    }
    if (symbolLetters && character >= 'a' && character <= 'z') {
        return symbolSmall[character - 'a'];
    }
    return character; // the ANSI text is taken as Latin-1
}

std::atomic<size_t> liveFaces{0};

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

std::string faceFamilyFor(const std::string& requested, BYTE pitchAndFamily) {
    const std::string name = lowerCase(requested);
    const BYTE family = pitchAndFamily & 0xF0;
    for (const FaceChoice& choice : faceChoices) {
        if (name == choice.name && family == choice.family) {
            return choice.face;
        }
    }
    return requested;
}

FontFace::FontFace(void* library, const std::string& path, int index, LONG logicalHeight,
                   BYTE quality, bool symbolLetters)
    : symbolLetters(symbolLetters) {
    ++liveFaces;
    FT_Face face = nullptr;
    if (FT_New_Face(static_cast<FT_Library>(library), path.c_str(), index, &face) != 0) {
        return;
    }
    handle = face;
    // A negative height asks for the character (em) height, a positive one for the cell height,
    // which spans the Windows ascent and descent of the face.
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    double ascender = face->ascender, descender = -double(face->descender);
    if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
        ascender = os2->usWinAscent;
        descender = os2->usWinDescent;
    }
    const double span = ascender + descender > 0 ? ascender + descender : face->units_per_EM;
    if (logicalHeight < 0) {
        // Windows rounds the scaled ascent and descent to the nearest pixel each: Arial at 11
        // pixels has ascent 10 and descent 2 (cell 12), so centred text sits one row lower than
        // rounding up would place it.
        emPixels = int(-logicalHeight);
        ascentPixels = int(std::lround(ascender * emPixels / face->units_per_EM));
        descentPixels = int(std::lround(descender * emPixels / face->units_per_EM));
    } else {
        // The hinting instructions and the gasp table work in whole pixels per em.
        const int cell = logicalHeight > 0 ? int(logicalHeight) : 16;
        emPixels = int(std::lround(cell * face->units_per_EM / span));
        ascentPixels = int(std::lround(cell * ascender / span));
        descentPixels = cell - ascentPixels;
    }
    emPixels = std::clamp(emPixels, 1, 2048);
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(emPixels));
    glyphStyle = glyphStyleFor(FT_Get_Gasp(face, FT_UInt(emPixels)), quality);
}

size_t FontFace::liveCount() {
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
    const size_t bytes = uncached.ink.size();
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
    const FT_ULong codePoint = codePointOf(character, symbolLetters);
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
    out.ink.resize(size_t(out.width) * size_t(out.height));
    for (int y = 0; y < out.height; ++y) {
        const unsigned char* source = bitmap.buffer + ptrdiff_t(y) * bitmap.pitch;
        uint8_t* row = out.ink.data() + size_t(y) * size_t(out.width);
        for (int x = 0; x < out.width; ++x) {
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                row[x] = ((source[x >> 3] >> (7 - (x & 7))) & 1) != 0 ? fullInk : 0;
            } else {
                row[x] = uint8_t((source[x] * (fullInk + 1)) >> 8);
            }
        }
    }
}

int FontFace::measure(const char* text, size_t length) {
    int width = 0;
    for (size_t i = 0; i < length; ++i) {
        width += glyph(static_cast<unsigned char>(text[i])).extent;
    }
    return width;
}

FontResolver::FontResolver() {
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

std::shared_ptr<FontFace> FontResolver::resolve(const LOGFONTA& font) {
    if (!library) {
        return nullptr;
    }
    const std::string requested(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE));
    const std::string family = faceFamilyFor(requested, font.lfPitchAndFamily);
    const bool bold = font.lfWeight >= 600;
    const bool italic = font.lfItalic != 0;
    const LONG height = std::clamp<LONG>(font.lfHeight, -2048, 2048);
    const bool bilevelAsked = font.lfQuality == NONANTIALIASED_QUALITY;
    const bool symbolLetters = strncasecmp(requested.c_str(), "symbol", 7) == 0;
    const auto key = std::make_tuple(family, bold, italic, height, bilevelAsked, symbolLetters);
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
                                           bilevelAsked ? NONANTIALIASED_QUALITY : DEFAULT_QUALITY,
                                           symbolLetters);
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

void renderTextLine(Surface& surface, const PixelRect& clip, FontFace& face, int64_t x, int64_t y,
                    const char* text, size_t length, const TextColors& colors) {
    const PixelRect area = clip.intersect(surface.bounds());
    if (area.empty()) {
        return;
    }
    if (colors.opaque) {
        const PixelRect box =
            PixelRect{x, y, x + face.measure(text, length), y + face.lineHeight()}.intersect(area);
        if (!box.empty()) {
            for (int64_t row = box.top; row < box.bottom; ++row) {
                std::fill(surface.row(row) + box.left, surface.row(row) + box.right,
                          colors.background);
            }
        }
    }
    const int64_t baseline = y + face.ascent();
    int64_t penX = x;
    for (size_t i = 0; i < length && penX < area.right; ++i) {
        const GlyphImage& glyph = face.glyph(static_cast<unsigned char>(text[i]));
        const int64_t left = penX + glyph.left, top = baseline - glyph.top;
        const PixelRect box =
            PixelRect{left, top, left + glyph.width, top + glyph.height}.intersect(area);
        for (int64_t row = box.top; row < box.bottom; ++row) {
            const uint8_t* ink = glyph.ink.data() + size_t(row - top) * size_t(glyph.width);
            uint32_t* out = surface.row(row);
            for (int64_t col = box.left; col < box.right; ++col) {
                const int level = ink[col - left];
                if (level == 0) {
                    continue;
                }
                if (surface.monochrome) {
                    out[col] = level >= fullInk / 2 ? colors.text : out[col];
                } else {
                    out[col] = blend(out[col], colors.text, level);
                }
            }
        }
        penX += glyph.advance;
    }
}

} // namespace win32layer
