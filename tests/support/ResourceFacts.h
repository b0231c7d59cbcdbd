// The resources the plug-in library carries: the editor's bitmaps, by id, with the file each is
// built from, and the version information.
#pragma once

#include "BrisolenVersion.h"

namespace resourcefacts {

struct BitmapFact {
    int id;
    const char* fileName; // in resources/
    int width;
    int height;
    int bitsPerPixel;
};

inline constexpr BitmapFact bitmaps[] = {
    {128, "background.bmp", 250, 420, 24},
    {129, "track.bmp", 16, 250, 24},
    {130, "handle.bmp", 14, 12, 8},
    {131, "info.bmp", 200, 150, 24},
};

// File and product version, the project's version, as the fixed version record holds them.
constexpr unsigned versionMostSignificant = (BRISOLEN_VERSION_MAJOR << 16) | BRISOLEN_VERSION_MINOR;
constexpr unsigned versionLeastSignificant =
    (BRISOLEN_VERSION_PATCH << 16) | BRISOLEN_VERSION_BUILD;

struct VersionString {
    const char* name;
    const char* value;
};

inline constexpr VersionString versionStrings[] = {
    {"FileDescription", "Audio Plug-In"},
    {"ProductName", "Brisolen"},
    {"CompanyName", ".tarnwick."},
    {"FileVersion", BRISOLEN_VERSION_FOUR_PART},
    {"ProductVersion", BRISOLEN_VERSION_FOUR_PART},
    {"OriginalFilename", "Brisolen.dll"},
};

} // namespace resourcefacts
