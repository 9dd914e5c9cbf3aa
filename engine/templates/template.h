#pragma once
// Object templates: JSON files under resources/ (comments allowed), loaded by resource path
// ("MenuRoom", "Doors/Door001"), compiled once, cached and instantiated any number of times.
//
// A node reads:
//   { "name": "Dog", "tag": "", "active": true, "pos": [x, y, z], "rot": [x, y, z], "scale": [x, y, z],
//     "sprite": "dog" | { "name", "color", "order", "size", "flipX", "flipY", "collection", "preload" },
//     "collider": { "box": [w, h] | "sprite", "circle": r, "polygon": [[x, y], ...], "offset", "enabled" },
//     "text": "ROOM" | { "text", "size", "color", "align", "box", "order" },
//     "click": { "click": "Type.Method", "press": ..., "release": ..., "up": ... },   ("path:Type.Method")
//     "animator": { "params", "layers" } | "Animators/Name",
//     "canvasGroup": {...}, "slider": {...}, "drag": true, "ui": true,
//     "components": [ { "type": "Door004Sosige", "enabled": true, "dog": "Dog", "controller": "/" } ],
//     "children": [ ... ],
//     "template": "Frames/Room" }      // start from another template; this node's keys override it
// Paths: "/" is the root, "A/B" starts at the root, "." is the node itself, "./A" and "../A" are
// relative to it. Compiling checks every type, field, method, path and value kind, so a broken template
// is rejected whole — with file, object path and field in the message — and nothing is half-built.
#include <chrono>
#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"

namespace lumi {

struct TemplateNode;
struct TemplateBuild;

class Template {
public:
    const std::string& path() const { return path_; }
    size_t NodeCount() const { return nodes_.size(); }
    const std::vector<std::string>& SpriteFiles() const { return spriteFiles_; }
    const std::string& RootName() const;

private:
    friend class TemplateLibrary;
    friend class TemplateInstantiator;
    friend class TemplateCompiler;
    std::string path_;
    std::vector<std::shared_ptr<TemplateNode>> nodes_;  // pre-order; nodes_[0] is the root
    std::vector<std::string> spriteFiles_;              // every SVG the template may show
};

struct LoadRequest {
    std::string path;
    bool done = false;
    float progress = 0;
    long frame = 0;  // the frame that asked
    std::shared_ptr<const Template> result;  // null when loading failed (error holds why)
    std::string error;
};

class TemplateLibrary {
public:
    static TemplateLibrary& Get();

    void SetRoot(std::string resourceDir);
    const std::string& root() const { return root_; }

    // Cached; nullptr and a logged message (and *error) when the template is broken.
    std::shared_ptr<const Template> Load(const std::string& path, std::string* error = nullptr);
    // Completes on a later frame (see Poll).
    std::shared_ptr<LoadRequest> LoadAsync(const std::string& path);
    void Poll();  // frame step: advances asynchronous loads and takes templates prepared ahead

    // Compiles a template ahead of the frame that needs it. Its files are read and merged, its drawings
    // found and their sizes read on a worker thread; the Poll of a later frame compiles it from memory
    // (no file is touched there), so the frame that instantiates it only builds objects. A broken
    // template is dropped here and reported by the Load that needs it. Once compiled, one tree of it is
    // also built ahead, a slice in each quiet frame, asleep and in no scene; the Instantiate that follows
    // takes it (finishing what is left) and only places and wakes it. Neither compiling nor building
    // ahead runs in the three frames after an instantiation: they carry its arrival.
    void Prepare(const std::string& path);
    bool IsCompiled(const std::string& path) const { return cache_.count(path) != 0; }
    // Templates asked for by Prepare and not yet compiled.
    size_t PreparingCount() const { return preparing_.size(); }
    // Templates Load had to read from disk itself, none of it read ahead: what frames paid in files.
    size_t CompiledOnTheSpot() const { return onTheSpot_; }
    // Blocks until every template asked for is prepared, then compiles them (tests, start-up).
    void FinishPreparing();
    // Blocks until the worker has read everything asked for, leaving the compiling to the frames (tests).
    void WaitForReads();
    // Drops what is being prepared and built ahead and waits for the worker to be idle (the game is ending).
    void CancelPreparing();

