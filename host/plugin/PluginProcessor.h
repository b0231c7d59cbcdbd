// Runs interleaved audio through a plug-in's processing entry in blocks of non-interleaved float
// channels, the way the plug-in expects to be fed. Every pin the plug-in declares gets a buffer:
// the interleaved channels feed its first inputs, the inputs beyond them get silence, and any
// choice of its outputs comes back interleaved.
#pragma once

#include <cstdint>
#include <vector>

class PluginInstance;

enum class ProcessingEntry { overwrite, accumulate };

class PluginProcessor {
public:
    // Throws HostError when the plug-in declares more pins than a host can feed.
    PluginProcessor(PluginInstance& instance, ProcessingEntry entry, std::int32_t blockSize);

    ProcessingEntry entry() const { return processingEntry; }
    std::int32_t blockSize() const { return maxFrames; }
    std::int32_t inputCount() const { return static_cast<std::int32_t>(inputPointers.size()); }
    std::int32_t outputCount() const { return static_cast<std::int32_t>(outputPointers.size()); }

    // Runs frames (at most blockSize) frames of `channels` interleaved channels (at most
    // inputCount) through the plug-in, and writes the chosen outputs interleaved into output.
    void process(const float* input, std::int32_t channels, float* output,
                 const std::vector<std::int32_t>& outputs, std::int32_t frames);

    // The two halves of process, for the benchmark: copy interleaved frames into the first
    // input channels (the rest get silence), and run the entry on what the input channels hold.
    void fillInputs(const float* interleaved, std::int32_t channels, std::int32_t frames);
    void processChannels(std::int32_t frames);

private:
    PluginInstance& plugin;
    ProcessingEntry processingEntry;
    std::int32_t maxFrames;
    std::vector<std::vector<float>> inputChannels;
    std::vector<std::vector<float>> outputChannels;
    std::vector<float*> inputPointers;
    std::vector<float*> outputPointers;
};

// The entry a host uses unless told otherwise: overwrite when the plug-in offers it.
ProcessingEntry chooseEntry(const PluginInstance& instance, bool accumulateRequested);
