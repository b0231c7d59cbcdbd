/*
 * Drives the effect base class through RecordingEffect, which writes each operation the dispatcher
 * reaches into its calls text, and through RecordingHost, which records the requests the effect
 * sends and answers them as told. Opcode dispatch is checked against a table of raw numbers, then
 * for program bounds, over-wide values, null data, meter scaling and the state block. A fake
 * editor logs the order in which editor opcodes reach it and when it is destroyed. The remaining
 * tests check the host record's initial fields and flag bits, the requests sent to the host with
 * their fallbacks when there is none, and the eight-character value formatters.
 */
#include "RecordingEffect.h"
#include "effect/Opcodes.h"
#include "support/RecordingHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// One opcode call and what it should produce. expectedCalls is the calls text RecordingEffect
// records, "" when no operation runs.
struct CoreCase {
    const char* name;
    std::int32_t opcode;
    std::int32_t index;
    HostValue value;
    float opt;
    const char* expectedCalls;
    HostValue expectedAnswer;
};

class CoreDispatch : public testing::TestWithParam<CoreCase> {};

TEST_P(CoreDispatch, MapsOpcodeOntoOperation) {
    const CoreCase& c = GetParam();
    RecordingEffect effect;
    // Every case gets the same text buffer as data, so opcodes that read text (rename) see "host
    // text" and the others ignore it.
    char text[64] = "host text";
    const HostValue answer = effect.handleOpcode(c.opcode, c.index, c.value, text, c.opt);
    EXPECT_EQ(effect.calls, c.expectedCalls);
    EXPECT_EQ(answer, c.expectedAnswer);
}

