// Items of a role-playing record: the inventory, the mouse slot and the
// equipment of the avatar and the heroes, and who may use what.
#include <algorithm>

#include "base/DbgAssert.h"
#include "rpg/RPGData.h"
#include "rpg/RPGGameData.h"

namespace {

// The hero whose armour and head items are fixed.
constexpr const char* kFixedOutfitHero = "HeroIlwen";
// CanUseItem compares this with ItemID only after checking that the item is of the equipment type,
// so an item of another type with the same number is not taken for it.
constexpr uint32_t kFixedOutfitItem = 1233;

// Accepts the eight values from the avatar's container up to seven above it, 11 to 18. Being in
// range does not mean a figure exists there; FindEquipment checks that as well.
bool IsEquipmentContainer(uint32_t container) {
  return container >= kRPGContainerAvatarEquipment && container <= kRPGContainerAvatarEquipment + 7;
}

// The item comes in by value, so only the copy gets the new count and the caller's item keeps its
// own.
CResItemSlot WithCount(CResItemSlot item, uint16_t count) {
  item.Count = count;
  return item;
}

}  // namespace

void CRPGData::NotifySlot(uint32_t container, uint16_t slot) {
  Notify([container, slot](CRPGDataListener& l) { l.OnSlotChanged(container, slot); });
}

// The avatar has a callback of its own, while heroes are reported by position, which is one less
// than the figure index. Container 13 is figure 2 and so reaches listeners as position 1.
void CRPGData::NotifyEquipment(uint32_t container, uint16_t slot) {
  if (container == kRPGContainerAvatarEquipment) {
    Notify([this, slot](CRPGDataListener& l) { l.OnAvatarEquipmentChanged(slot, *this); });
  } else {
    const uint16_t position = static_cast<uint16_t>(container - kRPGContainerAvatarEquipment - 1);
    Notify([this, position, slot](CRPGDataListener& l) { l.OnEquipmentChanged(position, slot, *this); });
  }
}

// --- lookups ---------------------------------------------------------------------

CRPGInventoryBase& CRPGData::GetItemContainer(uint32_t container) {
  // Every value other than the mouse ends up at the inventory, equipment containers included, so
  // callers have to check the container before they come here.
  if (container == kRPGContainerMouse) return m_inventory.GetMouseInventory();
  return m_inventory.GetItems();
}

// Returns a copy, so changing the result does not touch the container. An unknown container, or
// equipment of a figure that is not there, gives a default item instead of an error.
CResItemSlot CRPGData::GetItemSlot(uint32_t container, uint16_t slot) const {
  if (container == kRPGContainerMouse) return m_inventory.GetMouseInventory().GetSlot(slot);
  if (container == kRPGContainerInventory) return m_inventory.GetItems().GetSlot(slot);
  const CRPGEquipment* equipment = FindEquipment(container);
  return equipment ? equipment->GetSlot(slot) : CResItemSlot();
}

CRPGEquipment* CRPGData::FindEquipment(uint32_t container) {
  // Shares the lookup of the const overload. Casting the const away is allowed because this
  // overload runs only on a non-const object.
  return const_cast<CRPGEquipment*>(static_cast<const CRPGData*>(this)->FindEquipment(container));
}

const CRPGEquipment* CRPGData::FindEquipment(uint32_t container) const {
  // The range check has to come before the narrowing below: container 10 would wrap on subtraction
  // and become figure 255 after the cast.
  if (!IsEquipmentContainer(container)) return nullptr;
  const CRPGFigureBase* figure = FindFigure(static_cast<uint8_t>(container - kRPGContainerAvatarEquipment));
  return figure ? &figure->GetEquipment() : nullptr;
}

CRPGEquipment& CRPGData::GetCharEquipment(uint32_t container) {
  // Covers the avatar and five heroes only, containers 11 to 16, a narrower range than
  // FindEquipment accepts. Anything else raises the assertion and falls back to the avatar's
  // equipment, so the returned reference is always bound to something.
  CRPGEquipment* equipment = container <= kRPGContainerAvatarEquipment + 5 ? FindEquipment(container) : nullptr;
  if (equipment) return *equipment;
  BaseAssertMsg("RPGData", __LINE__, "", "%s", "CRPGData::GetCharEquipment: ");
  return m_avatar.GetEquipment();
}

