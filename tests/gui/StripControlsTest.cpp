// The toolkit's further controls in a frame of our layer: buttons, knobs, switches, filmstrips,
// digits and the level meter. Their images come from a strip whose image i is the colour
// (10 i, 100, 200), so one pixel tells which image a control shows.
#include "GuiTestSupport.h"
#include "effect/Module.h"
#include "gui/Canvas.h"
#include "gui/DigitDisplay.h"
#include "gui/FilmstripView.h"
#include "gui/LevelMeter.h"
#include "gui/MomentaryButton.h"
#include "gui/ResourceBitmap.h"
#include "gui/RotaryKnob.h"
#include "gui/StripSwitch.h"
#include "gui/ToggleButton.h"
#include "platform/entry/ModuleHandle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

using layerdriver::InputSnapshot;

constexpr int stripId = 310;
// These are the lit and unlit meter images; the tests read them back as 0x00FF00 and 0x004000.
constexpr int meterOnId = 311;
constexpr int meterOffId = 312;

// Records every value a control reports and redraws the control, as an editor does.
class ReportLog : public ValueListener {
public:
    // The value is stored before the redraw, so the log holds it even if update changes nothing on
    // screen.
    void valueChanged(Canvas* canvas, ValueControl* control) override {
        values.push_back(control->getValue());
        control->update(canvas);
    }
    std::vector<float> values;
};

class StripControlsTest : public testing::Test {
protected:
    void SetUp() override {
        moduleHandle = win32layer::currentModuleHandle();
        // The frame is in child mode under a real window and has no editor. The first full draw
        // gives the window content before any capture.
        frame = std::make_unique<EditorFrame>(Rect(0, 0, 250, 420), host.window, nullptr);
        strip = new ResourceBitmap(stripId);
        frame->drawWidgetNow(nullptr);
    }
    void TearDown() override {
        // The frame goes first, together with the controls that draw from the strip; then the
        // fixture drops its own reference.
        frame.reset();
        strip->release();
        // Both the scripted input and the current snapshot are reset so that no held button or
        // modifier leaks into the next test.
        layerdriver::clearInputScript();
        layerdriver::setInput(InputSnapshot{});
    }
    template <typename T> T* add(T* control) {
        frame->addWidget(control);
        return control;
    }
    // The strip image a control shows at a frame point.
    int imageAt(int x, int y) {
        // A full redraw runs before the capture, so values set directly through setValue are on
        // screen.
        frame->drawWidgetNow(nullptr);
        const std::uint32_t pixel = layerdriver::captureWindow(frame->getWindow()).pixel(x, y);
        // Shifting the captured pixel right by 16 leaves the red byte, and red is 10 times the
        // image number; image 5 reads as 50 / 10 = 5.
        return static_cast<int>(pixel >> 16) / 10;
    }
    // The strip row drawn at frame row top: the strip's images are ten rows of one colour each.
    int stripRowAt(int x, int top) {
        // The scan looks down from top for the first row whose image differs. If it appears y rows
        // down, the draw began 10 - y rows into the first image. For example, image 1 at top and
        // image 2 two rows down give 1 * 10 + 10 - 2 = 18.
        frame->drawWidgetNow(nullptr);
        const layerdriver::Image image = layerdriver::captureWindow(frame->getWindow());
        const auto imageOf = [&](int y) { return static_cast<int>(image.pixel(x, y) >> 16) / 10; };
        const int first = imageOf(top);
        for (int y = 1; y < 10; ++y) {
            if (imageOf(top + y) != first) {
                return first * 10 + 10 - y;
            }
        }
        // All ten rows show one image, so the draw began on that image's first row.
        return first * 10;
    }
    // A left press at (x, y) followed by the given frame points with the button held (or the
    // given state), then everything released.
    void pressAndFollow(int x, int y, const std::vector<POINT>& path,
                        InputSnapshot held = InputSnapshot{}) {
        std::vector<InputSnapshot> states;
        // Each path point becomes a screen-coordinate snapshot for the control's cursor polls.
        for (const POINT& p : path) {
            InputSnapshot state = held;
            const POINT screen = guitest::toScreen(frame->getWindow(), p.x, p.y);
            state.x = screen.x;
            state.y = screen.y;
            // Without modifiers the left button is forced down. With any modifier, the held
            // snapshot's own leftButton is used, so a modifier-only state can be scripted.
            state.leftButton = !held.shift && !held.control && !held.alt ? true : held.leftButton;
            states.push_back(state);
        }
        // A final all-released snapshot, at the last path point or at the origin when the path is
        // empty, ends the tracking loop.
        InputSnapshot released{};
        if (!states.empty()) {
            released.x = states.back().x;
            released.y = states.back().y;
        }
        states.push_back(released);
        layerdriver::scriptInput(states);
        // The press starts the control's tracking loop, which consumes the scripted snapshots in
        // order; the script is cleared once the press has returned.
        guitest::pressIn(frame->getWindow(), x, y);
        layerdriver::clearInputScript();
    }
    // A click that is over before the control's first poll.
    void shortClick(ValueControl* control, int x, int y) {
        // mouseDown is called directly with no input scripted, so the button is already up when
        // the control first polls.
        Canvas canvas(frame.get(), nullptr, frame->getWindow());
        Point where(x, y);
        control->mouseDown(&canvas, where);
    }

