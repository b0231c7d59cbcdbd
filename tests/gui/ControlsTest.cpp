// Controls drawn into a frame of our layer: sliders, readouts, the splash panel and the value
// control base, and the GUI editor's paced idle.
#include "GuiTestSupport.h"
#include "effect/ExtendedEffect.h"
#include "effect/Module.h"
#include "effect/Opcodes.h"
#include "gui/Canvas.h"
#include "gui/GuiEditor.h"
#include "gui/ImageSlider.h"
#include "gui/OffscreenCanvas.h"
#include "gui/ResourceBitmap.h"
#include "gui/SplashPanel.h"
#include "gui/TextReadout.h"
#include "platform/entry/ModuleHandle.h"
#include "support/RecordingHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace {

// Resource ids of the track, handle and information bitmaps that ResourceBitmap loads.
constexpr int trackId = 129;
constexpr int handleId = 130;
constexpr int informationId = 131;

// Gives each test a 250 by 420 frame in a host window, plus the handle and track bitmaps;
// moduleHandle is set before either is made. TearDown destroys the frame and its widgets before
// dropping the bitmaps with release, then clears any input snapshot the test set.
class FrameTest : public testing::Test {
protected:
    void SetUp() override {
        moduleHandle = win32layer::currentModuleHandle();
        frame = std::make_unique<EditorFrame>(Rect(0, 0, 250, 420), host.window, nullptr);
        track = new ResourceBitmap(trackId);
        handle = new ResourceBitmap(handleId);
    }
    void TearDown() override {
        frame.reset();
        track->release();
        handle->release();
        layerdriver::setInput(layerdriver::InputSnapshot{});
    }
    // The frame deletes its widgets when it is destroyed, so tests hand new widgets over here and
    // keep only the typed pointer.
    template <typename T> T* add(T* widget) {
        frame->addWidget(widget);
        return widget;
    }
    layerdriver::Image capture() { return layerdriver::captureWindow(frame->getWindow()); }

    guitest::HostWindow host;
    std::unique_ptr<EditorFrame> frame;
    ResourceBitmap* track = nullptr;
    ResourceBitmap* handle = nullptr;
};