bool CRPGData::IsItemContainerValid(uint32_t container) const {
  return container == kRPGContainerMouse || container == kRPGContainerInventory || FindEquipment(container) != nullptr;
}

// The mouse has a single valid slot and equipment a fixed range, while for the inventory any slot
// number passes. Whatever is none of these is judged as a spell container, without looking at the
// slot.
bool CRPGData::IsContainerSlotValid(uint32_t container, uint16_t slot) const {
  if (container == kRPGContainerMouse) return slot == CRPGInventoryMouse::kHeldSlot;
  if (container == kRPGContainerInventory) return true;
  if (FindEquipment(container)) return slot >= CRPGEquipment::kSlotHead && slot <= CRPGEquipment::kSlotType11;
  return IsSpellContainerValid(container);
}

// --- plain changes ---------------------------------------------------------------

bool CRPGData::AddItem(const CResItemSlot& item) {
  // Relies on the item type values being ordered, with the accepted ones lying between kEquipment
  // and kMisc. True means that the type was accepted; it is not derived from the slots that
  // changed.
  if (item.ItemType < CResItemSlot::kEquipment || item.ItemType > CResItemSlot::kMisc) return false;
  for (uint16_t slot : m_inventory.GetItems().AddItem(item)) NotifySlot(kRPGContainerInventory, slot);
  return true;
}

void CRPGData::RemoveItems(uint32_t container, uint16_t slot, uint16_t count) {
  // Without this check an equipment container would reach the inventory through GetItemContainer,
  // and the slot number would hit an unrelated item there. SetItem has the same check for the same
  // reason.
  if (container != kRPGContainerMouse && container != kRPGContainerInventory) return;
  GetItemContainer(container).RemoveCount(slot, count);
  NotifySlot(container, slot);
}

void CRPGData::SetItem(uint32_t container, uint16_t slot, const CResItemSlot& item) {
  if (container != kRPGContainerMouse && container != kRPGContainerInventory) return;
  GetItemContainer(container).SetSlot(slot, item);
  NotifySlot(container, slot);
}

void CRPGData::ClearMouseInventory() {
  m_inventory.GetMouseInventory().Clear();
  NotifySlot(kRPGContainerMouse, 0);
}

void CRPGData::SortInventory() {
  m_inventory.GetItems().Sort();
  // Sorting can move any item, so listeners get one event for the whole inventory instead of one
  // per slot.
  Notify([](CRPGDataListener& l) { l.OnInventorySorted(); });
}

void CRPGData::NotifyItemReceived(uint32_t type, uint32_t itemId, uint32_t count, const CResGenericItemID& generic) {
  // The generic id is captured by reference, so this callback must not be kept beyond the call.
  Notify([&, type, itemId, count](CRPGDataListener& l) { l.OnItemReceived(*this, type, itemId, count, generic); });
}

void CRPGData::AddBuildingPlan(uint16_t buildingId, uint32_t upgradeId) {
  // A plan carries either a building or an upgrade, and a non-zero building wins: (5, 9) is stored
  // as {5, 0}, while (0, 9) is stored as {0, 9}.
  m_inventory.GetBuildingPlans().AddPlan(buildingId != 0 ? SRPGBuildingPlan{buildingId, 0} : SRPGBuildingPlan{0, upgradeId});
}

void CRPGData::AddUnitUpgrade(uint32_t upgradeId) { m_inventory.GetUnitUpgrades().AddUpgrade(upgradeId); }

// --- rules -----------------------------------------------------------------------

bool CRPGData::HasRequiredSkills(const CRPGSkillManager& skills, const std::vector<uint32_t>& required, bool anyOf) {
  // An empty list has to be settled first, since any_of over an empty range is false and would
  // refuse an item that requires nothing.
  if (required.empty()) return true;
  auto known = [&](uint32_t id) { return skills.HasSkill(id); };
  return anyOf ? std::any_of(required.begin(), required.end(), known)
               : std::all_of(required.begin(), required.end(), known);
}

