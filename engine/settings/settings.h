#pragma once
// Stored settings: integers under string keys, the game's only persistence.
// Save() is atomic (temporary file, flush, rename), and keeps the previous file as a backup copy, so a
// crash at any moment leaves the old or the new state. A save writes only the keys this session set,
// merged onto the newest readable copy on disk by the merge rule, so a session that started from an
// older copy never takes newer progress back. A file that parses badly is set aside under
// another name (never overwritten) and the copy holding the most progress, or the defaults, are used
// instead. A file that merely cannot be opened is left alone: play goes on from memory and no save
// replaces it (or its backup) until it can be read again.
// A value of the wrong type is one bad value: it is taken from the backup (or dropped), with one line.
// One game at a time per folder: the first takes an OS lock on the folder itself (a file in it could be
// deleted under a running game), a second one reads the progress but never writes it.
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
    // The value a save stores for a key this session set (`mine`) when the file on disk holds `onDisk`
    // for it. Without one, the session's value wins. Called on the saving thread: it must be pure.
    using MergeRule = std::function<int(const std::string& key, int onDisk, int mine)>;
    // The copy a save writes: `disk` with every key of `changed` merged in from `session`, and the keys
    // `disk` lacks taken from `session` (no key is ever deleted). Pure, for every back end's saves.
    static Values Merge(const Values& disk, const Values& session, const std::set<std::string>& changed,
                        const MergeRule& rule);

    enum class Trouble {
        None,
        InUse,       // another running game holds the folder: this one never saves
        Unreadable,  // settings.json exists but cannot be opened now: saves wait until it can
        SaveFailed,  // the last save could not be written (full disk, read-only folder, ...)
    };

    Settings() = default;                       // in memory only (tests)
    // Loads DIR/settings.json.
    explicit Settings(std::string directory, ProgressMeasure measure = nullptr, MergeRule merge = nullptr);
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
        Values values;                   // everything this session holds
        std::set<std::string> written;   // keys this save carries, handed back if it fails
        MergeRule merge;
        Values saved;                    // filled by WriteSave: what is on disk now
        long sequence = 0;               // which save this is, counted from 1
    };
    // Nothing to write (in memory only, or a trouble that forbids saving: told as Save() tells it).
    std::optional<SaveJob> BeginSave();
    // Reads the file as it is now, merges the job onto it and writes the result: "" once it is on disk
    // (job.saved then holds it), otherwise why not. Touches no Settings object.
    static std::string WriteSave(SaveJob& job);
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
    bool LockFolder();

    std::string directory_;
    ProgressMeasure measure_;
    MergeRule merge_;
    Values values_;
    std::set<std::string> written_;  // keys set since the last save began
    long saves_ = 0;                 // saves begun
    Trouble trouble_ = Trouble::None;
    std::string troubleText_;
    int lockFd_ = -1;  // the data folder, opened and locked
};

}  // namespace lumi
