/*
 * Unit tests drive a MidSideProcessor directly, mostly with a null host callback, through its
 * parameter, opcode, processing and program methods. A helper runs handleOpcode on a 64-byte
 * buffer so text answers can be compared as strings, and bitsOf checks gains to the exact bit
 * rather than within a tolerance. Table-driven cases from the processing and recordfacts support
 * headers supply the inputs and expected results. Every test builds its own instances, so no state
 * carries between tests; the last one installs a RecordingHost to observe whether a value is
 * stored before the host hears of it.
 */
#include "midside/MidSideProcessor.h"
#include "effect/Opcodes.h"
#include "midside/MidSideKernels.h"
#include "support/ProcessingCases.h"
#include "support/RecordFacts.h"
#include "support/RecordingHost.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Lets gains be compared bit for bit, so a result one unit in the last place off fails instead of
// passing as equal.
std::uint32_t bitsOf(float value) {
    return std::bit_cast<std::uint32_t>(value);
}

// The buffer starts as "untouched", so a test can tell an opcode that writes nothing from one that
// writes an empty string; the returned string stops at the first NUL.
std::string parameterText(MidSideProcessor& effect, std::int32_t opcode, std::int32_t index) {
    char text[64] = "untouched";
    effect.handleOpcode(opcode, index, 0, text, 0.0f);
    return text;
}

TEST(MidSideProcessor, NewInstanceStartsAtUnity) {
    MidSideProcessor effect(nullptr);
    const HostRecord& r = *effect.hostRecord();
    EXPECT_EQ(r.programCount, 1);
    EXPECT_EQ(r.parameterCount, 2);
    EXPECT_EQ(r.inputCount, 2);
    EXPECT_EQ(r.outputCount, 2);
    EXPECT_EQ(r.capabilityFlags, flagOverwrite);
    EXPECT_EQ(r.effectId, 0x34323932);
    // The default parameter value 0.9 is what maps to a gain of exactly 1.0, which the next two
    // checks confirm.
    EXPECT_EQ(effect.parameterValue(0), 0.9f);
    EXPECT_EQ(effect.parameterValue(1), 0.9f);
    EXPECT_EQ(effect.midGainValue(), 1.0f);
    EXPECT_EQ(effect.sideGainValue(), 1.0f);
    // 0.9 as float times 100 lies just below 90.
    EXPECT_EQ(parameterText(effect, 7, 0), "     89");
    EXPECT_EQ(parameterText(effect, 7, 1), "     89");
}

using processing::GainCase;

class GainLaw : public testing::TestWithParam<GainCase> {};

// Each case is applied to parameter 0 and then parameter 1, each on a fresh instance, so the mid
// and side paths must follow the same law and one cannot inherit the other's change.
TEST_P(GainLaw, SetsGainStoredValueAndText) {
    const GainCase& c = GetParam();
    for (std::int32_t index : {0, 1}) {
        MidSideProcessor effect(nullptr);
        effect.changeParameter(index, c.value);
        const float gain = index == 0 ? effect.midGainValue() : effect.sideGainValue();
        EXPECT_EQ(bitsOf(gain), c.gainBits) << c.value;
        EXPECT_EQ(effect.parameterValue(index), c.storedValue) << c.value;
        EXPECT_EQ(parameterText(effect, 7, index), c.text) << c.value;
    }
}

INSTANTIATE_TEST_SUITE_P(Values, GainLaw, testing::ValuesIn(processing::gainCases));

// Indexes other than 0 and 1 are accepted without complaint, read back as 0, leave the two real
// parameters at their defaults, and leave every text buffer holding "untouched".
TEST(MidSideProcessor, OtherParameterIndexesChangeAndShowNothing) {
    MidSideProcessor effect(nullptr);
    effect.changeParameter(2, 0.5f);
    effect.changeParameter(-1, 0.5f);
    EXPECT_EQ(effect.parameterValue(2), 0.0f);
    EXPECT_EQ(effect.parameterValue(-1), 0.0f);
    EXPECT_EQ(effect.parameterValue(0), 0.9f);
    EXPECT_EQ(effect.parameterValue(1), 0.9f);
    for (std::int32_t opcode :
         {opcodes::parameterUnit, opcodes::parameterText, opcodes::parameterTitle}) {
        EXPECT_EQ(parameterText(effect, opcode, 2), "untouched") << opcode;
    }
}

