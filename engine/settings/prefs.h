#pragma once
// The game's view of the stored settings: one process-wide store, with every write and save recorded
// in the event log.
#include <memory>
#include <string>

#include "engine/settings/settings.h"

namespace lumi {

// What the player should be told about their stored progress.
struct PrefsNotice {
    Settings::Trouble trouble = Settings::Trouble::None;
    std::string detail;  // the line also written to stderr
};

class Prefs {
public:
    // Opens DIR/settings.json ("" keeps the settings in memory only).
    static void Open(const std::string& directory);
    // Used by every later Open: which of two copies holds more progress.
    static void SetProgressMeasure(Settings::ProgressMeasure measure);
    // Used by every later Open: how a save merges this session's value of a key onto the file's.
    static void SetMergeRule(Settings::MergeRule rule);
    static Settings& Store();
    static int GetInt(const std::string& key, int defaultValue = 0);
    static bool HasKey(const std::string& key);
    static void SetInt(const std::string& key, int value);
    // Saves soon: the file is written and synced on a thread of its own, so a solved room never waits
    // for the disk. The outcome arrives with a later Poll (each frame) or Flush.
    static void Save();
    // Saves and waits until the file is on disk (leaving the game).
    static void SaveNow();
    // Waits for every save asked for so far and takes its outcome.
    static void Flush();
    // Takes the outcome of saves finished meanwhile; never waits (the engine calls it every frame).
    static void Poll();
    // Once per trouble (a folder in use, a file that cannot be read, saves failing): the notice to show;
    // after a save succeeds a new failure is told again. trouble None when nothing is due. Saves still
    // being written are not waited for: their trouble is told by a later call.
    static PrefsNotice TakeNotice();
};

}  // namespace lumi
