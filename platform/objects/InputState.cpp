/*
 * Holds the mouse and keyboard snapshot and a millisecond tick clock, both of which tests can
 * drive. poll feeds the snapshot one scripted state at a time and, with the manual clock on,
 * advances it by ticksPerPoll. keyDown and ticks read the result.
 */
#include "platform/objects/InputState.h"

#include "platform/api/Win32Api.h"

namespace win32layer {

InputState::InputState() : startTime(std::chrono::steady_clock::now()) {}

void InputState::poll() {
    ++polls;
    // The front is popped, so each poll consumes exactly one scripted state, in order.
    if (!scripted.empty()) {
        snapshot = scripted.front();
        scripted.pop_front();
    }
    if (manualClock) {
        manualTicks += ticksPerPoll;
    }
}

bool InputState::keyDown(int virtualKey) const {
    switch (virtualKey) {
    case VK_LBUTTON:
        return snapshot.leftButton;
    case VK_MBUTTON:
        return snapshot.middleButton;
    case VK_RBUTTON:
        return snapshot.rightButton;
    case VK_SHIFT:
        return snapshot.shift;
    case VK_CONTROL:
        return snapshot.control;
    case VK_MENU:
        return snapshot.alt;
    case VK_ESCAPE:
        return snapshot.escape;
    default:
        // Any other key reads as up.
        return false;
    }
}

std::uint32_t InputState::ticks() const {
    if (manualClock) {
        return manualTicks;
    }
    const auto elapsed = std::chrono::steady_clock::now() - startTime;
    // Starts at an arbitrary, non-zero count as the system's does; wraps after 49.7 days.
    return static_cast<std::uint32_t>(
        1000000 + std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

} // namespace win32layer
