// The info command must show what the library itself answers through its record.
#include "HostTestSupport.h"

#include "effect/HostRecord.h"
#include "effect/Opcodes.h"

#include <sndfile.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <dlfcn.h>

namespace {

// Host callback handed to the library's entry function. It answers opcodes::close with 2400 and
// every other opcode with 0, so anything the library asks of its host during these direct queries
// gets fixed replies.
HostValue answerVersionOnly(HostRecord*, std::int32_t opcode, std::int32_t, HostValue, void*,
                            float) {
    return opcode == opcodes::close ? 2400 : 0;
}

// What a library reports about itself, asked directly in this process.
struct LibraryFacts {
    // Copied by value only after the open opcode, so the effectId, capabilityFlags,
    // parameterCount, inputCount and latency checked later are the fields as they stand once the
    // library is open.
    HostRecord record{};
    std::vector<std::string> identityTexts;  // effect name, vendor, product
    std::vector<HostValue> identityNumbers;  // vendor version, category, interface version
    // Three entries per parameter, in title, unit, text order. A library with 2 parameters gives 6
    // entries.
    std::vector<std::string> parameterTexts; // title, unit and value text of each parameter
    // Holds only the names whose query returned a nonzero answer.
    std::vector<std::string> programNames;
};

// Asks for one text through the record's opcode entry into a zeroed 256-byte buffer. The string is
// read up to the first zero byte, so a library that writes nothing yields an empty string. When
// answer is given, it receives the entry's return value, which lets callers tell a declined query
// from an empty text.
std::string askText(HostRecord* record, std::int32_t opcode, std::int32_t index,
                    HostValue* answer = nullptr, HostValue value = 0) {
    char buffer[256] = {};
    const HostValue result = record->opcodeEntry(record, opcode, index, value, buffer, 0.0f);
    if (answer != nullptr) {
        *answer = result;
    }
    return buffer;
}

LibraryFacts askLibrary(const std::string& path) {
    LibraryFacts facts;
    // RTLD_NOW resolves every symbol at load, so a library with unresolved symbols fails here.
    // RTLD_LOCAL keeps its symbols from serving later loads.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        // ADD_FAILURE marks the test failed but lets it continue. The caller then gets facts with
        // empty lists and a zeroed record.
        ADD_FAILURE() << dlerror();
        return facts;
    }
    // Only the name main is looked up here. The host's fallback to a longer name ending in
    // PluginMain is tested separately below.
    const auto entry = reinterpret_cast<MainEntry>(dlsym(library, "main"));
    HostRecord* record = entry != nullptr ? entry(answerVersionOnly) : nullptr;
    if (record == nullptr) {
        ADD_FAILURE() << "no record from " << path;
        return facts;
    }
    // The record copy and every query below come after the open opcode.
    record->opcodeEntry(record, opcodes::open, 0, 0, nullptr, 0.0f);
    facts.record = *record;
    for (std::int32_t opcode : {opcodes::effectName, opcodes::vendorName, opcodes::productName}) {
        HostValue answer = 0;
        const std::string text = askText(record, opcode, 0, &answer);
        // A zero answer means the library declined, so that text is left out. For such fields the
        // host prints placeholders like "(not given)", which the quoted-text check would not
        // match.
        if (answer != 0) {
            facts.identityTexts.push_back(text);
        }
    }
    // All three numbers are kept, whatever they are. They go in the order of numberLabels in
    // expectInfoMatchesLibrary, which pairs them by index.
    for (std::int32_t opcode :
         {opcodes::vendorVersion, opcodes::category, opcodes::interfaceVersion}) {
        facts.identityNumbers.push_back(record->opcodeEntry(record, opcode, 0, 0, nullptr, 0.0f));
    }
    for (std::int32_t index = 0; index < record->parameterCount; ++index) {
        for (std::int32_t opcode :
             {opcodes::parameterTitle, opcodes::parameterUnit, opcodes::parameterText}) {
            facts.parameterTexts.push_back(askText(record, opcode, index));
        }
    }
    for (std::int32_t index = 0; index < record->programCount; ++index) {
        HostValue answer = 0;
        // Each program is asked for by its index with -1 as the value. As above, only nonzero
        // answers are kept.
        const std::string name = askText(record, 29, index, &answer, -1);
        if (answer != 0) {
            facts.programNames.push_back(name);
        }
    }
    // Balances the open call above.
    record->opcodeEntry(record, opcodes::close, 0, 0, nullptr, 0.0f);
    // Like the host, the test keeps the library loaded: plug-ins may hold module state that is
    // meant to live until the process ends.
    return facts;
}

// Renders a 32-bit value in the host's hex form. For example, 4660 gives "0x00001234". The cast to
// unsigned makes -1 print as "0xffffffff" rather than as a signed number.
std::string hex(std::int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(value));
    return text;
}

