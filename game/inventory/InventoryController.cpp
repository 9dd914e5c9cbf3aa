/*
 * Tracks which picked item sits in which cell of the bar and finds the free or the selected one. A
 * cell's occupancy is its currentState, while selection is asked of the item itself, so the
 * controller stores no selection. Putting and extracting change the item and the state together,
 * and the searches depend on that.
 */
#include "game/inventory/InventoryController.h"

#include "game/core/GameManager.h"
#include "game/inventory/PickedItem.h"

namespace lumi {

void InventoryCell::Describe(TypeInfo<InventoryCell>& t) {
    t.Field("wrapperTransform", &InventoryCell::wrapperTransform).Field("wrapperAnimator", &InventoryCell::wrapperAnimator);
}

PickedItem* InventoryCell::GetItem() const { return item.Get(); }

// Replaces whatever the cell held without a check, so callers should take the cell from
// GetFreeCell, which returns null when the bar is full.
void InventoryCell::PutItem(PickedItem* targetItem) {
    item = targetItem;
    currentState = STATE_USED;
}

void InventoryCell::ExtractItem(bool destroy) {
    // Destroying goes through the reference, so it must precede clearing it. With destroy false
    // the item lives on outside the cell.
    if (item && destroy) item->DestroyItem();
    item = nullptr;
    currentState = STATE_EMPTY;
}

void InventoryCell::SetAsSelected() {
    if (wrapperAnimator) wrapperAnimator->SetInteger("State", 1);
}

void InventoryCell::SetAsDeselected() {
    if (wrapperAnimator) wrapperAnimator->SetInteger("State", 0);
}

void InventoryController::Describe(TypeInfo<InventoryController>& t) { t.Field("cells", &InventoryController::cells); }

InventoryCell* InventoryController::GetFreeCell() const {
    for (auto& c : cells)
        if (c && c->IsCellEmpty()) return c.Get();
    return nullptr;
}

InventoryCell* InventoryController::GetActiveCell() const {
    // The item is tested besides the state, because a used cell can hold a null reference.
    for (auto& c : cells)
        if (c && !c->IsCellEmpty() && c->item && c->item->IsSelectedInInventory()) return c.Get();
    return nullptr;
}

PickedItem* InventoryController::GetActiveItem() const {
    InventoryCell* cell = GetActiveCell();
    return cell ? cell->GetItem() : nullptr;
}

void InventoryController::DeselectAll() {
    for (auto& c : cells)
        if (c && c->item && c->item->IsSelectedInInventory()) c->item->Deselect();
}

void InventoryController::CleanUp() {
    // Goes by state, so a used cell whose item is null is reset to empty as well.
    for (auto& c : cells)
        if (c && !c->IsCellEmpty()) c->ExtractItem(true);
}

std::vector<std::string> InventoryController::ItemNames() const {
    std::vector<std::string> out;
    for (auto& c : cells)
        if (c && c->item) out.push_back(c->item->name());
    return out;
}

void InventoryCellWrapper::Describe(TypeInfo<InventoryCellWrapper>& t) {
    t.Field("gameManager", &InventoryCellWrapper::gameManager).Method("PlayBeepSound", &InventoryCellWrapper::PlayBeepSound);
}

void InventoryCellWrapper::Start() { gameManager = GameManager::Instance; }

void InventoryCellWrapper::PlayBeepSound() {
    if (gameManager) PlayOnce(gameManager->sndBeep);
}

}  // namespace lumi
