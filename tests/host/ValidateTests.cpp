// The validate command: our plug-in passes every check, plug-ins that misbehave on purpose fail
// the checks meant to catch them, and the options select, seed and repeat the battery.
#include "HostTestSupport.h"

#include <gtest/gtest.h>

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
constexpr int checkCount = 28;
constexpr int strictCount = 3;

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
    for (const char* verdict : {"PASS ", "FAIL ", "SKIP "}) {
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
        EXPECT_TRUE(noProbe || noServer) << line;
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
    const HostRun run = runHost({"validate", fakePluginPath("fake_bad_processing")});
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_EQ(lineOf(run, "lifecycle.many-at-once"), "PASS lifecycle.many-at-once");
    EXPECT_NE(lineOf(run, "processing.finite-output")
                  .find("FAIL processing.finite-output: overwrite entry, noise input: NaN at "
                        "frame 511 of output 0"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(lineOf(run, "processing.accumulate").rfind("FAIL processing.accumulate: sample", 0),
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
    ASSERT_EQ(failures.size(), 5u) << run.out;
    for (const auto& line : failures) {
        EXPECT_NE(line.find("died of signal 6"), std::string::npos) << line;
    }
    EXPECT_EQ(lastLine(run.out), "1 passed, 5 failed");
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

TEST(HostValidate, BadOptionValuesAndMissingLibrariesExitWithOne) {
    for (const auto& arguments :
         {std::vector<std::string>{"--repeat", "0"}, std::vector<std::string>{"--repeat", "many"},
          std::vector<std::string>{"--seed", "-3"}}) {
        auto command = std::vector<std::string>{"validate", realPluginPath()};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const HostRun run = runHost(command);
        EXPECT_EQ(run.exitCode, 1) << arguments[0] << " " << arguments[1];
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
    EXPECT_EQ(lineOf(run, "processing.accumulate"), "PASS processing.accumulate");
}

// Calls no host makes run only with --strict, and say so; the default level sends none of them.
TEST(HostValidate, StrictChecksRunOnlyWhenAskedAndAreMarked) {
    const std::vector<std::string> strict{"processing.overlong-blocks", "processing.null-channels",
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
    EXPECT_NE(lineOf(run, "locale.comma-decimal"), "") << run.out;
    EXPECT_EQ(linesStartingWith(run.out, "FAIL ").size(), 1u) << run.out;
}

TEST(HostValidate, EditorsAreTakenAsHostsTakeThem) {
    const HostRun late =
        runHost({"validate", fakePluginPath("fake_late_editor"), "--only", "editor"});
    EXPECT_EQ(late.exitCode, 0) << late.out;
    EXPECT_EQ(lineOf(late, "editor.rectangle"), "PASS editor.rectangle") << late.out;
    EXPECT_EQ(lineOf(late, "editor.open-close"), "PASS editor.open-close") << late.out;

    const HostRun foreign =
        runHost({"validate", fakePluginPath("fake_foreign_editor"), "--only", "editor"});
    EXPECT_EQ(foreign.exitCode, 0) << foreign.out;
    // The checks in a window of our layer are skipped; the one in an X window needs a server.
    std::size_t layerChecksSkipped = 0;
    for (const auto& line : linesStartingWith(foreign.out, "SKIP editor.")) {
        if (line.rfind("SKIP editor.x11-window", 0) == 0) {
            continue;
        }
        ++layerChecksSkipped;
        EXPECT_NE(line.find("does not draw through the host's window layer"), std::string::npos)
            << line;
    }
    EXPECT_EQ(layerChecksSkipped, 5u) << foreign.out;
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
    EXPECT_EQ(runHost({"validate", realPluginPath(), "--jobs", "0"}).exitCode, 1);
}

} // namespace
