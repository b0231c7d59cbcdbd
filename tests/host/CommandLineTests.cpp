// The command line as a user meets it: help, usage errors and their exit codes.
#include "HostTestSupport.h"

#include "BrisolenVersion.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace {

// Each of the three argument lists must print the usage on stdout with exit 0, including "-h"
// placed after a command. Stderr must stay empty.
TEST(HostCommandLine, HelpAndNoArgumentsPrintUsageAndSucceed) {
    for (const auto& arguments : {std::vector<std::string>{}, std::vector<std::string>{"--help"},
                                  std::vector<std::string>{"process", "-h"}}) {
        const HostRun run = runHost(arguments);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_NE(run.out.find("brisolen-host process PLUGIN [IN] OUT"), std::string::npos);
        EXPECT_NE(run.out.find("brisolen-host bench PLUGIN"), std::string::npos);
        EXPECT_TRUE(run.err.empty()) << run.err;
    }
}

// The output must be exactly one line, with its trailing newline.
TEST(HostCommandLine, VersionPrintsTheProjectVersionAndSucceeds) {
    const HostRun run = runHost({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, std::string("brisolen-host ") + BRISOLEN_VERSION + "\n");
    EXPECT_TRUE(run.err.empty()) << run.err;
}

// --verbose and -v are accepted before or after the command and may be repeated. Each form must
// produce the request trace on stderr while still exiting 0.
TEST(HostCommandLine, VerboseReportsThePluginsRequestsWhereverItStands) {
    const std::string plugin = fakePluginPath("fake_accumulator");
    for (const auto& arguments : {std::vector<std::string>{"info", "--verbose", plugin},
                                  std::vector<std::string>{"-v", "info", plugin},
                                  std::vector<std::string>{"--verbose", "-v", "info", plugin}}) {
        const HostRun run = runHost(arguments);
        EXPECT_EQ(run.exitCode, 0) << arguments[0] << run.err;
        EXPECT_NE(run.err.find("brisolen-host: request 1 "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("-> 2400"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("0 automation report(s) received"), std::string::npos) << run.err;
    }
}

// The option names ("--block") a piece of text mentions.
std::set<std::string> optionNames(const std::string& text) {
    // Collects every "--" followed by letters, digits or hyphens. For example, "--block N [--tail
    // S]" gives {"--block", "--tail"}, and a bare "--" followed by a space is skipped.
    std::set<std::string> names;
    for (std::size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at + 2)) {
        std::size_t end = at + 2;
        while (end < text.size() &&
               (std::isalnum(static_cast<unsigned char>(text[end])) != 0 || text[end] == '-')) {
            ++end;
        }
        if (end > at + 2) {
            names.insert(text.substr(at, end - at));
        }
        // Setting at to end - 2 makes the next find start at end, past the name just read. When
        // nothing was read, the next find starts at at + 2.
        at = end - 2;
    }
    return names;
}

// The options the usage text lists under "Options of COMMAND:".
std::set<std::string> optionsInUsage(const std::string& usage, const std::string& command) {
    // The section runs from its heading to the first blank line. In it, only lines starting with
    // two spaces and "--" count, and each name ends at the first space after it: "  --block N
    // ..." gives "--block".
    const std::size_t start = usage.find("Options of " + command + ":\n");
    const std::size_t end = usage.find("\n\n", start);
    std::set<std::string> names;
    std::istringstream lines(usage.substr(start, end - start));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("  --", 0) == 0) {
            names.insert(line.substr(2, line.find(' ', 2) - 2));
        }
    }
    return names;
}

// The options the README's synopsis of the command names (its lines under "### COMMAND" that
// start with four spaces, up to the first line of prose).
std::set<std::string> optionsInReadme(const std::string& readme, const std::string& command) {
    // The text starts at the heading line and the first getline discards it. The synopsis is the
    // run of four-space lines that follows, so it must come directly under the heading; a blank
    // line there would leave it empty.
    std::istringstream lines(readme.substr(readme.find("\n### " + command + "\n") + 1));
    std::string line;
    std::getline(lines, line);
    std::string synopsis;
    while (std::getline(lines, line) && line.rfind("    ", 0) == 0) {
        synopsis += line + '\n';
    }
    return optionNames(synopsis);
}

