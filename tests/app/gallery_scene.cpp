/*
 * Builds a test scene in which one board listens to interaction behaviours and turns what they
 * raise into numbers a play script can read. When the board starts, it looks objects up by name
 * and adds a handler to their events; a handler calls Report, which raises a count in prefs and
 * puts the event's name on the status label. The tap target overrides OnTap instead and calls
 * Report on the board directly. StartGalleryScene needs an engine whose resource folder is
 * GalleryResourceDir, and it registers the component types before the template is built.
 */
#include "tests/app/gallery_scene.h"

#include "engine/engine.h"
#include "engine/render/sprite_renderer.h"
#include "engine/settings/prefs.h"
#include "engine/templates/template.h"
#include "game/behaviours/DragBehaviours.h"
#include "game/behaviours/GestureBehaviours.h"
#include "game/behaviours/MotionBehaviours.h"
#include "game/game_setup.h"

namespace lumi {

namespace {

// A tap target of the gallery: says where the tap landed.
class GalleryTap : public TapBehaviour {
public:
    void OnTap(Vec2 tapPosition) override;
    static void Describe(TypeInfo<GalleryTap>& t) { t.Inherit<TapBehaviour>(); }
};

class GalleryBoard : public Component {
public:
    Ref<GameObject> status;

    // An object that is absent, or lacks the behaviour asked for, is passed over without a
    // message, and its counts are then not written. The strings become part of the pref keys, so
    // scripts have to use the odd spellings too, as in Gallery.Lift.onCLick.
    void Start() override {
        if (auto* d = Find<DragBehaviours>("Lift")) Watch("Lift", {{"onBeginDrag", &d->onBeginDrag}, {"onDrag", &d->onDrag},
                                                                   {"onComplete", &d->onComplete}, {"onCLick", &d->onCLick}});
        if (auto* d = Find<FreeDragBehaviours>("Puck"))
            Watch("Puck", {{"onDown", &d->onDown}, {"onUp", &d->onUp}, {"onClick", &d->onClick}, {"onBeginDrag", &d->onBeginDrag},
                           {"onDrag", &d->onDrag}, {"onEndDrag", &d->onEndDrag}});
        if (auto* s = Find<SlideBehaviours>("Pad"))
            Watch("Pad", {{"onLeftSlide", &s->onLeftSlide}, {"onTopSlide", &s->onTopSlide}, {"onRightSlide", &s->onRightSlide},
                          {"onDownSlide", &s->onDownSlide}, {"onClick", &s->onClick}, {"onPointerDown", &s->onPointerDown},
                          {"onPointerUp", &s->onPointerUp}});
        if (auto* r = Find<RotateBehaviour>("Dial"))
            Watch("Dial", {{"onBeginRotating", &r->onBeginRotating}, {"onRotate", &r->onRotate},
                           {"onRequired", &r->onRequired}, {"onClick", &r->onClick}});
        if (auto* s = Find<ScrubBehaviour>("Glass")) Watch("Glass", {{"onScrub", &s->onScrub}, {"onScrubed", &s->onScrubed}});
        if (auto* t = Find<TiltBehaviours>("Level")) Watch("Level", {{"onComplete", &t->onComplete}});
        if (auto* s = Find<ShakePhoneBehaviours>("Bell")) Watch("Bell", {{"onShakeComplete", &s->onShakeComplete}});
        if (auto* v = Find<ValueBehaviours>("Lock"))
            Watch("Lock", {{"onPutValidValue", &v->onPutValidValue}, {"notCorrectValue", &v->notCorrectValue},
                           {"onComplete", &v->onComplete}});
    }

    void Report(const std::string& event) {
        std::string key = "Gallery." + event;
        Prefs::SetInt(key, Prefs::GetInt(key) + 1);
        if (status)
            if (auto* label = status->GetComponent<TextLabel>()) label->SetText(event);
    }

    static void Describe(TypeInfo<GalleryBoard>& t) { t.Field("status", &GalleryBoard::status); }

private:
    template <class T>
    T* Find(const std::string& name) {
        GameObject* o = Engine::Current()->scene().FindByName(name);
        return o ? o->GetComponent<T>() : nullptr;
    }
    void Watch(const std::string& object, std::initializer_list<std::pair<const char*, EngineEvent*>> events) {
        // The handler keeps a Ref and tests it, so an event raised after the board is gone does
        // nothing. The key is captured by value because the local string ends with the loop turn.
        Ref<GalleryBoard> self(this);
        for (auto& [name, event] : events) {
            std::string key = object + "." + name;
            *event += [self, key] {
                if (self) self->Report(key);
            };
        }
    }
};

void GalleryTap::OnTap(Vec2 tapPosition) {
    // Bulb.OnTap is fixed text, not taken from the object's name, so a second tap target would add
    // to the same count.
    if (auto* board = Engine::Current()->scene().FindObjectOfType<GalleryBoard>(true)) board->Report("Bulb.OnTap");
    // Stored even without a board, and cut toward zero: 12.9 is kept as 12.
    Prefs::SetInt("Gallery.TapX", static_cast<int>(tapPosition.x));
}

}  // namespace

std::string GalleryResourceDir() { return std::string(LUMI_TEST_DIR) + "/play/gallery/resources"; }

void StartGalleryScene(Engine& engine) {
    RegisterGameTypes();
    auto& r = TypeRegistry::Global();
    r.Register<GalleryBoard>("GalleryBoard");
    r.Register<GalleryTap>("GalleryTap");
    TemplateLibrary::Get().Instantiate("scenes/Gallery", engine.scene());
}

}  // namespace lumi
