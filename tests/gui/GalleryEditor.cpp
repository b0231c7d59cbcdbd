/*
 * Builds a test editor that puts one control of each kind in a 320 by 280 frame, records what the
 * controls report and when the user takes hold of them and lets go, and finds controls again by
 * tag. open first closes any earlier frame, loads the artwork for as long as the build lasts, and
 * passes each control to addControl, which keeps in the controls list only those the frame
 * accepted. valueChanged, beginControlEdit and endControlEdit append to the public reports and
 * edits lists in call order. close empties the controls list, so lookups return null until the
 * next open.
 */
#include "GalleryEditor.h"

#include "gui/DigitDisplay.h"
#include "gui/EditorFrame.h"
#include "gui/FilmstripView.h"
#include "gui/ImageSlider.h"
#include "gui/LevelMeter.h"
#include "gui/MomentaryButton.h"
#include "gui/PopupMenuControl.h"
#include "gui/ResourceBitmap.h"
#include "gui/RotaryKnob.h"
#include "gui/SplashPanel.h"
#include "gui/StripSwitch.h"
#include "gui/TextEntry.h"
#include "gui/TextReadout.h"
#include "gui/ToggleButton.h"

namespace {

// Frame size in pixels; open builds the frame from it, and the constructor sets the editor's rect
// from it.
constexpr int frameWidth = 320;
constexpr int frameHeight = 280;
// Strip layout shared by the filmstrip controls: eight images, each 24 pixels high; the buttons
// and switches use only the height.
constexpr int stripImages = 8;
constexpr int stripImageHeight = 24;

// The gallery's bitmaps while it builds its controls; each control retains what it keeps.
class Artwork {
public:
    // Loads one bitmap per resource id from backgroundId to meterOffId in enum order, so slot i
    // holds id backgroundId + i.
    Artwork() {
        for (int i = 0; i < count; ++i) {
            bitmaps[i] = new ResourceBitmap(GalleryEditor::backgroundId + i);
        }
    }
    // Drops the gallery's own reference to each bitmap when open returns; controls that kept a
    // bitmap hold their own reference.
    ~Artwork() {
        for (ResourceBitmap* bitmap : bitmaps) {
            bitmap->release();
        }
    }
    Artwork(const Artwork&) = delete;
    Artwork& operator=(const Artwork&) = delete;

    // Takes a BitmapId, not an index: art[toggleId] reads slot 322 - 320 = 2.
    ResourceBitmap* operator[](int id) const { return bitmaps[id - GalleryEditor::backgroundId]; }

private:
    // Thirteen slots, 332 - 320 + 1, because the enum values run consecutively from 320.
    static constexpr int count = GalleryEditor::meterOffId - GalleryEditor::backgroundId + 1;
    ResourceBitmap* bitmaps[count] = {};
};

} // namespace

GalleryEditor::GalleryEditor() : GuiEditor(nullptr) {
    // Sets the editor's rect from the frame size before any frame exists.
    rect = {0, 0, frameHeight, frameWidth};
}

GalleryEditor::~GalleryEditor() {
    // Destroying an editor that is still open therefore also clears its control list and closes
    // its frame.
    close();
}