bool CRPGData::CanUseItem(uint8_t figureIndex, const CResItemSlot& item) const {
  const CRPGFigureBase* figure = FindFigure(figureIndex);
  if (!figure) return false;
  // Figure 0 is the avatar, and hero positions start at figure 1, hence the subtraction.
  if (figureIndex != 0 && FindHero(figureIndex - 1)->GetNPCTag() == kFixedOutfitHero) {
    const bool fixedItem = item.ItemType == CResItemSlot::kEquipment && item.ItemID == kFixedOutfitItem;
    // For this hero, armour, head items and also an empty item are refused, with the one fixed
    // item as the exception. Other items go on to the skill and level checks.
    if ((item.IsArmor() || item.IsHeadItem() || RPGIsEmptyItem(item)) && !fixedItem) return false;
  }
  // The item's flag decides whether one of the listed skills is enough or all of them are needed.
  if (!HasRequiredSkills(figure->GetSkills(), RPGGetRequiredSkills(item), item.TestItemFlag())) return false;
  return figure->GetLevel() >= item.GetLevel();
}

bool CRPGData::MayChangeEquipSlot(uint16_t equipmentSlot, uint8_t figureIndex, const CResItemSlot& /*item*/) const {
  // True here means only that no fixed outfit stands in the way. It also comes back for a figure
  // out of range or a missing hero, so callers have to check separately that the figure exists.
  if (figureIndex == 0 || figureIndex > kMaxFigureIndex) return true;
  const CRPGHero* hero = FindHero(figureIndex - 1);
  if (!hero || hero->GetNPCTag() != kFixedOutfitHero) return true;
  return equipmentSlot != CRPGEquipment::kSlotHead && equipmentSlot != CRPGEquipment::kSlotArmour;
}

// --- the mouse and equipment -----------------------------------------------------

void CRPGData::ClickContainerSlot(uint32_t container, uint16_t slot, uint16_t count, uint32_t split) {
  // Count and split matter for inventory clicks only. Equipment and spell clicks cover the avatar
  // and five heroes, and a container outside these ranges is ignored.
  if (container == kRPGContainerInventory) {
    ClickInventorySlot(slot, count, split);
  } else if (container >= kRPGContainerAvatarEquipment && container <= kRPGContainerAvatarEquipment + 5) {
    ClickEquipmentSlot(container, slot);
  } else if (container >= kRPGContainerAvatarSpellBook && container <= kRPGContainerAvatarSpellBook + 5) {
    ClickSpellBookSlot(container, slot);
  } else if (container >= kRPGContainerAvatarSpellMemory && container <= kRPGContainerAvatarSpellMemory + 5) {
    ClickSpellMemorySlot(container, slot);
  }
}

