#include "engine/templates/template.h"
#include "engine/core/process_id.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <fstream>
#include <regex>
#include <set>
#include <algorithm>
#include <cmath>
#include <charconv>
#include <optional>
#include <sstream>

#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/io/file_io.h"
#include "engine/physics/collider.h"
#include "engine/render/particles.h"
#include "engine/render/sprite_renderer.h"
#include "engine/time/time.h"

namespace fs = std::filesystem;

namespace lumi {

void RegisterEngineTypes();

// One component of a node, compiled once and applied at each instantiation. Components from the
// "components" list fill `setters`, one for each field given; those from engine keys use
// `configure` instead, except click and drag, which leave both empty.
struct CompiledComponent {
    const TypeEntry* type = nullptr;
    bool enabled = true;
    std::vector<FieldSetter> setters;
    std::function<void(Component*)> configure;  // engine components set up from their own keys
};

// A click handler resolved while compiling. The target is kept as a node index and a type, not as
// a pointer, because the objects differ from instance to instance; TemplateInstantiator::Run finds
// the actual component.
struct CompiledBinding {
    // The numbers are given out by the `lists` map in CompileEngine and read back in
    // TemplateInstantiator::Run, so both must change together.
    int list = 0;  // 0 click, 1 press, 2 release, 3 up
    int targetNode = 0;
    const TypeEntry* targetType = nullptr;
    const MethodInfo* method = nullptr;
    std::string argument;
};

struct TemplateNode {
    std::string name, tag;
    bool active = true, uiRoot = false;
    Vec3 pos, rot, scale{1, 1, 1};
    int parent = -1;
    std::vector<int> children;
    std::vector<CompiledComponent> components;
    std::vector<CompiledBinding> bindings;
    int spriteIndex = -1, clickIndex = -1;  // of the engine's sprite and clickable item in `components`
    int particleIndex = -1;                 // of a particle emitter in `components`
    std::vector<std::string> spriteNeeds;   // the sprite's drawings (its own, preloads, collection), resolved
    std::vector<Json> componentJson;        // kept between the two compile passes only
    std::vector<const char*> engineKeys;    // per component: its engine key ("sprite", ...) or null
};

// A tree is made in two passes over the nodes — objects and components, then fields and bindings
// (they refer to other nodes) — and then placed and woken. The passes can run whole at once, or a few
// nodes a frame ahead of the frame that instantiates (see TemplateLibrary::Prepare), under a root that
// belongs to no scene yet, so nothing wakes, updates, draws or is found before the tree is whole.
struct TemplateBuild {
    std::shared_ptr<const Template> t;
    std::unique_ptr<GameObject> root;  // owns the tree until it is placed
    InstanceNodes nodes;
    size_t made = 0, wired = 0;  // nodes past each pass
    bool Whole() const { return wired == t->NodeCount(); }
};

// Build adds the root node before it checks anything, so a compiled template has at least one node
// and front() is valid.
const std::string& Template::RootName() const { return nodes_.front()->name; }

TemplateLibrary& TemplateLibrary::Get() {
    static TemplateLibrary library;
    static bool registered = false;
    if (!registered) {
        // Set before the registration runs, so a Get called from inside it returns the library
        // instead of registering a second time.
        registered = true;
        RegisterEngineTypes();
        library.root_ = LUMI_RESOURCE_DIR;
    }
    return library;
}

// Cached results belong to the old root, so they go with it. Jobs already queued carry their own
// copy of the old root, and the new generation makes their results be dropped.
void TemplateLibrary::SetRoot(std::string dir) {
    root_ = std::move(dir);
    ClearCache();
}

void TemplateLibrary::ClearCache() {
    ++generation_;
    preparing_.clear();
    cache_.clear();
    rawCache_.clear();
    spriteCache_.clear();
    svgSizes_.clear();
    animatorCache_.clear();
    builds_.clear();
}

// Looks in the template's own sprite folder first, then in the shared one: folder Attic and name
// lamp try sprites/Attic/lamp.svg, then sprites/lamp.svg. A miss is cached as an empty string, so
// a file added later is not seen until the cache is cleared.
const std::string& TemplateLibrary::SpriteFile(const std::string& folder, const std::string& name) const {
    // Although the method is const, it writes this key buffer and the cache, so two threads must
    // not share one library. TemplatePreparer::Read builds the same "folder|name" key by hand.
    spriteKey_.assign(folder).append("|").append(name);
    if (auto it = spriteCache_.find(spriteKey_); it != spriteCache_.end()) return it->second;
    std::string found;
    if (!folder.empty()) {
        std::string own = root_ + "/sprites/" + folder + "/" + name + ".svg";
        if (fs::exists(own)) found = own;
    }
    if (found.empty()) {
        std::string shared = root_ + "/sprites/" + name + ".svg";
        if (fs::exists(shared)) found = shared;
    }
    return spriteCache_[spriteKey_] = std::move(found);
}

// Gives paths in the form Load takes: relative to the root, with no extension. Directory iteration
// has no defined order, hence the sort.
std::vector<std::string> TemplateLibrary::AllTemplatePaths() const {
    std::vector<std::string> out;
    if (!fs::exists(root_)) return out;
    for (auto& e : fs::recursive_directory_iterator(root_)) {
        if (!e.is_regular_file() || e.path().extension() != ".json") continue;
        std::string rel = fs::relative(e.path(), root_).string();
        if (rel.rfind("sprites/", 0) == 0 || rel.rfind("Animators/", 0) == 0) continue;
        // Cuts the five characters of ".json": Rooms/Attic.json becomes Rooms/Attic.
        out.push_back(rel.substr(0, rel.size() - 5));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// ---- reading and merging ----

namespace {

// Everything below the parser (merging, copying, compiling) recurses per level, so a file nested
// deeper than any real room is refused before it reaches them. Rooms nest a few dozen levels.
constexpr int kMaxJsonDepth = 256;

// The object path ("Room/Shelf/Box") of the first node nested too deep, or "" when none is. Walked
// with an explicit stack: the file is not trusted yet.
std::string TooDeep(const Json& root) {
    struct Step {
        const Json* j;
        int depth;
        size_t parentStep;
    };
    std::vector<Step> steps{{&root, 1, SIZE_MAX}};
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step st = steps[i];
        if (st.depth > kMaxJsonDepth) {
            std::vector<std::string> parts;  // leaf first
            for (size_t k = i; k != SIZE_MAX; k = steps[k].parentStep) {
                const Json& n = *steps[k].j;
                if (!n.is_object()) continue;
                auto name = n.find("name");
                std::string part = name != n.end() && name->is_string() ? name->get<std::string>() : "Object";
                parts.push_back(part.size() > 40 ? part.substr(0, 40) + "..." : part);
            }
            // The first levels and the last few: a path of every level would make a line of hundreds of KB.
            std::string where;
            for (size_t k = parts.size(); k-- > 0;) {
                size_t level = parts.size() - 1 - k;
                if (parts.size() > 16 && level == 8) where += "/...";
                if (parts.size() > 16 && level >= 8 && k >= 4) continue;
                where += (where.empty() ? "" : "/") + parts[k];
            }
            return where.empty() ? "Object" : where;
        }
        if (st.j->is_structured())
            for (const Json& c : *st.j) steps.push_back({&c, st.depth + 1, i});
    }
    return "";
}

// What a template expands to: its JSON objects, and roughly the bytes its values hold.
struct Extent {
    size_t objects = 0, bytes = 0;
};
constexpr size_t kMaxTemplateObjects = 200000;
constexpr size_t kMaxTemplateBytes = size_t(64) << 20;

Extent ExtentOf(const Json& root) {
    Extent e;
    std::vector<const Json*> todo{&root};
    while (!todo.empty()) {
        const Json* j = todo.back();
        todo.pop_back();
        e.bytes += 16;
        if (j->is_string()) e.bytes += j->get_ref<const std::string&>().size();
        if (j->is_object()) {
            ++e.objects;
            for (auto it = j->begin(); it != j->end(); ++it) {
                e.bytes += it.key().size();
                todo.push_back(&*it);
            }
        } else if (j->is_array()) {
            for (const Json& c : *j) todo.push_back(&c);
        }
    }
    return e;
}

void MergeNode(Json& base, const Json& over);

// Works through `over` in order, while items of `base` keep their places: Shelf, Door overlaid
// with Door, Lamp gives Shelf, Door (merged), Lamp. An item appended here can be matched by a
// later one in `over` with the same key.
void MergeList(Json& base, const Json& over, const char* key) {
    // Items with the same key ("name" for children, "type" for components) merge; others append.
    for (auto& item : over) {
        bool merged = false;
        if (item.is_object() && item.contains(key)) {
            for (auto& b : base)
                if (b.is_object() && b.value(key, Json()) == item[key]) {
                    MergeNode(b, item);
                    merged = true;
                    // When `base` holds duplicates, the first one takes the change and the rest
                    // stay as they are.
                    break;
                }
        }
        if (!merged) base.push_back(item);
    }
}

// Objects merge recursively, children and components merge as lists, and other values, null and
// plain arrays included, replace the base value whole. A sprite object holding just "order" keeps
// the other keys of the base's sprite object, while a new "pos" array keeps nothing of the old
// one.
void MergeNode(Json& base, const Json& over) {
    for (auto& [k, v] : over.items()) {
        if (k == "children" && base.contains(k) && base[k].is_array() && v.is_array())
            MergeList(base[k], v, "name");
        else if (k == "components" && base.contains(k) && base[k].is_array() && v.is_array())
            MergeList(base[k], v, "type");
        else if (v.is_object() && base.contains(k) && base[k].is_object())
            MergeNode(base[k], v);
        else
            base[k] = v;
    }
}

}  // namespace

bool TemplateLibrary::ReadJson(const std::string& path, Json& out, std::string& error, int depth) {
    if (depth > 8) {
        error = path + ": templates include each other in a loop";
        return false;
    }
    if (auto it = rawCache_.find(path); it != rawCache_.end()) {
        out = it->second;
        return true;
    }
    std::string file = root_ + "/" + path + ".json";
    fileio::ReadResult read = fileio::ReadFile(file, {.maxBytes = fileio::MAX_TEMPLATE_BYTES});
    if (read.status == fileio::ReadStatus::Missing) {
        error = path + ".json: no such template under " + root_;
        return false;
    }
    if (!read.ok()) {
        error = path + ".json: cannot be read (" + read.why + ")";
        return false;
    }
    std::stringstream ss;
    ss << read.bytes;
    read.bytes.clear();
    Json j = Json::parse(ss.str(), nullptr, false, /*ignore_comments=*/true);
    if (j.is_discarded() || !j.is_object()) {
        // Parse again with exceptions on, only to get the position of the fault.
        std::string why = "the file is not a JSON object";
        try {
            Json probe = Json::parse(ss.str(), nullptr, true, true);
            (void)probe;
        } catch (const std::exception& e) {
            why = e.what();
        }
        error = path + ".json: bad JSON: " + why;
        return false;
    }
    if (std::string deep = TooDeep(j); !deep.empty()) {
        error = path + ".json: object \"" + deep + "\": nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return false;
    }
    // Resolve "template" includes depth-first, so every node below is plain data. Each include is
    // counted before it is copied in, so templates including each other many times over are refused
    // long before they fill memory.
    Extent total = ExtentOf(j);
    std::function<bool(Json&, const std::string&)> resolve = [&](Json& node, const std::string& parentPath) -> bool {
        if (!node.is_object()) return true;
        auto name = node.find("name");
        std::string where = (parentPath.empty() ? "" : parentPath + "/") +
                            (name != node.end() && name->is_string() ? name->get<std::string>() : "Object");
        auto fail = [&](const std::string& why) {
            error = path + ".json: object \"" + where + "\", field \"template\": " + why;
            return false;
        };
        if (node.contains("template")) {
            if (!node["template"].is_string()) return fail("expected a template path");
            std::string inc = node["template"].get<std::string>();
            Json base;
            std::string why;
            if (!ReadJson(inc, base, why, depth + 1)) return fail(why);
            Extent more = ExtentOf(base);
            total.objects += more.objects;
            total.bytes += more.bytes;
            if (total.objects > kMaxTemplateObjects || total.bytes > kMaxTemplateBytes)
                return fail("\"" + inc + "\" takes the template past " + std::to_string(kMaxTemplateObjects) + " objects or " +
                            std::to_string(kMaxTemplateBytes >> 20) + " MiB, more than one template may expand to");
            Json over = node;
            over.erase("template");
            MergeNode(base, over);
            node = std::move(base);
        }
        if (node.contains("children") && node["children"].is_array())
            for (auto& c : node["children"])
                if (!resolve(c, where)) return false;
        return true;
    };
    if (!resolve(j, "")) return false;
    rawCache_[path] = j;
    out = std::move(j);
    return true;
}

// ---- compiling ----

class TemplateCompiler {
public:
    // The last part of the path is the sprite folder: Rooms/Attic looks in sprites/Attic. One
    // compiler serves one template, since tpl_, at_ and probes_ carry state from node to node.
    TemplateCompiler(TemplateLibrary& lib, const std::string& path) : lib_(lib), path_(path) {
        folder_ = fs::path(path).filename().string();
    }

    // Build first creates the nodes with their component types, then CompileComponents fills in
    // the fields. A reference or click path may point to a node later in the file, so no field can
    // be compiled before the whole table exists. Null means failure, with the reason in `error`.
    std::shared_ptr<Template> Run(const Json& root, std::string& error) {
        auto t = std::make_shared<Template>();
        t->path_ = path_;
        tpl_ = t.get();
        if (!Build(root, -1, 1, error)) return nullptr;
        for (size_t i = 0; i < t->nodes_.size(); ++i)
            if (!CompileComponents(static_cast<int>(i), error)) return nullptr;
        // Instantiating needs neither of these, so the source JSON is dropped instead of staying
        // in the cache with the template.
        for (auto& n : t->nodes_) {
            n->componentJson.clear();
            n->engineKeys.clear();
        }
        return t;
    }

    // A drawing's own size, {1, 1} when it states none that can be read.
    static Vec2 DrawingSize(const std::string& file) { return ReadSvgSize(file).value_or(Vec2{1, 1}); }
    // Nothing when the file states no positive size. Reads the file and touches no cache: any thread.
    static std::optional<Vec2> ReadSvgSize(const std::string& file);
    // The object and field being compiled, as a failure report starts.
    std::string WhereNow() const {
        // Asked for after an exception, when the table may still be empty and at_ may hold its
        // defaults; the index is therefore clamped to a node that exists.
        if (tpl_ == nullptr || tpl_->nodes_.empty()) return path_ + ".json";
        int node = std::clamp(at_.node, 0, static_cast<int>(tpl_->nodes_.size()) - 1);
        return Where(node) + (at_.field.empty() ? "" : ", field \"" + at_.field + "\"");
    }

private:
    // Climbs from the node to the root, so a Box in a Shelf in a Room reads as "Room/Shelf/Box".
    std::string Where(int node) const {
        std::string p;
        for (int i = node; i >= 0; i = tpl_->nodes_[i]->parent) p = tpl_->nodes_[i]->name + (p.empty() ? "" : "/" + p);
        return path_ + ".json: object \"" + p + "\"";
    }

    // Returns false so that a check can report and leave in one statement.
    bool Fail(std::string& error, int node, const std::string& field, const std::string& why) {
        error = Where(node) + (field.empty() ? "" : ", field \"" + field + "\"") + ": " + why;
        return false;
    }

    // Compiles one value with the field codec and runs the setter at once on a plain variable. A
    // missing key succeeds and leaves `out` at its default. Context and node table are empty here,
    // so this suits plain values, not references to other objects.
    template <class V>
    bool Read(const Json& j, const char* key, V& out, int node, std::string& error) {
        if (!j.contains(key)) return true;
        CompileContext ctx;
        std::string why;
        auto set = Codec<V>::Compile(j[key], ctx, why);
        if (!set) return Fail(error, node, scope_ + key, why);
        InstanceNodes none;
        set(out, none);
        return true;
    }

    bool Build(const Json& j, int parent, int depth, std::string& error) {
        auto node = std::make_shared<TemplateNode>();
        int index = static_cast<int>(tpl_->nodes_.size());
        tpl_->nodes_.push_back(node);
        node->parent = parent;
        if (parent >= 0) tpl_->nodes_[parent]->children.push_back(index);
        if (!j.is_object()) return Fail(error, parent, "children", "each child must be an object");
        static const std::set<std::string> known = {"name", "tag", "active", "pos", "rot", "scale", "sprite", "collider",
                                                    "text", "click", "animator", "canvasGroup", "slider", "drag", "ui",
                                                    "components", "children", "comment"};
        node->name = "Object";
        at_ = {index, ""};
        // Each file is bounded on reading; templates including each other could still stack up.
        if (depth > kMaxJsonDepth / 2) return Fail(error, index, "children", "objects nested deeper than " + std::to_string(kMaxJsonDepth / 2) + " levels");
        if (j.contains("name") && !j["name"].is_string()) return Fail(error, index, "name", "expected a string");
        node->name = j.value("name", node->name);
        for (auto& [k, v] : j.items())
            if (!known.count(k)) return Fail(error, index, k, "unknown key");
        if (!Read(j, "tag", node->tag, index, error) || !Read(j, "active", node->active, index, error) ||
            !Read(j, "pos", node->pos, index, error) || !Read(j, "rot", node->rot, index, error) ||
            !Read(j, "scale", node->scale, index, error) || !Read(j, "ui", node->uiRoot, index, error))
            return false;
        // Engine components come from their own keys, in a fixed order, before the listed ones.
        static const char* engineKeys[] = {"sprite", "collider", "text", "canvasGroup", "slider", "animator", "click", "drag"};
        for (const char* k : engineKeys)
            if (j.contains(k)) {
                node->componentJson.push_back(j[k]);
                node->engineKeys.push_back(k);
            }
        if (j.contains("components")) {
            if (!j["components"].is_array()) return Fail(error, index, "components", "expected an array");
            for (auto& c : j["components"]) {
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                    return Fail(error, index, "components", "each component needs a \"type\"");
                node->componentJson.push_back(c);
                node->engineKeys.push_back(nullptr);
            }
        }
        // Types are known before any field is compiled, so references can check their targets.
        for (size_t ci = 0; ci < node->componentJson.size(); ++ci) {
            const Json& c = node->componentJson[ci];
            CompiledComponent cc;
            std::string engineKey = node->engineKeys[ci] ? node->engineKeys[ci] : "";
            if (engineKey == "sprite") node->spriteIndex = static_cast<int>(node->components.size());
            if (engineKey == "click") node->clickIndex = static_cast<int>(node->components.size());
            std::string typeName = !engineKey.empty() ? EngineTypeName(engineKey) : c["type"].get<std::string>();
            cc.type = TypeRegistry::Global().Find(typeName);
            if (!cc.type) return Fail(error, index, "components", "unknown component type \"" + typeName + "\"");
            if (!cc.type->create) return Fail(error, index, "components", "component type \"" + typeName + "\" cannot be created");
            if (node->particleIndex < 0 && cc.type->type == std::type_index(typeid(ParticleEmitter)))  // nothing derives from it
                node->particleIndex = static_cast<int>(node->components.size());
            node->components.push_back(std::move(cc));
        }
        if (j.contains("children")) {
            if (!j["children"].is_array()) return Fail(error, index, "children", "expected an array");
            for (auto& c : j["children"])
                if (!Build(c, index, depth + 1, error)) return false;
        }
        return true;
    }

    // at() throws on an unknown key; the caller passes entries of engineKeys, and those are all
    // listed here.
    static std::string EngineTypeName(const std::string& key) {
        static const std::map<std::string, std::string> names = {
            {"sprite", "SpriteRenderer"}, {"collider", "Collider2D"}, {"text", "TextLabel"}, {"canvasGroup", "CanvasGroup"},
            {"slider", "Slider"},         {"animator", "Animator"},   {"click", "Clickable"}, {"drag", "DragItem"}};
        return names.at(key);
    }

    // Returns the node's index, or -1 when nothing is there. Paths beginning with "." or ".." as a
    // part start at `owner`; others start at the root, whose own name is not part of the path.
    // From Room/Shelf/Box, "../Lamp" reaches Room/Shelf/Lamp, and so do "Shelf/Lamp" and
    // "/Shelf/Lamp".
    int Resolve(int owner, const std::string& path) const {
        int cur;
        std::string rest = path;
        if (path == "/" || path.empty()) return 0;
        if (path[0] == '/') {
            cur = 0;
            rest = path.substr(1);
        } else if (path == "." || path.rfind("./", 0) == 0 || path.rfind("../", 0) == 0 || path == "..") {
            cur = owner;
        } else {
            cur = 0;
        }
        std::stringstream ss(rest);
        std::string part;
        while (std::getline(ss, part, '/')) {
            if (part.empty() || part == ".") continue;
            if (part == "..") {
                // The root's parent is -1, so a path that climbs above the root fails.
                cur = tpl_->nodes_[cur]->parent;
                if (cur < 0) return -1;
                continue;
            }
            int next = -1;
            // Of several children with the same name, the first in the list is taken.
            for (int c : tpl_->nodes_[cur]->children)
                if (tpl_->nodes_[c]->name == part) {
                    next = c;
                    break;
                }
            if (next < 0) return -1;
            cur = next;
        }
        return cur;
    }

    bool CompileComponents(int index, std::string& error) {
        TemplateNode& node = *tpl_->nodes_[index];
        CompileContext ctx;
        // The two callbacks let a field's codec check a reference while compiling: this one turns
        // a path, as seen from this node, into an index, and `nodeHas` asks whether that node
        // carries a fitting component.
        ctx.resolveNode = [this, index](const std::string& p) { return Resolve(index, p); };
        ctx.nodeHas = [this](int n, const std::function<bool(const Component*)>& isA) {
            for (auto& c : tpl_->nodes_[n]->components)
                if (Probe(c.type) && isA(Probe(c.type))) return true;
            return false;
        };
        for (size_t ci = 0; ci < node.components.size(); ++ci) {
            const Json& j = node.componentJson[ci];
            CompiledComponent& cc = node.components[ci];
            at_ = {index, cc.type->name};
            if (const char* key = node.engineKeys[ci]) {
                scope_ = std::string(key) + ".";  // so a key inside reads "sprite.order"
                at_.field = key;
                bool ok = CompileEngine(index, key, j, cc, error);
                scope_.clear();
                if (!ok) return false;
                continue;
            }
            for (auto& [k, v] : j.items()) {
                if (k == "type" || k == "comment") continue;
                // A switch that components have in common, not a field of the type, so it is taken
                // out before FindField would refuse it.
                if (k == "enabled") {
                    if (!v.is_boolean()) return Fail(error, index, cc.type->name + ".enabled", "expected true or false");
                    cc.enabled = v.get<bool>();
                    continue;
                }
                at_.field = cc.type->name + "." + k;
                const FieldInfo* f = cc.type->FindField(k);
                if (!f) return Fail(error, index, cc.type->name + "." + k, "unknown field of " + cc.type->name);
                std::string why;
                // An empty setter means the value did not fit the field; `why` then holds the
                // reason.
                FieldSetter s = f->compile(v, ctx, why);
                if (!s) return Fail(error, index, cc.type->name + "." + k, why);
                cc.setters.push_back(std::move(s));
            }
        }
        return true;
    }

    // One throwaway instance per type, to ask "is this component a T?" before anything is built.
    const Component* Probe(const TypeEntry* type) {
        // A probe is attached to no GameObject, so it serves for type tests and nothing that asks
        // for its object.
        auto& slot = probes_[type];
        if (!slot) slot = type->create();
        return slot.get();
    }

    // Checks that a drawing exists and records its file in spriteFiles_ once, however many nodes
    // use it. With `size` given it also fetches the drawing's own size and fails when there is
    // none to be had; collections, preloads and animation keys pass null and are checked for
    // existence alone.
    bool AddSprite(int index, const std::string& field, const std::string& name, std::string& error, Vec2* size) {
        std::string file = lib_.SpriteFile(folder_, name);
        if (file.empty()) return Fail(error, index, field, "no sprite named \"" + name + "\" (looked in sprites/" + folder_ + "/ and sprites/)");
        if (std::find(tpl_->spriteFiles_.begin(), tpl_->spriteFiles_.end(), file) == tpl_->spriteFiles_.end())
            tpl_->spriteFiles_.push_back(file);
        if (size) {
            std::optional<Vec2> natural = SvgSize(file);
            if (!natural) return Fail(error, index, field, file + ": the viewBox (or width/height) is not a positive size");
            *size = *natural;
        }
        return true;
    }

    // The drawing's own size: viewBox (or width/height) at 100 units of the file per world unit.
    // Cached per file: a room shows the same drawing many times, and reading it is most of compiling.
    // Nothing when the file states a size that is not a number or not positive.
    std::optional<Vec2> SvgSize(const std::string& file) {
        auto it = lib_.svgSizes_.find(file);
        if (it != lib_.svgSizes_.end()) return it->second;
        std::optional<Vec2> size = ReadSvgSize(file);
        if (size) lib_.svgSizes_.emplace(file, *size);
        return size;
    }


    bool CompileEngine(int index, const std::string& key, const Json& v, CompiledComponent& cc, std::string& error) {
        if (key == "sprite") {
            Json s = v.is_string() ? Json{{"name", v}} : v;
            if (!s.is_object()) return Fail(error, index, "sprite", "expected a sprite name or an object");
            std::string name;
            if (!Read(s, "name", name, index, error)) return false;
            Vec2 size{1, 1};
            if (!name.empty() && !AddSprite(index, "sprite.name", name, error, &size)) return false;
            auto protoPtr = std::make_shared<SpriteRenderer>();
            SpriteRenderer& proto = *protoPtr;
            proto.sprite = name;
            proto.size = size;
            proto.folder = folder_;
            if (s.contains("color") && !ParseColor(s["color"], proto.color))
                return Fail(error, index, "sprite.color", "expected a colour (\"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a])");
            if (!Read(s, "alpha", proto.color.a, index, error)) return false;
            if (!Read(s, "order", proto.sortingOrder, index, error) || !Read(s, "size", proto.size, index, error) ||
                !Read(s, "flipX", proto.flipX, index, error) || !Read(s, "flipY", proto.flipY, index, error) ||
                !Read(s, "bleed", proto.bleed, index, error) ||
                !Read(s, "collection", proto.collection, index, error))
                return false;
            if (!Read(s, "preload", proto.preload, index, error)) return false;
            for (auto& n : proto.collection)
                if (!AddSprite(index, "sprite.collection", n, error, nullptr)) return false;
            for (auto& n : proto.preload)
                if (!AddSprite(index, "sprite.preload", n, error, nullptr)) return false;
            if (!Read(s, "enabled", cc.enabled, index, error)) return false;
            // What an instance asks the rasteriser for, looked up once here rather than per instance.
            std::vector<std::string>& needs = tpl_->nodes_[index]->spriteNeeds;
            if (!proto.sprite.empty()) needs.push_back(lib_.SpriteFile(folder_, proto.sprite));
            for (auto* names : {&proto.preload, &proto.collection})
                for (auto& n : *names) needs.push_back(lib_.SpriteFile(folder_, n));
            cc.configure = [protoPtr](Component* c) {
                const auto& proto = *protoPtr;
                auto* r = static_cast<SpriteRenderer*>(c);
                r->sprite = proto.sprite;
                r->color = proto.color;
                r->sortingOrder = proto.sortingOrder;
                r->size = proto.size;
                r->flipX = proto.flipX;
                r->flipY = proto.flipY;
                r->bleed = proto.bleed;
                r->collection = proto.collection;
                r->preload = proto.preload;
                r->folder = proto.folder;
            };
            return true;
        }
        if (key == "collider") {
            if (!v.is_object()) return Fail(error, index, "collider", "expected an object");
            auto protoPtr = std::make_shared<Collider2D>();
            Collider2D& proto = *protoPtr;
            if (v.contains("box")) {
                proto.shape = ColliderShape::Box;
                if (v["box"] == "sprite") {
                    // The box of the node's own sprite, as drawn.
                    const TemplateNode& node = *tpl_->nodes_[index];
                    Vec2 size{1, 1};
                    bool found = false;
                    for (size_t ci = 0; ci < node.componentJson.size(); ++ci)
                        if (node.engineKeys[ci] && std::string(node.engineKeys[ci]) == "sprite") {
                            const Json& c = node.componentJson[ci];
                            Json s = c.is_string() ? Json{{"name", c}} : c;
                            // The sprite's own compile has already checked these.
                            if (s.contains("size")) Read(s, "size", size, index, error);
                            else if (s.contains("name") && s["name"].is_string())
                                size = SvgSize(lib_.SpriteFile(folder_, s["name"].get<std::string>())).value_or(Vec2{1, 1});
                            found = true;
                        }
                    if (!found) return Fail(error, index, "collider.box", "\"sprite\" needs a sprite on the same object");
                    proto.size = size;
                } else if (!Read(v, "box", proto.size, index, error)) {
                    return false;
                }
            } else if (v.contains("circle")) {
                proto.shape = ColliderShape::Circle;
                if (!Read(v, "circle", proto.radius, index, error)) return false;
            } else if (v.contains("polygon")) {
                proto.shape = ColliderShape::Polygon;
                if (!Read(v, "polygon", proto.points, index, error)) return false;
                if (proto.points.size() < 3) return Fail(error, index, "collider.polygon", "needs at least 3 points");
            } else {
                return Fail(error, index, "collider", "needs \"box\", \"circle\" or \"polygon\"");
            }
            if (!Read(v, "offset", proto.offset, index, error) || !Read(v, "trigger", proto.isTrigger, index, error)) return false;
            if (!Read(v, "enabled", cc.enabled, index, error)) return false;
            cc.configure = [protoPtr](Component* c) {
                const auto& proto = *protoPtr;
                auto* k = static_cast<Collider2D*>(c);
                k->shape = proto.shape;
                k->size = proto.size;
                k->radius = proto.radius;
                k->points = proto.points;
                k->offset = proto.offset;
                k->isTrigger = proto.isTrigger;
            };
            return true;
        }
        if (key == "text") {
            Json t = v.is_string() ? Json{{"text", v}} : v;
            if (!t.is_object()) return Fail(error, index, "text", "expected a string or an object");
            auto protoPtr = std::make_shared<TextLabel>();
            TextLabel& proto = *protoPtr;
            if (!Read(t, "text", proto.text, index, error) || !Read(t, "size", proto.size, index, error) ||
                !Read(t, "align", proto.align, index, error) || !Read(t, "box", proto.box, index, error) ||
                !Read(t, "order", proto.sortingOrder, index, error))
                return false;
            if (t.contains("color") && !ParseColor(t["color"], proto.color))
                return Fail(error, index, "text.color", "expected a colour");
            cc.configure = [protoPtr](Component* c) {
                const auto& proto = *protoPtr;
                auto* l = static_cast<TextLabel*>(c);
                l->text = proto.text;
                l->size = proto.size;
                l->color = proto.color;
                l->align = proto.align;
                l->box = proto.box;
                l->sortingOrder = proto.sortingOrder;
            };
            return true;
        }
        if (key == "canvasGroup") {
            auto protoPtr = std::make_shared<CanvasGroup>();
            CanvasGroup& proto = *protoPtr;
            if (!v.is_object()) return Fail(error, index, "canvasGroup", "expected an object");
            if (!Read(v, "alpha", proto.alpha, index, error) || !Read(v, "interactable", proto.interactable, index, error) ||
                !Read(v, "blocksRaycasts", proto.blocksRaycasts, index, error))
                return false;
            cc.configure = [protoPtr](Component* c) {
                const auto& proto = *protoPtr;
                auto* g = static_cast<CanvasGroup*>(c);
                g->alpha = proto.alpha;
                g->interactable = proto.interactable;
                g->blocksRaycasts = proto.blocksRaycasts;
            };
            return true;
        }
        if (key == "slider") {
            auto protoPtr = std::make_shared<Slider>();
            Slider& proto = *protoPtr;
            if (!v.is_object()) return Fail(error, index, "slider", "expected an object");
            if (!Read(v, "value", proto.value, index, error) || !Read(v, "size", proto.size, index, error)) return false;
            if (v.contains("fill") && !ParseColor(v["fill"], proto.fill)) return Fail(error, index, "slider.fill", "expected a colour");
            if (v.contains("background") && !ParseColor(v["background"], proto.background))
                return Fail(error, index, "slider.background", "expected a colour");
            cc.configure = [protoPtr](Component* c) {
                const auto& proto = *protoPtr;
                auto* s = static_cast<Slider*>(c);
                s->value = proto.value;
                s->size = proto.size;
                s->fill = proto.fill;
                s->background = proto.background;
            };
            return true;
        }
        if (key == "animator") {
            std::shared_ptr<const AnimatorDef> def;
            Json body = v;
            std::map<std::string, int> params;
            if (v.is_object() && v.contains("use")) {
                body = v["use"];
                if (v.contains("params") && v["params"].is_object())
                    for (auto& [k, p] : v["params"].items()) {
                        std::string why;
                        if (p.is_number_integer() && !codec_detail::ReadInt(p, params[k], why))
                            return Fail(error, index, "animator.params." + k, why);
                    }
            }
            if (body.is_string()) {
                Json shared;
                std::string why;
                if (!lib_.ReadJson(body.get<std::string>(), shared, why)) return Fail(error, index, "animator", why);
                body = shared;
            }
            std::string why;
            def = ParseAnimatorDef(body, why);
            if (!def) return Fail(error, index, "animator", why);
            if (!params.empty()) {
                auto copy = std::make_shared<AnimatorDef>(*def);
                for (auto& [k, p] : params) copy->intParams[k] = p;
                def = copy;
            }
            for (auto& layer : def->layers)
                for (auto& st : layer.states)
                    for (auto& tr : st.tracks) {
                        if (!tr.target.empty() && Resolve(index, "./" + tr.target) < 0)
                            return Fail(error, index, "animator", "state \"" + st.name + "\" animates \"" + tr.target + "\", which is not below this object");
                        if (tr.property == AnimProperty::Sprite)
                            for (auto& k : tr.keys)
                                if (!AddSprite(index, "animator", k.text, error, nullptr)) return false;
                    }
            for (auto& layer : def->layers)
                for (auto& st : layer.states)
                    for (auto& ev : st.events)
                        if (!CheckAnimEvent(index, st.name, ev, error)) return false;
            cc.configure = [def](Component* c) { static_cast<Animator*>(c)->def = def; };
            return true;
        }
        if (key == "click") {
            if (!v.is_object()) return Fail(error, index, "click", "expected an object of bindings");
            static const std::map<std::string, int> lists = {{"click", 0}, {"press", 1}, {"release", 2}, {"up", 3}};
            for (auto& [k, b] : v.items()) {
                auto list = lists.find(k);
                if (list == lists.end()) return Fail(error, index, "click." + k, "unknown event (click, press, release, up)");
                Json arr = b.is_array() ? b : Json::array({b});
                for (auto& one : arr) {
                    if (!one.is_string()) return Fail(error, index, "click." + k, "expected \"Type.Method\"");
                    CompiledBinding cb;
                    cb.list = list->second;
                    if (!CompileBinding(index, one.get<std::string>(), cb, error, "click." + k)) return false;
                    tpl_->nodes_[index]->bindings.push_back(cb);
                }
            }
            return true;
        }
        if (key == "drag") {
            if (!v.is_boolean()) return Fail(error, index, "drag", "expected true or false");
            cc.enabled = v.get<bool>();
            return true;
        }
        return Fail(error, index, key, "unknown key");
    }

    // An animation event calls a component on the animator's own object, so that object must carry it.
    bool CheckAnimEvent(int index, const std::string& state, const AnimEvent& ev, std::string& error) {
        const std::string field = "animator", where = "state \"" + state + "\" calls " + ev.Call() + ": ";
        const TypeEntry* type = TypeRegistry::Global().Find(ev.type);
        if (!type) return Fail(error, index, field, where + "unknown component type \"" + ev.type + "\"");
        if (!type->FindMethod(ev.method)) return Fail(error, index, field, where + ev.type + " has no method \"" + ev.method + "\"");
        // A component counts here when isSelf accepts it, whereas CompileBinding wants the exact
        // registered type.
        for (auto& c : tpl_->nodes_[index]->components)
            if (Probe(c.type) && type->isSelf(Probe(c.type))) return true;
        return Fail(error, index, field, where + "no " + ev.type + " on this object");
    }

    // Takes apart "path:Type.Method(argument)", where path and argument may be left out.
    // "../Door:Lock.Open(3)" gives path "../Door", type Lock, method Open and argument "3";
    // without a path the target is this object.
    bool CompileBinding(int index, const std::string& text, CompiledBinding& cb, std::string& error, const std::string& field) {
        std::string call = text, path = ".";
        if (size_t colon = call.find(':'); colon != std::string::npos) {
            path = call.substr(0, colon);
            call = call.substr(colon + 1);
        }
        if (size_t paren = call.find('('); paren != std::string::npos && call.back() == ')') {
            // Takes what stands between the parentheses. In "Lock.Open(3)" the opening one is at 9
            // and the length is 12, so 12 - 9 - 2 = 1 character is taken.
            cb.argument = call.substr(paren + 1, call.size() - paren - 2);
            call = call.substr(0, paren);
        }
        size_t dot = call.find('.');
        if (dot == std::string::npos) return Fail(error, index, field, "expected \"Type.Method\", got \"" + text + "\"");
        std::string typeName = call.substr(0, dot), method = call.substr(dot + 1);
        cb.targetNode = Resolve(index, path);
        if (cb.targetNode < 0) return Fail(error, index, field, "no object at path \"" + path + "\"");
        cb.targetType = TypeRegistry::Global().Find(typeName);
        if (!cb.targetType) return Fail(error, index, field, "unknown component type \"" + typeName + "\"");
        bool has = false;
        // Run searches the live object for this same exact type, so a binding that passes here
        // finds its target there.
        for (auto& c : tpl_->nodes_[cb.targetNode]->components)
            if (c.type == cb.targetType) has = true;
        if (!has) return Fail(error, index, field, "no " + typeName + " on \"" + path + "\"");
        cb.method = cb.targetType->FindMethod(method);
        if (!cb.method) return Fail(error, index, field, typeName + " has no method \"" + method + "\"");
        return true;
    }

    TemplateLibrary& lib_;
    std::string path_, folder_;
    std::string scope_;  // engine key whose object Read is reading, with its dot
    struct At {
        int node = 0;
        std::string field;
    };
    At at_;  // what is being compiled, for a failure no check above caught
    Template* tpl_ = nullptr;
    std::map<const TypeEntry*, std::unique_ptr<Component>> probes_;
};

std::optional<Vec2> TemplateCompiler::ReadSvgSize(const std::string& file) {
    // Never a FIFO or a device: a drawing is a regular file of sensible size, or it states no size.
    fileio::ReadResult read = fileio::ReadFile(file, {.maxBytes = fileio::MAX_SVG_BYTES});
    std::string head = read.bytes.substr(0, 2048);
    std::smatch m;
    // Never destroyed: the preparing worker may still read a drawing while the process exits.
    static const std::regex& viewBox = *new std::regex(R"(viewBox\s*=\s*["']\s*[-\d.]+[\s,]+[-\d.]+[\s,]+([\d.]+)[\s,]+([\d.]+))");
    if (!std::regex_search(head, m, viewBox)) return Vec2{1, 1};
    auto number = [](const std::string& text) -> std::optional<float> {
        float v = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v) || v <= 0) return std::nullopt;
        return v;
    };
    std::optional<float> w = number(m[1]), h = number(m[2]);
    if (!w || !h) return std::nullopt;
    return Vec2{*w / 100.0f, *h / 100.0f};
}

// Gives 0 by 0 when there is no such drawing. A new entry starts as a 1 by 1 placeholder, so a
// single lookup tells whether the file still has to be read.
Vec2 TemplateLibrary::SpriteSize(const std::string& folder, const std::string& name) {
    const std::string& file = SpriteFile(folder, name);
    if (file.empty()) return {0, 0};
    auto [it, fresh] = svgSizes_.try_emplace(file, Vec2{1, 1});
    if (fresh) it->second = TemplateCompiler::DrawingSize(file);
    return it->second;
}

// Neither looks in cache_ nor stores its result there; that is left to Load.
std::shared_ptr<const Template> TemplateLibrary::Compile(const std::string& path, std::string& error) {
    Json j;
    if (!ReadJson(path, j, error)) return nullptr;
    return CompileJson(path, j, error);
}

// Takes a tree whose includes are merged already, from ReadJson or from the worker. `path` still
// matters: it gives the sprite folder and begins the error messages.
std::shared_ptr<const Template> TemplateLibrary::CompileJson(const std::string& path, const Json& j, std::string& error) {
    TemplateCompiler compiler(*this, path);
    try {
        return compiler.Run(j, error);
    } catch (const std::exception& e) {
        // The compiler checks kinds before reading; this is the net for one it missed.
        error = compiler.WhereNow() + ": " + e.what();
        return nullptr;
    }
}

// Tries the cache, then a result read ahead, then compiles from the files. A failure is logged and
// not cached, so the next Load of that path tries again and logs again.
std::shared_ptr<const Template> TemplateLibrary::Load(const std::string& path, std::string* error) {
    if (auto it = cache_.find(path); it != cache_.end()) return it->second;
    // Needed now and on its way: read already, or being read (the rest of that read is shorter than
    // reading it again), it compiles from memory; only queued, it is compiled here and the job dropped.
    if (TakeReadAhead(path)) return cache_[path];
    // Counts the loads that neither the cache nor reading ahead could serve, failed ones included.
    ++onTheSpot_;
    std::string why;
    auto t = Compile(path, why);
    if (!t) {
        LogError("template " + why);
        if (error) *error = why;
        return nullptr;
    }
    cache_[path] = t;
    return t;
}

// The request moves on only while Poll is called. Its progress becomes 0.9 when the template has
// been compiled and 1 when `done` is set. A template that fails finishes the same way, with a null
// result and the reason in `error`.
std::shared_ptr<LoadRequest> TemplateLibrary::LoadAsync(const std::string& path) {
    auto r = std::make_shared<LoadRequest>();
    r->path = path;
    r->frame = Time::frameCount;
    Prepare(path);  // read on the worker meanwhile
    pending_.push_back(r);
    return r;
}

void TemplateLibrary::Poll() {
    auto start = std::chrono::steady_clock::now();
    // A request compiles on the frame after the one that made it (the worker has had a frame to read
    // it, and Load waits for the rest of that read) and reports done on the one after, so callers see
    // the same frames whatever the worker's pace: a scripted run stays the same run.
    auto list = pending_;
    pending_.clear();
    for (auto& r : list) {
        if (r->frame == Time::frameCount) {
            pending_.push_back(r);
        } else if (r->progress < 0.9f) {
            std::string why;
            r->result = Load(r->path, &why);
            r->error = why;
            r->progress = 0.9f;
            pending_.push_back(r);
        } else {
            r->progress = 1;
            r->done = true;
        }
    }
    // Templates read ahead compile in what is left of a millisecond; the rest wait for later frames.
    constexpr auto kCompileBudget = std::chrono::milliseconds(1);
    // The frames right after something was built carry its arrival (its first Starts, its rasters):
    // nothing is compiled or built ahead in them.
    constexpr long kQuietFramesAfterInstantiate = 3;
    if (Time::frameCount - lastInstantiateFrame_ <= kQuietFramesAfterInstantiate) return;
    bool compiled = false;
    while (OwnPreparer() && std::chrono::steady_clock::now() - start < kCompileBudget && CompileReady(nullptr)) compiled = true;
    // A tenth of a millisecond of building ahead, in frames that compiled nothing.
    constexpr auto kBuildBudget = std::chrono::microseconds(100);
    if (!compiled) AdvanceBuildsAhead(std::chrono::steady_clock::now() + kBuildBudget);
}

// ---- compiling ahead ----

// Reads templates on its own thread with a library of its own (own caches, same root), and hands back
// what the compiler would otherwise read from disk on the main thread: the merged tree, the other
// templates it names (animators), where its drawings are and how large they are. It never touches an
// engine object: those belong to the main thread.
class TemplatePreparer {
public:
    // The outcome of one job, moved as a whole from the worker to the main thread. `generation` is
    // the library's number when the job was queued. When `ok` is false, just the path and the
    // generation mean anything.
    struct Prepared {
        std::string path;
        uint64_t generation = 0;
        bool ok = false;
        Json json;
        std::vector<std::pair<std::string, Json>> files;          // other templates it names
        std::vector<std::pair<std::string, std::string>> sprites;  // SpriteFile key → file
        std::vector<std::pair<std::string, Vec2>> sizes;           // file → drawing size
    };

