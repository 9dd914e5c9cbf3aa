#include <SDL.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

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

bool OpenUrl(const std::string& url) {
    for (unsigned char c : url) {
        if (c < 0x20 || c == 0x7f) {
            std::fprintf(stderr, "open url: refused a URL containing control characters\n");
            return false;
        }
    }
    // A scheme first ("https:", "mailto:") so nothing can be read as an option by the opener SDL runs.
    size_t colon = url.find(':');
    bool scheme = colon != std::string::npos && colon > 0 && std::isalpha(static_cast<unsigned char>(url[0]));
    for (size_t i = 0; scheme && i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        scheme = std::isalnum(c) || c == '+' || c == '-' || c == '.';
    }
    if (!scheme) {
        std::fprintf(stderr, "open url: refused \"%s\" (it does not start with a scheme such as https:)\n", url.c_str());
        return false;
    }
#ifdef __EMSCRIPTEN__
    // A new tab that cannot reach back into the game's page (such a window.open answers null).
    MAIN_THREAD_EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener,noreferrer'); }, url.c_str());
    return true;
#endif
    if (SDL_OpenURL(url.c_str()) != 0) {
        std::fprintf(stderr, "open url: %s\n", SDL_GetError());
        return false;
    }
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