// By number on purpose: the table pins the host interface's numbering, which the dispatcher
// reaches through the names in effect/Opcodes.h.
INSTANTIATE_TEST_SUITE_P(
    Opcodes, CoreDispatch,
    testing::Values(
        CoreCase{"open", 0, 0, 0, 0, "onOpen", 0}, CoreCase{"close", 1, 0, 0, 0, "onClose", 0},
        CoreCase{"selectLast", 2, 0, 2, 0, "selectProgram(2)", 0},
        CoreCase{"selectAtCount", 2, 0, 3, 0, "", 0},
        CoreCase{"selectNegativeReachesEffect", 2, 0, -1, 0, "selectProgram(-1)", 0},
        CoreCase{"currentProgram", 3, 0, 0, 0, "", 0},
        CoreCase{"rename", 4, 0, 0, 0, "renameProgram(host text)", 0},
        CoreCase{"programName", 5, 0, 0, 0, "copyProgramName", 0},
        CoreCase{"unit", 6, 1, 0, 0, "copyParameterUnit(1)", 0},
        CoreCase{"valueText", 7, 1, 0, 0, "copyParameterText(1)", 0},
        CoreCase{"title", 8, 0, 0, 0, "copyParameterTitle(0)", 0},
        CoreCase{"sampleRate", 10, 0, 0, 48000.0f, "changeSampleRate(48000)", 0},
        CoreCase{"blockSize", 11, 0, 256, 0, "changeBlockSize(256)", 0},
        CoreCase{"audioOnAnyNonZero", 12, 0, 5, 0, "onStart", 0},
        CoreCase{"audioOff", 12, 0, 0, 0, "onStop", 0},
        CoreCase{"identify", 22, 7, 9, 1.5f, "", 0x4E764566},
        CoreCase{"saveBank", 23, 0, 0, 0, "saveStateBlob(bank)", 0},
        CoreCase{"savePreset", 23, 1, 0, 0, "saveStateBlob(preset)", 0},
        CoreCase{"load", 24, 1, 12, 0, "loadStateBlob(12,preset)", 0},
        CoreCase{"unhandled16", 16, 0, 0, 0, "", 0}, CoreCase{"unhandled21", 21, 0, 0, 0, "", 0},
        CoreCase{"negative", -1, 0, 0, 0, "", 0}, CoreCase{"beyondExtended", 59, 0, 0, 0, "", 0},
        CoreCase{"editorRectWithoutEditor", 13, 0, 0, 0, "", 0},
        CoreCase{"editorOpenWithoutEditor", 14, 0, 0, 0, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// As the table shows for the default effect, program 2 is accepted and 3 is ignored.
TEST(CoreDispatch, ProgramSelectionAndCurrentProgramRoundTrip) {
    RecordingEffect effect;
    effect.handleOpcode(opcodes::selectProgram, 0, 1, nullptr, 0);
    EXPECT_EQ(effect.handleOpcode(opcodes::currentProgram, 0, 0, nullptr, 0), 1);
    // A program number at the count is ignored and keeps the current one.
    effect.handleOpcode(opcodes::selectProgram, 0, 3, nullptr, 0);
    EXPECT_EQ(effect.programIndex(), 1);
}

TEST(CoreDispatch, WideValuesOutsideInt32AreIgnored) {
    if constexpr (sizeof(HostValue) == 8) {
        RecordingEffect effect;
        // The low 32 bits of -2^32 + 1 are 1, so a dispatcher that truncated would select program
        // 1; 2^40 would truncate to 0. Expecting no calls means such values are dropped, not
        // wrapped. On targets with a 32-bit HostValue the body is skipped.
        const HostValue wrapsToOne = -(HostValue{1} << 32) + 1;
        effect.handleOpcode(opcodes::selectProgram, 0, wrapsToOne, nullptr, 0);
        effect.handleOpcode(opcodes::blockSize, 0, HostValue{1} << 40, nullptr, 0);
        EXPECT_EQ(effect.calls, "");
    }
}

TEST(CoreDispatch, OpcodesThatUseDataDoNothingWithNullData) {
    for (std::int32_t opcode :
         {opcodes::renameProgram, opcodes::programName, opcodes::parameterUnit,
          opcodes::parameterText, opcodes::parameterTitle, opcodes::editorRect, opcodes::saveState,
          opcodes::loadState}) {
        RecordingEffect effect;
        // Index 0 and value 4 are passed, so only the null data keeps each operation from running.
        // A fresh effect per opcode keeps calls specific to that opcode.
        EXPECT_EQ(effect.handleOpcode(opcode, 0, 4, nullptr, 0), 0) << opcode;
        EXPECT_EQ(effect.calls, "") << opcode;
    }
}

// Scaled by 32767 and truncated toward zero: 0.5 × 32767 = 16383.5 gives 16383, and -0.5 gives
// -16383. NaN and infinity answer 0 instead of an out-of-range conversion.
TEST(CoreDispatch, MeterLevelIsScaledAndTruncated) {
    const struct {
        float level;
        HostValue answer;
    } cases[] = {{0.0f, 0},
                 {0.5f, 16383},
                 {1.0f, 32767},
                 {-0.5f, -16383},
                 {std::numeric_limits<float>::quiet_NaN(), 0},
                 {std::numeric_limits<float>::infinity(), 0}};
    for (const auto& c : cases) {
        RecordingEffect effect;
        effect.meter = c.level;
        EXPECT_EQ(effect.handleOpcode(opcodes::meter, 0, 0, nullptr, 0), c.answer) << c.level;
    }
}

TEST(CoreDispatch, StateBlockAnswersTheEffectsSize) {
    RecordingEffect effect;
    effect.stateSize = 42;
    void* block = nullptr;
    // saveState writes the block pointer through data and answers the size. RecordingEffect hands
    // out its own address as the block.
    EXPECT_EQ(effect.handleOpcode(opcodes::saveState, 0, 0, &block, 0), 42);
    EXPECT_EQ(block, &effect);
}

// Logs open, update, close and destruction, in order, into a string the test owns. queryRect
// points at its own 420 × 250 bounds, and open calls the base so that parentWindow is recorded.
class FakeEditor : public EditorBase {
public:
    explicit FakeEditor(EffectBase* effect, std::string* log) : EditorBase(effect), log(log) {}
    ~FakeEditor() override { *log += "destroyed;"; }
    std::int32_t queryRect(EditorRect** rect) override {
        *rect = &bounds;
        return 1;
    }
    std::int32_t open(void* window) override {
        *log += "open;";
        EditorBase::open(window);
        return 1;
    }
    void close() override { *log += "close;"; }
    void update() override { *log += "update;"; }

    EditorRect bounds{0, 0, 420, 250};
    std::string* log;
};

TEST(EditorOpcodes, ReachTheAttachedEditor) {
    std::string log;
    {
        RecordingEffect effect;
        // Allocated with new and given to attachEditor. "destroyed;" appears only after the scope
        // ends, which shows that the effect deletes the editor attached to it.
        auto* editor = new FakeEditor(&effect, &log);
        effect.attachEditor(editor);
        EXPECT_EQ(effect.hostRecord()->capabilityFlags & flagEditor, flagEditor);

        EditorRect* rect = nullptr;
        EXPECT_EQ(effect.handleOpcode(opcodes::editorRect, 0, 0, &rect, 0), 1);
        EXPECT_EQ(rect, &editor->bounds);
        int window = 0;
        EXPECT_EQ(effect.handleOpcode(opcodes::editorOpen, 0, 0, &window, 0), 1);
        EXPECT_EQ(editor->parentWindow(), &window);
        // The requested update runs at the next editorIdle, which adds "update;" between open and
        // close.
        editor->requestUpdate();
        EXPECT_EQ(effect.handleOpcode(opcodes::editorIdle, 0, 0, nullptr, 0), 0);
        EXPECT_EQ(effect.handleOpcode(opcodes::editorClose, 0, 0, nullptr, 0), 0);
        EXPECT_EQ(log, "open;update;close;");
    }
    EXPECT_EQ(log, "open;update;close;destroyed;");
}

TEST(EditorOpcodes, DetachingClearsTheEditorFlagOnly) {
    RecordingEffect effect;
    effect.declareOverwrite(true);
    std::string log;
    FakeEditor editor(&effect, &log);
    effect.attachEditor(&editor);
    effect.attachEditor(nullptr);
    // After the editor is detached only the overwrite bit is left, so detaching cleared the editor
    // bit and nothing else.
    EXPECT_EQ(effect.hostRecord()->capabilityFlags, flagOverwrite);
}

TEST(EditorBaseDefaults, RectIsNullAndIdleRunsTheDeferredUpdateOnce) {
    std::string log;
    // Built with a null effect. The calls below qualify EditorBase:: to reach the base versions of
    // queryRect and open.
    struct CountingEditor : EditorBase {
        using EditorBase::EditorBase;
        int updates = 0;
        void update() override { ++updates; }
    } editor(nullptr);
    EditorRect sentinel{};
    EditorRect* rect = &sentinel;
    EXPECT_EQ(editor.EditorBase::queryRect(&rect), 0);
    EXPECT_EQ(rect, nullptr);
    EXPECT_EQ(editor.EditorBase::open(&sentinel), 0);
    EXPECT_EQ(editor.parentWindow(), &sentinel);

    editor.requestUpdate();
    // The second idle finds no pending update, so update runs once.
    editor.idle();
    editor.idle();
    EXPECT_EQ(editor.updates, 1);
    EXPECT_FALSE(editor.isUpdatePending());
}

TEST(Record, ConstructorFillsTheRecord) {
    // No host callback, 4 programs and 7 parameters. The remaining checks pin the defaults: one
    // input, two outputs, no flags, no latency, a ratio of 1, the owner pointing back at the
    // effect, and zeroed spare bytes.
    RecordingEffect effect(nullptr, 4, 7);
    const HostRecord& r = *effect.hostRecord();
    EXPECT_EQ(r.signature, 0x56737450);
    EXPECT_NE(r.opcodeEntry, nullptr);
    EXPECT_NE(r.accumulateEntry, nullptr);
    EXPECT_NE(r.overwriteEntry, nullptr);
    EXPECT_NE(r.changeParameterEntry, nullptr);
    EXPECT_NE(r.parameterValueEntry, nullptr);
    EXPECT_EQ(r.programCount, 4);
    EXPECT_EQ(r.parameterCount, 7);
    EXPECT_EQ(r.inputCount, 1);
    EXPECT_EQ(r.outputCount, 2);
    EXPECT_EQ(r.capabilityFlags, 0);
    EXPECT_EQ(r.reserved1, 0);
    EXPECT_EQ(r.reserved2, 0);
    EXPECT_EQ(r.latency, 0);
    EXPECT_EQ(r.inOutRatio, 1.0f);
    EXPECT_EQ(r.owner, &effect);
    EXPECT_EQ(r.hostData, nullptr);
    EXPECT_EQ(r.effectId, 0x34323932);
    EXPECT_EQ(r.effectVersion, 1);
    for (unsigned char byte : r.spare) {
        EXPECT_EQ(byte, 0);
    }
}

TEST(Record, SettersWriteTheirFieldsAndFlagSettersOnlyTheirBit) {
    RecordingEffect effect;
    HostRecord& r = *effect.hostRecord();
    effect.assignEffectId(0x41424344);
    effect.assignInputCount(6);
    effect.assignOutputCount(8);
    effect.assignRealtimeQuality(3);
    effect.assignOfflineQuality(4);
    effect.assignLatency(128);
    EXPECT_EQ(r.effectId, 0x41424344);
    EXPECT_EQ(r.inputCount, 6);
    EXPECT_EQ(r.outputCount, 8);
    EXPECT_EQ(r.realtimeQuality, 3);
    EXPECT_EQ(r.offlineQuality, 4);
    EXPECT_EQ(r.latency, 128);

    const struct {
        // Member-function pointers let one loop drive each setter.
        void (RecordingEffect::*declare)(bool);
        std::int32_t bit;
    } flags[] = {{&RecordingEffect::declareClipMeter, flagClipMeter},
                 {&RecordingEffect::declareLevelMeter, flagLevelMeter},
                 {&RecordingEffect::declareMonoInput, flagMonoInput},
                 {&RecordingEffect::declareOverwrite, flagOverwrite},
                 {&RecordingEffect::declareStateBlob, flagStateBlob},
                 {&RecordingEffect::declareInstrument, flagInstrument},
                 {&RecordingEffect::declareQuietTail, flagQuietTail},
                 {&RecordingEffect::declareAsync, flagAsync},
                 {&RecordingEffect::declareOwnBuffer, flagOwnBuffer}};
    std::int32_t expected = 0;
    for (const auto& flag : flags) {
        (effect.*flag.declare)(true);
        expected |= flag.bit;
        EXPECT_EQ(r.capabilityFlags, expected);
    }
    for (const auto& flag : flags) {
        (effect.*flag.declare)(false);
        expected &= ~flag.bit;
        EXPECT_EQ(r.capabilityFlags, expected);
    }
}

TEST(CoreRequests, AutomationReportFollowsTheChange) {
    RecordingHost host;
    RecordingEffect effect(RecordingHost::callback());
    // A single automate request carries the index, with the value in opt, while value and data
    // stay 0.
    effect.changeParameterAndNotify(1, 0.25f);
    const auto requests = host.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].record, effect.hostRecord());
    EXPECT_EQ(requests[0].opcode, requests::automate);
    EXPECT_EQ(requests[0].index, 1);
    EXPECT_EQ(requests[0].value, 0);
    EXPECT_EQ(requests[0].data, nullptr);
    EXPECT_EQ(requests[0].opt, 0.25f);
}

// The two requests around a user's edit carry the parameter index and nothing else; the answer
// only says whether the host took note, and a host that does not know them answers 0.
TEST(CoreRequests, EditBeginAndEndCarryTheIndex) {
    {
        // With no host callback, both requests answer false.
        RecordingEffect noHost;
        EXPECT_FALSE(noHost.beginParameterEdit(0));
        EXPECT_FALSE(noHost.endParameterEdit(0));
    }
    RecordingHost host;
    RecordingEffect effect(RecordingHost::callback());
    EXPECT_FALSE(effect.beginParameterEdit(1));
    effect.changeParameterAndNotify(1, 0.5f);
    EXPECT_FALSE(effect.endParameterEdit(1));
    // RecordingHost answers 0 until answerWith sets an answer for an opcode, so only the last
    // begin and end answer true.
    host.answerWith(requests::beginEdit, 1);
    host.answerWith(requests::endEdit, 1);
    EXPECT_TRUE(effect.beginParameterEdit(0));
    EXPECT_TRUE(effect.endParameterEdit(0));
    const auto requests = host.requests();
    ASSERT_EQ(requests.size(), 5u);
    // The expected order is begin(1), the automation from changeParameterAndNotify (0), end(1),
    // then begin(0) and end(0).
    const std::int32_t opcodes[] = {43, 0, 44, 43, 44};
    const std::int32_t indexes[] = {1, 1, 1, 0, 0};
    for (std::size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].record, effect.hostRecord()) << i;
        EXPECT_EQ(requests[i].opcode, opcodes[i]) << i;
        EXPECT_EQ(requests[i].index, indexes[i]) << i;
        if (requests[i].opcode != requests::automate) {
            EXPECT_EQ(requests[i].value, 0) << i;
            EXPECT_EQ(requests[i].data, nullptr) << i;
            EXPECT_EQ(requests[i].opt, 0.0f) << i;
        }
    }
}

