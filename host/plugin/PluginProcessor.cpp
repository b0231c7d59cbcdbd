/*
 * Adapts interleaved host audio to a plug-in's per-channel buffers. The constructor gives each
 * declared input and output pin a zeroed block of blockSize frames, and builds the pointer arrays
 * handed to the plug-in. fillInputs de-interleaves the input, processChannels calls the chosen
 * entry, and process also re-interleaves a chosen list of output pins.
 */
#include "host/plugin/PluginProcessor.h"

#include "host/HostError.h"
#include "host/plugin/PluginInstance.h"

#include <algorithm>
#include <string>

namespace {

// Plug-ins with more pins than this are not audio effects a file host can feed.
constexpr std::int32_t maxChannels = 64;

std::int32_t channelCount(std::int32_t pins, const char* what) {
    if (pins > maxChannels) {
        throw HostError("the plug-in declares " + std::to_string(pins) + " " + what + "; at most " +
                        std::to_string(maxChannels) + " are supported");
    }
    return pins;
}

void allocate(std::vector<std::vector<float>>& channels, std::vector<float*>& pointers,
              std::int32_t count, std::int32_t frames) {
    // Pointers are rebuilt after assign so each points into the vector now held. The channel
    // vectors are never resized later, so the pointers stay valid.
    channels.assign(static_cast<std::size_t>(count),
                    std::vector<float>(static_cast<std::size_t>(frames), 0.0f));
    pointers.clear();
    for (auto& channel : channels) {
        pointers.push_back(channel.data());
    }
}

} // namespace

ProcessingEntry chooseEntry(const PluginInstance& instance, bool accumulateRequested) {
    // Accumulate is used when asked for or when overwrite is not offered; a plug-in offering both,
    // with no request, gets overwrite.
    if (accumulateRequested || !instance.offersOverwrite()) {
        if (!instance.hasAccumulate()) {
            throw HostError("the plug-in has no accumulate entry");
        }
        return ProcessingEntry::accumulate;
    }
    return ProcessingEntry::overwrite;
}

PluginProcessor::PluginProcessor(PluginInstance& instance, ProcessingEntry entry,
                                 std::int32_t blockSize)
    : plugin(instance), processingEntry(entry), maxFrames(blockSize) {
    allocate(inputChannels, inputPointers, channelCount(instance.record().inputCount, "inputs"),
             blockSize);
    allocate(outputChannels, outputPointers, channelCount(instance.record().outputCount, "outputs"),
             blockSize);
}

void PluginProcessor::fillInputs(const float* interleaved, std::int32_t channels,
                                 std::int32_t frames) {
    for (std::int32_t channel = 0; channel < inputCount(); ++channel) {
        float* target = inputPointers[static_cast<std::size_t>(channel)];
        // When the interleaved input has fewer channels than the plug-in has inputs, the extra
        // inputs are silent. Interleaved channels beyond inputCount are never copied but still
        // count in the stride.
        if (channel >= channels) {
            std::fill(target, target + frames, 0.0f);
            continue;
        }
        for (std::int32_t frame = 0; frame < frames; ++frame) {
            // With 2 channels, frame 3 of channel 1 sits at 3 × 2 + 1 = 7.
            target[frame] = interleaved[static_cast<std::size_t>(frame) * channels + channel];
        }
    }
}

void PluginProcessor::processChannels(std::int32_t frames) {
    if (processingEntry == ProcessingEntry::overwrite) {
        plugin.processOverwrite(inputPointers.data(), outputPointers.data(), frames);
        return;
    }
    // The accumulate entry adds into the outputs, so a block must start from silence.
    for (float* output : outputPointers) {
        std::fill(output, output + frames, 0.0f);
    }
    plugin.processAccumulate(inputPointers.data(), outputPointers.data(), frames);
}

void PluginProcessor::process(const float* input, std::int32_t channels, float* output,
                              const std::vector<std::int32_t>& outputs, std::int32_t frames) {
    fillInputs(input, channels, frames);
    processChannels(frames);
    // One interleaved output channel per entry of outputs, each naming a plug-in output pin. For
    // example, outputs {1, 0} swaps a stereo pair, and a pin listed twice is copied twice.
    const std::size_t stride = outputs.size();
    for (std::size_t slot = 0; slot < stride; ++slot) {
        const float* source = outputPointers[static_cast<std::size_t>(outputs[slot])];
        for (std::int32_t frame = 0; frame < frames; ++frame) {
            output[static_cast<std::size_t>(frame) * stride + slot] = source[frame];
        }
    }
}
