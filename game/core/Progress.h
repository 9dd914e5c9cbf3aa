#pragma once
// Every stored-settings key the game reads or writes, with its default.
#include <map>
#include <string>

namespace lumi::progress {

// "{0, 3:D3}": room 7 → "007".
std::string RoomDigits(int room);
std::string RoomStateKey(int room);    // "Room007State": 0 locked, 1 unlocked
std::string RoomTipKey(int room);      // "Room007TipStatus"
std::string RoomHelpKey(int room);     // "Room007HelpStatus"
std::string DoorPath(int room);        // "Doors/Door007"

inline constexpr const char* LAST_OPENED_ROOM = "LastOpenedRoomID";  // default 1, never lowered
inline constexpr const char* COINS = "PlayerCoinsBalance";           // -1 at launch means missing
inline constexpr const char* CONSENT = "GDPR_info";                  // presence only
inline constexpr const char* PROMO = "Promo";                        // 0, 1 promotional store, 2 used up

inline constexpr int LAST_ROOM = 100;  // the game's last room; no stored room number lies beyond it
// Whether room N has a room after it to unlock.
inline bool HasNextRoom(int room) { return room >= 1 && room < LAST_ROOM; }

// Launch repair and seeding, run once per start. Stored values no play can produce (a hand-edited or
// damaged file) are brought back into range, with one log line.
void RepairAndSeed();
// How a save merges this session's value of a key onto the file's: progress keys never go back.
int MergeSaved(const std::string& key, int onDisk, int mine);
// How far a copy of the stored settings is: the room reached first, then the rooms and help unlocked.
long Measure(const std::map<std::string, int>& stored);
// After room N is solved: raise LastOpenedRoomID to N+1 (never lower it), unlock N+1, save. The last
// room unlocks nothing.
void UnlockAfter(int room);

}  // namespace lumi::progress
