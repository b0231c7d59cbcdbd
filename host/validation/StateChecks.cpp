// The state a host saves with a project and loads again when the project opens: loading it into
// a fresh instance must bring back every parameter as it was saved.
#include "host/plugin/PluginInstance.h"
#include "host/validation/AudioBuffers.h"
#include "host/validation/Check.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace validation {

namespace {

// Beyond this many parameters only the first ones are compared.
constexpr std::int32_t maxCompared = 1024;
// Saved values may be rounded to what the plug-in stores, but not further.
constexpr float tolerance = 1e-4f;

struct StateKind {
    std::int32_t index;
    const char* name;
};

// Hosts save both: the whole bank with a project, the current program alone as a preset.
constexpr StateKind stateKinds[] = {{0, "bank"}, {1, "program"}};

std::vector<unsigned char> saveState(PluginInstance& plugin, const StateKind& kind) {
    void* block = nullptr;
    const HostValue size = plugin.send(opcodes::saveState, kind.index, 0, &block);
    require(size > 0 && block != nullptr, std::string("saving the ") + kind.name +
                                              " state handed out no block (size " +
                                              std::to_string(size) + ")");
    const auto* bytes = static_cast<const unsigned char*>(block);
    return {bytes, bytes + size};
}

std::string parameterName(PluginInstance& plugin, std::int32_t index) {
    const std::string title = plugin.askText(opcodes::parameterTitle, index).text;
    return "parameter " + std::to_string(index) + (title.empty() ? "" : " (" + title + ")");
}

void stateRoundTrip(CheckContext& context) {
    PluginInstance saved(context.library);
    if ((saved.record().capabilityFlags & flagStateBlob) == 0) {
        throw CheckSkipped("the plug-in saves no state block; hosts save its parameters one by "
                           "one");
    }
    if (!saved.canChangeParameters() || !saved.canReadParameters()) {
        throw CheckSkipped("the plug-in's parameters cannot be set and read");
    }
    const std::int32_t count = std::min(saved.parameterCount(), maxCompared);
    for (const StateKind& kind : stateKinds) {
        std::vector<float> values;
        for (std::int32_t index = 0; index < count; ++index) {
            saved.changeParameter(index, randomUnit(context.random));
            values.push_back(saved.parameterValue(index));
        }
        std::vector<unsigned char> block = saveState(saved, kind);
        PluginInstance loaded(context.library);
        loaded.send(opcodes::loadState, kind.index, static_cast<HostValue>(block.size()),
                    block.data());
        for (std::int32_t index = 0; index < count; ++index) {
            const float value = loaded.parameterValue(index);
            if (std::fabs(value - values[index]) > tolerance) {
                char numbers[96];
                std::snprintf(numbers, sizeof numbers, " reads %.6f instead of the saved %.6f",
                              static_cast<double>(value), static_cast<double>(values[index]));
                throw CheckFailure(std::string("after loading the saved ") + kind.name +
                                   " state into a new instance, " + parameterName(loaded, index) +
                                   numbers);
            }
        }
    }
}

} // namespace

std::vector<Check> stateChecks() {
    return {
        {"state.round-trip", stateRoundTrip},
    };
}

} // namespace validation
