// A host of the plug-in as hosts on Linux are: it loads the built library by path (dlopen and
// main), answers its requests and records the automation and the gallery's reports it receives.
#pragma once

#include "effect/HostRecord.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct Automation {
    int index;
    float value;
};

// A request a host records touch automation from: 43 (the user takes hold of parameter index),
// 0 (automation) or 44 (the user lets go).
struct EditRequest {
    int request;
    int index;
    bool operator==(const EditRequest&) const = default;
};

// What a control of the gallery plug-in reported.
struct ControlReport {
    int tag;
    std::string text;
};

// The plug-in loaded by path with dlopen and opened through its main.
class PluginHost {
public:
    explicit PluginHost(const std::string& path);
    ~PluginHost();
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    bool loaded() const { return record != nullptr; }
    HostValue send(std::int32_t opcode, std::int32_t index = 0, HostValue value = 0,
                   void* data = nullptr, float opt = 0.0f);
    void changeParameter(int index, float value) {
        record->changeParameterEntry(record, index, value);
    }
    float parameter(int index) { return record->parameterValueEntry(record, index); }
    void process(int frames);
    // Closes the effect and unloads the library.
    void unload();

    std::vector<Automation> automation() const;
    // Requests 43, 0 and 44 in the order they came.
    std::vector<EditRequest> edits() const;
    void clearAutomation();
    std::vector<ControlReport> reports() const;
    // Each host idle request (3) calls the editor's idle back, as some hosts do.
    std::atomic<bool> idleFromIdleRequest{false};
    std::atomic<int> idleRequests{0};
    // Called with each automation request as it arrives.
    std::function<void(const Automation&)> onAutomation;

private:
    static HostValue BRISOLEN_CALL callback(HostRecord*, std::int32_t opcode, std::int32_t index,
                                            HostValue value, void* data, float opt);
    void* library = nullptr;
    HostRecord* record = nullptr;
    mutable std::mutex mutex;
    std::vector<Automation> log;
    std::vector<EditRequest> editLog;
    std::vector<ControlReport> reportLog;
};
