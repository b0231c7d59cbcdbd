/*
 * Runs the process command. The output format is settled first, from the options, the input file
 * and the output name, so a bad name fails before any plug-in loads. The plug-in is then loaded,
 * its parameters set and audio started, and only then are the processor, source and routing built.
 * streamThrough feeds blocks from the file or a demo signal through the processor. It drops the
 * plug-in's delay from the front of the output and feeds silence after the input for that delay
 * and the tail. LatencyFollower moves that alignment while nothing is written yet.
 */
#include "host/HostError.h"
#include "host/audio/DemoSignal.h"
#include "host/audio/SoundFileReader.h"
#include "host/audio/SoundFileWriter.h"
#include "host/commands/Commands.h"
#include "host/commands/ParameterSettings.h"
#include "host/plugin/PluginInstance.h"
#include "host/plugin/PluginLibrary.h"
#include "host/plugin/PluginProcessor.h"
#include "host/plugin/RequestHandler.h"
#include "host/system/ExitGuard.h"
#include "host/system/OutputFile.h"
#include "host/system/ProgressBar.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

namespace {

// The encoding used when neither the input nor the command line names one.
int defaultEncoding(int container) {
    // FLAC holds only integer samples, so it gets 24-bit PCM; other containers get float.
    return container == SF_FORMAT_FLAC ? SF_FORMAT_PCM_24 : SF_FORMAT_FLOAT;
}

// The order of precedence is: --format wins without any look at the name; an extension naming no
// writable format is refused; without input the name decides; with input the input's container is
// kept unless the name names one that does not fit it. For example "out.mp3" without --format
// fails at the extension check, while "out" with no extension takes the input's container.
int chooseContainer(const ProcessOptions& options, const SoundFileReader* input) {
    if (options.container) {
        return *options.container;
    }
    const auto fromName = containerFromPath(options.output);
    const std::string extension = std::filesystem::path(options.output).extension().string();
    // Sound data under the name of a format the host cannot write would mislead whoever opens it.
    if (!fromName && !extension.empty()) {
        throw HostError("cannot write " + options.output + ": the host writes WAV, AIFF and FLAC " +
                        "files, not " + extension +
                        "; rename it or add --format wav, aiff or flac");
    }
    // No input means the demo signal, which has no container of its own to fall back on.
    if (input == nullptr) {
        if (!fromName) {
            throw HostError("cannot tell the format of " + options.output +
                            " from its name; add --format wav, aiff or flac");
        }
        return *fromName;
    }
    // Writing one format under another format's name would mislead every program that opens it.
    const int container = input->format().container;
    if (fromName && !fitsFileName(container, *fromName)) {
        throw HostError(options.output + " is named like a " + containerName(*fromName) +
                        " file but the input is " + containerName(container) +
                        "; add --format to choose");
    }
    return container;
}

// The encoding comes from --encoding, else from the input, else from the container's default; the
// container is chosen independently first.
SoundFormat chooseOutputFormat(const ProcessOptions& options, const SoundFileReader* input) {
    SoundFormat format;
    format.container = chooseContainer(options, input);
    if (options.encoding) {
        format.encoding = *options.encoding;
    } else if (input != nullptr) {
        format.encoding = input->format().encoding;
    } else {
        format.encoding = defaultEncoding(format.container);
    }
    return format;
}

const char* entryName(ProcessingEntry entry) {
    return entry == ProcessingEntry::overwrite ? "overwrite" : "accumulate";
}

// Plug-ins that report more delay than this are not worth waiting for; --keep-latency still
// processes them.
constexpr double maxCompensatedSeconds = 600.0;

// How the output lines up with the input: frames dropped at the start for the plug-in's delay,
// and frames of silence fed after the input for that delay and for the tail.
struct Alignment {
    // Counted down by streamThrough as frames are discarded from the front of the output;
    // LatencyFollower may change it until the first frame is written.
    std::int64_t droppedFrames = 0;
    // Counted down as zeros are fed once the source runs dry; its starting value is also part of
    // the progress bar's total.
    std::int64_t silentFrames = 0;
};

// fileChannels is the interleaved channel count of the source and of the input buffer; outputs
// lists zero-based plug-in outputs in file-channel order, so its size is the file's channel count.
struct Routing {
    std::int32_t fileChannels = 0;
    std::vector<std::int32_t> outputs;
};

// A plug-in may settle its latency only once it processes, and say so with the I/O-changed
// request (13), as hosts expect. Before any output is written the alignment follows the new
// latency; after that the output can no longer move, and the user is told.
class LatencyFollower {
public:
    // seenReports snapshots the I/O-changed counter, so reports made before processing (during
    // startAudio, say) are not taken as new.
    LatencyFollower(PluginInstance& plugin, const PluginProcessor& processor, bool keepLatency,
                    double sampleRate)
        : plugin(plugin), processor(processor), keepLatency(keepLatency), sampleRate(sampleRate),
          seenReports(requesthandler::ioChangedReports()), latency(plugin.record().latency) {}

