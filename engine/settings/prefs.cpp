#include "engine/settings/prefs.h"

#include "engine/core/event_log.h"

namespace lumi {

namespace {
std::unique_ptr<Settings>& Current() {
    static std::unique_ptr<Settings> s = std::make_unique<Settings>();
    return s;
}
}  // namespace

void Prefs::Open(const std::string& directory) {
    Current() = directory.empty() ? std::make_unique<Settings>() : std::make_unique<Settings>(directory);
}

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
}

}  // namespace lumi