// Runs the info command as a separate process, then loads the same library in this process. Each
// fact the library gives must appear in the host's output with the host's padded label or
// surrounding quotes.
void expectInfoMatchesLibrary(const std::string& path) {
    const HostRun run = runHost({"info", path});
    // An ASSERT inside a void helper returns from the helper only; the calling test goes on.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const LibraryFacts facts = askLibrary(path);
    const std::string& out = run.out;
    // The signature is fixed text, not a value taken from the library.
    EXPECT_NE(out.find("signature          0x56737450"), std::string::npos) << out;
    EXPECT_NE(out.find("effect id          " + hex(facts.record.effectId)), std::string::npos)
        << out;
    EXPECT_NE(out.find("flags              " + hex(facts.record.capabilityFlags)),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("parameters         " + std::to_string(facts.record.parameterCount)),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("inputs             " + std::to_string(facts.record.inputCount)),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("latency            " + std::to_string(facts.record.latency)),
              std::string::npos)
        << out;
    // Texts are searched with their quotes so that a name is not matched inside a longer word.
    for (const auto& text : facts.identityTexts) {
        EXPECT_NE(out.find("\"" + text + "\""), std::string::npos) << text << "\n" << out;
    }
    const char* numberLabels[] = {"vendor version     ", "category           ",
                                  "interface version  "};
    for (std::size_t i = 0; i < facts.identityNumbers.size(); ++i) {
        EXPECT_NE(out.find(numberLabels[i] + std::to_string(facts.identityNumbers[i])),
                  std::string::npos)
            << out;
    }
    for (const auto& text : facts.parameterTexts) {
        EXPECT_NE(out.find("\"" + text + "\""), std::string::npos) << text << "\n" << out;
    }
    for (const auto& name : facts.programNames) {
        EXPECT_NE(out.find("\"" + name + "\""), std::string::npos) << name << "\n" << out;
    }
}

// Besides the general comparison, this pins the parameter titles the real library must report.
TEST(HostInfo, ShowsWhatTheRealLibraryReports) {
    expectInfoMatchesLibrary(realPluginPath());
    const HostRun run = runHost({"info", realPluginPath()});
    EXPECT_NE(run.out.find("\"Mid\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"Side\""), std::string::npos) << run.out;
}

// fake_accumulator covers output the real library does not produce: an effect id shown with its
// four characters, a category name, a program list with the current one marked, and a product the
// library declines to give.
TEST(HostInfo, ShowsWhatAnotherLibraryReports) {
    expectInfoMatchesLibrary(fakePluginPath("fake_accumulator"));
    const HostRun run = runHost({"info", fakePluginPath("fake_accumulator")});
    EXPECT_NE(run.out.find("0x46616b65 'Fake'"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("(level-meter)"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("current  0 \"First\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("1  \"Second\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("product            (not given)"), std::string::npos) << run.out;
}

// For each fake library: the entry name info must report, and the effect id text that shows whose
// record was used.
struct EntryCase {
    const char* fake;
    const char* entry;
    const char* effectId;
};

// main first, then a longer name ending in PluginMain; info names the one used.
TEST(HostInfo, FindsTheEntryUnderMainOrALongerNameAndSaysWhichOne) {
    // fake_both_entries exports both names and info must report main, so main takes precedence
    // over the longer name.
    for (const EntryCase& entry : {EntryCase{"fake_long_entry", "FakeVendorPluginMain", "'Long'"},
                                   EntryCase{"fake_both_entries", "main", "'Main'"},
                                   EntryCase{"fake_accumulator", "main", "'Fake'"}}) {
        const HostRun run = runHost({"info", fakePluginPath(entry.fake)});
        EXPECT_EQ(run.exitCode, 0) << entry.fake << run.err;
        EXPECT_NE(run.out.find(std::string("entry              ") + entry.entry + "\n"),
                  std::string::npos)
            << run.out;
        // The effect id tells which entry's record was used when a library exports both.
        EXPECT_NE(run.out.find(entry.effectId), std::string::npos) << run.out;
    }
    // The output must equal the input sample for sample through fake_long_entry. This shows the
    // longer entry also serves the process command, not only info.
    ScratchDirectory scratch;
    const std::string input = scratch.file("in.wav");
    writeSound(input, {SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 2, testMaterial(700, 0.5f)});
    const HostRun processed =
        runHost({"process", fakePluginPath("fake_long_entry"), input, scratch.file("out.wav")});
    EXPECT_EQ(processed.exitCode, 0) << processed.err;
    EXPECT_EQ(readSound(scratch.file("out.wav")).samples, readSound(input).samples);
}

// When neither name is exported, the host exits with 1 and names both names it looked for.
TEST(HostInfo, NamesBothEntryNamesWhenNeitherIsExported) {
    const HostRun run = runHost({"info", fakePluginPath("fake_no_main")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("exports no function named main, nor one whose name ends in PluginMain"),
              std::string::npos)
        << run.err;
}

} // namespace