    // Called after every block, before its output is written.
    void follow(Alignment& alignment, std::int64_t written) {
        // Only the count is compared, so several reports between two blocks lead to a single look
        // at the record.
        const std::int64_t reports = requesthandler::ioChangedReports();
        if (reports == seenReports) {
            return;
        }
        seenReports = reports;
        const HostRecord& record = plugin.record();
        // Buffers and routing were sized for the channel counts at start, so a change there cannot
        // be followed and ends the run.
        if (record.inputCount != processor.inputCount() ||
            record.outputCount != processor.outputCount()) {
            throw HostError("the plug-in changed its channels from " +
                            std::to_string(processor.inputCount()) + " in, " +
                            std::to_string(processor.outputCount()) + " out to " +
                            std::to_string(record.inputCount) + " in, " +
                            std::to_string(record.outputCount) + " out while processing");
        }
        // A negative latency counts as zero.
        const std::int32_t reported = std::max<std::int32_t>(record.latency, 0);
        // With --keep-latency nothing was compensated, so the new value is only recorded for the
        // summary line.
        if (reported == latency || keepLatency) {
            latency = reported;
            return;
        }
        if (written > 0) {
            std::cerr << "brisolen-host: the plug-in reported a latency of " << reported
                      << " frames after output was written; the output stays aligned to " << latency
                      << " frames\n";
            return;
        }
        // Same limit as chooseAlignment: at 48000 Hz anything above 28,800,000 frames.
        if (reported > maxCompensatedSeconds * sampleRate) {
            throw HostError("the plug-in reports a latency of " + std::to_string(reported) +
                            " frames, too long to compensate; add --keep-latency to keep it");
        }
        // Nothing was written yet: every frame so far was dropped, so only the difference
        // remains to drop, and the silence after the input grows or shrinks with it.
        alignment.droppedFrames =
            std::max<std::int64_t>(0, alignment.droppedFrames + reported - latency);
        alignment.silentFrames =
            std::max<std::int64_t>(0, alignment.silentFrames + reported - latency);
        latency = reported;
    }