// On 64-bit targets answers travel at pointer size but stand for 32-bit numbers: only their low 32
// bits are read, so 2^32 answers 0 to every request, as a number and as a yes or no.
TEST(CoreRequests, ReadOnlyTheLow32BitsOfAnAnswer) {
    if constexpr (sizeof(HostValue) == 8) {
        const HostValue high = HostValue{1} << 32;
        RecordingHost host;
        RecordingEffect effect(RecordingHost::callback());
        host.answerWith(requests::hostVersion, high);
        // The low 32 bits of -2^32 + 0x1234 are 0x1234.
        host.answerWith(requests::currentEffectId, -high + 0x1234);
        host.answerWith(requests::pinConnected, high);
        EXPECT_EQ(effect.askHostVersion(), 1) << "version 0 counts as 1";
        EXPECT_EQ(effect.askCurrentEffectId(), 0x1234);
        EXPECT_TRUE(effect.inputIsConnected(0)) << "an answer of 0 means connected";
        EXPECT_TRUE(effect.outputIsConnected(0));
        // 2^32 + 2400 keeps 2400 in its low bits.
        host.answerWith(requests::hostVersion, high + 2400);
        EXPECT_EQ(effect.askHostVersion(), 2400);
    }
}

TEST(CoreRequests, AnswersAndFallbacks) {
    {
        // Without a host, the fallbacks are version 1, effect id 0 and both pins connected; idle
        // and automation send nothing.
        RecordingEffect noHost;
        EXPECT_EQ(noHost.askHostVersion(), 1);
        EXPECT_EQ(noHost.askCurrentEffectId(), 0);
        EXPECT_TRUE(noHost.inputIsConnected(0));
        EXPECT_TRUE(noHost.outputIsConnected(0));
        noHost.giveHostIdle();
        noHost.changeParameterAndNotify(0, 1.0f);
    }
    RecordingHost host;
    RecordingEffect effect(RecordingHost::callback());
    // A host that answers 0 counts as version 1.
    EXPECT_EQ(effect.askHostVersion(), 1) << "a host answering 0 counts as version 1";
    host.answerWith(requests::hostVersion, 2400);
    host.answerWith(requests::currentEffectId, 0x12345678);
    EXPECT_EQ(effect.askHostVersion(), 2400);
    EXPECT_EQ(effect.askCurrentEffectId(), 0x12345678);
    EXPECT_TRUE(effect.inputIsConnected(3));
    host.answerWith(requests::pinConnected, 1);
    // A pin answer of 1 means not connected; 0 means connected.
    EXPECT_FALSE(effect.inputIsConnected(3));
    EXPECT_FALSE(effect.outputIsConnected(5));
    effect.giveHostIdle();

    const auto pins = host.requestsWithOpcode(requests::pinConnected);
    // Three pin queries were made: inputIsConnected(3) before and after answerWith, then
    // outputIsConnected(5). The value field tells input (0) from output (1).
    ASSERT_EQ(pins.size(), 3u);
    EXPECT_EQ(pins[1].index, 3);
    EXPECT_EQ(pins[1].value, 0);
    EXPECT_EQ(pins[2].index, 5);
    EXPECT_EQ(pins[2].value, 1);
    EXPECT_EQ(host.requestsWithOpcode(requests::idle).size(), 1u);
}

