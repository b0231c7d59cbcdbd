// Both processing entries of the loaded library against the double-precision formula, on the
// shared test vectors, with the gains a host reaches through the parameters.
#include "Check.h"
#include "PluginLibrary.h"

#include "effect/Opcodes.h"
#include "midside/MidSideKernels.h"
#include "support/ProcessingCases.h"
#include "support/RecordingHost.h"
#include "support/SendOpcode.h"
#include "support/SessionSignal.h"

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

using processing::fromBits;
using processing::toBits;
using testhost::PluginLibrary;

// One instance, opened and started as a host does, closed when the object goes.
class RunningInstance {
public:
    // Answers the host-version request with 2400 before main runs, so any such request from main
    // onward gets that answer. When the library or its main export is missing, record stays null
    // and ready() reports false. Otherwise the instance is opened, given a 44100 Hz sample rate
    // (passed in the float argument) and a 4096-frame block size (passed in the value argument),
    // then started.
    RunningInstance() {
        host.answerWith(requests::hostVersion, 2400);
        MainEntry pluginMain = PluginLibrary::instance().mainByName();
        record = pluginMain != nullptr ? pluginMain(RecordingHost::callback()) : nullptr;
        if (record != nullptr) {
            sendOpcode(record, opcodes::open);
            sendOpcode(record, opcodes::sampleRate, 0, 0, nullptr, 44100.0f);
            sendOpcode(record, opcodes::blockSize, 0, 4096);
            sendOpcode(record, opcodes::audioSwitch, 0, 1);
        }
    }
    // Stops processing before closing, the reverse of the start-up order, and only for an instance
    // that was created. The body runs before the host member is destroyed, so requests made during
    // close still reach the recording host.
    ~RunningInstance() {
        if (record != nullptr) {
            sendOpcode(record, opcodes::audioSwitch, 0, 0);
            sendOpcode(record, opcodes::close);
        }
    }
    // A copy would share the same record and close it a second time.
    RunningInstance(const RunningInstance&) = delete;
    RunningInstance& operator=(const RunningInstance&) = delete;

    bool ready() const { return record != nullptr; }
    void setParameters(float mid, float side) {
        record->changeParameterEntry(record, 0, mid);
        record->changeParameterEntry(record, 1, side);
    }
    void overwrite(float** inputs, float** outputs, std::int32_t frames) {
        record->overwriteEntry(record, inputs, outputs, frames);
    }
    void accumulate(float** inputs, float** outputs, std::int32_t frames) {
        record->accumulateEntry(record, inputs, outputs, frames);
    }
    // Gives the bare record for entries that take the record as their first argument, as in
    // effect->changeParameterEntry(effect.operator->(), ...).
    HostRecord* operator->() const { return record; }

private:
    RecordingHost host;
    HostRecord* record = nullptr;
};

// The output of one frame (1, 1) is the mid gain, of (1, -1) the side gain: the other component
// is zero and the halving undoes the doubling exactly.
float gainSeenThroughProcessing(RunningInstance& effect, std::int32_t index) {
    // Index 0 sends (1, 1) and index 1 sends (1, -1). The outputs start at -99, so an entry that
    // writes nothing cannot pass as a gain.
    float left = 1.0f;
    float right = index == 0 ? 1.0f : -1.0f;
    float outLeft = -99.0f;
    float outRight = -99.0f;
    float* inputs[] = {&left, &right};
    float* outputs[] = {&outLeft, &outRight};
    effect.overwrite(inputs, outputs, 1);
    return outLeft;
}

TEST_CASE(GainLawThroughTheParameterEntries) {
    // Uses a fresh instance for every case and parameter, so no earlier setting carries over. Each
    // value is checked three ways: the gain bits seen through processing, the value read back, and
    // the parameter text.
    for (const processing::GainCase& c : processing::gainCases) {
        for (std::int32_t index : {0, 1}) {
            RunningInstance effect;
            REQUIRE(effect.ready());
            effect->changeParameterEntry(effect.operator->(), index, c.value);
            const std::string context =
                "value " + check::describe(c.value) + ", parameter " + std::to_string(index);
            CHECK_BITS(gainSeenThroughProcessing(effect, index), fromBits(c.gainBits), context);
            CHECK_EQ(effect->parameterValueEntry(effect.operator->(), index), c.storedValue,
                     context);
            // The text is pre-filled, so an opcode that writes nothing fails the text comparison.
            char text[64] = "untouched";
            sendOpcode(effect.operator->(), opcodes::parameterText, index, 0, text);
            CHECK_TEXT(text, c.text, context);
        }
    }
}

