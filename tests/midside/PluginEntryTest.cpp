// The built library loaded the way a host loads it: by path, through its only export.
#include "effect/HostRecord.h"
#include "effect/Opcodes.h"
#include "midside/MidSideKernels.h"
#include "support/RecordFacts.h"
#include "support/SendOpcode.h"
#include "support/SessionSignal.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <vector>

namespace {

// Counts the callback's requests with the close opcode across all tests; tests compare before and
// after values, so the running total never needs resetting.
std::atomic<int> versionQueries{0};
// The answer returned to those requests; SetUp resets it to 2400 before every test so that the
// zero-version test cannot affect the others.
std::atomic<HostValue> versionAnswer{2400};

// Stands in for the host: it checks that the request carries no record, counts it and returns
// versionAnswer. Every other opcode gets 0.
HostValue BRISOLEN_CALL hostCallback(HostRecord* record, std::int32_t opcode, std::int32_t,
                                     HostValue, void*, float) {
    if (opcode == opcodes::close) {
        EXPECT_EQ(record, nullptr) << "the version query in main carries no record";
        ++versionQueries;
        return versionAnswer.load();
    }
    return 0;
}

class LoadedPlugin : public testing::Test {
protected:
    // Loaded once and kept, as hosts keep plug-in libraries: the Linux library's windowing
    // layer lives until the process ends.
    void SetUp() override {
        // The static local runs dlopen only once per process, and every later test reuses the
        // handle. RTLD_NOW resolves all of the library's symbols up front, so an unresolved one
        // fails here, and RTLD_LOCAL keeps its symbols out of later lookups by other libraries.
        static void* const loaded = dlopen(BRISOLEN_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
        library = loaded;
        ASSERT_NE(library, nullptr) << dlerror();
        // The entry point is found by its exported name and cast to MainEntry, the signature the
        // tests call it with.
        pluginMain = reinterpret_cast<MainEntry>(dlsym(library, "main"));
        ASSERT_NE(pluginMain, nullptr);
        versionAnswer = 2400;
    }

    void* library = nullptr;
    MainEntry pluginMain = nullptr;
};

// Each listed name, including one mangled C++ symbol, must be invisible to dlsym, so that only
// main can be found.
TEST_F(LoadedPlugin, ExportsOnlyMain) {
    for (const char* hidden :
         {"pluginMain", "createEffect", "moduleHandle", "outOfMemory", "_ZN10EffectBaseD2Ev"}) {
        EXPECT_EQ(dlsym(library, hidden), nullptr) << hidden;
    }
}

// Both a host that answers version 0 and a null callback must get a null record instead of an
// instance.
TEST_F(LoadedPlugin, HostAnsweringVersionZeroGetsNothing) {
    versionAnswer = 0;
    EXPECT_EQ(pluginMain(&hostCallback), nullptr);
    EXPECT_EQ(pluginMain(nullptr), nullptr);
    if constexpr (sizeof(HostValue) == 8) {
        // Only the answer's low 32 bits count, here as everywhere: this is version 0 as well.
        versionAnswer = HostValue{1} << 32;
        EXPECT_EQ(pluginMain(&hostCallback), nullptr);
    }
}

TEST_F(LoadedPlugin, FreshInstanceShowsItsRecord) {
    const int queriesBefore = versionQueries.load();
    // Creating one instance must send exactly one version request through the callback.
    HostRecord* r = pluginMain(&hostCallback);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(versionQueries.load(), queriesBefore + 1);
    EXPECT_EQ(r->signature, recordfacts::signature);
    EXPECT_EQ(r->programCount, recordfacts::programCount);
    EXPECT_EQ(r->parameterCount, recordfacts::parameterCount);
    EXPECT_EQ(r->inputCount, recordfacts::inputCount);
    EXPECT_EQ(r->outputCount, recordfacts::outputCount);
    EXPECT_EQ(r->capabilityFlags, recordfacts::capabilityFlags);
    EXPECT_EQ(r->inOutRatio, recordfacts::inOutRatio);
    EXPECT_EQ(r->effectId, recordfacts::effectId);
    EXPECT_EQ(r->effectVersion, recordfacts::effectVersion);
    EXPECT_EQ(r->hostData, nullptr);
    // All reserved bytes of the record must be zero.
    for (unsigned char byte : r->spare) {
        EXPECT_EQ(byte, 0);
    }
    EXPECT_EQ(r->parameterValueEntry(r, 0), recordfacts::defaultParameterValue);
    EXPECT_EQ(r->parameterValueEntry(r, 1), recordfacts::defaultParameterValue);
    // Each instance is closed before the test ends, and closing answers 1.
    EXPECT_EQ(sendOpcode(r, opcodes::close), 1);
}

TEST_F(LoadedPlugin, AnswersTheOpcodesAsTheFactsSay) {
    // Every case gets its own instance, closed again after the case, so an opcode that changes
    // state cannot affect the next case.
    for (const recordfacts::OpcodeAnswer& c : recordfacts::opcodeAnswers) {
        HostRecord* r = pluginMain(&hostCallback);
        ASSERT_NE(r, nullptr);
        char text[64];
        std::strcpy(text, c.dataText != nullptr ? c.dataText : recordfacts::untouchedText);
        EXPECT_EQ(sendOpcode(r, c.opcode, c.index, c.value, text), c.answer) << c.what;
        if (c.text != nullptr) {
            EXPECT_STREQ(text, c.text) << c.what;
        }
        EXPECT_EQ(sendOpcode(r, opcodes::close), 1);
    }
}

// The two records, and the owners behind them, must be distinct. A parameter edit through the
// first must not show in the second, and the second must stay readable after the first is closed.
TEST_F(LoadedPlugin, InstancesAreIndependent) {
    HostRecord* first = pluginMain(&hostCallback);
    HostRecord* second = pluginMain(&hostCallback);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(first->owner, second->owner);
    first->changeParameterEntry(first, 0, 0.1f);
    EXPECT_EQ(first->parameterValueEntry(first, 0), 0.1f);
    EXPECT_EQ(second->parameterValueEntry(second, 0), 0.9f);
    // Close answers 1 although the close handling itself answers 0.
    EXPECT_EQ(sendOpcode(first, opcodes::close), 1);
    EXPECT_EQ(second->parameterValueEntry(second, 0), 0.9f);
    EXPECT_EQ(sendOpcode(second, opcodes::close), 1);
}

// Drives the calls in the order a host makes them: open, sample rate passed as the float argument,
// block size passed as the value, audio switched on, parameters set, then processing. memcmp
// demands bit-identical output, so even a sign of zero or a NaN payload that == would overlook
// counts as a difference.
TEST_F(LoadedPlugin, HostLifecycleProcessesExactlyTheFormula) {
    HostRecord* r = pluginMain(&hostCallback);
    ASSERT_NE(r, nullptr);
    sendOpcode(r, opcodes::open);
    sendOpcode(r, opcodes::sampleRate, 0, 0, nullptr, 48000.0f);
    sendOpcode(r, opcodes::blockSize, 0, 512);
    sendOpcode(r, opcodes::audioSwitch, 0, 1);
    processing::SessionSignal session;
    r->changeParameterEntry(r, 0, session.midValue);
    r->changeParameterEntry(r, 1, session.sideValue);
    const int frames = session.frames;
    const std::size_t bytes = sizeof(float) * frames;

    std::vector<float> outLeft(frames), outRight(frames);
    float* inputs[] = {session.left.data(), session.right.data()};
    float* outputs[] = {outLeft.data(), outRight.data()};
    r->overwriteEntry(r, inputs, outputs, frames);
    EXPECT_EQ(std::memcmp(outLeft.data(), session.overwrittenLeft.data(), bytes), 0);
    EXPECT_EQ(std::memcmp(outRight.data(), session.overwrittenRight.data(), bytes), 0);

    // Accumulating adds the same result onto what the outputs hold.
    r->accumulateEntry(r, inputs, outputs, frames);
    EXPECT_EQ(std::memcmp(outLeft.data(), session.accumulatedLeft.data(), bytes), 0);
    EXPECT_EQ(std::memcmp(outRight.data(), session.accumulatedRight.data(), bytes), 0);

    // The audio is switched off again before closing, completing the sequence a host follows.
    sendOpcode(r, opcodes::audioSwitch, 0, 0);
    EXPECT_EQ(sendOpcode(r, opcodes::close), 1);
}

} // namespace
