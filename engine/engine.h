#pragma once
// The engine: owns the scene, the cameras and the back ends, and runs one frame in a fixed order:
//   1. platform events → touches, pointer, accelerometer, back key
//   2. UI input: hit tests, press/release/click/drag events, then the per-frame input update
//   3. Start of components new this frame, then Update
//   4. due delayed calls, routines, tweens, animators, physics, template and scene loads
//   5. destructions of the frame; drawing
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/platform/platform.h"
#include "engine/render/camera.h"
#include "engine/render/draw_list.h"

namespace lumi {

struct EngineConfig {
    int width = 540, height = 960;   // logical portrait screen
    std::string dataDir;             // stored settings; "" keeps them in memory
    std::string resourceDir;         // "" uses the build's resources folder
    bool drawEveryFrame = true;      // headless runs draw only when a picture is asked for
    int uploadsPerFrame = 3;         // sprite textures moved to the GPU per frame
};

struct LoadRequest;

struct SceneLoad {
    int index = 0;
    float progress = 0;
    bool done = false;
};

class Engine {
public:
    Engine(EngineConfig config, std::unique_ptr<RenderBackend> render, std::unique_ptr<AudioBackend> audio);
    ~Engine();
    static Engine* Current();

    Scene& scene() { return *scene_; }
    Camera& worldCamera() { return world_; }
    Camera& uiCamera() { return ui_; }
    RenderBackend* render() { return render_.get(); }
    const EngineConfig& config() const { return config_; }

    // Scenes by build index, each built from a template. `startsWith` names the templates the scene
    // builds as it starts: an asynchronous load has them compiled before the switch, so the scene's first
    // frame only builds objects.
    void RegisterScene(int index, std::string templatePath, std::vector<std::string> startsWith = {});
    void LoadScene(int index);  // at the start of the next frame
    std::shared_ptr<SceneLoad> LoadSceneAsync(int index);
    int sceneIndex() const { return sceneIndex_; }
    void DontDestroyOnLoad(GameObject* root);

    // Input the play-script driver adds to the platform's for the next frame.
    PlatformInput& injected() { return injected_; }

    void Frame(float dt);
    // Builds and presents the current frame, changed or not (a picture is being asked for).
    void Draw();
    const DrawList& lastDrawList() const { return drawList_; }
    // Seconds the window loop may sleep waiting for input before the next frame: 0 while anything
    // moves, animates, loads, rasterises or is touched, or a frame was drawn just now; otherwise until
    // the scheduler's next wake, at most `cap`.
    float RestSeconds(float cap) const;
    // Frames a drawing run presented since the engine started; unchanged frames are not presented.
    long presentedFrames() const { return presented_; }

    void Quit() { quit_ = true; }
    bool quitRequested() const { return quit_; }
    std::function<void(const std::string&)> onOpenUrl;  // tests watch URLs instead of opening them
    // Tests stand in for the system's opener here (false and why: nothing opens that link).
    std::function<bool(const std::string&, std::string*)> systemOpener;
    // Opens only what the game links to (http, https, the store's market: scheme), at most
    // kMaxUrlLength bytes; anything else is refused with one log line and never reaches the system.
    // Where nothing opens the store's app link (a desktop), the store's web page for the same app
    // opens instead. False, with one log line, when nothing could be opened.
    bool OpenURL(const std::string& url);
    // The store's web page for a market://details link, or "" for any other URL.
    static std::string StoreWebPage(const std::string& url);
    static constexpr size_t kMaxUrlLength = 2048;
    // "" when `url` may be opened, otherwise why not.
    static std::string UrlRefusal(const std::string& url);

private:
    void SwitchScene(int index);

    EngineConfig config_;
    std::unique_ptr<RenderBackend> render_;
    std::unique_ptr<AudioBackend> audio_;
    std::unique_ptr<Scene> scene_;
    // The world camera stands back far enough that the parked room reads as a room through the doorway
    // and a switch shows little empty space, yet the room being left still rushes past.
    Camera world_{false, 10, -30}, ui_{true};
    struct SceneEntry {
        std::string path;
        std::vector<std::string> startsWith;
    };
    std::map<int, SceneEntry> scenes_;
    int sceneIndex_ = -1;
    int pendingScene_ = -1;
    std::shared_ptr<SceneLoad> sceneLoad_;
    std::shared_ptr<LoadRequest> sceneRequest_;  // the scene template's compile, behind sceneLoad_
    std::vector<Ref<GameObject>> keepAlive_;
    PlatformInput injected_;
    DrawList drawList_;
    // A frame is drawn only when its list differs from the one on screen, or the screen needs it.
    void DrawIfChanged(bool spriteArrived);
    DrawList onScreen_;
    bool screenHolds_ = false;  // onScreen_ is what the back end shows
    long presented_ = 0;
    int quietFrames_ = 0;       // frames in a row that presented nothing
    bool tiltMoved_ = false;    // the accelerometer (or a tilt key) changed this frame
    float tilt_[3] = {0, 0, -1};
    bool quit_ = false;
};

}  // namespace lumi
