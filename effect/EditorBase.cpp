#include "effect/EditorBase.h"

EditorBase::EditorBase(EffectBase* effect) : effect(effect) {}

EditorBase::~EditorBase() = default;

std::int32_t EditorBase::queryRect(EditorRect** rect) {
    if (rect != nullptr) {
        *rect = nullptr;
    }
    return 0;
}

std::int32_t EditorBase::open(void* window) {
    systemWindow = window;
    return 0;
}

void EditorBase::close() {}

// Acquire pairs with the release in requestUpdate: the update sees everything written before the
// request, such as the parameter that changed.
void EditorBase::idle() {
    if (updatePending.exchange(0, std::memory_order_acquire) != 0) {
        update();
    }
}

void EditorBase::update() {}

void EditorBase::requestUpdate() {
    updatePending.store(1, std::memory_order_release);
}
