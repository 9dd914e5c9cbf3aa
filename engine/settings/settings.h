#pragma once
// Stored settings: integers under string keys, the game's only persistence.
// Save() is atomic (temporary file, flush, rename), and keeps the previous file as a backup copy, so a
// crash at any moment leaves the old or the new state. A file that parses badly is set aside under
// another name (never overwritten) and the copy holding the most progress, or the defaults, are used
// instead. A file that merely cannot be opened is left alone: play goes on from memory and no save
// replaces it (or its backup) until it can be read again.
// One game at a time per folder: the first takes an OS lock on DIR/settings.lock, a second one reads
// the progress but never writes it.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace lumi {

class Settings {
public:
    using Values = std::map<std::string, int>;
    // How much progress a copy holds; the broken-file fallback prefers the copy that holds most.
    // Without one, a copy with more keys counts as further on (no key is ever deleted).
    using ProgressMeasure = std::function<long(const Values&)>;

    enum class Trouble {
        None,
        InUse,       // another running game holds the folder: this one never saves
        Unreadable,  // settings.json exists but cannot be opened now: saves wait until it can
        SaveFailed,  // the last save could not be written (full disk, read-only folder, ...)
    };

    Settings() = default;                       // in memory only (tests)
    explicit Settings(std::string directory, ProgressMeasure measure = nullptr);  // loads DIR/settings.json
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    int GetInt(const std::string& key, int defaultValue = 0) const;
    bool HasKey(const std::string& key) const;
    void SetInt(const std::string& key, int value);
    bool Save();                                // false (and a line on stderr) when nothing was written

    // Save() in three steps, so the slow middle one (writing and syncing the file) can run on another
    // thread: BeginSave and EndSave on the thread that owns the settings, WriteSave anywhere.
    struct SaveJob {
        std::string directory;
        std::string text;                // the whole file
        std::set<std::string> written;   // keys this save carries, handed back if it fails
    };
    // Nothing to write (in memory only, or a trouble that forbids saving: told as Save() tells it).
    std::optional<SaveJob> BeginSave();
    // "" once the file is on disk, otherwise why not. Touches no Settings object.
    static std::string WriteSave(const SaveJob& job);
    // Takes the outcome of WriteSave: true when it was written.
    bool EndSave(SaveJob& job, const std::string& failure);

    const Values& All() const { return values_; }
    const std::string& Directory() const { return directory_; }
    Trouble trouble() const { return trouble_; }
    const std::string& troubleText() const { return troubleText_; }  // one line saying why

private:
    enum class Read { Missing, Unavailable, Broken, Good };
    Read Load(Values& out, std::string& report);
    bool Refuse(Trouble trouble, const std::string& why);

    std::string directory_;
    ProgressMeasure measure_;
    Values values_;
    std::set<std::string> written_;  // keys set since loading, laid over the file once it reads again
    Trouble trouble_ = Trouble::None;
    std::string troubleText_;
    int lockFd_ = -1;
};

}  // namespace lumi
