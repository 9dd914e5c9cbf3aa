/*
 * Lets a room object be taken into the inventory bar, selected there, used up or turned into
 * another item. currentState drives Click: an item on the scene reserves a free cell and flies to
 * it in a routine, and after landing, taps switch it between deselected and selected. Room scripts
 * ask UsingSelectedItem whether the right item is selected and can then call ConsumeSelectedItem.
 * The item's state and the mark on its cell have to change together, which is what Click and
 * Deselect do.
 */
#include "game/inventory/PickedItem.h"

#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"
#include "engine/templates/template.h"
#include "engine/time/time.h"
#include "game/core/GameManager.h"
#include "game/core/RoomController.h"
#include "game/inventory/InventoryController.h"

namespace lumi {

namespace {
Vec3 CellPosition(InventoryCell* cell) {
    auto* box = cell->GetComponent<Collider2D>();
    return box ? box->transform().position() : cell->transform().position();
}
}  // namespace

void PickedItem::Describe(TypeInfo<PickedItem>& t) {
    t.Field("controller", &PickedItem::controller).Field("stateOnPickup", &PickedItem::stateOnPickup)
        .Field("stateOnSelect", &PickedItem::stateOnSelect).Field("stateOnDeselect", &PickedItem::stateOnDeselect)
        .Field("timeForMove", &PickedItem::timeForMove).Method("Click", &PickedItem::Click);
}

void PickedItem::Initialize() {
    currentState = STATE_ON_SCENE;
    gameManager = GameManager::Instance;
    if (gameManager) inventoryController = gameManager->GetInventoryController();
    // MoveToInventory starts its scale change from this value, so it has to be read before the
    // item is resized for a cell.
    defaultScale = transform().localScale();
}

void PickedItem::OnEnable() { Subscribe(&Clickable::OnClick, [this] { Click(); }); }
void PickedItem::OnDisable() { Unsubscribe(&Clickable::OnClick); }

void PickedItem::Click() {
    if (!inventoryController) return;
    int tutorialValue;
    switch (currentState) {
        case STATE_IN_INVENTORY_SELECTED:
            Deselect();
            tutorialValue = stateOnDeselect;
            break;
        case STATE_IN_INVENTORY_DESELECTED:
            // Runs before this item takes the selected state, so that clearing the old selection
            // cannot clear the new one too.
            inventoryController->DeselectAll();
            currentState = STATE_IN_INVENTORY_SELECTED;
            if (currentCell) currentCell->SetAsSelected();
            tutorialValue = stateOnSelect;
            break;
        case STATE_ON_SCENE:
            if (InventoryCell* cell = inventoryController->GetFreeCell()) {
                Vec3 scale = transform().localScale();
                auto* sprite = GetComponent<SpriteRenderer>();
                auto* cellBox = cell->GetComponent<Collider2D>();
                Vec2 item = sprite ? sprite->HalfExtents() : Vec2{0.5f, 0.5f};
                Vec2 box = cellBox ? cellBox->BoundsExtents() : Vec2{0.5f, 0.5f};
                // The longer side decides, and one ratio serves both axes to keep the proportions.
                // An item with half extents 1 by 0.5 and a cell of 0.4 by 0.4 give 0.4 / 1 = 0.4,
                // so the item ends up 0.4 by 0.2.
                float ratio = item.x > item.y ? box.x / item.x : box.y / item.y;
                targetScale = {scale.x * ratio, scale.y * ratio, scale.z};
                // Must be set before the routine starts, which takes its starting depth from this
                // value.
                targetCellPosition = CellPosition(cell);
                // Until the routine lands the item, further taps on it reach the default case and
                // are ignored.
                currentState = STATE_MOVING_TO_INVENTORY;
                // Taken at once: a second item tapped during this one's flight goes to the next cell
                // instead of landing on top of it.
                cell->PutItem(this);
                StartRoutine(this, MoveToInventory(cell));
                currentCell = cell;
            }
            tutorialValue = stateOnPickup;
            break;
        default:
            return;
    }
    SetTutorialState(controller.Get(), tutorialValue);
}

void PickedItem::Deselect() {
    currentState = STATE_IN_INVENTORY_DESELECTED;
    if (currentCell) currentCell->SetAsDeselected();
}

// The cell is a Ref taken by value, so it lives in the coroutine across frames and can be tested
// again after each wait.
Routine PickedItem::MoveToInventory(Ref<InventoryCell> cell) {
    if (gameManager) PlayOnce(gameManager->sndPushToInventory);
    movingTimeElapsed = 0;
    if (cell && cell->wrapperTransform) gameObject()->SetParent(cell->wrapperTransform.Get(), true);
    Vec3 start = transform().position();
    start.z = targetCellPosition.z;
    // With timeForMove 0.2 and frames of 0.08 s, t takes the values 0, 0.4 and 0.8 and never 1, so
    // the steps after the loop put the item exactly in place. A timeForMove of 0 skips the loop
    // and with it the division.
    while (movingTimeElapsed < timeForMove) {
        // The bar may still be sliding in: aim at where the cell is now.
        if (cell) targetCellPosition = CellPosition(cell.Get());
        float t = movingTimeElapsed / timeForMove;
        transform().SetPosition(Vec3::Lerp(start, targetCellPosition, t));
        transform().SetLocalScale(Vec3::Lerp(defaultScale, targetScale, t));
        movingTimeElapsed += Time::unscaledDeltaTime;
        co_await NextFrame{};
    }
    if (cell) targetCellPosition = CellPosition(cell.Get());
    transform().SetPosition(targetCellPosition);
    Vec3 local = transform().localPosition();
    // The fixed local depth comes after SetPosition, which would otherwise overwrite it.
    transform().SetLocalPosition({local.x, local.y, -5});
    transform().SetLocalScale(targetScale);
    currentState = STATE_IN_INVENTORY_DESELECTED;
    // Click already put this item into the cell, so PutItem has to accept the same item twice.
    if (cell) cell->PutItem(this);
}

void PickedItem::DestroyItem() {
    if (currentCell) currentCell->SetAsDeselected();
    gameObject()->SetActive(false);
    Scene::Destroy(gameObject());
}

PickedItem* UsingSelectedItem(const std::string& name) {
    GameManager* gm = GameManager::Instance;
    if (!gm || gm->GetDoorState() != GameManager::STATE_DOOR_CLOSED) return nullptr;
    InventoryController* inv = gm->GetInventoryController();
    PickedItem* item = inv ? inv->GetActiveItem() : nullptr;
    return item && item->name() == name ? item : nullptr;
}

// There is no name check here: whatever the active cell holds is taken, so call it only after
// UsingSelectedItem has returned the item. Without a manager, an inventory or an active cell
// nothing happens.
void ConsumeSelectedItem() {
    GameManager* gm = GameManager::Instance;
    InventoryController* inv = gm ? gm->GetInventoryController() : nullptr;
    if (InventoryCell* cell = inv ? inv->GetActiveCell() : nullptr) cell->ExtractItem(true);
}

}  // namespace lumi

namespace lumi {
void TransformItem(PickedItem* item, const std::string& name, const std::string& sprite, int stateOnSelect) {
    item->stateOnSelect = stateOnSelect;
    // Sets the deselected state whatever the state was, so the item must already be in the bar.
    // The next tap then selects it and reports the new stateOnSelect.
    item->Deselect();
    if (auto* s = item->GetComponent<SpriteRenderer>()) {
        s->SetSprite(sprite);
        // The new drawing keeps its own proportions within the longer side of the old one, so it
        // still fits the cell and is not squeezed into the old item's box.
        Vec2 own = TemplateLibrary::Get().SpriteSize(s->folder, sprite);
        if (own.x > 0 && own.y > 0) {
            // For example, an old size of 2 by 1 and a new drawing of 1 by 4 give k = 2 / 4 = 0.5
            // and a size of 0.5 by 2.
            float k = std::max(s->size.x, s->size.y) / std::max(own.x, own.y);
            s->size = {own.x * k, own.y * k};
        }
    }
    // From here on UsingSelectedItem finds the item only under its new name.
    item->gameObject()->SetName(name);
}
}  // namespace lumi
