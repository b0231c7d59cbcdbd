// Ties an effect's graphical editor to the toolkit: the editor rectangle, the frame while open,
// the update pass on each idle and the paced idle that controls run while tracking the mouse.
#pragma once

#include "effect/EditorBase.h"

#include <cstdint>

class EditorFrame;
class ValueControl;

class GuiEditor : public EditorBase {
public:
    explicit GuiEditor(EffectBase* effect);
    ~GuiEditor() override;

    // [editor thread]
    std::int32_t queryRect(EditorRect** rect) override;
    std::int32_t open(void* systemWindow) override;
    void idle() override;

    // [any thread, lock-free] reports a changed parameter. An override records which parameter
    // changed (in atomics) and raises the update flag, nothing more: the controls belong to the
    // editor thread, and the update pass at the next idle stores their values and draws them.
    virtual void onParameterChange(std::int32_t index, float value);

    // [editor thread] draws the whole frame at once; the area is ignored.
    virtual void redrawAll(void* area);

    // [editor thread] the user takes hold of a control and lets go of it again; the control's
    // frame passes both on. Each begin is followed by one end for the same control, after the
    // control's last report of the edit, also when the editor closed meanwhile. An editor whose
    // controls edit its effect's parameters tells the host (EffectBase::beginParameterEdit); by
    // default nothing happens.
    virtual void beginControlEdit(ValueControl* control);
    virtual void endControlEdit(ValueControl* control);

    // [editor thread] runs the idle work at most once per 50 milliseconds, then gives the host an
    // idle turn. Controls call it while they follow the mouse.
    void pacedIdle();
    static std::uint32_t getTicks();

    EditorFrame* getFrame() const { return frame; }
    const EditorRect& getRect() const { return rect; }

protected:
    // Ends the open frame (EditorFrame::discard) and forgets it; the editors' close uses it, so
    // that a host closing the editor while a control follows the mouse is safe.
    void closeFrame();

    EditorRect rect{0, 0, 0, 0};
    EditorFrame* frame = nullptr;
    std::uint32_t lastIdleTicks;
};
