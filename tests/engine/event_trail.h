#pragma once
// A trail of what test components report ("Box.OnEnable", "Button.click"), read back as one string.
#include <string>
#include <vector>

namespace lumi::test {

inline std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}

inline std::string Joined() {
    std::string out;
    for (auto& e : Events()) out += (out.empty() ? "" : " ") + e;
    return out;
}

}  // namespace lumi::test
