/*
 * Answers the requests a plug-in sends to the host, keeping process-wide counters and optional
 * listeners in atomics so any thread may call in. Requests made during a processing entry are
 * counted per opcode, and automation and io-changed reports are counted. Automation and
 * window-size requests go to listeners the host has set. With verbose on, each request is logged
 * to stderr.
 */
#include "host/plugin/RequestHandler.h"

#include "effect/Opcodes.h"
#include "host/plugin/CallTracker.h"

#include <atomic>
#include <cstdio>

namespace {

std::atomic<bool> verbose{false};
std::atomic<std::int64_t> automationCount{0};
std::atomic<requesthandler::AutomationListener> automationListener{nullptr};
std::atomic<std::int64_t> ioChangedCount{0};
std::atomic<requesthandler::WindowSizeListener> windowSizeListener{nullptr};
// One counter per opcode from 0 to maxCountedRequest; opcodes outside that range are never counted
// here.
std::atomic<std::int64_t> fromProcessing[requesthandler::maxCountedRequest + 1];

bool insideProcessing() {
    // currentKind holds this thread's outermost tracked call. A request therefore counts as coming
    // from processing only when that call is one of the two processing entries, so requests from a
    // thread with no tracked call never count.
    const auto kind = calltracker::currentKind();
    return kind == calltracker::CallKind::overwriteEntry ||
           kind == calltracker::CallKind::accumulateEntry;
}

} // namespace

namespace requesthandler {

// Plug-ins may call this from any thread and must never see an exception, so it only counts and
// prints.
HostValue BRISOLEN_CALL answerRequest(HostRecord* record, std::int32_t opcode, std::int32_t index,
                                      HostValue value, void*, float opt) {
    if (opcode >= 0 && opcode <= maxCountedRequest && insideProcessing()) {
        fromProcessing[opcode].fetch_add(1, std::memory_order_relaxed);
    }
    if (opcode == requests::ioChanged) {
        ioChangedCount.fetch_add(1, std::memory_order_relaxed);
    }
    if (opcode == requests::automate) {
        automationCount.fetch_add(1, std::memory_order_relaxed);
        // The listener is loaded on each request, so a listener set from another thread takes
        // effect on the next request.
        if (const auto listener = automationListener.load()) {
            listener(index, opt);
        }
    }
    // Every request except hostVersion and a handled windowSize is answered with 0.
    HostValue answer = opcode == requests::hostVersion ? hostVersion : 0;
    // Window size changes are passed on only outside processing, and answered with 1 only when a
    // listener took them.
    if (opcode == requests::windowSize && !insideProcessing()) {
        if (const auto listener = windowSizeListener.load()) {
            listener(index, static_cast<int>(value));
            answer = 1;
        }
    }
    if (verbose.load(std::memory_order_relaxed)) {
        std::fprintf(stderr,
                     "brisolen-host: request %d from record %p: index %d, value %lld, opt %g "
                     "-> %lld\n",
                     static_cast<int>(opcode), static_cast<void*>(record), static_cast<int>(index),
                     static_cast<long long>(value), static_cast<double>(opt),
                     static_cast<long long>(answer));
    }
    return answer;
}

void setVerbose(bool on) {
    verbose.store(on, std::memory_order_relaxed);
}

void setWindowSizeListener(WindowSizeListener listener) {
    windowSizeListener.store(listener);
}

void setAutomationListener(AutomationListener listener) {
    automationListener.store(listener);
}

std::int64_t automationReports() {
    return automationCount.load(std::memory_order_relaxed);
}

std::int64_t ioChangedReports() {
    return ioChangedCount.load(std::memory_order_relaxed);
}

std::int64_t requestsFromProcessing(std::int32_t opcode) {
    // Out-of-range opcodes read as 0 instead of indexing past the array.
    return opcode >= 0 && opcode <= maxCountedRequest
               ? fromProcessing[opcode].load(std::memory_order_relaxed)
               : 0;
}

void resetRequestsFromProcessing() {
    for (auto& count : fromProcessing) {
        count.store(0, std::memory_order_relaxed);
    }
}

} // namespace requesthandler