    guitest::HostWindow host;
    std::unique_ptr<EditorFrame> frame;
    ResourceBitmap* strip = nullptr;
    ReportLog log;
};

TEST_F(StripControlsTest, ToggleButtonTruncatesBeforeFlipping) {
    // At 0.5 the 50-pixel-tall button shows its second half, which starts at strip row 50, image
    // 5. The left press reports 1 because 0.5 is truncated to 0 before it is flipped; the right
    // press flips it back to 0.
    auto* button = add(new ToggleButton(Rect(0, 0, 30, 50), &log, 1, strip));
    button->setValue(0.5f);
    EXPECT_EQ(imageAt(5, 5), 5) << "0.5 is not 0: the lower half shows";
    guitest::pressIn(frame->getWindow(), 5, 5);
    guitest::pressIn(frame->getWindow(), 5, 5, VK_RBUTTON);
    EXPECT_EQ(log.values, (std::vector<float>{1.0f, 0.0f}));
    // A toggle without a bitmap still flips and reports its value.
    auto* bare = add(new ToggleButton(Rect(100, 0, 130, 50), &log, 2, nullptr));
    guitest::pressIn(frame->getWindow(), 110, 5);
    EXPECT_EQ(bare->getValue(), 1.0f);
    EXPECT_EQ(log.values.size(), 3u);
}

TEST_F(StripControlsTest, MomentaryButtonReportsBothEdges) {
    auto* button = add(new MomentaryButton(Rect(0, 0, 30, 10), &log, 1, 10, strip, Point(0, 0)));
    // The press reports 1, and the release inside the button reports 0.
    pressAndFollow(5, 5, {{6, 5}});
    EXPECT_EQ(log.values, (std::vector<float>{1.0f, 0.0f}));

    log.values.clear();
    frame->drawWidgetNow(nullptr);
    // Dragging out reports 0, coming back reports 1, and the release reports 0 again.
    pressAndFollow(5, 5, {{100, 100}, {5, 5}});
    EXPECT_EQ(log.values, (std::vector<float>{1.0f, 0.0f, 1.0f, 0.0f}));

    log.values.clear();
    shortClick(button, 5, 5);
    EXPECT_EQ(log.values, (std::vector<float>{1.0f, 0.0f}));

    // Values above 1 are clamped to 1, which shows image 1.
    button->setValue(3.0f);
    EXPECT_EQ(imageAt(5, 5), 1);
    EXPECT_EQ(button->getValue(), 1.0f);
}

TEST_F(StripControlsTest, ModifiersKeepATrackingLoopRunning) {
    add(new MomentaryButton(Rect(0, 0, 30, 10), &log, 1, 10, strip, Point(0, 0)));
    // The held state has shift and the left button. The shift-only states have no button down but
    // a modifier still held, and the tracking loop must keep polling through them until the
    // all-released state.
    InputSnapshot shiftOnly;
    shiftOnly.shift = true;
    const POINT over = guitest::toScreen(frame->getWindow(), 5, 5);
    shiftOnly.x = over.x;
    shiftOnly.y = over.y;
    InputSnapshot held = shiftOnly;
    held.leftButton = true;
    InputSnapshot released{};
    released.x = over.x;
    released.y = over.y;
    layerdriver::scriptInput({held, shiftOnly, shiftOnly, released});
    const std::uint64_t pollsBefore = layerdriver::cursorPollCount();
    guitest::pressIn(frame->getWindow(), 5, 5);
    layerdriver::clearInputScript();
    // That is at least one poll for each of the four scripted states.
    EXPECT_GE(layerdriver::cursorPollCount() - pollsBefore, 4u);
}

