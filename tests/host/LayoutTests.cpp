// Plug-ins of every channel layout and with latency: how the file's channels reach the inputs,
// which outputs reach the file, and how the output lines up with the input.
#include "HostTestSupport.h"

#include <sndfile.h>

#include <gtest/gtest.h>

namespace {

// Float WAV stores 32-bit floats unchanged, which lets the channel comparisons below use exact
// equality.
constexpr int wavFloat = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
constexpr int rate = 44100;
constexpr long long frames = 1000;

// Takes the left channel of the stereo test material: every other sample, starting at index 0.
// count frames therefore give count samples.
std::vector<float> mono(long long count, float peak) {
    std::vector<float> stereo = testMaterial(count, peak);
    std::vector<float> samples;
    for (std::size_t i = 0; i < stereo.size(); i += 2) {
        samples.push_back(stereo[i]);
    }
    return samples;
}

// Channel `channel` of interleaved samples.
std::vector<float> channelOf(const SoundData& sound, int channel) {
    // The sample index is frame * channels + channel. In a 4-channel file, frame 2 of channel 3 is
    // sample 11.
    std::vector<float> samples;
    for (long long frame = 0; frame < sound.frames(); ++frame) {
        samples.push_back(
            sound.samples[static_cast<std::size_t>(frame * sound.channels + channel)]);
    }
    return samples;
}

// Takes the vector by value and returns the shifted copy, leaving the caller's samples untouched.
std::vector<float> plus(std::vector<float> samples, float offset) {
    for (float& sample : samples) {
        sample += offset;
    }
    return samples;
}

// Each search restarts one past the previous match, so overlapping matches count too: "aaa" holds
// "aa" twice.
int countOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Each test gets a fresh scratch directory holding a 1000-frame stereo file and a mono file made
// from its left channel. Both are written before the test body runs.
class Layouts : public testing::Test {
protected:
    Layouts() {
        writeSound(stereoFile, {wavFloat, rate, 2, testMaterial(frames, 0.5f)});
        writeSound(monoFile, {wavFloat, rate, 1, mono(frames, 0.5f)});
    }

    // Runs process with the named fake and keeps the run in last, so tests can inspect its stderr
    // and stdout. It then reads the output file; a failed run is reported, but the read still
    // happens.
    SoundData process(const std::string& fake, const std::string& input,
                      std::vector<std::string> extra = {}) {
        std::vector<std::string> arguments{"process", fakePluginPath(fake), input, outputFile};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        last = runHost(arguments);
        EXPECT_EQ(last.exitCode, 0) << fake << ": " << last.err;
        return readSound(outputFile);
    }

