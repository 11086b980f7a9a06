#pragma once
// What trading, looting, travel stones, mounts, the avatar's behaviour and
// the player-kit handling ask of a player's role-playing record. The role-playing subsystem implements it beside
// IGdRPGRecord; the core reaches it with GdRPGInteraction.

#include <cstdint>
#include <string>

class CGdPlayerBase;
class CResItemSlot;
class IGdRPGRecord;

class IGdRPGInteraction {
 public:
  static constexpr uint32_t kContainerMouse = 1;

  virtual ~IGdRPGInteraction() = default;

  virtual uint32_t GetCoins() const = 0;
  virtual uint32_t AddCoins(uint32_t n) = 0;
  // Never below 0.
  virtual void TakeCoins(uint32_t n) = 0;
  // A copy of the slot; empty for unknown containers and slots.
  virtual CResItemSlot GetItemSlot(uint32_t container, uint16_t slot) const = 0;
  // Into the inventory; false when there is no room.
  virtual bool AddItem(const CResItemSlot& item) = 0;
  virtual void RemoveItems(uint32_t container, uint16_t slot, uint16_t count) = 0;
  virtual void SetItem(uint32_t container, uint16_t slot, const CResItemSlot& item) = 0;
  // Puts an item the mouse holds back where it came from; nothing when it
  // holds none.
  virtual void ReturnHeldItem() = 0;
  // Empties the mouse (closing the inventory drops what it holds).
  virtual void ClearMouseInventory() = 0;
  // The item on the mouse came from nowhere (a purchase).
  virtual void ClearMouseOrigin() = 0;
  // An entry of the same map and stone is not added twice.
  virtual void AddTravelStone(const std::string& map, const std::string& stone, const std::string& uiTag,
                              const std::string& uiTagHeader, uint32_t step) = 0;
  virtual bool HasTravelStone(const std::string& map, const std::string& stone) const = 0;
  // Leaves a mount; nothing when not mounted.
  virtual void Dismount() = 0;
  // The avatar's fighting behaviour in the third-person view (its attack
  // mode there: 1 as in the isometric view, 2 no pursuit, 3 limited).
  virtual void SetAvatarBehaviour(uint8_t option) = 0;
  // The name of the kit a leaving party's entities are parked in: the one a
  // party of this avatar takes over when it comes back to the map.
  virtual std::string GetPlayerKitName() const = 0;
};

// The interaction part of the player's record, or null.
IGdRPGInteraction* GdRPGInteraction(const CGdPlayerBase* player);