TEST_F(StripControlsTest, KnobFollowsTheAngleAroundItsCentre) {
    RotaryKnob knob(Rect(0, 0, 50, 50), &log, 1, nullptr, nullptr, Point(0, 0));
    // With the default inset of 5 the radius is 20 and the centre lies at (25, 25); the bottom
    // quarter is the dead zone between the two ends.
    const struct {
        Point p;
        float value;
    } cases[] = {{{25, 0}, 0.5f},  {{0, 25}, 1.0f / 6.0f}, {{50, 25}, 5.0f / 6.0f},
                 {{25, 25}, 0.5f}, {{15, 50}, 0.0f},       {{35, 50}, 1.0f},
                 {{25, 50}, 1.0f}};
    for (const auto& c : cases) {
        EXPECT_NEAR(knob.valueForPoint(c.p), c.value, 1e-6) << c.p.h << "," << c.p.v;
    }
    knob.setMinimum(-1.0f);
    knob.setMaximum(3.0f);
    // Straight up stays the middle of the range: the midpoint of -1 and 3 is 1.
    EXPECT_NEAR(knob.valueForPoint(Point(25, 0)), 1.0f, 1e-6);
    for (const float value : {-1.0f, 1.0f, 3.0f}) {
        knob.setValue(value);
        Point p;
        knob.pointForValue(p);
        // The round trip goes through a whole-pixel point, so it is only approximate.
        EXPECT_NEAR(knob.valueForPoint(p), value, 0.15f) << value;
    }
}

TEST_F(StripControlsTest, FilmstripKnobRoundsTheImageDown) {
    auto* knob = add(new FilmstripKnob(Rect(0, 0, 30, 10), &log, 1, 5, 10, strip, Point(0, 0)));
    const struct {
        float value;
        int image;
    } cases[] = {{0.5f, 2}, {0.49f, 1}, {1.0f, 4}, {0.0f, 0}, {-0.3f, 0}, {3.0f, 4}};
    for (const auto& c : cases) {
        knob->setValue(c.value);
        EXPECT_EQ(imageAt(5, 5), c.image) << c.value;
    }
}

TEST_F(StripControlsTest, StripSwitchZonesAndImages) {
    // Three positions over 30 pixels: zones of 10. The vertical switch divides its image
    // height, so its images are 30 tall (images 0, 3 and 6 of the test strip).
    auto* vertical =
        add(new VerticalStripSwitch(Rect(0, 0, 30, 30), &log, 1, 30, 3, strip, Point(0, 0)));
    auto* horizontal =
        add(new HorizontalStripSwitch(Rect(100, 0, 130, 10), &log, 2, 10, 3, strip, Point(0, 0)));
    const struct {
        int offset;
        float vertical;
        float horizontal;
    } zones[] = {{0, 0.0f, 0.0f},  {9, 0.0f, 0.0f},  {10, 0.5f, 0.0f}, {11, 0.5f, 0.5f},
                 {19, 0.5f, 0.5f}, {20, 1.0f, 0.5f}, {21, 1.0f, 1.0f}, {29, 1.0f, 1.0f}};
    for (const auto& z : zones) {
        pressAndFollow(5, z.offset, {});
        EXPECT_EQ(vertical->getValue(), z.vertical) << z.offset;
        pressAndFollow(100 + z.offset, 5, {});
        EXPECT_EQ(horizontal->getValue(), z.horizontal) << z.offset;
    }
    // Drags past either end clamp to the end positions.
    pressAndFollow(5, 15, {{5, -40}});
    EXPECT_EQ(vertical->getValue(), 0.0f) << "above the control";
    pressAndFollow(5, 15, {{5, 300}});
    EXPECT_EQ(vertical->getValue(), 1.0f) << "below the control";

    const struct {
        float value;
        int image;
    } images[] = {{0.0f, 0}, {0.49f, 0}, {0.5f, 3}, {0.99f, 3}, {1.0f, 6}, {7.0f, 6}};
    for (const auto& i : images) {
        vertical->setValue(i.value);
        EXPECT_EQ(imageAt(5, 5), i.image) << i.value;
    }

    InputSnapshot alt;
    alt.alt = true;
    // An alt press at offset 25, which would pick 1.0, instead leaves the switch at 0.
    guitest::pressIn(frame->getWindow(), 5, 25, VK_LBUTTON, &alt);
    EXPECT_EQ(vertical->getValue(), 0.0f);
}