    TemplatePreparer() : owner_(ProcessId()), thread_([this] { Work(); }) {}
    ~TemplatePreparer() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    pid_t owner() const { return owner_; }

    // Root and path travel with the job as copies, so the worker never looks into the main
    // thread's library.
    void Queue(std::string root, std::string path, uint64_t generation) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back({std::move(root), std::move(path), generation});
        }
        wake_.notify_all();
    }

    // Removes a job that is still queued. One already being read goes on, and its result arrives
    // as usual.
    void Cancel(const std::string& path) {
        std::lock_guard lock(mutex_);
        std::erase_if(jobs_, [&](const Job& j) { return j.path == path; });
    }

    // Drops every job and waits for the one being read, so the worker holds nothing of the caller's.
    void CancelAll() {
        {
            std::lock_guard lock(mutex_);
            jobs_.clear();
        }
        Take(true);
    }

    // Hands over the finished results and leaves done_ empty. With `wait` it first blocks until
    // the queue is empty and no job is running; otherwise it takes what is there.
    std::deque<Prepared> Take(bool wait) {
        std::unique_lock lock(mutex_);
        if (wait) idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
        return std::exchange(done_, {});
    }

    void WaitIfReading(const std::string& path) {
        std::unique_lock lock(mutex_);
        // busy_ has to be tested too, because reading_ keeps the path of the last job after it is
        // finished. Once this returns for a finished read, the result is already in done_, since
        // the worker changes both under one lock.
        idle_.wait(lock, [&] { return !busy_ || reading_ != path; });
    }

    // What the worker has handed back and the main thread has not compiled yet; main thread only.
    std::deque<Prepared> ready;

