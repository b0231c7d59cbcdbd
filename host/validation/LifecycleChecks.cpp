// Loading the library and creating, opening and closing instances, alone and in numbers.
#include "host/plugin/PluginInstance.h"
#include "host/plugin/PluginLibrary.h"
#include "host/validation/Check.h"

#include <algorithm>
#include <filesystem>
#include <malloc.h>
#include <memory>
#include <set>
#include <system_error>

namespace validation {

namespace {

constexpr int manyInstances = 100;
constexpr std::int32_t maxSensibleCount = 100000;

// The record fields that describe the effect and must read alike in every instance.
struct RecordFacts {
    std::int32_t programs;
    std::int32_t parameters;
    std::int32_t inputs;
    std::int32_t outputs;
    std::int32_t flags;
    std::int32_t effectId;
    std::int32_t effectVersion;

    explicit RecordFacts(const HostRecord& record)
        : programs(record.programCount), parameters(record.parameterCount),
          inputs(record.inputCount), outputs(record.outputCount), flags(record.capabilityFlags),
          effectId(record.effectId), effectVersion(record.effectVersion) {}

    bool operator==(const RecordFacts&) const = default;
};

void requireSaneRecord(const HostRecord& record) {
    const auto inRange = [](std::int32_t count) { return count >= 0 && count <= maxSensibleCount; };
    require(inRange(record.programCount),
            "program count " + std::to_string(record.programCount) + " out of range");
    require(inRange(record.parameterCount),
            "parameter count " + std::to_string(record.parameterCount) + " out of range");
    require(inRange(record.inputCount) && inRange(record.outputCount),
            "pin counts " + std::to_string(record.inputCount) + "/" +
                std::to_string(record.outputCount) + " out of range");
    require(record.accumulateEntry != nullptr ||
                ((record.capabilityFlags & flagOverwrite) != 0 && record.overwriteEntry != nullptr),
            "the record offers no processing entry");
    require((record.capabilityFlags & flagOverwrite) == 0 || record.overwriteEntry != nullptr,
            "the overwrite flag is set but the overwrite entry is missing");
}

// The library is loaded before a check starts; this one only confirms what the loader found.
void loadLibrary(CheckContext& context) {
    require(context.library.mainEntry() != nullptr, "the library has no entry function");
}

// The first instance of a freshly loaded library: its module-wide state starts here.
void coldStart(CheckContext& context) {
    PluginInstance plugin(context.library);
    requireSaneRecord(plugin.record());
}

void warmStart(CheckContext& context) {
    std::unique_ptr<RecordFacts> first;
    for (int round = 0; round < 3; ++round) {
        PluginInstance plugin(context.library);
        requireSaneRecord(plugin.record());
        const RecordFacts facts(plugin.record());
        if (!first) {
            first = std::make_unique<RecordFacts>(facts);
        }
        require(facts == *first, std::string("instance ")
                                     .append(std::to_string(round + 1))
                                     .append(" describes itself differently from the first"));
    }
}

void manyAtOnce(CheckContext& context) {
    std::vector<std::unique_ptr<PluginInstance>> instances;
    std::set<const HostRecord*> records;
    for (int count = 0; count < manyInstances; ++count) {
        instances.push_back(std::make_unique<PluginInstance>(context.library));
        records.insert(&instances.back()->record());
    }
    require(records.size() == instances.size(), std::to_string(manyInstances) +
                                                    " live instances share " +
                                                    std::to_string(records.size()) + " record(s)");
    // Closing in an order unrelated to creation finds instances that depend on each other.
    std::shuffle(instances.begin(), instances.end(), context.random);
    instances.clear();
}

// What the process holds: heap bytes in use and open file descriptors.
struct Holdings {
    std::int64_t heapBytes = 0;
    std::int64_t descriptors = 0;

    static Holdings now() {
        Holdings holdings;
        const struct mallinfo2 heap = mallinfo2();
        holdings.heapBytes = static_cast<std::int64_t>(heap.uordblks + heap.hblkhd);
        std::error_code error;
        for (auto entry = std::filesystem::directory_iterator("/proc/self/fd", error);
             !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
            ++holdings.descriptors;
        }
        return holdings;
    }
};

// What 100 instances opened and closed in a row may leave behind, all together: a cache filled
// once is allowed, a share of every instance is not.
constexpr std::int64_t allowedHeapGrowth = 4 << 20;
constexpr std::int64_t allowedDescriptorGrowth = 10;

void manyInSequence(CheckContext& context) {
    // The first instances may fill caches of the whole library, which stay by design.
    for (int count = 0; count < 3; ++count) {
        PluginInstance plugin(context.library);
    }
    const Holdings before = Holdings::now();
    for (int count = 0; count < manyInstances; ++count) {
        PluginInstance plugin(context.library);
        requireSaneRecord(plugin.record());
    }
    const Holdings after = Holdings::now();
    const std::int64_t heap = after.heapBytes - before.heapBytes;
    require(heap <= allowedHeapGrowth, std::to_string(manyInstances) +
                                           " instances opened and closed in a row left " +
                                           std::to_string(heap) + " bytes of memory allocated (" +
                                           std::to_string(heap / manyInstances) + " per instance)");
    const std::int64_t descriptors = after.descriptors - before.descriptors;
    require(descriptors <= allowedDescriptorGrowth,
            std::to_string(manyInstances) + " instances opened and closed in a row left " +
                std::to_string(descriptors) + " file descriptor(s) open");
}

} // namespace

std::vector<Check> lifecycleChecks() {
    return {
        {loadCheckName, loadLibrary},
        {"lifecycle.cold", coldStart},
        {"lifecycle.warm", warmStart},
        {"lifecycle.many-at-once", manyAtOnce},
        {"lifecycle.many-in-sequence", manyInSequence},
    };
}

} // namespace validation
