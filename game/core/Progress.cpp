#include "game/core/Progress.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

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

// Out-of-range values become the nearest value play could have stored. A room reached below 1 or above
// the last room becomes the highest room unlocked: the rooms say how far the player got, and Continue
// then opens a room the player may enter.
std::string RepairRanges() {
    std::string fixed;
    auto repair = [&](const std::string& key, int lo, int hi, int below, int above) {
        if (!Prefs::HasKey(key)) return;
        int was = Prefs::GetInt(key);
        int now = was < lo ? below : was > hi ? above : was;
        if (now == was) return;
        Prefs::SetInt(key, now);
        fixed += (fixed.empty() ? "" : ", ") + key + " " + std::to_string(was) + " -> " + std::to_string(now);
    };
    int highest = 1;
    for (int room = 1; room <= LAST_ROOM; ++room) {
        repair(RoomStateKey(room), 0, 1, 0, 1);
        if (Prefs::GetInt(RoomStateKey(room)) == 1) highest = room;
    }
    repair(LAST_OPENED_ROOM, 1, LAST_ROOM, highest, highest);
    // -1 is the "missing" mark that the seeding below turns into the first-start coins.
    if (Prefs::GetInt(COINS, 0) < -1) repair(COINS, 0, INT_MAX, 0, INT_MAX);
    return fixed;
}

// "Room" + three digits + suffix: the room's number, or 0 for any other key.
int RoomOfKey(const std::string& key, const char* suffix) {
    if (key.size() != 7 + std::strlen(suffix) || key.compare(0, 4, "Room") != 0 || key.compare(7, std::string::npos, suffix) != 0)
        return 0;
    int room = 0;
    for (char c : key.substr(4, 3)) {
        if (c < '0' || c > '9') return 0;
        room = room * 10 + (c - '0');
    }
    return room;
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

int MergeSaved(const std::string& key, int onDisk, int mine) {
    // Progress only grows: a value play could have stored is never lowered by a save. One out of range
    // on disk (a hand-edited file) is no progress to keep.
    auto grows = [&](int lo, int hi) { return onDisk >= lo && onDisk <= hi ? std::max(onDisk, mine) : mine; };
    if (key == LAST_OPENED_ROOM) return grows(1, LAST_ROOM);
    if (key == PROMO) return grows(0, 2);
    for (const char* suffix : {"State", "HelpStatus", "TipStatus"})
        if (RoomOfKey(key, suffix) != 0) return grows(0, 1);
    return mine;
}

void RepairAndSeed() {
    std::string fixed = RepairRanges();
    if (!fixed.empty()) LogWarning("stored progress repaired: " + fixed);
    // Room 35 waits for room 34, but a room the player has open is never locked again: the stored rooms
    // may come from an older copy than the one that opened it.
    if (Prefs::GetInt(RoomStateKey(34), 0) == 0 && Prefs::GetInt(RoomStateKey(35), 0) != 1) Prefs::SetInt(RoomStateKey(35), 0);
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
