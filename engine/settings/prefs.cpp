#include "engine/settings/prefs.h"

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
}  // namespace

void Prefs::Open(const std::string& directory) {
    Current().reset();  // let go of the folder's lock before taking it again
    Current() = directory.empty() ? std::make_unique<Settings>() : std::make_unique<Settings>(directory, Measure());
    pending = {};
    told = false;
    NoteTrouble();
}

void Prefs::SetProgressMeasure(Settings::ProgressMeasure measure) { Measure() = std::move(measure); }

Settings& Prefs::Store() { return *Current(); }
int Prefs::GetInt(const std::string& key, int def) { return Current()->GetInt(key, def); }
bool Prefs::HasKey(const std::string& key) { return Current()->HasKey(key); }

void Prefs::SetInt(const std::string& key, int value) {
    Current()->SetInt(key, value);
    EventLog::Get().Record("pref", {{"key", key}, {"value", value}});
}

void Prefs::Save() {
    bool ok = Current()->Save();
    EventLog::Get().Record("save", {{"ok", ok}});
    NoteTrouble();
}

PrefsNotice Prefs::TakeNotice() { return std::exchange(pending, {}); }

}  // namespace lumi