void CRPGData::ClickInventorySlot(uint16_t slot, uint16_t count, uint32_t split) {
  CRPGInventoryMouse& mouse = m_inventory.GetMouseInventory();
  CRPGInventoryBase& items = m_inventory.GetItems();
  if (mouse.HoldsSpell()) return;
  // Both items are copies taken before any change, so the branches below can still use the old
  // content after a slot has been emptied or overwritten.
  const CResItemSlot target = items.GetSlot(slot);
  const CResItemSlot held = mouse.GetHeldItem();
  if (mouse.IsEmpty() && RPGIsEmptyItem(target)) return;

  if (RPGIsSameItem(held, target)) {
    if (split != 0) {
      // Only what the mouse could take leaves the slot. With 10 in the slot, a count of 4 and an
      // overflow of 1, the mouse gains 3 and the slot keeps 7.
      const uint16_t wanted = std::min(count, target.Count);
      uint16_t overflow = 0;
      mouse.AddCount(CRPGInventoryMouse::kHeldSlot, wanted, overflow);
      items.RemoveCount(slot, static_cast<uint16_t>(wanted - overflow));
      mouse.SetSource(kRPGContainerInventory, slot);
      NotifySlot(kRPGContainerMouse, 0);
      NotifySlot(kRPGContainerInventory, slot);
    } else {
      // Without a split the whole held stack goes onto the slot, whatever the count says. What
      // does not fit stays on the mouse.
      const uint16_t rest = items.AddToSlot(slot, held);
      if (rest != 0) {
        mouse.SetSlot(CRPGInventoryMouse::kHeldSlot, WithCount(held, rest));
      } else {
        mouse.Clear();
      }
      NotifySlot(kRPGContainerInventory, slot);
      NotifySlot(kRPGContainerMouse, 0);
    }
    return;
  }

  // This is also asked when the mouse is empty, so the inventory has to accept an empty item for a
  // pick-up to get past this line.
  if (!items.AcceptsItem(held)) return;
  if (mouse.IsEmpty()) {
    // Pick up; a count of 0 would leave an item of no pieces on the mouse.
    const uint16_t taken = std::min(target.Count, count);
    if (taken == 0) return;
    items.RemoveCount(slot, taken);
    NotifySlot(kRPGContainerInventory, slot);
    mouse.SetSlot(CRPGInventoryMouse::kHeldSlot, WithCount(target, taken));
    mouse.SetSource(kRPGContainerInventory, slot);
    NotifySlot(kRPGContainerMouse, 0);
  } else if (RPGIsEmptyItem(target)) {
    // Put down; as above, no item of no pieces.
    const uint16_t put = std::min(held.Count, count);
    if (put == 0) return;
    mouse.RemoveCount(CRPGInventoryMouse::kHeldSlot, put);
    items.SetSlot(slot, WithCount(held, put));
    NotifySlot(kRPGContainerInventory, slot);
    NotifySlot(kRPGContainerMouse, 0);
  } else if (count < target.Count) {
    // Take part of another stack: what the mouse held goes into the inventory.
    if (count == 0) return;
    // The held stack must be put away before the mouse slot is overwritten below. With 2 held, 10
    // of another item in the slot and a count of 3, the 2 go to the inventory, the slot keeps 7
    // and the mouse holds 3.
    for (uint16_t changed : items.AddItem(held)) NotifySlot(kRPGContainerInventory, changed);
    items.RemoveCount(slot, count);
    NotifySlot(kRPGContainerInventory, slot);
    mouse.SetSlot(CRPGInventoryMouse::kHeldSlot, WithCount(target, count));
    mouse.SetSource(kRPGContainerInventory, slot);
    NotifySlot(kRPGContainerMouse, 0);
  } else {
    // The count covers the whole target stack, so the two stacks simply change places.
    items.SetSlot(slot, held);
    NotifySlot(kRPGContainerInventory, slot);
    mouse.SetSlot(CRPGInventoryMouse::kHeldSlot, target);
    mouse.SetSource(kRPGContainerInventory, slot);
    NotifySlot(kRPGContainerMouse, 0);
  }
}

// Moves the pieces that CanEquip reported as being in the way into the inventory. The room is
// looked up before anything changes, so a piece without a free slot stays on the figure, and the
// loop ends there.
void CRPGData::TakeOff(uint32_t container, const CRPGEquipment::Displaced& displaced) {
  for (const auto& [from, item] : displaced) {
    CRPGInventoryBase& items = m_inventory.GetItems();
    const uint16_t free = items.FindSlotForItem(item);
    if (free == CRPGInventoryBase::kNoSlot) return;
    // Looked up anew for each piece, because the notifications of the previous round have run
    // listeners in between.
    CRPGEquipment* equipment = FindEquipment(container);
    if (!equipment) return;
    items.AddToSlot(free, item);
    equipment->SetSlot(from, CResItemSlot());
    // Listeners are told only after both sides have changed, so they do not see the piece in two
    // places.
    NotifySlot(kRPGContainerInventory, free);
    NotifySlot(container, from);
    NotifyEquipment(container, from);
  }
}

