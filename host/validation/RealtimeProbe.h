// Counts the memory allocations, lock acquisitions and blocking system calls (sleeping, opening,
// writing and syncing files) that a thread makes while it is marked as being inside a processing
// call. The counting lives in RealtimeProbe.cpp, which replaces these functions for the whole
// host executable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace realtimeprobe {

// False when the counting is compiled out (sanitizer builds, whose runtimes own these
// functions); then the counts stay zero and mean nothing.
bool available();
const char* unavailableReason();

struct Counts {
    std::uint64_t allocations = 0; // allocations and releases
    std::uint64_t locks = 0;       // acquisitions that may wait
    std::uint64_t tryLocks = 0;    // attempts that return at once when the lock is taken
    std::uint64_t blockingCalls = 0;
    // The names of the blocking functions called ("nanosleep", "fopen"), in the order first seen.
    std::vector<std::string> blockingNames;
};

Counts counts();
void reset();

// Marks the calling thread for as long as it lives.
class Watch {
public:
    Watch();
    ~Watch();
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
};

} // namespace realtimeprobe
