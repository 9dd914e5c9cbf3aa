/*
 * Collects draw items by walking the scene tree from its roots, then sorts them and moves their
 * commands into the list. On the way down each object inherits its ancestors' UI flag, alpha
 * product and clip, and world positions (y up) become pixels with y down. SpriteDrawn asks the
 * same questions of one object by climbing to its root, and shares PlaceSprite and Visible with
 * the walk so the two agree on placement and size limits. The state that outlasts a frame is each
 * sprite's shownFile, written during the walk and listed by LiveSpriteFiles so that a picture
 * still standing in keeps its raster.
 */
#include "engine/render/render_system.h"

#include <algorithm>
#include <cmath>

#include "engine/render/particles.h"
#include "engine/render/rect_mask.h"
#include "engine/render/sprite_renderer.h"
#include "engine/templates/template.h"

namespace lumi {

namespace {

// One command with its sort keys. seq is the length of the item list when it was added, so it
// records walk order and settles ties between otherwise equal items.
struct Item {
    bool ui;
    float z;
    int order;
    size_t seq;
    DrawCommand cmd;
};

Rgba ToRgba(Color c, float alpha) { return {c.r, c.g, c.b, c.a * alpha}; }

// Off-screen sprites are skipped, and so are ones blown up far past the screen (a room flying past
// the camera): they would only cost the rasteriser time.
bool OnScreen(float x, float y, float w, float h, const Camera& cam) {
    float W = static_cast<float>(cam.pixelWidth()), H = static_cast<float>(cam.pixelHeight());
    if (w > 6 * W || h > 6 * H) return false;
    float r = 0.5f * std::sqrt(w * w + h * h);  // any rotation stays within this radius
    // A circle test, so it may keep a sprite whose corners just miss the screen but never drops
    // one that reaches it. A 30 by 40 sprite has r = 25 and is kept while its centre is at most 25
    // pixels outside an edge.
    return x + r >= 0 && x - r <= W && y + r >= 0 && y - r <= H;
}

// Masks narrow the clip of everything below them; a mask off screen hides its subtree.
bool NarrowClip(const GameObject* o, const Camera& world, const Camera& uiCam, bool& clipped, ScreenRect& clip) {
    for (auto* m : o->GetComponents<RectMask>()) {
        if (!m->enabled()) continue;
        ScreenRect r;
        if (!m->OnScreen(world, uiCam, r)) return false;
        // The incoming rectangle means nothing until a mask has set it, so the first mask replaces
        // it and later ones intersect.
        clip = clipped ? clip.Intersect(r) : r;
        clipped = true;
    }
    // An intersection with no width or height hides the whole subtree, just as a mask off screen
    // does.
    return !clipped || (clip.x1 > clip.x0 && clip.y1 > clip.y0);
}

// The sprite's rectangle on screen (centre, size, pixels with y down) and what its raster is picked by.
void PlaceSprite(const GameObject* o, const SpriteRenderer* s, const Camera& cam, SpriteDraw& d) {
    const int H = cam.pixelHeight();
    Vec3 pos = o->transform().position();
    float ppu = cam.PixelsPerUnit(pos.z);
    Vec3 sp = cam.WorldToScreenPoint(pos);
    Vec3 scale = o->transform().lossyScale();
    d.x = sp.x;
    d.y = H - sp.y;
    d.w = s->size.x * std::fabs(scale.x) * ppu;
    d.h = s->size.y * std::fabs(scale.y) * ppu;
    d.angle = -o->transform().eulerAngles().z;  // screen y points down
    // Sizes are taken without sign, so a negative scale has to show up as a flip; with flipX also
    // set the two cancel out.
    d.flipX = s->flipX != (scale.x < 0);
    d.flipY = s->flipY != (scale.y < 0);
    d.bleed = s->bleed;
    // Pixels per unit taken from the view height alone, not from depth. With H = 1000 and a view
    // height of 10, a sprite 2 units wide gets naturalW = 200 however near it comes, so a zoom
    // changes d.w without asking for a new raster size each frame.
    float base = H / cam.viewHeight();
    Vec2 natural = s->rasterSize.x > 0 ? s->rasterSize : Vec2{s->size.x * std::fabs(scale.x), s->size.y * std::fabs(scale.y)};
    d.naturalW = static_cast<int>(natural.x * base);
    d.naturalH = static_cast<int>(natural.y * base);
}

bool Visible(const SpriteDraw& d, const Camera& cam) { return d.w >= 0.5f && d.h >= 0.5f && OnScreen(d.x, d.y, d.w, d.h, cam); }

// ui, alpha, clipped and clip are passed by value: what an object changes reaches its own
// drawables and its children, but not its siblings. An inactive object or an empty clip ends the
// branch. Too little alpha or a depth the camera cannot project skips just the object's own
// drawables, and its children are still visited.
void Walk(GameObject* o, bool ui, float alpha, bool clipped, ScreenRect clip, const Camera& world, const Camera& uiCam,
          const SpriteReady& ready, std::vector<Item>& out) {
    if (!o->activeSelf()) return;
    ui = ui || o->isUiRoot;
    if (auto* g = o->GetComponent<CanvasGroup>(); g && g->enabled()) alpha *= g->alpha;
    if (!NarrowClip(o, world, uiCam, clipped, clip)) return;
    const Camera& cam = ui ? uiCam : world;
    const int H = cam.pixelHeight();
    Clip drawClip;
    // Masks measure y from the bottom and commands from the top, so the mask's upper edge becomes
    // the clip's y. With H = 800, y0 = 100 and y1 = 300 the clip starts at 500 and is 200 high.
    if (clipped) drawClip = {true, clip.x0, H - clip.y1, clip.x1 - clip.x0, clip.y1 - clip.y0};
    Vec3 pos = o->transform().position();
    float ppu = cam.PixelsPerUnit(pos.z);
    if (ppu > 0 && alpha > 0.001f) {
        Vec3 sp = cam.WorldToScreenPoint(pos);
        Vec3 scale = o->transform().lossyScale();
        float angle = -o->transform().eulerAngles().z;  // screen y points down
        if (auto* s = o->GetComponent<SpriteRenderer>(); s && s->enabled() && !s->sprite.empty() && s->color.a * alpha > 0.001f) {
            std::string file = TemplateLibrary::Get().SpriteFile(s->folder, s->sprite);
            if (!file.empty()) {
                SpriteDraw d;
                PlaceSprite(o, s, cam, d);
                d.color = ToRgba(s->color, alpha);
                d.clip = drawClip;
                if (Visible(d, cam)) {
                    // Only a drawing not yet seen on this sprite is asked about: a frame of unchanged
                    // sprites makes no lookups.
                    if (ready && file != s->shownFile) {
                        // Three outcomes: the new drawing is ready and becomes shownFile; it is
                        // not, but the old one is and stands in at the new placement; or neither
                        // is, and the new file is sent anyway with shownFile left alone.
                        if (ready(file)) {
                            s->shownFile = file;
                        } else if (!s->shownFile.empty() && ready(s->shownFile)) {
                            SpriteDraw asked = d;  // unseen, but it keeps the new drawing's raster coming
                            asked.file = std::move(file);
                            asked.color.a = 0;
                            out.push_back({ui, pos.z, s->sortingOrder, out.size(), asked});
                            file = s->shownFile;
                        }
                    }
                    d.file = std::move(file);
                    out.push_back({ui, pos.z, s->sortingOrder, out.size(), d});
                }
            }
        }
        if (auto* t = o->GetComponent<TextLabel>(); t && t->enabled() && !t->text.empty() && t->color.a * alpha > 0.001f) {
            TextDraw d;
            d.text = t->text;
            d.x = sp.x;
            d.y = H - sp.y;
            d.w = t->box.x * std::fabs(scale.x) * ppu;
            d.h = t->box.y * std::fabs(scale.y) * ppu;
            d.pixelSize = t->size * std::fabs(scale.y) * ppu;
            d.angle = angle;
            d.color = ToRgba(t->color, alpha);
            d.align = t->align;
            d.clip = drawClip;
            // Text has no off-screen test, since its box may be zero and then says nothing about
            // its extent; only letters under 2 pixels are dropped.
            if (d.pixelSize >= 2) out.push_back({ui, pos.z, t->sortingOrder, out.size(), d});
        }
        if (auto* pe = o->GetComponent<ParticleEmitter>(); pe && pe->enabled() && !pe->sprite.empty()) {
            std::string file = TemplateLibrary::Get().SpriteFile(pe->folder, pe->sprite);
            for (auto& p : pe->particles()) {
                float ppp = cam.PixelsPerUnit(p.position.z);
                if (file.empty() || ppp <= 0) break;
                // With the default sizes and a lifetime of 1, a particle aged 0.25 is 0.2 units
                // wide and keeps 75% of its alpha. A lifetime of zero or less counts as fully
                // aged, which leaves no alpha.
                float life = pe->lifetime > 0 ? Clamp01(p.age / pe->lifetime) : 1;
                float size = Lerp(pe->startSize, pe->endSize, life) * ppp;
                Vec3 q = cam.WorldToScreenPoint(p.position);
                SpriteDraw d;
                d.file = file;
                d.x = q.x;
                d.y = H - q.y;
                d.w = d.h = size;
                d.color = ToRgba(pe->color, alpha * (1 - life));
                // Based on the starting size, so a shrinking particle keeps one raster size for
                // its whole life.
                d.naturalW = d.naturalH = static_cast<int>(pe->startSize * H / cam.viewHeight());
                d.clip = drawClip;
                if (size >= 0.5f && OnScreen(d.x, d.y, d.w, d.h, cam)) out.push_back({ui, p.position.z, pe->sortingOrder, out.size(), d});
            }
        }
        if (auto* sl = o->GetComponent<Slider>(); sl && sl->enabled()) {
            float w = sl->size.x * scale.x * ppu, h = sl->size.y * scale.y * ppu;
            RectDraw bg{sp.x - w / 2, H - sp.y - h / 2, w, h, ToRgba(sl->background, alpha), true, drawClip};
            RectDraw fill{sp.x - w / 2, H - sp.y - h / 2, w * Clamp01(sl->value), h, ToRgba(sl->fill, alpha), true, drawClip};
            out.push_back({ui, pos.z, 0, out.size(), bg});
            // The fill is put slightly nearer to sort after its background; should their depth
            // keys be equal, seq still keeps the background first.
            out.push_back({ui, pos.z - 0.001f, 0, out.size(), fill});
        }
    }
    // Children come after the object's own items, so at equal depth and order they are drawn over
    // their parent.
    for (size_t i = 0; i < o->ChildCount(); ++i) Walk(o->GetChild(i), ui, alpha, clipped, clip, world, uiCam, ready, out);
}

}  // namespace

void BuildDrawList(const Scene& scene, const Camera& world, const Camera& ui, DrawList& out, const SpriteReady& ready) {
    std::vector<Item> items;
    // Clearing a vector keeps its capacity, so a list reused from frame to frame gives a good
    // guess of the size needed.
    items.reserve(out.commands.capacity());
    for (GameObject* root : scene.Roots()) Walk(root, false, 1, false, {}, world, ui, ready, items);
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.ui != b.ui) return !a.ui;
        // Whole-number keys keep the ordering transitive, as the sort requires; comparing floats
        // within a tolerance would not. Sorting order counts only between equal keys.
        if (long long za = DepthKey(a.z), zb = DepthKey(b.z); za != zb) return za > zb;
        if (a.order != b.order) return a.order < b.order;
        return a.seq < b.seq;
    });
    out.commands.clear();
    for (auto& i : items) out.commands.push_back(std::move(i.cmd));
}

