/*
 * Checks every parameter setting against the plug-in before any is applied, so a bad index stops
 * the command with nothing changed. Applying always runs that check first, then sets each value in
 * the order given.
 */
#include "host/commands/ParameterSettings.h"

#include "host/HostError.h"
#include "host/plugin/PluginInstance.h"

#include <string>

void requireParameters(const PluginInstance& plugin,
                       const std::vector<ParameterSetting>& settings) {
    // An empty list passes even for a plug-in without a parameter-change entry, so commands given
    // no --param still work on it.
    if (!settings.empty() && !plugin.canChangeParameters()) {
        throw HostError("the plug-in has no parameter-change entry");
    }
    for (const auto& setting : settings) {
        if (setting.index >= plugin.parameterCount()) {
            throw HostError("--param " + std::to_string(setting.index) +
                            ": no such parameter; the plug-in has " +
                            std::to_string(plugin.parameterCount()) + " parameter(s)");
        }
    }
}

void applyParameters(PluginInstance& plugin, const std::vector<ParameterSetting>& settings) {
    requireParameters(plugin, settings);
    for (const auto& setting : settings) {
        plugin.changeParameter(setting.index, setting.value);
    }
}
