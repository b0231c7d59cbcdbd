// The process's locale belongs to the host: a plug-in must not change it, and whatever it shows
// under it (a decimal comma under a German locale is fine) must read back as what it shows. Texts
// are asked here with room to spare, and a missing editor only leaves out the editor's calls: a
// text that is too long or a missing rectangle is other checks' to report, and must not keep these
// from testing the locale.
#include "host/plugin/PluginInstance.h"
#include "host/plugin/PluginLibrary.h"
#include "host/validation/AudioBuffers.h"
#include "host/validation/Check.h"
#include "host/validation/EditorSession.h"
#include "host/validation/GuardedText.h"

#include <clocale>
#include <functional>
#include <memory>
#include <utility>

namespace validation {

namespace {

// A text asked with far more room than the host's usual buffer, and read up to its terminator or
// the end of the buffer.
std::string askRoomyText(PluginInstance& plugin, const std::string&, std::int32_t opcode,
                         std::int32_t index = 0) {
    return plugin.askText(opcode, index).text;
}

struct LocaleState {
    std::string names;
    std::string decimalPoint;

    static LocaleState current() {
        const char* names = std::setlocale(LC_ALL, nullptr);
        return {names != nullptr ? names : "", std::localeconv()->decimal_point};
    }
    bool operator==(const LocaleState&) const = default;
    std::string describe() const {
        return "\"" + names + "\" (decimal point '" + decimalPoint + "')";
    }
};

using Step = std::pair<std::string, std::function<void()>>;

std::vector<Step> textSteps(PluginInstance& plugin) {
    std::vector<Step> steps;
    for (const auto& [name, opcode] : {std::pair{"effect name", opcodes::effectName},
                                       std::pair{"vendor name", opcodes::vendorName},
                                       std::pair{"product name", opcodes::productName},
                                       std::pair{"program name", opcodes::programName}}) {
        steps.emplace_back(
            name, [&plugin, name = name, opcode = opcode] { askRoomyText(plugin, name, opcode); });
    }
    for (std::int32_t index = 0; index < std::min(plugin.parameterCount(), 64); ++index) {
        steps.emplace_back("texts of parameter " + std::to_string(index), [&plugin, index] {
            askRoomyText(plugin, "title", opcodes::parameterTitle, index);
            askRoomyText(plugin, "unit", opcodes::parameterUnit, index);
            askRoomyText(plugin, "value text", opcodes::parameterText, index);
        });
        if (plugin.canChangeParameters()) {
            steps.emplace_back("change of parameter " + std::to_string(index),
                               [&plugin, index] { plugin.changeParameter(index, 0.5f); });
        }
    }
    return steps;
}

std::vector<Step> audioSteps(PluginInstance& plugin, std::unique_ptr<AudioBuffers>& buffers) {
    std::vector<Step> steps{
        {"sample rate", [&plugin] { plugin.send(opcodes::sampleRate, 0, 0, nullptr, 48000.0f); }},
        {"block size", [&plugin] { plugin.send(opcodes::blockSize, 0, 256); }},
        {"audio on", [&plugin] { plugin.send(opcodes::audioSwitch, 0, 1); }},
    };
    for (const Entry entry : offeredEntries(plugin)) {
        steps.emplace_back(std::string(entryName(entry)) + " entry", [&plugin, &buffers, entry] {
            if (!buffers) {
                buffers = std::make_unique<AudioBuffers>(plugin, 256);
            }
            process(plugin, entry, *buffers, 256);
        });
    }
    steps.emplace_back("audio off", [&plugin] { plugin.send(opcodes::audioSwitch, 0, 0); });
    return steps;
}

std::vector<Step> editorSteps(PluginInstance& plugin, const PluginLibrary& library,
                              std::unique_ptr<HostedEditor>& editor) {
    if (!announcesEditor(plugin)) {
        return {};
    }
    return {
        {"editor rectangle", [&plugin] { askEditorRectangle(plugin); }},
        {"editor open",
         [&plugin, &library, &editor] {
             // Without a window for the editor, its calls are left out; the editor checks say why.
             try {
                 editor = std::make_unique<HostedEditor>(plugin, library);
             } catch (const CheckSkipped&) {
             }
         }},
        {"editor idle",
         [&editor] {
             if (editor) {
                 editor->idle();
             }
         }},
        {"editor close", [&editor] { editor.reset(); }},
    };
}

void requireUnchanged(const LocaleState& before, const std::string& call) {
    const LocaleState after = LocaleState::current();
    require(after == before, call + " changed the process's locale from " + before.describe() +
                                 " to " + after.describe());
}

void localeUnchanged(CheckContext& context) {
    const LocaleState before = LocaleState::current();
    auto plugin = std::make_unique<PluginInstance>(context.library);
    requireUnchanged(before, "main and open");
    std::unique_ptr<AudioBuffers> buffers;
    std::unique_ptr<HostedEditor> editor;
    std::vector<Step> steps = textSteps(*plugin);
    for (auto&& more :
         {audioSteps(*plugin, buffers), editorSteps(*plugin, context.library, editor)}) {
        steps.insert(steps.end(), more.begin(), more.end());
    }
    for (const auto& [call, run] : steps) {
        run();
        requireUnchanged(before, call);
    }
    buffers.reset();
    plugin.reset();
    requireUnchanged(before, "close");
}

bool useCommaLocale() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
        if (std::setlocale(LC_ALL, name) != nullptr) {
            return std::string(std::localeconv()->decimal_point) == ",";
        }
    }
    return false;
}

