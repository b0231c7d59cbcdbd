/*
 * Loads a plug-in library with dlopen, calls its main with the static callback to get the effect's
 * record, and opens it with a fixed sample rate, block size and audio switched on. The plug-in's
 * requests all arrive at the one static callback, which finds the owning PluginHost in a
 * process-wide list by record and appends to that host's logs under its mutex. The accessors
 * return copies of the logs taken under the same mutex, so they can be read from another thread
 * while requests keep arriving.
 */
#include "PluginHost.h"

#include "GalleryReport.h"

#include "effect/Opcodes.h"

#include <dlfcn.h>

#include <algorithm>
#include <vector>

namespace {

// Under the sanitizers the library stays mapped after dlclose, so that the leak checker can still
// name the library's frames in whatever it reports; the unload tests (tests/unload) unload it for
// real.
#if defined(__SANITIZE_ADDRESS__)
constexpr int loadFlags = RTLD_NODELETE;
#else
constexpr int loadFlags = 0;
#endif

// Hosts by record; the version request comes before there is a record.
std::mutex hostsMutex;
// Guarded by hostsMutex, since plug-ins may call back from several threads while hosts are being
// added or removed.
std::vector<PluginHost*> hosts;

} // namespace

// On a failed load or a missing main, record stays null and loaded() reports false; nothing is
// sent then.
PluginHost::PluginHost(const std::string& path) {
    library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | loadFlags);
    if (!library) {
        return;
    }
    auto entry = reinterpret_cast<MainEntry>(dlsym(library, "main"));
    // The host is listed only after main returns, because the record it is matched by exists only
    // then; requests made inside main find no host.
    record = entry ? entry(&PluginHost::callback) : nullptr;
    if (record) {
        std::lock_guard lock(hostsMutex);
        hosts.push_back(this);
    }
    if (record) {
        // Sent in this order: open first, then 44100 Hz, 512-frame blocks, and audio on last, once
        // the effect knows its rates.
        send(opcodes::open);
        send(opcodes::sampleRate, 0, 0, nullptr, 44100.0f);
        send(opcodes::blockSize, 0, 512);
        send(opcodes::audioSwitch, 0, 1);
    }
}

PluginHost::~PluginHost() {
    unload();
}

void PluginHost::unload() {
    {
        // Other instances' requests may be looking for their host meanwhile.
        std::lock_guard lock(hostsMutex);
        // Removed first, so that no request arriving during close finds a host that is being torn
        // down.
        hosts.erase(std::remove(hosts.begin(), hosts.end(), this), hosts.end());
    }
    if (record) {
        send(opcodes::audioSwitch, 0, 0);
        record->opcodeEntry(record, opcodes::close, 0, 0, nullptr, 0.0f);
        // Clearing the record lets the destructor call unload again after an explicit unload
        // without closing twice.
        record = nullptr;
    }
    if (library) {
        dlclose(library);
        library = nullptr;
    }
}

HostValue PluginHost::send(std::int32_t opcode, std::int32_t index, HostValue value, void* data,
                           float opt) {
    // Assumes a loaded host; record is used without a check.
    return record->opcodeEntry(record, opcode, index, value, data, opt);
}

void PluginHost::process(int frames) {
    const auto count = static_cast<std::size_t>(frames);
    // Inputs hold constant levels, 0.5 left and 0.25 right, so any output depends only on the
    // effect's processing.
    std::vector<float> left(count, 0.5f), right(count, 0.25f);
    std::vector<float> outLeft(count), outRight(count);
    float* inputs[] = {left.data(), right.data()};
    float* outputs[] = {outLeft.data(), outRight.data()};
    record->accumulateEntry(record, inputs, outputs, frames);
}

std::vector<Automation> PluginHost::automation() const {
    std::lock_guard lock(mutex);
    return log;
}

std::vector<EditRequest> PluginHost::edits() const {
    std::lock_guard lock(mutex);
    return editLog;
}

std::vector<ControlReport> PluginHost::reports() const {
    std::lock_guard lock(mutex);
    return reportLog;
}

void PluginHost::clearAutomation() {
    std::lock_guard lock(mutex);
    log.clear();
    editLog.clear();
}

HostValue BRISOLEN_CALL PluginHost::callback(HostRecord* record, std::int32_t opcode,
                                             std::int32_t index, HostValue, void* data, float opt) {
    // A null record (the version request made before main returns) matches no host, so only
    // hostVersion gets a real answer then.
    PluginHost* host = nullptr;
    {
        std::lock_guard lock(hostsMutex);
        for (PluginHost* candidate : hosts) {
            if (record && candidate->record == record) {
                host = candidate;
            }
        }
    }
    switch (opcode) {
    case requests::hostVersion:
        return 2400;
    case requests::automate:
        if (host) {
            {
                std::lock_guard lock(host->mutex);
                host->log.push_back({index, opt});
                // Automation also enters the edit log, so edits() shows it in order between the
                // take-hold and let-go requests.
                host->editLog.push_back({opcode, index});
            }
            // The hook runs outside the host's mutex, so it may call automation() without
            // deadlocking.
            if (host->onAutomation) {
                host->onAutomation({index, opt});
            }
        }
        return 0;
    case requests::beginEdit:
    case requests::endEdit:
        if (host) {
            std::lock_guard lock(host->mutex);
            host->editLog.push_back({opcode, index});
        }
        return 0;
    case galleryReport:
        if (host) {
            std::lock_guard lock(host->mutex);
            // A null text is recorded as an empty string.
            host->reportLog.push_back({index, data ? static_cast<const char*>(data) : ""});
        }
        return 0;
    case requests::idle:
        if (host) {
            ++host->idleRequests;
            if (host->idleFromIdleRequest && record) {
                // Calls straight back into the plug-in from inside its own request, on whatever
                // thread made it.
                record->opcodeEntry(record, opcodes::editorIdle, 0, 0, nullptr, 0.0f);
            }
        }
        return 0;
    default:
        return 0;
    }
}
