// The pieces every validation check is made of: what a check receives, how it reports a failure
// or a skip, and the list each theme contributes to the battery.
#pragma once

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

class PluginLibrary;

namespace validation {

struct CheckContext {
    const PluginLibrary& library;
    std::mt19937_64& random;
    // What a passing check found worth saying ("64 try-locks, which never wait"); printed with
    // its PASS line.
    std::vector<std::string> notes = {};
};

// Thrown by a check that found a fault in the plug-in.
class CheckFailure : public std::runtime_error {
public:
    explicit CheckFailure(const std::string& reason) : std::runtime_error(reason) {}
};

// Thrown by a check that found something suspicious that a correct plug-in may also do; it is
// reported, but does not fail the battery.
class CheckWarning : public std::runtime_error {
public:
    explicit CheckWarning(const std::string& reason) : std::runtime_error(reason) {}
};

// Thrown by a check that cannot run here; it counts neither as passed nor as failed.
class CheckSkipped : public std::runtime_error {
public:
    explicit CheckSkipped(const std::string& reason) : std::runtime_error(reason) {}
};

inline void require(bool condition, const std::string& reason) {
    if (!condition) {
        throw CheckFailure(reason);
    }
}

// Standard checks send only what hosts send; strict ones (validate --strict) also make calls no
// host makes, which a correct plug-in may not survive.
enum class Level { standard, strict };

struct Check {
    const char* name;
    void (*run)(CheckContext& context);
    Level level = Level::standard;
};

std::vector<Check> lifecycleChecks();
std::vector<Check> textChecks();
std::vector<Check> processingChecks();
std::vector<Check> automationChecks();
std::vector<Check> realtimeChecks();
std::vector<Check> localeChecks();
std::vector<Check> editorChecks();
std::vector<Check> stateChecks();

// The first check: loading the library and finding its entry. When it fails, no other runs.
constexpr const char* loadCheckName = "lifecycle.load";

// Every check in the order the battery runs them.
std::vector<Check> allChecks();

} // namespace validation
