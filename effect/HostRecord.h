// The record shared byte for byte with the host, and the types of the functions that cross the
// plug-in boundary. On 32-bit targets the record is the classic 144-byte layout; on 64-bit targets
// the interface widens the integer "value" argument, the answers and two reserved fields to pointer
// size, which gives a 192-byte record with natural alignment.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
// On 32-bit Windows the entries and the callback use __cdecl, the convention both sides must agree
// on. Other targets use the platform default, so the macro is empty there.
#define BRISOLEN_CALL __cdecl
#else
#define BRISOLEN_CALL
#endif

// Declared ahead because every entry and callback type below takes a HostRecord* before the struct
// is defined.
struct HostRecord;

// Integer argument and answer that travel at pointer size on 64-bit targets.
using HostValue = std::intptr_t;

using HostCallback = HostValue(BRISOLEN_CALL*)(HostRecord* record, std::int32_t request,
                                               std::int32_t index, HostValue value, void* data,
                                               float opt);
using OpcodeEntry = HostValue(BRISOLEN_CALL*)(HostRecord* record, std::int32_t opcode,
                                              std::int32_t index, HostValue value, void* data,
                                              float opt);
using ProcessEntry = void(BRISOLEN_CALL*)(HostRecord* record, float** inputs, float** outputs,
                                          std::int32_t frames);
using ChangeParameterEntry = void(BRISOLEN_CALL*)(HostRecord* record, std::int32_t index,
                                                  float value);
using ParameterValueEntry = float(BRISOLEN_CALL*)(HostRecord* record, std::int32_t index);
using MainEntry = HostRecord*(BRISOLEN_CALL*)(HostCallback callback);

// The value that belongs in HostRecord::signature, the first field at offset 0.
constexpr std::int32_t recordSignature = 0x56737450;

// Bits of HostRecord::capabilityFlags.
constexpr std::int32_t flagEditor = 1;
// Each constant is a single bit, so several can share capabilityFlags without overlap: an
// instrument with a quiet tail holds 256 | 512 = 768.
constexpr std::int32_t flagClipMeter = 2;
constexpr std::int32_t flagLevelMeter = 4;
constexpr std::int32_t flagMonoInput = 8;
constexpr std::int32_t flagOverwrite = 16;
constexpr std::int32_t flagStateBlob = 32;
// flagInstrument is also the bit ExtendedEffect::effectCategory tests when it answers the
// category.
constexpr std::int32_t flagInstrument = 256;
constexpr std::int32_t flagQuietTail = 512;
constexpr std::int32_t flagAsync = 1024;
constexpr std::int32_t flagOwnBuffer = 2048;

// The host reads this memory byte for byte, so member order and types must not change. The
// static_asserts below stop the build if any offset moves.
struct HostRecord {
    std::int32_t signature;
    // The host calls this entry for every host-to-effect opcode.
    OpcodeEntry opcodeEntry;
    // accumulateEntry and overwriteEntry share ProcessEntry's signature: the record, input and
    // output channel arrays, and a frame count.
    ProcessEntry accumulateEntry;
    ChangeParameterEntry changeParameterEntry;
    ParameterValueEntry parameterValueEntry;
    std::int32_t programCount;
    std::int32_t parameterCount;
    std::int32_t inputCount;
    std::int32_t outputCount;
    // Holds the flag bits above and stays a 32-bit int on 64-bit targets. It ends at 60 there, so
    // reserved1 is padded up to 64.
    std::int32_t capabilityFlags;
    // reserved1 and reserved2 are HostValue, so they widen to 8 bytes together with the value
    // argument on 64-bit targets.
    HostValue reserved1;
    HostValue reserved2;
    std::int32_t latency;
    std::int32_t realtimeQuality;
    std::int32_t offlineQuality;
    float inOutRatio;
    void* owner;
    void* hostData;
    std::int32_t effectId;
    std::int32_t effectVersion;
    // The last named field: it sits at 80 on 32-bit targets and at 120 on 64-bit ones, right after
    // effectVersion (76 + 4, 116 + 4).
    ProcessEntry overwriteEntry;
    // One pointer-sized slot followed by 56 bytes: 60 bytes on 32-bit targets.
    unsigned char spare[sizeof(void*) + 56];
};