TEST_F(StripControlsTest, StripSwitchWithFewerThanTwoPositionsStaysPut) {
    auto* single =
        add(new VerticalStripSwitch(Rect(0, 0, 30, 30), &log, 1, 10, 1, strip, Point(0, 0)));
    auto* none =
        add(new HorizontalStripSwitch(Rect(100, 0, 130, 10), &log, 2, 10, 0, strip, Point(0, 0)));
    // With one position or none, presses change nothing, and a set value still shows the first
    // image.
    pressAndFollow(5, 25, {});
    pressAndFollow(120, 5, {});
    EXPECT_EQ(single->getValue(), 0.0f);
    EXPECT_EQ(none->getValue(), 0.0f);
    single->setValue(1.0f);
    EXPECT_EQ(imageAt(5, 5), 0);
}

TEST_F(StripControlsTest, TiltSwitchSpringsBackToRest) {
    auto* tilt = add(new TiltSwitch(Rect(0, 0, 30, 10), &log, 1, 10, strip, Point(0, 0)));
    // There are three images, and rest is the middle one.
    EXPECT_EQ(imageAt(5, 5), 1) << "at rest";
    // The left column reports -1 and the right column 1; the release always returns the switch to
    // 0.
    pressAndFollow(5, 5, {{25, 5}});
    EXPECT_EQ(log.values, (std::vector<float>{-1.0f, 1.0f, 0.0f}));
    log.values.clear();
    pressAndFollow(15, 5, {});
    EXPECT_EQ(log.values, (std::vector<float>{-1.0f, 0.0f})) << "the middle column is left";
    log.values.clear();
    shortClick(tilt, 25, 5);
    EXPECT_EQ(log.values, (std::vector<float>{1.0f, 0.0f}));
    // The image is the value plus 1, so 1 shows image 2 and -1 shows image 0.
    tilt->setValue(1.0f);
    EXPECT_EQ(imageAt(5, 5), 2);
    tilt->setValue(-1.0f);
    EXPECT_EQ(imageAt(5, 5), 0);
}

TEST_F(StripControlsTest, FilmstripViewRoundsToTheNearestImage) {
    auto* view = add(new FilmstripView(Rect(0, 0, 30, 10), &log, 1, 5, 10, strip, Point(0, 0)));
    const struct {
        float value;
        int image;
        float stored;
    } cases[] = {
        {0.5f, 2, 0.5f}, {0.6f, 2, 0.6f}, {0.65f, 3, 0.65f}, {1.7f, 4, 1.0f}, {-0.2f, 0, -0.2f}};
    for (const auto& c : cases) {
        view->setValue(c.value);
        EXPECT_EQ(imageAt(5, 5), c.image) << c.value;
        EXPECT_EQ(view->getValue(), c.stored) << c.value;
    }
    // A view does not respond to presses, so nothing is reported.
    guitest::pressIn(frame->getWindow(), 5, 5);
    EXPECT_TRUE(log.values.empty());
}

TEST_F(StripControlsTest, FilmstripButtonKeepsTheStateItWasReleasedIn) {
    auto* button = add(new FilmstripButton(Rect(0, 0, 30, 10), &log, 1, 10, strip, Point(0, 0)));
    // A release inside keeps the pressed state 1, which shows image 1.
    pressAndFollow(5, 5, {{6, 6}});
    EXPECT_EQ(button->getValue(), 1.0f);
    EXPECT_EQ(imageAt(5, 5), 1);
    // A release outside restores the value saved at the press.
    pressAndFollow(5, 5, {{200, 200}});
    EXPECT_EQ(button->getValue(), 1.0f) << "dragged off: the saved value";
    // A click that ends inside flips the value from 1 to 0.
    shortClick(button, 5, 5);
    EXPECT_EQ(button->getValue(), 0.0f);
}

