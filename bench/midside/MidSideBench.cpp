// Speed of the mid/side kernels: time per frame at typical block sizes and on a buffer far larger
// than the caches, beside the scalar formula and beside copying the same bytes; the cost of
// subnormal input; and one 32-frame call through the built library's record, loaded as a host
// loads it. After the runs it prints the ratios it measured against their targets.
//
// On a busy machine, pass --benchmark_repetitions=5: the ratios then use the fastest repetition
// of each benchmark.
#include "effect/HostRecord.h"
#include "effect/Opcodes.h"
#include "midside/MidSideKernels.h"
#include "midside/MidSideKernelsDetail.h"
#include "platform/FreeDeleter.h"
#include "support/RecordingReporter.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// 4 * 1024 * 1024 frames is 16 MiB per channel and 64 MiB over the four buffers, so runs at this
// size stream from memory rather than from the caches; blockName prints it as "4M".
constexpr std::int64_t hugeBlock = 4 * 1024 * 1024;

using Samples = std::unique_ptr<float[], FreeDeleter>;

// Rounds the byte count up to a multiple of 64, as std::aligned_alloc requires a size that is a
// multiple of the alignment: 32 frames give 128 bytes exactly, while 10 frames (40 bytes) give 64.
Samples allocateSamples(std::int64_t frames) {
    const std::size_t bytes = (static_cast<std::size_t>(frames) * sizeof(float) + 63) / 64 * 64;
    return Samples(static_cast<float*>(std::aligned_alloc(64, bytes)));
}

// Selects what StereoBuffers fills the inputs with: noise in the audio range, or subnormal values
// whose cost kernelOverwriteSubnormal compares against ordinary audio.
enum class Content { audio, subnormal };

// Two inputs and two separate outputs, as a host passes them, cache-line aligned.
struct StereoBuffers {
    StereoBuffers(std::int64_t frames, Content content)
        : inL(allocateSamples(frames)), inR(allocateSamples(frames)), outL(allocateSamples(frames)),
          outR(allocateSamples(frames)) {
        // A fixed seed gives every run and every benchmark the same inputs, so times from
        // different runs compare.
        std::mt19937 random(42);
        std::uniform_real_distribution<float> audio(-1.0f, 1.0f);
        // Draws bit patterns from 1 up to the largest with a zero exponent field, each a positive
        // subnormal float after bit_cast; the right channel is negated so the two channels differ
        // in sign.
        std::uniform_int_distribution<std::uint32_t> subnormalBits(1, 0x007FFFFF);
        for (std::int64_t i = 0; i < frames; ++i) {
            if (content == Content::audio) {
                inL[i] = audio(random);
                inR[i] = audio(random);
            } else {
                inL[i] = std::bit_cast<float>(subnormalBits(random));
                inR[i] = -std::bit_cast<float>(subnormalBits(random));
            }
            // Outputs start at zero, so the accumulate kernels add onto a known value.
            outL[i] = 0.0f;
            outR[i] = 0.0f;
        }
    }

    // Four separate allocations, so inputs and outputs never alias, as with a host's separate
    // buffers.
    Samples inL;
    Samples inR;
    Samples outL;
    Samples outR;
};

