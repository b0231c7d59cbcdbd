/*
 * Turns the words after the program name into a CommandLine: a help request, a version request, or
 * one command's options filled in from its option table. parseCommandLine answers help first, then
 * consumes leading common flags and picks the command word. It hands an ArgumentReader to that
 * command's parser, which runs readArguments over the command's own table and the common table and
 * then checks the operand count. Each table row carries a lambda bound by reference to an options
 * struct, so the struct must outlive the table while options are applied. usageText builds the
 * same tables over throwaway structs only to print their rows.
 */
#include "host/commands/CommandLine.h"

#include "host/HostError.h"
#include "host/audio/SoundFormat.h"
#include "host/commands/OptionTable.h"

#include "BrisolenVersion.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

// These are upper bounds for the numeric options, and each parser below puts its bound into its
// error message.
constexpr double maxBenchSeconds = 600.0;
constexpr std::int64_t maxIdleCalls = 1000;
constexpr std::int64_t maxRepeat = 1000;
constexpr std::int64_t maxJobs = 256;
constexpr double maxTailSeconds = 3600.0;
// Far more than any plug-in has; a list beyond it is a typing error.
constexpr std::int64_t maxOutputIndex = 4096;

// Splits the words after the command into options (with their values) and positional operands.
class ArgumentReader {
public:
    // The reader keeps a reference to words, so the vector must outlive it, and next starts at the
    // first word after the command.
    ArgumentReader(const std::vector<std::string>& words, std::size_t first)
        : arguments(words), next(first) {}

    bool atEnd() const { return next >= arguments.size(); }

    // The next word, or nothing for the "--" that ends the options; sets isOption when the word
    // is an option, and splits "--name=value".
    std::optional<std::string> take(bool& isOption) {
        std::string word = arguments[next++];
        // The attached value is cleared for every word, so a value split from one option is never
        // handed to a later one.
        attachedValue.reset();
        // A lone "-" is not an option and counts as an operand, and after "--" every word does.
        isOption = !operandsOnly && word.size() > 1 && word[0] == '-';
        // The "--" itself is swallowed: take returns nothing and readArguments skips it.
        if (isOption && word == "--") {
            operandsOnly = true;
            return std::nullopt;
        }
        if (isOption) {
            const auto equals = word.find('=');
            // Only long options split at "=". "--block=256" gives "--block" and "256", while
            // "-v=1" stays one word.
            if (word.rfind("--", 0) == 0 && equals != std::string::npos) {
                attachedValue = word.substr(equals + 1);
                word.resize(equals);
            }
        }
        return word;
    }

    std::string valueOf(const std::string& option) {
        // A value attached with "=" wins. Otherwise the next word is taken whatever it looks like,
        // so "--block --seconds" reads "--seconds" as the block size, and that then fails to
        // parse.
        if (attachedValue) {
            std::string value = *attachedValue;
            attachedValue.reset();
            return value;
        }
        if (atEnd()) {
            throw UsageError("option " + option + " needs a value");
        }
        return arguments[next++];
    }

    void refuseAttachedValue(const std::string& option) const {
        // This is called for options without a value, so "--accumulate=yes" is refused rather than
        // ignored.
        if (attachedValue) {
            throw UsageError("option " + option + " takes no value");
        }
    }

private:
    const std::vector<std::string>& arguments;
    std::size_t next;
    bool operandsOnly = false;
    std::optional<std::string> attachedValue;
};