private:
    struct Job {
        std::string root, path;
        uint64_t generation;
    };

    void Work() {
        // Behind the main thread: a frame must never wait for a room that is only coming next.
        RunBehindMainThread(10);
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            if (stop_) return;
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            busy_ = true;
            reading_ = job.path;
            lock.unlock();
            Prepared p = Read(job);
            lock.lock();
            busy_ = false;
            done_.push_back(std::move(p));
            idle_.notify_all();
        }
    }

    Prepared Read(const Job& job) {
        // What was cached under one root does not hold for another.
        if (reader_.root_ != job.root) {
            reader_.root_ = job.root;
            reader_.ClearCache();
        }
        Prepared p;
        p.path = job.path;
        p.generation = job.generation;
        std::string why;
        p.ok = reader_.ReadJson(job.path, p.json, why);
        // The reason is dropped on purpose: a Load that needs this template reads it again and
        // reports the error itself.
        if (!p.ok) return p;
        // Must be derived as in TemplateCompiler's constructor, or the sprites would be stored
        // under a folder that the compiler does not ask for.
        std::string folder = fs::path(job.path).filename().string();
        std::set<std::string> seen;
        // Any string may name a drawing or another template; asking costs this thread a lookup, and
        // the compiler asks only for the ones that are.
        std::function<void(const Json&)> walk = [&](const Json& j) {
            if (j.is_structured()) {
                for (const Json& c : j) walk(c);
                return;
            }
            if (!j.is_string()) return;
            const std::string& text = j.get_ref<const std::string&>();
            // Each distinct string is tried once per template, and strings over 200 characters are
            // not tried at all.
            if (text.empty() || text.size() > 200 || !seen.insert(text).second) return;
            if (const std::string& file = reader_.SpriteFile(folder, text); !file.empty()) {
                // CompileReady puts this key into the main library's spriteCache_ as it stands, so
                // it must match the one SpriteFile builds.
                p.sprites.emplace_back(folder + "|" + text, file);
                // A drawing whose size cannot be read is left out; the compiler then reads it
                // itself and reports the fault.
                if (std::optional<Vec2> size = TemplateCompiler::ReadSvgSize(file)) p.sizes.emplace_back(file, *size);
            }
            std::error_code ec;
            // A name without a slash is not tried as a template. If the compiler needs such a
            // file, it reads it on its own.
            if (text != job.path && text.find('/') != std::string::npos && text.find("..") == std::string::npos &&
                fs::is_regular_file(job.root + "/" + text + ".json", ec)) {
                Json other;
                std::string ignored;
                // The other file is not walked in turn, so drawings named inside it are looked up
                // while compiling.
                if (reader_.ReadJson(text, other, ignored)) p.files.emplace_back(text, std::move(other));
            }
        };
        walk(p.json);
        return p;
    }

    pid_t owner_;
    // Used by the worker thread alone once it runs, which is why ReadJson and SpriteFile need no
    // lock there.
    TemplateLibrary reader_;
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Job> jobs_;
    std::deque<Prepared> done_;
    std::string reading_;  // the job being read while busy_
    bool busy_ = false, stop_ = false;
    std::thread thread_;  // last: starts once everything above exists
};

