#pragma once
// The item bar: cells in bar order, each holding at most one picked item.
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"

namespace lumi {

class PickedItem;

class InventoryCell : public Component {
public:
    static constexpr int STATE_EMPTY = 0;
    static constexpr int STATE_USED = 1;

    Ref<GameObject> wrapperTransform;  // becomes the parent of the item placed here
    Ref<Animator> wrapperAnimator;     // "State": 1 selected, 0 not
    int currentState = STATE_EMPTY;
    Ref<PickedItem> item;

    void PutItem(PickedItem* targetItem);
    PickedItem* GetItem() const;
    int GetState() const { return currentState; }
    bool IsCellEmpty() const { return currentState == STATE_EMPTY; }
    void ExtractItem(bool destroy);
    void ExtractItem() { ExtractItem(false); }
    void SetAsSelected();
    void SetAsDeselected();

    static void Describe(TypeInfo<InventoryCell>& t);
};

class InventoryController : public Component {
public:
    std::vector<Ref<InventoryCell>> cells;

    InventoryCell* GetFreeCell() const;
    PickedItem* GetActiveItem() const;
    InventoryCell* GetActiveCell() const;
    void DeselectAll();
    void CleanUp();
    // Names of the items in the bar, in bar order.
    std::vector<std::string> ItemNames() const;

    static void Describe(TypeInfo<InventoryController>& t);
};

class GameManager;

// On a cell's frame: the frame's animation calls PlayBeepSound as the item in the cell is selected.
class InventoryCellWrapper : public Component {
public:
    Ref<GameManager> gameManager;  // GameManager::Instance when the wrapper first runs

    void Start() override;
    void PlayBeepSound();
    static void Describe(TypeInfo<InventoryCellWrapper>& t);
};

}  // namespace lumi
