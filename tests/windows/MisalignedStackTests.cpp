// A 32-bit host may call the library with the stack aligned to 4 bytes only. The entries a host
// calls (main, the opcode entry and both processing entries) are called here from every such
// misaligned stack position: each keeps the C calling convention and processing stays bit-exact.
#include "Check.h"
#include "MisalignedCall.h"
#include "PluginLibrary.h"

#include "effect/Opcodes.h"
#include "support/ProcessingCases.h"
#include "support/RecordingHost.h"
#include "support/SessionSignal.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using testhost::callMisaligned;
using testhost::MisalignedCallResult;

// One argument slot holding a pointer, to data or to a function.
template <typename T> std::uint32_t slot(T* pointer) {
    return reinterpret_cast<std::uintptr_t>(pointer);
}

// Calls through the trampoline and checks the convention: the callee leaves the stack pointer
// where it found it (the caller removes the arguments).
std::uint32_t callChecked(const void* function, const std::vector<std::uint32_t>& arguments,
                          int offset, const std::string& what) {
    const MisalignedCallResult result =
        callMisaligned(function, arguments.data(), static_cast<int>(arguments.size()), offset);
    CHECK_EQ(result.stackChange, 0, what + ", stack offset " + std::to_string(offset));
    return result.answer;
}

HostValue opcodeAt(HostRecord* record, std::int32_t opcode, int offset, HostValue value = 0,
                   void* data = nullptr, float opt = 0.0f) {
    const std::vector<std::uint32_t> arguments = {slot(record),
                                                  static_cast<std::uint32_t>(opcode),
                                                  0,
                                                  static_cast<std::uint32_t>(value),
                                                  slot(data),
                                                  processing::toBits(opt)};
    return static_cast<HostValue>(callChecked(reinterpret_cast<const void*>(record->opcodeEntry),
                                              arguments, offset,
                                              "opcode " + std::to_string(opcode)));
}

void processAt(ProcessEntry entry, HostRecord* record, float** inputs, float** outputs, int frames,
               int offset, const std::string& what) {
    callChecked(reinterpret_cast<const void*>(entry),
                {slot(record), slot(inputs), slot(outputs), static_cast<std::uint32_t>(frames)},
                offset, what);
}

// Index of the first float whose bits differ, or -1.
int firstDifference(const std::vector<float>& actual, const std::vector<float>& expected) {
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (processing::toBits(actual[i]) != processing::toBits(expected[i])) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

TEST_CASE(EntriesKeepWorkingOnAStackAlignedToFourBytes) {
    const MainEntry pluginMain = testhost::PluginLibrary::instance().mainByName();
    REQUIRE(pluginMain != nullptr);
    const processing::SessionSignal session;
    // 4, 8 and 12 bytes past a 16-byte boundary; 0 shows the trampoline itself is sound.
    for (int offset : {0, 4, 8, 12}) {
        const std::string where = "stack offset " + std::to_string(offset);
        RecordingHost host;
        host.answerWith(requests::hostVersion, 2400);
        auto* record = reinterpret_cast<HostRecord*>(
            callChecked(reinterpret_cast<const void*>(pluginMain),
                        {slot(RecordingHost::callback())}, offset, "main"));
        if (!CHECK(record != nullptr && record->signature == recordSignature, where)) {
            continue;
        }
        opcodeAt(record, opcodes::open, offset);
        opcodeAt(record, opcodes::sampleRate, offset, 0, nullptr, 48000.0f);
        opcodeAt(record, opcodes::blockSize, offset, 2048);
        opcodeAt(record, opcodes::audioSwitch, offset, 1);
        record->changeParameterEntry(record, 0, session.midValue);
        record->changeParameterEntry(record, 1, session.sideValue);
        char text[64] = "untouched";
        opcodeAt(record, opcodes::parameterText, offset, 0, text);
        CHECK(std::strcmp(text, "untouched") != 0 && text[0] != '\0', where);

        std::vector<float> left = session.left, right = session.right;
        std::vector<float> outLeft(session.frames, -7.0f), outRight(session.frames, -7.0f);
        float* inputs[] = {left.data(), right.data()};
        float* outputs[] = {outLeft.data(), outRight.data()};
        processAt(record->overwriteEntry, record, inputs, outputs, session.frames, offset,
                  "overwrite");
        CHECK_EQ(firstDifference(outLeft, session.overwrittenLeft), -1, "overwrite, " + where);
        CHECK_EQ(firstDifference(outRight, session.overwrittenRight), -1, "overwrite, " + where);
        processAt(record->accumulateEntry, record, inputs, outputs, session.frames, offset,
                  "accumulate");
        CHECK_EQ(firstDifference(outLeft, session.accumulatedLeft), -1, "accumulate, " + where);
        CHECK_EQ(firstDifference(outRight, session.accumulatedRight), -1, "accumulate, " + where);

        opcodeAt(record, opcodes::audioSwitch, offset, 0);
        opcodeAt(record, opcodes::close, offset);
    }
}

} // namespace