// Defined here because the unique_ptr member needs TemplatePreparer to be a complete type.
TemplateLibrary::TemplateLibrary() = default;

TemplateLibrary::~TemplateLibrary() {
    // A forked child has no worker thread of its parent's to join.
    if (preparer_ && preparer_->owner() != ProcessId()) (void)preparer_.release();
}

bool TemplateLibrary::OwnPreparer() const { return preparer_ && preparer_->owner() == ProcessId(); }

void TemplateLibrary::Prepare(const std::string& path) {
    if (auto it = cache_.find(path); it != cache_.end()) BuildAhead(it->second);
    if (path.empty() || cache_.count(path) || !preparing_.insert(path).second) return;
    if (!OwnPreparer()) {
        if (preparer_) (void)preparer_.release();
        preparer_ = std::make_unique<TemplatePreparer>();
    }
    preparer_->Queue(root_, path, generation_);
}

// Moves the results to `ready` without compiling them. Afterwards the worker is idle with an empty
// queue.
void TemplateLibrary::WaitForReads() {
    if (!OwnPreparer()) return;
    for (TemplatePreparer::Prepared& p : preparer_->Take(true)) preparer_->ready.push_back(std::move(p));
}

// Unlike Poll, compiles the whole backlog with no time limit.
void TemplateLibrary::FinishPreparing() {
    WaitForReads();
    while (OwnPreparer() && CompileReady(nullptr)) {
    }
}

