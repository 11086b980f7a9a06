// What the mission scripts' commands change and ask of the record: items
// given, taken and searched for.

#include <algorithm>

#include "res/ResGenericItemID.h"
#include "res/ResItemSlot.h"
#include "rpg/RPGData.h"

namespace {
constexpr uint32_t kItemKindEquipment = 1;
// Heroes at positions 0 to 4 are searched; the special heroes are not.
constexpr uint16_t kSearchedHeroes = 5;

// Item counts are 16 bits wide: a request for 70000 becomes 65535 instead of wrapping to 4464.
uint16_t ClampCount(uint32_t count) { return static_cast<uint16_t>(std::min<uint32_t>(count, 0xFFFF)); }

// Lowers `rest` by what the container holds of the item; true when nothing is left.
bool Seek(const CRPGInventoryBase* container, uint32_t kind, uint32_t item, uint16_t& rest) {
  // A missing container contributes nothing, and a request already met needs no search.
  if (!container || rest == 0) return rest == 0;
  // Only the lowered rest matters here; the slots found are not used.
  container->FindItemSlots(CResItemSlot(kind, item, CResGenericItemID(), rest), rest);
  return rest == 0;
}
}  // namespace

void CRPGData::GiveItem(uint32_t kind, uint32_t item, const CResGenericItemID& generic, uint16_t count) {
  AddItem(CResItemSlot(kind, item, generic, count));
  NotifyItemReceived(kind, item, count, generic);
}

// Takes from the inventory alone, not from the mouse or worn equipment, and takes what there is
// when fewer are held than asked for.
void CRPGData::TakeItems(uint32_t kind, uint32_t item, uint32_t count) {
  uint16_t rest = ClampCount(count);
  const CResItemSlot wanted(kind, item, CResGenericItemID(), rest);
  const std::vector<uint16_t> slots = m_inventory.GetItems().FindItemSlots(wanted, rest);
  // The search has lowered rest, so the amount to take is read back from the wanted item.
  uint16_t left = wanted.Count;
  for (uint16_t slot : slots) {
    const uint16_t held = m_inventory.GetItems().GetSlot(slot).Count;
    // Taking 5 from stacks of 3 and 4 removes 3, then 2.
    const uint16_t take = std::min(held, left);
    RemoveItems(kRPGContainerInventory, slot, take);
    left = static_cast<uint16_t>(left - take);
  }
}

// The rest carries over from one container to the next, so 2 in the inventory and 1 on the mouse
// satisfy a request for 3. A count of 0 is met at once.
bool CRPGData::HasItems(uint32_t kind, uint32_t item, uint32_t count, bool alsoEquipment, bool alsoHeroes) const {
  uint16_t rest = ClampCount(count);
  if (Seek(&m_inventory.GetItems(), kind, item, rest)) return true;
  if (Seek(&m_inventory.GetMouseInventory(), kind, item, rest)) return true;
  if (alsoEquipment && Seek(FindEquipment(kRPGContainerAvatarEquipment), kind, item, rest)) return true;
  if (alsoHeroes) {
    for (uint16_t position = 0; position < kSearchedHeroes; ++position) {
      if (!HasHero(position)) continue;
      if (Seek(FindEquipment(kRPGContainerAvatarEquipment + 1 + position), kind, item, rest)) return true;
    }
  }
  return rest == 0;
}

bool CRPGData::HasItemEquipped(const std::string& heroTag, uint32_t item) const {
  const uint16_t position = GetHeroPositionByTag(heroTag);
  // A tag no hero bears selects the avatar's equipment.
  const uint32_t container =
      position == kNoPosition ? kRPGContainerAvatarEquipment : kRPGContainerAvatarEquipment + 1 + position;
  uint16_t rest = 1;
  return Seek(FindEquipment(container), kItemKindEquipment, item, rest);
}
