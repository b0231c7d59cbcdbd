/*
 * Stores the layer's objects in slots and hands out handles that pack the kind, generation and
 * slot index, with the table's tag in the high half on 64-bit builds. insert fills a reused or new
 * slot and builds its handle with handleOf. find and remove go through decode, which rejects any
 * handle whose tag, index, generation or kind does not match a live slot. remove bumps the slot's
 * generation before queueing it, so old handles stop matching before the slot is reused.
 */
#include "platform/objects/HandleTable.h"

namespace win32layer {

// The low bit is forced on, so the tag is never zero.
HandleTable::HandleTable(std::uint32_t tag) : tag(tag | 1u) {}

std::uint32_t HandleTable::tagFor(std::uintptr_t address) {
    // Widened first: a 32-bit address has no bits above 32 to fold in, and shifting it by 36 in
    // its own width would be undefined (x86 shifts by 36 % 32 = 4, which cancels the low part).
    const auto wide = static_cast<std::uint64_t>(address);
    // Folds bits 4 and up of the address into 32 bits by combining two shifted copies.
    return static_cast<std::uint32_t>((wide >> 4) ^ (wide >> 36) ^ 0x5B150000u);
}

std::uintptr_t HandleTable::handleOf(std::size_t index) const {
    const Slot& slot = slots[index];
    // Kind is in bits 28-31, the 12-bit generation in bits 16-27 and the index in bits 0-15; kind
    // 6, generation 3 and index 5 give 0x60030005.
    const std::uint32_t low = (static_cast<std::uint32_t>(slot.object->kind()) << 28) |
                              (static_cast<std::uint32_t>(slot.generation & generationMask) << 16) |
                              static_cast<std::uint32_t>(index);
    if constexpr (sizeof(std::uintptr_t) > 4) {
        return (static_cast<std::uintptr_t>(tag) << 32) | low;
    }
    return low;
}

bool HandleTable::decode(std::uintptr_t handle, std::size_t& index) const {
    if constexpr (sizeof(std::uintptr_t) > 4) {
        // A handle from another table fails here, before any slot is read.
        if (static_cast<std::uint32_t>(static_cast<std::uint64_t>(handle) >> 32) != tag) {
            return false;
        }
    }
    const auto low = static_cast<std::uint32_t>(handle);
    index = low & 0xFFFF;
    if (index >= slots.size()) {
        return false;
    }
    const Slot& slot = slots[index];
    // An empty slot belongs to a removed object, so its handle is stale.
    if (!slot.object) {
        return false;
    }
    const auto generation = static_cast<std::uint16_t>((low >> 16) & generationMask);
    const auto kind = static_cast<ObjectKind>(low >> 28);
    return generation == (slot.generation & generationMask) && kind == slot.object->kind();
}

std::uintptr_t HandleTable::insert(std::unique_ptr<LayerObject> object) {
    std::size_t index;
    // Free slots are reused oldest first, so a slot's generation wraps as late as possible.
    if (nextFree < freeSlots.size()) {
        index = freeSlots[nextFree++];
        // Consumed entries are dropped only once there are more than 1024 of them and they make up
        // over half the queue (for example 1025 of 2000), so the erase cost is spread over many
        // inserts.
        if (nextFree > 1024 && nextFree * 2 > freeSlots.size()) {
            freeSlots.erase(freeSlots.begin(), freeSlots.begin() + nextFree);
            nextFree = 0;
        }
    } else if (slots.size() < maxSlots) {
        index = slots.size();
        slots.emplace_back();
    } else {
        // The generation field is never 0, so no valid handle is 0, and 0 is left free to signal
        // failure.
        return 0;
    }
    slots[index].object = std::move(object);
    return handleOf(index);
}

LayerObject* HandleTable::find(std::uintptr_t handle) const {
    std::size_t index;
    return decode(handle, index) ? slots[index].object.get() : nullptr;
}

LayerObject* HandleTable::find(std::uintptr_t handle, ObjectKind kind) const {
    LayerObject* object = find(handle);
    return object && object->kind() == kind ? object : nullptr;
}

std::unique_ptr<LayerObject> HandleTable::remove(std::uintptr_t handle) {
    std::size_t index;
    if (!decode(handle, index)) {
        return nullptr;
    }
    Slot& slot = slots[index];
    std::unique_ptr<LayerObject> object = std::move(slot.object);
    // Generation 0x0FFF plus one masks to 0 and restarts at 1, keeping the field non-zero.
    slot.generation = static_cast<std::uint16_t>(slot.generation + 1);
    if ((slot.generation & generationMask) == 0) {
        slot.generation = 1;
    }
    // Freed slots are appended at the back while insert takes from nextFree, so slots are reused
    // in the order they were freed.
    freeSlots.push_back(static_cast<std::uint32_t>(index));
    return object;
}

std::size_t HandleTable::liveCount(ObjectKind kind) const {
    std::size_t count = 0;
    for (const Slot& slot : slots) {
        // Stock objects are skipped, so only objects the program created and has not deleted are
        // counted.
        if (slot.object && slot.object->kind() == kind && !slot.object->stock) {
            ++count;
        }
    }
    return count;
}

} // namespace win32layer