void TemplateLibrary::CancelPreparing() {
    preparing_.clear();
    builds_.clear();
    if (!OwnPreparer()) return;
    preparer_->CancelAll();
    preparer_->ready.clear();
}

// Does nothing for a path that is not under way. If the worker is reading it already, the result
// still arrives and CompileReady treats it like the others.
void TemplateLibrary::StopPreparing(const std::string& path) {
    if (preparing_.erase(path) && OwnPreparer()) preparer_->Cancel(path);
}

// True when the template is in cache_ afterwards. A job that is still queued is withdrawn, as the
// caller compiles it now. A failed read also gives false, so Load compiles from the files and
// reports the error.
bool TemplateLibrary::TakeReadAhead(const std::string& path) {
    if (!preparing_.count(path) || !OwnPreparer()) return false;
    preparer_->WaitIfReading(path);
    CompileReady(&path);
    if (cache_.count(path)) return true;
    StopPreparing(path);
    return false;
}

bool TemplateLibrary::CompileReady(const std::string* path) {
    std::deque<TemplatePreparer::Prepared>& ready = preparer_->ready;
    for (TemplatePreparer::Prepared& p : preparer_->Take(false)) ready.push_back(std::move(p));
    auto it = path ? std::find_if(ready.begin(), ready.end(), [&](const auto& p) { return p.path == *path; })
                   : ready.begin();
    if (it == ready.end()) return false;
    TemplatePreparer::Prepared p = std::move(*it);
    ready.erase(it);
    if (p.generation != generation_) return true;
    preparing_.erase(p.path);
    if (!p.ok || cache_.count(p.path)) return true;
    for (auto& [key, file] : p.sprites) spriteCache_.try_emplace(key, std::move(file));
    for (auto& [file, size] : p.sizes) svgSizes_.try_emplace(file, size);
    for (auto& [other, json] : p.files) rawCache_.try_emplace(other, std::move(json));
    std::string why;
    if (auto t = CompileJson(p.path, p.json, why)) {
        BuildAhead(t);
        cache_[p.path] = std::move(t);
    }
    // A failure is left for the Load that needs this template: it reports it in full.
    return true;
}

