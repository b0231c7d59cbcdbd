// The processing entries must not allocate memory, take locks that wait, sleep or work with files:
// each can block the audio thread for an unbounded time. Nor may they ask the host for window or
// editor work, which hosts do on their user-interface thread only.
#include "host/plugin/PluginInstance.h"
#include "host/plugin/RequestHandler.h"
#include "host/validation/AudioBuffers.h"
#include "host/validation/Check.h"
#include "host/validation/RealtimeProbe.h"

#include <array>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <pthread.h>
#include <thread>

namespace validation {

namespace {

void requireWorkingProbe() {
    if (!realtimeprobe::available()) {
        throw CheckSkipped(realtimeprobe::unavailableReason());
    }
    // The probe must see the host's own calls, or a plug-in passing would prove nothing.
    void* (*volatile allocate)(std::size_t) = std::malloc;
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    realtimeprobe::reset();
    {
        const realtimeprobe::Watch watch;
        std::free(allocate(16));
        pthread_mutex_lock(&mutex);
        pthread_mutex_unlock(&mutex);
        const timespec noTime{};
        nanosleep(&noTime, nullptr);
    }
    const realtimeprobe::Counts counts = realtimeprobe::counts();
    require(counts.allocations == 2 && counts.locks == 1 && counts.blockingCalls == 1,
            "the host's allocation, lock and system call counting does not work in this build");
    realtimeprobe::reset();
}

void processOnAudioThread(PluginInstance& plugin, std::mt19937_64& random) {
    const auto entries = offeredEntries(plugin);
    for (const std::int32_t frames : std::array<std::int32_t, 4>{1, 64, 512, 4096}) {
        AudioBuffers buffers(plugin, frames);
        for (int block = 0; block < 16; ++block) {
            if (plugin.canChangeParameters()) {
                for (std::int32_t index = 0; index < plugin.parameterCount(); ++index) {
                    plugin.changeParameter(index, randomUnit(random));
                }
            }
            buffers.fillInputs(random);
            for (const Entry entry : entries) {
                const realtimeprobe::Watch watch;
                process(plugin, entry, buffers, frames);
            }
        }
    }
}

// Processing on a thread of its own, as a host's audio thread runs it, with parameter changes
// between blocks; only the processing calls themselves are watched.
realtimeprobe::Counts watchProcessing(CheckContext& context, bool needsProbe = true) {
    if (needsProbe) {
        requireWorkingProbe();
    }
    PluginInstance plugin(context.library);
    plugin.startAudio(44100.0, 4096);
    requesthandler::resetRequestsFromProcessing();
    std::exception_ptr failure;
    std::thread audio([&] {
        try {
            processOnAudioThread(plugin, context.random);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    audio.join();
    if (failure) {
        std::rethrow_exception(failure);
    }
    return realtimeprobe::counts();
}

void noAllocation(CheckContext& context) {
    const auto counts = watchProcessing(context);
    require(counts.allocations == 0, std::to_string(counts.allocations) +
                                         " allocation(s) or release(s) inside processing calls");
}

// A try-lock returns at once when the lock is taken: the usual way to hand settings to the audio
// thread, so it is counted and said, not failed.
void noLocks(CheckContext& context) {
    const auto counts = watchProcessing(context);
    require(counts.locks == 0,
            std::to_string(counts.locks) + " lock acquisition(s) inside processing calls");
    if (counts.tryLocks > 0) {
        context.notes.push_back(std::to_string(counts.tryLocks) +
                                " try-lock(s) inside processing calls, which never wait");
    }
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

void noBlockingCalls(CheckContext& context) {
    const auto counts = watchProcessing(context);
    require(counts.blockingCalls == 0, std::to_string(counts.blockingCalls) +
                                           " blocking system call(s) inside processing calls (" +
                                           joined(counts.blockingNames) + ")");
}

struct RequestKind {
    std::int32_t opcode;
    const char* what;
};

// Requests that make the host work with windows or call the editor back.
constexpr std::array<RequestKind, 4> windowRequests{{
    {requests::idle, "host idle, which runs the editor's idle"},
    {requests::windowSize, "resize the editor's window"},
    {requests::openWindow, "open a window"},
    {requests::closeWindow, "close a window"},
}};

// Requests a plug-in commonly sends from processing, which hosts take on any thread.
constexpr std::array<RequestKind, 2> anyThreadRequests{{
    {requests::ioChanged, "I/O changed"},
    {requests::displayRefresh, "display refresh"},
}};

// The request handler tells these apart itself, so this check needs no probe.
void requestsFromProcessing(CheckContext& context) {
    watchProcessing(context, false);
    for (const RequestKind& kind : windowRequests) {
        const std::int64_t count = requesthandler::requestsFromProcessing(kind.opcode);
        require(count == 0, "request " + std::to_string(kind.opcode) + " (" + kind.what +
                                ") sent " + std::to_string(count) +
                                " time(s) from inside processing calls on the audio thread; "
                                "hosts do window work on their user-interface thread only");
    }
    for (const RequestKind& kind : anyThreadRequests) {
        if (const std::int64_t count = requesthandler::requestsFromProcessing(kind.opcode)) {
            context.notes.push_back("request " + std::to_string(kind.opcode) + " (" + kind.what +
                                    ") sent " + std::to_string(count) +
                                    " time(s) from processing, which hosts take on any thread");
        }
    }
}

} // namespace

std::vector<Check> realtimeChecks() {
    return {
        {"realtime.no-allocation", noAllocation},
        {"realtime.no-locks", noLocks},
        {"realtime.no-blocking-calls", noBlockingCalls},
        {"realtime.host-requests", requestsFromProcessing},
    };
}

} // namespace validation
