#pragma once
// A takeable room object: tapped in the room it flies into the first free cell of the bar; tapped in
// the bar it is selected or deselected. Its identity is its object name ("Key", "Knife", ...).
#include "engine/routines/routine.h"
#include "game/behaviours/ItemControl.h"
#include "game/core/GameManager.h"

namespace lumi {

class GameManager;
class InventoryController;
class InventoryCell;
class RoomController;

class PickedItem : public ItemControl {
public:
    static constexpr int STATE_ON_SCENE = 0;
    static constexpr int STATE_MOVING_TO_INVENTORY = 1;
    static constexpr int STATE_IN_INVENTORY_DESELECTED = 2;
    static constexpr int STATE_IN_INVENTORY_SELECTED = 3;
    static constexpr int STATE_HIDDEN = 4;

    int currentState = STATE_ON_SCENE;
    Ref<InventoryController> inventoryController;
    float movingTimeElapsed = 0;
    float timeForMove = 0.2f;
    Vec3 targetCellPosition;
    Vec3 targetScale;
    Vec3 defaultScale;
    Ref<InventoryCell> currentCell;
    GameManagerRef gameManager;
    Ref<RoomController> controller;
    int stateOnPickup = 0, stateOnSelect = 0, stateOnDeselect = 0;

    void Initialize();
    void Click();
    bool IsSelectedInInventory() const { return currentState == STATE_IN_INVENTORY_SELECTED; }
    void Deselect();
    Routine MoveToInventory(Ref<InventoryCell> cell);
    void DestroyItem();
    void SwitchState(int) {}

    void Start() override { Initialize(); }
    void OnEnable() override;
    void OnDisable() override;
    static void Describe(TypeInfo<PickedItem>& t);
};

// The room scripts' inventory test: the selected item, when the door is closed and the item's object
// is named exactly `name`; otherwise null (and the tap is to be ignored).
PickedItem* UsingSelectedItem(const std::string& name);
// Consumes the selected item: ExtractItem(true) on the active cell.
void ConsumeSelectedItem();

}  // namespace lumi

namespace lumi {
// A room turns the item in the bar into another one (a knife into a sausage): deselected, new sprite,
// new name (its identity), new tutorial value on selection.
void TransformItem(PickedItem* item, const std::string& name, const std::string& sprite, int stateOnSelect);
}  // namespace lumi
