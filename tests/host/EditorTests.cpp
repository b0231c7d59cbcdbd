// The host opening a plug-in's editor in a window of its own: what it saves is what the editor
// draws in-process.
#include "HostTestSupport.h"
#include "platform/driver/PngFile.h"
#include "support/GoldenImage.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

namespace {

TEST(HostEditor, SavesWhatTheEditorShowsAfterAutomation) {
    ScratchDirectory scratch;
    const std::string picture = scratch.file("editor.png");
    const HostRun run = runHost({"editor", realPluginPath(), picture, "--param", "1=0.0"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("250x420"), std::string::npos) << run.out;
    layerdriver::Image image;
    ASSERT_TRUE(layerdriver::readPng(picture, image));
    EXPECT_TRUE(golden::matches(image, "editor-side-silent"));
    EXPECT_EQ(scratch.entries(), std::vector<std::string>{"editor.png"});
}

TEST(HostEditor, RefusesAPluginWithoutEditorAndWritesNothing) {
    ScratchDirectory scratch;
    const std::string picture = scratch.file("editor.png");
    for (const std::string& plugin :
         {fakePluginPath("fake_accumulator"), fakePluginPath("fake_mono")}) {
        const HostRun run = runHost({"editor", plugin, picture});
        EXPECT_EQ(run.exitCode, 1) << plugin;
        EXPECT_NE(run.err.find("has no editor"), std::string::npos) << run.err;
        EXPECT_EQ(lineCount(run.err), 1) << run.err;
    }
    const HostRun badParameter = runHost({"editor", realPluginPath(), picture, "--param", "7=0.5"});
    EXPECT_EQ(badParameter.exitCode, 1);
    EXPECT_TRUE(scratch.entries().empty());
}

// A toolkit of the display system would end the process on a handle of our layer; the host must
// refuse before, in one line, and leave no picture or partial file.
TEST(HostEditor, RefusesAnEditorThatDoesNotDrawThroughTheLayer) {
    ScratchDirectory scratch;
    const HostRun run =
        runHost({"editor", fakePluginPath("fake_toolkit_editor"), scratch.file("editor.png")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.rfind("brisolen-host: cannot open the editor of ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("does not draw through the host's window layer"), std::string::npos)
        << run.err;
    EXPECT_EQ(lineCount(run.err), 1) << run.err;
    EXPECT_TRUE(scratch.entries().empty());
}

TEST(HostEditor, AcceptsAnEditorThatTellsItsSizeOnlyWhenOpen) {
    ScratchDirectory scratch;
    const std::string picture = scratch.file("editor.png");
    const HostRun run = runHost({"editor", fakePluginPath("fake_late_editor"), picture});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("editor 120x80 "), std::string::npos) << run.out;
    layerdriver::Image image;
    ASSERT_TRUE(layerdriver::readPng(picture, image));
    EXPECT_EQ(image.width, 120);
    EXPECT_EQ(image.height, 80);
}

// An editor drawn with a toolkit of the display system, which tells its size only once open: the
// host gives it a window on the X server (its own Xvfb when none is set) and saves what the
// server shows, here a bar as high as the cutoff.
TEST(HostEditor, ShowsAnyEditorOnTheXServer) {
    ScratchDirectory scratch;
    const std::string picture = scratch.file("editor.png");
    const HostRun run = runHost({"editor", fakePluginPath("fake_good_late_rectangle"), picture,
                                 "--x11", "--param", "0=0.25"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("editor 160x90 on the X server"), std::string::npos) << run.out;
    layerdriver::Image image;
    ASSERT_TRUE(layerdriver::readPng(picture, image));
    ASSERT_EQ(image.width, 160);
    ASSERT_EQ(image.height, 90);
    const auto pixel = [&image](int x, int y) {
        const auto at = static_cast<std::size_t>(3 * (y * image.width + x));
        return std::array<int, 3>{image.rgb[at], image.rgb[at + 1], image.rgb[at + 2]};
    };
    EXPECT_EQ(pixel(80, 10), (std::array<int, 3>{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(pixel(80, 85), (std::array<int, 3>{0x30, 0x60, 0xC0}));
}

} // namespace
