/*
 * Describes a plug-in in text: runInfo loads the library and makes an instance, reads the record's
 * latency, then primes the plug-in with one silent block before printing anything. The printers
 * then run in a fixed order: the record fields, the identity texts asked of the plug-in, the
 * parameter table and the program list. Each printer aligns its output through printField or
 * fixed-width snprintf formats. Long parameter and program lists stop at maxListed entries but
 * still show the full count.
 */
#include "host/HostError.h"
#include "host/commands/Commands.h"
#include "host/plugin/PluginInstance.h"
#include "host/plugin/PluginLibrary.h"
#include "host/plugin/PluginProcessor.h"
#include "host/system/ExitGuard.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <ostream>
#include <string>

namespace {

// Beyond this many parameters or programs a list stops; the count is still shown.
constexpr std::int32_t maxListed = 256;

// Pairs a capability bit of the record with the word flagList prints for it.
struct FlagName {
    std::int32_t bit;
    const char* name;
};

// The order here is the order the names appear in the flags line.
constexpr std::array flagNames{
    FlagName{flagEditor, "editor"},
    FlagName{flagClipMeter, "clip-meter"},
    FlagName{flagLevelMeter, "level-meter"},
    FlagName{flagMonoInput, "mono-input"},
    FlagName{flagOverwrite, "overwrite"},
    FlagName{flagStateBlob, "state-blob"},
    FlagName{flagInstrument, "instrument"},
    FlagName{flagQuietTail, "quiet-tail"},
    FlagName{flagAsync, "async"},
    FlagName{flagOwnBuffer, "own-buffer"},
};

// Prints the 32 bits as unsigned, so negative values keep their high bits: -1 gives "0xffffffff".
// Eleven characters with the terminator fit the 16-byte buffer.
std::string hex(std::int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(value));
    return text;
}

// Names every set bit found in flagNames, then gathers the leftover bits into one hex value. A
// flags value of 0 prints "0x00000000 (none)".
std::string flagList(std::int32_t flags) {
    std::string names;
    std::int32_t unnamed = flags;
    for (const auto& flag : flagNames) {
        if ((flags & flag.bit) != 0) {
            names += (names.empty() ? "" : ", ") + std::string(flag.name);
            // Clearing each named bit leaves in unnamed only the bits that no entry of flagNames
            // covers.
            unnamed &= ~flag.bit;
        }
    }
    if (unnamed != 0) {
        names += (names.empty() ? "unnamed " : ", unnamed ") + hex(unnamed);
    }
    return hex(flags) + " (" + (names.empty() ? "none" : names) + ")";
}

// The identifier as four characters, most significant byte first, as plug-in ids are chosen.
std::string fourCharacters(std::int32_t id) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        // Takes the bytes from the top down: 0x00000041 gives "'...A'", because bytes that isprint
        // rejects become dots.
        const auto byte = static_cast<unsigned char>(static_cast<std::uint32_t>(id) >> shift);
        text += std::isprint(byte) != 0 ? static_cast<char>(byte) : '.';
    }
    return "'" + text + "'";
}

// A nonzero answer means the plug-in filled the text. An answered empty string therefore prints as
// "" rather than "(not given)".
std::string textOrMissing(const PluginText& text) {
    return text.answer != 0 ? "\"" + text.text + "\"" : "(not given)";
}

// Pads the name to 19 columns so all values start aligned. A name of 19 or more characters pushes
// its value right, and it is cut only past 31.
void printField(std::ostream& out, const char* name, const std::string& value) {
    char label[32];
    std::snprintf(label, sizeof label, "%-19s", name);
    out << label << value << '\n';
}

void printRecord(std::ostream& out, const PluginLibrary& library, const HostRecord& record,
                 std::int32_t latencyBeforeProcessing) {
    printField(out, "library", library.path());
    printField(out, "entry", library.entryName());
    printField(out, "signature", hex(record.signature));
    printField(out, "effect id", hex(record.effectId) + " " + fourCharacters(record.effectId));
    printField(out, "effect version", std::to_string(record.effectVersion));
    printField(out, "programs", std::to_string(record.programCount));
    printField(out, "parameters", std::to_string(record.parameterCount));
    printField(out, "inputs", std::to_string(record.inputCount));
    printField(out, "outputs", std::to_string(record.outputCount));
    printField(out, "flags", flagList(record.capabilityFlags));
    // The latency suffix appears only when priming changed the value. A record that went from 0 to
    // 64 prints "64 frames (0 before the first processing call)".
    printField(out, "latency",
               std::to_string(record.latency) + " frames" +
                   (record.latency != latencyBeforeProcessing
                        ? " (" + std::to_string(latencyBeforeProcessing) +
                              " before the first processing call)"
                        : std::string()));
    // %g keeps whole ratios short, so 1 prints as "1" rather than "1.000000".
    char ratio[32];
    std::snprintf(ratio, sizeof ratio, "%g", static_cast<double>(record.inOutRatio));
    printField(out, "in/out ratio", ratio);
}

