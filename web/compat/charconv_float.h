// Floating-point std::from_chars for the web toolchain, whose C++ library (LLVM 14) has only the
// integer ones. Included in front of every web source; strtof/strtod under the same contract: no
// leading space or '+', `ptr` past the last character used, result_out_of_range on overflow.
#pragma once
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>

namespace std {

template <class T, T (*Parse)(const char*, char**)>
inline from_chars_result lumi_from_chars_float(const char* first, const char* last, T& value) {
    if (first == last || *first == ' ' || *first == '\t' || *first == '\n' || *first == '+')
        return {first, errc::invalid_argument};
    std::string copy(first, last);  // strto* reads to a terminator
    char* end = nullptr;
    errno = 0;
    T v = Parse(copy.c_str(), &end);
    if (end == copy.c_str()) return {first, errc::invalid_argument};
    const char* stop = first + (end - copy.c_str());
    if (errno == ERANGE) return {stop, errc::result_out_of_range};
    value = v;
    return {stop, errc()};
}

inline from_chars_result from_chars(const char* first, const char* last, float& value) {
    return lumi_from_chars_float<float, std::strtof>(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
    return lumi_from_chars_float<double, std::strtod>(first, last, value);
}

}  // namespace std
