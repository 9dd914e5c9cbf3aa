/*
 * Turns a JSON description of layered state machines into a checked, shared definition, and runs
 * one such machine per animator component. Parsing rejects broken names and kinds up front,
 * because the running code follows state names and indexes keys without testing them again. Each
 * frame AdvanceAll walks the list of awake animators; for every layer of an enabled one it takes
 * at most one due transition, moves time on, writes the sampled values to the target objects and
 * then fires timed events, in that order. Triggers and integers belong to the animator as a whole,
 * so its layers share them. Layer runs hold pointers into the definition, which therefore has to
 * stay in place once the machine has started.
 */
#include "engine/animation/animator.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/render/sprite_renderer.h"

namespace lumi {

// Returns a pointer into `states`, so it holds only while that vector is unchanged. With duplicate
// names the first one wins and later ones can't be reached by name.
const AnimState* AnimLayer::FindState(const std::string& n) const {
    for (auto& s : states)
        if (s.name == n) return &s;
    return nullptr;
}

namespace {

bool ParseProperty(const std::string& s, AnimProperty& p) {
    static const std::map<std::string, AnimProperty> names = {
        {"pos", AnimProperty::Position}, {"posX", AnimProperty::PositionX}, {"posY", AnimProperty::PositionY},
        {"scale", AnimProperty::Scale},  {"rotZ", AnimProperty::RotationZ}, {"alpha", AnimProperty::Alpha},
        {"active", AnimProperty::Active}, {"sprite", AnimProperty::Sprite}};
    auto it = names.find(s);
    if (it == names.end()) return false;
    p = it->second;
    return true;
}

// A key is exactly [time, value], and the property decides which field of the key is filled:
// `text` for a sprite, `value` for the rest.
bool ParseKey(const Json& k, AnimProperty prop, AnimKey& out) {
    if (!k.is_array() || k.size() != 2 || !codec_detail::ReadFloat(k[0], out.time)) return false;
    const Json& v = k[1];
    switch (prop) {
        case AnimProperty::Position:
        case AnimProperty::Scale:
            // One number stands for all three axes, for pos as well as scale: [0.2, 1.5] gives
            // 1.5, 1.5, 1.5 at 0.2 seconds.
            if (v.is_number()) {
                if (!codec_detail::ReadFloat(v, out.value[0])) return false;
                out.value[1] = out.value[2] = out.value[0];
                return true;
            }
            if (!v.is_array() || v.size() != 3) return false;
            for (int i = 0; i < 3; ++i) {
                if (!codec_detail::ReadFloat(v[i], out.value[i])) return false;
            }
            return true;
        case AnimProperty::Active:
            if (!v.is_boolean()) return false;
            // Stored as 1 or 0, which Apply turns back into a bool by comparing with 0.5.
            out.value[0] = v.get<bool>() ? 1 : 0;
            return true;
        case AnimProperty::Sprite:
            if (!v.is_string()) return false;
            out.text = v.get<std::string>();
            return true;
        // The single-number properties use value[0] alone; Apply reads nothing else for them.
        default:
            return codec_detail::ReadFloat(v, out.value[0]);
    }
}

bool ParseEvent(const Json& e, AnimEvent& out) {
    if (!e.is_object() || !e.contains("time") || !e["time"].is_number() || !e.contains("call") || !e["call"].is_string()) return false;
    // Unknown fields fail the parse, so a misspelt one is reported rather than silently dropped.
    for (auto& [k, v] : e.items())
        if (k != "time" && k != "call") return false;
    if (!codec_detail::ReadFloat(e["time"], out.time) || !(out.time >= 0)) return false;
    std::string call = e["call"].get<std::string>();
    // The argument is cut off before the dot is looked for, so it may contain dots itself.
    // "Door.Open(3)" has 12 characters with the parenthesis at 9, so the argument is the 12 - 9 -
    // 2 = 1 character from 10, "3". Empty parentheses give an empty argument, the same as none.
    if (size_t paren = call.find('('); paren != std::string::npos) {
        if (call.back() != ')') return false;
        out.argument = call.substr(paren + 1, call.size() - paren - 2);
        call = call.substr(0, paren);
    }
    size_t dot = call.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == call.size()) return false;
    out.type = call.substr(0, dot);
    out.method = call.substr(dot + 1);
    return true;
}

bool ParseCondition(const std::string& s, AnimCondition& c) {
    // "State == 2", "State != 0", "State > 1", "State < 3"
    static const std::pair<const char*, AnimCondition::Op> ops[] = {
        {"==", AnimCondition::Op::Eq}, {"!=", AnimCondition::Op::Ne}, {">", AnimCondition::Op::Gt}, {"<", AnimCondition::Op::Lt}};
    // Operators are tried in the order listed, not by where they stand in the text. ">=" isn't
    // supported: "State >= 2" matches ">", leaving "= 2" as the value, which fails the number
    // check below.
    for (auto& [text, op] : ops) {
        size_t at = s.find(text);
        if (at == std::string::npos) continue;
        std::string name = s.substr(0, at), value = s.substr(at + std::string(text).size());
        // For text of nothing but spaces the first erase removes everything, and the second then
        // erases from npos + 1, which is 0, on an empty string. The result is empty and is refused
        // below.
        auto trim = [](std::string x) {
            x.erase(0, x.find_first_not_of(' '));
            x.erase(x.find_last_not_of(' ') + 1);
            return x;
        };
        name = trim(name);
        value = trim(value);
        if (name.empty() || value.empty()) return false;
        char* end = nullptr;
        // strtol reports overflow only through errno and doesn't clear it on success, so an old
        // ERANGE would otherwise reject a good number. The int limits matter where long is wider
        // than int, and the test of *end refuses trailing text such as "2x".
        errno = 0;
        long v = std::strtol(value.c_str(), &end, 10);
        if (*end || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
        c = {name, op, static_cast<int>(v)};
        return true;
    }
    return false;
}

// `at` follows the parse, so a value of the wrong kind (which json reports without a place) is named.
std::shared_ptr<const AnimatorDef> ParseDef(const Json& j, std::string& error, std::string& at) {
    auto def = std::make_shared<AnimatorDef>();
    if (!j.is_object()) {
        error = "animator: expected an object";
        return nullptr;
    }
    if (j.contains("params")) {
        if (!j["params"].is_object()) {
            error = "animator.params: expected an object of integers";
            return nullptr;
        }
        for (auto& [k, v] : j["params"].items()) {
            std::string why;
            if (!codec_detail::ReadInt(v, def->intParams[k], why)) {
                error = "animator.params." + k + ": " + why;
                return nullptr;
            }
        }
    }
    // Choosing between an element and a temporary yields a copy, which the const reference keeps
    // alive to the end of the function. Without "layers" the definition is valid and has none.
    const Json& layers = j.contains("layers") ? j["layers"] : Json::array();
    if (!layers.is_array()) {
        error = "animator.layers: expected an array";
        return nullptr;
    }
    for (size_t li = 0; li < layers.size(); ++li) {
        const Json& L = layers[li];
        std::string where = "animator.layers[" + std::to_string(li) + "]";
        at = where;
        AnimLayer layer;
        // `value` throws when the layer isn't an object. ParseAnimatorDef catches that and reports
        // it with `at`, which is why `at` is set before the first read of each element.
        layer.name = L.value("name", "Layer" + std::to_string(li));
        // A missing "states" gives a count of 0, so the body, which indexes the field directly,
        // doesn't run. Indexing a const Json by an absent key is not allowed. Tracks and
        // transitions below use the same pattern.
        for (size_t si = 0; si < L.value("states", Json::array()).size(); ++si) {
            const Json& S = L["states"][si];
            std::string sw = where + ".states[" + std::to_string(si) + "]";
            at = sw;
            if (!S.is_object() || !S.contains("name") || !S["name"].is_string()) {
                error = sw + ": a state needs a \"name\"";
                return nullptr;
            }
            AnimState st;
            st.name = S["name"].get<std::string>();
            if (S.contains("length") && !S["length"].is_number()) {
                error = sw + ".length: expected a number of seconds";
                return nullptr;
            }
            if (S.contains("loop") && !S["loop"].is_boolean()) {
                error = sw + ".loop: expected true or false";
                return nullptr;
            }
            st.length = S.value("length", 0.0f);
            st.loop = S.value("loop", false);
            for (size_t ti = 0; ti < S.value("tracks", Json::array()).size(); ++ti) {
                const Json& T = S["tracks"][ti];
                std::string tw = sw + ".tracks[" + std::to_string(ti) + "]";
                at = tw;
                AnimTrack track;
                track.target = T.value("target", "");
                if (!ParseProperty(T.value("prop", ""), track.property)) {
                    error = tw + ".prop: unknown property \"" + T.value("prop", "") +
                            "\" (pos, posX, posY, scale, rotZ, alpha, active, sprite)";
                    return nullptr;
                }
                for (auto& k : T.value("keys", Json::array())) {
                    AnimKey key;
                    if (!ParseKey(k, track.property, key)) {
                        error = tw + ".keys: a key is [time, value] with a value fitting the property";
                        return nullptr;
                    }
                    // Keys keep their written order. Apply searches them front to back and relies
                    // on rising times.
                    track.keys.push_back(key);
                }
                // Apply reads the first key without checking that there is one.
                if (track.keys.empty()) {
                    error = tw + ".keys: at least one key";
                    return nullptr;
                }
                st.tracks.push_back(std::move(track));
            }
            const Json& events = S.contains("events") ? S["events"] : Json::array();
            if (!events.is_array()) {
                error = sw + ".events: expected an array of {\"time\": seconds, \"call\": \"Type.Method\"}";
                return nullptr;
            }
            for (size_t ei = 0; ei < events.size(); ++ei) {
                std::string ew = sw + ".events[" + std::to_string(ei) + "]";
                at = ew;
                AnimEvent ev;
                if (!ParseEvent(events[ei], ev)) {
                    error = ew + ": an event is {\"time\": seconds of 0 or more, \"call\": \"Type.Method\" or \"Type.Method(argument)\"}";
                    return nullptr;
                }
                st.events.push_back(std::move(ev));
            }
            // The sort is stable, so events keyed at the same time keep their written order.
            std::stable_sort(st.events.begin(), st.events.end(), [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
            layer.states.push_back(std::move(st));
        }
        if (layer.states.empty()) {
            error = where + ".states: a layer needs at least one state";
            return nullptr;
        }
        layer.defaultState = L.value("default", layer.states.front().name);
        // Init enters the default state without a null check, and the other methods then read its
        // name, so a missing one has to be refused here.
        if (!layer.FindState(layer.defaultState)) {
            error = where + ".default: no state named \"" + layer.defaultState + "\"";
            return nullptr;
        }
        for (size_t ti = 0; ti < L.value("transitions", Json::array()).size(); ++ti) {
            const Json& T = L["transitions"][ti];
            std::string tw = where + ".transitions[" + std::to_string(ti) + "]";
            at = tw;
            AnimTransition tr;
            tr.from = T.value("from", "*");
            tr.to = T.value("to", "");
            tr.trigger = T.value("trigger", "");
            tr.atEnd = T.value("atEnd", false);
            // Advance passes the result of looking up `to` straight to Enter, so it must exist in
            // this same layer.
            if (!layer.FindState(tr.to)) {
                error = tw + ".to: no state named \"" + tr.to + "\"";
                return nullptr;
            }
            if (tr.from != "*" && !layer.FindState(tr.from)) {
                error = tw + ".from: no state named \"" + tr.from + "\"";
                return nullptr;
            }
            Json when = T.value("when", Json::array());
            // A lone string is wrapped into an array of one, so "when": "State == 2" and "when":
            // ["State == 2"] mean the same. Several conditions must all hold.
            if (when.is_string()) when = Json::array({when});
            for (auto& w : when) {
                AnimCondition c;
                if (!w.is_string() || !ParseCondition(w.get<std::string>(), c)) {
                    error = tw + ".when: a condition reads \"Param == 3\" (==, !=, >, <)";
                    return nullptr;
                }
                tr.conditions.push_back(c);
            }
            // With none of the three, every test in DueTransition would pass and the transition
            // would be taken on the first step in its `from` state.
            if (tr.trigger.empty() && tr.conditions.empty() && !tr.atEnd) {
                error = tw + ": a transition needs a trigger, a condition or atEnd";
                return nullptr;
            }
            layer.transitions.push_back(std::move(tr));
        }
        def->layers.push_back(std::move(layer));
    }
    return def;
}
}  // namespace

std::shared_ptr<const AnimatorDef> ParseAnimatorDef(const Json& j, std::string& error) {
    std::string at = "animator";
    try {
        return ParseDef(j, error, at);
    } catch (const Json::exception& e) {
        error = at + ": a value of the wrong kind (" + e.what() + ")";
        return nullptr;
    }
}

// ---- Animator ----

namespace {
// Every animator that has woken, in waking order. Entries of destroyed ones test as null and stay
// until the next AdvanceAll, so readers must check each entry.
std::vector<Ref<Animator>>& Live() {
    static std::vector<Ref<Animator>> live;
    return live;
}
// CurrentStateName returns a reference, so its "no state" answer needs a string that outlives the
// call.
const std::string kNoState;
}  // namespace

void Animator::Describe(TypeInfo<Animator>&) {}

void Animator::Awake() {
    Live().push_back(this);
    Init();
}

// Templates set the definition before Awake; code that adds an animator sets it after, so the machine
// starts on first use then.
void Animator::Init() {
    if (initialised_ || !def) return;
    initialised_ = true;
    // Values set through SetInteger before the machine started win over the definition's defaults:
    // with a default of 0 and an earlier SetInteger of 2, the first conditions see 2.
    for (auto& [k, v] : def->intParams)
        if (!ints_.count(k)) ints_[k] = v;
    layers_.resize(def->layers.size());
    // Entering applies each state's pose at time 0 at once. Layers go in order here and in
    // Advance, so when two write the same property the later layer wins.
    for (size_t i = 0; i < layers_.size(); ++i) Enter(i, def->layers[i].FindState(def->layers[i].defaultState));
}

// AdvanceAll drops null entries; erasing one by one here made destroying many animators quadratic.
void Animator::OnDestroy() {}

void Animator::AdvanceAll(float dt) {
    auto& live = Live();
    std::erase_if(live, [](const Ref<Animator>& a) { return !a; });
    // Events fired by Advance may create animators, which append to this list. Fixing the count
    // leaves them for the next frame, and indexing rather than iterating survives a reallocation.
    // Each entry is fetched again on its turn because an earlier event may have destroyed it.
    size_t n = live.size();
    for (size_t i = 0; i < n; ++i) {
        Animator* a = live[i].Get();
        if (a && a->isActiveAndEnabled()) a->Advance(dt);
    }
}

void Animator::SetTrigger(const std::string& name) {
    // A trigger set twice before it is consumed still fires one transition.
    if (std::find(triggers_.begin(), triggers_.end(), name) == triggers_.end()) triggers_.push_back(name);
}

bool Animator::SetTriggerIfTaken(const std::string& name) {
    Init();
    if (!initialised_) return false;
    for (size_t li = 0; li < layers_.size(); ++li) {
        const std::string& at = layers_[li].state->name;
        for (auto& tr : def->layers[li].transitions) {
            // The same `from` rule as in DueTransition: "*" doesn't match when the layer is
            // already in `to`, so it can't keep restarting that state. A transition naming the
            // same state as both `from` and `to` does match and restarts it.
            if (tr.trigger != name || (tr.from == "*" ? tr.to == at : tr.from != at) || !ConditionsHold(tr)) continue;
            SetTrigger(name);
            return true;
        }
    }
    return false;
}

void Animator::ResetTrigger(const std::string& name) { std::erase(triggers_, name); }

void Animator::SetInteger(const std::string& name, int value) { ints_[name] = value; }

int Animator::GetInteger(const std::string& name) const {
    auto it = ints_.find(name);
    // An unset parameter reads as 0, so a condition "X == 0" holds for a name that was not
    // declared.
    return it == ints_.end() ? 0 : it->second;
}

const std::string& Animator::CurrentStateName(int layer) const {
    if (layer < 0 || layer >= static_cast<int>(layers_.size()) || !layers_[layer].state) return kNoState;
    return layers_[layer].state->name;
}

float Animator::StateTime(int layer) const {
    // The time isn't wrapped for looping states: after two and a half rounds of a one-second loop
    // this returns 2.5.
    return layer >= 0 && layer < static_cast<int>(layers_.size()) ? layers_[layer].time : 0;
}

void Animator::Play(int layer, const std::string& state) {
    Init();
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) return;
    // An unknown state name is ignored. Playing the current state restarts it, and pending
    // triggers stay set.
    if (const AnimState* s = def->layers[layer].FindState(state)) Enter(layer, s);
}

void Animator::Enter(size_t layer, const AnimState* state) {
    layers_[layer].state = state;
    layers_[layer].time = 0;
    // Starting below 0 makes an event keyed at 0 fall inside the first window of FireEvents.
    layers_[layer].eventsUpTo = -1;
    Apply(layer);
}

void Animator::FireEvents(size_t layer) {
    // Float sums of 1/60 fall just short of the keyed time; that close has reached it.
    constexpr float kReached = 1e-4f;
    LayerRun& run = layers_[layer];
    const AnimState* state = run.state;
    if (!state || state->events.empty()) return;
    float from = run.eventsUpTo, to = run.time + kReached;
    if (to <= from) return;
    // Recorded before any method is called: a method may call Play on this layer, which sets the
    // mark back to -1, and writing it afterwards would lose that. The due events are gathered
    // first for the same reason, so the rest of the old state's events still fire.
    run.eventsUpTo = to;
    // Every time an event falls in (from, to]: once, or once a round when the state loops.
    float period = state->loop && state->length > 0 ? state->length : 0;
    std::vector<const AnimEvent*> due;
    for (const AnimEvent& e : state->events) {
        if (period == 0) {
            if (e.time > from && e.time <= to) due.push_back(&e);
            continue;
        }
        // k counts rounds, starting with the first one after `from`. With a period of 1, an event
        // at 0.2 and a window from 1.1 to 1.3, floor(0.9) + 1 = 1 gives 1.2, which is due; k = 2
        // gives 2.2 and ends the loop. Right after entering, `from` is -1 and the formula gives
        // -1; without the max, the round at -0.8 would count and fire the event before its time. A
        // long step fires once per round covered.
        for (float k = std::max(0.0f, std::floor((from - e.time) / period) + 1); e.time + k * period <= to; ++k)
            if (e.time + k * period > from) due.push_back(&e);
    }
    for (const AnimEvent* e : due) {
        const TypeEntry* type = TypeRegistry::Global().Find(e->type);
        const MethodInfo* method = type ? type->FindMethod(e->method) : nullptr;
        Component* target = nullptr;
        if (method)
            for (auto& c : gameObject()->components())
                if (type->isSelf(c.get())) {
                    target = c.get();
                    break;
                }
        // Reached alike for an unknown type, an unknown method and a component the object lacks.
        // The first component of the type takes the call when there are several.
        if (!target) {
            // Templates check their events when they load; an animator set up in code is told here, once.
            if (!toldUnbound_) LogError("animator on " + gameObject()->Path() + ": state \"" + state->name + "\" calls " + e->Call() + ", which is not on the object");
            toldUnbound_ = true;
            continue;
        }
        method->call(target, e->argument);
    }
}

// An empty list holds, which lets transitions driven only by a trigger or by atEnd through.
bool Animator::ConditionsHold(const AnimTransition& tr) const {
    for (auto& c : tr.conditions) {
        int v = GetInteger(c.param);
        bool ok = c.op == AnimCondition::Op::Eq ? v == c.value
                  : c.op == AnimCondition::Op::Ne ? v != c.value
                  : c.op == AnimCondition::Op::Gt ? v > c.value
                                                  : v < c.value;
        if (!ok) return false;
    }
    return true;
}

void Animator::Advance(float dt) {
    Init();
    if (!initialised_) return;
    for (size_t li = 0; li < layers_.size(); ++li) {
        LayerRun& run = layers_[li];
        const AnimLayer& L = def->layers[li];
        // Transitions are tested before time moves, so a finished state shows its last pose for a
        // frame: a 0.5 second state stepped by 1/60 ends on step 30 and is left on step 31.
        if (const AnimTransition* tr = DueTransition(li)) {
            // Consumed by the first layer that takes it; a later layer waiting for the same
            // trigger no longer sees it in this step.
            if (!tr->trigger.empty()) ResetTrigger(tr->trigger);
            Enter(li, L.FindState(tr->to));
        }
        // `run` refers to the element Enter has just reset, so a new state already stands at dt,
        // not 0, after its first step.
        run.time += dt;
        Apply(li);
        // Fired after the pose is written, so the called methods see this step's values and this
        // layer doesn't overwrite their changes until the next step.
        FireEvents(li);
    }
}

const AnimTransition* Animator::DueTransition(size_t layer) const {
    const LayerRun& run = layers_[layer];
    // The first match in written order wins, so the order in the definition is the priority.
    for (auto& tr : def->layers[layer].transitions) {
        if (tr.from == "*" ? tr.to == run.state->name : tr.from != run.state->name) continue;
        if (!tr.trigger.empty() && std::find(triggers_.begin(), triggers_.end(), tr.trigger) == triggers_.end()) continue;
        // Float sums of 1/60 fall just short of whole seconds; that close is the end.
        if (tr.atEnd && run.time < run.state->length - 1e-4f) continue;
        if (!ConditionsHold(tr)) continue;
        return &tr;
    }
    return nullptr;
}

bool Animator::Moving() const {
    if (!isActiveAndEnabled() || !def) return false;
    if (!initialised_) return true;  // starts on its next step
    for (size_t li = 0; li < layers_.size(); ++li) {
        const LayerRun& run = layers_[li];
        if (!run.state) continue;
        // A loop that shows changes the picture, which keeps frames coming by itself; one that does not
        // (a hidden helper swaying) need not keep a window awake.
        if (run.state->length > 0 && !run.state->loop && run.time < run.state->length) return true;
        if (DueTransition(li)) return true;
    }
    return false;
}

bool Animator::AnyMoving() {
    for (auto& a : Live())
        if (a && a->Moving()) return true;
    return false;
}

void Animator::Apply(size_t layer) {
    const LayerRun& run = layers_[layer];
    if (!run.state) return;
    float t = run.time;
    // For a one-second loop, 2.5 samples at 0.5, and exactly 1.0 samples at 0 again.
    if (run.state->loop && run.state->length > 0) t = std::fmod(t, run.state->length);
    for (auto& track : run.state->tracks) {
        // Looked up on each call, so children may come and go; a track whose target isn't there is
        // skipped.
        GameObject* target = track.target.empty() ? gameObject() : gameObject()->Find(track.target);
        if (!target) continue;
        // Sample: linear between keys, held before the first and after the last.
        const auto& keys = track.keys;
        // Finds the last key at or before t. With keys 0 at 0 s, 1 at 0.5 s and 0 at 1 s, t = 0.75
        // stops at the middle key, u is 0.5 and the value 0.5. Two keys at the same time make a
        // jump, as the walk passes on to the second.
        size_t i = 0;
        while (i + 1 < keys.size() && keys[i + 1].time <= t) ++i;
        const AnimKey& a = keys[i];
        const AnimKey& b = i + 1 < keys.size() ? keys[i + 1] : keys[i];
        // Past the last key a and b are the same key, and the first test avoids dividing by zero.
        // Before the first key t is below a.time, so u stays 0 and that key's value is held.
        float u = (b.time > a.time && t > a.time) ? Clamp01((t - a.time) / (b.time - a.time)) : 0;
        float v[3];
        for (int k = 0; k < 3; ++k) v[k] = Lerp(a.value[k], b.value[k], u);
        Transform& tf = target->transform();
        switch (track.property) {
            case AnimProperty::Position: tf.SetLocalPosition({v[0], v[1], v[2]}); break;
            // The other axes are read back and kept, so separate tracks or game code can drive
            // them.
            case AnimProperty::PositionX: { Vec3 p = tf.localPosition(); p.x = v[0]; tf.SetLocalPosition(p); break; }
            case AnimProperty::PositionY: { Vec3 p = tf.localPosition(); p.y = v[0]; tf.SetLocalPosition(p); break; }
            case AnimProperty::Scale: tf.SetLocalScale({v[0], v[1], v[2]}); break;
            case AnimProperty::RotationZ: { Vec3 e = tf.localEulerAngles(); e.z = v[0]; tf.SetLocalEulerAngles(e); break; }
            case AnimProperty::Alpha:
                // Only the first of these found on the object is faded, in this order.
                if (auto* s = target->GetComponent<SpriteRenderer>()) s->color.a = v[0];
                else if (auto* g = target->GetComponent<CanvasGroup>()) g->alpha = v[0];
                else if (auto* l = target->GetComponent<TextLabel>()) l->color.a = v[0];
                break;
            // Active and sprite tracks switch at their keys, so they read key `a` rather than the
            // blend; a blended 0 to 1 would switch halfway between the keys.
            case AnimProperty::Active: target->SetActive(a.value[0] > 0.5f); break;
            case AnimProperty::Sprite:
                if (auto* s = target->GetComponent<SpriteRenderer>()) s->sprite = a.text;
                break;
        }
    }
}

}  // namespace lumi