TEST_F(StripControlsTest, FrameAnimationStartsStopsAndStepsThroughEveryFrame) {
    auto* animation =
        add(new FrameAnimation(Rect(0, 0, 30, 10), &log, 1, 4, 10, strip, Point(0, 0)));
    // The press starts the animation and reports a value of 0.
    guitest::pressIn(frame->getWindow(), 5, 5);
    EXPECT_TRUE(animation->isRunning());
    EXPECT_EQ(log.values, (std::vector<float>{0.0f}));
    std::vector<int> shown;
    for (int step = 0; step < 5; ++step) {
        animation->nextFrame();
        shown.push_back(imageAt(5, 5));
    }
    // Stepping forward wraps after the fourth frame, from 3 back to 0.
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 0, 1}));
    shown.clear();
    for (int step = 0; step < 3; ++step) {
        animation->previousFrame();
        shown.push_back(imageAt(5, 5));
    }
    // Stepping back wraps from 0 to 3.
    EXPECT_EQ(shown, (std::vector<int>{0, 3, 2}));
    animation->setValue(1000.0f);
    EXPECT_EQ(imageAt(5, 5), 3) << "never beyond the strip";
    guitest::pressIn(frame->getWindow(), 5, 5);
    EXPECT_FALSE(animation->isRunning());
    EXPECT_EQ(log.values.size(), 1u) << "stopping notifies nobody";
}

// The value is the source row itself, not rounded to a frame; it is held inside the strip of four
// frames, which here begins at row 3 of the bitmap.
TEST_F(StripControlsTest, FrameAnimationDrawsFromTheValuesRowInsideTheStrip) {
    auto* animation =
        add(new FrameAnimation(Rect(0, 0, 30, 10), &log, 1, 4, 10, strip, Point(2, 3)));
    guitest::pressIn(frame->getWindow(), 5, 5);
    ASSERT_TRUE(animation->isRunning());
    const struct {
        float value;
        int row;
    } cases[] = {{0.0f, 3},   {15.0f, 18}, {27.9f, 30}, {30.0f, 33},
                 {35.0f, 33}, {-5.0f, 3},  {-0.5f, 3},  {1000.0f, 33}};
    for (const auto& c : cases) {
        animation->setValue(c.value);
        EXPECT_EQ(stripRowAt(5, 0), c.row) << c.value;
    }
}

TEST_F(StripControlsTest, DigitDisplayShowsClampedWholeNumbers) {
    const int left[] = {0, 30, 60, 90, 120, 150, 180, 210, 240};
    const int top[] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    auto* display =
        add(new DigitDisplay(Rect(0, 0, 90, 10), &log, 1, 0, 3, left, top, 30, 10, strip));
    const struct {
        float value;
        int digits[3];
    } cases[] = {{42.7f, {0, 4, 2}}, {1234.0f, {9, 9, 9}}, {-5.0f, {0, 0, 0}}, {7.0f, {0, 0, 7}}};
    for (const auto& c : cases) {
        display->setValue(c.value);
        for (int place = 0; place < 3; ++place) {
            EXPECT_EQ(imageAt(left[place] + 5, 5), c.digits[place]) << c.value << " " << place;
        }
    }
    display->setValue(499.5f);
    // (499.5 - 0) / (999 - 0) = 0.5.
    EXPECT_FLOAT_EQ(display->normalizedValue(), 0.5f);
    display->setValue(5000.0f);
    EXPECT_EQ(display->normalizedValue(), 1.0f);

    // Bounds changed afterwards: no division by zero, no digit outside the ten images.
    display->setMaximum(5.0f);
    display->setValue(3.0f);
    EXPECT_EQ(display->digitAt(0), 0);
    display->setMaximum(999.0f);
    display->setMinimum(-500.0f);
    // A negative value shows zeros in every place even after the minimum is lowered.
    display->setValue(-321.0f);
    for (int place = 0; place < 3; ++place) {
        EXPECT_EQ(display->digitAt(place), 0);
    }

    DigitDisplay wide(Rect(0, 0, 10, 10), &log, 2, 0, 9, left, top, 30, 10, nullptr);
    // Asked for nine places, the display caps its maximum at 9999999.
    EXPECT_EQ(wide.getMaximum(), 9999999.0f);
}

