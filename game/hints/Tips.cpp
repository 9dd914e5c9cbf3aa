/*
 * Turns the per-language hint files into one record per room and charges coins for hints, help and
 * skips. The first lookup loads both languages into a single catalogue that later lookups share. A
 * purchase finds the room's record in the current language, picks one of its prices through a
 * member pointer, and takes the coins before it sets a status flag and saves.
 */
#include "game/hints/Tips.h"

#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/io/file_io.h"
#include "engine/settings/prefs.h"
#include "engine/templates/template.h"
#include "game/core/GameManager.h"
#include "game/core/Progress.h"
#include "game/hints/Store.h"

namespace lumi {

// Parse passes no prices, so each record loaded from a file costs 10, 60 and 150.
RoomTips::RoomTips(int roomID, std::string tip, std::string help, std::optional<std::array<int, 3>> prices)
    : tip_(std::move(tip)), help_(std::move(help)), prices_(prices.value_or(DEFAULT_PRICES)), roomID_(roomID) {}

std::vector<RoomTips> Tips::Parse(const std::string& text, std::vector<std::string>* errors) {
    std::vector<std::optional<RoomTips>> byRoom(ROOM_COUNT);
    std::istringstream in(text);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        // Without a first tab, b must be npos too: searching from a + 1 would wrap round to 0.
        size_t a = line.find('\t'), b = a == std::string::npos ? a : line.find('\t', a + 1);
        int room = 0;
        // With the first tab at index 3, a first non-digit also at 3 means exactly three digits
        // precede it, so stoi cannot throw: "007" gives 7, while "7" and a tab is refused.
        bool number = a == 3 && line.find_first_not_of("0123456789") == 3;
        if (number) room = std::stoi(line.substr(0, 3));
        // The order matters: the range test comes before byRoom is indexed, so room "000" is
        // reported instead of reading index -1.
        std::string why = !number ? "expected a three-digit room number and a tab"
                          : b == std::string::npos || line.find('\t', b + 1) != std::string::npos ? "expected exactly three fields"
                          : room < 1 || room > ROOM_COUNT ? "room out of 1-100"
                          : byRoom[room - 1] ? "room given twice" : "";
        if (!why.empty()) {
            if (errors) errors->push_back("line " + std::to_string(n) + ": " + why);
            continue;
        }
        byRoom[room - 1].emplace(room, line.substr(a + 1, b - a - 1), line.substr(b + 1));
    }
    // Gaps are filled with empty records, so the result has ROOM_COUNT entries and room r sits at
    // index r - 1.
    std::vector<RoomTips> out;
    out.reserve(ROOM_COUNT);
    for (int r = 1; r <= ROOM_COUNT; ++r) {
        if (byRoom[r - 1]) out.push_back(*byRoom[r - 1]);
        else {
            if (errors) errors->push_back("room " + progress::RoomDigits(r) + " missing");
            out.emplace_back(r, "", "");
        }
    }
    return out;
}

namespace {
std::vector<RoomTips> Load(const char* lang) {
    std::string path = TemplateLibrary::Get().root() + "/Tips/" + lang + ".tsv";
    fileio::ReadResult read = fileio::ReadFile(path, {.maxBytes = fileio::MAX_TEXT_BYTES});
    if (!read.ok()) LogError("hint catalogue: cannot read " + path + " (" + read.why + "); its rooms have empty records");
    std::vector<std::string> errors;
    // After a failed read the null list keeps one log line from being followed by a "missing" line
    // for each room.
    auto tips = Tips::Parse(read.bytes, read.ok() ? &errors : nullptr);
    for (auto& e : errors) LogError("hint catalogue " + path + ": " + e);
    return tips;
}

struct Catalogue {
    std::vector<RoomTips> en = Load("en");
    std::vector<RoomTips> ru = Load("ru");
};

const Catalogue& Built() {
    // Built once and kept until exit, so record pointers stay valid, but a file that failed to
    // load is not retried.
    static const Catalogue c;
    return c;
}

// Shared by the three purchases: price from the record, coins from balanceControllers[0].
bool Buy(int roomID, int (RoomTips::*cost)() const, const std::string& statusKey) {
    const RoomTips* record = Tips::GetRoomTips(roomID);
    GameManager* gm = GameManager::Instance;
    if (!record || !gm || gm->balanceControllers.empty() || !gm->balanceControllers[0]) return false;
    BalanceController& balance = *gm->balanceControllers[0];
    int price = (record->*cost)();
    int coins = balance.GetCurrentBalance();
    // An exact balance is enough: 60 coins buy help at 60 and leave 0.
    if (coins < price) return false;
    balance.SetBalance(coins - price);
    if (!statusKey.empty()) Prefs::SetInt(statusKey, 1);
    Prefs::Save();
    return true;
}
}  // namespace

const std::vector<RoomTips>& Tips::TIPS_EN() { return Built().en; }
const std::vector<RoomTips>& Tips::TIPS_RU() { return Built().ru; }

const std::vector<RoomTips>& Tips::GetTipsByLang(const std::string& lang) { return lang == "ru" ? TIPS_RU() : TIPS_EN(); }

const RoomTips* Tips::GetRoomTips(int roomID) { return GetRoomTips(roomID, GameManager::LANG); }

const RoomTips* Tips::GetRoomTips(int roomID, const std::string& lang) { return GetRoomTipsByID(roomID, GetTipsByLang(lang)); }

// The returned pointer points into tips, so it must not outlive that vector.
const RoomTips* Tips::GetRoomTipsByID(int roomID, const std::vector<RoomTips>& tips) {
    for (const RoomTips& t : tips)
        if (t.GetRoomID() == roomID) return &t;
    return nullptr;
}

bool Tips::BuyTip(int roomID) { return Buy(roomID, &RoomTips::GetTipCost, progress::RoomTipKey(roomID)); }
bool Tips::BuyHelp(int roomID) { return Buy(roomID, &RoomTips::GetHelpCost, progress::RoomHelpKey(roomID)); }
bool Tips::BuySkip(int roomID) { return Buy(roomID, &RoomTips::GetSkipCost, ""); }

}  // namespace lumi
