#pragma once
// A trader (aspect type 24), as a rule an NPC figure: a stock of items and a
// price factor that multiplies buying and divides selling prices. Per player
// it remembers, while the game runs only, the stack bought last (which may
// be returned at its price) and the stacks sold here (which may be bought
// back); neither is stored, so a load forgets them.

#include <cstdint>
#include <map>
#include <vector>

#include "gd/aspect/GdAspect.h"
#include "res/ResItemSlot.h"

class CGdAspectMerchant : public CGdAspect {
 public:
  static constexpr uint8_t kVersion = 1;
  // The price factors a record may hold; any other ends the load.
  static constexpr float kMinPriceFactor = 0.01f;
  static constexpr float kMaxPriceFactor = 100.0f;

  // Both modes: u8 version 1, u32 Enabled, float PriceFactor, u16 n and n
  // item slots; another version, or a factor outside the range above,
  // throws std::runtime_error.
  CGdAspectMerchant(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);

  int Trigger(uint32_t /*reason*/) override { return 1; }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  void Dump(CBaseStreamTextOutput& out) override;

  uint32_t IsEnabled() const { return m_enabled; }
  void SetEnabled(uint32_t enabled) { m_enabled = enabled; }
  float GetPriceFactor() const { return m_priceFactor; }
  // The stock (fromStock not 0) or the player's sold stacks.
  std::vector<CResItemSlot> GetGoods(uint32_t player, uint32_t fromStock) const;
  // Puts n pieces of the stock entry (the whole entry leaves the stock), or
  // of a sold stack, on the player's mouse against coins. Anything missing,
  // unpaid or a disabled merchant: no effect.
  void BuyItem(uint32_t player, uint16_t index, uint16_t count, uint32_t fromStock);
  // Takes n pieces of a party slot against coins; a return of the stack
  // bought last pays its buying price.
  void SellItem(uint32_t player, uint32_t container, uint32_t slot, uint16_t count);
  // Forgets both memories of the player.
  void EndTrade(uint32_t player);

  // Prices of n pieces, truncated (64-bit products).
  uint32_t BuyPrice(const CResItemSlot& item, uint32_t count) const;
  uint32_t SellPrice(const CResItemSlot& item, uint32_t count) const;

 private:
  uint32_t m_enabled = 1;
  float m_priceFactor = 1.0f;
  std::vector<CResItemSlot> m_stock;
  std::map<uint32_t, CResItemSlot> m_lastBought;
  std::map<uint32_t, std::vector<CResItemSlot>> m_sold;
};
