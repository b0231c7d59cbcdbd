/*
 * Records, per thread, the outermost plug-in call in progress into a slot of the active table, and
 * turns slots back into readable text. A Call object marks entry when it is built and exit when it
 * is destroyed. A thread-local depth counter lets only the outermost Call touch the slot, and each
 * thread's slot index is fixed on its first call. Writers store the number and start time before
 * the kind, and longestCall reads the kind first, so a non-zero kind comes with its own call's
 * number and start.
 */
#include "host/plugin/CallTracker.h"

#include "effect/Opcodes.h"

#include <chrono>

namespace calltracker {

namespace {

Table localTable;
// Starts on the process-local table, so calls are recorded even if useTable is never called.
std::atomic<Table*> activeTable{&localTable};
// Counts the threads that have asked for a slot; ownSlot hands out this count modulo slotCount.
std::atomic<int> threadsSeen{0};

// Initial-exec: the slot is looked up inside processing calls and must never allocate.
[[gnu::tls_model("initial-exec")]] thread_local int slotIndex = -1;
// Nesting count of Call scopes on this thread; zero means no tracked call is open.
[[gnu::tls_model("initial-exec")]] thread_local int depth = 0;
// Set only by the outermost Call, so while calls are nested currentKind still reports the outer
// call's kind.
[[gnu::tls_model("initial-exec")]] thread_local CallKind innermostKind = CallKind::none;

Slot& ownSlot() {
    if (slotIndex < 0) {
        // Assigned once per thread, on its first tracked call. With 16 slots the seventeenth
        // thread draws 16 and gets slot 0, which it shares with the first thread.
        slotIndex = threadsSeen.fetch_add(1, std::memory_order_relaxed) % slotCount;
    }
    return activeTable.load(std::memory_order_relaxed)->slots[slotIndex];
}

const char* opcodeName(std::int32_t opcode) {
    switch (opcode) {
    case opcodes::open:
        return "open";
    case opcodes::close:
        return "close";
    case opcodes::selectProgram:
        return "select program";
    case opcodes::programName:
        return "program name";
    case opcodes::parameterUnit:
        return "parameter unit";
    case opcodes::parameterText:
        return "parameter text";
    case opcodes::parameterTitle:
        return "parameter title";
    case opcodes::sampleRate:
        return "sample rate";
    case opcodes::blockSize:
        return "block size";
    case opcodes::audioSwitch:
        return "audio on/off";
    case opcodes::editorRect:
        return "editor rectangle";
    case opcodes::editorOpen:
        return "editor open";
    case opcodes::editorClose:
        return "editor close";
    case opcodes::editorIdle:
        return "editor idle";
    case opcodes::saveState:
        return "save state";
    case opcodes::loadState:
        return "load state";
    case opcodes::parameterFromText:
        return "parameter from text";
    case opcodes::effectName:
        return "effect name";
    case opcodes::vendorName:
        return "vendor name";
    case opcodes::productName:
        return "product name";
    case opcodes::idle:
        return "idle";
    default:
        // An opcode with no name yields null, so describe prints only its number.
        return nullptr;
    }
}

} // namespace

void useTable(Table* table) {
    // A null table puts recording back on the process-local table.
    activeTable.store(table != nullptr ? table : &localTable);
}

Call::Call(CallKind kind, std::int32_t number) : outermost(depth == 0) {
    ++depth;
    // Inner scopes only change depth, so the slot keeps the outermost call's start time and its
    // duration covers the nested calls.
    if (outermost) {
        Slot& slot = ownSlot();
        innermostKind = kind;
        slot.number.store(number, std::memory_order_relaxed);
        slot.startNanoseconds.store(nowNanoseconds(), std::memory_order_relaxed);
        // Stored last, with release order: a non-zero kind is what marks the slot as busy.
        slot.kind.store(static_cast<std::int32_t>(kind), std::memory_order_release);
    }
}

Call::~Call() {
    --depth;
    if (outermost) {
        innermostKind = CallKind::none;
        // Zero is CallKind::none, which makes longestCall skip the slot.
        ownSlot().kind.store(0, std::memory_order_release);
    }
}

CallKind currentKind() {
    return innermostKind;
}

LongestCall longestCall(const Table& table) {
    LongestCall longest;
    const std::int64_t now = nowNanoseconds();
    for (const Slot& slot : table.slots) {
        const auto kind = static_cast<CallKind>(slot.kind.load(std::memory_order_acquire));
        if (kind == CallKind::none) {
            continue;
        }
        const double seconds =
            static_cast<double>(now - slot.startNanoseconds.load(std::memory_order_relaxed)) / 1e9;
        // describe never returns an empty string, so an empty description means no busy slot has
        // been taken yet, and the first one wins outright.
        if (longest.description.empty() || seconds > longest.seconds) {
            longest.description = describe(kind, slot.number.load(std::memory_order_relaxed));
            longest.seconds = seconds;
        }
    }
    return longest;
}

std::string describe(CallKind kind, std::int32_t number) {
    switch (kind) {
    case CallKind::mainEntry:
        return "main";
    case CallKind::opcode: {
        const char* name = opcodeName(number);
        return "opcode " + std::to_string(number) +
               (name != nullptr ? std::string(" (") + name + ")" : std::string());
    }
    case CallKind::overwriteEntry:
        return "the overwrite entry";
    case CallKind::accumulateEntry:
        return "the accumulate entry";
    case CallKind::changeParameter:
        return "the parameter-change entry (parameter " + std::to_string(number) + ")";
    case CallKind::parameterValue:
        return "the parameter-value entry (parameter " + std::to_string(number) + ")";
    // Values outside the enumeration also end up at "no call", because the switch has no default.
    case CallKind::none:
        break;
    }
    return "no call";
}

std::int64_t nowNanoseconds() {
    // The steady clock counts from the machine's boot, the same in every process.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace calltracker
