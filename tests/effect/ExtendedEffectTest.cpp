/*
 * Tests both directions of an effect's traffic with its host. In one direction, handleOpcode on a
 * RecordingEffect is driven by number or by name, and the tests check its answer, the calls string
 * its hooks leave, and the block size and sample rate it stores. In the other, a RecordingEffect
 * given RecordingHost::callback() sends requests; RecordingHost captures the record, opcode,
 * index, value, data and opt and replies with an answer chosen per opcode. Two tests pin how
 * pointer-sized values are narrowed on 64-bit targets: a value argument beyond int32 is refused,
 * and a numeric host answer is read from its low 32 bits.
 */
#include "RecordingEffect.h"
#include "effect/Opcodes.h"
#include "support/RecordingHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// One row of the dispatch table: the arguments given to handleOpcode, plus what a default
// RecordingEffect must answer and record. The name becomes the generated test name, so it must be
// unique and made of letters, digits and underscores.
struct ExtendedCase {
    const char* name;
    std::int32_t opcode;
    std::int32_t index;
    HostValue value;
    float opt;
    // Compared as a whole HostValue, so a yes must be exactly 1 and not just nonzero.
    HostValue expectedAnswer;
    // The exact calls string, empty when no overridable hook may be reached. For example, the
    // programNameAt row with index 4 and value 2 expects "programNameAt(2,4)", with the value
    // first.
    const char* expectedCalls;
};

class ExtendedDispatch : public testing::TestWithParam<ExtendedCase> {};

TEST_P(ExtendedDispatch, AnswersWithTheDefaults) {
    const ExtendedCase& c = GetParam();
    RecordingEffect effect;
    // A real buffer is passed so that rows for data-taking opcodes are not refused for null data
    // here. Its contents are checked by the separate test below.
    char text[64] = "untouched";
    // For example, vendorRequest with index 5, value 6 and opt 7 must answer 77. blockSizeAndRate
    // with value 64 and rate 96000 answers 1. The coreStillReached row shows that opcode 12, below
    // the extended block, still goes to the core handling, while 59 and -3 fall outside every
    // range and answer 0.
    EXPECT_EQ(effect.handleOpcode(c.opcode, c.index, c.value, text, c.opt), c.expectedAnswer);
    EXPECT_EQ(effect.calls, c.expectedCalls);
}