std::optional<long long> wholeNumber(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    // errno is cleared first because strtoll only sets it on failure. A leftover ERANGE from an
    // earlier call would otherwise reject a good number.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // The end check refuses any trailing characters, so "12" passes while "12x" fails. ERANGE
    // covers values beyond long long, and a leading sign is accepted.
    if (*end != '\0' || errno == ERANGE) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> realNumber(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    // Besides trailing text and overflow, this refuses the infinities and NaN that strtod accepts,
    // so every caller gets a finite value.
    if (*end != '\0' || errno == ERANGE || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::int32_t parseBlockSize(const std::string& text) {
    const auto value = wholeNumber(text);
    if (!value || *value < 1 || *value > maxBlockSize) {
        throw UsageError("--block " + text + ": the block size must be a whole number from 1 to " +
                         std::to_string(maxBlockSize));
    }
    // The cast comes only after the range check, so narrowing to int32 cannot change the value.
    return static_cast<std::int32_t>(*value);
}

ParameterSetting parseParameter(const std::string& text) {
    // The text is split at the first "=": "3=0.25" gives index 3 and value 0.25, while "3=0.5=1"
    // leaves "0.5=1" as the value, which fails to parse.
    const auto equals = text.find('=');
    if (equals == std::string::npos) {
        throw UsageError("--param " + text + ": expected INDEX=VALUE, for example 0=1.0");
    }
    const std::string indexText = text.substr(0, equals);
    const std::string valueText = text.substr(equals + 1);
    const auto index = wholeNumber(indexText);
    // The upper bound keeps the later cast to int32 exact.
    if (!index || *index < 0 || *index > INT32_MAX) {
        throw UsageError("--param " + text + ": parameter index '" + indexText +
                         "' is not a whole number of 0 or more");
    }
    const auto value = realNumber(valueText);
    if (!value) {
        throw UsageError("--param " + text + ": value '" + valueText + "' is not a number");
    }
    // Values are normalised, so only 0 to 1 inclusive pass. "0=1.5" is refused here even though it
    // is a number.
    if (*value < 0.0 || *value > 1.0) {
        throw UsageError("--param " + text + ": value " + valueText +
                         " is outside the normalised range 0 to 1");
    }
    // The value was range-checked as a double, so the conversion to float can only round it.
    return {static_cast<std::int32_t>(*index), static_cast<float>(*value)};
}

double parseSeconds(const std::string& text) {
    const auto value = realNumber(text);
    // Zero is refused here, so measure's loop only ends after a positive elapsed time and the rate
    // never divides by zero.
    if (!value || *value <= 0.0 || *value > maxBenchSeconds) {
        throw UsageError("--seconds " + text + ": expected a number of seconds above 0 and up to " +
                         std::to_string(static_cast<int>(maxBenchSeconds)));
    }
    return *value;
}

double parseTail(const std::string& text) {
    const auto value = realNumber(text);
    // Zero passes here, unlike for --seconds.
    if (!value || *value < 0.0 || *value > maxTailSeconds) {
        throw UsageError("--tail " + text + ": expected a number of seconds from 0 to " +
                         std::to_string(static_cast<int>(maxTailSeconds)));
    }
    return *value;
}

// "1,2,4": outputs as the user counts them, from 1; kept from 0 as the plug-in counts them.
std::vector<std::int32_t> parseOutputs(const std::string& text) {
    std::vector<std::int32_t> outputs;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        // When no comma is left, find gives npos and substr takes the rest of the text. An empty
        // item, as in "1,,2" or "1,", fails the number check.
        const std::string item = text.substr(start, comma - start);
        const auto number = wholeNumber(item);
        if (!number || *number < 1 || *number > maxOutputIndex) {
            throw UsageError("--outputs " + text +
                             ": expected output numbers from 1, separated by "
                             "commas, for example 1,2");
        }
        // "2,5" is stored as {1, 4}, and order and duplicates are kept as typed.
        outputs.push_back(static_cast<std::int32_t>(*number - 1));
        if (comma == std::string::npos) {
            return outputs;
        }
        start = comma + 1;
    }
}

int parseContainer(const std::string& text) {
    const auto container = containerFromName(text);
    // Any name in the container table of SoundFormat passes, matched exactly.
    if (!container) {
        throw UsageError("--format " + text + ": expected wav, aiff or flac");
    }
    return *container;
}

int parseEncoding(const std::string& text) {
    const auto encoding = encodingFromName(text);
    if (!encoding) {
        throw UsageError("--subtype " + text + ": expected pcm16, pcm24, pcm32 or float");
    }
    return *encoding;
}

std::int32_t parseIdleCalls(const std::string& text) {
    const auto value = wholeNumber(text);
    if (!value || *value < 1 || *value > maxIdleCalls) {
        throw UsageError("--idle " + text + ": expected a whole number from 1 to " +
                         std::to_string(maxIdleCalls));
    }
    return static_cast<std::int32_t>(*value);
}

std::uint64_t parseSeed(const std::string& text) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    // strtoull accepts a minus sign and negates in unsigned arithmetic, so a leading "-" is
    // refused explicitly. The empty check is needed because strtoull turns "" into 0 with end at
    // the terminator.
    if (text.empty() || text[0] == '-' || *end != '\0' || errno == ERANGE) {
        throw UsageError("--seed " + text + ": expected a whole number from 0 to " +
                         std::to_string(UINT64_MAX));
    }
    return value;
}

std::int32_t parseRepeat(const std::string& text) {
    const auto value = wholeNumber(text);
    if (!value || *value < 1 || *value > maxRepeat) {
        throw UsageError("--repeat " + text + ": expected a whole number from 1 to " +
                         std::to_string(maxRepeat));
    }
    return static_cast<std::int32_t>(*value);
}

std::int32_t parseJobs(const std::string& text) {
    const auto value = wholeNumber(text);
    if (!value || *value < 1 || *value > maxJobs) {
        throw UsageError("--jobs " + text + ": expected a whole number from 1 to " +
                         std::to_string(maxJobs));
    }
    return static_cast<std::int32_t>(*value);
}

// The options every command takes. Help and the version are answered before the command's own
// options are read, so their rows only describe them.
OptionTable commonOptions(bool& verbose) {
    // The flag is set through a reference, so the bool must outlive the table. parseCommandLine
    // binds it to the result's own field.
    return {
        {.name = "--verbose",
         .shortName = "-v",
         .help = "report every request the plug-in sends to the host",
         .apply = [&verbose](const std::string&) { verbose = true; }},
        {.name = "--help", .shortName = "-h", .help = "show this text"},
        {.name = "--version", .help = "show the host's version"},
    };
}

// Each --param appends a setting in command-line order. The other rows assign, so the last
// occurrence of one of them is what remains.
OptionTable processOptions(ProcessOptions& options) {
    return {
        {.name = "--param",
         .valueName = "INDEX=VALUE",
         .repeatable = true,
         .help = "set a parameter (normalised 0..1) before processing; repeatable",
         .apply =
             [&options](const std::string& value) {
                 options.parameters.push_back(parseParameter(value));
             }},
        {.name = "--block",
         .valueName = "N",
         .help = "frames per processing call, 1 to 1048576 (default 512)",
         .apply =
             [&options](const std::string& value) { options.blockSize = parseBlockSize(value); }},
        {.name = "--accumulate",
         .help = "use the accumulate entry even when overwrite is offered",
         .apply = [&options](const std::string&) { options.accumulate = true; }},
        {.name = "--format",
         .valueName = "F",
         .help = "output container: wav, aiff or flac\n"
                 "(default: that of IN, or the extension of OUT)",
         .apply =
             [&options](const std::string& value) { options.container = parseContainer(value); }},
        {.name = "--subtype",
         .valueName = "S",
         .help = "output samples: pcm16, pcm24, pcm32 or float (default: those of IN,\n"
                 "float for the demo signal, pcm24 for FLAC)",
         .apply =
             [&options](const std::string& value) { options.encoding = parseEncoding(value); }},
        {.name = "--outputs",
         .valueName = "LIST",
         .help = "write only these plug-in outputs, counted from 1, for example 1,2",
         .apply = [&options](const std::string& value) { options.outputs = parseOutputs(value); }},
        {.name = "--keep-latency",
         .help = "keep the delay the plug-in reports; by default its first frames\n"
                 "are dropped and as many frames of silence fed at the end, so the\n"
                 "output lines up with the input and has its length",
         .apply = [&options](const std::string&) { options.keepLatency = true; }},
        {.name = "--tail",
         .valueName = "S",
         .help = "process S seconds of silence after the input, for effects that\n"
                 "decay (reverbs, delays); the output is that much longer",
         .apply = [&options](const std::string& value) { options.tailSeconds = parseTail(value); }},
    };
}

// The bench table uses the same --param and --block parsers as process, so both commands accept
// the same values.
OptionTable benchOptions(BenchOptions& options) {
    return {
        {.name = "--param",
         .valueName = "INDEX=VALUE",
         .repeatable = true,
         .help = "set a parameter (normalised 0..1) before measuring; repeatable",
         .apply =
             [&options](const std::string& value) {
                 options.parameters.push_back(parseParameter(value));
             }},
        {.name = "--block",
         .valueName = "N",
         .help = "frames per processing call (default 512)",
         .apply =
             [&options](const std::string& value) { options.blockSize = parseBlockSize(value); }},
        {.name = "--seconds",
         .valueName = "S",
         .help = "time spent measuring each entry (default 1)",
         .apply = [&options](const std::string& value) { options.seconds = parseSeconds(value); }},
    };
}

// --x11 and --show are only flags here, and parseEditor decides which combinations are allowed.
OptionTable editorOptions(EditorOptions& options) {
    return {
        {.name = "--param",
         .valueName = "INDEX=VALUE",
         .repeatable = true,
         .help = "change a parameter (normalised 0..1) while the editor is open, as\n"
                 "host automation does; repeatable",
         .apply =
             [&options](const std::string& value) {
                 options.parameters.push_back(parseParameter(value));
             }},
        {.name = "--idle",
         .valueName = "N",
         .help = "editor idle calls before the picture is taken, 1 to 1000 (default 10)",
         .apply =
             [&options](const std::string& value) { options.idleCalls = parseIdleCalls(value); }},
        {.name = "--x11",
         .help = "draw through the X server (a virtual one, Xvfb, when DISPLAY is not\n"
                 "set) and save what the server shows",
         .apply = [&options](const std::string&) { options.x11 = true; }},
        {.name = "--show",
         .help = "show the editor in a window on the X server (DISPLAY), idle it at\n"
                 "30 Hz and print each automated parameter change as it arrives",
         .apply = [&options](const std::string&) { options.show = true; }},
    };
}

// The values of --only are stored as typed, in order, without any check here.
OptionTable validateOptions(ValidateOptions& options) {
    return {
        {.name = "--seed",
         .valueName = "N",
         .help = "seed of the random parts, to repeat a run exactly (default: fresh,\n"
                 "printed at the start)",
         .apply = [&options](const std::string& value) { options.seed = parseSeed(value); }},
        {.name = "--repeat",
         .valueName = "N",
         .help = "run the battery N times, 1 to 1000 (default 1)",
         .apply = [&options](const std::string& value) { options.repeat = parseRepeat(value); }},
        {.name = "--only",
         .valueName = "NAME",
         .repeatable = true,
         .help = "run only the checks named NAME or starting with it, for example\n"
                 "texts or processing.in-place; repeatable",
         .apply = [&options](const std::string& value) { options.only.push_back(value); }},
        {.name = "--strict",
         .help = "also run the checks of calls no host makes (blocks beyond the\n"
                 "announced size, null channel arrays, size changes while audio runs);\n"
                 "their lines are marked (strict)",
         .apply = [&options](const std::string&) { options.strict = true; }},
        {.name = "--jobs",
         .valueName = "N",
         .help = "run N checks at once, each in its own process (default: the number\n"
                 "of processors)",
         .apply = [&options](const std::string& value) { options.jobs = parseJobs(value); }},
    };
}

// The function is marked noreturn, so the caller can use the row pointer right after the null
// check.
[[noreturn]] void unknownOption(const std::string& option, const std::string& command) {
    throw UsageError("unknown option " + option + " for " + command);
}

// Reads the rest of the command line: options from the command's table or the common one, with
// their values, and the operands, which it returns.
std::vector<std::string> readArguments(ArgumentReader& reader, const std::string& command,
                                       const OptionTable& own, const OptionTable& common) {
    std::vector<std::string> operands;
    while (!reader.atEnd()) {
        bool isOption = false;
        const auto word = reader.take(isOption);
        // Nothing here is the "--" that ends the options, and it is not counted as an operand.
        if (!word) {
            continue;
        }
        if (!isOption) {
            operands.push_back(*word);
            continue;
        }
        // The command's own table is searched first, so a row there hides a common row of the same
        // name.
        const OptionRow* row = findOption(own, *word);
        if (row == nullptr) {
            row = findOption(common, *word);
        }
        if (row == nullptr) {
            unknownOption(*word, command);
        }
        // A row with a valueName takes one value, either attached or the next word. Any other row
        // gets an empty string and must not carry "=value".
        if (row->valueName != nullptr) {
            row->apply(reader.valueOf(*word));
        } else {
            reader.refuseAttachedValue(*word);
            row->apply({});
        }
    }
    return operands;
}

InfoOptions parseInfo(ArgumentReader& reader, const OptionTable& common) {
    // info has no table of its own, so only common options are accepted.
    const auto operands = readArguments(reader, "info", {}, common);
    if (operands.size() != 1) {
        throw UsageError("info needs exactly one argument: PLUGIN");
    }
    return InfoOptions{operands[0]};
}

ProcessOptions parseProcess(ArgumentReader& reader, const OptionTable& common) {
    ProcessOptions options;
    const auto operands = readArguments(reader, "process", processOptions(options), common);
    // Two operands leave input unset (PLUGIN OUT), and three give PLUGIN IN OUT. OUT is always the
    // last word.
    if (operands.size() < 2 || operands.size() > 3) {
        throw UsageError("process needs PLUGIN, an optional IN and OUT");
    }
    options.plugin = operands[0];
    if (operands.size() == 3) {
        options.input = operands[1];
    }
    options.output = operands.back();
    return options;
}

BenchOptions parseBench(ArgumentReader& reader, const OptionTable& common) {
    BenchOptions options;
    const auto operands = readArguments(reader, "bench", benchOptions(options), common);
    if (operands.size() != 1) {
        throw UsageError("bench needs exactly one argument: PLUGIN");
    }
    options.plugin = operands[0];
    return options;
}

EditorOptions parseEditor(ArgumentReader& reader, const OptionTable& common) {
    EditorOptions options;
    const auto operands = readArguments(reader, "editor", editorOptions(options), common);
    // With --show there is no picture to save, so only PLUGIN is taken and --x11 is refused
    // alongside it.
    if (options.show) {
        if (operands.size() != 1 || options.x11) {
            throw UsageError("editor --show needs exactly one argument: PLUGIN");
        }
        options.plugin = operands[0];
        return options;
    }
    if (operands.size() != 2) {
        throw UsageError("editor needs exactly two arguments: PLUGIN and OUT.png");
    }
    options.plugin = operands[0];
    options.output = operands[1];
    return options;
}

ValidateOptions parseValidate(ArgumentReader& reader, const OptionTable& common) {
    ValidateOptions options;
    const auto operands = readArguments(reader, "validate", validateOptions(options), common);
    if (operands.size() != 1) {
        throw UsageError("validate needs exactly one argument: PLUGIN");
    }
    options.plugin = operands[0];
    return options;
}

// One way of calling a command, as the usage text shows it.
struct CommandForm {
    const char* command;
    const char* operands;
    // The options the line names, in the table's order; every one when empty.
    std::vector<std::string> shown = {};
    // Names none and ends in "[options]" instead.
    bool summarised = false;
};

// Usage lines this long are continued on the next, under the command's operands.
constexpr std::size_t synopsisWidth = 88;

// Builds one usage line from the fixed start, the operands, and then either each chosen option's
// synopsis or "[options]". It wraps before any item that would carry the current line past
// synopsisWidth.
std::string synopsis(const CommandForm& form, const OptionTable& table) {
    std::string start = "  brisolen-host ";
    start += form.command;
    start += ' ';
    std::string text = start + form.operands;
    std::size_t lineStart = 0;
    const auto append = [&](const std::string& item) {
        // lineStart marks where the current line begins, so only that line's length counts. With
        // the line at 80 characters, an 11-character item needs 80 + 1 + 11 = 92 > 88, so it moves
        // to a new line indented to the width of start, under the operands.
        if (text.size() - lineStart + 1 + item.size() > synopsisWidth) {
            text += '\n';
            lineStart = text.size();
            text += std::string(start.size(), ' ') + item;
        } else {
            text += ' ';
            text += item;
        }
    };
    if (form.summarised) {
        append("[options]");
    } else {
        for (const OptionRow& row : table) {
            // An empty shown list selects every row. Otherwise rows appear in the table's order,
            // not the list's.
            if (form.shown.empty() ||
                std::find(form.shown.begin(), form.shown.end(), row.name) != form.shown.end()) {
                append(synopsisOf(row));
            }
        }
    }
    return text + '\n';
}

// Every table, bound to options that are never used: the usage text needs the rows only.
struct UsageTables {
    ProcessOptions process;
    BenchOptions bench;
    EditorOptions editor;
    ValidateOptions validate;
    bool verbose = false;
};

// The parts of the usage text that are not options.
constexpr const char* commandSummaries =
    R"(PLUGIN is a library of the plug-in interface; its entry is the exported function main or,
when it has none, an exported function whose name ends in PluginMain.

Commands:
  info      show the plug-in's record, identity, parameters and programs
  process   run a sound file (WAV, AIFF or FLAC) through the plug-in into OUT; the file's
            channels feed the plug-in's inputs in order (inputs beyond them get silence)
            and OUT gets every output; without IN, a 4-second demo signal at 48000 Hz
            (stereo, or mono for a one-input plug-in) is processed
  bench     measure the processing speed of the plug-in's entries, every input fed
  editor    open the plug-in's editor in a window of our own, let it draw, and save its
            picture as a PNG file; with --show, open it in a real window on the X server
            and work it until the window is closed or Ctrl+C
  validate  run a battery of checks a host relies on (lifetime, texts, processing,
            automation, real-time safety, locale, editor); prints PASS, FAIL or SKIP
            for each and exits with 1 when any check fails

)";

