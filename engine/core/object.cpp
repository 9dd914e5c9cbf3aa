/*
 * Keeps the table that turns a handle into a live object or null. The constructor takes a freed
 * slot or appends one, the destructor empties it and raises its generation, and Resolve accepts a
 * handle only while both generations agree.
 */
#include "engine/core/object.h"

#include <cxxabi.h>

#include <memory>
#include <vector>

namespace lumi {

namespace {
struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};
// Main thread only, like everything that touches objects. Never freed: objects held by other statics
// (cached templates) may outlive any ordinary static at exit.
std::vector<Slot>& Slots() {
    // Starts with one unused entry, so index 0 can mean null.
    static auto* slots = new std::vector<Slot>(1);
    return *slots;
}
std::vector<uint32_t>& FreeSlots() {
    static auto* free = new std::vector<uint32_t>();
    return *free;
}
}  // namespace

Object::Object() {
    auto& slots = Slots();
    auto& free = FreeSlots();
    uint32_t index;
    if (!free.empty()) {
        index = free.back();
        free.pop_back();
    } else {
        index = static_cast<uint32_t>(slots.size());
        slots.push_back({});
    }
    slots[index].object = this;
    handle_ = {index, slots[index].generation};
}

Object::~Object() {
    auto& slot = Slots()[handle_.index];
    slot.object = nullptr;
    // A handle {3, 1} stops matching once slot 3 moves to generation 2, even after a new object
    // reuses the slot.
    ++slot.generation;
    FreeSlots().push_back(handle_.index);
}

Object* Object::Resolve(Handle h) {
    if (h.index == 0) return nullptr;
    auto& slots = Slots();
    if (h.index >= slots.size()) return nullptr;
    const Slot& s = slots[h.index];
    return s.generation == h.generation ? s.object : nullptr;
}

void ThrowNullRef(const char* typeName) {
    int status = 0;
    // The demangled name is allocated with malloc, hence std::free.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(typeName, nullptr, nullptr, &status),
                                                     std::free);
    throw NullRefError(std::string("null reference: the ") + (status == 0 ? demangled.get() : typeName) +
                       " this Ref pointed at is missing or was destroyed");
}

}  // namespace lumi