// format writes into the buffer it is given; expected is the exact text, padding included.
struct FormatCase {
    const char* name;
    void (*format)(RecordingEffect&, char*);
    const char* expected;
};

class Formatters : public testing::TestWithParam<FormatCase> {};

TEST_P(Formatters, WriteEightCharacterTexts) {
    RecordingEffect effect;
    char text[32];
    // The '#' fill makes a formatter that leaves out the terminator, or writes past eight
    // characters, fail both checks.
    std::memset(text, '#', sizeof text);
    GetParam().format(effect, text);
    EXPECT_STREQ(text, GetParam().expected);
    EXPECT_LE(std::strlen(text), 8u);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Formatters,
    testing::Values(
        FormatCase{"integer89", [](RecordingEffect& e, char* t) { e.formatInteger(89, t); },
                   "     89"},
        FormatCase{"integerEightDigits",
                   [](RecordingEffect& e, char* t) { e.formatInteger(12345678, t); }, "12345678"},
        FormatCase{"integerNegativeEightDigits",
                   [](RecordingEffect& e, char* t) { e.formatInteger(-12345678, t); }, "-1234567"},
        FormatCase{"integerHuge",
                   [](RecordingEffect& e, char* t) { e.formatInteger(100000000, t); }, " Huge!  "},
        FormatCase{"decimalZero", [](RecordingEffect& e, char* t) { e.formatDecimal(0.0f, t); },
                   "0.000000"},
        FormatCase{"decimalOneAndHalf",
                   [](RecordingEffect& e, char* t) { e.formatDecimal(1.5f, t); }, "1.500000"},
        FormatCase{"decimalNegative",
                   [](RecordingEffect& e, char* t) { e.formatDecimal(-2.25f, t); }, "-2.25000"},
        FormatCase{"decimalCutNotRounded",
                   [](RecordingEffect& e, char* t) { e.formatDecimal(0.9f, t); }, "0.899999"},
        FormatCase{"decimalThreeIntegerDigits",
                   [](RecordingEffect& e, char* t) { e.formatDecimal(123.456f, t); }, "123.4560"},
        FormatCase{"decimalSevenDigitInteger",
                   [](RecordingEffect& e, char* t) { e.formatDecimal(1234567.0f, t); }, "1234567."},
        FormatCase{"decimalEightDigitIntegerKeepsItsLeadingDigit",
                   [](RecordingEffect& e, char* t) { e.formatDecimal(12345678.0f, t); },
                   "12345678"},
        FormatCase{"decimalNegativeSevenDigitIntegerKeepsItsLeadingDigit",
                   [](RecordingEffect& e, char* t) { e.formatDecimal(-1234567.0f, t); },
                   "-1234567"},
        FormatCase{"decimalTooLarge",
                   [](RecordingEffect& e, char* t) { e.formatDecimal(1.0e9f, t); }, " Huge!  "},
        FormatCase{"decimalNegativeTooLarge",
                   [](RecordingEffect& e, char* t) { e.formatDecimal(-1.0e7f, t); }, " Huge!  "},
        FormatCase{"decimalNotANumber",
                   [](RecordingEffect& e, char* t) {
                       // The decimal rules shown above: digits are cut, not rounded (0.9f gives
                       // 0.899999). The integer part is kept whole while it fits in eight
                       // characters with the sign, and "Huge!" is printed beyond that, as for
                       // -1.0e7, which needs nine.
                       e.formatDecimal(std::numeric_limits<float>::quiet_NaN(), t);
                   },
                   "  NaN   "},
        FormatCase{"decibelsZero", [](RecordingEffect& e, char* t) { e.formatDecibels(0.0f, t); },
                   "  -oo   "},
        FormatCase{"decibelsNegative",
                   [](RecordingEffect& e, char* t) { e.formatDecibels(-1.0f, t); }, "  -oo   "},
        FormatCase{"decibelsUnity", [](RecordingEffect& e, char* t) { e.formatDecibels(1.0f, t); },
                   "0.000000"},
        FormatCase{"decibelsDouble", [](RecordingEffect& e, char* t) { e.formatDecibels(2.0f, t); },
                   "6.020599"},
        FormatCase{"decibelsHalf", [](RecordingEffect& e, char* t) { e.formatDecibels(0.5f, t); },
                   "-6.02059"},
        FormatCase{"hertzOfZeroSamples",
                   [](RecordingEffect& e, char* t) { e.formatHertz(0.0f, t); }, "0.000000"},
        FormatCase{"hertz", [](RecordingEffect& e, char* t) { e.formatHertz(441.0f, t); },
                   "100.0000"},
        FormatCase{"milliseconds",
                   [](RecordingEffect& e, char* t) { e.formatMilliseconds(441.0f, t); },
                   "10.00000"},
        FormatCase{"millisecondsWithoutSampleRate",
                   [](RecordingEffect& e, char* t) {
                       // The hertz and millisecond cases above imply a default rate of 44100,
                       // since 441 samples are 10 ms and a 441-sample period is 100 Hz. With the
                       // rate at 0 the milliseconds become too large and print " Huge!  ".
                       e.changeSampleRate(0.0f);
                       e.formatMilliseconds(441.0f, t);
                   },
                   " Huge!  "}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