// ---- instantiating ----

class TemplateInstantiator {
public:
    // Advances `b` by up to `count` nodes; true once it is whole.
    static bool Advance(TemplateBuild& b, size_t count) {
        const Template& t = *b.t;
        b.nodes.resize(t.nodes_.size(), nullptr);
        for (; b.made < t.nodes_.size() && count > 0; ++b.made, --count) Make(t, b, b.made);
        for (; b.made == t.nodes_.size() && b.wired < t.nodes_.size() && count > 0; ++b.wired, --count) Wire(t, b.nodes, b.wired);
        return b.Whole();
    }

    static GameObject* Place(TemplateLibrary& lib, TemplateBuild& b, Scene& scene, GameObject* parent) {
        Advance(b, SIZE_MAX);
        const Template& t = *b.t;
        InstanceNodes& nodes = b.nodes;
        for (GameObject* o : nodes) o->scene_ = &scene;
        GameObject* root = nodes[0];
        scene.Adopt(std::move(b.root));
        if (parent) root->SetParent(parent, false);
        if (lib.onSpritesNeeded) {
            for (size_t i = 0; i < nodes.size(); ++i) {
                const TemplateNode& n = *t.nodes_[i];
                // A puff's first particles would otherwise wait for their sprite while it is drawn.
                if (n.particleIndex >= 0)
                    if (auto* pe = static_cast<ParticleEmitter*>(nodes[i]->components_[n.particleIndex].get()); !pe->sprite.empty())
                        lib.onSpritesNeeded(lib.SpriteFile(pe->folder, pe->sprite), {pe->startSize, pe->startSize});
                if (n.spriteIndex < 0) continue;
                auto* s = static_cast<SpriteRenderer*>(nodes[i]->components_[n.spriteIndex].get());
                Vec3 sc = nodes[i]->transform().lossyScale();
                Vec2 size{s->size.x * std::fabs(sc.x), s->size.y * std::fabs(sc.y)};
                s->rasterSize = size;
                for (const std::string& file : n.spriteNeeds) lib.onSpritesNeeded(file, size);
            }
        }
        root->activeSelf_ = t.nodes_[0]->active;
        if (root->activeInHierarchy()) scene.OnBecameActive(root);
        return root;
    }

private:
    // The tree is put together directly (no re-parenting, no lifecycle calls, vectors sized once):
    // instantiating a room is on the path of every room switch.
    static void Make(const Template& t, TemplateBuild& b, size_t i) {
        const TemplateNode& n = *t.nodes_[i];
        auto owned = std::make_unique<GameObject>(nullptr, n.name);
        GameObject* o = owned.get();
        o->activeSelf_ = i == 0 ? false : n.active;  // held asleep until placed
        o->tag_ = n.tag;
        o->isUiRoot = n.uiRoot;
        Transform& tf = o->transform();
        tf.SetLocalPosition(n.pos);
        if (n.rot != Vec3{}) tf.SetLocalEulerAngles(n.rot);
        tf.SetLocalScale(n.scale);
        o->children_.reserve(n.children.size());
        o->components_.reserve(n.components.size());
        if (i == 0) {
            b.root = std::move(owned);
        } else {
            o->parent_ = b.nodes[n.parent];
            o->parent_->children_.push_back(std::move(owned));
        }
        b.nodes[i] = o;
        for (auto& cc : n.components) {
            Component* c = o->components_.emplace_back(cc.type->create()).get();
            c->gameObject_ = o;
            c->type_ = cc.type;
            c->hasUpdate_ = cc.type->hasUpdate;
            c->enabled_ = cc.enabled;
            if (cc.configure) cc.configure(c);
        }
    }

