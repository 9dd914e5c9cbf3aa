#include "engine/settings/prefs.h"
#include "engine/core/process_id.h"

#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/core/event_log.h"

namespace lumi {

namespace {
std::unique_ptr<Settings>& Current() {
    static std::unique_ptr<Settings> s = std::make_unique<Settings>();
    return s;
}
Settings::ProgressMeasure& Measure() {
    static Settings::ProgressMeasure m;
    return m;
}
Settings::MergeRule& MergeRule() {
    static Settings::MergeRule m;
    return m;
}
PrefsNotice pending;
bool told = false;  // the current trouble has been handed out

void NoteTrouble() {
    const Settings& s = *Current();
    if (s.trouble() == Settings::Trouble::None) {
        told = false;
        return;
    }
    if (told) return;
    told = true;
    pending = {s.trouble(), s.troubleText()};
    EventLog::Get().Record("notice", {{"text", s.troubleText()}});
}

// Writes saves one after another on its own thread, in the order they were asked for; a save asked
// for while an older one still waits to start replaces it (the newer file holds everything the older
// one did). Outcomes come back in order for the owning thread to take.
class SaveWriter {
public:
    struct Done {
        Settings::SaveJob job;
        std::string failure;
    };

    ~SaveWriter() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    void Submit(Settings::SaveJob job) {
        std::lock_guard lock(mutex_);
        if (!thread_.joinable()) thread_ = std::thread([this] { Work(); });
        if (waiting_) {
            // Keys of the replaced job travel on, so a failure still hands all of them back.
            job.written.merge(waiting_->job.written);
            waiting_->job = std::move(job);
        } else {
            waiting_ = Done{std::move(job), ""};
        }
        wake_.notify_all();
    }

    // Every finished write, oldest first; with `wait`, after everything submitted is written.
    std::deque<Done> Take(bool wait) {
        std::unique_lock lock(mutex_);
        if (wait) idle_.wait(lock, [this] { return !waiting_ && !writing_; });
        return std::exchange(done_, {});
    }

private:
    void Work() {
        // Behind the main thread: at the same priority a save's encoding and fsync took the core
        // from frames; saves still land in order, a little later when the cores are busy.
        RunBehindMainThread(10);
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || waiting_; });
            if (!waiting_) return;  // stopping, and nothing left to write
            Done d = std::move(*waiting_);
            waiting_.reset();
            writing_ = true;
            lock.unlock();
            d.failure = Settings::WriteSave(d.job);
            lock.lock();
            writing_ = false;
            done_.push_back(std::move(d));
            idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::optional<Done> waiting_;
    bool writing_ = false;
    bool stop_ = false;
    std::deque<Done> done_;
    std::thread thread_;
};

SaveWriter& Writer() {
    static std::unique_ptr<SaveWriter> writer;
    static pid_t owner = 0;
    // A forked child has none of its parent's threads: it gets a writer of its own, and the parent's is
    // let go without joining a thread that is not there.
    if (owner != ProcessId()) {
        if (writer) (void)writer.release();
        writer = std::make_unique<SaveWriter>();
        owner = ProcessId();
    }
    return *writer;
}

void TakeOutcomes(bool wait) {
    for (SaveWriter::Done& d : Writer().Take(wait)) {
        // A failure is told by the notice it raises; the event of the save itself was logged when it was
        // asked for, so a replay logs the same events at the same frames however fast the disk is.
        Current()->EndSave(d.job, d.failure);
    }
    NoteTrouble();
}
}  // namespace

void Prefs::Open(const std::string& directory) {
    Flush();            // a save still being written belongs to the settings open now
    Current().reset();  // let go of the folder's lock before taking it again
    Current() = directory.empty() ? std::make_unique<Settings>() : std::make_unique<Settings>(directory, Measure(), MergeRule());
    pending = {};
    told = false;
    NoteTrouble();
}

void Prefs::SetProgressMeasure(Settings::ProgressMeasure measure) { Measure() = std::move(measure); }
void Prefs::SetMergeRule(Settings::MergeRule rule) { MergeRule() = std::move(rule); }

Settings& Prefs::Store() { return *Current(); }
int Prefs::GetInt(const std::string& key, int def) { return Current()->GetInt(key, def); }
bool Prefs::HasKey(const std::string& key) { return Current()->HasKey(key); }

void Prefs::SetInt(const std::string& key, int value) {
    Current()->SetInt(key, value);
    EventLog::Get().Record("pref", {{"key", key}, {"value", value}});
}

void Prefs::Save() {
    std::optional<Settings::SaveJob> job = Current()->BeginSave();
    // Refused at once (another game holds the folder, the file cannot be read): ok false.
    EventLog::Get().Record("save", {{"ok", job || Current()->trouble() == Settings::Trouble::None}});
    if (job) Writer().Submit(std::move(*job));
    TakeOutcomes(false);
}

void Prefs::SaveNow() {
    Save();
    Flush();
}

void Prefs::Flush() { TakeOutcomes(true); }

void Prefs::Poll() { TakeOutcomes(false); }

PrefsNotice Prefs::TakeNotice() {
    Poll();
    return std::exchange(pending, {});
}

}  // namespace lumi
