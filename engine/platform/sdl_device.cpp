#include <SDL.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#if defined(__linux__)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/platform/platform.h"

namespace lumi {
namespace {

// "de_DE.UTF-8", "pt-BR", "fr" -> two lower-case letters, or "" when the text starts otherwise.
std::string TwoLetterCode(const char* text) {
    if (!text) return "";
    std::string code;
    for (const char* p = text; *p && std::isalpha(static_cast<unsigned char>(*p)); ++p)
        code += char(std::tolower(static_cast<unsigned char>(*p)));
    return code.size() == 2 ? code : "";
}

}  // namespace

std::string DeviceLanguage() {
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        std::string code = TwoLetterCode(locales[0].language);
        SDL_free(locales);
        if (!code.empty()) return code;
    }
    // "C" and "POSIX" are not languages and fall through to the default.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string code = TwoLetterCode(std::getenv(name));
        if (!code.empty()) return code;
    }
    return "en";
}

namespace {
// Without a window (headless runs, tests) there is no system clipboard: the game keeps its own.
std::string& HeadlessClipboard() {
    static std::string text;
    return text;
}
}  // namespace

bool SetClipboardText(const std::string& text) {
    if (text.find('\0') != std::string::npos) return false;  // SDL would silently cut it there
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        HeadlessClipboard() = text;
        return true;
    }
    return SDL_SetClipboardText(text.c_str()) == 0;
}

std::string GetClipboardText() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return HeadlessClipboard();
    char* text = SDL_GetClipboardText();
    if (!text) return "";
    std::string result(text);
    SDL_free(text);
    return result;
}

#if defined(__linux__)
namespace {
// SDL hands links to xdg-open and returns before it has tried, so a link nothing opens would vanish
// without a word: ask first whether there is an opener, and for a scheme other than the web's, whether
// any application has claimed it.
bool OnPath(const std::string& tool) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t start = 0; start <= dirs.size();) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (!dir.empty() && ::access((dir + "/" + tool).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// The desktop file xdg-mime names as the default for a scheme, or "" (none, or the tool failed).
std::string SchemeHandler(const std::string& scheme) {
    int out[2];
    if (::pipe(out) != 0) return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string type = "x-scheme-handler/" + scheme;
    char* argv[] = {const_cast<char*>("xdg-mime"), const_cast<char*>("query"), const_cast<char*>("default"), type.data(), nullptr};
    pid_t pid = -1;
    bool spawned = posix_spawnp(&pid, "xdg-mime", &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buf[256];
    for (ssize_t n; spawned && (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    if (spawned) ::waitpid(pid, &status, 0);
    if (!spawned || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return "";
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    return text;
}
}  // namespace
#endif

bool OpenUrl(const std::string& url, std::string* error) {
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return fail("it holds control characters");
    // A scheme first ("https:", "mailto:") so nothing can be read as an option by the opener SDL runs.
    size_t colon = url.find(':');
    bool scheme = colon != std::string::npos && colon > 0 && std::isalpha(static_cast<unsigned char>(url[0]));
    for (size_t i = 0; scheme && i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        scheme = std::isalnum(c) || c == '+' || c == '-' || c == '.';
    }
    if (!scheme) return fail("it does not start with a scheme such as https:");
#if defined(__linux__) || defined(__EMSCRIPTEN__)
    std::string name = url.substr(0, colon);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
#endif
#ifdef __EMSCRIPTEN__
    // A page has no handler for a store's own scheme: saying so lets the caller open its web page.
    if (name != "http" && name != "https") return fail("a browser opens no " + name + ": links");
    // A new tab that cannot reach back into the game's page (such a window.open answers null).
    MAIN_THREAD_EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener,noreferrer'); }, url.c_str());
    return true;
#endif
#if defined(__linux__)
    if (!OnPath("xdg-open")) return fail("no xdg-open on this system to open links with");
    if (name != "http" && name != "https" && (!OnPath("xdg-mime") || SchemeHandler(name).empty()))
        return fail("no application on this system opens " + name + ": links");
#endif
    if (SDL_OpenURL(url.c_str()) != 0) return fail(SDL_GetError());
    return true;
}

void DisableScreenSaver() { SDL_DisableScreenSaver(); }

bool PushSupported() {
#ifdef __EMSCRIPTEN__
    return MAIN_THREAD_EM_ASM_INT({
        return typeof window !== 'undefined' && 'PushManager' in window && 'Notification' in window &&
               'serviceWorker' in navigator ? 1 : 0;
    }) != 0;
#else
    return true;
#endif
}

std::string UserDataDir() {
    char* path = SDL_GetPrefPath("Lumivale", "Lumivale");
    if (!path) {
        std::fprintf(stderr, "user data: no folder (%s)\n", SDL_GetError());
        return "";
    }
    std::string result(path);
    SDL_free(path);
    return result;
}

}  // namespace lumi