    // Must be declared before the path members, whose initialisers call scratch.file. Moved below
    // them, it would be used before it is constructed.
    ScratchDirectory scratch;
    std::string stereoFile = scratch.file("stereo.wav");
    std::string monoFile = scratch.file("mono.wav");
    std::string outputFile = scratch.file("out.wav");
    HostRun last;
};

// Four inputs and four outputs: the stereo file feeds inputs 1 and 2, inputs 3 and 4 get silence
// (said once), and all four outputs reach the file unless --outputs chooses.
TEST_F(Layouts, EveryOutputOfAFourChannelPluginReachesTheFile) {
    const SoundData input = readSound(stereoFile);
    const SoundData all = process("fake_four_channels", stereoFile);
    // The silence notice must appear once per run, not once per block.
    EXPECT_EQ(countOf(last.err, "inputs 3 to 4 get silence"), 1) << last.err;
    // Nothing else may be written to stderr.
    EXPECT_EQ(lineCount(last.err), 1) << last.err;
    ASSERT_EQ(all.channels, 4);
    ASSERT_EQ(all.frames(), frames);
    EXPECT_EQ(channelOf(all, 0), channelOf(input, 0));
    EXPECT_EQ(channelOf(all, 1), channelOf(input, 1));
    // Outputs 3 and 4 are expected to hold 1 and -1 throughout, which makes their positions in the
    // file distinguishable.
    EXPECT_EQ(channelOf(all, 2), std::vector<float>(frames, 1.0f));
    EXPECT_EQ(channelOf(all, 3), std::vector<float>(frames, -1.0f));

    // --outputs counts from 1 and keeps the given order: "4,1" puts output 4 in file channel 0 and
    // output 1 in channel 1.
    const SoundData chosen = process("fake_four_channels", stereoFile, {"--outputs", "4,1"});
    ASSERT_EQ(chosen.channels, 2);
    EXPECT_EQ(channelOf(chosen, 0), std::vector<float>(frames, -1.0f));
    EXPECT_EQ(channelOf(chosen, 1), channelOf(input, 0));
}

TEST_F(Layouts, MonoMonoToStereoAndSixtyFourChannelPlugins) {
    const std::vector<float> monoSamples = readSound(monoFile).samples;

    // A mono file fills a one-input plug-in exactly, so no silence notice is expected.
    const SoundData fromMono = process("fake_mono", monoFile);
    EXPECT_TRUE(last.err.empty()) << last.err;
    EXPECT_EQ(fromMono.channels, 1);
    EXPECT_EQ(fromMono.frames(), frames);

    // The second output is expected to be the first plus 1, which shows both outputs reach the
    // file in order.
    const SoundData widened = process("fake_mono_to_stereo", monoFile);
    ASSERT_EQ(widened.channels, 2);
    EXPECT_EQ(channelOf(widened, 0), monoSamples);
    EXPECT_EQ(channelOf(widened, 1), plus(monoSamples, 1.0f));

    // The stereo file fills inputs 1 and 2, and one notice line covers inputs 3 to 64.
    const SoundData wide = process("fake_64_channels", stereoFile);
    EXPECT_EQ(countOf(last.err, "inputs 3 to 64 get silence"), 1) << last.err;
    ASSERT_EQ(wide.channels, 64);
    const SoundData input = readSound(stereoFile);
    EXPECT_EQ(channelOf(wide, 1), plus(channelOf(input, 1), 1.0f));
    // The last file channel holds 63.0 throughout, the same number as its zero-based index, so
    // output 64 lands in position.
    EXPECT_EQ(channelOf(wide, 63), std::vector<float>(frames, 63.0f));
}

TEST_F(Layouts, AMonoFileFeedsTheFirstInputOfAStereoPlugin) {
    // fake_long_entry passes audio through. Channel 0 must therefore match the mono file, and
    // channel 1, fed by the silent second input, must be zero.
    const SoundData output = process("fake_long_entry", monoFile);
    EXPECT_EQ(countOf(last.err, "input 2 gets silence"), 1) << last.err;
    ASSERT_EQ(output.channels, 2);
    EXPECT_EQ(channelOf(output, 0), readSound(monoFile).samples);
    EXPECT_EQ(channelOf(output, 1), std::vector<float>(frames, 0.0f));
}

TEST_F(Layouts, TheDemoSignalIsMonoForAOneInputPlugin) {
    // With no input path, process writes a demo signal to the single path given.
    const std::string demo = scratch.file("demo.wav");
    const HostRun run = runHost({"process", fakePluginPath("fake_mono_to_stereo"), demo});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The demo is mono for this one-input plug-in, so no input is left silent and stderr stays
    // empty.
    EXPECT_TRUE(run.err.empty()) << run.err;
    const SoundData output = readSound(demo);
    ASSERT_EQ(output.channels, 2);
    // Only the relation between the two channels is checked, not the demo's content.
    EXPECT_EQ(channelOf(output, 1), plus(channelOf(output, 0), 1.0f));
}

TEST_F(Layouts, BenchFeedsEveryLayout) {
    for (const char* fake : {"fake_mono", "fake_mono_to_stereo", "fake_64_channels"}) {
        // A 0.01-second run keeps each layout quick, yet each must still report a timing in
        // ns/frame.
        const HostRun run = runHost({"bench", fakePluginPath(fake), "--seconds", "0.01"});
        EXPECT_EQ(run.exitCode, 0) << fake << ": " << run.err;
        EXPECT_NE(run.out.find("ns/frame"), std::string::npos) << run.out;
    }
}

// An impulse at frame 1000 of 2000 through a plug-in that delays by the 240 frames it reports.
class Latency : public testing::Test {
protected:
    // Writes 2000 stereo frames of silence with one frame, at 1000, holding 1 on the left and -1
    // on the right. That pair marks the impulse unambiguously in an otherwise silent output.
    Latency() {
        std::vector<float> impulse(2 * impulseFrames, 0.0f);
        // Samples are interleaved stereo: frame n's left sample is at 2n and its right at 2n+1.
        impulse[2 * impulseAt] = 1.0f;
        impulse[2 * impulseAt + 1] = -1.0f;
        writeSound(input, {wavFloat, rate, 2, impulse});
    }

    // Where the impulse came out, and the output's length.
    std::pair<long long, long long> run(std::vector<std::string> extra,
                                        const std::string& plugin = "fake_latency") {
        std::vector<std::string> arguments{"process", fakePluginPath(plugin), input, output};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        const HostRun host = runHost(arguments);
        EXPECT_EQ(host.exitCode, 0) << host.err;
        const SoundData sound = readSound(output);
        // Stays -1 if the pair is not found. The loop does not stop at a match, so the last
        // matching frame wins.
        long long found = -1;
        for (long long frame = 0; frame < sound.frames(); ++frame) {
            if (sound.samples[static_cast<std::size_t>(2 * frame)] == 1.0f &&
                sound.samples[static_cast<std::size_t>(2 * frame + 1)] == -1.0f) {
                found = frame;
            }
        }
        return {found, sound.frames()};
    }

