// The live mouse and keyboard state that polling code sees, and the millisecond tick clock; both
// can be driven by tests.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>

namespace win32layer {

struct InputSnapshot {
    std::int32_t x = 0; // screen coordinates
    std::int32_t y = 0;
    bool leftButton = false;
    bool middleButton = false;
    bool rightButton = false;
    bool shift = false;
    bool control = false;
    bool alt = false;
    bool escape = false; // pressed since the last poll (menus on a display server)
};

class InputState {
public:
    InputState();

    const InputSnapshot& current() const { return snapshot; }
    void set(const InputSnapshot& state) { snapshot = state; }

    // Scripted states are taken one per cursor poll; the last one stays once the script ends.
    void script(std::deque<InputSnapshot> states) { scripted = std::move(states); }
    void setProvider(std::function<void(InputSnapshot&)> provider) {
        inputProvider = std::move(provider);
    }
    void clearScript() {
        scripted.clear();
        inputProvider = nullptr;
    }
    // One poll of the cursor: advances the script and the manual clock. The provider, if any, is
    // then consulted by the caller, outside the layer's lock.
    void poll();
    const std::function<void(InputSnapshot&)>& provider() const { return inputProvider; }
    // Whether a script or a provider will change the state at later polls.
    bool driven() const { return !scripted.empty() || inputProvider != nullptr; }
    // Whether the virtual key is down now.
    bool keyDown(int virtualKey) const;

    std::uint32_t ticks() const;
    void useManualClock(std::uint32_t start) {
        manualClock = true;
        manualTicks = start;
    }
    void useSystemClock() { manualClock = false; }
    void advanceClock(std::uint32_t milliseconds) { manualTicks += milliseconds; }
    void setTicksPerPoll(std::uint32_t milliseconds) { ticksPerPoll = milliseconds; }
    std::uint64_t pollCount() const { return polls; }

private:
    InputSnapshot snapshot;
    std::deque<InputSnapshot> scripted;
    std::function<void(InputSnapshot&)> inputProvider;
    bool manualClock = false;
    std::uint32_t manualTicks = 0;
    std::uint32_t ticksPerPoll = 0;
    std::uint64_t polls = 0;
    std::chrono::steady_clock::time_point startTime;
};

} // namespace win32layer
