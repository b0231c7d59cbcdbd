// The library's resources read through the system's own resource and version calls.
#include "Check.h"
#include "PluginLibrary.h"
#include "TestSettings.h"

#include "support/ResourceFacts.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using testhost::PluginLibrary;

// Reads the whole file in binary. A missing file yields an empty vector, which the size check
// below reports.
std::vector<char> fileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Bitmaps are looked up with resource type 2, the system's bitmap type. Each one is checked
// against its header, its source file and the system's own loader.
TEST_CASE(BitmapResourcesAreTheBitmapFiles) {
    HMODULE module = PluginLibrary::instance().handle();
    REQUIRE(module != nullptr);
    for (const resourcefacts::BitmapFact& fact : resourcefacts::bitmaps) {
        const std::string context = "bitmap " + std::to_string(fact.id);
        HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(fact.id), MAKEINTRESOURCEA(2));
        // CHECK returns whether it passed. A missing resource skips the rest of that fact.
        if (!CHECK(found != nullptr, context)) {
            continue;
        }
        const DWORD size = SizeofResource(module, found);
        const auto* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
        // The size is checked before the header is copied, so the read stays inside the resource.
        if (!CHECK(data != nullptr && size >= sizeof(BITMAPINFOHEADER), context)) {
            continue;
        }
        BITMAPINFOHEADER header;
        std::memcpy(&header, data, sizeof header);
        CHECK_EQ(header.biWidth, LONG{fact.width}, context);
        CHECK_EQ(header.biHeight, LONG{fact.height}, context);
        CHECK_EQ(int{header.biBitCount}, fact.bitsPerPixel, context);

        // The resource is the file without its 14-byte file header.
        const std::vector<char> file =
            fileBytes(testhost::settings().resourceDirectory + "\\" + fact.fileName);
        // A file of 14 bytes or fewer would make the subtraction below meaningless, so the
        // comparison runs only for longer files.
        if (CHECK(file.size() > 14, "reading " + std::string(fact.fileName))) {
            CHECK_EQ(std::size_t{size}, file.size() - 14, context);
            // The && keeps memcmp from running unless the sizes match.
            CHECK(size == file.size() - 14 && std::memcmp(data, file.data() + 14, size) == 0,
                  context + " differs from " + fact.fileName);
        }

        // The library loads it with LoadBitmapA; the system must see the same size.
        HBITMAP bitmap = LoadBitmapA(module, MAKEINTRESOURCEA(fact.id));
        // info is zeroed so the fields hold zero when GetObjectA fails.
        BITMAP info{};
        if (CHECK(bitmap != nullptr && GetObjectA(bitmap, sizeof info, &info) != 0, context)) {
            CHECK_EQ(info.bmWidth, LONG{fact.width}, context);
            CHECK_EQ(info.bmHeight, LONG{fact.height}, context);
        }
        DeleteObject(bitmap);
    }
    // The id 132 must not be present as a bitmap.
    CHECK(FindResourceA(module, MAKEINTRESOURCEA(132), MAKEINTRESOURCEA(2)) == nullptr,
          "an unexpected bitmap 132");
}

TEST_CASE(VersionResourceNamesTheProjectVersionAndTheProduct) {
    const std::string& path = testhost::settings().libraryPath;
    DWORD ignored = 0;
    // A size of zero means the library has no version resource, and the REQUIRE stops the test
    // there.
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    REQUIRE(size > 0);
    std::vector<char> block(size);
    REQUIRE(GetFileVersionInfoA(path.c_str(), 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    // The root query "\\" returns the fixed VS_FIXEDFILEINFO block inside the data.
    REQUIRE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &fixedSize));
    REQUIRE(fixed != nullptr && fixedSize >= sizeof(VS_FIXEDFILEINFO));
    // This constant is the signature every VS_FIXEDFILEINFO must carry.
    CHECK_EQ(fixed->dwSignature, DWORD{0xFEEF04BD});
    // The file and product versions must both equal the same pair from the facts.
    CHECK_EQ(fixed->dwFileVersionMS, DWORD{resourcefacts::versionMostSignificant});
    CHECK_EQ(fixed->dwFileVersionLS, DWORD{resourcefacts::versionLeastSignificant});
    CHECK_EQ(fixed->dwProductVersionMS, DWORD{resourcefacts::versionMostSignificant});
    CHECK_EQ(fixed->dwProductVersionLS, DWORD{resourcefacts::versionLeastSignificant});
    CHECK_EQ(fixed->dwFileType, DWORD{VFT_DLL});

    // The strings stand in the block of the first translation the resource lists.
    WORD* translation = nullptr;
    UINT translationSize = 0;
    REQUIRE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation",
                           reinterpret_cast<void**>(&translation), &translationSize));
    // The translation list holds WORD pairs of language and code page. Four bytes is one pair.
    REQUIRE(translation != nullptr && translationSize >= 4);
    char language[16];
    // The pair is formatted as eight lowercase hex digits, language first. For example, 0x0409 and
    // 0x04e4 give "040904e4".
    std::snprintf(language, sizeof language, "%04x%04x", translation[0], translation[1]);
    CHECK_TEXT(language, "040904e4");
    for (const resourcefacts::VersionString& entry : resourcefacts::versionStrings) {
        // For example, "\\StringFileInfo\\040904e4\\" followed by the entry's name.
        const std::string query = std::string("\\StringFileInfo\\") + language + "\\" + entry.name;
        char* value = nullptr;
        UINT length = 0;
        const bool found = VerQueryValueA(block.data(), query.c_str(),
                                          reinterpret_cast<void**>(&value), &length) != 0;
        CHECK(found, entry.name);
        // An empty string takes the place of the value when the query fails, so CHECK_TEXT never
        // receives null.
        CHECK_TEXT(found ? value : "", entry.value, entry.name);
    }
}

} // namespace
