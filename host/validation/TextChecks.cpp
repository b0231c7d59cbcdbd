// Texts the plug-in writes into host buffers: they must fit the buffer with their terminator,
// for every index a host may send, in range or not.
#include "host/plugin/PluginInstance.h"
#include "host/validation/AudioBuffers.h"
#include "host/validation/Check.h"
#include "host/validation/GuardedText.h"

#include <array>
#include <climits>
#include <cmath>
#include <optional>

namespace validation {

namespace {

// Beyond this many parameters or programs only the first ones are asked.
constexpr std::int32_t maxAsked = 1024;

std::string parameterWhat(const char* text, std::int32_t index) {
    return std::string(text) + " of parameter " + std::to_string(index);
}

void askParameterTexts(PluginInstance& plugin, std::int32_t index) {
    askGuardedText(plugin, parameterWhat("title", index), opcodes::parameterTitle,
                   textsize::parameter, index);
    askGuardedText(plugin, parameterWhat("unit", index), opcodes::parameterUnit,
                   textsize::parameter, index);
    askGuardedText(plugin, parameterWhat("value text", index), opcodes::parameterText,
                   textsize::parameter, index);
}

void identityTexts(CheckContext& context) {
    PluginInstance plugin(context.library);
    askGuardedText(plugin, "effect name", opcodes::effectName, textsize::effectName);
    askGuardedText(plugin, "error text", opcodes::errorText, textsize::errorText);
    askGuardedText(plugin, "vendor name", opcodes::vendorName, textsize::vendorName);
    askGuardedText(plugin, "product name", opcodes::productName, textsize::productName);
}

void parameterTexts(CheckContext& context) {
    PluginInstance plugin(context.library);
    const std::int32_t count = std::min(plugin.parameterCount(), maxAsked);
    for (std::int32_t index = 0; index < count; ++index) {
        askParameterTexts(plugin, index);
        if (!plugin.canChangeParameters()) {
            continue;
        }
        // The value text is widest at the ends of the range and at values with many digits.
        for (const float value :
             {0.0f, 1.0f, 0.5f, 0.123456f, 0.999999f, randomUnit(context.random)}) {
            plugin.changeParameter(index, value);
            askParameterTexts(plugin, index);
        }
    }
}

std::string programWhat(const char* text, std::int32_t index) {
    return std::string(text) + " " + std::to_string(index);
}

void renameCurrentProgram(PluginInstance& plugin, const std::string& name) {
    std::string copy = name;
    plugin.send(opcodes::renameProgram, 0, 0, copy.data());
}

void programTexts(CheckContext& context) {
    PluginInstance plugin(context.library);
    const std::int32_t count = std::min(plugin.programCount(), maxAsked);
    for (std::int32_t index = 0; index < count; ++index) {
        askGuardedText(plugin, programWhat("name of program", index), opcodes::programNameAt,
                       textsize::programName, index, -1);
        plugin.send(opcodes::selectProgram, 0, index);
        askGuardedText(plugin, programWhat("name after selecting program", index),
                       opcodes::programName, textsize::programName);
    }
    if (count == 0) {
        return;
    }
    // The longest name a host gives, then one longer than that, which the plug-in must cut or
    // refuse rather than store past its record.
    renameCurrentProgram(plugin, std::string(textsize::programName - 1, 'N'));
    askGuardedText(plugin, "name after renaming to 23 characters", opcodes::programName,
                   textsize::programName);
    renameCurrentProgram(plugin, std::string(200, 'L'));
    askGuardedText(plugin, "name after renaming to 200 characters", opcodes::programName,
                   textsize::programName);
}

std::array<std::int32_t, 5> indexesOutside(std::int32_t count) {
    return {-1, INT_MIN, count, count + 1, INT_MAX};
}

// Whether the text for an index in the range fits its buffer.
bool fitsInRange(PluginInstance& plugin, std::int32_t opcode, std::size_t size, std::int32_t index,
                 std::intptr_t value) {
    GuardedText text(size);
    plugin.send(opcode, index, value, text.data());
    return text.fault().empty();
}

// The buffer for an index outside the range: the host's usual size, or none to check when the
// plug-in damages that buffer for an index in the range as well. That fault is the other text
// checks' to report; here the question is only whether an index outside the range is handled as
// safely as one inside.
using TextRoom = std::optional<std::size_t>;

TextRoom roomFor(PluginInstance& plugin, std::int32_t opcode, std::size_t usual,
                 std::intptr_t value = 0) {
    return fitsInRange(plugin, opcode, usual, 0, value) ? TextRoom(usual) : std::nullopt;
}

struct OutOfRangeRooms {
    TextRoom title = textsize::parameter;
    TextRoom unit = textsize::parameter;
    TextRoom valueText = textsize::parameter;
    TextRoom programName = textsize::programName;
    TextRoom currentProgramName = textsize::programName;

