#pragma once
// Objects and the handles that point at them.
//
// Every GameObject and Component gets a slot in one handle table. A Ref<T> holds (slot, generation);
// when its target is destroyed the slot's generation moves on, so the Ref reads as null. Dereferencing
// a null Ref throws NullRefError (a clear message, never undefined behaviour).
#include <cstdint>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <type_traits>
#include <cstddef>

namespace lumi {

struct Handle {
    uint32_t index = 0;  // 0 is never a live slot
    uint32_t generation = 0;
    bool operator==(const Handle&) const = default;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    Handle GetHandle() const { return handle_; }

    // The live object behind a handle, or nullptr.
    static Object* Resolve(Handle h);

private:
    Handle handle_;
};

class NullRefError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

[[noreturn]] void ThrowNullRef(const char* typeName);

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : handle_(target ? target->GetHandle() : Handle{}) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    T* Get() const { return static_cast<T*>(Object::Resolve(handle_)); }
    T* operator->() const { return Checked(); }
    T& operator*() const { return *Checked(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const T* p) const { return Get() == p; }

private:
    T* Checked() const {
        T* p = Get();
        if (!p) ThrowNullRef(typeid(T).name());
        return p;
    }
    Handle handle_;
};

}  // namespace lumi