// Whatever the alpha, 0 or 99, every pixel of the new offscreen bitmap holds the background's red,
// green and blue: {10, 20, 30} reads as 0x0A141E.
TEST_F(FrameTest, OffscreenCanvasIsClearedEverywhereAlphaNotDrawn) {
    for (const Color background : {colorBlack, Color{10, 20, 30, 0}, Color{10, 20, 30, 99}}) {
        OffscreenCanvas offscreen(frame.get(), 16, 250, background);
        const layerdriver::Image image = layerdriver::captureBitmap(offscreen.getBitmap());
        ASSERT_EQ(image.width, 16);
        ASSERT_EQ(image.height, 250);
        const std::uint32_t expected =
            (background.red << 16) | (background.green << 8) | background.blue;
        int wrong = 0;
        for (int y = 0; y < 250; ++y) {
            for (int x = 0; x < 16; ++x) {
                wrong += image.pixel(x, y) != expected ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

struct HandleCase {
    float value;
    int handleTop;
};

// With a travel from 70 to 307, the cases fit a top of 70 + (1 - value) × 237 with the fraction
// dropped. For example, 0.9 gives 93.7 and is drawn at 93, and -0.5 gives 425.5 and is drawn at
// 425. NaN ends at the top, like 1.5.
TEST_F(FrameTest, VerticalHandlePositionFollowsTheValue) {
    // Values outside 0..1 are limited at the top only; below the travel the handle leaves the
    // slider's picture.
    const HandleCase cases[] = {{1.0f, 70},
                                {0.0f, 307},
                                {0.9f, 93},
                                {0.5f, 188},
                                {1.5f, 70},
                                {-0.5f, 425},
                                {std::numeric_limits<float>::quiet_NaN(), 70}};
    auto* slider = add(new VerticalImageSlider(Rect(105, 70, 121, 320), nullptr, 0, 70, 307, handle,
                                               track, Point(0, 0), styleZeroAtBottom));
    // Before any draw the handle sits at the zero end, the bottom of the travel.
    EXPECT_EQ(slider->getHandlePos(), 307) << "before the first draw";
    for (const HandleCase& c : cases) {
        slider->setValue(c.value);
        frame->drawWidgetNow(slider);
        EXPECT_EQ(slider->getHandlePos(), c.handleTop) << c.value;
        // Positions past 307 get no pixel checks; 425 lies below the frame's 420 rows.
        if (c.handleTop > 307) {
            continue;
        }
        const layerdriver::Image image = capture();
        // The cap's bottom row is never white; the row below it is the track again.
        EXPECT_NE(image.pixel(110, c.handleTop + 11), 0xFFFFFFu) << c.value;
        // Row 320 is the slider's bottom edge, so the track check is skipped once handleTop + 12
        // reaches it.
        if (c.handleTop + 12 < 320) {
            EXPECT_EQ(image.pixel(110, c.handleTop + 12), 0xFFFFFFu) << c.value;
        }
    }
}

// With zero at the left, the handle's left edge is value × 236: 0.5 gives 118.
TEST_F(FrameTest, HorizontalHandleGrowsWithTheValueWhenZeroIsLeft) {
    auto* slider = add(new HorizontalImageSlider(Rect(0, 380, 250, 392), nullptr, 0, 0, 236, handle,
                                                 nullptr, Point(0, 0), styleZeroAtLeft));
    const struct {
        float value;
        int handleLeft;
    } cases[] = {{0.0f, 0}, {1.0f, 236}, {0.5f, 118}};
    for (const auto& c : cases) {
        slider->setValue(c.value);
        frame->drawWidgetNow(slider);
        EXPECT_EQ(slider->getHandlePos(), c.handleLeft) << c.value;
    }
}

// By default the handle's white pixels are keyed out, so the track's 0xCCCCCC shows at (113, 93).
// With setTransparentHandle(false), the handle's own white is drawn there.
TEST_F(FrameTest, OpaqueHandleShowsItsWhitePixels) {
    auto* slider = add(new VerticalImageSlider(Rect(105, 70, 121, 320), nullptr, 0, 70, 307, handle,
                                               track, Point(0, 0), styleZeroAtBottom));
    slider->setValue(0.9f);
    frame->drawWidgetNow(slider);
    EXPECT_EQ(capture().pixel(113, 93), 0xCCCCCCu) << "keyed: the track line shows through";
    slider->setTransparentHandle(false);
    frame->drawWidgetNow(slider);
    EXPECT_EQ(capture().pixel(113, 93), 0xFFFFFFu);
}

// Counts draw calls, so tests can tell which idle passes redrew the readout.
class CountingReadout : public TextReadout {
public:
    using TextReadout::TextReadout;
    void draw(Canvas* canvas) override {
        ++draws;
        TextReadout::draw(canvas);
    }
    int draws = 0;
};

// drawWidgetNow(nullptr) draws the whole frame once. setDrawnValue(-1) then makes the drawn value
// differ from 0, so setValue(0) counts as a change that the next idle draws.
TEST_F(FrameTest, ValueControlRedrawsOnlyWhenItsValueChanged) {
    auto* readout = add(new CountingReadout(Rect(0, 0, 60, 14), nullptr, 1));
    frame->drawWidgetNow(nullptr);
    readout->draws = 0;
    readout->setDrawnValue(-1.0f);
    readout->setValue(0.0f);
    frame->idle();
    EXPECT_EQ(readout->draws, 1) << "a new control is drawn by its first update";
    frame->idle();
    EXPECT_EQ(readout->draws, 1);
    readout->setValue(1.5f);
    EXPECT_EQ(readout->getValue(), 1.5f) << "no bound is applied";
    frame->idle();
    EXPECT_EQ(readout->draws, 2);
    readout->setValue(std::numeric_limits<float>::quiet_NaN());
    frame->idle();
    EXPECT_EQ(readout->draws, 2) << "an unordered comparison is no change";
}

// The first idle settles the new readout. After that, a colour differing only in alpha, or
// fontMedium here, draws nothing, while fontSmall and a new border colour each draw once.
TEST_F(FrameTest, ReadoutSettersMarkForRedrawOnlyOnRealChanges) {
    auto* readout = add(new CountingReadout(Rect(0, 0, 60, 14), nullptr, 1));
    frame->drawWidgetNow(nullptr);
    frame->idle();
    readout->draws = 0;
    readout->setTextColor(Color{255, 255, 255, 77});
    frame->idle();
    EXPECT_EQ(readout->draws, 0) << "alpha alone is no change";
    readout->setFontId(fontMedium);
    frame->idle();
    EXPECT_EQ(readout->draws, 0);
    readout->setFontId(fontSmall);
    frame->idle();
    EXPECT_EQ(readout->draws, 1);
    readout->setBorderColor(colorRed);
    frame->idle();
    EXPECT_EQ(readout->draws, 2);
}

// Renders a readout alone on white and returns its pixels.
layerdriver::Image renderReadout(EditorFrame& frame, TextReadout* readout) {
    frame.addWidget(readout);
    frame.drawWidgetNow(readout);
    layerdriver::Image image = layerdriver::captureWindow(frame.getWindow());
    // The readout is removed and deleted here, so each call leaves the frame as it was and takes
    // ownership of the readout passed in.
    frame.removeWidget(readout);
    delete readout;
    return image;
}

// Readout at (10, 10, 80, 26) with small black text on white; the border is white too, so only the
// text differs from the background.
TextReadout* blackOnWhite(int style = 1) {
    auto* readout = new TextReadout(Rect(10, 10, 80, 26), nullptr, style);
    readout->setTextColor(colorBlack);
    readout->setBackgroundColor(colorWhite);
    readout->setBorderColor(colorWhite);
    readout->setFontId(fontSmall);
    return readout;
}

// Read by writeFixedText at draw time, so it must hold the wanted text when the readout is
// rendered, not merely when the callback is set.
const char* fixedText = nullptr;
void writeFixedText(float, char* text) {
    // strcpy copies the whole text, so it must fit the buffer the readout passes.
    std::strcpy(text, fixedText);
}

// Without a value-to-text function the readout draws the value with two decimals. Each formatted
// readout must therefore match, pixel for pixel, one that draws the text directly. 12.345f is
// stored slightly above 12.345, so it rounds to 12.35.
TEST_F(FrameTest, ReadoutWithoutConversionPrintsTwoDecimals) {
    const struct {
        float value;
        const char* text;
    } cases[] = {{0.5f, "0.50"}, {1.0f, "1.00"}, {-0.25f, "-0.25"}, {12.345f, "12.35"}};
    for (const auto& c : cases) {
        auto* formatted = blackOnWhite();
        formatted->setValue(c.value);
        auto* written = blackOnWhite();
        fixedText = c.text;
        written->setValueToText(&writeFixedText);
        const layerdriver::Image expected = renderReadout(*frame, written);
        const layerdriver::Image actual = renderReadout(*frame, formatted);
        EXPECT_EQ(actual.rgb, expected.rgb) << c.text;
    }
}

// The test has three parts. An empty text leaves the box inside the border in its background
// colour. A drop shadow shows as reddish pixels, with red at least 200 and green under 160, while
// every black text pixel stays black over it. With a bitmap and styleBevelIn, the top and left
// lines take the background colour, the right and bottom lines take the border colour, and the
// bitmap shows inside.
TEST_F(FrameTest, ReadoutStylesDrawShadowUnderTextAndBevelOverBitmaps) {
    fixedText = "";
    auto* empty = blackOnWhite();
    empty->setBorderColor(colorRed);
    empty->setValueToText(&writeFixedText);
    const layerdriver::Image box = renderReadout(*frame, empty);
    EXPECT_EQ(box.pixel(10, 10), 0xFF0000u) << "the frame";
    EXPECT_EQ(box.pixel(40, 18), 0xFFFFFFu) << "an empty text leaves the box empty";

    fixedText = "88";
    auto* plain = blackOnWhite();
    plain->setValueToText(&writeFixedText);
    auto* shadowed = blackOnWhite(1 | styleDropShadow);
    shadowed->setValueToText(&writeFixedText);
    shadowed->setDropShadowColor(colorRed);
    const layerdriver::Image withoutShadow = renderReadout(*frame, plain);
    const layerdriver::Image withShadow = renderReadout(*frame, shadowed);
    int shadowPixels = 0;
    for (int y = 10; y <= 27; ++y) {
        for (int x = 10; x <= 81; ++x) {
            if (withoutShadow.pixel(x, y) == 0x000000u) {
                EXPECT_EQ(withShadow.pixel(x, y), 0x000000u) << "the text lies over its shadow";
            }
            const std::uint32_t p = withShadow.pixel(x, y);
            const bool reddish = (p >> 16) >= 200 && ((p >> 8) & 0xFF) < 160;
            shadowPixels += reddish ? 1 : 0;
        }
    }
    EXPECT_GT(shadowPixels, 0);

    auto* bevelled = new TextReadout(Rect(105, 70, 121, 90), track, styleBevelIn);
    bevelled->setBackgroundColor(colorRed);
    bevelled->setBorderColor(colorBlue);
    bevelled->setValueToText(&writeFixedText);
    fixedText = "";
    const layerdriver::Image bevel = renderReadout(*frame, bevelled);
    EXPECT_EQ(bevel.pixel(110, 70), 0xFF0000u) << "top line in the background colour";
    EXPECT_EQ(bevel.pixel(105, 80), 0xFF0000u) << "left line";
    EXPECT_EQ(bevel.pixel(121, 80), 0x0000FFu) << "right line in the border colour";
    EXPECT_EQ(bevel.pixel(110, 90), 0x0000FFu) << "bottom line";
    EXPECT_EQ(bevel.pixel(113, 80), 0xCCCCCCu) << "the bitmap inside";
}

// Setting the value from code shows the information bitmap in Rect(22, 60, 222, 210). It leaves
// the frame without a modal widget and keeps the panel's bounds unchanged. The test's own
// reference to the bitmap is released right after the panel is built.
TEST_F(FrameTest, SplashValueSetFromOutsideShowsWithoutTakingOver) {
    auto* information = new ResourceBitmap(informationId);
    auto* panel = add(new SplashPanel(Rect(0, 0, 250, 55), nullptr, 3, information,
                                      Rect(22, 60, 222, 210), Point(0, 0)));
    information->release();
    frame->drawWidgetNow(nullptr);
    EXPECT_EQ(capture().pixel(100, 100), 0xFFFFFFu) << "hidden: nothing drawn";
    panel->setValue(1.0f);
    frame->drawWidgetNow(nullptr);
    EXPECT_NE(capture().pixel(100, 100), 0xFFFFFFu);
    EXPECT_EQ(frame->getModalWidget(), nullptr);
    EXPECT_EQ(panel->getBounds(), Rect(0, 0, 250, 55));
}

// With mouse activity off, neither the slider, pressed with and without alt, nor the panel changes
// value or becomes modal.
TEST_F(FrameTest, InactiveControlsIgnorePresses) {
    auto* slider = add(new VerticalImageSlider(Rect(105, 70, 121, 320), nullptr, 0, 70, 307, handle,
                                               track, Point(0, 0), styleZeroAtBottom));
    auto* panel = add(new SplashPanel(Rect(0, 0, 250, 55), nullptr, 3, nullptr,
                                      Rect(22, 60, 222, 210), Point(0, 0)));
    slider->setValue(0.9f);
    slider->setMouseActive(false);
    panel->setMouseActive(false);
    frame->drawWidgetNow(nullptr);
    layerdriver::InputSnapshot alt;
    alt.alt = true;
    guitest::pressIn(frame->getWindow(), 112, 97, VK_LBUTTON, &alt);
    guitest::pressIn(frame->getWindow(), 112, 97);
    guitest::pressIn(frame->getWindow(), 100, 20);
    EXPECT_EQ(slider->getValue(), 0.9f);
    EXPECT_EQ(panel->getValue(), 0.0f);
    EXPECT_EQ(frame->getModalWidget(), nullptr);
    slider->idleWhileTracking();
}

// Counts updates instead of drawing, so the pacing can be read as a number.
class CountingEditor : public GuiEditor {
public:
    using GuiEditor::GuiEditor;
    void update() override { ++updates; }
    int updates = 0;
};

// The smallest effect an editor can attach to: one program, one parameter and no processing.
class PlainEffect : public ExtendedEffect {
public:
    explicit PlainEffect(HostCallback callback) : ExtendedEffect(callback, 1, 1) {}
    void processAccumulate(float**, float**, std::int32_t) override {}
};

// The clock starts at 5000 ms under manual control. The first update comes once 20 + 29 + 1 = 50
// ms have passed, the next after 20 + 30 = 50 more, and the last after 50 more. A request made
// under 50 ms after a run waits.
TEST(GuiEditor, PacedIdleRunsAtMostEveryFiftyMilliseconds) {
    RecordingHost host;
    layerdriver::useManualClock(5000);
    PlainEffect effect(RecordingHost::callback());
    // Building the editor attaches it to the effect and sets the effect's capability flags to
    // flagEditor.
    auto* editor = new CountingEditor(&effect);
    EXPECT_EQ(effect.editor(), editor);
    EXPECT_EQ(effect.hostRecord()->capabilityFlags, flagEditor);
    const struct {
        std::uint32_t advance;
        int updates;
    } steps[] = {{20, 0}, {29, 0}, {1, 1}, {20, 1}, {30, 2}, {50, 3}};
    for (const auto& step : steps) {
        layerdriver::advanceClock(step.advance);
        editor->requestUpdate();
        editor->pacedIdle();
        EXPECT_EQ(editor->updates, step.updates) << step.advance;
    }
    // Without a frame the idle work is the deferred update, and the host gets its idle turn.
    EXPECT_EQ(host.requestsWithOpcode(requests::idle).size(), 3u);
    editor->redrawAll(nullptr);
    EditorRect* rect = nullptr;
    // queryRect hands back the editor's own rect and returns 1.
    EXPECT_EQ(editor->queryRect(&rect), 1);
    EXPECT_EQ(rect, &editor->getRect());
    // Returns to the real clock so later tests are not left on the manual one.
    layerdriver::useSystemClock();
}

// The tick count wraps to 0 after 2^32 milliseconds. The pace is the time elapsed since the last
// run, so a wrap between two runs, or right at one, changes nothing: comparing the tick count
// itself with the last run plus 50 would stop the paced idle for the next 49.7 days.
TEST(GuiEditor, PacedIdleKeepsItsPaceWhenTheTickCountWraps) {
    RecordingHost host;
    PlainEffect effect(RecordingHost::callback());
    // How long before the wrap the last run was; the first step of 60 ms crosses the wrap.
    for (const std::uint32_t beforeWrap : {100u, 60u, 1u}) {
        SCOPED_TRACE(testing::Message() << "last run " << beforeWrap << " ms before the wrap");
        // Unsigned arithmetic wraps: 0 - 100 is 4294967196, 100 ms short of the wrap.
        const std::uint32_t lastRun = 0u - beforeWrap;
        // Starting 100 ms earlier makes the first paced idle run exactly at lastRun, since 100 ms
        // is past the 50 ms pace.
        layerdriver::useManualClock(lastRun - 100);
        auto* editor = new CountingEditor(&effect);
        layerdriver::advanceClock(100);
        editor->requestUpdate();
        editor->pacedIdle();
        ASSERT_EQ(editor->updates, 1);
        std::uint32_t sinceRun = 0;
        int expected = 1;
        // The steps reach 50 at 60, at 5 + 20 + 24 + 1, at 30 + 19 + 1 and at 49 + 1, so four more
        // runs follow the first, five in all.
        for (const std::uint32_t step : {60u, 5u, 20u, 24u, 1u, 30u, 19u, 1u, 49u, 1u}) {
            layerdriver::advanceClock(step);
            sinceRun += step;
            if (sinceRun >= 50) {
                ++expected;
                sinceRun = 0;
            }
            editor->requestUpdate();
            editor->pacedIdle();
            EXPECT_EQ(editor->updates, expected) << "after " << step << " ms more";
        }
        EXPECT_EQ(expected, 5);
        // The effect is reused in the next round, so it is detached from the editor before the
        // editor is deleted.
        effect.attachEditor(nullptr);
        delete editor;
    }
    layerdriver::useSystemClock();
}

} // namespace
