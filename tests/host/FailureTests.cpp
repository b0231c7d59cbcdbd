// Bad input and broken plug-ins: each must end in one clear line on stderr (followed by the hint
// towards the usage text for a command-line error), a non-zero exit, and no output file at all:
// neither a new one nor a change to an existing one, nor a leftover temporary.
#include "HostTestSupport.h"

#include <sndfile.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

// This is the format of all the WAV material, so the stereo input holds float samples; the
// FloatIntoFlac case depends on that.
constexpr int wavFloat = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
// Written into the output before some failing runs; the run must leave it byte for byte.
const std::string previousContent = "an earlier result that must survive";

// Files every failure case can point at.
struct Material {
    // All material is written in the constructor. Callers build it before taking their snapshot of
    // the directory, so these inputs never count as files a failed run created.
    explicit Material(const ScratchDirectory& scratch)
        : stereo(scratch.file("stereo.wav")), mono(scratch.file("mono.wav")),
          threeChannels(scratch.file("three.wav")), notAudio(scratch.file("notaudio.wav")),
          notALibrary(scratch.file("notalibrary.so")), truncatedFlac(scratch.file("cut.flac")) {
        writeSound(stereo, {wavFloat, 44100, 2, testMaterial(1000, 0.5f)});
        writeSound(mono, {wavFloat, 44100, 1, std::vector<float>(1000, 0.25f)});
        // 3000 samples over three channels gives the same 1000 frames as the mono file.
        writeSound(threeChannels, {wavFloat, 44100, 3, std::vector<float>(3000, 0.25f)});
        writeText(notAudio, "RIFF but not really a sound file");
        writeText(notALibrary, "this is text");
        // Noise hardly compresses, so cutting the file in half loses much of its audio data.
        writeSound(truncatedFlac,
                   {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, testMaterial(100000, 0.9f)});
        // Halving the size keeps the FLAC header readable but cuts off the rest, so decoding fails
        // partway through the audio.
        std::filesystem::resize_file(truncatedFlac, std::filesystem::file_size(truncatedFlac) / 2);
    }

    std::string stereo;
    std::string mono;
    std::string threeChannels;
    std::string notAudio;
    std::string notALibrary;
    std::string truncatedFlac;
};

struct FailureCase {
    const char* name;
    // Builds the arguments from the material and the output path.
    std::function<std::vector<std::string>(const Material&, const std::string&)> arguments;
    // A fragment that stderr must contain, not its whole text.
    std::string problem;
    // A command-line error (exit code 2 and a hint towards the usage text) rather than bad input.
    bool commandLineError = false;
};

// Lets case rows read commandLineError instead of a bare true.
constexpr bool commandLineError = true;

void PrintTo(const FailureCase& failure, std::ostream* out) {
    *out << failure.name;
}

// Builds "process PLUGIN IN OUT" with the real plug-in, then appends extra options after the
// output path.
std::vector<std::string> processReal(const std::string& input, const std::string& output,
                                     std::vector<std::string> extra = {}) {
    std::vector<std::string> arguments{"process", realPluginPath(), input, output};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return arguments;
}

std::vector<std::string> processWith(const std::string& plugin, const Material& files,
                                     const std::string& output) {
    // Always feeds the stereo file, so the failure must come from the plug-in given.
    return {"process", plugin, files.stereo, output};
}