TEST_F(StripControlsTest, LevelMeterLightsWholeSegmentsAndFallsAStepPerDraw) {
    auto* on = new ResourceBitmap(meterOnId);
    auto* off = new ResourceBitmap(meterOffId);
    auto* horizontal = add(new LevelMeter(Rect(20, 0, 120, 20), on, off, 10, styleHorizontal));
    auto* vertical = add(new LevelMeter(Rect(130, 0, 150, 100), on, off, 10, 0));
    // The test's references are dropped at once; the drawing below relies on the meters holding
    // their own.
    on->release();
    off->release();

    horizontal->setValue(0.55f);
    frame->drawWidgetNow(horizontal);
    // The 100 pixels hold 10 segments of 10. A level of 0.55 lights six whole segments, pixels 20
    // to 80, and the unlit image fills the rest.
    EXPECT_EQ(horizontal->getLitRect(), Rect(20, 0, 80, 20));
    EXPECT_EQ(horizontal->getUnlitRect(), Rect(80, 0, 120, 20));
    const layerdriver::Image bar = layerdriver::captureWindow(frame->getWindow());
    EXPECT_EQ(bar.pixel(79, 5), 0x00FF00u);
    EXPECT_EQ(bar.pixel(80, 5), 0x004000u);

    vertical->setValue(0.3f);
    frame->drawWidgetNow(vertical);
    // The vertical meter fills from the bottom: 0.3 lights three segments, 30 pixels, so the lit
    // part starts at 100 - 30 = 70.
    EXPECT_EQ(vertical->getUnlitRect().bottom, 70);
    EXPECT_EQ(vertical->getLitRect().top, 70);

    horizontal->setFallStep(0.1f);
    horizontal->setValue(0.8f);
    frame->drawWidgetNow(horizontal);
    horizontal->setValue(0.2f);
    frame->drawWidgetNow(horizontal);
    // After 0.8 was drawn, the level falls by at most the step of 0.1 per draw, so 0.2 becomes
    // 0.7.
    EXPECT_FLOAT_EQ(horizontal->getValue(), 0.7f);
    horizontal->setValue(5.0f);
    frame->drawWidgetNow(horizontal);
    // Levels above 1 are clamped to 1.
    EXPECT_EQ(horizontal->getValue(), 1.0f);

    LevelMeter dark(Rect(0, 0, 10, 10), nullptr, nullptr, 10, 0);
    dark.setValue(0.5f);
    // Without bitmaps the draw keeps the set value, and the drawn value stays at -1, meaning
    // nothing was drawn.
    dark.draw(nullptr);
    EXPECT_EQ(dark.getValue(), 0.5f);
    EXPECT_EQ(dark.getDrawnValue(), -1.0f);
}

// A meter without segments lights nothing, whatever its level: the whole bar shows dark.
TEST_F(StripControlsTest, LevelMeterWithoutSegmentsLightsNothing) {
    auto* on = new ResourceBitmap(meterOnId);
    auto* off = new ResourceBitmap(meterOffId);
    for (const int segments : {0, -3}) {
        SCOPED_TRACE(segments);
        auto* horizontal =
            add(new LevelMeter(Rect(20, 0, 120, 20), on, off, segments, styleHorizontal));
        auto* vertical = add(new LevelMeter(Rect(130, 0, 150, 100), on, off, segments, 0));
        for (const float level : {0.55f, 1.0f}) {
            horizontal->setValue(level);
            vertical->setValue(level);
            frame->drawWidgetNow(nullptr);
            // The lit part is empty at its starting edge, the left for horizontal and the bottom
            // for vertical, and the unlit part covers the whole bar.
            EXPECT_EQ(horizontal->getLitRect(), Rect(20, 0, 20, 20)) << level;
            EXPECT_EQ(horizontal->getUnlitRect(), Rect(20, 0, 120, 20)) << level;
            EXPECT_EQ(vertical->getUnlitRect(), Rect(130, 0, 150, 100)) << level;
            EXPECT_EQ(vertical->getLitRect(), Rect(130, 100, 150, 100)) << level;
            const layerdriver::Image bars = layerdriver::captureWindow(frame->getWindow());
            EXPECT_EQ(bars.pixel(119, 5), 0x004000u) << level;
            EXPECT_EQ(bars.pixel(140, 1), 0x004000u) << level;
        }
        for (LevelMeter* meter : {horizontal, vertical}) {
            // Each pass removes its meters from the frame before deleting them, so the next
            // segment count starts with fresh meters.
            frame->removeWidget(meter);
            delete meter;
        }
    }
    on->release();
    off->release();
}

} // namespace