void CRPGData::ClickEquipmentSlot(uint32_t container, uint16_t slot) {
  const uint8_t figure = static_cast<uint8_t>(container - kRPGContainerAvatarEquipment);
  CRPGInventoryMouse& mouse = m_inventory.GetMouseInventory();
  const CRPGEquipment* equipment = FindEquipment(container);
  if (!equipment) return;
  const CResItemSlot current = equipment->GetSlot(slot);
  CResItemSlot held = mouse.GetHeldItem();
  CRPGEquipment::Displaced displaced;
  if (mouse.IsEmpty() && RPGIsEmptyItem(current)) return;
  // A spell cannot be worn, and swapping an item for the same one would change nothing.
  if (mouse.HoldsSpell() || RPGIsSameItem(held, current)) return;
  // An empty mouse skips the skill and level check, since that click only takes the worn item off.
  if (!mouse.IsEmpty() && !CanUseItem(figure, held)) return;
  // CanEquip also fills the list of displaced pieces, which TakeOff needs next. Up to here nothing
  // has been changed, so a refused click has no effect.
  if (!equipment->CanEquip(slot, held, displaced) || !MayChangeEquipSlot(slot, figure, held)) return;

  TakeOff(container, displaced);
  // Read again because TakeOff has notified listeners since the first read.
  held = mouse.GetHeldItem();
  if (RPGIsEmptyItem(current)) {
    // A slot wears a single piece: from a held stack of 3, one goes to the slot and 2 stay on the
    // mouse.
    if (held.Count == 1) {
      mouse.Clear();
    } else {
      mouse.RemoveCount(CRPGInventoryMouse::kHeldSlot, 1);
      held.Count = 1;
    }
  } else {
    // The mouse is about to receive the worn item, so the surplus of a held stack goes to the
    // inventory first: of 3 held, 2 go there and 1 is worn. The test for an empty mouse also keeps
    // a count of 0 from wrapping to 65535 in the subtraction.
    if (!mouse.IsEmpty() && held.Count != 1) {
      AddItem(WithCount(held, static_cast<uint16_t>(held.Count - 1)));
      held.Count = 1;
    }
    mouse.SetSlot(CRPGInventoryMouse::kHeldSlot, current);
    mouse.SetSource(container, slot);
  }
  NotifySlot(kRPGContainerMouse, 0);
  if (CRPGEquipment* wearer = FindEquipment(container)) {
    // If the mouse was empty, held is an empty item, and writing it here is what clears the slot
    // of the item just picked up.
    wearer->SetSlot(slot, held);
    NotifySlot(container, slot);
    NotifyEquipment(container, slot);
  }
}

void CRPGData::ReturnMouseContent() {
  CRPGInventoryMouse& mouse = m_inventory.GetMouseInventory();
  if (mouse.HoldsSpell()) {
    ReturnMouseSpell();
  } else if (!mouse.IsEmpty()) {
    ReturnMouseItem();
  }
  // The helpers above only hand the content back and leave the clearing to this line.
  m_inventory.GetMouseInventory().Clear();
  NotifySlot(kRPGContainerMouse, 0);
}

void CRPGData::ReturnHeldItem() {
  if (m_inventory.GetMouseInventory().GetHeldItem().ItemType != CResItemSlot::kEmpty) ReturnMouseItem();
}

// Tries the slot the item came from, if the mouse asks for that, and otherwise adds it wherever
// the inventory has a place. It does not touch the mouse, whose content is left to the caller.
void CRPGData::ReturnMouseItem() {
  const CRPGInventoryMouse& mouse = m_inventory.GetMouseInventory();
  const CResItemSlot item = mouse.GetHeldItem();
  const uint32_t source = mouse.GetSourceContainer();
  const uint16_t slot = mouse.GetSourceSlot();
  if (mouse.GetReturnToSource() != 0) {
    // Back onto the source slot only where it fits there: the slot may hold
    // another item by now (after a sort, say), which must not turn into this one.
    if (source == kRPGContainerInventory) {
      CRPGInventoryBase& items = m_inventory.GetItems();
      const CResItemSlot now = items.GetSlot(slot);
      if (now.ItemType == CResItemSlot::kEmpty || RPGIsSameItem(now, item)) {
        const uint16_t rest = items.AddToSlot(slot, item);
        NotifySlot(source, slot);
        // The source slot may have filled up in the meantime, so pieces beyond its room are spread
        // over the inventory.
        if (rest != 0) AddItem(WithCount(item, rest));
        return;
      }
    } else if (CRPGEquipment* equipment = FindEquipment(source)) {
      CRPGEquipment::Displaced displaced;
      // Worn items return only to an empty slot and only if nothing else would have to come off,
      // so giving an item back never undresses the figure.
      if (equipment->GetSlot(slot).ItemType == CResItemSlot::kEmpty && equipment->CanEquip(slot, item, displaced) &&
          displaced.empty()) {
        equipment->AddToSlot(slot, item);
        NotifyEquipment(source, slot);
        NotifySlot(source, slot);
        return;
      }
    }
  }
  AddItem(item);
}