    // The latency last accepted: compensated, or with --keep-latency only reported; runProcess
    // uses it for the summary.
    std::int32_t compensated() const { return latency; }

private:
    PluginInstance& plugin;
    const PluginProcessor& processor;
    bool keepLatency;
    double sampleRate;
    std::int64_t seenReports;
    std::int32_t latency;
};

// Returns the number of frames written.
std::int64_t streamThrough(AudioSource& source, PluginProcessor& processor, const Routing& routing,
                           Alignment alignment, LatencyFollower& latency, SoundFileWriter& writer) {
    // Both buffers hold one block of interleaved frames and have at least one element, so a source
    // with no channels still yields a usable buffer pointer.
    const auto blockSize = processor.blockSize();
    const auto block = static_cast<std::size_t>(blockSize);
    std::vector<float> input(std::max<std::size_t>(1, routing.fileChannels * block));
    std::vector<float> output(std::max<std::size_t>(1, routing.outputs.size() * block));
    // The total counts processed frames, the dropped ones included, which is what advance is given
    // below.
    ProgressBar progress(source.frames() + alignment.silentFrames);
    std::int64_t written = 0;
    for (;;) {
        auto frames = static_cast<std::int32_t>(source.read(input.data(), blockSize));
        // After the last source frames, zeros fill the rest of the block and then whole blocks
        // until the silence is used up. Example: block 512, 100 frames left, 1000 silent: 100+412,
        // then 512, then 76, then 0 ends the loop.
        if (frames < blockSize && alignment.silentFrames > 0) {
            const auto silence = static_cast<std::int32_t>(
                std::min<std::int64_t>(blockSize - frames, alignment.silentFrames));
            // Interleaved, so the zeros start frames × fileChannels floats in.
            std::fill_n(input.begin() + static_cast<std::ptrdiff_t>(frames) * routing.fileChannels,
                        static_cast<std::size_t>(silence) * routing.fileChannels, 0.0f);
            frames += silence;
            alignment.silentFrames -= silence;
        }
        if (frames == 0) {
            break;
        }
        processor.process(input.data(), routing.fileChannels, output.data(), routing.outputs,
                          frames);
        // follow runs after processing but before this block's drop, so a latency reported by the
        // first block still reshapes that block's drop; written counts only frames already in the
        // file.
        latency.follow(alignment, written);
        // The drop comes off the front of the block. Example: 700 to drop with blocks of 512: the
        // first block writes nothing, the second drops 188 and writes 324.
        const auto dropped =
            static_cast<std::int32_t>(std::min<std::int64_t>(frames, alignment.droppedFrames));
        alignment.droppedFrames -= dropped;
        writer.write(output.data() + static_cast<std::size_t>(dropped) * routing.outputs.size(),
                     frames - dropped);
        written += frames - dropped;
        progress.advance(frames);
    }
    progress.finish();
    return written;
}

// Seconds are frames over rate, e.g. 96000 frames at 48000 Hz gives "2.000 s". The output name is
// appended as a std::string, so a long path is not cut off by the fixed buffer.
std::string summary(std::int64_t frames, double rate, const SoundFormat& format,
                    ProcessingEntry entry, const std::string& output, std::size_t channels) {
    char line[512];
    std::snprintf(line, sizeof line, "processed %lld frames (%.3f s at %g Hz) through the %s entry",
                  static_cast<long long>(frames), static_cast<double>(frames) / rate, rate,
                  entryName(entry));
    return std::string(line) + " into " + output + " (" + describe(format) + ", " +
           std::to_string(channels) + " channel(s))";
}

// An empty list means every output in order. Indices are zero-based here but shown one-based, so
// asking a 2-output plug-in for index 2 reports "no output 3". Repeated indices are kept, feeding
// several file channels from one output.
std::vector<std::int32_t> chooseOutputs(const ProcessOptions& options, std::int32_t available) {
    if (available == 0) {
        throw HostError("the plug-in has no outputs");
    }
    std::vector<std::int32_t> outputs = options.outputs;
    if (outputs.empty()) {
        for (std::int32_t output = 0; output < available; ++output) {
            outputs.push_back(output);
        }
    }
    for (const std::int32_t output : outputs) {
        if (output >= available) {
            throw HostError("--outputs: the plug-in has no output " + std::to_string(output + 1) +
                            "; it has " + std::to_string(available) + " output(s)");
        }
    }
    return outputs;
}

// The file's channels feed the plug-in's first inputs; more channels than inputs cannot go
// anywhere.
void requireChannelsFit(const AudioSource& source, std::int32_t inputs) {
    const int channels = source.channels();
    if (channels > inputs) {
        throw HostError(source.description() + " has " + std::to_string(channels) +
                        " channel(s) but the plug-in has " + std::to_string(inputs) + " input(s)");
    }
}

// Inputs beyond the file's channels get silence, which the user should know about.
void noteSilentInputs(const AudioSource& source, std::int32_t inputs) {
    // Example: 4 inputs and 2 channels prints "inputs 3 to 4 get silence"; 2 inputs and 1 channel
    // prints "input 2 gets silence".
    const int channels = source.channels();
    if (channels < inputs) {
        std::cerr << "brisolen-host: the plug-in has " << inputs << " inputs and "
                  << source.description() << " " << channels << " channel(s); input"
                  << (inputs - channels > 1 ? "s " : " ") << channels + 1
                  << (inputs - channels > 1 ? " to " + std::to_string(inputs) : std::string())
                  << " get" << (inputs - channels > 1 ? "" : "s") << " silence\n";
    }
}

Alignment chooseAlignment(const ProcessOptions& options, const PluginInstance& plugin,
                          double sampleRate) {
    Alignment alignment;
    // Tail seconds are rounded to frames: 1.5 s at 44100 Hz gives 66150.
    alignment.silentFrames = std::llround(options.tailSeconds * sampleRate);
    const std::int32_t latency = plugin.record().latency;
    if (options.keepLatency || latency <= 0) {
        return alignment;
    }
    if (latency > maxCompensatedSeconds * sampleRate) {
        throw HostError("the plug-in reports a latency of " + std::to_string(latency) +
                        " frames, too long to compensate; add --keep-latency to keep it");
    }
    // Dropping the delay at the start and feeding as many extra silent frames at the end keeps the
    // output as long as the input plus the tail. For example, latency 256 with no tail drops 256
    // frames and feeds 256 zeros.
    alignment.droppedFrames = latency;
    alignment.silentFrames += latency;
    return alignment;
}

} // namespace