    // Trees asked for by Prepare and not yet whole.
    bool BuildingAhead() const;
    // Instantiations that found their tree built ahead, whole or in part.
    size_t TakenFromAhead() const { return takenFromAhead_; }
    // Off: every Instantiate builds its tree on the spot (benchmarks comparing the two).
    void SetBuildAhead(bool on);

    // Builds the tree under `parent` (a scene root when null). Awake/OnEnable run once it is whole.
    GameObject* Instantiate(const Template& t, Scene& scene, GameObject* parent = nullptr);
    // Load + Instantiate; nullptr when the template is broken.
    GameObject* Instantiate(const std::string& path, Scene& scene, GameObject* parent = nullptr);

    // Resolves a sprite name for a template folder: DIR/sprites/<folder>/<name>.svg, then
    // DIR/sprites/<name>.svg. "" when neither exists. Cached: the drawing pass asks for every sprite
    // every frame. The reference lives until the cache is cleared.
    const std::string& SpriteFile(const std::string& folder, const std::string& name) const;
    // A sprite's own size in world units (100 units of its drawing per world unit), as a template
    // without a "size" gets it; {0, 0} when there is no such sprite.
    Vec2 SpriteSize(const std::string& folder, const std::string& name);
    // Called with every SVG (and its natural pixel size at scale 1) of each instantiated tree, so the
    // renderer can rasterise them on its workers before they show.
    std::function<void(const std::string& file, Vec2 worldSize)> onSpritesNeeded;

    // Every template file under the root ("Doors/Door001", ...).
    std::vector<std::string> AllTemplatePaths() const;
    void ClearCache();

    TemplateLibrary();
    ~TemplateLibrary();
    TemplateLibrary(const TemplateLibrary&) = delete;
    TemplateLibrary& operator=(const TemplateLibrary&) = delete;

private:
    std::shared_ptr<const Template> Compile(const std::string& path, std::string& error);
    std::shared_ptr<const Template> CompileJson(const std::string& path, const Json& j, std::string& error);
    // Compiles one template the worker has read (`path`, or the first in line); false when none is.
    bool CompileReady(const std::string* path);
    bool OwnPreparer() const;
    // Compiles `path` from what the worker read, waiting for the rest of a read under way; true when it
    // is in the cache. A job still queued is dropped (the caller reads it now).
    bool TakeReadAhead(const std::string& path);
    void StopPreparing(const std::string& path);
    bool ReadJson(const std::string& path, Json& out, std::string& error, int depth = 0);
    void BuildAhead(const std::shared_ptr<const Template>& t);
    // Builds ahead until `until`; true when it did any.
    bool AdvanceBuildsAhead(std::chrono::steady_clock::time_point until);

    std::string root_;
    std::map<std::string, std::shared_ptr<const Template>> cache_;
    std::map<std::string, Json> rawCache_;
    std::vector<std::shared_ptr<LoadRequest>> pending_;
    mutable std::unordered_map<std::string, std::string> spriteCache_;
    mutable std::string spriteKey_;  // reused, so a cached lookup allocates nothing
    std::unordered_map<std::string, Vec2> svgSizes_;  // a drawing's own size, by file
    std::map<std::string, std::shared_ptr<const void>> animatorCache_;
    std::unique_ptr<class TemplatePreparer> preparer_;  // started by the first Prepare
    std::set<std::string> preparing_;
    size_t onTheSpot_ = 0;
    uint64_t generation_ = 0;  // a new root or a cleared cache: what is on its way is stale
    std::vector<std::unique_ptr<TemplateBuild>> builds_;  // trees built ahead, oldest first
    bool buildAhead_ = true;
    size_t takenFromAhead_ = 0;
    long lastInstantiateFrame_ = LONG_MIN / 2;
    friend class TemplateCompiler;
    friend class TemplatePreparer;
};

}  // namespace lumi
