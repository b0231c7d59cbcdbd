// Parameter, sample-rate, block-size and program changes while audio runs, from the audio
// thread between blocks and from other threads during them.
#include "host/plugin/PluginInstance.h"
#include "host/validation/AudioBuffers.h"
#include "host/validation/BackgroundProcessing.h"
#include "host/validation/Check.h"
#include "host/validation/GuardedText.h"

#include <array>
#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <thread>

namespace validation {

namespace {

// Frames per block in the random-automation check, so every 32 frames see a new set of values;
// 1024 such blocks make 32768 frames, about 0.74 s at 44100 Hz.
constexpr std::int32_t automationStep = 32;
constexpr int threadedBlocks = 500;

// Passes silently when the plug-in offers no way to read parameters; otherwise the first value
// outside 0 to 1 fails the check, naming its index and value.
void requireReadableParameters(PluginInstance& plugin) {
    if (!plugin.canReadParameters()) {
        return;
    }
    for (std::int32_t index = 0; index < plugin.parameterCount(); ++index) {
        const float value = plugin.parameterValue(index);
        require(value >= 0.0f && value <= 1.0f, "parameter " + std::to_string(index) + " reads " +
                                                    std::to_string(value) +
                                                    ", outside the normalised range 0 to 1");
    }
}

// Each of the 1024 rounds sets every parameter to a fresh random value, processes one 32-frame
// block per offered entry, then reads all the values back.
void randomValuesWhileProcessing(CheckContext& context) {
    PluginInstance plugin(context.library);
    if (!plugin.canChangeParameters()) {
        throw CheckSkipped("the record has no parameter-change entry");
    }
    plugin.startAudio(44100.0, 512);
    AudioBuffers buffers(plugin, automationStep);
    for (int block = 0; block < 1024; ++block) {
        for (std::int32_t index = 0; index < plugin.parameterCount(); ++index) {
            plugin.changeParameter(index, randomUnit(context.random));
        }
        // Inputs are refilled and outputs zeroed before every entry, so no entry sees samples left
        // by the one before.
        for (const Entry entry : offeredEntries(plugin)) {
            buffers.fillInputs(context.random);
            buffers.fillOutputs(0.0f);
            processChecked(plugin, entry, buffers, automationStep,
                           "block " + std::to_string(block) + " of random automation");
        }
        requireReadableParameters(plugin);
    }
}

// Stops and joins a helper thread on every way out of a check.
struct JoinOnExit {
    std::atomic<bool>& done;
    std::thread& thread;
    // The flag is set before joining because the helper loops until it sees done; joining first
    // would wait forever.
    ~JoinOnExit() {
        done = true;
        thread.join();
    }
};

void changesFromSecondThread(CheckContext& context) {
    PluginInstance plugin(context.library);
    // Zero parameters also skips the check, because the helper's index distribution would
    // otherwise span 0 to -1.
    if (!plugin.canChangeParameters() || plugin.parameterCount() == 0) {
        throw CheckSkipped("the plug-in has no parameters to change");
    }
    plugin.startAudio(48000.0, 256);
    AudioBuffers buffers(plugin, 256);
    const auto entries = offeredEntries(plugin);
    std::atomic<bool> done{false};
    // The helper changes a random parameter and, when reading is possible, reads it straight back,
    // with no pause, until done is set.
    std::thread changer([&plugin, &done, seed = context.random()] {
        std::mt19937_64 random(seed);
        std::uniform_int_distribution<std::int32_t> pick(0, plugin.parameterCount() - 1);
        while (!done.load(std::memory_order_relaxed)) {
            const std::int32_t index = pick(random);
            plugin.changeParameter(index, randomUnit(random));
            if (plugin.canReadParameters()) {
                plugin.parameterValue(index);
            }
        }
    });
    // Declared after the thread, so it is destroyed first, also when processChecked throws;
    // destroying a still-joinable std::thread would call std::terminate.
    const JoinOnExit stopChanger{done, changer};
    for (int block = 0; block < threadedBlocks; ++block) {
        for (const Entry entry : entries) {
            buffers.fillInputs(context.random);
            buffers.fillOutputs(0.0f);
            processChecked(plugin, entry, buffers, 256,
                           "block " + std::to_string(block) + " with changes from a thread");
        }
    }
    // The helper is still running here, since stopChanger stops it only when the function returns.
    requireReadableParameters(plugin);
}

// Both arrays are indexed through one 0 to 6 distribution, so they must keep the same length.
constexpr std::array<float, 7> rates{22050.0f, 44100.0f,  48000.0f, 88200.0f,
                                     96000.0f, 176400.0f, 192000.0f};
constexpr std::array<std::int32_t, 7> sizes{1, 7, 32, 64, 100, 512, 4096};

// Changes the sample rate and block size 200 times and processes a block of the new size after
// each; hosts switch audio off for such a change, the strict variant keeps it on.
void changeRatesAndBlocks(CheckContext& context, bool audioStaysOn) {
    PluginInstance plugin(context.library);
    plugin.startAudio(44100.0, 512);
    // One buffer set per size is made up front; the lookup below always finds its key, because
    // size is drawn from the same array.
    std::map<std::int32_t, std::unique_ptr<AudioBuffers>> buffersBySize;
    for (const std::int32_t size : sizes) {
        buffersBySize[size] = std::make_unique<AudioBuffers>(plugin, size);
    }
    std::uniform_int_distribution<std::size_t> pick(0, rates.size() - 1);
    const std::string how = audioStaysOn ? " with audio on" : "";
    for (int block = 0; block < 200; ++block) {
        const float rate = rates[pick(context.random)];
        const std::int32_t size = sizes[pick(context.random)];
        // The strict variant sends the new rate (as the float argument) and the new size to audio
        // that keeps running; the standard one stops audio and restarts it with them.
        if (audioStaysOn) {
            plugin.send(opcodes::sampleRate, 0, 0, nullptr, rate);
            plugin.send(opcodes::blockSize, 0, size);
        } else {
            plugin.stopAudio();
            plugin.startAudio(rate, size);
        }
        AudioBuffers& buffers = *buffersBySize[size];
        for (const Entry entry : offeredEntries(plugin)) {
            buffers.fillInputs(context.random);
            buffers.fillOutputs(0.0f);
            // The rate is printed cut to whole hertz, e.g. 22050.0f gives "after switching to
            // 22050 Hz and block size 7".
            processChecked(plugin, entry, buffers, size,
                           "after switching to " + std::to_string(static_cast<int>(rate)) +
                               " Hz and block size " + std::to_string(size) + how);
        }
    }
}

void rateAndBlockChanges(CheckContext& context) {
    changeRatesAndBlocks(context, false);
}

void rateAndBlockChangesWhileRunning(CheckContext& context) {
    changeRatesAndBlocks(context, true);
}

// Lowercase letters, with a length from 0 to textsize::programName - 1, so empty names are sent
// too.
std::string randomName(std::mt19937_64& random) {
    std::uniform_int_distribution<std::size_t> length(0, textsize::programName - 1);
    std::uniform_int_distribution<int> letter('a', 'z');
    std::string name(length(random), ' ');
    for (char& character : name) {
        character = static_cast<char>(letter(random));
    }
    return name;
}

void programsWhileProcessing(CheckContext& context) {
    PluginInstance plugin(context.library);
    if (plugin.programCount() == 0) {
        throw CheckSkipped("the plug-in has no programs");
    }
    plugin.startAudio(44100.0, 256);
    BackgroundProcessing audio(plugin, 256, context.random());
    std::uniform_int_distribution<std::int32_t> pick(0, plugin.programCount() - 1);
    // The changes go on until the audio thread has run long enough to meet them.
    for (int change = 0; change < 300 || (audio.processedBlocks() < 100 && audio.running());
         ++change) {
        const std::int32_t program = pick(context.random);
        // Each round selects a program, renames it, and reads back the current program's name and
        // that program's name by index while the audio thread keeps processing.
        plugin.send(opcodes::selectProgram, 0, program);
        std::string name = randomName(context.random);
        plugin.send(opcodes::renameProgram, 0, 0, name.data());
        askGuardedText(plugin, "name of the current program", opcodes::programName,
                       textsize::programName);
        askGuardedText(plugin, "name of program " + std::to_string(program), opcodes::programNameAt,
                       textsize::programName, program, -1);
    }
    audio.stopAndCheck();
}

} // namespace

// The strict level keeps changes-while-running out of standard runs, since it changes rate and
// size with audio still on.
std::vector<Check> automationChecks() {
    return {
        {"automation.random-values", randomValuesWhileProcessing},
        {"automation.second-thread", changesFromSecondThread},
        {"automation.rate-block-changes", rateAndBlockChanges},
        {"automation.changes-while-running", rateAndBlockChangesWhileRunning, Level::strict},
        {"automation.programs", programsWhileProcessing},
    };
}

} // namespace validation
