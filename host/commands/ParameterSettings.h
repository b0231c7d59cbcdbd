// Parameter settings from the command line, checked against the plug-in and applied to it.
#pragma once

#include "host/commands/CommandLine.h"

#include <vector>

class PluginInstance;

// Throws HostError for an index the plug-in does not have, before anything is changed.
void requireParameters(const PluginInstance& plugin, const std::vector<ParameterSetting>& settings);

// Checks, then sets every value through the parameter-change entry.
void applyParameters(PluginInstance& plugin, const std::vector<ParameterSetting>& settings);
