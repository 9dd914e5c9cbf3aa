#include "game/core/Progress.h"

#include <cstdio>

#include "engine/settings/prefs.h"

namespace lumi::progress {

std::string RoomDigits(int room) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%03d", room);
    return buf;
}

std::string RoomStateKey(int room) { return "Room" + RoomDigits(room) + "State"; }
std::string RoomTipKey(int room) { return "Room" + RoomDigits(room) + "TipStatus"; }
std::string RoomHelpKey(int room) { return "Room" + RoomDigits(room) + "HelpStatus"; }
std::string DoorPath(int room) { return "Doors/Door" + RoomDigits(room); }

void RepairAndSeed() {
    // Room 35 stays unlocked only while room 34 is.
    if (Prefs::GetInt(RoomStateKey(34), 0) == 0) Prefs::SetInt(RoomStateKey(35), 0);
    Prefs::SetInt(RoomStateKey(1), 1);
    if (Prefs::GetInt(COINS, -1) == -1) Prefs::SetInt(COINS, 60);
    Prefs::Save();
}

void UnlockAfter(int room) {
    if (Prefs::GetInt(LAST_OPENED_ROOM, 1) <= room) Prefs::SetInt(LAST_OPENED_ROOM, room + 1);
    Prefs::SetInt(RoomStateKey(room + 1), 1);
    Prefs::Save();
}

}  // namespace lumi::progress
