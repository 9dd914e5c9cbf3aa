#pragma once
// The room's guide: the "Tutorial" object's animator holds the step in its integer "State"; this puts
// the pointing hand on the object of that step and plays its gesture (a tap, or a drag in a
// direction). The hand shows only while the guide is in view (local x below 10; it waits at x 25).
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"

namespace lumi {

class TutorialGuide : public Component {
public:
    Ref<GameObject> hand;
    std::vector<int> states;              // step numbers, parallel to the two lists below; a step may repeat
    std::vector<Ref<GameObject>> targets; // where the hand points for each step
    std::vector<std::string> gestures;    // "tap", "hold", "drag-left|right|up|down", "rub", "turn", "shake"

    // The object the hand points at now, or null.
    GameObject* CurrentTarget() const;
    // The step's object for the current "State", in view or not; null when the guide has no such step.
    GameObject* StepTarget() const;
    void Update() override;
    static void Describe(TypeInfo<TutorialGuide>& t);

    // What the hand covers over its whole gesture, in UI world units; empty (left > right) while hidden.
    struct Box {
        float left = 1, right = 0, bottom = 1, top = 0;
    };
    Box HandReach() const { return reach_; }
    // Where the hand may go: the screen above the ad banner (when one shows), in UI world units.
    static Box SafeArea(const Scene& scene);

private:
    Box reach_;
    // The entry of the current "State" in the lists: its first entry whose object is active, else its
    // first entry; -1 when the guide has no such step.
    int StepIndex() const;
    float clock_ = 0;
};

}  // namespace lumi
