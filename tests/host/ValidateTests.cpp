// The validate command: our plug-in passes every check, plug-ins that misbehave on purpose fail
// the checks meant to catch them, and the options select, seed and repeat the battery.
#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>

namespace {

// The host under test counts allocations and locks only when built without a sanitizer runtime.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool realtimeProbeAvailable = false;
#else
constexpr bool realtimeProbeAvailable = true;
#endif

// Checks at the default level; --strict adds strictCount more.
constexpr int checkCount = 35;
constexpr int strictCount = 4;

std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (line.rfind(prefix, 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

// A report line without the time the check took, which ends it: "  (0.12 s)".
std::string withoutTime(const std::string& line) {
    const auto time = line.rfind("  (");
    return time != std::string::npos && line.size() > time + 3 && line.back() == ')' &&
                   line.compare(line.size() - 3, 3, " s)") == 0
               ? line.substr(0, time)
               : line;
}

// The whole report without the times, which differ from run to run.
std::string withoutTimes(const std::string& text) {
    std::string result;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (line.rfind("took ", 0) != 0) {
            result += withoutTime(line) + '\n';
        }
    }
    return result;
}

// The report line of one check without its time, or an empty string when it was not run.
std::string lineOf(const HostRun& run, const std::string& check) {
    for (const char* verdict : {"PASS ", "FAIL ", "SKIP ", "WARN "}) {
        for (const auto& line : linesStartingWith(run.out, verdict + check)) {
            const auto rest = withoutTime(line).substr(5 + check.size());
            if (rest.empty() || rest[0] == ':' || rest.rfind(" [strict]", 0) == 0) {
                return withoutTime(line);
            }
        }
    }
    return {};
}

std::string lastLine(const std::string& text) {
    const auto end = text.find_last_not_of('\n');
    const auto start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1, end - start);
}

TEST(HostValidate, OurPluginPassesEveryCheck) {
    const HostRun run = runHost({"validate", realPluginPath(), "--seed", "11"});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(linesStartingWith(run.out, "FAIL ").empty()) << run.out;
    const auto passed = linesStartingWith(run.out, "PASS ").size();
    const auto skipped = linesStartingWith(run.out, "SKIP ");
    EXPECT_EQ(passed + skipped.size(), static_cast<std::size_t>(checkCount)) << run.out;
    for (const auto& line : skipped) {
        // Only what this build or machine cannot do may be skipped; our plug-in offers everything
        // else.
        const bool noProbe = !realtimeProbeAvailable && line.rfind("SKIP realtime.", 0) == 0;
        const bool noServer =
            std::getenv("DISPLAY") == nullptr && line.rfind("SKIP editor.x11-window", 0) == 0;
        // Hosts save its parameters one by one, and it takes no value texts back.
        const bool noStateBlock = line.rfind("SKIP state.round-trip: the plug-in saves no", 0) == 0;
        const bool noTextToValue =
            line.rfind("SKIP locale.text-round-trip: the plug-in takes no value texts", 0) == 0;
        EXPECT_TRUE(noProbe || noServer || noStateBlock || noTextToValue) << line;
    }
    EXPECT_EQ(lastLine(run.out).find(std::to_string(passed) + " passed, 0 failed"), 0u) << run.out;
}

TEST(HostValidate, CatchesTextsThatOverrunOrLackTheirTerminator) {
    const HostRun run = runHost({"validate", fakePluginPath("fake_bad_texts")});
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_EQ(lineOf(run, "lifecycle.cold"), "PASS lifecycle.cold");
    EXPECT_EQ(lineOf(run, "texts.identity"), "PASS texts.identity");
    const std::string parameters = lineOf(run, "texts.parameters");
    EXPECT_EQ(parameters.rfind("FAIL texts.parameters: title of parameter 0 (opcode 8): wrote 6 "
                               "byte(s) past the end of its 9-byte buffer",
                               0),
              0u)
        << parameters;
    // Every unit fills all nine bytes, for indexes in the range as well: one fault, reported by
    // texts.parameters, not again for the indexes outside.
    EXPECT_EQ(lineOf(run, "texts.out-of-range"), "PASS texts.out-of-range");
    EXPECT_NE(lineOf(run, "texts.programs").find("past the end of its 24-byte buffer"),
              std::string::npos)
        << run.out;
    EXPECT_NE(lineOf(run, "locale.unchanged")
                  .find("FAIL locale.unchanged: main and open changed "
                        "the process's locale"),
              std::string::npos)
        << run.out;
    EXPECT_NE(lastLine(run.out).find(" passed, "), std::string::npos);
}

TEST(HostValidate, CatchesProcessingThatAllocatesLocksOrGivesNaN) {
    const HostRun run = runHost({"validate", fakePluginPath("fake_bad_processing"), "--strict"});
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_EQ(lineOf(run, "lifecycle.many-at-once"), "PASS lifecycle.many-at-once");
    EXPECT_NE(lineOf(run, "processing.finite-output")
                  .find("FAIL processing.finite-output: overwrite entry, noise input at 22050 Hz: "
                        "NaN at frame 511 of output 0"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(lineOf(run, "processing.accumulate")
                  .rfind("FAIL processing.accumulate [strict]: sample", 0),
              0u)
        << run.out;
    if (realtimeProbeAvailable) {
        EXPECT_NE(lineOf(run, "realtime.no-allocation").find("FAIL realtime.no-allocation: "),
                  std::string::npos)
            << run.out;
        EXPECT_NE(lineOf(run, "realtime.no-locks").find("FAIL realtime.no-locks: 64 lock"),
                  std::string::npos)
            << run.out;
    } else {
        EXPECT_EQ(lineOf(run, "realtime.no-locks").rfind("SKIP realtime.no-locks: ", 0), 0u);
    }
}

TEST(HostValidate, AReportsACrashAndGoesOnWithTheNextCheck) {
    const HostRun run = runHost({"validate", fakePluginPath("fake_crash"), "--only", "processing",
                                 "--only", "lifecycle.cold"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(lineOf(run, "lifecycle.cold"), "PASS lifecycle.cold");
    const auto failures = linesStartingWith(run.out, "FAIL processing.");
    ASSERT_EQ(failures.size(), 7u) << run.out;
    for (const auto& line : failures) {
        EXPECT_NE(line.find("died of signal 6 (Aborted) in the overwrite entry"), std::string::npos)
            << line;
    }
    EXPECT_EQ(lastLine(run.out), "1 passed, 7 failed");
}

TEST(HostValidate, OnlyRunsTheNamedChecksAndGroups) {
    const HostRun group = runHost({"validate", realPluginPath(), "--only", "texts"});
    EXPECT_EQ(group.exitCode, 0);
    EXPECT_EQ(linesStartingWith(group.out, "PASS texts.").size(), 4u) << group.out;
    EXPECT_EQ(lastLine(group.out), "4 passed, 0 failed");

    const HostRun one = runHost(
        {"validate", realPluginPath(), "--only", "processing.in-place", "--only", "editor.rect"});
    EXPECT_EQ(one.exitCode, 0);
    EXPECT_EQ(lineOf(one, "processing.in-place"), "PASS processing.in-place");
    EXPECT_EQ(lineOf(one, "editor.rectangle"), "PASS editor.rectangle");
    EXPECT_EQ(lastLine(one.out), "2 passed, 0 failed");
}

TEST(HostValidate, TheSameSeedRepeatsTheRunExactly) {
    // The accumulate failure quotes samples made from the seeded random numbers.
    const std::vector<std::string> base{"validate", fakePluginPath("fake_bad_processing"), "--only",
                                        "processing.accumulate"};
    const HostRun unseeded = runHost(base);
    const auto seedLine = linesStartingWith(unseeded.out, "validating ");
    ASSERT_EQ(seedLine.size(), 1u) << unseeded.out;
    const std::string seed = seedLine[0].substr(seedLine[0].rfind(' ') + 1);

    auto seeded = base;
    seeded.insert(seeded.end(), {"--seed", seed});
    EXPECT_EQ(withoutTimes(runHost(seeded).out), withoutTimes(unseeded.out));

    auto other = base;
    other.insert(other.end(), {"--seed", seed == "1" ? "2" : "1"});
    EXPECT_NE(withoutTimes(runHost(other).out), withoutTimes(unseeded.out));
}

TEST(HostValidate, RepeatRunsTheBatteryAgain) {
    const HostRun run = runHost(
        {"validate", realPluginPath(), "--only", "lifecycle.cold", "--repeat", "3", "--seed", "4"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(linesStartingWith(run.out, "PASS lifecycle.cold").size(), 3u) << run.out;
    EXPECT_EQ(linesStartingWith(run.out, "round ").size(), 3u) << run.out;
    EXPECT_EQ(lastLine(run.out), "3 passed, 0 failed");
}

TEST(HostValidate, UsageErrorsExitWithTwo) {
    const HostRun unknown = runHost({"validate", realPluginPath(), "--only", "texts.nonsense"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.err.find("--only texts.nonsense: no check has this name"), std::string::npos)
        << unknown.err;
    EXPECT_NE(unknown.err.find("\n  processing.in-place\n"), std::string::npos) << unknown.err;
    EXPECT_TRUE(unknown.out.empty());

    EXPECT_EQ(runHost({"validate"}).exitCode, 2);
    EXPECT_EQ(runHost({"validate", "a.so", "b.so"}).exitCode, 2);
    EXPECT_EQ(runHost({"validate", realPluginPath(), "--seed"}).exitCode, 2);
    EXPECT_EQ(runHost({"validate", realPluginPath(), "--fast"}).exitCode, 2);
}

TEST(HostValidate, BadOptionValuesExitWithTwoAndMissingLibrariesWithOne) {
    for (const auto& arguments :
         {std::vector<std::string>{"--repeat", "0"}, std::vector<std::string>{"--repeat", "many"},
          std::vector<std::string>{"--seed", "-3"}}) {
        auto command = std::vector<std::string>{"validate", realPluginPath()};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const HostRun run = runHost(command);
        EXPECT_EQ(run.exitCode, 2) << arguments[0] << " " << arguments[1];
        EXPECT_NE(run.err.find(arguments[0] + " " + arguments[1]), std::string::npos) << run.err;
    }
    const HostRun missing = runHost({"validate", "/nonexistent/plugin.so"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("cannot load plug-in library"), std::string::npos);
}

// A one-pole low-pass keeps state between blocks, processes in place safely and accumulates
// exactly: every check at the default level must pass it; it has no editor to check.
TEST(HostValidate, ACorrectPluginWithStatePassesEveryDefaultCheck) {
    const HostRun run = runHost({"validate", fakePluginPath("fake_low_pass"), "--seed", "5"});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(linesStartingWith(run.out, "FAIL ").empty()) << run.out;
    for (const auto& line : linesStartingWith(run.out, "SKIP ")) {
        const bool noEditor = line.rfind("SKIP editor.", 0) == 0 &&
                              line.find("announces no editor") != std::string::npos;
        EXPECT_TRUE(noEditor || (!realtimeProbeAvailable && line.rfind("SKIP realtime.", 0) == 0))
            << line;
    }
    EXPECT_EQ(lineOf(run, "processing.in-place"), "PASS processing.in-place");
    EXPECT_EQ(lineOf(run, "state.round-trip"), "PASS state.round-trip");
    // No host calls the accumulating entry: only --strict compares it.
    EXPECT_EQ(lineOf(run, "processing.accumulate"), "");
}

// Calls no host makes run only with --strict, and say so; the default level sends none of them.
TEST(HostValidate, StrictChecksRunOnlyWhenAskedAndAreMarked) {
    const std::vector<std::string> strict{"processing.overlong-blocks", "processing.null-channels",
                                          "processing.accumulate",
                                          "automation.changes-while-running"};
    const HostRun standard = runHost({"validate", fakePluginPath("fake_low_pass"), "--only",
                                      "processing", "--only", "automation"});
    EXPECT_EQ(standard.exitCode, 0) << standard.out;
    for (const auto& name : strict) {
        EXPECT_EQ(lineOf(standard, name), "") << standard.out;
    }
    std::vector<std::string> arguments{"validate", realPluginPath(), "--strict"};
    for (const auto& name : strict) {
        arguments.insert(arguments.end(), {"--only", name});
    }
    const HostRun run = runHost(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    for (const auto& name : strict) {
        EXPECT_EQ(lineOf(run, name), "PASS " + name + " [strict]") << run.out;
    }
    EXPECT_EQ(lastLine(run.out), std::to_string(strictCount) + " passed, 0 failed");
}

TEST(HostValidate, ALibraryThatDoesNotLoadStopsAfterTheLoadCheck) {
    ScratchDirectory scratch;
    const std::string notALibrary = scratch.file("broken.so");
    writeText(notALibrary, "not a library");
    for (const auto& library : {notALibrary, fakePluginPath("fake_no_main")}) {
        const HostRun run = runHost({"validate", library});
        EXPECT_EQ(run.exitCode, 1);
        const auto failures = linesStartingWith(run.out, "FAIL ");
        ASSERT_EQ(failures.size(), 1u) << run.out;
        EXPECT_EQ(failures[0].rfind("FAIL lifecycle.load: ", 0), 0u) << run.out;
        EXPECT_TRUE(linesStartingWith(run.out, "PASS ").empty()) << run.out;
        EXPECT_EQ(lastLine(run.out), "0 passed, 1 failed");
    }
}

// One fault, one failure: an overlong title fails the text check that asks for it, and neither
// the locale checks nor the check of indexes outside the range.
TEST(HostValidate, EachPropertyIsCheckedOnItsOwn) {
    const HostRun run = runHost(
        {"validate", fakePluginPath("fake_long_title"), "--only", "texts", "--only", "locale"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(
        lineOf(run, "texts.parameters").rfind("FAIL texts.parameters: title of parameter 0", 0), 0u)
        << run.out;
    for (const char* check :
         {"texts.identity", "texts.programs", "texts.out-of-range", "locale.unchanged"}) {
        EXPECT_EQ(lineOf(run, check), std::string("PASS ") + check) << run.out;
    }
    EXPECT_NE(lineOf(run, "locale.text-round-trip"), "") << run.out;
    EXPECT_EQ(linesStartingWith(run.out, "FAIL ").size(), 1u) << run.out;
}

TEST(HostValidate, EditorsAreTakenAsHostsTakeThem) {
    const HostRun late =
        runHost({"validate", fakePluginPath("fake_late_editor"), "--only", "editor"});
    EXPECT_EQ(late.exitCode, 0) << late.out;
    EXPECT_EQ(lineOf(late, "editor.rectangle"), "PASS editor.rectangle") << late.out;
    EXPECT_EQ(lineOf(late, "editor.open-close"), "PASS editor.open-close") << late.out;

    // An editor drawn with its own connection to the X server gets a window of the host's there.
    const HostRun toolkit =
        runHost({"validate", fakePluginPath("fake_toolkit_editor"), "--only", "editor"});
    EXPECT_EQ(toolkit.exitCode, 0) << toolkit.out;
    EXPECT_EQ(linesStartingWith(toolkit.out, "PASS editor.").size(), 8u) << toolkit.out;
    EXPECT_EQ(lastLine(toolkit.out), "8 passed, 0 failed");
}

// Parallel processes change the speed, not the report: the same lines in the same order, each
// with its time.
TEST(HostValidate, JobsRunChecksAtOnceAndKeepTheOrder) {
    const std::vector<std::string> base{"validate", realPluginPath(),     "--seed", "3",
                                        "--only",   "lifecycle",          "--only", "texts",
                                        "--only",   "processing.in-place"};
    auto one = base;
    one.insert(one.end(), {"--jobs", "1"});
    auto three = base;
    three.insert(three.end(), {"--jobs", "3"});
    const HostRun serial = runHost(one);
    const HostRun parallel = runHost(three);
    EXPECT_EQ(serial.exitCode, 0) << serial.out;
    EXPECT_EQ(withoutTimes(parallel.out), withoutTimes(serial.out));
    EXPECT_NE(parallel.out.find("with 3 job(s)"), std::string::npos) << parallel.out;
    for (const auto& line : linesStartingWith(parallel.out, "PASS ")) {
        EXPECT_NE(withoutTime(line), line) << "no time on " << line;
    }
    EXPECT_EQ(runHost({"validate", realPluginPath(), "--jobs", "0"}).exitCode, 2);
}

struct FaultCase {
    const char* fake;
    const char* check;
    // The start of the check's report line.
    const char* line;
    // Only a host built without a sanitizer counts these.
    bool needsProbe;
    // An emulator may neither raise the processor's denormal flag nor price subnormal numbers
    // as the processor does.
    bool needsRealProcessor = false;
};

// Each fake is a correct low-pass filter with one classic fault; the check meant for it must name
// what it found.
const FaultCase faultCases[] = {
    {"fake_flaw_sleep", "realtime.no-blocking-calls",
     "FAIL realtime.no-blocking-calls: 128 blocking system call(s) inside processing calls "
     "(usleep)",
     true},
    {"fake_flaw_file", "realtime.no-blocking-calls",
     "FAIL realtime.no-blocking-calls: 384 blocking system call(s) inside processing calls (fopen, "
     "fwrite, fclose)",
     true},
    {"fake_flaw_subnormal", "processing.silence-cost",
     "FAIL processing.silence-cost: overwrite entry after 2 s of silence: ", false, true},
    // The crash is named by the call it happened in; how the process ended depends on the build
    // (a sanitizer reports the signal and exits).
    {"fake_flaw_close_with_editor", "editor.close-with-editor-open",
     "FAIL editor.close-with-editor-open: the process ", false},
    {"fake_flaw_idle_before_open", "editor.idle-before-open",
     "FAIL editor.idle-before-open: the process ", false},
    // A sanitizer's allocator keeps the C library's heap figures at zero.
    {"fake_flaw_leak_memory", "lifecycle.many-in-sequence",
     "FAIL lifecycle.many-in-sequence: 100 instances opened and closed in a row left ", true},
    {"fake_flaw_leak_descriptor", "lifecycle.many-in-sequence",
     "FAIL lifecycle.many-in-sequence: 100 instances opened and closed in a row left 100 file "
     "descriptor(s) open",
     false},
    {"fake_flaw_window_request", "realtime.host-requests",
     "FAIL realtime.host-requests: request 15 (resize the editor's window) sent 128 time(s) from "
     "inside processing calls on the audio thread",
     false},
    {"fake_flaw_state_forgets", "state.round-trip",
     "FAIL state.round-trip: after loading the saved bank state into a new instance, parameter 0 "
     "(Cutoff) reads 0.500000 instead of the saved ",
     false},
    {"fake_flaw_fixed_rate", "processing.sample-rate",
     "WARN processing.sample-rate: the response at ", false},
    {"fake_flaw_above_nyquist", "processing.finite-output",
     "FAIL processing.finite-output: accumulate entry, noise input at 22050 Hz: infinity", false},
    {"fake_flaw_shared_state", "processing.independent-instances",
     "FAIL processing.independent-instances: accumulate entry: two instances given the same calls "
     "differ",
     false},
};

TEST(HostValidate, EachClassicFaultIsCaughtByItsCheck) {
    for (const FaultCase& fault : faultCases) {
        if ((fault.needsProbe && !realtimeProbeAvailable) ||
            (fault.needsRealProcessor && hostRunsUnderEmulator())) {
            continue;
        }
        const HostRun run =
            runHost({"validate", fakePluginPath(fault.fake), "--only", fault.check, "--seed", "1"});
        const bool warning = std::string(fault.line).rfind("WARN ", 0) == 0;
        EXPECT_EQ(run.exitCode, warning ? 0 : 1) << fault.fake << "\n" << run.out << run.err;
        EXPECT_EQ(lineOf(run, fault.check).rfind(fault.line, 0), 0u) << fault.fake << "\n"
                                                                     << run.out;
    }
}

// One fault, one failure: a fault found by one check leaves the rest of the battery passing.
TEST(HostValidate, AFaultFailsOnlyItsOwnCheck) {
    const HostRun run = runHost(
        {"validate", fakePluginPath("fake_flaw_state_forgets"), "--seed", "2", "--jobs", "2"});
    EXPECT_EQ(run.exitCode, 1);
    const auto failures = linesStartingWith(run.out, "FAIL ");
    ASSERT_EQ(failures.size(), 1u) << run.out;
    EXPECT_EQ(failures[0].rfind("FAIL state.round-trip: ", 0), 0u) << run.out;
}

// Correct habits a careless validator takes for faults: each fake passes the checks that once
// failed it, and the check says what it counted.
TEST(HostValidate, CorrectHabitsAreNotTakenForFaults) {
    const struct {
        const char* fake;
        const char* group;
        const char* check;
        const char* line; // the start of the check's line
    } habits[] = {
        {"fake_good_try_lock", "realtime", "realtime.no-locks",
         realtimeProbeAvailable ? "PASS realtime.no-locks: 128 try-lock(s) inside processing "
                                  "calls, which never wait"
                                : "SKIP realtime.no-locks"},
        {"fake_good_requests", "realtime", "realtime.host-requests",
         "PASS realtime.host-requests: request 13 (I/O changed) sent 128 time(s) from processing"},
        {"fake_good_locale_texts", "locale", "locale.text-round-trip",
         "PASS locale.text-round-trip"},
        {"fake_good_late_rectangle", "editor", "editor.x11-window", "PASS editor.x11-window"},
        {"fake_good_accumulate_overwrites", "processing", "processing.in-place",
         "PASS processing.in-place"},
    };
    for (const auto& habit : habits) {
        const HostRun run =
            runHost({"validate", fakePluginPath(habit.fake), "--only", habit.group});
        EXPECT_EQ(run.exitCode, 0) << habit.fake << "\n" << run.out << run.err;
        EXPECT_TRUE(linesStartingWith(run.out, "FAIL ").empty()) << run.out;
        EXPECT_TRUE(linesStartingWith(run.out, "WARN ").empty()) << run.out;
        EXPECT_EQ(lineOf(run, habit.check).rfind(habit.line, 0), 0u) << run.out;
    }
    // The accumulating entry is compared with --strict only.
    const HostRun strict = runHost({"validate", fakePluginPath("fake_good_accumulate_overwrites"),
                                    "--only", "processing.accumulate"});
    EXPECT_EQ(
        lineOf(strict, "processing.accumulate").rfind("FAIL processing.accumulate [strict]", 0), 0u)
        << strict.out;
}

// A plug-in that never returns from a call costs seconds per check, not the check's whole limit,
// and the report names the call.
TEST(HostValidate, AHangingCallEndsItsCheckWithinSeconds) {
    const auto start = std::chrono::steady_clock::now();
    const HostRun run = runHost({"validate", fakePluginPath("fake_flaw_hang"), "--only",
                                 "processing.rates-and-blocks", "--only", "lifecycle.cold"});
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(lineOf(run, "lifecycle.cold"), "PASS lifecycle.cold");
    EXPECT_EQ(lineOf(run, "processing.rates-and-blocks")
                  .rfind("FAIL processing.rates-and-blocks: hung in the accumulate entry: no "
                         "return within ",
                         0),
              0u)
        << run.out;
    EXPECT_LT(seconds, 120.0) << run.out;
}

} // namespace