constexpr const char* exitStatusText =
    R"(Exit status: 0 on success, 1 on bad input or a failing plug-in, 2 on a command-line error.
A plug-in that crashes or ends the process is reported in one line, with exit status 1, and
leaves no partial output file.
)";

bool asksForHelp(const std::vector<std::string>& arguments) {
    // Every word is checked, the command word included, so "process -h" and "-h process" both ask
    // for help. A "-h" after "--" is an operand and does not.
    for (const auto& word : arguments) {
        if (word == "--") {
            return false;
        }
        if (word == "-h" || word == "--help") {
            return true;
        }
    }
    return false;
}

} // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine result;
    // Help is answered before anything else is parsed, even words that would fail later.
    if (arguments.empty() || asksForHelp(arguments) || arguments[0] == "help") {
        result.command = HelpRequest{};
        return result;
    }
    const OptionTable common = commonOptions(result.verbose);
    // Common options may come before the command word as well as after it.
    std::size_t position = 0;
    // Only value-less common options are taken before the command. A row with a valueName, or any
    // word without a common row, ends the loop and is treated as the command word.
    while (position < arguments.size()) {
        const OptionRow* row = findOption(common, arguments[position]);
        if (row == nullptr || row->valueName != nullptr) {
            break;
        }
        row->apply({});
        ++position;
    }
    // "-v" alone, for example, leaves nothing to serve as the command.
    if (position == arguments.size()) {
        throw UsageError("no command given");
    }
    const std::string& command = arguments[position];
    if (command == "--version") {
        if (arguments.size() > position + 1) {
            throw UsageError("--version takes no arguments");
        }
        result.command = VersionRequest{};
        return result;
    }
    // The reader starts right after the command word, because the words before it were consumed
    // above.
    ArgumentReader reader(arguments, position + 1);
    if (command == "info") {
        result.command = parseInfo(reader, common);
    } else if (command == "process") {
        result.command = parseProcess(reader, common);
    } else if (command == "bench") {
        result.command = parseBench(reader, common);
    } else if (command == "editor") {
        result.command = parseEditor(reader, common);
    } else if (command == "validate") {
        result.command = parseValidate(reader, common);
    } else if (!command.empty() && command[0] == '-') {
        throw UsageError("unknown option " + command);
    } else {
        throw UsageError("unknown command " + command);
    }
    return result;
}

