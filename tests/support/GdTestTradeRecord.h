/*
 * Keeps a player's trading state in plain public fields, which a test can set up and read directly
 * while the interface methods work on the same data. The slot map is sparse: a slot without an
 * entry reads as a default item, which AddItem and ReturnHeldItem treat as empty. Item changes go
 * through that map, the mouse slot included.
 */
#pragma once
// A test role-playing record that also trades: coins, item slots by
// (container, slot), a mouse slot (container 1, slot 0) with its origin,
// travel stones, a mount, the avatar's behaviour and a kit name. Items added
// go to the first free slot of container 2 below `inventorySize`.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "gd/entity/GdRPGInteraction.h"
#include "res/ResItemSlot.h"
#include "content/GdTestEntities.h"

class CTestTradeRecord : public CTestRPGRecord, public IGdRPGInteraction {
 public:
  std::unique_ptr<IGdRPGRecord> Clone() const override {
    auto copy = std::make_unique<CTestTradeRecord>(*this);
    // The copy takes over all data but no listeners, so those of the original are not attached to
    // the clone as well.
    copy->listeners.clear();
    return copy;
  }
  uint32_t GetCoins() const override { return coins; }
  uint32_t AddCoins(uint32_t n) override {
    coins += n;
    return n;
  }
  // Stops at zero instead of wrapping round: taking 8 from 5 coins leaves 0, taking 5 from 8
  // leaves 3.
  void TakeCoins(uint32_t n) override { coins = n < coins ? coins - n : 0; }
  CResItemSlot GetItemSlot(uint32_t container, uint16_t slot) const override {
    const auto it = slots.find({container, slot});
    return it == slots.end() ? CResItemSlot() : it->second;
  }
  // Never stacks: an item takes a slot of its own even if the same type is already held. When all
  // slots below inventorySize are taken, nothing changes and the result is false.
  bool AddItem(const CResItemSlot& item) override {
    for (uint16_t s = 0; s < inventorySize; ++s) {
      if (GetItemSlot(2, s).ItemType == CResItemSlot::kEmpty) {
        slots[{2, s}] = item;
        return true;
      }
    }
    return false;
  }
  void RemoveItems(uint32_t container, uint16_t slot, uint16_t count) override {
    CResItemSlot& s = slots[{container, slot}];
    // Taking 5 from a stack of 3 gives 0 rather than a wrapped count. An emptied slot is cleared
    // but keeps its entry in the map.
    s.Count = static_cast<uint16_t>(count < s.Count ? s.Count - count : 0);
    if (s.Count == 0) s.Clear();
  }
  void SetItem(uint32_t container, uint16_t slot, const CResItemSlot& item) override { slots[{container, slot}] = item; }
  void ReturnHeldItem() override {
    const CResItemSlot held = GetItemSlot(kContainerMouse, 0);
    if (held.ItemType == CResItemSlot::kEmpty) return;
    // Counts only the calls that found an item on the mouse.
    ++returned;
    slots.erase({kContainerMouse, 0});
    AddItem(held);
  }
  void ClearMouseOrigin() override { mouseOrigin = {0, 0}; }
  void ClearMouseInventory() override { slots.erase({kContainerMouse, 0}); }
  void AddTravelStone(const std::string& map, const std::string& stone, const std::string& uiTag,
                      const std::string& uiTagHeader, uint32_t step) override {
    // The first entry for a map and stone stays, so adding the pair again changes neither its tags
    // nor its step.
    if (!HasTravelStone(map, stone)) stones[{map, stone}] = std::make_tuple(uiTag, uiTagHeader, step);
  }
  bool HasTravelStone(const std::string& map, const std::string& stone) const override {
    return stones.count({map, stone}) != 0;
  }
  void Dismount() override { mounted = 0; }
  void SetAvatarBehaviour(uint8_t option) override { behaviour = option; }
  std::string GetPlayerKitName() const override { return kitName; }

  uint32_t coins = 0;
  uint16_t inventorySize = 8;
  std::map<std::pair<uint32_t, uint16_t>, CResItemSlot> slots;
  // Starts at a value other than {0, 0}, so a call of ClearMouseOrigin shows.
  std::pair<uint32_t, uint16_t> mouseOrigin{2, 3};
  int returned = 0;
  std::map<std::pair<std::string, std::string>, std::tuple<std::string, std::string, uint32_t>> stones;
  uint32_t mounted = 0;
  uint8_t behaviour = 0;
  std::string kitName = "gd_Test";
};