    static void Wire(const Template& t, const InstanceNodes& nodes, size_t i) {
        const TemplateNode& n = *t.nodes_[i];
        for (size_t ci = 0; ci < n.components.size(); ++ci)
            for (auto& set : n.components[ci].setters) set(nodes[i]->components_[ci].get(), nodes);
        if (n.bindings.empty()) return;
        auto* item = static_cast<Clickable*>(nodes[i]->components_[n.clickIndex].get());
        for (auto& b : n.bindings) {
            Component* target = nullptr;
            for (auto& c : nodes[b.targetNode]->components_)
                if (c->type() == b.targetType) target = c.get();
            Clickable::Binding bind{target, b.method, b.argument};
            auto& list = b.list == 0 ? item->clickBindings : b.list == 1 ? item->pressBindings
                                                           : b.list == 2 ? item->releaseBindings
                                                                         : item->upBindings;
            list.push_back(bind);
        }
    }
};

GameObject* TemplateLibrary::Instantiate(const Template& t, Scene& scene, GameObject* parent) {
    lastInstantiateFrame_ = Time::frameCount;
    auto ahead = std::find_if(builds_.begin(), builds_.end(), [&](const auto& b) { return b->t.get() == &t; });
    if (ahead != builds_.end()) {
        std::unique_ptr<TemplateBuild> b = std::move(*ahead);
        builds_.erase(ahead);
        ++takenFromAhead_;
        return TemplateInstantiator::Place(*this, *b, scene, parent);
    }
    // The node table is reused between instantiations: a fresh kilobyte-sized block right after a
    // room was freed makes the allocator sweep all of its freed pieces first.
    static TemplateBuild scratch;
    TemplateBuild b;
    std::swap(b.nodes, scratch.nodes);  // an Awake below may instantiate again and take it in turn
    b.nodes.clear();
    b.t = std::shared_ptr<const Template>(std::shared_ptr<const Template>(), &t);  // not owned: the caller holds it
    GameObject* root = TemplateInstantiator::Place(*this, b, scene, parent);
    std::swap(b.nodes, scratch.nodes);
    return root;
}