#if INTPTR_MAX == INT32_MAX
// Every pointer and HostValue is 4 bytes on a 32-bit target, like the ints and the float, so
// offsets step by 4 without padding. spare, 4 + 56 = 60 bytes at 84, ends at 144.
static_assert(sizeof(HostRecord) == 144);
static_assert(offsetof(HostRecord, signature) == 0);
static_assert(offsetof(HostRecord, opcodeEntry) == 4);
static_assert(offsetof(HostRecord, accumulateEntry) == 8);
static_assert(offsetof(HostRecord, changeParameterEntry) == 12);
static_assert(offsetof(HostRecord, parameterValueEntry) == 16);
static_assert(offsetof(HostRecord, programCount) == 20);
static_assert(offsetof(HostRecord, parameterCount) == 24);
static_assert(offsetof(HostRecord, inputCount) == 28);
static_assert(offsetof(HostRecord, outputCount) == 32);
static_assert(offsetof(HostRecord, capabilityFlags) == 36);
static_assert(offsetof(HostRecord, reserved1) == 40);
static_assert(offsetof(HostRecord, reserved2) == 44);
static_assert(offsetof(HostRecord, latency) == 48);
static_assert(offsetof(HostRecord, realtimeQuality) == 52);
static_assert(offsetof(HostRecord, offlineQuality) == 56);
static_assert(offsetof(HostRecord, inOutRatio) == 60);
static_assert(offsetof(HostRecord, owner) == 64);
static_assert(offsetof(HostRecord, hostData) == 68);
static_assert(offsetof(HostRecord, effectId) == 72);
static_assert(offsetof(HostRecord, effectVersion) == 76);
static_assert(offsetof(HostRecord, overwriteEntry) == 80);
static_assert(offsetof(HostRecord, spare) == 84);
static_assert(sizeof(HostRecord::spare) == 60);
#elif INTPTR_MAX == INT64_MAX
// On 64-bit targets signature is padded to 8 bytes so the four entries start at 8, 16, 24 and 32.
// spare then takes 8 + 56 = 64 bytes at 128, which ends at 192.
static_assert(sizeof(HostRecord) == 192);
static_assert(offsetof(HostRecord, signature) == 0);
static_assert(offsetof(HostRecord, opcodeEntry) == 8);
static_assert(offsetof(HostRecord, accumulateEntry) == 16);
static_assert(offsetof(HostRecord, changeParameterEntry) == 24);
static_assert(offsetof(HostRecord, parameterValueEntry) == 32);
static_assert(offsetof(HostRecord, programCount) == 40);
static_assert(offsetof(HostRecord, parameterCount) == 44);
static_assert(offsetof(HostRecord, inputCount) == 48);
static_assert(offsetof(HostRecord, outputCount) == 52);
static_assert(offsetof(HostRecord, capabilityFlags) == 56);
static_assert(offsetof(HostRecord, reserved1) == 64);
static_assert(offsetof(HostRecord, reserved2) == 72);
static_assert(offsetof(HostRecord, latency) == 80);
static_assert(offsetof(HostRecord, realtimeQuality) == 84);
static_assert(offsetof(HostRecord, offlineQuality) == 88);
static_assert(offsetof(HostRecord, inOutRatio) == 92);
// owner needs no padding here, since inOutRatio ends at 92 + 4 = 96, already a multiple of 8.
static_assert(offsetof(HostRecord, owner) == 96);
static_assert(offsetof(HostRecord, hostData) == 104);
static_assert(offsetof(HostRecord, effectId) == 112);
static_assert(offsetof(HostRecord, effectVersion) == 116);
static_assert(offsetof(HostRecord, overwriteEntry) == 120);
static_assert(offsetof(HostRecord, spare) == 128);
#else
#error "HostRecord needs a 32-bit or 64-bit target"
#endif
