#pragma once
// Base of every component that reacts to the clickable item on its own object (the toolkit's
// item-control base): it reaches the item and subscribes while enabled.
#include "engine/core/game_object.h"
#include "engine/input/input.h"

namespace lumi {

class ItemControl : public Component {
public:
    Clickable* uiItem() const { return gameObject()->GetComponent<Clickable>(); }

protected:
    // Subscribe `fn` to one of the item's events under this component's key; undone by Unsubscribe.
    void Subscribe(Callbacks Clickable::*event, std::function<void()> fn) {
        if (Clickable* item = uiItem()) (item->*event).Add(this, std::move(fn));
    }
    void Unsubscribe(Callbacks Clickable::*event) {
        if (Clickable* item = uiItem()) (item->*event).Remove(this);
    }
};

// An item-control whose Click() runs on the item's click while enabled (most buttons).
class ClickButton : public ItemControl {
public:
    virtual void Click() = 0;
    void OnEnable() override { Subscribe(&Clickable::OnClick, [this] { Click(); }); }
    void OnDisable() override { Unsubscribe(&Clickable::OnClick); }
};

}  // namespace lumi
