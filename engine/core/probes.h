#pragma once
// Named read-outs and finders that the game registers for tools (the play-script driver's conditions
// such as "door" or "room", and finders such as the keypad key for a character). The engine knows
// nothing of what they mean.
#include <functional>
#include <map>
#include <string>

namespace lumi {

class GameObject;

class Probes {
public:
    using Reader = std::function<std::string()>;
    using Finder = std::function<GameObject*(const std::string& argument)>;
    static void SetReader(const std::string& name, Reader r) { Readers()[name] = std::move(r); }
    static void SetFinder(const std::string& name, Finder f) { Finders()[name] = std::move(f); }
    static const Reader* GetReader(const std::string& name) {
        auto it = Readers().find(name);
        return it == Readers().end() ? nullptr : &it->second;
    }
    static const Finder* GetFinder(const std::string& name) {
        auto it = Finders().find(name);
        return it == Finders().end() ? nullptr : &it->second;
    }

private:
    static std::map<std::string, Reader>& Readers() {
        static std::map<std::string, Reader> r;
        return r;
    }
    static std::map<std::string, Finder>& Finders() {
        static std::map<std::string, Finder> f;
        return f;
    }
};

}  // namespace lumi
