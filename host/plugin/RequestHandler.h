// The host's side of the conversation: the callback every plug-in instance receives from main.
#pragma once

#include "effect/HostRecord.h"

#include <cstdint>

namespace requesthandler {

constexpr HostValue hostVersion = 2400;

// Answers the plug-in's requests: the version query gets hostVersion, everything else 0.
HostValue BRISOLEN_CALL answerRequest(HostRecord* record, std::int32_t opcode, std::int32_t index,
                                      HostValue value, void* data, float opt);

// When on, every request is reported on stderr.
void setVerbose(bool on);

// Called with every automated parameter change as it arrives (null: none).
using AutomationListener = void (*)(std::int32_t index, float value);
void setAutomationListener(AutomationListener listener);

// Called when a plug-in asks for its editor's window to take a new size (null: no window to
// resize, and the request is refused).
using WindowSizeListener = void (*)(int width, int height);
void setWindowSizeListener(WindowSizeListener listener);

// Automated parameter changes the plug-ins reported since the program started.
std::int64_t automationReports();

// I/O-changed requests (13) since the program started: latency or channel counts may have moved.
std::int64_t ioChangedReports();

// How often a request was sent from inside a processing call, counted per opcode since the last
// reset; opcodes outside 0 to maxCountedRequest are not counted.
constexpr std::int32_t maxCountedRequest = 63;
std::int64_t requestsFromProcessing(std::int32_t opcode);
void resetRequestsFromProcessing();

} // namespace requesthandler
