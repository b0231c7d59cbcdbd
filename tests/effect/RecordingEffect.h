// An effect whose operations record their calls, to check how opcodes map onto operations.
#pragma once

#include "effect/ExtendedEffect.h"

#include <string>

// Each overridden operation appends its name and arguments to calls, so one string comparison
// checks which operations a dispatch reached, in what order and with what values. selectProgram,
// changeSampleRate and changeBlockSize also call the base, so the state they change still moves.
// The copy operations also write "x" into the given text.
class RecordingEffect : public ExtendedEffect {
public:
    // Three programs and two parameters unless a test asks otherwise; both go straight to the base
    // constructor.
    explicit RecordingEffect(HostCallback callback = nullptr, std::int32_t programs = 3,
                             std::int32_t parameters = 2)
        : ExtendedEffect(callback, programs, parameters) {}

    // Starts empty; entries are joined by ';', e.g. "onOpen;selectProgram(2)".
    std::string calls;
    float meter = 0.0f;
    // Returned as the size by both saveStateBlob and loadStateBlob, whatever size was passed in.
    std::int32_t stateSize = 0;

    void processAccumulate(float**, float**, std::int32_t frames) override {
        log("processAccumulate(" + std::to_string(frames) + ")");
    }
    void onOpen() override { log("onOpen"); }
    void onClose() override { log("onClose"); }
    void selectProgram(std::int32_t program) override {
        log("selectProgram(" + std::to_string(program) + ")");
        ExtendedEffect::selectProgram(program);
    }
    void renameProgram(char* text) override { log("renameProgram(" + std::string(text) + ")"); }
    void copyProgramName(char* text) override { write("copyProgramName", text); }
    void copyParameterUnit(std::int32_t index, char* text) override {
        write("copyParameterUnit(" + std::to_string(index) + ")", text);
    }
    void copyParameterText(std::int32_t index, char* text) override {
        write("copyParameterText(" + std::to_string(index) + ")", text);
    }
    void copyParameterTitle(std::int32_t index, char* text) override {
        write("copyParameterTitle(" + std::to_string(index) + ")", text);
    }
    float meterValue() override { return meter; }
    // Points *data at the effect itself and reports stateSize as its length; the log names the
    // kind, e.g. "saveStateBlob(bank)".
    std::int32_t saveStateBlob(void** data, bool isPreset) override {
        *data = this;
        log(std::string("saveStateBlob(") + (isPreset ? "preset" : "bank") + ")");
        return stateSize;
    }
    std::int32_t loadStateBlob(void*, std::int32_t size, bool isPreset) override {
        log("loadStateBlob(" + std::to_string(size) + (isPreset ? ",preset)" : ",bank)"));
        return stateSize;
    }
    void changeSampleRate(float rate) override {
        // The rate is logged with its fraction dropped: 44100.7 becomes "changeSampleRate(44100)".
        log("changeSampleRate(" + std::to_string(static_cast<int>(rate)) + ")");
        ExtendedEffect::changeSampleRate(rate);
    }
    void changeBlockSize(std::int32_t size) override {
        log("changeBlockSize(" + std::to_string(size) + ")");
        ExtendedEffect::changeBlockSize(size);
    }
    void onStop() override { log("onStop"); }
    void onStart() override { log("onStart"); }
    void onInputConnection(std::int32_t index, bool connected) override {
        // std::to_string of a bool prints 1 or 0, so connecting input 2 logs
        // "onInputConnection(2,1)".
        log("onInputConnection(" + std::to_string(index) + "," + std::to_string(connected) + ")");
    }
    void onOutputConnection(std::int32_t index, bool connected) override {
        log("onOutputConnection(" + std::to_string(index) + "," + std::to_string(connected) + ")");
    }
    bool programNameAt(std::int32_t category, std::int32_t index, char* text) override {
        write("programNameAt(" + std::to_string(category) + "," + std::to_string(index) + ")",
              text);
        return true;
    }
    HostValue handleVendorRequest(std::int32_t index, HostValue value, void*, float opt) override {
        log("handleVendorRequest(" + std::to_string(index) + "," + std::to_string(value) + "," +
            std::to_string(static_cast<int>(opt)) + ")");
        // A fixed result, so a test can match what the dispatch returns.
        return 77;
    }
    bool moveView(std::int32_t x, std::int32_t y) override {
        log("moveView(" + std::to_string(x) + "," + std::to_string(y) + ")");
        return true;
    }

    // Expose the protected state the dispatcher changes.
    std::int32_t programIndex() const { return currentProgramIndex; }

private:
    // The separator goes only between entries, never before the first.
    void log(const std::string& call) {
        if (!calls.empty()) {
            calls += ";";
        }
        calls += call;
    }
    // Logs the call, then overwrites the buffer with the one-character text "x", so the buffer
    // must hold at least two chars.
    void write(const std::string& call, char* text) {
        log(call);
        text[0] = 'x';
        text[1] = '\0';
    }
};