// Null when the template cannot be loaded; Load has logged why. The local shared_ptr keeps the
// template alive during the build even if an Awake clears the cache.
GameObject* TemplateLibrary::Instantiate(const std::string& path, Scene& scene, GameObject* parent) {
    auto t = Load(path);
    return t ? Instantiate(*t, scene, parent) : nullptr;
}

void TemplateLibrary::BuildAhead(const std::shared_ptr<const Template>& t) {
    if (!buildAhead_ || std::any_of(builds_.begin(), builds_.end(), [&](const auto& b) { return b->t == t; })) return;
    // A tree asked for and never taken (the player chose another room) gives way to newer ones.
    constexpr size_t kMaxBuildsAhead = 2;
    if (builds_.size() >= kMaxBuildsAhead) builds_.erase(builds_.begin());
    auto b = std::make_unique<TemplateBuild>();
    b->t = t;
    builds_.push_back(std::move(b));
}

bool TemplateLibrary::AdvanceBuildsAhead(std::chrono::steady_clock::time_point until) {
    constexpr size_t kNodesPerStep = 8;
    bool worked = false;
    for (auto& b : builds_) {
        while (!b->Whole()) {
            if (std::chrono::steady_clock::now() >= until) return worked;
            TemplateInstantiator::Advance(*b, kNodesPerStep);
            worked = true;
        }
    }
    return worked;
}

void TemplateLibrary::SetBuildAhead(bool on) {
    buildAhead_ = on;
    if (!on) builds_.clear();
}

bool TemplateLibrary::BuildingAhead() const {
    return std::any_of(builds_.begin(), builds_.end(), [](const auto& b) { return !b->Whole(); });
}

}  // namespace lumi