TEST_CASE(BothEntriesCombineMidAndSide) {
    for (const processing::ProcessCase& c : processing::processCases) {
        RunningInstance effect;
        REQUIRE(effect.ready());
        effect.setParameters(c.mid, c.side);
        // The outputs start at 3.0, so overwrite must replace every frame. Accumulate then adds
        // the same result onto those outputs, which must give exactly twice each value.
        std::vector<float> left(9, processing::processCaseLeft);
        std::vector<float> right(9, processing::processCaseRight);
        std::vector<float> outLeft(9, 3.0f), outRight(9, 3.0f);
        float* inputs[] = {left.data(), right.data()};
        float* outputs[] = {outLeft.data(), outRight.data()};
        effect.overwrite(inputs, outputs, 9);
        CHECK(outLeft == std::vector<float>(9, c.left), c.name);
        CHECK(outRight == std::vector<float>(9, c.right), c.name);
        effect.accumulate(inputs, outputs, 9);
        CHECK(outLeft == std::vector<float>(9, 2 * c.left), c.name);
        CHECK(outRight == std::vector<float>(9, 2 * c.right), c.name);
    }
}

// Every ordered pair of special values as (L, R), with special previous outputs.
struct SpecialBlock {
    std::vector<float> left, right, previousLeft, previousRight;
};

// i / count picks the left value and i % count the right one, so the block holds all count * count
// ordered pairs. With count 5 and i 7, that is left [1] and right [2]. The previous outputs
// [(7*7+3) % 5] = [2] and [(7*5+1) % 5] = [1] give accumulate special starting values too.
SpecialBlock specialPairs() {
    SpecialBlock block;
    const std::size_t count = std::size(processing::specialValues);
    for (std::size_t i = 0; i < count * count; ++i) {
        block.left.push_back(processing::specialValues[i / count]);
        block.right.push_back(processing::specialValues[i % count]);
        block.previousLeft.push_back(processing::specialValues[(i * 7 + 3) % count]);
        block.previousRight.push_back(processing::specialValues[(i * 5 + 1) % count]);
    }
    return block;
}

// Index of the first float whose bits differ, or -1.
int firstDifference(const std::vector<float>& actual, const std::vector<float>& expected) {
    // Compares bit patterns, so NaN payloads and the sign of zero count as differences. The actual
    // vector must be at least as long as the expected one.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (toBits(actual[i]) != toBits(expected[i])) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void checkSpecialPairs(const processing::ReachableGain& mid, const processing::ReachableGain& side,
                       bool inPlace) {
    const SpecialBlock block = specialPairs();
    const auto frames = static_cast<std::int32_t>(block.left.size());
    // The reference is computed with the gains taken from their bits, while the instance only gets
    // the parameter values. A match therefore also confirms the mapping from parameter value to
    // gain.
    const float midGain = fromBits(mid.gainBits);
    const float sideGain = fromBits(side.gainBits);
    const std::string context = "gains " + check::describe(midGain) + " and " +
                                check::describe(sideGain) + (inPlace ? ", in place" : "");

    std::vector<float> expectedLeft(block.left.size()), expectedRight(block.left.size());
    midside::referenceOverwriteFrames(block.left.data(), block.right.data(), expectedLeft.data(),
                                      expectedRight.data(), frames, midGain, sideGain);
    // The accumulate reference starts from the previous outputs, because accumulate adds into what
    // is already there.
    std::vector<float> accumulatedLeft = block.previousLeft;
    std::vector<float> accumulatedRight = block.previousRight;
    midside::referenceAccumulateFrames(block.left.data(), block.right.data(),
                                       accumulatedLeft.data(), accumulatedRight.data(), frames,
                                       midGain, sideGain);

    RunningInstance effect;
    REQUIRE(effect.ready());
    effect.setParameters(mid.parameterValue, side.parameterValue);

    std::vector<float> left = block.left, right = block.right;
    std::vector<float> outLeft(block.left.size(), -7.0f), outRight(block.left.size(), -7.0f);
    float* inputs[] = {left.data(), right.data()};
    float* separate[] = {outLeft.data(), outRight.data()};
    // In place, the outputs are the input buffers themselves, so the results are read back from
    // left and right.
    effect.overwrite(inputs, inPlace ? inputs : separate, frames);
    CHECK_EQ(firstDifference(inPlace ? left : outLeft, expectedLeft), -1, "overwrite, " + context);
    CHECK_EQ(firstDifference(inPlace ? right : outRight, expectedRight), -1,
             "overwrite, " + context);

    // Accumulate is run only with separate buffers. Its outputs are first reset to the previous
    // values that the reference started from.
    if (!inPlace) {
        outLeft = block.previousLeft;
        outRight = block.previousRight;
        effect.accumulate(inputs, separate, frames);
        CHECK_EQ(firstDifference(outLeft, accumulatedLeft), -1, "accumulate, " + context);
        CHECK_EQ(firstDifference(outRight, accumulatedRight), -1, "accumulate, " + context);
    }
}

// Each mid and side pair of reachable gains runs twice, once with separate buffers and once in
// place, on a new instance each time.
TEST_CASE(SpecialValuesMatchTheFormulaForEveryReachableGainPair) {
    for (const processing::ReachableGain& mid : processing::reachableGains) {
        for (const processing::ReachableGain& side : processing::reachableGains) {
            checkSpecialPairs(mid, side, false);
            checkSpecialPairs(mid, side, true);
        }
    }
}