// The process's locale for the scope, back to "C" on every way out.
class CommaLocale {
public:
    CommaLocale() : available(useCommaLocale()) {}
    ~CommaLocale() { std::setlocale(LC_ALL, "C"); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;
    const bool available;
};

// Every value text must read back as the value it shows: the text given back through the
// text-to-value opcode shows the same text again. Returns how many texts were taken back.
int roundTripTexts(CheckContext& context, const std::string& locale) {
    PluginInstance plugin(context.library);
    if (!plugin.canChangeParameters()) {
        return 0;
    }
    int taken = 0;
    for (std::int32_t index = 0; index < std::min(plugin.parameterCount(), 64); ++index) {
        for (const float value : {0.0f, 0.25f, 0.333f, 0.5f, 0.9f, 1.0f}) {
            plugin.changeParameter(index, value);
            std::string shown = plugin.askText(opcodes::parameterText, index).text;
            if (shown.empty()) {
                continue;
            }
            plugin.changeParameter(index, value < 0.5f ? 1.0f : 0.0f);
            if (plugin.send(opcodes::parameterFromText, index, 0, shown.data()) == 0) {
                continue;
            }
            ++taken;
            const std::string again = plugin.askText(opcodes::parameterText, index).text;
            require(again == shown, "under " + locale + " parameter " + std::to_string(index) +
                                        " shows \"" + shown + "\", but given that text back it " +
                                        "shows \"" + again + "\"");
        }
    }
    return taken;
}

// Texts may follow the process's locale (a decimal comma for a German user is localisation);
// what they show must still read back as the same value under either locale.
void textRoundTrip(CheckContext& context) {
    const int plain = roundTripTexts(context, "the C locale");
    const CommaLocale comma;
    if (!comma.available) {
        throw CheckSkipped("no comma-decimal locale (de_DE.UTF-8) is installed");
    }
    const int commaTaken = roundTripTexts(context, "de_DE.UTF-8");
    if (plain == 0 && commaTaken == 0) {
        throw CheckSkipped("the plug-in takes no value texts back (text-to-value opcode)");
    }
}

} // namespace

std::vector<Check> localeChecks() {
    return {
        {"locale.unchanged", localeUnchanged},
        {"locale.text-round-trip", textRoundTrip},
    };
}

} // namespace validation