void CRPGData::EquipItem(uint8_t figureIndex, uint16_t equipmentSlot, uint32_t sourceContainer, uint16_t sourceSlot) {
  // Only the avatar and the heroes at positions 0 to 4, from the mouse or the inventory.
  if (figureIndex > 5) return;
  if (sourceContainer != kRPGContainerMouse && sourceContainer != kRPGContainerInventory) return;
  CRPGFigureBase* figure = FindFigure(figureIndex);
  if (!figure) return;
  // A copy, so it still describes the item after its source slot has been emptied or refilled, and
  // its count can be set to 1 before it is worn.
  CResItemSlot item = GetItemSlot(sourceContainer, sourceSlot);
  if (RPGIsEmptyItem(item) || !CanUseItem(figureIndex, item)) return;
  const CRPGEquipment& equipment = figure->GetEquipment();
  // Asking for the second ring slot or for no slot leaves the choice to the equipment, so the item
  // may end up in a slot other than the one requested.
  if (equipmentSlot == CRPGEquipment::kSlotRing2 || equipmentSlot == CRPGEquipment::kNoSlot) {
    equipmentSlot = equipment.GetEquipSlotForItem(item);
  }
  if (equipmentSlot == CRPGEquipment::kNoSlot) return;
  const CResItemSlot previous = equipment.GetSlot(equipmentSlot);
  CRPGEquipment::Displaced displaced;
  if (!equipment.CanEquip(equipmentSlot, item, displaced)) return;

  const uint32_t container = kRPGContainerAvatarEquipment + figureIndex;
  TakeOff(container, displaced);
  CRPGInventoryBase& items = m_inventory.GetItems();
  // True when a single piece lies in the inventory: its slot becomes free and can take the
  // previously worn item directly. From a stack or from the mouse, that item is added to the
  // inventory instead and one piece is removed from the source, so a stack of 5 keeps 4.
  const bool wholeSlot = item.Count == 1 && sourceContainer != kRPGContainerMouse;
  if (!RPGIsEmptyItem(previous)) {
    if (wholeSlot) {
      items.SetSlot(sourceSlot, previous);
      NotifySlot(sourceContainer, sourceSlot);
    } else {
      AddItem(previous);
      RemoveItems(sourceContainer, sourceSlot, 1);
    }
  } else if (wholeSlot) {
    items.RemoveSlot(sourceSlot);
    NotifySlot(sourceContainer, sourceSlot);
  } else {
    RemoveItems(sourceContainer, sourceSlot, 1);
  }
  item.Count = 1;
  if (CRPGEquipment* wearer = FindEquipment(container)) {
    wearer->SetSlot(equipmentSlot, item);
    NotifySlot(container, equipmentSlot);
    NotifyEquipment(container, equipmentSlot);
  }
}

// Takes the whole stack, not one piece, and returns true only if the slot held the usable item. In
// every other case nothing is changed.
bool CRPGData::TakeUsableItem(uint32_t container, uint16_t slot) {
  if (container != kRPGContainerMouse && container != kRPGContainerInventory) return false;
  const CResItemSlot item = GetItemSlot(container, slot);
  if (RPGIsEmptyItem(item) || item.ItemType != CResItemSlot::kMisc || item.ItemID != kUsableMiscItem) return false;
  RemoveItems(container, slot, item.Count);
  return true;
}

int32_t CRPGData::FindEquipmentSlot(uint8_t figure, uint32_t id) const {
  // The equipment containers 11 to 18 follow the figure index.
  const CRPGEquipment* equipment = FindEquipment(kRPGContainerAvatarEquipment + figure);
  if (!equipment) return -1;
  const uint16_t slot = equipment->FindSlotWithBoundId(id);
  // Slot numbers are 16-bit and the result is 32-bit signed, so -1 cannot collide with a real
  // slot. It stands both for a missing figure and for an id that was not found.
  return slot == CRPGInventoryBase::kNoSlot ? -1 : slot;
}
