#include "gd/aspect/GdAspectMerchant.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

#include "base/BaseStream.h"
#include "gd/core/GdDump.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdRPGInteraction.h"

namespace {
// The item records' buying value of a piece is its value, the selling value
// its trade price.
uint32_t BuyValue(const CResItemSlot& item) { return item.GetValue(); }
uint32_t SellValue(const CResItemSlot& item) { return item.GetTradePrice(); }

bool SameItem(const CResItemSlot& a, const CResItemSlot& b) {
  return a.ItemType == b.ItemType && a.ItemID == b.ItemID && a.GenericItem == b.GenericItem;
}

bool HoldsItem(const CResItemSlot& s) { return s.ItemType != CResItemSlot::kEmpty && s.Count != 0; }

// 64-bit products: a u32 value times a count would wrap. The factor is
// checked at load, so a price is never negative; the clamps keep any
// product inside the coin count's range.
uint32_t Truncated(double price) {
  if (!(price > 0.0)) return 0;
  return price >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(std::trunc(price));
}
}  // namespace

CGdAspectMerchant::CGdAspectMerchant(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode,
                                     CGdListenerLoadSaveLoad* load)
    : CGdAspect(owner, kGdAspectTypeMerchant, in, mode, load) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != kVersion) GdThrowUnhandledVersion("CGdAspectMerchant::CGdAspectMerchant", version, kVersion);
  m_enabled = StreamRead<uint32_t>(in);
  m_priceFactor = StreamRead<float>(in);
  // Buying multiplies by the factor and selling divides by it. A trader asks
  // at most a hundredfold of an item's value and at least a hundredth of it:
  // far outside that, buying costs 0 while one sale pays the coin cap (or
  // the other way round), and NaN or a sign would make a price meaningless.
  if (!(m_priceFactor >= kMinPriceFactor && m_priceFactor <= kMaxPriceFactor)) {
    // The shortest text that reads back as this float: six digits would show
    // the value next to a bound as the bound itself, and a fixed six decimals
    // 1e-30 as 0.000000.
    char factor[64];
    const std::to_chars_result printed = std::to_chars(factor, factor + sizeof factor, m_priceFactor);
    throw std::runtime_error(std::string("CGdAspectMerchant::CGdAspectMerchant: invalid price factor! (Factor: ") +
                             std::string(factor, printed.ptr) + ")");
  }
  const uint16_t count = StreamRead<uint16_t>(in);
  // The smallest item slot record: version, type, id, the generic id, count.
  StreamCheckRemaining(in, uint64_t(count) * 8);
  m_stock.reserve(count);
  for (uint16_t i = 0; i < count; ++i) m_stock.emplace_back(in);
}

void CGdAspectMerchant::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdAspect::Save(out, mode, save);
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<uint32_t>(out, m_enabled);
  StreamWrite<float>(out, m_priceFactor);
  StreamWrite<uint16_t>(out, static_cast<uint16_t>(m_stock.size()));
  for (const CResItemSlot& item : m_stock) item.Save(out);
}

void CGdAspectMerchant::WriteCrc(CBaseStreamOutput& out) {
  CGdAspect::WriteCrc(out);
  StreamWrite<uint8_t>(out, static_cast<uint8_t>(kGdAspectTypeMerchant));
  StreamWrite<uint32_t>(out, m_enabled);
  StreamWrite<float>(out, m_priceFactor);
}

void CGdAspectMerchant::Dump(CBaseStreamTextOutput& out) {
  const uint32_t crc = ComputeCrc();
  out.Write("# AspectMerchant #\n");
  GdDumpLine(out, "Crc", crc);
  CGdAspect::Dump(out);
  GdDumpLine(out, "Enabled", m_enabled);
  GdDumpLine(out, "PriceFactor", m_priceFactor);
  out.Write("# \\AspectMerchant #\n");
}