// The usage text comes from the parser's option tables; the README is written by hand and must
// name the same options for each command.
TEST(HostCommandLine, TheReadmeNamesTheOptionsTheUsageTextLists) {
    const std::string usage = runHost({"--help"}).out;
    const std::string readme = readText(BRISOLEN_README_PATH);
    // info is not in the list, so only these four commands must agree. The non-empty check catches
    // a missing "Options of" section, which would otherwise make both sets trivially equal.
    for (const std::string command : {"process", "bench", "editor", "validate"}) {
        const std::set<std::string> listed = optionsInUsage(usage, command);
        EXPECT_FALSE(listed.empty()) << command;
        std::set<std::string> inReadme = optionsInReadme(readme, command);
        EXPECT_EQ(inReadme, listed) << command;
    }
}

struct UsageCase {
    std::vector<std::string> arguments;
    std::string problem;
};

// gtest names each case by its expected problem text.
void PrintTo(const UsageCase& usage, std::ostream* out) {
    *out << usage.problem;
}

class HostUsageErrors : public testing::TestWithParam<UsageCase> {};

// Every usage error must exit 2, start stderr with the program prefix, contain the problem and a
// pointer to --help, and print nothing on stdout.
TEST_P(HostUsageErrors, NameTheProblemAndExitWithTwo) {
    const HostRun run = runHost(GetParam().arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err.rfind("brisolen-host: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(GetParam().problem), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("--help"), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
}

// Options are checked whatever their position, so "-v --frobnicate" before the command fails on
// the option. A lone "-v" fails for lack of a command. An out-of-range --block on bench reports
// the size rule, while on process "--block 0" is quoted back.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostUsageErrors,
    testing::Values(
        UsageCase{{"transmogrify", "x.so"}, "unknown command transmogrify"},
        UsageCase{{"--frobnicate"}, "unknown option --frobnicate"},
        UsageCase{{"-v", "--frobnicate", "info", "x.so"}, "unknown option --frobnicate"},
        UsageCase{{"-v"}, "no command given"},
        UsageCase{{"--version", "info"}, "--version takes no arguments"},
        UsageCase{{"process", "p.so", "in.wav", "out.wav", "--gain", "2"}, "unknown option --gain"},
        UsageCase{{"bench", "p.so", "--accumulate"}, "unknown option --accumulate"},
        UsageCase{{"info"}, "info needs exactly one argument"},
        UsageCase{{"info", "a.so", "b.so"}, "info needs exactly one argument"},
        UsageCase{{"process", "p.so"}, "process needs PLUGIN"},
        UsageCase{{"process", "p.so", "a", "b", "c"}, "process needs PLUGIN"},
        UsageCase{{"process", "p.so", "out.wav", "--block"}, "needs a value"},
        UsageCase{{"process", "p.so", "out.wav", "--accumulate=yes"}, "takes no value"},
        // Every flag refuses a value, and every value out of range or not a number is an error of
        // the command line like a missing one, whichever command it belongs to.
        UsageCase{{"editor", "p.so", "--show=x"}, "option --show takes no value"},
        UsageCase{{"editor", "p.so", "out.png", "--x11=1"}, "option --x11 takes no value"},
        UsageCase{{"process", "p.so", "out.wav", "--keep-latency=no"}, "takes no value"},
        UsageCase{{"validate", "p.so", "--strict=yes"}, "option --strict takes no value"},
        UsageCase{{"info", "p.so", "--verbose=2"}, "option --verbose takes no value"},
        UsageCase{{"process", "p.so", "out.wav", "--block", "0"}, "--block 0: the block size"},
        UsageCase{{"process", "p.so", "out.wav", "--param", "0=2"}, "outside the normalised range"},
        UsageCase{{"process", "p.so", "out.wav", "--param", "x=0.5"}, "parameter index 'x'"},
        UsageCase{{"process", "p.so", "out.wav", "--tail", "-1"}, "--tail -1: expected"},
        UsageCase{{"process", "p.so", "out.wav", "--outputs", "1,0"}, "--outputs 1,0: expected"},
        UsageCase{{"process", "p.so", "out.wav", "--format", "mp3"}, "--format mp3: expected"},
        UsageCase{{"process", "p.so", "out.wav", "--subtype=pcm12"}, "--subtype pcm12: expected"},
        UsageCase{{"bench", "p.so", "--seconds", "0"}, "--seconds 0: expected"},
        UsageCase{{"bench", "p.so", "--block", "2000000"}, "block size must be a whole number"},
        UsageCase{{"editor", "p.so", "out.png", "--idle", "1001"}, "--idle 1001: expected"},
        UsageCase{{"validate", "p.so", "--seed", "-3"}, "--seed -3: expected"},
        UsageCase{{"validate", "p.so", "--repeat", "many"}, "--repeat many: expected"},
        UsageCase{{"validate", "p.so", "--jobs", "257"}, "--jobs 257: expected"}));

} // namespace