    explicit OutOfRangeRooms(PluginInstance& plugin) {
        if (plugin.parameterCount() > 0) {
            title = roomFor(plugin, opcodes::parameterTitle, textsize::parameter);
            unit = roomFor(plugin, opcodes::parameterUnit, textsize::parameter);
            valueText = roomFor(plugin, opcodes::parameterText, textsize::parameter);
        }
        if (plugin.programCount() > 0) {
            programName = roomFor(plugin, opcodes::programNameAt, textsize::programName, -1);
            currentProgramName = roomFor(plugin, opcodes::programName, textsize::programName);
        }
    }
};

void askText(PluginInstance& plugin, const std::string& what, std::int32_t opcode, TextRoom room,
             std::int32_t index, std::intptr_t value = 0) {
    if (room) {
        askGuardedText(plugin, what, opcode, *room, index, value);
    } else {
        plugin.askText(opcode, index, value);
    }
}

void askParameterTexts(PluginInstance& plugin, const OutOfRangeRooms& rooms, std::int32_t index) {
    askText(plugin, parameterWhat("title", index), opcodes::parameterTitle, rooms.title, index);
    askText(plugin, parameterWhat("unit", index), opcodes::parameterUnit, rooms.unit, index);
    askText(plugin, parameterWhat("value text", index), opcodes::parameterText, rooms.valueText,
            index);
}

void outOfRangeParameters(PluginInstance& plugin, const OutOfRangeRooms& rooms) {
    for (const std::int32_t index : indexesOutside(plugin.parameterCount())) {
        askParameterTexts(plugin, rooms, index);
        if (plugin.canChangeParameters()) {
            plugin.changeParameter(index, 0.5f);
        }
        if (plugin.canReadParameters()) {
            const float value = plugin.parameterValue(index);
            require(std::isfinite(value), "parameter " + std::to_string(index) +
                                              " outside the range reads as a non-finite value");
        }
        if (plugin.parameterCount() > 0) {
            askParameterTexts(plugin, rooms, 0);
        }
    }
}

void outOfRangePrograms(PluginInstance& plugin, const OutOfRangeRooms& rooms) {
    for (const std::int32_t index : indexesOutside(plugin.programCount())) {
        askText(plugin, programWhat("name of program", index), opcodes::programNameAt,
                rooms.programName, index, -1);
        plugin.send(opcodes::selectProgram, 0, index);
        askText(plugin, programWhat("current name after selecting program", index),
                opcodes::programName, rooms.currentProgramName, 0);
        plugin.send(opcodes::currentProgram);
    }
}

void outOfRangeIndexes(CheckContext& context) {
    PluginInstance plugin(context.library);
    const OutOfRangeRooms rooms(plugin);
    outOfRangeParameters(plugin, rooms);
    outOfRangePrograms(plugin, rooms);
}

} // namespace

std::vector<Check> textChecks() {
    return {
        {"texts.identity", identityTexts},
        {"texts.parameters", parameterTexts},
        {"texts.programs", programTexts},
        {"texts.out-of-range", outOfRangeIndexes},
    };
}

} // namespace validation
