// Which call into the plug-in each thread is making, and since when, kept in a table that the
// validator's parent process can read while a check runs in a child: when a call does not return
// in time the parent names it ("hung in opcode 19 (editor idle)"), and when the child dies the
// parent says in which call. Entering and leaving a call only stores a few numbers, so it is
// cheap enough for every processing call.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace calltracker {

enum class CallKind : std::int32_t {
    none = 0,
    mainEntry,
    opcode,
    overwriteEntry,
    accumulateEntry,
    changeParameter,
    parameterValue,
};

struct Slot {
    std::atomic<std::int32_t> kind{0};
    std::atomic<std::int32_t> number{0};
    std::atomic<std::int64_t> startNanoseconds{0};
};

constexpr int slotCount = 16;

// The table: one slot per thread that calls the plug-in (threads beyond slotCount share).
struct Table {
    Slot slots[slotCount];
};

// Where the calls are recorded; a process-local table unless told otherwise.
void useTable(Table* table);

// A call in progress on this thread, recorded for the scope's duration; nested calls (a plug-in
// calling the host, which calls the plug-in) leave the outer call recorded.
class Call {
public:
    Call(CallKind kind, std::int32_t number = 0);
    ~Call();
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

private:
    bool outermost;
};

// The call this thread is in, or CallKind::none.
CallKind currentKind();

struct LongestCall {
    std::string description; // empty when no call is in progress
    double seconds = 0.0;
};

// The call in the table that has been running longest, as of now.
LongestCall longestCall(const Table& table);

// "opcode 19 (editor idle)", "the overwrite entry", "main".
std::string describe(CallKind kind, std::int32_t number);

// The monotonic clock shared by all processes of the machine.
std::int64_t nowNanoseconds();

} // namespace calltracker