uint32_t CGdAspectMerchant::BuyPrice(const CResItemSlot& item, uint32_t count) const {
  return Truncated(static_cast<double>(uint64_t(BuyValue(item)) * count) * static_cast<double>(m_priceFactor));
}

uint32_t CGdAspectMerchant::SellPrice(const CResItemSlot& item, uint32_t count) const {
  return Truncated(static_cast<double>(uint64_t(SellValue(item)) * count) / static_cast<double>(m_priceFactor));
}

std::vector<CResItemSlot> CGdAspectMerchant::GetGoods(uint32_t player, uint32_t fromStock) const {
  if (fromStock) return m_stock;
  const auto it = m_sold.find(player);
  return it == m_sold.end() ? std::vector<CResItemSlot>() : it->second;
}

void CGdAspectMerchant::BuyItem(uint32_t playerId, uint16_t index, uint16_t count, uint32_t fromStock) {
  CGdPlayerBase* player = CGdPlayerBase::GetPlayerById(playerId);
  IGdRPGInteraction* rpg = GdRPGInteraction(player);
  if (!m_enabled || !rpg || count == 0) return;
  std::vector<CResItemSlot>* source = &m_stock;
  if (!fromStock) {
    const auto sold = m_sold.find(playerId);
    if (sold == m_sold.end()) return;
    source = &sold->second;
  }
  if (index >= source->size()) return;
  CResItemSlot& stack = (*source)[index];
  // Never more pieces than the stack holds.
  const uint16_t n = std::min(count, stack.Count);
  if (n == 0) return;
  const uint32_t cost = fromStock ? BuyPrice(stack, n) : SellPrice(stack, n);
  if (rpg->GetCoins() < cost) return;
  CResItemSlot item = stack;
  item.Count = n;
  rpg->ReturnHeldItem();
  rpg->SetItem(IGdRPGInteraction::kContainerMouse, 0, item);
  if (fromStock) rpg->ClearMouseOrigin();
  rpg->TakeCoins(cost);
  if (fromStock) {
    // A partial purchase still takes the whole entry.
    m_stock.erase(m_stock.begin() + index);
    m_lastBought[playerId] = item;
  } else {
    stack.Count = static_cast<uint16_t>(stack.Count - n);
    if (stack.Count == 0) source->erase(source->begin() + index);
  }
  player->NotifyMerchantStockChanged(GetOwnerRef().id);
}

void CGdAspectMerchant::SellItem(uint32_t playerId, uint32_t container, uint32_t slot, uint16_t count) {
  CGdPlayerBase* player = CGdPlayerBase::GetPlayerById(playerId);
  IGdRPGInteraction* rpg = GdRPGInteraction(player);
  if (!m_enabled || !rpg || count == 0 || slot > 0xFFFF) return;
  const CResItemSlot sold = rpg->GetItemSlot(container, static_cast<uint16_t>(slot));
  if (!HoldsItem(sold) || sold.Count < count) return;
  rpg->RemoveItems(container, static_cast<uint16_t>(slot), count);
  uint32_t revenue = 0;
  const auto last = m_lastBought.find(playerId);
  if (last != m_lastBought.end() && HoldsItem(last->second) && SameItem(sold, last->second)) {
    // A return pays the buying price, and only for what was bought.
    CResItemSlot& bought = last->second;
    const uint16_t returned = std::min(count, bought.Count);
    revenue = BuyPrice(bought, returned);
    if (count > returned) revenue += BuyPrice(bought, uint32_t(count - returned));
    bought.Count = static_cast<uint16_t>(bought.Count - returned);
    if (bought.Count == 0) bought.Clear();
  } else {
    revenue = SellPrice(sold, count);
    CResItemSlot stack = sold;
    stack.Count = count;
    m_sold[playerId].push_back(stack);
  }
  rpg->AddCoins(revenue);
  player->NotifyMerchantStockChanged(GetOwnerRef().id);
}

void CGdAspectMerchant::EndTrade(uint32_t player) {
  m_lastBought.erase(player);
  m_sold.erase(player);
}