// As the expected strings show, opcode 8 answers the parameter's title and opcode 6 its unit, and
// both parameters share the unit.
TEST(MidSideProcessor, TitlesAndUnits) {
    MidSideProcessor effect(nullptr);
    EXPECT_EQ(parameterText(effect, 8, 0), "Mid");
    EXPECT_EQ(parameterText(effect, 8, 1), "Side");
    EXPECT_EQ(parameterText(effect, 6, 0), "percent");
    EXPECT_EQ(parameterText(effect, 6, 1), "percent");
}

using processing::ProcessCase;

class Processing : public testing::TestWithParam<ProcessCase> {};

// The outputs start at 3.0 so that overwriting must replace them. Accumulating the same input then
// adds the same result on top. Exact equality with twice the value holds because x + x is exact in
// floating point unless it overflows.
TEST_P(Processing, CombinesMidAndSide) {
    const ProcessCase& c = GetParam();
    MidSideProcessor effect(nullptr);
    effect.changeParameter(0, c.mid);
    effect.changeParameter(1, c.side);
    std::vector<float> left(9, processing::processCaseLeft), right(9, processing::processCaseRight);
    std::vector<float> outLeft(9, 3.0f), outRight(9, 3.0f);
    float* inputs[] = {left.data(), right.data()};
    float* outputs[] = {outLeft.data(), outRight.data()};
    effect.processOverwrite(inputs, outputs, 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(outLeft[i], c.left) << i;
        EXPECT_EQ(outRight[i], c.right) << i;
    }
    effect.processAccumulate(inputs, outputs, 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(outLeft[i], 2 * c.left) << i;
        EXPECT_EQ(outRight[i], 2 * c.right) << i;
    }
}

