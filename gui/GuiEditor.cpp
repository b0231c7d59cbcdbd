/*
 * Connects the editor base to the toolkit frame. Idle passes reach the frame, parameter changes
 * only request an update, and pacedIdle lets idle run at most once per idlePeriodMs by comparing
 * tick counts, then gives the host an idle turn.
 */
#include "gui/GuiEditor.h"

#include "effect/EffectBase.h"
#include "gui/EditorFrame.h"
#include "platform/win32.h"

namespace {

constexpr std::uint32_t idlePeriodMs = 50;

} // namespace

GuiEditor::GuiEditor(EffectBase* effect) : EditorBase(effect), lastIdleTicks(getTicks()) {
    if (effect != nullptr) {
        effect->attachEditor(this);
    }
    systemWindow = nullptr;
}

GuiEditor::~GuiEditor() = default;

std::uint32_t GuiEditor::getTicks() {
    return GetTickCount();
}

// Hands out the editor's own rectangle, which stays owned by the editor; a null out-pointer yields
// 0 and nothing is written.
std::int32_t GuiEditor::queryRect(EditorRect** rectOut) {
    if (rectOut == nullptr) {
        return 0;
    }
    *rectOut = &rect;
    return 1;
}

std::int32_t GuiEditor::open(void* window) {
    requestUpdate();
    return EditorBase::open(window);
}

void GuiEditor::idle() {
    EditorBase::idle();
    if (frame != nullptr) {
        frame->idle();
    }
}

void GuiEditor::onParameterChange(std::int32_t, float) {
    requestUpdate();
}

void GuiEditor::redrawAll(void*) {
    if (frame != nullptr) {
        frame->drawWidgetNow(nullptr);
    }
}

void GuiEditor::beginControlEdit(ValueControl*) {}

void GuiEditor::endControlEdit(ValueControl*) {}

// Clearing the pointer after the discard makes idle and redrawAll skip the frame from then on.
void GuiEditor::closeFrame() {
    EditorFrame::discard(frame);
    frame = nullptr;
}

void GuiEditor::pacedIdle() {
    const std::uint32_t now = getTicks();
    // The time elapsed since the last run, in unsigned 32-bit arithmetic, stays right when the
    // tick count wraps (after 49.7 days) between the two.
    if (now - lastIdleTicks < idlePeriodMs) {
        return;
    }
    lastIdleTicks = now;
    idle();
    if (effect != nullptr) {
        effect->giveHostIdle();
    }
}