std::string usageText() {
    // The tables' lambdas keep references into unused, which lives until the text is built, and
    // none of them is called.
    UsageTables unused;
    const OptionTable process = processOptions(unused.process);
    const OptionTable bench = benchOptions(unused.bench);
    const OptionTable editor = editorOptions(unused.editor);
    const OptionTable validate = validateOptions(unused.validate);
    // The second editor line names only --param, in keeping with parseEditor, which refuses OUT
    // and --x11 together with --show.
    const std::string synopses =
        synopsis({"info", "PLUGIN"}, {}) +
        synopsis({.command = "process", .operands = "PLUGIN [IN] OUT", .summarised = true},
                 process) +
        synopsis({"bench", "PLUGIN"}, bench) +
        synopsis({"editor", "PLUGIN OUT.png", {"--param", "--idle", "--x11"}}, editor) +
        synopsis({"editor", "PLUGIN --show", {"--param"}}, editor) +
        synopsis({"validate", "PLUGIN"}, validate) + "  brisolen-host --help\n" +
        "  brisolen-host --version\n";
    // The common table is built once more over unused.verbose, only so its help rows can be
    // printed.
    return "Usage:\n" + synopses + "\n" + commandSummaries + "Options of process:\n" +
           optionHelp(process) + "\nOptions of bench:\n" + optionHelp(bench) +
           "\nOptions of editor:\n" + optionHelp(editor) + "\nOptions of validate:\n" +
           optionHelp(validate) + "\nCommon options (before or after the command word):\n" +
           optionHelp(commonOptions(unused.verbose)) + "\n" + exitStatusText;
}

std::string versionText() {
    return std::string("brisolen-host ") + BRISOLEN_VERSION + "\n";
}
