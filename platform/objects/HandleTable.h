// Table of the layer's objects, reached through typed, generational handle values.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace win32layer {

enum class ObjectKind : std::uint8_t {
    none = 0,
    deviceContext = 1,
    bitmap = 2,
    pen = 3,
    brush = 4,
    font = 5,
    window = 6,
    cursor = 7,
    menu = 8,
};

class LayerObject {
public:
    explicit LayerObject(ObjectKind kind) : objectKind(kind) {}
    virtual ~LayerObject() = default;
    LayerObject(const LayerObject&) = delete;
    LayerObject& operator=(const LayerObject&) = delete;

    ObjectKind kind() const { return objectKind; }
    // Stock objects live as long as the layer and are never counted as leaks.
    bool stock = false;
    // How many device contexts hold this object selected; such an object cannot be deleted.
    int selectedCount = 0;

private:
    ObjectKind objectKind;
};

// A handle packs the object's kind, a generation and a slot index into its low 32 bits; on 64-bit
// systems the high half carries a tag of this table, so that a handle from another table or an
// arbitrary pointer is rejected. A slot's generation changes whenever its object dies, so a stale
// handle never reaches the object that reuses the slot.
class HandleTable {
public:
    explicit HandleTable(std::uint32_t tag);

    // A tag from the address of something that each copy of the layer has once, so that the
    // tables of two copies in one process get different tags, on 32-bit systems as on 64-bit ones.
    static std::uint32_t tagFor(std::uintptr_t address);

    // Returns 0 when the table is full.
    std::uintptr_t insert(std::unique_ptr<LayerObject> object);
    LayerObject* find(std::uintptr_t handle) const;
    LayerObject* find(std::uintptr_t handle, ObjectKind kind) const;
    template <typename T> T* get(std::uintptr_t handle) const {
        return static_cast<T*>(find(handle, T::objectKind));
    }
    // Takes the object out of the table; the caller lets it die.
    std::unique_ptr<LayerObject> remove(std::uintptr_t handle);

    std::size_t liveCount(ObjectKind kind) const;

    template <typename F> void forEach(ObjectKind kind, F&& visit) const {
        for (std::size_t i = 0; i < slots.size(); ++i) {
            if (slots[i].object && slots[i].object->kind() == kind) {
                visit(handleOf(i), *slots[i].object);
            }
        }
    }

private:
    struct Slot {
        std::uint16_t generation = 1;
        std::unique_ptr<LayerObject> object;
    };
    static constexpr std::size_t maxSlots = 0x10000;
    static constexpr std::uint16_t generationMask = 0x0FFF;

    bool decode(std::uintptr_t handle, std::size_t& index) const;
    std::uintptr_t handleOf(std::size_t index) const;

    std::uint32_t tag;
    std::vector<Slot> slots;
    std::vector<std::uint32_t> freeSlots;
    std::size_t nextFree = 0;
};

} // namespace win32layer
