// The record and the opcodes of the library as a host meets them through the real loader.
#include "Check.h"
#include "PluginLibrary.h"

#include "effect/EditorBase.h"
#include "effect/Opcodes.h"
#include "support/RecordFacts.h"
#include "support/RecordingHost.h"
#include "support/SendOpcode.h"

#include <cstring>
#include <string>

namespace {

using testhost::PluginLibrary;

// The version that newInstance makes the host report; HostAnsweringVersionZeroGetsNothing shows
// that main returns no record when the host answers zero.
constexpr HostValue hostVersion = 2400;

// Returns the record from main called by name through the recording host, or null if main refuses;
// the caller closes each record with opcodes::close.
HostRecord* newInstance(RecordingHost& host) {
    // The answer has to be set before the call, because main asks the host for its version while
    // it runs.
    host.answerWith(requests::hostVersion, hostVersion);
    return PluginLibrary::instance().mainByName()(RecordingHost::callback());
}

// Ordinal one must be the same function as the named main, ordinal two must not exist, and
// internal names must stay hidden.
TEST_CASE(LibraryExportsMainByNameAndOrdinalOne) {
    const PluginLibrary& library = PluginLibrary::instance();
    REQUIRE(library.handle() != nullptr);
    CHECK(library.mainByName() != nullptr);
    CHECK_EQ(reinterpret_cast<void*>(library.mainByOrdinal()),
             reinterpret_cast<void*>(library.mainByName()));
    CHECK(GetProcAddress(library.handle(), MAKEINTRESOURCEA(2)) == nullptr);
    for (const char* hidden :
         {"pluginMain", "createEffect", "moduleHandle", "outOfMemory", "DllMain"}) {
        CHECK(GetProcAddress(library.handle(), hidden) == nullptr, hidden);
    }
}

// No answer is set here, so the version query gets zero and main gives no record.
TEST_CASE(HostAnsweringVersionZeroGetsNothing) {
    REQUIRE(PluginLibrary::instance().mainByName() != nullptr);
    RecordingHost host;
    CHECK(PluginLibrary::instance().mainByName()(RecordingHost::callback()) == nullptr);
    // With a null callback main has no way to ask, so this call adds no request to the host's log.
    CHECK(PluginLibrary::instance().mainByName()(nullptr) == nullptr);
    const auto queries = host.requestsWithOpcode(requests::hostVersion);
    // Exactly one query comes from the first call. The null-callback call could not reach the
    // host.
    REQUIRE(queries.size() == 1u);
    // No instance exists yet while main asks for the version, so the request carries a null
    // record.
    CHECK(queries[0].record == nullptr, "the version query in main carries no record");
}

// Main through ordinal one must yield a record whose fixed fields match the facts table field by
// field.
TEST_CASE(FreshInstanceShowsItsRecord) {
    REQUIRE(PluginLibrary::instance().mainByOrdinal() != nullptr);
    RecordingHost host;
    host.answerWith(requests::hostVersion, hostVersion);
    HostRecord* r = PluginLibrary::instance().mainByOrdinal()(RecordingHost::callback());
    REQUIRE(r != nullptr);
    CHECK_EQ(r->signature, recordfacts::signature);
    CHECK_EQ(r->programCount, recordfacts::programCount);
    CHECK_EQ(r->parameterCount, recordfacts::parameterCount);
    CHECK_EQ(r->inputCount, recordfacts::inputCount);
    CHECK_EQ(r->outputCount, recordfacts::outputCount);
    CHECK_EQ(r->capabilityFlags, recordfacts::capabilityFlags);
    CHECK_EQ(r->inOutRatio, recordfacts::inOutRatio);
    CHECK_EQ(r->effectId, recordfacts::effectId);
    CHECK_EQ(r->effectVersion, recordfacts::effectVersion);
    CHECK_EQ(r->reserved1, HostValue{0});
    CHECK_EQ(r->reserved2, HostValue{0});
    CHECK_EQ(r->latency, 0);
    CHECK(r->hostData == nullptr);
    CHECK(r->owner != nullptr);
    CHECK(r->opcodeEntry != nullptr && r->accumulateEntry != nullptr &&
          r->overwriteEntry != nullptr && r->changeParameterEntry != nullptr &&
          r->parameterValueEntry != nullptr);
    // Every spare byte must be zero. The count of nonzero bytes shows how many differ.
    int nonZeroSpare = 0;
    for (unsigned char byte : r->spare) {
        nonZeroSpare += byte != 0 ? 1 : 0;
    }
    CHECK_EQ(nonZeroSpare, 0);
    // Both parameters 0 and 1 start at the facts' default before any change.
    CHECK_EQ(r->parameterValueEntry(r, 0), recordfacts::defaultParameterValue);
    CHECK_EQ(r->parameterValueEntry(r, 1), recordfacts::defaultParameterValue);
    // Close answers 1 and ends the instance, which is why every test closes each record it opens.
    CHECK_EQ(sendOpcode(r, opcodes::close), HostValue{1}, "close answers 1");
}

// Two records from the same host must not share an owner or parameter storage.
TEST_CASE(InstancesAreIndependent) {
    RecordingHost host;
    HostRecord* first = newInstance(host);
    HostRecord* second = newInstance(host);
    REQUIRE(first != nullptr && second != nullptr);
    CHECK(first != second);
    CHECK(first->owner != second->owner);
    first->changeParameterEntry(first, 0, 0.1f);
    CHECK_EQ(first->parameterValueEntry(first, 0), 0.1f);
    // The second instance keeps its untouched value of 0.9 after the first one is changed to 0.1.
    CHECK_EQ(second->parameterValueEntry(second, 0), 0.9f);
    CHECK_EQ(sendOpcode(first, opcodes::close), HostValue{1});
    // Closing the first instance must not disturb the second one.
    CHECK_EQ(second->parameterValueEntry(second, 0), 0.9f);
    CHECK_EQ(sendOpcode(second, opcodes::close), HostValue{1});
}

TEST_CASE(OpcodesAnswerAsTheFactsSay) {
    // Each row of the table runs on a fresh instance, so state left by one opcode cannot affect
    // the next row.
    for (const recordfacts::OpcodeAnswer& c : recordfacts::opcodeAnswers) {
        RecordingHost host;
        HostRecord* r = newInstance(host);
        REQUIRE(r != nullptr);
        char text[64];
        // The buffer is filled beforehand with the row's text or the untouched text, so an opcode
        // that must not write can be caught. Every string must fit in 64 bytes.
        std::strcpy(text, c.dataText != nullptr ? c.dataText : recordfacts::untouchedText);
        CHECK_EQ(sendOpcode(r, c.opcode, c.index, c.value, text), c.answer, c.what);
        // Rows with no expected text check only the answer.
        if (c.text != nullptr) {
            CHECK_TEXT(text, c.text, c.what);
        }
        CHECK_EQ(sendOpcode(r, opcodes::close), HostValue{1});
    }
}

TEST_CASE(ProgramRenamingShowsTheNamesTheFactsSay) {
    RecordingHost host;
    HostRecord* r = newInstance(host);
    REQUIRE(r != nullptr);
    // All renames act on one instance in order. Each rename is read straight back and compared
    // with what the facts say is shown.
    for (const recordfacts::ProgramName& c : recordfacts::programNames) {
        char name[64];
        std::strcpy(name, c.given);
        sendOpcode(r, opcodes::renameProgram, 0, 0, name);
        // The buffer starts empty, so if programName writes nothing the text reads as empty and
        // fails the check.
        char shown[64] = "";
        sendOpcode(r, opcodes::programName, 0, 0, shown);
        CHECK_TEXT(shown, c.shown, c.given);
    }
    CHECK_EQ(sendOpcode(r, opcodes::close), HostValue{1});
}

TEST_CASE(EditorRectangleIsTheBackgroundsSize) {
    RecordingHost host;
    HostRecord* r = newInstance(host);
    REQUIRE(r != nullptr);
    // The pointer starts null so that REQUIRE catches an editorRect that answers 1 without writing
    // one.
    EditorRect* rect = nullptr;
    // The opcode writes a pointer to the library's own rectangle into rect. Its fields are read
    // before close ends the instance.
    CHECK_EQ(sendOpcode(r, opcodes::editorRect, 0, 0, &rect), HostValue{1});
    REQUIRE(rect != nullptr);
    CHECK_EQ(rect->top, recordfacts::editorTop);
    CHECK_EQ(rect->left, recordfacts::editorLeft);
    CHECK_EQ(rect->bottom, recordfacts::editorBottom);
    CHECK_EQ(rect->right, recordfacts::editorRight);
    CHECK_EQ(sendOpcode(r, opcodes::close), HostValue{1});
}

TEST_CASE(ProgramSelectionRestoresTheProgramValues) {
    RecordingHost host;
    HostRecord* r = newInstance(host);
    REQUIRE(r != nullptr);
    // Program selection goes through the same parameter path as a host change.
    r->changeParameterEntry(r, 1, 0.2f);
    // The program is selected with index and value zero.
    sendOpcode(r, opcodes::selectProgram, 0, 0);
    CHECK_EQ(r->parameterValueEntry(r, 1), 0.9f, "selecting the program restores its values");
    // Neither the direct change nor the restore may send an automate request to the host.
    CHECK(host.requestsWithOpcode(requests::automate).empty(),
          "host changes are not reported back");
    CHECK_EQ(sendOpcode(r, opcodes::close), HostValue{1});
}

} // namespace
