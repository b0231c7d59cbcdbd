/*
 * Measures how fast a plug-in processes. runBench loads the plug-in, applies the requested
 * parameters and starts audio at a fixed 48 kHz with the chosen block size. It then times each
 * entry the plug-in offers, overwrite first and accumulate second, printing one line per entry
 * before stopping audio. Each entry gets its own PluginProcessor. Its inputs are filled once with
 * a block of demo material, and then processChannels is called again and again without refilling
 * them.
 */
#include "host/audio/DemoSignal.h"
#include "host/commands/Commands.h"
#include "host/commands/ParameterSettings.h"
#include "host/plugin/PluginInstance.h"
#include "host/plugin/PluginLibrary.h"
#include "host/plugin/PluginProcessor.h"
#include "host/system/ExitGuard.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ostream>
#include <vector>

namespace {

constexpr double benchRate = 48000.0;
// Calls between two looks at the clock, so reading the clock costs next to nothing.
constexpr std::int64_t targetFramesPerRound = 1 << 16;

struct Measurement {
    std::int64_t frames = 0;
    double seconds = 0.0;
};

Measurement measure(PluginProcessor& processor, double seconds) {
    using Clock = std::chrono::steady_clock;
    const std::int32_t block = processor.blockSize();
    // Calls are grouped so that each round covers about 65536 frames. A block of 512 gives 128
    // calls per round, and a block above 65536 still makes one call per round.
    const std::int64_t callsPerRound = std::max<std::int64_t>(1, targetFramesPerRound / block);
    // A short warm-up brings code and buffers into the caches before the clock starts.
    for (std::int64_t call = 0; call < callsPerRound; ++call) {
        processor.processChannels(block);
    }
    Measurement result;
    const auto start = Clock::now();
    // The clock is read once per round, so the measured span can pass the requested seconds by up
    // to one round. Frames and time are counted over the same rounds, so the rate stays
    // consistent.
    do {
        for (std::int64_t call = 0; call < callsPerRound; ++call) {
            processor.processChannels(block);
        }
        result.frames += callsPerRound * block;
        result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    } while (result.seconds < seconds);
    return result;
}

std::string report(const char* entry, const Measurement& measurement) {
    // The rate is frames over elapsed time, and ns/frame is its inverse. The realtime factor
    // compares the rate with 48000 frames per second, so 4.8 M frames/s prints as 100.0x.
    const double framesPerSecond = static_cast<double>(measurement.frames) / measurement.seconds;
    char line[256];
    std::snprintf(line, sizeof line,
                  "%-10s  %9.3f ns/frame  %10.1f M frames/s  %10.1fx realtime at 48 kHz", entry,
                  1e9 / framesPerSecond, framesPerSecond / 1e6, framesPerSecond / benchRate);
    return line;
}

void benchEntry(std::ostream& out, PluginInstance& plugin, ProcessingEntry entry,
                const BenchOptions& options) {
    PluginProcessor processor(plugin, entry, options.blockSize);
    // Every input gets the same music-like material, as an N-channel recording would give it.
    const std::int32_t channels = processor.inputCount();
    // At least one float is allocated, so data() points at storage even for a plug-in without
    // inputs.
    std::vector<float> material(std::max<std::size_t>(
        1, static_cast<std::size_t>(channels) * static_cast<std::size_t>(options.blockSize)));
    DemoSignal(benchRate, static_cast<double>(options.blockSize) / benchRate, 1)
        .read(material.data(), options.blockSize);
    // The copy runs from the last frame down, so each mono sample is read before its slot is
    // overwritten. With 2 channels and samples a, b, c at 0..2, frame 2 fills 4 and 5 with c,
    // frame 1 fills 2 and 3 with b, and frame 0 fills 0 and 1 with a.
    for (std::int32_t frame = options.blockSize - 1; frame >= 0 && channels > 0; --frame) {
        std::fill_n(material.begin() + static_cast<std::ptrdiff_t>(frame) * channels, channels,
                    material[static_cast<std::size_t>(frame)]);
    }
    processor.fillInputs(material.data(), channels, options.blockSize);
    const char* name = entry == ProcessingEntry::overwrite ? "overwrite" : "accumulate";
    out << report(name, measure(processor, options.seconds)) << '\n';
}

} // namespace

void runBench(const BenchOptions& options, std::ostream& out) {
    const PluginLibrary library(options.plugin);
    PluginInstance plugin(library);
    plugin.requireProcessing();
    // Parameters are set before startAudio, so every timed call already sees them.
    applyParameters(plugin, options.parameters);

    out << "block " << options.blockSize << " frames, " << options.seconds
        << " s per entry, sample rate " << benchRate << " Hz, " << plugin.record().inputCount
        << " input(s), " << plugin.record().outputCount << " output(s)\n";
    const exitguard::Phase phase("processing");
    plugin.startAudio(benchRate, options.blockSize);
    if (plugin.offersOverwrite()) {
        benchEntry(out, plugin, ProcessingEntry::overwrite, options);
    } else {
        out << "overwrite   not offered\n";
    }
    if (plugin.hasAccumulate()) {
        benchEntry(out, plugin, ProcessingEntry::accumulate, options);
    } else {
        out << "accumulate  not offered\n";
    }
    plugin.stopAudio();
}