std::int32_t GalleryEditor::open(void* systemWindow) {
    // Closing first lets open be called again: a second open drops the old frame and control list
    // instead of adding a second set of controls.
    close();
    GuiEditor::open(systemWindow);
    frame = new EditorFrame(Rect(0, 0, frameWidth, frameHeight), systemWindow, this);
    // Built after the frame and destroyed when open returns, so each bitmap must be handed to its
    // control inside this function.
    const Artwork art;
    frame->setBackground(art[backgroundId]);

    auto* vertical = new VerticalImageSlider(Rect(10, 10, 24, 110), this, verticalSliderTag, 10,
                                             102, art[verticalHandleId], art[verticalTrackId],
                                             Point(0, 0), styleZeroAtBottom);
    // The starting values set here are what the opened gallery's golden picture shows.
    vertical->setValue(0.25f);
    addControl(vertical);
    auto* horizontal = new HorizontalImageSlider(
        Rect(40, 10, 140, 24), this, horizontalSliderTag, 40, 132, art[horizontalHandleId],
        art[horizontalTrackId], Point(0, 0), styleZeroAtLeft);
    horizontal->setValue(0.75f);
    addControl(horizontal);
    auto* knob = new RotaryKnob(Rect(150, 10, 190, 50), this, knobTag, art[knobId], art[pointerId],
                                Point(0, 0));
    knob->setValue(0.5f);
    addControl(knob);
    auto* filmstripKnob =
        new FilmstripKnob(Rect(200, 10, 224, 34), this, filmstripKnobTag, stripImages,
                          stripImageHeight, art[stripId], Point(0, 0));
    filmstripKnob->setValue(0.6f);
    addControl(filmstripKnob);

    addControl(new ToggleButton(Rect(232, 10, 256, 34), this, toggleTag, art[toggleId]));
    addControl(new MomentaryButton(Rect(264, 10, 288, 34), this, momentaryTag, stripImageHeight,
                                   art[stripId], Point(0, 0)));
    addControl(new VerticalStripSwitch(Rect(40, 40, 64, 64), this, verticalSwitchTag,
                                       stripImageHeight, 3, art[stripId], Point(0, 0)));
    addControl(new HorizontalStripSwitch(Rect(72, 40, 96, 64), this, horizontalSwitchTag,
                                         stripImageHeight, 3, art[stripId], Point(0, 0)));
    addControl(new TiltSwitch(Rect(104, 40, 128, 64), this, tiltTag, stripImageHeight, art[stripId],
                              Point(0, 0)));

    auto* view = new FilmstripView(Rect(150, 60, 174, 84), this, filmstripViewTag, stripImages,
                                   stripImageHeight, art[stripId], Point(0, 0));
    view->setValue(0.5f);
    addControl(view);
    addControl(new FilmstripButton(Rect(182, 60, 206, 84), this, filmstripButtonTag,
                                   stripImageHeight, art[stripId], Point(0, 0)));
    addControl(new FrameAnimation(Rect(214, 60, 238, 84), this, animationTag, stripImages,
                                  stripImageHeight, art[stripId], Point(0, 0)));
    // One left and one top coordinate for each of three digit positions, 8 pixels apart.
    const int digitLeft[] = {250, 258, 266};
    const int digitTop[] = {60, 60, 60};
    addControl(new DigitDisplay(Rect(250, 60, 274, 72), this, digitsTag, 42, 3, digitLeft, digitTop,
                                8, 12, art[digitsId]));

    // Built with no listener and tag 0, then given readoutTag so that control can find it; without
    // a listener it reports nothing.
    auto* readout = new TextReadout(Rect(40, 120, 110, 138), nullptr, 0);
    readout->tag = readoutTag;
    readout->setValue(0.5f);
    addControl(readout);
    addControl(new TextEntry(Rect(120, 120, 210, 138), this, entryTag, "Gallery", nullptr, 0));
    auto* menu = new PopupMenuControl(Rect(220, 120, 310, 138), this, menuTag, nullptr,
                                      art[toggleId], styleCheckCurrent);
    // "-" becomes a separator and index -1 appends, so the entries are Low 0, separator 1, Mid 2,
    // High 3.
    for (const char* entry : {"Low", "-", "Mid", "High"}) {
        menu->addEntry(entry, -1);
    }
    addControl(menu);

    auto* verticalMeter =
        new LevelMeter(Rect(10, 150, 22, 250), art[meterOnId], art[meterOffId], 10, 0);
    // Only the vertical meter is given a tag here, so no Tag value finds the horizontal meter
    // through control.
    verticalMeter->tag = meterTag;
    verticalMeter->setValue(0.7f);
    addControl(verticalMeter);
    auto* horizontalMeter = new LevelMeter(Rect(40, 160, 140, 172), art[meterOnId], art[meterOffId],
                                           10, styleHorizontal);
    horizontalMeter->setValue(0.4f);
    addControl(horizontalMeter);
    addControl(new SplashPanel(Rect(180, 240, 310, 270), this, splashTag, art[splashId],
                               Rect(150, 150, 270, 220), Point(0, 0)));
    return 1;
}

void GalleryEditor::addControl(ValueControl* control) {
    // A widget the frame refuses is deleted at once, so the list holds only widgets the frame
    // took; close later clears the list without deleting them.
    if (frame->addWidget(control)) {
        controls.push_back(control);
    } else {
        delete control;
    }
}

void GalleryEditor::close() {
    // Emptied before the frame closes, so a report that arrives during closing, or any later
    // lookup, finds no control by tag; textEntry and popupMenu then return null and the report
    // carries no text.
    controls.clear();
    closeFrame();
    EditorBase::close();
}

void GalleryEditor::valueChanged(Canvas* canvas, ValueControl* control) {
    // The text stays empty unless the control is the text entry or the popup menu, both found by
    // tag; the one buffer sized by TextEntry's capacity serves either kind. Example: choosing menu
    // entry 3 records {menuTag, value, "High"}.
    Report report{control->tag, control->getValue(), ""};
    char text[TextEntry::textCapacity] = "";
    if (control == textEntry()) {
        textEntry()->getText(text);
    } else if (control == popupMenu()) {
        popupMenu()->getCurrent(text);
    }
    report.text = text;
    reports.push_back(report);
    // Each report is also logged among the edits, so tests can check that it falls between
    // takeHold and letGo.
    edits.push_back({reported, control->tag});
    control->update(canvas);
}

void GalleryEditor::beginControlEdit(ValueControl* control) {
    edits.push_back({takeHold, control->tag});
}

void GalleryEditor::endControlEdit(ValueControl* control) {
    edits.push_back({letGo, control->tag});
}

ValueControl* GalleryEditor::control(int tag) const {
    // Linear search in the order controls were added; the first control with the tag wins, and
    // null means the tag is unused or the editor is closed.
    for (ValueControl* candidate : controls) {
        if (candidate->tag == tag) {
            return candidate;
        }
    }
    return nullptr;
}

TextEntry* GalleryEditor::textEntry() const {
    // The cast holds only because open gives entryTag to the TextEntry alone; popupMenu relies on
    // menuTag in the same way.
    return static_cast<TextEntry*>(control(entryTag));
}

PopupMenuControl* GalleryEditor::popupMenu() const {
    return static_cast<PopupMenuControl*>(control(menuTag));
}
