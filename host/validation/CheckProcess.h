// Runs validation checks, each in a child process of its own, so that a plug-in that crashes,
// hangs or corrupts memory in one check is reported for that check and cannot spoil the others.
//
// Each child records the call into the plug-in it is making in a table shared with the parent.
// The parent watches the table while it waits: a call that does not return within the limit ends
// the check as hung in that call, and a child that dies is reported with the call it died in.
#pragma once

#include "host/validation/Check.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace validation {

enum class Verdict { pass, fail, skip, warn };

struct Outcome {
    Verdict verdict = Verdict::fail;
    std::string reason;
};

struct FinishedCheck {
    Outcome outcome;
    double seconds = 0.0;
    bool done = false;
};

// The checks running at the moment, each in its child process.
class CheckProcesses {
public:
    // A single call into the plug-in that runs longer than callLimitSeconds counts as hung.
    explicit CheckProcesses(double callLimitSeconds);
    ~CheckProcesses();
    CheckProcesses(const CheckProcesses&) = delete;
    CheckProcesses& operator=(const CheckProcesses&) = delete;

    // Starts the check in a child process; slot is handed back when it ends. Whatever out holds
    // is written first, so the child cannot write it a second time.
    void start(const Check& check, const std::string& pluginPath, std::uint64_t seed,
               std::ostream& out, std::size_t slot);

    // Waits for any of the running checks to end and returns its slot and outcome.
    std::pair<std::size_t, FinishedCheck> awaitOne();

    std::size_t runningCount() const;

private:
    struct RunningCheck;

    // Ends the children whose current call into the plug-in has run past the limit.
    void endHungChildren();

    double callLimit;
    std::vector<RunningCheck> running;
};

} // namespace validation
