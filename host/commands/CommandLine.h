// What the user asked for, parsed from the command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct ParameterSetting {
    std::int32_t index = 0;
    float value = 0.0f;
};

struct HelpRequest {};

struct VersionRequest {};

struct InfoOptions {
    std::string plugin;
};

struct ProcessOptions {
    std::string plugin;
    std::optional<std::string> input; // the demo signal when absent
    std::string output;
    std::vector<ParameterSetting> parameters;
    std::int32_t blockSize = 512;
    bool accumulate = false;
    std::optional<int> container;
    std::optional<int> encoding;
    // The plug-in outputs written to the file, counted from 0; every output when empty.
    std::vector<std::int32_t> outputs;
    // Off: the plug-in's reported latency is removed, so output and input line up.
    bool keepLatency = false;
    // Silence processed after the input, for effects that decay.
    double tailSeconds = 0.0;
};

struct BenchOptions {
    std::string plugin;
    std::vector<ParameterSetting> parameters;
    std::int32_t blockSize = 512;
    double seconds = 1.0;
};

struct EditorOptions {
    std::string plugin;
    std::string output; // the editor's picture, PNG
    std::vector<ParameterSetting> parameters;
    std::int32_t idleCalls = 10;
    bool show = false; // in a real window on the X server, until it is closed
    bool x11 = false;  // the picture as an X server shows it
};

struct ValidateOptions {
    std::string plugin;
    std::optional<std::uint64_t> seed; // a fresh one when absent
    std::int32_t repeat = 1;
    std::vector<std::string> only; // check names or name prefixes; every check when empty
    bool strict = false;           // also the checks of calls no host makes
    std::int32_t jobs = 0;         // checks run at once; the number of processors when 0
};

using Command = std::variant<HelpRequest, VersionRequest, InfoOptions, ProcessOptions, BenchOptions,
                             EditorOptions, ValidateOptions>;

struct CommandLine {
    Command command;
    bool verbose = false;
};

constexpr std::int32_t maxBlockSize = 1048576;

// Throws UsageError for whatever it cannot take: unknown commands and options, missing arguments,
// and option values that are out of range or not numbers.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

std::string usageText();

// "brisolen-host VERSION", the project version the host was built as.
std::string versionText();