void printIdentity(std::ostream& out, PluginInstance& plugin) {
    printField(out, "effect name", textOrMissing(plugin.askText(opcodes::effectName)));
    printField(out, "vendor", textOrMissing(plugin.askText(opcodes::vendorName)));
    printField(out, "product", textOrMissing(plugin.askText(opcodes::productName)));
    printField(out, "vendor version", std::to_string(plugin.send(opcodes::vendorVersion)));
    printField(out, "category", std::to_string(plugin.send(opcodes::category)));
    printField(out, "interface version", std::to_string(plugin.send(opcodes::interfaceVersion)));
}

// The 10-character columns are minimums. Longer quoted titles, units or texts push the rest of
// that row right instead of being cut, up to the 160-byte line.
void printParameters(std::ostream& out, PluginInstance& plugin) {
    out << "\nparameters (" << plugin.parameterCount() << ")\n";
    char line[160];
    std::snprintf(line, sizeof line, "  %-5s  %-10s  %-10s  %-10s  %s\n", "index", "title", "unit",
                  "text", "value");
    out << line;
    const std::int32_t listed = std::min(plugin.parameterCount(), maxListed);
    for (std::int32_t index = 0; index < listed; ++index) {
        const std::string title = plugin.askText(opcodes::parameterTitle, index).text;
        const std::string unit = plugin.askText(opcodes::parameterUnit, index).text;
        const std::string text = plugin.askText(opcodes::parameterText, index).text;
        char value[32] = "-";
        // Values are read only when the instance allows it. Otherwise the column shows "-".
        if (plugin.canReadParameters()) {
            std::snprintf(value, sizeof value, "%.6f",
                          static_cast<double>(plugin.parameterValue(index)));
        }
        std::snprintf(line, sizeof line, "  %-5d  %-10s  %-10s  %-10s  %s\n", index,
                      ("\"" + title + "\"").c_str(), ("\"" + unit + "\"").c_str(),
                      ("\"" + text + "\"").c_str(), value);
        out << line;
    }
    if (listed < plugin.parameterCount()) {
        out << "  (" << plugin.parameterCount() - listed << " more not listed)\n";
    }
}

void printPrograms(std::ostream& out, PluginInstance& plugin) {
    const auto current = plugin.send(opcodes::currentProgram);
    out << "\nprograms (" << plugin.programCount() << ")\n";
    out << "  current  " << current << " \"" << plugin.askText(opcodes::programName).text << "\"\n";
    const std::int32_t listed = std::min(plugin.programCount(), maxListed);
    for (std::int32_t index = 0; index < listed; ++index) {
        // Category -1: the program's name whatever category it belongs to.
        const PluginText name = plugin.askText(opcodes::programNameAt, index, -1);
        // Programs whose name the plug-in does not answer are left out, so the printed indices can
        // have gaps.
        if (name.answer != 0) {
            out << "  " << index << "  \"" << name.text << "\"\n";
        }
    }
    if (listed < plugin.programCount()) {
        out << "  (" << plugin.programCount() - listed << " more not listed)\n";
    }
}

// Some plug-ins settle their latency only once they process: one silent block, as a host
// processes before it reads the latency, lets them report it.
void primeWithSilence(PluginInstance& plugin) {
    constexpr std::int32_t primingFrames = 512;
    try {
        // Any HostError from these steps ends the priming early. The record printed is then
        // whatever the plug-in reported before or during the attempt.
        plugin.requireProcessing();
        plugin.startAudio(44100.0, primingFrames);
        PluginProcessor processor(plugin, chooseEntry(plugin, false), primingFrames);
        processor.processChannels(primingFrames);
    } catch (const HostError&) {
        // No processing entry or pins beyond a host's: the record says all there is to say.
    }
    // Runs whether the block was processed or an error stopped priming at any step.
    plugin.stopAudio();
}

} // namespace

void runInfo(const InfoOptions& options, std::ostream& out) {
    const PluginLibrary library(options.plugin);
    PluginInstance plugin(library);
    const exitguard::Phase phase("describing itself");
    // Read before priming so that printRecord can show both values when processing changes the
    // latency.
    const std::int32_t latencyBeforeProcessing = plugin.record().latency;
    primeWithSilence(plugin);
    printRecord(out, library, plugin.record(), latencyBeforeProcessing);
    printIdentity(out, plugin);
    printParameters(out, plugin);
    printPrograms(out, plugin);
}