// The parameter value that gives a gain, or -1 when no parameter value does.
float parameterValueFor(float gain) {
    // Matches by bit pattern, so 0 and -0 are different gains, and the first match wins. The -1
    // result is rejected by the negative test in checkWorkedValues.
    for (const processing::ReachableGain& reachable : processing::reachableGains) {
        if (reachable.gainBits == toBits(gain)) {
            return reachable.parameterValue;
        }
    }
    return -1.0f;
}

// Runs each case whose gains a host can set; returns how many that were.
int checkWorkedValues(const processing::FormulaCase* cases, std::size_t count) {
    // A case is counted before its instance is checked, so a failed start still counts that case
    // and ends the run early.
    int reached = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const processing::FormulaCase& c = cases[i];
        const float midValue = parameterValueFor(c.midGain);
        const float sideValue = parameterValueFor(c.sideGain);
        if (midValue < 0.0f || sideValue < 0.0f) {
            continue;
        }
        ++reached;
        RunningInstance effect;
        if (!CHECK(effect.ready())) {
            return reached;
        }
        effect.setParameters(midValue, sideValue);
        float left = c.left, right = c.right;
        float* inputs[] = {&left, &right};
        float outLeft = -99.0f, outRight = -99.0f;
        float* outputs[] = {&outLeft, &outRight};
        // One frame is overwritten, then accumulated from the case's previous outputs. The inputs
        // stay intact because the outputs are separate variables.
        effect.overwrite(inputs, outputs, 1);
        CHECK_BITS(outLeft, c.expectedOverwriteLeft, c.what);
        CHECK_BITS(outRight, c.expectedOverwriteRight, c.what);
        outLeft = c.previousLeft;
        outRight = c.previousRight;
        effect.accumulate(inputs, outputs, 1);
        CHECK_BITS(outLeft, c.expectedAccumulateLeft, c.what);
        CHECK_BITS(outRight, c.expectedAccumulateRight, c.what);
    }
    return reached;
}

TEST_CASE(WorkedValuesOfTheFormula) {
    // Stops the test at once when no instance can start, instead of running every case into a
    // failed check.
    REQUIRE(RunningInstance().ready());
    const int formulaCases =
        checkWorkedValues(processing::formulaCases, std::size(processing::formulaCases));
    const int nanCases =
        checkWorkedValues(processing::nanOrderCases, std::size(processing::nanOrderCases));
    // Most cases use gains the parameters give; the rest force gains only the kernels take.
    CHECK(formulaCases >= 6);
    // The minimum counts fail the test if the reachable gains change so that cases are silently
    // skipped.
    CHECK(nanCases >= 2);
}

TEST_CASE(HostLifecycleProcessesExactlyTheFormula) {
    RunningInstance effect;
    REQUIRE(effect.ready());
    // The inputs point straight into the session's vectors, and the outputs start at zero.
    // Accumulate adds onto the overwrite result, which the expected accumulated vectors must match
    // bit for bit.
    processing::SessionSignal session;
    effect.setParameters(session.midValue, session.sideValue);
    const int frames = session.frames;
    std::vector<float> outLeft(frames), outRight(frames);
    float* inputs[] = {session.left.data(), session.right.data()};
    float* outputs[] = {outLeft.data(), outRight.data()};
    effect.overwrite(inputs, outputs, frames);
    CHECK_EQ(firstDifference(outLeft, session.overwrittenLeft), -1);
    CHECK_EQ(firstDifference(outRight, session.overwrittenRight), -1);

    effect.accumulate(inputs, outputs, frames);
    CHECK_EQ(firstDifference(outLeft, session.accumulatedLeft), -1);
    CHECK_EQ(firstDifference(outRight, session.accumulatedRight), -1);
}

// The output starts at 5.0 everywhere, and good uses the one input buffer for both channels. Null
// inputs, null outputs, a null right output, zero frames and negative frames must each leave the
// output untouched, for both entries.
TEST_CASE(EmptyBlocksAndMissingBuffersTouchNothing) {
    RunningInstance effect;
    REQUIRE(effect.ready());
    std::vector<float> in(4, 1.0f), out(4, 5.0f);
    float* good[] = {in.data(), in.data()};
    float* outputs[] = {out.data(), out.data()};
    float* missingRight[] = {out.data(), nullptr};
    for (int accumulate = 0; accumulate < 2; ++accumulate) {
        auto process = [&](float** i, float** o, std::int32_t frames) {
            accumulate != 0 ? effect.accumulate(i, o, frames) : effect.overwrite(i, o, frames);
        };
        process(nullptr, outputs, 4);
        process(good, nullptr, 4);
        process(good, missingRight, 4);
        process(good, outputs, 0);
        process(good, outputs, -4);
        // One check covers all five calls of each entry, because any write to the shared output
        // shows up here.
        CHECK(out == std::vector<float>(4, 5.0f), accumulate != 0 ? "accumulate" : "overwrite");
    }
}

} // namespace
