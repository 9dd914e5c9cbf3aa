#pragma once
// The game's view of the stored settings: one process-wide store, with every write and save recorded
// in the event log.
#include <memory>
#include <string>

#include "engine/settings/settings.h"

namespace lumi {

class Prefs {
public:
    // Opens DIR/settings.json ("" keeps the settings in memory only).
    static void Open(const std::string& directory);
    static Settings& Store();
    static int GetInt(const std::string& key, int defaultValue = 0);
    static bool HasKey(const std::string& key);
    static void SetInt(const std::string& key, int value);
    static void Save();
};

}  // namespace lumi
