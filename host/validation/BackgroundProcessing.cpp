/*
 * Runs audio blocks on a worker thread that the constructor starts, processing every offered entry
 * per block with its own seeded generator until stopping is set. A fault is caught on the worker
 * and stored, and stopAndCheck turns it, or a count of zero processed blocks, into a failure.
 */
#include "host/validation/BackgroundProcessing.h"

#include "host/plugin/PluginInstance.h"
#include "host/validation/AudioBuffers.h"
#include "host/validation/Check.h"

namespace validation {

BackgroundProcessing::BackgroundProcessing(PluginInstance& plugin, std::int32_t frames,
                                           std::uint64_t seed)
    : plugin(plugin), worker([this, frames, seed] { run(frames, seed); }) {}

BackgroundProcessing::~BackgroundProcessing() {
    stopping = true;
    if (worker.joinable()) {
        worker.join();
    }
}

void BackgroundProcessing::run(std::int32_t frames, std::uint64_t seed) {
    // A failure must not escape the thread; it is reported when the check stops it.
    try {
        std::mt19937_64 random(seed);
        AudioBuffers buffers(plugin, frames);
        const auto entries = offeredEntries(plugin);
        while (!stopping) {
            for (const Entry entry : entries) {
                buffers.fillInputs(random);
                buffers.fillOutputs(0.0f);
                processChecked(plugin, entry, buffers, frames, "on the audio thread");
            }
            blocks.fetch_add(1, std::memory_order_relaxed);
        }
    } catch (const std::exception& error) {
        fault = error.what();
    }
    finished = true;
}

void BackgroundProcessing::stopAndCheck() {
    stopping = true;
    // Joining before reading fault makes the worker's write visible here; afterwards the
    // destructor finds the thread not joinable and skips its own join.
    worker.join();
    require(fault.empty(), fault);
    require(blocks.load() > 0, "the audio thread processed no block");
}

} // namespace validation
