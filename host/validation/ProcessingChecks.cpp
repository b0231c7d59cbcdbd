// The processing entries at every common sample rate and block size, on empty calls, in place
// and out of place, and the agreement between accumulating and overwriting. Comparisons are made
// between fresh instances given the same calls, so a plug-in with state compares like with like.
#include "host/plugin/PluginInstance.h"
#include "host/plugin/PluginLibrary.h"
#include "host/validation/AudioBuffers.h"
#include "host/validation/Check.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace validation {

namespace {

constexpr std::array<float, 7> sampleRates{22050.0f, 44100.0f,  48000.0f, 88200.0f,
                                           96000.0f, 176400.0f, 192000.0f};
constexpr std::array<std::int32_t, 7> blockSizes{1, 7, 32, 64, 100, 512, 4096};
constexpr std::int32_t announcedForOverlong = 512;

void setAllParameters(PluginInstance& plugin, std::mt19937_64& random, float fixed = -1.0f) {
    if (!plugin.canChangeParameters()) {
        return;
    }
    for (std::int32_t index = 0; index < plugin.parameterCount(); ++index) {
        plugin.changeParameter(index, fixed >= 0.0f ? fixed : randomUnit(random));
    }
}

std::string rateAndBlock(float rate, std::int32_t announced, std::int32_t frames) {
    return "rate " + std::to_string(static_cast<int>(rate)) + " Hz, block size " +
           std::to_string(announced) + ", " + std::to_string(frames) + " frames";
}

void processBlocks(PluginInstance& plugin, std::mt19937_64& random, float rate,
                   std::int32_t announced, std::int32_t frames) {
    plugin.startAudio(rate, announced);
    AudioBuffers buffers(plugin, frames);
    for (const Entry entry : offeredEntries(plugin)) {
        for (int block = 0; block < 2; ++block) {
            buffers.fillInputs(random);
            buffers.fillOutputs(0.0f);
            processChecked(plugin, entry, buffers, frames, rateAndBlock(rate, announced, frames));
        }
    }
    plugin.stopAudio();
}

// Every announced size, and blocks shorter than announced, as hosts send at the end of a file or
// around a loop point.
void ratesAndBlocks(CheckContext& context) {
    PluginInstance plugin(context.library);
    setAllParameters(plugin, context.random);
    for (const float rate : sampleRates) {
        for (const std::int32_t size : blockSizes) {
            processBlocks(plugin, context.random, rate, size, size);
        }
        processBlocks(plugin, context.random, rate, announcedForOverlong, 100);
    }
}

// Blocks of twice the announced size: no host sends them, and a plug-in that sized its buffers
// by the announcement may rightly write past them.
void overlongBlocks(CheckContext& context) {
    PluginInstance plugin(context.library);
    setAllParameters(plugin, context.random);
    for (const float rate : sampleRates) {
        processBlocks(plugin, context.random, rate, announcedForOverlong, 2 * announcedForOverlong);
    }
}

void emptyCalls(CheckContext& context) {
    PluginInstance plugin(context.library);
    plugin.startAudio(44100.0, 512);
    AudioBuffers buffers(plugin, 64);
    for (const Entry entry : offeredEntries(plugin)) {
        buffers.fillInputs(context.random);
        buffers.fillOutputs(0.25f);
        process(plugin, entry, buffers, 0);
        const std::string where = std::string(entryName(entry)) + " entry with 0 frames ";
        require(buffers.guardFault().empty(), where + buffers.guardFault());
        for (const float sample : buffers.outputSamples(64)) {
            require(sample == 0.25f, where + "changed the outputs");
        }
        // The instance still works afterwards.
        processChecked(plugin, entry, buffers, 64, "after a call with 0 frames");
    }
}

// Null channel arrays with 0 frames: no host passes them.
void nullChannels(CheckContext& context) {
    PluginInstance plugin(context.library);
    plugin.startAudio(44100.0, 512);
    AudioBuffers buffers(plugin, 64);
    std::vector<float*> nullPointers(std::max(buffers.inputCount(), buffers.outputCount()),
                                     nullptr);
    for (const Entry entry : offeredEntries(plugin)) {
        process(plugin, entry, nullptr, nullptr, 0);
        process(plugin, entry, nullPointers.data(), nullPointers.data(), 0);
        buffers.fillInputs(context.random);
        buffers.fillOutputs(0.0f);
        processChecked(plugin, entry, buffers, 64, "after calls with null channel arrays");
    }
}

bool sameSample(float a, float b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Two instances given the same calls, so that whatever state the plug-in keeps is the same in
// both when their outputs are compared.
struct InstancePair {
    PluginInstance first;
    PluginInstance second;

    InstancePair(const PluginLibrary& library, double rate, std::int32_t blockSize)
        : first(library), second(library) {
        first.startAudio(rate, blockSize);
        second.startAudio(rate, blockSize);
    }

    void setParameters(std::mt19937_64& random) {
        if (!first.canChangeParameters()) {
            return;
        }
        for (std::int32_t index = 0; index < first.parameterCount(); ++index) {
            const float value = randomUnit(random);
            first.changeParameter(index, value);
            second.changeParameter(index, value);
        }
    }
};

// Whether the two instances, given the same input out of place, give the same output; when they
// do not, they share state, and comparing them says nothing about processing in place.
bool pairAgrees(InstancePair& pair, std::mt19937_64& random, Entry entry, std::int32_t frames,
                std::string& difference) {
    AudioBuffers first(pair.first, frames);
    AudioBuffers second(pair.second, frames);
    first.fillInputs(random);
    for (std::size_t channel = 0; channel < first.inputCount(); ++channel) {
        std::memcpy(second.input(channel), first.input(channel), sizeof(float) * frames);
    }
    process(pair.first, entry, first, frames);
    process(pair.second, entry, second, frames);
    const std::vector<float> a = first.outputSamples(frames);
    const std::vector<float> b = second.outputSamples(frames);
    for (std::size_t sample = 0; sample < a.size(); ++sample) {
        if (!sameSample(a[sample], b[sample])) {
            difference = std::string(entryName(entry)) +
                         " entry: two instances given the same calls differ at frame " +
                         std::to_string(sample % frames) + " of output " +
                         std::to_string(sample / frames) + " (" + std::to_string(a[sample]) +
                         " and " + std::to_string(b[sample]) +
                         "): the instances share state, as a static or global variable does";
            return false;
        }
    }
    return true;
}

// Processes the same input out of place on the first instance and in place on the second.
void compareInPlace(InstancePair& pair, std::mt19937_64& random, Entry entry, std::int32_t frames) {
    AudioBuffers apart(pair.first, frames);
    AudioBuffers together(pair.second, frames);
    apart.fillInputs(random);
    const std::size_t shared = std::min(apart.inputCount(), apart.outputCount());
    std::vector<float*> inPlaceOutputs(together.outputs(),
                                       together.outputs() + together.outputCount());
    for (std::size_t channel = 0; channel < apart.inputCount(); ++channel) {
        std::memcpy(together.input(channel), apart.input(channel), sizeof(float) * frames);
    }
    for (std::size_t channel = 0; channel < shared; ++channel) {
        // Accumulating in place adds to the input itself.
        std::memcpy(apart.output(channel), apart.input(channel), sizeof(float) * frames);
        inPlaceOutputs[channel] = together.input(channel);
    }
    process(pair.first, entry, apart, frames);
    process(pair.second, entry, together.inputs(), inPlaceOutputs.data(), frames);
    require(together.guardFault().empty(), "in place: " + together.guardFault());
    for (std::size_t channel = 0; channel < shared; ++channel) {
        for (std::int32_t frame = 0; frame < frames; ++frame) {
            require(sameSample(apart.output(channel)[frame], together.input(channel)[frame]),
                    std::string(entryName(entry)) + " entry: in place and out of place differ " +
                        "at frame " + std::to_string(frame) + " of channel " +
                        std::to_string(channel));
        }
    }
}

void inPlace(CheckContext& context) {
    InstancePair pair(context.library, 48000.0, 512);
    for (int round = 0; round < 4; ++round) {
        pair.setParameters(context.random);
        for (const Entry entry : offeredEntries(pair.first)) {
            std::string difference;
            if (!pairAgrees(pair, context.random, entry, 512, difference)) {
                throw CheckSkipped("two instances given the same calls differ, which "
                                   "processing.independent-instances reports");
            }
            compareInPlace(pair, context.random, entry, round == 0 ? 7 : 512);
        }
    }
}

// Two instances given the same calls one after the other must give the same output: state kept
// for the whole library instead of per instance makes the second continue where the first was.
void independentInstances(CheckContext& context) {
    InstancePair pair(context.library, 48000.0, 512);
    for (int round = 0; round < 4; ++round) {
        pair.setParameters(context.random);
        for (const Entry entry : offeredEntries(pair.first)) {
            std::string difference;
            require(pairAgrees(pair, context.random, entry, 512, difference), difference);
        }
    }
}

// The two roundings of overwrite-then-add may differ from the plug-in's single rounding.
bool closeEnough(float accumulated, float previous, float overwritten) {
    const double expected = static_cast<double>(previous) + overwritten;
    const double tolerance =
        std::ldexp(std::fabs(static_cast<double>(previous)) + std::fabs(overwritten), -21) + 1e-37;
    return std::fabs(accumulated - expected) <= tolerance;
}

// The first instance accumulates onto earlier output, the second overwrites; both see the same
// input, so each accumulated sample must be the earlier one plus the overwritten one. No current
// host calls the accumulating entry, and many plug-ins write there, so only --strict asks.
void accumulateMatchesOverwrite(CheckContext& context) {
    {
        PluginInstance probe(context.library);
        if (!probe.hasAccumulate() || !probe.offersOverwrite()) {
            throw CheckSkipped("the plug-in offers only one processing entry");
        }
    }
    InstancePair pair(context.library, 44100.0, 256);
    std::string difference;
    if (!pairAgrees(pair, context.random, Entry::overwrite, 256, difference)) {
        throw CheckSkipped("two instances given the same calls differ, which "
                           "processing.independent-instances reports");
    }
    AudioBuffers accumulating(pair.first, 256);
    AudioBuffers overwriting(pair.second, 256);
    for (int round = 0; round < 8; ++round) {
        pair.setParameters(context.random);
        accumulating.fillInputs(context.random);
        for (std::size_t channel = 0; channel < accumulating.inputCount(); ++channel) {
            std::memcpy(overwriting.input(channel), accumulating.input(channel),
                        sizeof(float) * 256);
        }
        accumulating.fillOutputs(context.random);
        overwriting.fillOutputs(0.0f);
        const std::vector<float> previous = accumulating.outputSamples(256);
        process(pair.first, Entry::accumulate, accumulating, 256);
        process(pair.second, Entry::overwrite, overwriting, 256);
        const std::vector<float> accumulated = accumulating.outputSamples(256);
        const std::vector<float> overwritten = overwriting.outputSamples(256);
        for (std::size_t sample = 0; sample < previous.size(); ++sample) {
            require(closeEnough(accumulated[sample], previous[sample], overwritten[sample]),
                    "sample " + std::to_string(sample % 256) + " of output " +
                        std::to_string(sample / 256) + " in block " + std::to_string(round) +
                        ": accumulate gave " + std::to_string(accumulated[sample]) +
                        ", previous output " + std::to_string(previous[sample]) +
                        " plus overwrite " + std::to_string(overwritten[sample]));
        }
    }
}

struct InputKind {
    const char* name;
    void (*fill)(AudioBuffers& buffers, std::mt19937_64& random);
};

void fillConstant(AudioBuffers& buffers, float value) {
    for (std::size_t channel = 0; channel < buffers.inputCount(); ++channel) {
        std::fill_n(buffers.input(channel), buffers.frames(), value);
    }
}

const std::array<InputKind, 5> inputKinds{{
    {"noise", [](AudioBuffers& buffers, std::mt19937_64& random) { buffers.fillInputs(random); }},
    {"quiet noise",
     [](AudioBuffers& buffers, std::mt19937_64& random) { buffers.fillInputs(random, 1e-6f); }},
    {"silence", [](AudioBuffers& buffers, std::mt19937_64&) { fillConstant(buffers, 0.0f); }},
    {"full scale", [](AudioBuffers& buffers, std::mt19937_64&) { fillConstant(buffers, 1.0f); }},
    {"alternating full scale",
     [](AudioBuffers& buffers, std::mt19937_64&) {
         for (std::size_t channel = 0; channel < buffers.inputCount(); ++channel) {
             for (std::int32_t frame = 0; frame < buffers.frames(); ++frame) {
                 buffers.input(channel)[frame] = (frame + channel) % 2 == 0 ? 1.0f : -1.0f;
             }
         }
     }},
}};

// At the lowest common rate too: a frequency setting above its Nyquist frequency is a classic
// source of unstable filters.
void finiteOutput(CheckContext& context) {
    PluginInstance plugin(context.library);
    AudioBuffers buffers(plugin, 512);
    for (const float rate : {22050.0f, 44100.0f, 96000.0f}) {
        plugin.startAudio(rate, 512);
        for (const float setting : {0.0f, 1.0f, 0.5f, -1.0f, -1.0f}) {
            setAllParameters(plugin, context.random, setting);
            for (const InputKind& kind : inputKinds) {
                for (const Entry entry : offeredEntries(plugin)) {
                    kind.fill(buffers, context.random);
                    buffers.fillOutputs(0.0f);
                    processChecked(plugin, entry, buffers, 512,
                                   std::string(kind.name) + " input at " +
                                       std::to_string(static_cast<int>(rate)) + " Hz");
                }
            }
        }
        plugin.stopAudio();
    }
}

constexpr std::int32_t costBlock = 512;
constexpr int timedBlocks = 48;

// Whether the processor can say that an operation had a subnormal operand: its denormal flag.
#if defined(__SSE__)
constexpr bool denormalFlagAvailable = true;
constexpr unsigned denormalFlag = 0x0002;
constexpr unsigned allExceptionFlags = 0x003F;
void clearDenormalFlag() {
    _mm_setcsr(_mm_getcsr() & ~allExceptionFlags);
}
bool denormalFlagRaised() {
    return (_mm_getcsr() & denormalFlag) != 0;
}
#else
constexpr bool denormalFlagAvailable = false;
void clearDenormalFlag() {}
bool denormalFlagRaised() {
    return false;
}
#endif

struct BlockCost {
    double fastestSeconds = 1e9; // the least disturbed by other processes
    int subnormalBlocks = 0;     // blocks that computed with subnormal numbers
};

BlockCost timeBlocks(PluginInstance& plugin, Entry entry, AudioBuffers& buffers) {
    BlockCost cost;
    for (int block = 0; block < timedBlocks; ++block) {
        clearDenormalFlag();
        const auto start = std::chrono::steady_clock::now();
        process(plugin, entry, buffers, costBlock);
        const auto end = std::chrono::steady_clock::now();
        cost.subnormalBlocks += denormalFlagRaised() ? 1 : 0;
        cost.fastestSeconds =
            std::min(cost.fastestSeconds, std::chrono::duration<double>(end - start).count());
    }
    return cost;
}

// Silence must not cost much more than a signal: a filter whose state decays into subnormal
// numbers after the input stops keeps its output clean (the output may be flushed) but makes
// every processing call many times slower on most processors, which hosts feel as load spikes in
// every pause. Where the processor flags subnormal operands, a state that stays subnormal is
// caught even on processors that compute them at full speed.
void silenceCost(CheckContext& context) {
    PluginInstance plugin(context.library);
    plugin.startAudio(44100.0, costBlock);
    const Entry entry = offeredEntries(plugin).back();
    AudioBuffers buffers(plugin, costBlock);
    buffers.fillInputs(context.random);
    for (int block = 0; block < 8; ++block) {
        process(plugin, entry, buffers, costBlock);
    }
    const double signal = timeBlocks(plugin, entry, buffers).fastestSeconds;
    fillConstant(buffers, 0.0f);
    // Two seconds of silence: time for a decaying state to reach the subnormal range.
    for (int block = 0; block < 2 * 44100 / costBlock; ++block) {
        process(plugin, entry, buffers, costBlock);
    }
    const BlockCost silence = timeBlocks(plugin, entry, buffers);
    constexpr double allowedRatio = 4.0;
    // Below this difference per block the times are too small to tell apart.
    constexpr double negligibleSeconds = 20e-6;
    char cost[160];
    std::snprintf(cost, sizeof cost,
                  "a block of silence costs %.1f times a block of signal (%.1f us against %.1f us "
                  "for %d frames)",
                  silence.fastestSeconds / signal, silence.fastestSeconds * 1e6, signal * 1e6,
                  costBlock);
    const std::string where = std::string(entryName(entry)) + " entry after 2 s of silence: ";
    require(silence.fastestSeconds <= allowedRatio * signal ||
                silence.fastestSeconds - signal < negligibleSeconds,
            where + cost + "; a state decaying into subnormal numbers does this");
    // A brief passage through the subnormal range is harmless; staying there is not.
    require(!denormalFlagAvailable || silence.subnormalBlocks <= timedBlocks / 2,
            where + "the processor flagged subnormal operands in " +
                std::to_string(silence.subnormalBlocks) + " of " + std::to_string(timedBlocks) +
                " blocks: the state stays subnormal, which costs many times more on most "
                "processors (here " +
                cost + ")");
}

// The level of output 0 for a sine at `frequency` on every input, relative to the sine, in dB.
double responseAt(const PluginLibrary& library, float rate, double frequency) {
    PluginInstance plugin(library);
    plugin.startAudio(rate, costBlock);
    const Entry entry = offeredEntries(plugin).back();
    AudioBuffers buffers(plugin, costBlock);
    const auto total = static_cast<std::int64_t>(rate / 4);
    const auto measured = static_cast<std::int64_t>(rate / 10);
    double inputEnergy = 0.0;
    double outputEnergy = 0.0;
    for (std::int64_t start = 0; start < total; start += costBlock) {
        for (std::int32_t frame = 0; frame < costBlock; ++frame) {
            const double phase =
                2.0 * std::numbers::pi * frequency * static_cast<double>(start + frame) / rate;
            const auto sample = static_cast<float>(0.25 * std::sin(phase));
            for (std::size_t channel = 0; channel < buffers.inputCount(); ++channel) {
                buffers.input(channel)[frame] = sample;
            }
        }
        buffers.fillOutputs(0.0f);
        process(plugin, entry, buffers, costBlock);
        if (start >= total - measured) {
            for (std::int32_t frame = 0; frame < costBlock; ++frame) {
                inputEnergy +=
                    static_cast<double>(buffers.input(0)[frame]) * buffers.input(0)[frame];
                outputEnergy +=
                    static_cast<double>(buffers.output(0)[frame]) * buffers.output(0)[frame];
            }
        }
    }
    return 10.0 * std::log10((outputEnergy + 1e-30) / (inputEnergy + 1e-30));
}

// No rule tells, from outside, whether an effect should sound the same at every rate; but a
// response to a fixed frequency that moves by many dB between 44.1 and 96 kHz usually means
// coefficients computed for one rate. Said as a warning only.
void sampleRateFollowed(CheckContext& context) {
    {
        PluginInstance probe(context.library);
        if (probe.record().inputCount == 0 || probe.record().outputCount == 0) {
            throw CheckSkipped("the plug-in has no input or no output to measure");
        }
    }
    constexpr double allowedMove = 6.0;
    // Responses below this are too quiet to compare.
    constexpr double floor = -60.0;
    for (const double frequency : {100.0, 1000.0, 5000.0}) {
        const double low = responseAt(context.library, 44100.0f, frequency);
        const double high = responseAt(context.library, 96000.0f, frequency);
        if (std::max(low, high) < floor) {
            continue;
        }
        if (std::fabs(high - low) > allowedMove) {
            char detail[256];
            std::snprintf(detail, sizeof detail,
                          "the response at %.0f Hz is %.1f dB at 44100 Hz and %.1f dB at 96000 Hz; "
                          "the coefficients may be computed for one sample rate",
                          frequency, low, high);
            throw CheckWarning(detail);
        }
    }
}

} // namespace

std::vector<Check> processingChecks() {
    return {
        {"processing.rates-and-blocks", ratesAndBlocks},
        {"processing.overlong-blocks", overlongBlocks, Level::strict},
        {"processing.empty-calls", emptyCalls},
        {"processing.null-channels", nullChannels, Level::strict},
        {"processing.in-place", inPlace},
        {"processing.independent-instances", independentInstances},
        {"processing.accumulate", accumulateMatchesOverwrite, Level::strict},
        {"processing.finite-output", finiteOutput},
        {"processing.silence-cost", silenceCost},
        {"processing.sample-rate", sampleRateFollowed},
    };
}

} // namespace validation
