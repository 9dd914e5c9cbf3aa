#pragma once
// Animation state machines: layers of named states; transitions on a trigger, on integer parameter
// conditions, or at the end of a state; states drive properties of objects below the animator over
// keyed time, and may call a named method of a component on the animator's own object at a time in
// the state (an event, bound by name as clickable items bind theirs). Definitions are data (JSON,
// shared between instances); the Animator component runs one.
//
// Triggers stay set until a transition consumes them, as players of mobile engines expect; callers
// guard them by testing the current state first, or set them with SetTriggerIfTaken.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"

namespace lumi {

struct AnimKey {
    float time = 0;
    float value[3] = {0, 0, 0};
    std::string text;  // sprite name for "sprite" tracks
};

enum class AnimProperty { Position, PositionX, PositionY, Scale, RotationZ, Alpha, Active, Sprite };

struct AnimTrack {
    std::string target;  // path below the animator's object; "" is the object itself
    AnimProperty property = AnimProperty::Position;
    std::vector<AnimKey> keys;
};

// `"events": [{"time": 0.2, "call": "Type.Method"}]`, or "Type.Method(argument)". It fires once when
// the state's time reaches `time` (each round of a looping state); at 0 on the frame the state begins.
struct AnimEvent {
    float time = 0;
    std::string type, method, argument;
    std::string Call() const { return type + "." + method; }
};

struct AnimState {
    std::string name;
    float length = 0;  // seconds; 0 = a still state
    bool loop = false;
    std::vector<AnimTrack> tracks;
    std::vector<AnimEvent> events;  // in time order
};

struct AnimCondition {
    std::string param;
    enum class Op { Eq, Ne, Gt, Lt } op = Op::Eq;
    int value = 0;
};

struct AnimTransition {
    std::string from;    // "*" from any state (other than `to`)
    std::string to;
    std::string trigger; // "" when not trigger-driven
    std::vector<AnimCondition> conditions;
    bool atEnd = false;  // when the state has played through
};

struct AnimLayer {
    std::string name;
    std::string defaultState;
    std::vector<AnimState> states;
    std::vector<AnimTransition> transitions;
    const AnimState* FindState(const std::string& n) const;
};

struct AnimatorDef {
    std::map<std::string, int> intParams;
    std::vector<AnimLayer> layers;
};

// Parses a definition; on failure returns nullptr and a message naming the field.
std::shared_ptr<const AnimatorDef> ParseAnimatorDef(const Json& j, std::string& error);

class Animator : public Component {
public:
    std::shared_ptr<const AnimatorDef> def;

    void SetTrigger(const std::string& name);
    // Sets the trigger only when a transition out of a layer's current state takes it now; a trigger
    // nothing can take would wait and fire in some later state. Returns whether it was set.
    bool SetTriggerIfTaken(const std::string& name);
    void ResetTrigger(const std::string& name);
    void SetInteger(const std::string& name, int value);
    int GetInteger(const std::string& name) const;
    const std::string& CurrentStateName(int layer) const;
    bool IsInState(int layer, const std::string& name) const { return CurrentStateName(layer) == name; }
    float StateTime(int layer) const;
    // Jumps to a state at once (tests, and templates that start a machine elsewhere).
    void Play(int layer, const std::string& state);
    size_t LayerCount() const { return layers_.size(); }

    // Advances every layer (the frame's animation step).
    void Advance(float dt);
    static void AdvanceAll(float dt);
    // Playing a timed state through, or about to take a transition: it wants the next frame soon.
    bool Moving() const;
    static bool AnyMoving();

    void Awake() override;
    void OnDestroy() override;
    static void Describe(TypeInfo<Animator>& t);

private:
    struct LayerRun {
        const AnimState* state = nullptr;
        float time = 0;
        float eventsUpTo = -1;  // events of the state up to this time have fired
    };
    void Init();
    void Enter(size_t layer, const AnimState* state);
    void Apply(size_t layer);
    bool ConditionsHold(const AnimTransition& tr) const;
    const AnimTransition* DueTransition(size_t layer) const;  // the one the next step takes, if any
    void FireEvents(size_t layer);

    std::vector<LayerRun> layers_;
    std::map<std::string, int> ints_;
    std::vector<std::string> triggers_;
    bool initialised_ = false;
    bool toldUnbound_ = false;
};

}  // namespace lumi
