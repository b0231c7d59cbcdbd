// The test gallery as a plug-in library, so that a host process can work its text entry and its
// popup menu on a real X server. Every report of a control reaches the host as the request
// galleryReport with the control's tag as index, its value as opt and its text as data; taking
// hold of a control and letting go reach it as the edit requests with the tag as index.
#include "GalleryReport.h"

#include "effect/EffectBase.h"
#include "effect/EffectFactory.h"
#include "gui/GalleryEditor.h"

#include <new>

namespace {

class ReportingGallery : public GalleryEditor {
public:
    explicit ReportingGallery(EffectBase* owner) : owner(owner) {}

    void valueChanged(Canvas* canvas, ValueControl* control) override {
        GalleryEditor::valueChanged(canvas, control);
        const Report& report = reports.back();
        owner->callback()(owner->hostRecord(), galleryReport, report.tag, 0,
                          const_cast<char*>(report.text.c_str()), report.value);
    }
    // The host hears of the user taking hold of a control and letting go under its tag.
    void beginControlEdit(ValueControl* control) override {
        GalleryEditor::beginControlEdit(control);
        owner->beginParameterEdit(control->tag);
    }
    void endControlEdit(ValueControl* control) override {
        GalleryEditor::endControlEdit(control);
        owner->endParameterEdit(control->tag);
    }

private:
    EffectBase* owner;
};

class GalleryPlugin : public EffectBase {
public:
    explicit GalleryPlugin(HostCallback callback) : EffectBase(callback, 1, 1) {
        attachEditor(new ReportingGallery(this));
    }
    void processAccumulate(float**, float**, std::int32_t) override {}
};

} // namespace

EffectBase* createEffect(HostCallback callback) {
    return new (std::nothrow) GalleryPlugin(callback);
}