// By number on purpose: the table pins the host interface's numbering, which the dispatcher
// reaches through the names in effect/Opcodes.h.
INSTANTIATE_TEST_SUITE_P(
    Opcodes, ExtendedDispatch,
    testing::Values(
        ExtendedCase{"events", 25, 0, 0, 0, 0, ""}, ExtendedCase{"canAutomate", 26, 1, 0, 0, 1, ""},
        ExtendedCase{"parameterFromText", 27, 0, 0, 0, 0, ""},
        ExtendedCase{"programCategories", 28, 0, 0, 0, 1, ""},
        ExtendedCase{"programNameAt", 29, 4, 2, 0, 1, "programNameAt(2,4)"},
        ExtendedCase{"copyProgram", 30, 1, 0, 0, 0, ""},
        ExtendedCase{"inputConnected", 31, 1, 3, 0, 1, "onInputConnection(1,1)"},
        ExtendedCase{"outputDisconnected", 32, 2, 0, 0, 1, "onOutputConnection(2,0)"},
        ExtendedCase{"inputPin", 33, 0, 0, 0, 0, ""}, ExtendedCase{"outputPin", 34, 0, 0, 0, 0, ""},
        ExtendedCase{"category", 35, 0, 0, 0, 0, ""}, ExtendedCase{"position", 36, 0, 0, 0, 0, ""},
        ExtendedCase{"destination", 37, 0, 0, 0, 0, ""},
        ExtendedCase{"offlineNotify", 38, 1, 1, 0, 0, ""},
        ExtendedCase{"offlinePrepare", 39, 0, 1, 0, 0, ""},
        ExtendedCase{"offlineRun", 40, 0, 1, 0, 0, ""},
        ExtendedCase{"variableBlock", 41, 0, 0, 0, 0, ""},
        ExtendedCase{"speakerLayout", 42, 0, 0, 0, 0, ""},
        ExtendedCase{"blockSizeAndRate", 43, 0, 64, 96000.0f, 1, ""},
        ExtendedCase{"bypass", 44, 0, 1, 0, 0, ""}, ExtendedCase{"effectName", 45, 0, 0, 0, 0, ""},
        ExtendedCase{"errorText", 46, 0, 0, 0, 0, ""},
        ExtendedCase{"vendorName", 47, 0, 0, 0, 0, ""},
        ExtendedCase{"productName", 48, 0, 0, 0, 0, ""},
        ExtendedCase{"vendorVersion", 49, 0, 0, 0, 0, ""},
        ExtendedCase{"vendorRequest", 50, 5, 6, 7.0f, 77, "handleVendorRequest(5,6,7)"},
        ExtendedCase{"capability", 51, 0, 0, 0, 0, ""}, ExtendedCase{"tail", 52, 0, 0, 0, 0, ""},
        ExtendedCase{"idle", 53, 0, 0, 0, 0, ""}, ExtendedCase{"icon", 54, 0, 0, 0, 0, ""},
        ExtendedCase{"moveView", 55, 10, 20, 0, 1, "moveView(10,20)"},
        ExtendedCase{"parameterProperties", 56, 0, 0, 0, 0, ""},
        ExtendedCase{"needsNoKeys", 57, 0, 0, 0, 1, ""},
        ExtendedCase{"interfaceVersion", 58, 0, 0, 0, 2, ""},
        ExtendedCase{"beyondTheRange", 59, 0, 0, 0, 0, ""},
        ExtendedCase{"coreStillReached", 12, 0, 1, 0, 0, "onStart"},
        ExtendedCase{"negative", -3, 0, 0, 0, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Default name hooks must write nothing into the buffer, not even a terminator. A "" written at
// text[0] would make EXPECT_STREQ fail. Only the buffer is checked, so one effect serves all four
// opcodes, while each opcode gets a fresh buffer.
TEST(ExtendedDispatch, TextOpcodesLeaveTheBufferUntouchedByDefault) {
    RecordingEffect effect;
    for (std::int32_t opcode :
         {opcodes::effectName, opcodes::errorText, opcodes::vendorName, opcodes::productName}) {
        char text[16] = "untouched";
        effect.handleOpcode(opcode, 0, 0, text, 0);
        EXPECT_STREQ(text, "untouched") << opcode;
    }
}

// Value 1 is in range, yet with nullptr data every listed opcode must answer 0 and reach no hook.
// With a real buffer, value 1 does fire programNameAt and the offline hooks, as the value-range
// test below shows.
TEST(ExtendedDispatch, OpcodesThatUseDataDoNothingWithNullData) {
    for (std::int32_t opcode :
         {opcodes::receiveEvents, opcodes::parameterFromText, opcodes::programNameAt,
          opcodes::inputPin, opcodes::outputPin, opcodes::offlineNotify, opcodes::offlinePrepare,
          opcodes::offlineRun, opcodes::variableBlock, opcodes::speakerLayout, opcodes::effectName,
          opcodes::errorText, opcodes::vendorName, opcodes::productName, opcodes::capability,
          opcodes::parameterProperties}) {
        // A fresh effect per opcode keeps a stray call from one opcode from failing the check of
        // the next.
        RecordingEffect effect;
        EXPECT_EQ(effect.handleOpcode(opcode, 0, 1, nullptr, 0), 0) << opcode;
        EXPECT_EQ(effect.calls, "") << opcode;
    }
}

TEST(ExtendedDispatch, BlockSizeAndRateStoresBoth) {
    RecordingEffect effect;
    // The value argument carries the block size and opt carries the rate. Null data is allowed
    // because this opcode does not read data.
    effect.handleOpcode(opcodes::blockSizeAndRate, 0, 64, nullptr, 96000.0f);
    EXPECT_EQ(effect.blockSizeValue(), 64);
    EXPECT_EQ(effect.sampleRateValue(), 96000.0f);
}

// Toggling the flag on the same effect changes the answer, so category reads the flag at each
// call: 2 for an instrument, 0 otherwise.
TEST(ExtendedDispatch, CategoryFollowsTheInstrumentFlag) {
    RecordingEffect effect;
    effect.declareInstrument(true);
    EXPECT_EQ(effect.handleOpcode(opcodes::category, 0, 0, nullptr, 0), 2);
    effect.declareInstrument(false);
    EXPECT_EQ(effect.handleOpcode(opcodes::category, 0, 0, nullptr, 0), 0);
}

// Records the operations whose int32 argument comes from the host's value argument.
class ValueArgumentEffect : public RecordingEffect {
public:
    // The count comes from the value argument and start from the index. offlineNotify with index 0
    // and value 1 gives "offlineNotification(1,0)", since std::to_string on a bool prints 1 or 0.
    bool offlineNotification(void*, std::int32_t count, bool start) override {
        record("offlineNotification(" + std::to_string(count) + "," + std::to_string(start) + ")");
        return true;
    }
    // Returns true so that the answer of 1 in the in-range check below shows the dispatcher passes
    // the hook's result on.
    bool prepareOffline(void*, std::int32_t count) override {
        record("prepareOffline(" + std::to_string(count) + ")");
        return true;
    }
    bool runOffline(void*, std::int32_t count) override {
        record("runOffline(" + std::to_string(count) + ")");
        return true;
    }
    // Records only the size, which is the argument under test, then forwards to the base so the
    // stored block size still changes. The 1024 check below watches that stored value.
    void changeBlockSizeAndRate(std::int32_t size, float rate) override {
        record("changeBlockSizeAndRate(" + std::to_string(size) + ")");
        RecordingEffect::changeBlockSizeAndRate(size, rate);
    }

private:
    // Joins entries with ";", so a second call makes a longer string and fails the exact
    // comparisons.
    void record(const std::string& call) { calls += (calls.empty() ? "" : ";") + call; }
};

// On 64-bit targets the value argument travels at pointer size. Every opcode that takes it as an
// int32 refuses a value beyond that range (nothing is called, the answer is 0) rather than
// cutting it to its low 32 bits: 2^32 + 5 must not set a block size of 5.
TEST(ExtendedDispatch, ValueArgumentsBeyondInt32AreRefusedByEveryOpcodeThatTakesThem) {
    // selectProgram, blockSize and loadState answer 0 even when the value is in range. For them,
    // only the calls string tells a refusal apart from a normal call.
    const struct {
        std::int32_t opcode;
        const char* callWithOne; // the call that a value of 1 makes
        HostValue answerWithOne;
    } takers[] = {
        {opcodes::selectProgram, "selectProgram(1)", 0},
        {opcodes::blockSize, "changeBlockSize(1)", 0},
        {opcodes::loadState, "loadStateBlob(1,bank)", 0},
        {opcodes::programNameAt, "programNameAt(1,0)", 1},
        {opcodes::offlineNotify, "offlineNotification(1,0)", 1},
        {opcodes::offlinePrepare, "prepareOffline(1)", 1},
        {opcodes::offlineRun, "runOffline(1)", 1},
        {opcodes::blockSizeAndRate, "changeBlockSizeAndRate(1)", 1},
        {opcodes::moveView, "moveView(0,1)", 1},
    };
    // Stays empty when HostValue is 4 bytes, because no value can exceed int32 there. Only the
    // in-range checks then run.
    std::vector<HostValue> tooWide;
    if constexpr (sizeof(HostValue) == 8) {
        // The low 32 bits of 2^32 + 5 are 5. The low 32 bits of -2^32 + 1 are 1, the very value
        // that fires each hook in range. INT32_MAX + 1 is the first value past the top, and the
        // minimum is the far end below.
        tooWide = {(HostValue{1} << 32) + 5, -(HostValue{1} << 32) + 1,
                   HostValue{std::numeric_limits<std::int32_t>::max()} + 1,
                   std::numeric_limits<HostValue>::min()};
    }
    for (const auto& o : takers) {
        char text[64] = "";
        ValueArgumentEffect inRange;
        // text is non-null, so programNameAt and the offline opcodes are not refused for missing
        // data.
        EXPECT_EQ(inRange.handleOpcode(o.opcode, 0, 1, text, 0.0f), o.answerWithOne) << o.opcode;
        EXPECT_EQ(inRange.calls, o.callWithOne);
        for (const HostValue value : tooWide) {
            // A fresh effect per value keeps a recorded call or a changed block size from an
            // earlier value out of this check.
            ValueArgumentEffect effect;
            EXPECT_EQ(effect.handleOpcode(o.opcode, 0, value, text, 0.0f), 0)
                << o.opcode << " " << value;
            EXPECT_EQ(effect.calls, "") << o.opcode << " " << value;
            // 1024 is the block size a new effect holds. A wide value cut to its low bits and
            // passed to blockSize or blockSizeAndRate would change it.
            EXPECT_EQ(effect.blockSizeValue(), 1024) << o.opcode << " " << value;
        }
    }
}

// Each request: the call it makes, and how the host's answer comes back.
struct RequestCase {
    // One host request. index, value and opt are what the host must receive, hostAnswer is what it
    // replies, and expectedResult is what the effect's method returns for that reply.
    const char* name;
    std::int32_t opcode;
    std::int32_t index;
    HostValue value;
    // When true, the host must receive the address of the test's buffer as data; otherwise it must
    // receive nullptr.
    bool passesData;
    float opt;
    // A plain function pointer, so the captureless lambdas in the table convert to it. Each lambda
    // turns its method's return into a HostValue.
    HostValue (*call)(RecordingEffect&, void* data);
    HostValue hostAnswer;
    HostValue expectedResult;
};

// Maps a bool result to 1 or 0, so it can be compared with expectedResult.
HostValue truthOf(bool b) {
    return b ? 1 : 0;
}
// Turns a returned pointer into its integer value, so an address request can be checked against
// someAddress.
HostValue addressOf(const void* p) {
    return reinterpret_cast<HostValue>(p);
}

class HostRequests : public testing::TestWithParam<RequestCase> {};

TEST_P(HostRequests, PlaceArgumentsAndReadTheAnswer) {
    const RequestCase& c = GetParam();
    RecordingHost host;
    // The answer is set before the request is sent, because the host replies while the effect's
    // call is still running.
    host.answerWith(c.opcode, c.hostAnswer);
    RecordingEffect effect(RecordingHost::callback());
    char data[64] = {};
    EXPECT_EQ(c.call(effect, data), c.expectedResult);
    const auto requests = host.requests();
    // ASSERT stops here on any other count, so requests[0] is never read from an empty list.
    // Exactly one means each method sends a single request.
    ASSERT_EQ(requests.size(), 1u);
    // The record sent along must be the effect's own host record.
    EXPECT_EQ(requests[0].record, effect.hostRecord());
    EXPECT_EQ(requests[0].opcode, c.opcode);
    EXPECT_EQ(requests[0].index, c.index);
    EXPECT_EQ(requests[0].value, c.value);
    EXPECT_EQ(requests[0].data, c.passesData ? data : nullptr);
    EXPECT_EQ(requests[0].opt, c.opt);
}

// With no callback, every request must give 0, except the two refreshes. They return the effect's
// stored sample rate, 44100, and block size, 1024. The HostRequests table shows the same thing:
// answers of 96000 and 64 still give 44100 and 1024.
TEST_P(HostRequests, WithoutCallbackReturnNothing) {
    const RequestCase& c = GetParam();
    RecordingEffect effect;
    char data[64] = {};
    const HostValue result = c.call(effect, data);
    if (c.opcode == opcodes::unused16) {
        EXPECT_EQ(result, 44100);
    } else if (c.opcode == opcodes::unused17) {
        EXPECT_EQ(result, 1024);
    } else {
        EXPECT_EQ(result, 0);
    }
}

// Requests whose answer is passed on whole: addresses, and the vendor-specific answer.
bool answerPassedOnWhole(std::int32_t opcode) {
    // A linear scan over the six requests whose answer is an address or is vendor-specific. A new
    // request of that kind must be listed here, or the low-bits test expects its answer narrowed.
    for (const std::int32_t whole :
         {requests::timeInfo, requests::previousEffect, requests::nextEffect,
          requests::hostSpecific, requests::openWindow, requests::directory}) {
        if (opcode == whole) {
            return true;
        }
    }
    return false;
}

// On 64-bit targets answers travel at pointer size but stand for 32-bit numbers: every answer the
// library reads, as a number or as a yes or no, is read from its low 32 bits alone. So 2^32 is an
// answer of 0 to every such request, not 0 to numeric requests and yes to the others. Addresses
// and the vendor-specific answer pass whole.
TEST_P(HostRequests, ReadOnlyTheLow32BitsOfAnAnswer) {
    // The whole body is inside the if constexpr, so nothing runs where HostValue is 4 bytes.
    if constexpr (sizeof(HostValue) == 8) {
        const RequestCase& c = GetParam();
        // Each probe builds its own host and effect, so recorded requests and stored state from
        // one answer do not leak into the next.
        const auto resultFor = [&c](HostValue answer) {
            RecordingHost host;
            host.answerWith(c.opcode, answer);
            RecordingEffect effect(RecordingHost::callback());
            char data[64] = {};
            return c.call(effect, data);
        };
        // The result for an answer of 0 is not always 0. For the refreshes it is 44100 or 1024, so
        // the narrowed probe is compared against this value instead.
        const HostValue zeroAnswer = resultFor(0);
        // Each upper part has all-zero low 32 bits. -2^32 has all of its high bits set, and 0x7FFF
        // << 40 sets bits well above 32.
        for (const HostValue upper :
             {HostValue{1} << 32, -(HostValue{1} << 32), HostValue{0x7FFF} << 40}) {
            // For ioChange, whose answer is -1, an upper of 2^32 gives 0xFFFFFFFF. Read as int32
            // that is -1 again, so the result must still be 1.
            const HostValue wide = upper + c.hostAnswer;
            if (answerPassedOnWhole(c.opcode)) {
                // For hostSpecific, -9 plus 2^32 must come back as 4294967287, unchanged.
                EXPECT_EQ(resultFor(wide), wide) << upper;
            } else {
                // An answer made only of high bits must act exactly like 0. A yes-or-no request
                // must read it as no, not as yes because the whole value is nonzero.
                EXPECT_EQ(resultFor(upper), zeroAnswer) << upper;
                EXPECT_EQ(resultFor(wide), c.expectedResult) << upper;
            }
        }
    }
}

// Nonzero, so an address that is passed through can be told apart from the 0 a request gives
// without a callback.
const HostValue someAddress = 0x1000;

INSTANTIATE_TEST_SUITE_P(Requests, HostRequests,
                         testing::Values(
                             RequestCase{"events", 6, 0, 3, false, 0,
                                         [](RecordingEffect& e, void*) -> HostValue {
                                             // requestEvents returns nothing, so the lambda
                                             // returns 0 and the host's answer of 99 goes unread.
                                             e.requestEvents(3);
                                             return 0;
                                         },
                                         99, 0},
                             RequestCase{"timeInfo", 7, 0, 0x0F00, false, 0,
                                         [](RecordingEffect& e, void*) {
                                             return addressOf(e.requestTimeInfo(0x0F00));
                                         },
                                         someAddress, someAddress},
                             RequestCase{"tempo", 10, 0, 4410, false, 0,
                                         [](RecordingEffect& e, void*) -> HostValue {
                                             return e.requestTempoAt(4410);
                                         },
                                         1200000, 1200000},
                             RequestCase{"automatableCount", 11, 0, 0, false, 0,
                                         [](RecordingEffect& e, void*) -> HostValue {
                                             return e.requestAutomatableCount();
                                         },
                                         5, 5},
                             RequestCase{"quantization", 12, 0, 0, false, 0,
                                         [](RecordingEffect& e, void*) -> HostValue {
                                             return e.requestParameterQuantization();
                                         },
                                         8, 8},
                             RequestCase{"ioChange", 13, 0, 0, false, 0,
                                         [](RecordingEffect& e, void*) {
                                             // An answer of -1 is read as yes, so any nonzero low
                                             // 32 bits count as true.
                                             return truthOf(e.announceIoChange());
                                         },
                                         -1, 1},
                             RequestCase{"idleCalls", 14, 0, 0, false, 0,
                                         [](RecordingEffect& e, void*) {
                                             return truthOf(e.requestIdleCalls());
                                         },
                                         0, 0},
                             RequestCase{"windowSize", 15, 250, 420, false, 0,
                                         [](RecordingEffect& e, void*) {
                                             return truthOf(e.requestWindowSize(250, 420));
                                         },
                                         1, 1},
                             RequestCase{"refreshRate", 16, 0, 0, false, 0,
                                         [](RecordingEffect& e, void*) {
                                             // The host answers 96000, but the result is 44100.
                                             // The method returns the effect's stored rate, not
                                             // the answer, and the float is cast to HostValue for
                                             // the comparison.
                                             return static_cast<HostValue>(e.refreshSampleRate());
                                         },
                                         96000, 44100},
                             RequestCase{"refreshBlock", 17, 0, 0, false, 0,
                                         [](RecordingEffect& e, void*) -> HostValue {
                                             // Likewise, the host answers 64, but the stored block
                                             // size of 1024 comes back.
                                             return e.refreshBlockSize();
                                         },
                                         64, 1024},
                             RequestCase{"inputLatency", 18, 0, 0, false, 0,
                                         [](RecordingEffect& e, void*) -> HostValue {
                                             return e.requestInputLatency();
                                         },
                                         12, 12},
                             RequestCase{"outputLatency", 19, 0, 0, false, 0,
                                         [](RecordingEffect& e, void*) -> HostValue {
                                             return e.requestOutputLatency();
                                         },
                                         13, 13},
                             RequestCase{"previousEffect", 20, 0, 0, false, 0,
                                         [](RecordingEffect& e, void*) {
                                             return addressOf(e.requestPreviousEffect(1));
                                         },
                                         someAddress, someAddress},
                             RequestCase{"nextEffect", 21, 0, 0, false, 0,
                                         [](RecordingEffect& e, void*) {
                                             return addressOf(e.requestNextEffect(1));
                                         },
                                         someAddress, someAddress},
                             RequestCase{"outputMode", 22, 0, 0, false, 0,
                                         [](RecordingEffect& e, void*) -> HostValue {
                                             return e.requestOutputMode();
                                         },
                                         2, 2},
                             RequestCase{"processLevel", 23, 0, 0, false, 0,
                                         [](RecordingEffect& e, void*) -> HostValue {
                                             return e.requestProcessLevel();
                                         },
                                         3, 3},
                             RequestCase{"automationState", 24, 0, 0, false, 0,
                                         [](RecordingEffect& e, void*) -> HostValue {
                                             return e.requestAutomationState();
                                         },
                                         4, 4},
                             RequestCase{"offlineStart", 25, 2, 5, true, 0,
                                         [](RecordingEffect& e, void* d) {
                                             // The second argument goes out as the value and the
                                             // third as the index, which matches the row's index 2
                                             // and value 5.
                                             return truthOf(e.requestOfflineStart(d, 5, 2));
                                         },
                                         7, 1},
                             RequestCase{"offlineRead", 26, 1, 9, true, 0,
                                         [](RecordingEffect& e, void* d) {
                                             return truthOf(e.requestOfflineRead(d, 9, true));
                                         },
                                         1, 1},
                             RequestCase{"offlineWrite", 27, 0, 9, true, 0,
                                         [](RecordingEffect& e, void* d) {
                                             return truthOf(e.requestOfflineWrite(d, 9));
                                         },
                                         0, 0},
                             RequestCase{"offlinePass", 28, 0, 0, false, 0,
                                         [](RecordingEffect& e, void*) -> HostValue {
                                             // Answers of 42 here and -5 in the next row both give
                                             // 1, so these results are read as yes or no rather
                                             // than as counts.
                                             return e.requestOfflinePass();
                                         },
                                         42, 1},
                             RequestCase{"offlineMetaPass", 29, 0, 0, false, 0,
                                         [](RecordingEffect& e, void*) -> HostValue {
                                             return e.requestOfflineMetaPass();
                                         },
                                         -5, 1},
                             RequestCase{"outputRate", 30, 0, 0, false, 48000.0f,
                                         [](RecordingEffect& e, void*) -> HostValue {
                                             // The rate travels in opt, with value 0. The host's
                                             // answer of 1 goes unread.
                                             e.announceOutputRate(48000.0f);
                                             return 0;
                                         },
                                         1, 0},
                             RequestCase{
                                 "speakerLayout", 31, 0, someAddress, true, 0,
                                 [](RecordingEffect& e, void* d) {
                                     // The first pointer travels in the value argument as its
                                     // integer, 0x1000; the second is the data buffer.
                                     return truthOf(e.requestSpeakerLayout(
                                         reinterpret_cast<void*>(someAddress), d));
                                 },
                                 1, 1},
                             RequestCase{"hostVendor", 32, 0, 0, true, 0,
                                         [](RecordingEffect& e, void* d) {
                                             return truthOf(
                                                 e.requestHostVendor(static_cast<char*>(d)));
                                         },
                                         1, 1},
                             RequestCase{"hostProduct", 33, 0, 0, true, 0,
                                         [](RecordingEffect& e, void* d) {
                                             return truthOf(
                                                 e.requestHostProduct(static_cast<char*>(d)));
                                         },
                                         0, 0},
                             RequestCase{"hostVendorVersion", 34, 0, 0, false, 0,
                                         [](RecordingEffect& e, void*) -> HostValue {
                                             return e.requestHostVendorVersion();
                                         },
                                         2400, 2400},
                             RequestCase{"hostSpecific", 35, 3, 4, true, 0.5f,
                                         [](RecordingEffect& e, void* d) {
                                             // The host's answer of -9 is passed back as it is.
                                             // This request is in the whole-answer list, so no
                                             // narrowing is expected either.
                                             return e.requestHostSpecific(3, 4, d, 0.5f);
                                         },
                                         -9, -9},
                             RequestCase{"capabilityMinusOneIsYes", 37, 0, 0, true, 0,
                                         [](RecordingEffect& e, void* d) -> HostValue {
                                             // An answer of -1 gives 1, as the row name says.
                                             return e.askHostCapability(static_cast<char*>(d));
                                         },
                                         -1, 1},
                             RequestCase{"language", 38, 0, 0, false, 0,
                                         [](RecordingEffect& e, void*) -> HostValue {
                                             return e.requestHostLanguage();
                                         },
                                         1, 1},
                             RequestCase{"openWindow", 39, 0, 0, true, 0,
                                         [](RecordingEffect& e, void* d) {
                                             return addressOf(e.requestWindow(d));
                                         },
                                         someAddress, someAddress},
                             RequestCase{"closeWindow", 40, 0, 0, true, 0,
                                         [](RecordingEffect& e, void* d) {
                                             return truthOf(e.releaseWindow(d));
                                         },
                                         1, 1},
                             RequestCase{"directory", 41, 0, 0, false, 0,
                                         [](RecordingEffect& e, void*) {
                                             return addressOf(e.requestDirectory());
                                         },
                                         someAddress, someAddress},
                             RequestCase{"displayRefresh", 42, 0, 0, false, 0,
                                         [](RecordingEffect& e, void*) {
                                             return truthOf(e.requestDisplayRefresh());
                                         },
                                         3, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HostRequests, RefreshReadsWhatTheHostSetMeanwhile) {
    RecordingHost host;
    RecordingEffect effect(RecordingHost::callback());
    // The hook runs while a refresh request is in flight. It calls back into the effect through
    // the record's opcodeEntry, setting the rate through opt or the block size through the value
    // argument. The effect is captured by reference and outlives every request.
    host.onRequest([&effect](const HostRequest& request) {
        if (request.opcode == opcodes::unused16) {
            effect.hostRecord()->opcodeEntry(effect.hostRecord(), opcodes::sampleRate, 0, 0,
                                             nullptr, 96000.0f);
        } else if (request.opcode == opcodes::unused17) {
            effect.hostRecord()->opcodeEntry(effect.hostRecord(), opcodes::blockSize, 0, 256,
                                             nullptr, 0.0f);
        }
    });
    // The refresh methods read the stored values after the request returns, so they see 96000 and
    // 256 even though the host's own answer is left unset.
    EXPECT_EQ(effect.refreshSampleRate(), 96000.0f);
    EXPECT_EQ(effect.refreshBlockSize(), 256);
}

} // namespace