void setFrameCounters(benchmark::State& state, std::int64_t frames) {
    // Seconds per 1e-9 frames, which is nanoseconds per frame; the console adds its unit "s" to
    // every inverted rate.
    state.counters["ns_per_frame"] = benchmark::Counter(
        static_cast<double>(frames) * 1e-9,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // Counts two inputs read and two outputs written per frame, four floats of 4 bytes each: at
    // 512 frames that is 8192 bytes per iteration.
    state.SetBytesProcessed(state.iterations() * frames * 4 *
                            static_cast<std::int64_t>(sizeof(float)));
}

using FramesFunction = void (*)(const float*, const float*, float*, float*, std::int32_t, float,
                                float);

// Shared body of every frame benchmark: state.range(0) is the block size in frames, the buffers
// are built before the timed loop, and only the kernel call is timed. ClobberMemory keeps the
// compiler from treating the output stores as unused and dropping them.
void runFrames(benchmark::State& state, FramesFunction function, Content content) {
    const std::int64_t frames = state.range(0);
    StereoBuffers buffers(frames, content);
    // Unity mid and a side gain inside the linear range: ordinary settings that let no step of
    // the arithmetic be skipped.
    const float midGain = 1.0f;
    const float sideGain = std::bit_cast<float>(0x3F8E38E4u);
    for (auto _ : state) {
        function(buffers.inL.get(), buffers.inR.get(), buffers.outL.get(), buffers.outR.get(),
                 static_cast<std::int32_t>(frames), midGain, sideGain);
        benchmark::ClobberMemory();
    }
    setFrameCounters(state, frames);
}

// The kernel functions go through the dispatched entry points and the scalar ones through the
// reference formula; both run through runFrames, so their times compare directly.
void kernelOverwrite(benchmark::State& state) {
    runFrames(state, midside::processOverwriteFrames, Content::audio);
}
void scalarOverwrite(benchmark::State& state) {
    runFrames(state, midside::referenceOverwriteFrames, Content::audio);
}
void kernelAccumulate(benchmark::State& state) {
    runFrames(state, midside::processAccumulateFrames, Content::audio);
}
void scalarAccumulate(benchmark::State& state) {
    runFrames(state, midside::referenceAccumulateFrames, Content::audio);
}
void kernelOverwriteSubnormal(benchmark::State& state) {
    runFrames(state, midside::processOverwriteFrames, Content::subnormal);
}

// The floor for any kernel: the same bytes in and out, left to left and right to right.
void memcpyChannels(benchmark::State& state) {
    const std::int64_t frames = state.range(0);
    // The same buffer sizes as the kernels, so the copy moves exactly the bytes a kernel reads and
    // writes.
    StereoBuffers buffers(frames, Content::audio);
    const std::size_t bytes = static_cast<std::size_t>(frames) * sizeof(float);
    for (auto _ : state) {
        std::memcpy(buffers.outL.get(), buffers.inL.get(), bytes);
        std::memcpy(buffers.outR.get(), buffers.inR.get(), bytes);
        benchmark::ClobberMemory();
    }
    setFrameCounters(state, frames);
}

// Returned when the library asks benchHost for the host's version; benchHost answers every other
// request with 0.
constexpr HostValue hostVersion = 2400;

HostValue BRISOLEN_CALL benchHost(HostRecord*, std::int32_t opcode, std::int32_t, HostValue, void*,
                                  float) {
    return opcode == requests::hostVersion ? hostVersion : 0;
}

// One instance of the built library, loaded by path through its only export.
class LoadedPlugin {
public:
    // RTLD_NOW makes an unresolved symbol fail here rather than inside the timed loop, and
    // RTLD_LOCAL keeps the library's symbols out of the global scope. Each failure leaves record
    // null and a message in error, which recordOverwriteEntry reports; open follows main, as a
    // host sends it.
    LoadedPlugin() {
        library = dlopen(BRISOLEN_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            error = dlerror();
            return;
        }
        const auto pluginMain = reinterpret_cast<MainEntry>(dlsym(library, "main"));
        if (pluginMain == nullptr) {
            error = "the library exports no main";
            return;
        }
        record = pluginMain(benchHost);
        if (record == nullptr) {
            error = "main returned no record";
            return;
        }
        record->opcodeEntry(record, opcodes::open, 0, 0, nullptr, 0.0f);
    }

    // Close is sent only when main returned a record, and dlclose runs only when dlopen succeeded,
    // so a partly built object undoes just what it set up; close comes first because the record's
    // code lives in the library.
    ~LoadedPlugin() {
        if (record != nullptr) {
            record->opcodeEntry(record, opcodes::close, 0, 0, nullptr, 0.0f);
        }
        if (library != nullptr) {
            dlclose(library);
        }
    }

    // A copy would close the same record and unload the same library a second time.
    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;

    HostRecord* record = nullptr;
    std::string error;

private:
    void* library = nullptr;
};

void recordOverwriteEntry(benchmark::State& state) {
    // Loading inside the benchmark keeps load and open outside the timed loop; a failed load skips
    // the benchmark, and printSummary then prints "not measured" when no positive time was
    // recorded.
    LoadedPlugin plugin;
    if (plugin.record == nullptr) {
        state.SkipWithError(plugin.error.c_str());
        return;
    }
    const std::int64_t frames = state.range(0);
    StereoBuffers buffers(frames, Content::audio);
    // The record's entry takes arrays of channel pointers, left first, and writes to separate
    // output arrays.
    float* inputs[] = {buffers.inL.get(), buffers.inR.get()};
    float* outputs[] = {buffers.outL.get(), buffers.outR.get()};
    for (auto _ : state) {
        plugin.record->overwriteEntry(plugin.record, inputs, outputs,
                                      static_cast<std::int32_t>(frames));
        benchmark::ClobberMemory();
    }
    setFrameCounters(state, frames);
}

// Each narrower kernel the processor can run, as a machine without the wider instruction sets
// would run it.
void registerNarrowerKernels() {
    // Skips sets this processor cannot run, the widest supported set (already measured as
    // kernelOverwrite) and any set whose overwrite is the scalar reference (already measured as
    // scalarOverwrite). Each remaining set is registered as "kernelOverwrite_<name>" at 512 and
    // 4096 frames, with its function captured by value.
    const auto& sets = midside::detail::builtKernelSets();
    for (const midside::detail::KernelSet& set : sets) {
        if (!set.isSupported() || &set == &midside::detail::widestSupportedKernelSet() ||
            set.overwrite == midside::referenceOverwriteFrames) {
            continue;
        }
        const std::string name = std::string("kernelOverwrite_") + set.name;
        const FramesFunction overwrite = set.overwrite;
        benchmark::RegisterBenchmark(
            name.c_str(),
            [overwrite](benchmark::State& state) { runFrames(state, overwrite, Content::audio); })
            ->Arg(512)
            ->Arg(4096);
    }
}

// printSummary looks results up by exactly these names and sizes; only the first three run at all
// four sizes.
BENCHMARK(kernelOverwrite)->Arg(32)->Arg(512)->Arg(4096)->Arg(hugeBlock);
BENCHMARK(scalarOverwrite)->Arg(32)->Arg(512)->Arg(4096)->Arg(hugeBlock);
BENCHMARK(memcpyChannels)->Arg(32)->Arg(512)->Arg(4096)->Arg(hugeBlock);
BENCHMARK(kernelAccumulate)->Arg(512);
BENCHMARK(scalarAccumulate)->Arg(512);
BENCHMARK(kernelOverwriteSubnormal)->Arg(4096);

// Label for the printed lines; any size other than the three typical ones is taken to be
// hugeBlock.
const char* blockName(std::int64_t frames) {
    switch (frames) {
    case 32:
        return "32";
    case 512:
        return "512";
    case 4096:
        return "4096";
    default:
        return "4M";
    }
}

// Builds the name a one-argument benchmark is reported under, "function/frames", for example
// "kernelOverwrite/512". Results are looked up by this name, and 64 bytes hold the longest name
// used here.
std::string benchmarkName(const char* function, std::int64_t frames) {
    char name[64];
    std::snprintf(name, sizeof name, "%s/%lld", function, static_cast<long long>(frames));
    return name;
}

void printNanosecondsPerFrame(const benchsupport::RecordingReporter& results, std::int64_t frames) {
    // The recorded time covers one call over the whole block, so scaling by 1/frames gives the
    // time per frame: 4096 ns at 512 frames is 8 ns per frame.
    const double scale = 1.0 / static_cast<double>(frames);
    std::printf("ns per frame @%s: kernel %.3f, scalar %.3f, memcpy %.3f\n", blockName(frames),
                results.nanoseconds(benchmarkName("kernelOverwrite", frames)) * scale,
                results.nanoseconds(benchmarkName("scalarOverwrite", frames)) * scale,
                results.nanoseconds(benchmarkName("memcpyChannels", frames)) * scale);
}

void printSummary(const benchsupport::RecordingReporter& results) {
    std::printf("\ninstruction set dispatched: %s\n", midside::kernelInstructionSet());
    for (std::int64_t frames :
         {std::int64_t{32}, std::int64_t{512}, std::int64_t{4096}, hugeBlock}) {
        printNanosecondsPerFrame(results, frames);
    }
    // At 32 frames the ratio is printed without a target; at 512 and 4096 the scalar code must
    // take at least 3.5 times as long as the kernel.
    for (std::int64_t frames : {std::int64_t{32}, std::int64_t{512}, std::int64_t{4096}}) {
        results.printRatio("ratio scalar/kernel", benchmarkName("scalarOverwrite", frames),
                           benchmarkName("kernelOverwrite", frames), blockName(frames),
                           frames == 32 ? "none" : ">= 3.5");
    }
    results.printRatio("ratio scalar/kernel accumulate", benchmarkName("scalarAccumulate", 512),
                       benchmarkName("kernelAccumulate", 512), "512", ">= 3.5");
    // The kernel against a plain copy has a target only at hugeBlock, where both are bound by
    // memory.
    for (std::int64_t frames : {std::int64_t{512}, std::int64_t{4096}, hugeBlock}) {
        results.printRatio("ratio kernel/memcpy", benchmarkName("kernelOverwrite", frames),
                           benchmarkName("memcpyChannels", frames), blockName(frames),
                           frames == hugeBlock ? "<= 1.3" : "none");
    }
    // Iterates every built set, but only sets whose narrower benchmark ran have a positive time
    // and get a line; sse2 is printed without a target.
    for (const midside::detail::KernelSet& set : midside::detail::builtKernelSets()) {
        const std::string kernel = std::string("kernelOverwrite_") + set.name;
        for (std::int64_t frames : {std::int64_t{512}, std::int64_t{4096}}) {
            if (results.nanoseconds(benchmarkName(kernel.c_str(), frames)) > 0.0) {
                const std::string what = std::string("ratio scalar/") + set.name + " kernel";
                results.printRatio(what.c_str(), benchmarkName("scalarOverwrite", frames),
                                   benchmarkName(kernel.c_str(), frames), blockName(frames),
                                   std::string(set.name) == "sse2" ? "none" : ">= 3.5");
            }
        }
    }
    // Subnormal input may take at most 1.5 times as long as ordinary audio at the same block size.
    results.printRatio("subnormal/normal", benchmarkName("kernelOverwriteSubnormal", 4096),
                       benchmarkName("kernelOverwrite", 4096), "4096", "<= 1.5");
    // Printed as a single value, the time of one 32-frame call through the record, not scaled per
    // frame.
    const double entry = results.nanoseconds(benchmarkName("recordOverwriteEntry", 32));
    if (entry > 0.0) {
        std::printf("record entry @32 frames: %.1f ns (target < 40)\n", entry);
    } else {
        std::printf("record entry @32 frames: not measured (target < 40)\n");
    }
}

} // namespace

int main(int argc, char** argv) {
    // Initialize takes the flags it knows, such as --benchmark_repetitions; anything left over is
    // an unknown argument and ends the run with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    // Registered at run time because the set of supported kernels depends on the processor this
    // runs on.
    registerNarrowerKernels();
    // Last, as it runs code of the whole library rather than the kernels alone.
    benchmark::RegisterBenchmark("recordOverwriteEntry", recordOverwriteEntry)->Arg(32);
    // The reporter keeps each result, so printSummary can form ratios once every benchmark has
    // run.
    benchsupport::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printSummary(reporter);
    return 0;
}