void runProcess(const ProcessOptions& options, std::ostream& out) {
    // The input is opened first because its container and encoding decide the output format.
    std::unique_ptr<SoundFileReader> file;
    if (options.input) {
        file = std::make_unique<SoundFileReader>(*options.input);
    }
    const SoundFormat format = chooseOutputFormat(options, file.get());

    const PluginLibrary library(options.plugin);
    PluginInstance plugin(library);
    plugin.requireProcessing();
    applyParameters(plugin, options.parameters);
    // The demo signal runs at its own default rate.
    const double sampleRate = file ? file->sampleRate() : DemoSignal::defaultRate;
    // Audio goes on before the buffers are made: plug-ins settle their channels and latency then.
    plugin.startAudio(sampleRate, options.blockSize);
    PluginProcessor processor(plugin, chooseEntry(plugin, options.accumulate), options.blockSize);
    std::unique_ptr<AudioSource> source;
    if (file) {
        source = std::move(file);
    } else {
        // The demo signal has at most two channels: stereo, or mono for a one-input plug-in, or
        // none for a plug-in without inputs.
        source = std::make_unique<DemoSignal>(DemoSignal::defaultRate, DemoSignal::defaultSeconds,
                                              std::min(processor.inputCount(), 2));
    }
    // Only a file can have more channels than inputs; the demo signal is sized to fit.
    requireChannelsFit(*source, processor.inputCount());
    const Routing routing{source->channels(), chooseOutputs(options, processor.outputCount())};

    OutputFile output(options.output);
    // The file gets one channel per routed output, at the source's rate.
    SoundFileWriter writer(output, format, static_cast<int>(source->sampleRate()),
                           static_cast<int>(routing.outputs.size()));
    noteSilentInputs(*source, processor.inputCount());
    std::int64_t frames = 0;
    std::int32_t latency = 0;
    {
        // The braces bound the "processing" phase to the streaming and stopAudio, so it ends
        // before the writer finishes.
        const exitguard::Phase phase("processing");
        // The latency is read after startAudio, so a value settled there counts. The follower
        // starts from the same record, so both agree until the first report.
        const Alignment alignment = chooseAlignment(options, plugin, source->sampleRate());
        LatencyFollower follower(plugin, processor, options.keepLatency, source->sampleRate());
        frames = streamThrough(*source, processor, routing, alignment, follower, writer);
        latency = follower.compensated();
        plugin.stopAudio();
    }
    // The writer is finished before the output is committed; an exception anywhere earlier skips
    // the commit.
    writer.finish();
    output.commit();
    out << summary(frames, source->sampleRate(), format, processor.entry(), options.output,
                   routing.outputs.size());
    // Only a positive latency is mentioned, as kept or as compensated.
    if (latency > 0) {
        out << (options.keepLatency ? "; latency of " : "; compensated a latency of ") << latency
            << " frames";
    }
    out << '\n';
}