const FailureCase failureCases[] = {
    {"MissingInput",
     [](const Material&, const std::string& out) { return processReal("/no/such/in.wav", out); },
     "cannot read /no/such/in.wav"},
    {"UnreadableInput",
     [](const Material& m, const std::string& out) { return processReal(m.notAudio, out); },
     "cannot read"},
    {"DirectoryAsInput",
     [](const Material&, const std::string& out) { return processReal("/tmp", out); },
     "is a directory"},
    {"ThreeChannelInput",
     [](const Material& m, const std::string& out) { return processReal(m.threeChannels, out); },
     "has 3 channel(s) but the plug-in has 2 input(s)"},
    {"InputBrokenHalfway",
     [](const Material& m, const std::string& out) {
         // The output is named .wav for a FLAC input, so --format wav makes the format choice
         // explicit. That way the failure can only come from reading the cut input.
         return processReal(m.truncatedFlac, out, {"--format", "wav"});
     },
     "cannot read"},
    {"MissingLibrary",
     [](const Material& m, const std::string& out) {
         return processWith("/no/such/plugin.so", m, out);
     },
     "cannot load plug-in library /no/such/plugin.so: "},
    {"NotALibrary",
     [](const Material& m, const std::string& out) { return processWith(m.notALibrary, m, out); },
     "cannot load plug-in library"},
    {"LibraryWithoutMain",
     [](const Material& m, const std::string& out) {
         return processWith(fakePluginPath("fake_no_main"), m, out);
     },
     "exports no function named main"},
    {"MainReturnsNull",
     [](const Material& m, const std::string& out) {
         return processWith(fakePluginPath("fake_null_main"), m, out);
     },
     "returned no record"},
    {"WrongSignature",
     [](const Material& m, const std::string& out) {
         return processWith(fakePluginPath("fake_bad_signature"), m, out);
     },
     "signature 0x12345678 instead of 0x56737450"},
    {"StereoFileIntoMonoPlugin",
     [](const Material& m, const std::string& out) {
         return processWith(fakePluginPath("fake_mono"), m, out);
     },
     "has 2 channel(s) but the plug-in has 1 input(s)"},
    {"OutputThePluginDoesNotHave",
     [](const Material& m, const std::string& out) {
         // The fake plug-in has four outputs, so index 2 is valid and 5 is not.
         return std::vector<std::string>{
             "process", fakePluginPath("fake_four_channels"), m.stereo, out, "--outputs", "2,5"};
     },
     "the plug-in has no output 5; it has 4 output(s)"},
    {"ParameterIndexOutOfRange",
     [](const Material& m, const std::string& out) {
         return processReal(m.stereo, out, {"--param", "2=0.5"});
     },
     "--param 2: no such parameter"},
    {"ParameterValueNotANumber",
     [](const Material& m, const std::string& out) {
         return processReal(m.stereo, out, {"--param", "0=loud"});
     },
     "value 'loud' is not a number", commandLineError},
    {"ParameterValueWithTrailingText",
     [](const Material& m, const std::string& out) {
         // A number followed by text must be refused as a whole, not read as 0.5.
         return processReal(m.stereo, out, {"--param", "0=0.5x"});
     },
     "is not a number", commandLineError},
    {"ParameterValueOutOfRange",
     [](const Material& m, const std::string& out) {
         // Index 1 exists, so the error comes from the value alone.
         return processReal(m.stereo, out, {"--param", "1=1.5"});
     },
     "outside the normalised range", commandLineError},
    {"ParameterWithoutValue",
     [](const Material& m, const std::string& out) {
         // Without "=" the argument cannot be split into an index and a value.
         return processReal(m.stereo, out, {"--param", "1"});
     },
     "expected INDEX=VALUE", commandLineError},
    {"BlockZero",
     [](const Material& m, const std::string& out) {
         return processReal(m.stereo, out, {"--block", "0"});
     },
     "block size must be a whole number from 1 to 1048576", commandLineError},
    {"BlockTooLarge",
     [](const Material& m, const std::string& out) {
         // One above the largest block size the message names, 1048576.
         return processReal(m.stereo, out, {"--block", "1048577"});
     },
     "block size must be a whole number from 1 to 1048576", commandLineError},
    {"BlockNotANumber",
     [](const Material& m, const std::string& out) {
         return processReal(m.stereo, out, {"--block", "512k"});
     },
     "block size must be a whole number", commandLineError},
    {"FloatIntoFlac",
     [](const Material& m, const std::string& out) {
         return processReal(m.stereo, out, {"--format", "flac"});
     },
     "FLAC files cannot hold float samples"},
    {"AccumulateEntryMissing",
     [](const Material& m, const std::string& out) {
         return std::vector<std::string>{"process", fakePluginPath("fake_four_channels"), m.stereo,
                                         out, "--accumulate"};
     },
     "the plug-in has no accumulate entry"},
    {"OutputOfAFormatTheHostCannotWrite",
     [](const Material& m, const std::string& out) {
         // Swaps the ".wav" ending for ".mp3": "out.wav" becomes "out.mp3", so only the extension
         // triggers the error.
         return processReal(m.stereo, out.substr(0, out.size() - 4) + ".mp3");
     },
     "the host writes WAV, AIFF and FLAC files, not .mp3"},
    {"UnknownSubtype",
     [](const Material& m, const std::string& out) {
         return processReal(m.stereo, out, {"--subtype", "pcm12"});
     },
     "--subtype pcm12", commandLineError},
};