bool SpriteDrawn(const GameObject* o, const Camera& world, const Camera& ui, const SpriteReady& ready) {
    auto* s = o ? o->GetComponent<SpriteRenderer>() : nullptr;
    if (!s || !s->enabled() || s->sprite.empty() || !o->activeInHierarchy()) return false;
    const std::string& file = TemplateLibrary::Get().SpriteFile(s->folder, s->sprite);
    // Asks about the sprite's own drawing, so the answer is false while an older one stands in.
    // Without a ready function, rasters are not considered.
    if (file.empty() || (ready && !ready(file))) return false;
    float alpha = s->color.a;
    for (const GameObject* p = o; p; p = p->parent())
        if (auto* g = p->GetComponent<CanvasGroup>(); g && g->enabled()) alpha *= g->alpha;
    if (alpha <= 0.001f) return false;
    const Camera& cam = o->OnUiLayer() ? ui : world;
    if (cam.PixelsPerUnit(o->transform().position().z) <= 0) return false;
    SpriteDraw d;
    PlaceSprite(o, s, cam, d);
    // The masks are tested at the sprite's centre, with y turned back to count from the bottom as
    // they expect.
    return Visible(d, cam) && InsideMasks(o, {d.x, cam.pixelHeight() - d.y}, world, ui);
}

// The result may hold duplicates. Names that resolve to no file are left out.
std::vector<std::string> LiveSpriteFiles(const Scene& scene) {
    auto& lib = TemplateLibrary::Get();
    std::vector<std::string> files;
    auto add = [&](const std::string& folder, const std::string& name) {
        if (name.empty()) return;
        const std::string& file = lib.SpriteFile(folder, name);
        if (!file.empty()) files.push_back(file);
    };
    scene.ForEachObject([&](GameObject* o) {
        if (auto* s = o->GetComponent<SpriteRenderer>()) {
            add(s->folder, s->sprite);
            // After a switch this may differ from the current sprite's file. It is already a
            // resolved path, so it skips the lookup.
            if (!s->shownFile.empty()) files.push_back(s->shownFile);
            for (auto* names : {&s->preload, &s->collection})
                for (const std::string& n : *names) add(s->folder, n);
        }
        if (auto* pe = o->GetComponent<ParticleEmitter>()) add(pe->folder, pe->sprite);
    });
    return files;
}

}  // namespace lumi