// Each instance is named after its case's name field, so a failure names the gain pair it came
// from.
INSTANTIATE_TEST_SUITE_P(Gains, Processing, testing::ValuesIn(processing::processCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Both input channels share one silent buffer. Accumulating silence must leave the differing
// preset outputs as they are, and only overwriting clears them to zero.
TEST(Processing, SilentInputOverwritesWithZerosAndAccumulatesNothing) {
    MidSideProcessor effect(nullptr);
    std::vector<float> silence(7, 0.0f), outLeft(7, 0.75f), outRight(7, -0.5f);
    float* inputs[] = {silence.data(), silence.data()};
    float* outputs[] = {outLeft.data(), outRight.data()};
    effect.processAccumulate(inputs, outputs, 7);
    EXPECT_EQ(outLeft, std::vector<float>(7, 0.75f));
    EXPECT_EQ(outRight, std::vector<float>(7, -0.5f));
    effect.processOverwrite(inputs, outputs, 7);
    EXPECT_EQ(outLeft, std::vector<float>(7, 0.0f));
    EXPECT_EQ(outRight, std::vector<float>(7, 0.0f));
}

// Each process mode is called through a member pointer with a null input array, a null output
// array, a null input channel, a null output channel, and zero or negative frame counts. Both
// output channels share one buffer, and it must still hold 5.0 after each mode.
TEST(Processing, MissingBuffersAndEmptyBlocksDoNothing) {
    MidSideProcessor effect(nullptr);
    std::vector<float> in(4, 1.0f), out(4, 5.0f);
    float* good[] = {in.data(), in.data()};
    float* outputs[] = {out.data(), out.data()};
    float* missingLeft[] = {nullptr, in.data()};
    float* missingRight[] = {out.data(), nullptr};
    for (auto process :
         {&MidSideProcessor::processOverwrite, &MidSideProcessor::processAccumulate}) {
        (effect.*process)(nullptr, outputs, 4);
        (effect.*process)(good, nullptr, 4);
        (effect.*process)(missingLeft, outputs, 4);
        (effect.*process)(good, missingRight, 4);
        (effect.*process)(good, outputs, 0);
        (effect.*process)(good, outputs, -4);
        EXPECT_EQ(out, std::vector<float>(4, 5.0f));
    }
}

// The second call passes the input arrays as the outputs, so results land on the very samples
// being read. A match with the out-of-place run requires each frame's left and right inputs to be
// read before either output of that frame is written.
TEST(Processing, InPlaceMatchesOutOfPlace) {
    MidSideProcessor effect(nullptr);
    effect.changeParameter(0, 0.97f);
    effect.changeParameter(1, 0.31f);
    std::vector<float> left(37), right(37);
    for (int i = 0; i < 37; ++i) {
        left[i] = std::sin(0.3f * static_cast<float>(i));
        right[i] = std::cos(0.7f * static_cast<float>(i));
    }
    std::vector<float> outLeft(37), outRight(37);
    float* inputs[] = {left.data(), right.data()};
    float* outputs[] = {outLeft.data(), outRight.data()};
    effect.processOverwrite(inputs, outputs, 37);
    effect.processOverwrite(inputs, inputs, 37);
    EXPECT_EQ(left, outLeft);
    EXPECT_EQ(right, outRight);
}

// The program starts named "MS1", read back with opcode 5. Each name is first copied into a
// writable 64-byte buffer because the rename opcode takes a char pointer, and the name shown
// afterwards is compared with the table's expected form.
TEST(Programs, NamingAndRenaming) {
    MidSideProcessor effect(nullptr);
    EXPECT_EQ(parameterText(effect, 5, 0), "MS1");
    for (const auto& c : recordfacts::programNames) {
        char name[64];
        std::strcpy(name, c.given);
        effect.handleOpcode(opcodes::renameProgram, 0, 0, name, 0.0f);
        EXPECT_EQ(parameterText(effect, 5, 0), c.shown) << c.given;
    }
}

// Selecting program 0 discards the edits to both parameters and brings back the 0.9 defaults, and
// the mid gain returns to 1.0 with them.
TEST(Programs, SelectingRestoresTheProgramValues) {
    MidSideProcessor effect(nullptr);
    effect.changeParameter(0, 0.2f);
    effect.changeParameter(1, 1.0f);
    effect.handleOpcode(opcodes::selectProgram, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(effect.parameterValue(0), 0.9f);
    EXPECT_EQ(effect.parameterValue(1), 0.9f);
    EXPECT_EQ(effect.midGainValue(), 1.0f);
}

// With a single program, -1, -100000, 1 and 2 are all out of range. Each is tried through the
// select opcode and through selectProgram directly, and none of them may change the current
// program, the edited 0.2, or the program name.
TEST(Programs, NumbersOutsideTheArrayAreIgnored) {
    MidSideProcessor effect(nullptr);
    effect.changeParameter(0, 0.2f);
    for (HostValue program : {HostValue{-1}, HostValue{-100000}, HostValue{1}, HostValue{2}}) {
        effect.handleOpcode(opcodes::selectProgram, 0, program, nullptr, 0.0f);
        effect.selectProgram(static_cast<std::int32_t>(program));
        EXPECT_EQ(effect.handleOpcode(opcodes::currentProgram, 0, 0, nullptr, 0.0f), 0) << program;
        EXPECT_EQ(effect.parameterValue(0), 0.2f) << program;
        EXPECT_EQ(parameterText(effect, 5, 0), "MS1") << program;
    }
}

TEST(Identity, AnswersTheHost) {
    for (const recordfacts::OpcodeAnswer& c : recordfacts::opcodeAnswers) {
        MidSideProcessor effect(nullptr);
        char text[64];
        std::strcpy(text, c.dataText != nullptr ? c.dataText : recordfacts::untouchedText);
        // The buffer is prefilled with the case's input text, or the untouched marker when it has
        // none, and the returned text is checked only for cases that name an expected result.
        EXPECT_EQ(effect.handleOpcode(c.opcode, c.index, c.value, text, 0.0f), c.answer) << c.what;
        if (c.text != nullptr) {
            EXPECT_STREQ(text, c.text) << c.what;
        }
    }
}

// The recording host reads the parameter at the moment it receives a request with the open opcode.
// Seeing 1.0 there shows the value was stored before the host was called rather than after.
TEST(Automation, EditsReachTheHostAfterTheyAreStored) {
    RecordingHost host;
    MidSideProcessor effect(RecordingHost::callback());
    float valueSeenByHost = -1.0f;
    host.onRequest([&](const HostRequest& request) {
        if (request.opcode == opcodes::open) {
            valueSeenByHost = effect.parameterValue(request.index);
        }
    });
    effect.changeParameterAndNotify(1, 1.0f);
    EXPECT_EQ(valueSeenByHost, 1.0f);
    // The side gain is compared against an exact bit pattern, so the gain law is checked at full
    // precision.
    EXPECT_EQ(effect.sideGainValue(), std::bit_cast<float>(0x40000001u));
}

} // namespace
