#pragma once
// The keypad codes, fixed once: which help message gives which room's code. The help bubbles write
// these codes into their messages and the keypads take their valid value from here, so the bubble
// that gives a code and the keypad that takes it can never disagree.
#include <string_view>

namespace lumi {

struct KeypadCode {
    int room;              // the keypad room
    int message;           // the HelpData message that gives the code
    std::string_view code; // digits as the keypad takes them (leading zeros kept)
};

inline constexpr KeypadCode KEYPAD_CODES[] = {
    {.room = 15, .message = 0, .code = "2748"},   {.room = 28, .message = 2, .code = "18125"},
    {.room = 59, .message = 7, .code = "396"},    {.room = 76, .message = 11, .code = "5820"},
    {.room = 81, .message = 12, .code = "417"},   {.room = 85, .message = 13, .code = "63952"},
    {.room = 87, .message = 14, .code = "1592"},  {.room = 90, .message = 15, .code = "8034"},
    {.room = 93, .message = 17, .code = "2671"},  {.room = 96, .message = 18, .code = "04815"},
};

// The code a message gives; empty when the message gives none.
constexpr std::string_view CodeOfMessage(int message) {
    for (const KeypadCode& c : KEYPAD_CODES)
        if (c.message == message) return c.code;
    return {};
}

}  // namespace lumi
