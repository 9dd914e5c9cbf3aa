#include "game/core/Progress.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "engine/core/log.h"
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

namespace {

// The highest room the player may enter; room 1 always.
int HighestUnlockedRoom() {
    for (int room = LAST_ROOM; room > 1; --room)
        if (Prefs::GetInt(RoomStateKey(room), 0) == 1) return room;
    return 1;
}

// Out-of-range values become the nearest value play could have stored. A room reached above the last
// room becomes the highest room unlocked, so Continue opens a room the player may enter.
std::string RepairRanges() {
    std::string fixed;
    auto repair = [&](const std::string& key, int lo, int hi) {
        if (!Prefs::HasKey(key)) return;
        int was = Prefs::GetInt(key);
        int now = std::clamp(was, lo, hi);
        if (now == was) return;
        Prefs::SetInt(key, now);
        fixed += (fixed.empty() ? "" : ", ") + key + " " + std::to_string(was) + " -> " + std::to_string(now);
    };
    for (int room = 1; room <= LAST_ROOM; ++room) repair(RoomStateKey(room), 0, 1);
    repair(LAST_OPENED_ROOM, 1, Prefs::GetInt(LAST_OPENED_ROOM, 1) > LAST_ROOM ? HighestUnlockedRoom() : LAST_ROOM);
    // -1 is the "missing" mark that the seeding below turns into the first-start coins.
    if (Prefs::GetInt(COINS, 0) < -1) repair(COINS, 0, INT_MAX);
    return fixed;
}

}  // namespace

long Measure(const std::map<std::string, int>& stored) {
    auto at = [&](const std::string& key, int def) {
        auto it = stored.find(key);
        return it == stored.end() ? def : it->second;
    };
    long unlocked = 0;
    for (int room = 1; room <= LAST_ROOM; ++room)
        unlocked += (at(RoomStateKey(room), 0) == 1) + (at(RoomHelpKey(room), 0) == 1);
    return std::clamp(at(LAST_OPENED_ROOM, 1), 1, LAST_ROOM) * 1000L + unlocked;
}

void RepairAndSeed() {
    std::string fixed = RepairRanges();
    if (!fixed.empty()) LogWarning("stored progress repaired: " + fixed);
    // Room 35 stays unlocked only while room 34 is.
    if (Prefs::GetInt(RoomStateKey(34), 0) == 0) Prefs::SetInt(RoomStateKey(35), 0);
    Prefs::SetInt(RoomStateKey(1), 1);
    if (Prefs::GetInt(COINS, -1) == -1) Prefs::SetInt(COINS, 60);
    Prefs::Save();
}

void UnlockAfter(int room) {
    if (!HasNextRoom(room)) return;
    if (Prefs::GetInt(LAST_OPENED_ROOM, 1) <= room) Prefs::SetInt(LAST_OPENED_ROOM, room + 1);
    Prefs::SetInt(RoomStateKey(room + 1), 1);
    Prefs::Save();
}

}  // namespace lumi::progress
