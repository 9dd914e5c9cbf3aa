#pragma once
// Stored settings: integers under string keys, the game's only persistence.
// Save() is atomic (temporary file, flush, rename), and keeps the previous file as a backup copy, so a
// crash at any moment leaves the old or the new state. A file that cannot be read is set aside under
// another name (never overwritten) and the last good copy, or the defaults, are used instead.
#include <map>
#include <string>

namespace lumi {

class Settings {
public:
    Settings() = default;                       // in memory only (tests)
    explicit Settings(std::string directory);   // loads DIR/settings.json

    int GetInt(const std::string& key, int defaultValue = 0) const;
    bool HasKey(const std::string& key) const;
    void SetInt(const std::string& key, int value);
    bool Save();                                // false (and a line on stderr) when writing failed

    const std::map<std::string, int>& All() const { return values_; }
    const std::string& Directory() const { return directory_; }

private:
    std::string directory_;
    std::map<std::string, int> values_;
};

}  // namespace lumi
