#include "engine/engine.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/event_log.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/debug_overlay.h"
#include "engine/render/particles.h"
#include "engine/render/render_system.h"
#include "engine/routines/routine.h"
#include "engine/settings/prefs.h"
#include "engine/templates/template.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"

namespace lumi {

namespace {
Engine* current = nullptr;
}

Engine* Engine::Current() { return current; }

Engine::Engine(EngineConfig config, std::unique_ptr<RenderBackend> render, std::unique_ptr<AudioBackend> audio)
    : config_(std::move(config)), render_(std::move(render)), audio_(std::move(audio)) {
    current = this;
    Time::Reset();
    Input::Get().Reset();
    Scheduler::Get().Clear();
    TweenManager::Get().Clear();
    Audio::SetBackend(audio_.get());
    Prefs::Open(config_.dataDir);
    auto& lib = TemplateLibrary::Get();
    if (!config_.resourceDir.empty() && lib.root() != config_.resourceDir) lib.SetRoot(config_.resourceDir);
    int w = render_ ? render_->Width() : config_.width, h = render_ ? render_->Height() : config_.height;
    world_.SetScreenSize(w, h);
    ui_.SetScreenSize(w, h);
    lib.onSpritesNeeded = [this](const std::string& file, Vec2 size) {
        if (!render_ || file.empty()) return;
        float ppu = world_.pixelHeight() / world_.viewHeight();
        render_->Prefetch(file, static_cast<int>(size.x * ppu), static_cast<int>(size.y * ppu));
    };
    scene_ = std::make_unique<Scene>();
    if (render_) render_->SetLiveSprites([this] { return LiveSpriteFiles(*scene_); });
}

Engine::~Engine() {
    scene_.reset();
    Prefs::Flush();  // the game is over: its saves are on disk before anyone looks
    TemplateLibrary::Get().CancelPreparing();  // and no room it would have walked into is read
    Scheduler::Get().Clear();
    TweenManager::Get().Clear();
    Audio::SetBackend(nullptr);
    Audio::SetMusic(false);
    TemplateLibrary::Get().onSpritesNeeded = nullptr;
    if (current == this) current = nullptr;
}

void Engine::RegisterScene(int index, std::string templatePath, std::vector<std::string> startsWith) {
    scenes_[index] = {std::move(templatePath), std::move(startsWith)};
}

void Engine::LoadScene(int index) { pendingScene_ = index; }

std::shared_ptr<SceneLoad> Engine::LoadSceneAsync(int index) {
    sceneLoad_ = std::make_shared<SceneLoad>();
    sceneLoad_->index = index;
    // Compiling the template is the load: read on the worker, compiled on the next frame. What the scene
    // builds as it starts is read meanwhile and compiled on the frame after (see Frame).
    auto it = scenes_.find(index);
    sceneRequest_ = TemplateLibrary::Get().LoadAsync(it != scenes_.end() ? it->second.path : "");
    if (it != scenes_.end())
        for (const std::string& path : it->second.startsWith) TemplateLibrary::Get().Prepare(path);
    return sceneLoad_;
}

void Engine::DontDestroyOnLoad(GameObject* root) {
    while (root->parent()) root = root->parent();
    keepAlive_.push_back(root);
}

void Engine::SwitchScene(int index) {
    auto it = scenes_.find(index);
    if (it == scenes_.end()) {
        LogError("no scene with build index " + std::to_string(index));
        return;
    }
    auto next = std::make_unique<Scene>(it->second.path);
    for (auto& ref : keepAlive_)
        if (GameObject* o = ref.Get())
            if (auto owned = scene_->Release(o)) next->Adopt(std::move(owned));
    scene_ = std::move(next);  // the old scene's objects get OnDestroy as it goes
    sceneIndex_ = index;
    EventLog::Get().Record("scene", {{"index", index}});
    TemplateLibrary::Get().Instantiate(it->second.path, *scene_);
}

std::string Engine::UrlRefusal(const std::string& url) {
    if (url.size() > kMaxUrlLength) return "longer than " + std::to_string(kMaxUrlLength) + " bytes";
    for (unsigned char c : url)
        if (c <= 0x20 || c >= 0x7f) return "characters a link does not hold (spaces, controls or non-ASCII)";
    size_t colon = url.find(':');
    std::string scheme = url.substr(0, colon == std::string::npos ? 0 : colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    // Only what the game itself links to: a shared page, the store. file:, javascript:, data:, smb: and
    // the like would hand the system's opener something the player never meant to open.
    if (scheme == "market") return url.size() > colon + 1 ? "" : "no store address";
    if (scheme != "http" && scheme != "https") return "scheme \"" + scheme + "\" is not one the game opens (http, https, market)";
    if (url.compare(colon + 1, 2, "//") != 0 || url.size() == colon + 3 || url[colon + 3] == '/')
        return "no host after " + scheme + "://";
    return "";
}

bool Engine::OpenURL(const std::string& url) {
    if (std::string why = UrlRefusal(url); !why.empty()) {
        // Quoted in part only: the refused text may be huge or odd.
        std::string shown = url.substr(0, 64);
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = '?';
        LogWarning("open url: refused \"" + shown + (url.size() > 64 ? "...\"" : "\"") + ": " + why);
        EventLog::Get().Record("url-refused", {{"why", why}});
        return false;
    }
    if (onOpenUrl) {
        EventLog::Get().Record("url", {{"url", url}});
        onOpenUrl(url);
        return true;
    }
    auto open = [this](const std::string& link, std::string* why) {
        EventLog::Get().Record("url", {{"url", link}});
        return systemOpener ? systemOpener(link, why) : lumi::OpenUrl(link, why);
    };
    std::string why;
    if (open(url, &why)) return true;
    if (std::string web = StoreWebPage(url); !web.empty() && UrlRefusal(web).empty()) {
        std::string webWhy;
        if (open(web, &webWhy)) return true;
        why += "; its web page: " + webWhy;
    }
    LogWarning("open url: could not open \"" + url.substr(0, 64) + (url.size() > 64 ? "...\"" : "\"") + ": " + why);
    EventLog::Get().Record("url-failed", {{"why", why}});
    return false;
}

std::string Engine::StoreWebPage(const std::string& url) {
    static const std::string app = "market://details?";
    if (url.size() <= app.size() || url.compare(0, app.size(), app) != 0) return "";
    return "https://play.google.com/store/apps/details?" + url.substr(app.size());
}

void Engine::Frame(float dt) {
    if (pendingScene_ >= 0) {
        int index = pendingScene_;
        pendingScene_ = -1;
        SwitchScene(index);
    }
    Time::Advance(dt);

    // 1. platform events
    PlatformInput raw;
    if (render_) render_->PollInput(raw);
    for (auto& t : injected_.touches) raw.touches.push_back(t);
    raw.back = raw.back || injected_.back;
    raw.screenshot = raw.screenshot || injected_.screenshot;
    raw.shake = raw.shake || injected_.shake;
    raw.quit = raw.quit || injected_.quit;
    if (injected_.wheel != 0) {
        raw.wheel += injected_.wheel;
        raw.wheelX = injected_.wheelX;
        raw.wheelY = injected_.wheelY;
    }
    injected_.touches.erase(std::remove_if(injected_.touches.begin(), injected_.touches.end(), [](const RawTouch& t) { return !t.down; }),
                            injected_.touches.end());
    injected_.back = injected_.shake = injected_.screenshot = false;
    injected_.wheel = 0;
    if (raw.quit) quit_ = true;
    // Tilt moves things in Update without a touch; a changing reading keeps the frames coming.
    constexpr float kTiltNoise = 0.02f;
    float tilt[3] = {raw.tiltX, raw.tiltY, raw.tiltZ};
    tiltMoved_ = false;
    for (int i = 0; i < 3; ++i) {
        tiltMoved_ = tiltMoved_ || std::fabs(tilt[i] - tilt_[i]) > kTiltNoise;
        tilt_[i] = tilt[i];
    }
    Input& input = Input::Get();
    input.Feed(raw, world_.pixelHeight());

    // 2. UI input
    input.Dispatch(world_, ui_);

    // 3. Start, Update
    scene_->RunStarts();
    scene_->RunUpdates();

    // 4. scheduling, tweens, animators, loads
    Scheduler::Get().Tick(dt);
    TweenManager::Get().Tick(dt);
    Animator::AdvanceAll(dt);
    Rigidbody2D::StepAll(dt);
    TemplateLibrary::Get().Poll();
    Prefs::Poll();  // how the saves written meanwhile went
    if (sceneLoad_ && !sceneLoad_->done) {
        // The bar moves every frame; the load ends once the template is in, and the templates the scene
        // starts with are taken (compiled from what the worker read) on that same frame, not the next.
        sceneLoad_->progress = std::min(0.9f, sceneLoad_->progress + 0.3f);
        if (sceneLoad_->progress >= 0.9f && sceneRequest_->done) {
            if (auto it = scenes_.find(sceneLoad_->index); it != scenes_.end())
                for (const std::string& path : it->second.startsWith) TemplateLibrary::Get().Load(path);
            sceneLoad_->progress = 1;
            sceneLoad_->done = true;
            pendingScene_ = sceneLoad_->index;
        }
    }

    // 5. destruction, drawing
    scene_->FlushDestroyed();
    // Only uploads lower the pending count here: a sprite arrived and the picture needs it.
    int pending = render_ ? render_->PendingSprites() : 0;
    if (render_) render_->PumpUploads(config_.uploadsPerFrame);
    bool arrived = render_ && render_->PendingSprites() < pending;
    if (config_.drawEveryFrame)
        DrawIfChanged(arrived);
    else
        DebugOverlay::Clear();
}

void Engine::DrawIfChanged(bool spriteArrived) {
    if (!render_) return;
    RenderBackend* r = render_.get();
    BuildDrawList(*scene_, world_, ui_, drawList_, [r](const std::string& file) { return r->HasSprite(file); });
    DebugOverlay::AppendTo(drawList_, ui_.pixelHeight());
    if (screenHolds_ && !spriteArrived && !render_->NeedsRedraw() && drawList_ == onScreen_) {
        ++quietFrames_;
        return;
    }
    render_->Present(drawList_);
    onScreen_ = drawList_;
    screenHolds_ = true;
    quietFrames_ = 0;
    ++presented_;
}

void Engine::Draw() {
    if (!render_) return;
    screenHolds_ = false;
    DrawIfChanged(false);
}

float Engine::RestSeconds(float cap) const {
    // A few quiet frames first: the frame after a change often settles something (a layout, a label).
    constexpr int kQuietFramesBeforeRest = 3;
    if (!config_.drawEveryFrame || quietFrames_ < kQuietFramesBeforeRest) return 0;
    if (pendingScene_ >= 0 || (sceneLoad_ && !sceneLoad_->done) || tiltMoved_) return 0;
    const Input& input = Input::Get();
    if (input.touchCount() > 0 || input.mouseDown()) return 0;
    if (TweenManager::Get().Count() > 0 || Animator::AnyMoving() || Rigidbody2D::AnyAwake() ||
        ParticleEmitter::AnyLive())
        return 0;
    if (render_ && render_->PendingSprites() > 0) return 0;
    if (TemplateLibrary::Get().BuildingAhead()) return 0;  // a few frames more build the next room
    double wake = Scheduler::Get().SecondsToNextWake();
    return static_cast<float>(std::clamp(wake, 0.0, static_cast<double>(cap)));
}

}  // namespace lumi