class ProcessFailure : public testing::TestWithParam<FailureCase> {
protected:
    // The directory snapshot is taken after the material exists. Any difference afterwards
    // therefore means the run created, removed or left behind a file. Bad input must exit 1 with
    // one line, and a command-line error must exit 2 with a second line pointing to --help.
    void expectCleanFailure(const std::string& output) {
        const Material material(scratch);
        const auto before = scratch.entries();
        const HostRun run = runHost(GetParam().arguments(material, output));
        const bool usage = GetParam().commandLineError;
        EXPECT_EQ(run.exitCode, usage ? 2 : 1) << run.err;
        EXPECT_EQ(run.err.rfind("brisolen-host: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(GetParam().problem), std::string::npos) << run.err;
        // A command-line error adds one line: the hint towards --help.
        EXPECT_EQ(lineCount(run.err), usage ? 2 : 1) << run.err;
        EXPECT_EQ(run.err.find("--help") != std::string::npos, usage) << run.err;
        EXPECT_EQ(scratch.entries(), before) << "a file appeared or vanished";
    }

    ScratchDirectory scratch;
};

// With no output present beforehand, none may exist afterwards.
TEST_P(ProcessFailure, LeavesNoOutputFile) {
    const std::string output = scratch.file("out.wav");
    expectCleanFailure(output);
    EXPECT_FALSE(std::filesystem::exists(output));
}

// An output that already exists must keep its earlier content.
TEST_P(ProcessFailure, LeavesAnExistingOutputUnchanged) {
    const std::string output = scratch.file("out.wav");
    writeText(output, previousContent);
    expectCleanFailure(output);
    EXPECT_EQ(readText(output), previousContent);
}

// Each instance is named by its case name, which must be a valid gtest identifier.
INSTANTIATE_TEST_SUITE_P(Cases, ProcessFailure, testing::ValuesIn(failureCases),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(ProcessFailureOutput, UnwritableDirectoryIsReported) {
    ScratchDirectory scratch;
    const Material material(scratch);
    // The directory does not exist, so the failure happens on writing, and stderr must start with
    // it.
    const HostRun run = runHost(processReal(material.stereo, "/no/such/directory/out.wav"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.rfind("brisolen-host: cannot write /no/such/directory/out.wav", 0), 0u)
        << run.err;
}

TEST(ProcessFailureOutput, OutputNamedForAnotherFormatNeedsAnExplicitChoice) {
    ScratchDirectory scratch;
    const Material material(scratch);
    const auto before = scratch.entries();
    // No --format is given, so a .flac name for WAV input is refused instead of being converted.
    const HostRun run = runHost(processReal(material.stereo, scratch.file("out.flac")));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("out.flac is named like a FLAC file but the input is WAV"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(scratch.entries(), before);
}

TEST(ProcessFailureOutput, DemoOutputNeedsAKnownFormat) {
    ScratchDirectory scratch;
    for (const auto& [name, problem] :
         {std::pair<std::string, std::string>{"demo", "cannot tell the format of"},
          {"demo.xyz", "files, not .xyz; rename it or add --format"}}) {
        // No input is given, so the format can only come from the output name. One name has no
        // extension and the other has an unknown one.
        const HostRun run = runHost({"process", realPluginPath(), scratch.file(name)});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(problem), std::string::npos) << run.err;
        EXPECT_TRUE(scratch.entries().empty());
    }
}

struct EndInsidePlugin {
    const char* how;
    std::string report;
};

// However the plug-in ends the process, the partial output goes and one line says what happened.
TEST(ProcessFailureOutput, APluginEndingTheProcessMidwayIsReportedAndLeavesTheOldOutput) {
    // BRISOLEN_FAKE_CRASH chooses how the fake plug-in ends the process. Stderr must be exactly
    // the one line, and the old output must survive in each case. The bench run below must report
    // a crash the same way.
    const EndInsidePlugin cases[] = {
        {"abort", "the plug-in crashed (signal 6, Aborted) while processing"},
        {"segv", "the plug-in crashed (signal 11, Segmentation fault) while processing"},
        {"exit", "the plug-in ended the process while processing"},
    };
    for (const EndInsidePlugin& end : cases) {
        ScratchDirectory scratch;
        const Material material(scratch);
        const std::string output = scratch.file("out.wav");
        writeText(output, previousContent);
        const auto before = scratch.entries();
        const HostRun run = runHost(processWith(fakePluginPath("fake_crash"), material, output),
                                    {{"BRISOLEN_FAKE_CRASH", end.how}});
        EXPECT_EQ(run.exitCode, 1) << end.how;
        EXPECT_EQ(run.err, "brisolen-host: " + end.report + "\n") << end.how;
        EXPECT_EQ(scratch.entries(), before) << end.how;
        EXPECT_EQ(readText(output), previousContent) << end.how;
    }
    const HostRun bench = runHost({"bench", fakePluginPath("fake_crash"), "--seconds", "0.01"},
                                  {{"BRISOLEN_FAKE_CRASH", "segv"}});
    EXPECT_EQ(bench.exitCode, 1);
    EXPECT_EQ(
        bench.err,
        "brisolen-host: the plug-in crashed (signal 11, Segmentation fault) while processing\n");
}

struct CommandFailure {
    const char* name;
    std::vector<std::string> arguments;
    std::string problem;
};

void PrintTo(const CommandFailure& failure, std::ostream* out) {
    *out << failure.name;
}

class OtherCommandFailure : public testing::TestWithParam<CommandFailure> {};

// Commands other than process report a broken plug-in in one line and exit 1.
TEST_P(OtherCommandFailure, EndsInOneLineAndExitCodeOne) {
    const HostRun run = runHost(GetParam().arguments);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.err.rfind("brisolen-host: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(GetParam().problem), std::string::npos) << run.err;
    EXPECT_EQ(lineCount(run.err), 1) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Cases, OtherCommandFailure,
                         testing::Values(CommandFailure{"InfoWithoutMain",
                                                        {"info", fakePluginPath("fake_no_main")},
                                                        "no function named main"},
                                         CommandFailure{
                                             "InfoWrongSignature",
                                             {"info", fakePluginPath("fake_bad_signature")},
                                             "signature 0x12345678"}),
                         [](const testing::TestParamInfo<CommandFailure>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
