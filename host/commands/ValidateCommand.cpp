// The validate command: runs the checks of host/validation against a plug-in library, each in a
// child process of its own (validation/CheckProcess.h). Several checks run at once (--jobs);
// their lines still come in the battery's order, each with the time it took.
#include "host/HostError.h"
#include "host/commands/Commands.h"
#include "host/system/VirtualServer.h"
#include "host/validation/Check.h"
#include "host/validation/CheckProcess.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <random>
#include <unistd.h>

namespace {

// A single call into the plug-in that takes longer than this on a machine of ordinary speed is
// hung: the slowest calls hosts make (opening an editor, a block of several thousand frames) take
// a fraction of it.
constexpr double callLimitSeconds = 4.0;

using validation::CheckProcesses;
using validation::FinishedCheck;
using validation::Outcome;
using validation::Verdict;

struct Tally {
    int passed = 0;
    int failed = 0;
    int skipped = 0;
    int warned = 0;
};

// How much slower than an ordinary machine this one runs the host's own code: an emulator or a
// loaded machine stretches every call, so the limit per call stretches with it.
double machineSlowness() {
    // A chain of dependent multiplications, which runs at the same speed however the host was
    // optimised; the fastest of a few runs, so that other processes do not count.
    double fastest = 1e9;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        volatile std::uint64_t sink = 0;
        std::uint64_t value = 1;
        for (int round = 0; round < 1000000; ++round) {
            value = value * 6364136223846793005ull + 1442695040888963407ull;
            value ^= value >> 29;
        }
        sink = value;
        (void)sink;
        fastest = std::min(
            fastest,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    // About 1.7 ms on an ordinary machine of today.
    return std::clamp(fastest / 0.0017, 1.0, 25.0);
}

std::uint64_t mix(std::uint64_t value) {
    value += 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

// Each check's random numbers depend on the seed, the round and its own name only, so a check
// run alone with --only sees the same numbers as in the whole battery.
std::uint64_t checkSeed(std::uint64_t seed, int round, const std::string& name) {
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (const char character : name) {
        hash = (hash ^ static_cast<unsigned char>(character)) * 0x100000001B3ull;
    }
    return mix(seed ^ mix(hash + static_cast<std::uint64_t>(round)));
}

bool selected(const validation::Check& check, const std::vector<std::string>& only) {
    if (only.empty()) {
        return true;
    }
    const std::string name = check.name;
    for (const auto& wanted : only) {
        if (name.rfind(wanted, 0) == 0) {
            return true;
        }
    }
    return false;
}

std::vector<validation::Check> selectChecks(const std::vector<std::string>& only) {
    const auto all = validation::allChecks();
    std::vector<validation::Check> chosen;
    for (const auto& check : all) {
        if (selected(check, only)) {
            chosen.push_back(check);
        }
    }
    for (const auto& wanted : only) {
        if (std::none_of(all.begin(), all.end(), [&](const validation::Check& check) {
                return selected(check, {wanted});
            })) {
            std::string names;
            for (const auto& check : all) {
                names += std::string("\n  ") + check.name;
            }
            throw UsageError("--only " + wanted +
                             ": no check has this name; the checks are:" + names);
        }
    }
    return chosen;
}

void report(std::ostream& out, const validation::Check& check, const FinishedCheck& finished,
            Tally& tally) {
    const Outcome& outcome = finished.outcome;
    const char* verdict = "FAIL ";
    switch (outcome.verdict) {
    case Verdict::pass:
        ++tally.passed;
        verdict = "PASS ";
        break;
    case Verdict::skip:
        ++tally.skipped;
        verdict = "SKIP ";
        break;
    case Verdict::fail:
        ++tally.failed;
        break;
    case Verdict::warn:
        ++tally.warned;
        verdict = "WARN ";
        break;
    }
    out << verdict << check.name;
    if (check.level == validation::Level::strict) {
        out << " [strict]";
    }
    if (!outcome.reason.empty()) {
        out << ": " << outcome.reason;
    }
    char time[32];
    std::snprintf(time, sizeof time, "  (%.2f s)", finished.seconds);
    out << time << '\n';
}

// Runs the checks with at most `jobs` at once and reports each in the list's order as soon as it
// and every check before it have ended.
void runBattery(const std::vector<validation::Check>& checks, const std::string& pluginPath,
                std::uint64_t seed, int round, int jobs, double callLimit, std::ostream& out,
                Tally& tally) {
    std::vector<FinishedCheck> finished(checks.size());
    CheckProcesses running(callLimit);
    std::size_t next = 0;
    std::size_t reported = 0;
    while (reported < checks.size()) {
        while (next < checks.size() && static_cast<int>(running.runningCount()) < jobs) {
            const validation::Check& check = checks[next];
            running.start(check, pluginPath, checkSeed(seed, round, check.name), out, next);
            ++next;
        }
        auto [slot, result] = running.awaitOne();
        finished[slot] = result;
        while (reported < checks.size() && finished[reported].done) {
            report(out, checks[reported], finished[reported], tally);
            ++reported;
        }
    }
}

int defaultJobs() {
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    return processors > 0 ? static_cast<int>(processors) : 1;
}

// The library must load before anything else can be checked; when it does not, the other checks
// would only repeat the same load error.
bool libraryLoads(const std::string& pluginPath, std::uint64_t seed, bool reportPass,
                  double callLimit, std::ostream& out, Tally& tally) {
    const auto all = validation::allChecks();
    const auto load = std::find_if(all.begin(), all.end(), [](const validation::Check& check) {
        return std::string(check.name) == validation::loadCheckName;
    });
    CheckProcesses running(callLimit);
    running.start(*load, pluginPath, checkSeed(seed, 0, load->name), out, 0);
    const FinishedCheck finished = running.awaitOne().second;
    if (finished.outcome.verdict == Verdict::fail || reportPass) {
        report(out, *load, finished, tally);
    }
    if (finished.outcome.verdict == Verdict::fail) {
        out << "the library did not load; no further check was run\n";
        return false;
    }
    return true;
}

bool needsXServer(const std::vector<validation::Check>& checks) {
    return std::any_of(checks.begin(), checks.end(), [](const validation::Check& check) {
        return std::string(check.name).rfind("editor.", 0) == 0;
    });
}

// The editor checks open editors in windows of an X server; without DISPLAY the validator starts
// its own, as the editor command does, and says in one line when it cannot.
std::unique_ptr<VirtualServer> serverForEditors(const std::vector<validation::Check>& checks,
                                                std::ostream& out) {
    if (std::getenv("DISPLAY") != nullptr || !needsXServer(checks)) {
        return nullptr;
    }
    try {
        auto server = std::make_unique<VirtualServer>();
        setenv("DISPLAY", server->display().c_str(), 1);
        return server;
    } catch (const HostError& error) {
        out << "no X server: editor checks that need a window of the display system are skipped ("
            << error.what() << ")\n";
        return nullptr;
    }
}

} // namespace

bool runValidate(const ValidateOptions& options, std::ostream& out) {
    auto checks = selectChecks(options.only);
    // Strict checks run with --strict, or when --only names one in full.
    checks.erase(std::remove_if(checks.begin(), checks.end(),
                                [&options](const validation::Check& check) {
                                    return check.level == validation::Level::strict &&
                                           !options.strict &&
                                           std::find(options.only.begin(), options.only.end(),
                                                     check.name) == options.only.end();
                                }),
                 checks.end());
    if (!std::filesystem::exists(options.plugin)) {
        throw HostError("cannot load plug-in library " + options.plugin + ": no such file");
    }
    const std::uint64_t seed = options.seed ? *options.seed : std::random_device{}();
    const int jobs = options.jobs > 0 ? options.jobs : defaultJobs();
    out << "validating " << options.plugin << " with seed " << seed << '\n';
    const auto start = std::chrono::steady_clock::now();
    const double callLimit = callLimitSeconds * machineSlowness();
    const std::unique_ptr<VirtualServer> server = serverForEditors(checks, out);
    Tally tally;
    const bool loadSelected =
        std::any_of(checks.begin(), checks.end(), [](const validation::Check& check) {
            return std::string(check.name) == validation::loadCheckName;
        });
    if (loadSelected) {
        checks.erase(std::remove_if(checks.begin(), checks.end(),
                                    [](const validation::Check& check) {
                                        return std::string(check.name) == validation::loadCheckName;
                                    }),
                     checks.end());
    }
    if (libraryLoads(options.plugin, seed, loadSelected, callLimit, out, tally)) {
        for (int round = 0; round < options.repeat; ++round) {
            if (options.repeat > 1) {
                out << "round " << round + 1 << " of " << options.repeat << '\n';
            }
            runBattery(checks, options.plugin, seed, round, jobs, callLimit, out, tally);
        }
    }
    if (server) {
        unsetenv("DISPLAY");
    }
    char time[128];
    std::snprintf(time, sizeof time, "took %.1f s with %d job(s), %.1f s per call at most%s\n",
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                  jobs, callLimit, options.strict ? ", strict checks included" : "");
    out << time;
    out << tally.passed << " passed, " << tally.failed << " failed";
    if (tally.warned > 0) {
        out << ", " << tally.warned << " warned";
    }
    if (tally.skipped > 0) {
        out << ", " << tally.skipped << " skipped";
    }
    out << '\n';
    return tally.failed == 0;
}