    static constexpr long long impulseFrames = 2000;
    static constexpr long long impulseAt = 1000;
    ScratchDirectory scratch;
    std::string input = scratch.file("impulse.wav");
    std::string output = scratch.file("out.wav");
};

TEST_F(Latency, IsCompensatedUnlessKeptAndTheTailExtendsTheOutput) {
    // 44100 / 100 = 441 frames, the length of a 0.01-second tail.
    const long long tail = rate / 100; // --tail 0.01
    // Expected impulse frame and output length for each option set. Compensation puts the impulse
    // back at 1000, and --keep-latency leaves it at 1000 + 240 = 1240. --tail 0.01 grows the file
    // from 2000 to 2441 frames either way. Blocks of 7 do not divide 2000, so the second case ends
    // on a partial block.
    const struct {
        std::vector<std::string> options;
        long long impulse;
        long long length;
    } cases[] = {
        {{}, impulseAt, impulseFrames},
        {{"--block", "7"}, impulseAt, impulseFrames},
        {{"--keep-latency"}, impulseAt + 240, impulseFrames},
        {{"--tail", "0.01"}, impulseAt, impulseFrames + tail},
        {{"--keep-latency", "--tail", "0.01"}, impulseAt + 240, impulseFrames + tail},
    };
    for (const auto& latencyCase : cases) {
        const auto [impulse, length] = run(latencyCase.options);
        EXPECT_EQ(impulse, latencyCase.impulse) << testing::PrintToString(latencyCase.options);
        EXPECT_EQ(length, latencyCase.length) << testing::PrintToString(latencyCase.options);
    }
}

TEST_F(Latency, InfoAndTheSummaryShowIt) {
    const HostRun info = runHost({"info", fakePluginPath("fake_latency")});
    // Info shows the 240 frames this fake reports before any processing.
    EXPECT_NE(info.out.find("latency            240 frames"), std::string::npos) << info.out;
    const HostRun process = runHost({"process", fakePluginPath("fake_latency"), input, output});
    EXPECT_NE(process.out.find("compensated a latency of 240 frames"), std::string::npos)
        << process.out;
}

// A latency reported only in the first processing call, with the I/O-changed request, is
// compensated all the same, and info shows it after a block of silence.
TEST_F(Latency, ALatencyReportedOnceProcessingIsCompensated) {
    for (const auto& options :
         {std::vector<std::string>{}, std::vector<std::string>{"--block", "7"}}) {
        // Checked with the default block size and with blocks of 7: compensation must hold
        // whatever the size of the first block, in which the latency is reported.
        const auto [impulse, length] = run(options, "fake_late_latency");
        EXPECT_EQ(impulse, impulseAt) << testing::PrintToString(options);
        EXPECT_EQ(length, impulseFrames) << testing::PrintToString(options);
    }
    // Kept, the delay shows as the full 240 frames, the same as for the fake that reports it from
    // the start.
    EXPECT_EQ(run({"--keep-latency"}, "fake_late_latency").first, impulseAt + 240);
    const HostRun process =
        runHost({"process", fakePluginPath("fake_late_latency"), input, output});
    EXPECT_NE(process.out.find("compensated a latency of 240 frames"), std::string::npos)
        << process.out;
    const HostRun info = runHost({"info", fakePluginPath("fake_late_latency")});
    // Info must show both the latency after processing and the 0 reported before it.
    EXPECT_NE(info.out.find("latency            240 frames (0 before the first processing call)"),
              std::string::npos)
        << info.out;
}

// The end of the input comes out only when the tail gives the delay room.
TEST_F(Latency, AnImpulseAtTheVeryEndSurvivesWithATail) {
    // The impulse moves to the last frame, 1999.
    std::vector<float> late(2 * impulseFrames, 0.0f);
    late[2 * (impulseFrames - 1)] = 1.0f;
    late[2 * (impulseFrames - 1) + 1] = -1.0f;
    writeSound(input, {wavFloat, rate, 2, late});
    // Compensated, it stays at frame 1999 of the 2000-frame file.
    EXPECT_EQ(run({}).first, impulseFrames - 1);
    // Kept, it would land at 1999 + 240 = 2239, past the file's end, so it is not found.
    EXPECT_EQ(run({"--keep-latency"}).first, -1);
    // A 441-frame tail makes the file 2441 frames long, which holds frame 2239.
    EXPECT_EQ(run({"--keep-latency", "--tail", "0.01"}).first, impulseFrames - 1 + 240);
}

} // namespace
