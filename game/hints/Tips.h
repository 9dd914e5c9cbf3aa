#pragma once
// The hint catalogue: one record per room and language (a hint title, a help text, and the tip, help
// and skip prices), and the coin purchases that charge those prices against the first balance
// controller. The texts are data, one file per language: resources/Tips/en.tsv and ru.tsv, a line per
// room "NNN<tab>title<tab>help" (empty fields allowed, "#" starts a comment line).
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace lumi {

class RoomTips {
public:
    static constexpr std::array<int, 3> DEFAULT_PRICES{10, 60, 150};
    RoomTips(int roomID, std::string tip, std::string help, std::optional<std::array<int, 3>> prices = std::nullopt);

    int GetTipCost() const { return prices_[0]; }
    int GetHelpCost() const { return prices_[1]; }
    int GetSkipCost() const { return prices_[2]; }
    const std::string& GetTip() const { return tip_; }
    const std::string& GetHelp() const { return help_; }
    int GetRoomID() const { return roomID_; }

private:
    std::string tip_, help_;
    std::array<int, 3> prices_;
    int roomID_;
};

class Tips {
public:
    static constexpr int ROOM_COUNT = 100;
    // Built once, at first use, in room order, English first. A room missing from its file (or a
    // file that cannot be read) keeps an empty record and is reported in the log.
    static const std::vector<RoomTips>& TIPS_EN();
    static const std::vector<RoomTips>& TIPS_RU();

    static const std::vector<RoomTips>& GetTipsByLang(const std::string& lang);  // "ru" exactly, else English
    static const RoomTips* GetRoomTips(int roomID);                              // in GameManager::LANG
    static const RoomTips* GetRoomTips(int roomID, const std::string& lang);
    // The first record with that room id, by a linear scan; null when there is none.
    static const RoomTips* GetRoomTipsByID(int roomID, const std::vector<RoomTips>& tips);

    // True when the price was taken from balanceControllers[0]; a room with no record costs nothing
    // and buys nothing (false).
    static bool BuyTip(int roomID);
    static bool BuyHelp(int roomID);
    static bool BuySkip(int roomID);

    // Reads one language's file text; exposed for its test. Lines it cannot take are reported in
    // *errors and skipped.
    static std::vector<RoomTips> Parse(const std::string& text, std::vector<std::string>* errors);
};

}  // namespace lumi
