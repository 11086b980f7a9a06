// Portals, travel stones and merchants: nested switching, old records, the
// claim check by distance and fighting, claims kept only in savegames, and
// prices, returns and buy-backs of the merchant.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/aspect/GdAspectFactory.h"
#include "gd/aspect/GdAspectMerchant.h"
#include "gd/aspect/GdAspectPortal.h"
#include "gd/aspect/GdAspectTravelStone.h"
#include "gd/entity/GdObject.h"
#include "gd/entity/GdPlayerBase.h"
#include "content/GdSimHarness.h"
#include "content/GdTestGameData.h"
#include "support/GdTestTradeRecord.h"

namespace {

constexpr uint32_t kHuman = 1;

// Gives the callback a memory stream and returns what it wrote. The size is passed on explicitly
// because the bytes may include zeros, at which a plain character string would end.
template <class Fn>
std::string TradeBytes(Fn&& write) {
  CBaseMemoryStreamOutput out;
  write(out);
  return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

std::string AspectRecord(CGdAspect& aspect, uint32_t mode) {
  return TradeBytes([&](CBaseStreamOutput& out) { aspect.Save(out, mode, nullptr); });
}

// The aspect the record builds on the owner, through the factory.
CGdAspect* LoadAspect(CGdEntity* owner, const std::string& record, uint32_t mode) {
  CBaseMemoryStreamInput in(record.data(), static_cast<uint32_t>(record.size()), false);
  return CGdAspectFactory::CreateFromStream(owner, in, mode, nullptr);
}

// An empty text means that the load succeeded, in which case the new aspect stays with the owner.
std::string LoadError(CGdEntity* owner, const std::string& record, uint32_t mode) {
  try {
    LoadAspect(owner, record, mode);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

class CPortalListener : public CGdObjectListener {
 public:
  void OnPortalEnabled(CGdObject*) override { ++enabled; }
  void OnPortalDisabled(CGdObject*) override { ++disabled; }
  int enabled = 0;
  int disabled = 0;
};

class GdAspectTravelTradeTest : public ::testing::Test {
 protected:
  CGdObject* Object(uint32_t type, float x, float z) {
    return sim.Spawn<CGdObject>(type, CGeoVector3{x, 0, z}, 0.0f);
  }
  // The record is a local that only serves to set the player up, so tests reach the player's own
  // data through Trade().
  CTestPlayer* Player(uint32_t type) {
    CTestTradeRecord record;
    return sim.Spawn<CTestPlayer>(type, &record);
  }
  static CTestTradeRecord& Trade(CTestPlayer* player) { return static_cast<CTestTradeRecord&>(*player->GetRPGData()); }
  // The owner id ties the figure to its player, which the travel stone needs to tell whose avatar
  // or fighter is near.
  CTestFigure* Figure(CTestPlayer* owner, float x, float z) {
    auto* f = sim.Spawn<CTestFigure>(CGeoVector3{x, 0, z});
    f->SetOwnerId(owner->GetId());
    return f;
  }

  // Declared before the harness, so the game data is there when the simulation is built and is
  // still there when it is torn down.
  CTestGameData data;
  CGdSimHarness sim;
};

// Portals count how often they were disabled. Two Disable calls need two Enable calls, and
// listeners hear only the changes between working and not working: the first Disable and the last
// Enable.
TEST_F(GdAspectTravelTradeTest, PortalSwitchesOffAndOnInANestedWay) {
  CGdObject* object = Object(gdtest::kPortalType, 10, 10);
  auto* portal = static_cast<CGdAspectPortal*>(object->GetAspect(kGdAspectTypePortal));
  ASSERT_NE(portal, nullptr);
  CPortalListener heard;
  object->AddListener(&heard, "test");
  // An enable of a working portal changes nothing (it would wrap the counter).
  portal->Enable();
  EXPECT_TRUE(portal->IsEnabled());
  portal->Disable();
  portal->Disable();
  portal->Enable();
  // One Disable is still open (2 - 1 = 1), so the portal stays off and nobody is told.
  EXPECT_FALSE(portal->IsEnabled());
  EXPECT_EQ(heard.disabled, 1);
  EXPECT_EQ(heard.enabled, 0);
  portal->Enable();
  EXPECT_TRUE(portal->IsEnabled());
  EXPECT_EQ(heard.enabled, 1);
  // The object outlives this local listener, so the listener must be removed before it goes out of
  // scope.
  object->RemoveListener(&heard);
}

TEST_F(GdAspectTravelTradeTest, PortalRecordsOfBothVersions) {
  CGdObject* object = Object(gdtest::kPortalType, 10, 10);
  auto* portal = static_cast<CGdAspectPortal*>(object->GetAspect(kGdAspectTypePortal));
  portal->SetTargetMap("map2");
  portal->SetTargetPoint("Gate");
  // Brings the counter to 1, so that the records below hold a value other than the default.
  portal->Disable();
  for (uint32_t mode : {kGdModeMap, kGdModeSavegame}) {
    SCOPED_TRACE(mode);
    const std::string record = AspectRecord(*portal, mode);
    CGdObject* other = Object(gdtest::kObjectType, 12, 12);
    auto* read = static_cast<CGdAspectPortal*>(LoadAspect(other, record, mode));
    ASSERT_NE(read, nullptr);
    // Saving the copy again and comparing bytes covers each stored field without naming them one
    // by one.
    EXPECT_EQ(AspectRecord(*read, mode), record);
  }
  // Version 1 held an enabled flag.
  const std::string v2 = AspectRecord(*portal, kGdModeMap);
  for (uint32_t flag : {0u, 5u}) {
    // Turns a version 2 record into a version 1 one. Byte 2, after the two-byte type, is the
    // version, and the next four bytes hold the disable counter, where version 1 kept its flag.
    std::string v1 = v2;
    v1[2] = 1;
    v1.replace(3, 4, TradeBytes([&](CBaseStreamOutput& out) { StreamWrite<uint32_t>(out, flag); }));
    auto* read = static_cast<CGdAspectPortal*>(LoadAspect(Object(gdtest::kObjectType, 12, 12), v1, kGdModeMap));
    // The meaning is turned round: flag 0 (off) becomes a counter of 1, and any other value, such
    // as 5, becomes 0.
    EXPECT_EQ(read->GetDisableCounter(), flag == 0 ? 1u : 0u);
    EXPECT_EQ(read->GetTargetPoint(), "Gate");
  }
  std::string v3 = v2;
  v3[2] = 3;
  EXPECT_EQ(LoadError(Object(gdtest::kObjectType, 12, 12), v3, kGdModeMap), "CGdAspectPortal: map-file wrong version!");
}

// Claiming needs the avatar of a human player within 14 units, the bound included, and no figure
// of that player fighting nearby. The test moves one figure at a time, so each step changes a
// single condition.
TEST_F(GdAspectTravelTradeTest, AStoneIsClaimedByANearAvatarUnlessItsPlayerFights) {
  CGdObject* object = Object(gdtest::kTravelStoneType, 30, 30);
  auto* stone = static_cast<CGdAspectTravelStone*>(object->GetAspect(kGdAspectTypeTravelStone));
  ASSERT_NE(stone, nullptr);
  stone->SetTargetMap("Valley");
  const float x = object->GetWorldPosition().x, z = object->GetWorldPosition().z;
  CTestPlayer* clan = Player(CGdPlayerBase::kTypeComputer);
  CTestPlayer* human = Player(kHuman);
  // Well within reach, yet a computer player's avatar claims nothing, as the last checks on both
  // trade records show.
  CTestFigure* clanAvatar = Figure(clan, x + 1, z);
  clan->SetAvatarFigure(clanAvatar->GetId());
  // A fighting clan figure holds nobody back.
  auto* clanCombat = new CGdAspectCombat(Figure(clan, x, z + 1));
  clanCombat->SetState(CGdAspectCombat::kStateEngaged);
  // A hundredth beyond the reach, so the first step fails on distance. The fighter at 14 units
  // would prevent the claim as well.
  CTestFigure* avatar = Figure(human, x + 14.01f, z);
  human->SetAvatarFigure(avatar->GetId());
  CTestFigure* fighter = Figure(human, x - 14.0f, z);
  auto* combat = new CGdAspectCombat(fighter);
  combat->SetState(CGdAspectCombat::kStatePursuing);
  sim.Step();
  EXPECT_FALSE(stone->IsClaimed());
  // Now the avatar is near enough, and only the pursuing figure 14 units away on the other side
  // holds the claim back.
  avatar->SetPosition(CGeoVector3{x + 14.0f, 0, z});
  sim.Step();
  EXPECT_FALSE(stone->IsClaimed());
  // The figure goes on pursuing. Moving it to 16 units is enough, so the fight counts only near
  // the stone.
  fighter->SetPosition(CGeoVector3{x - 16.0f, 0, z});
  sim.Step();
  EXPECT_TRUE(stone->IsClaimed());
  // The claim is entered in the player's data under the current map and the stone's target, not
  // just on the stone.
  EXPECT_TRUE(Trade(human).HasTravelStone(sim.World().GetMapName(), "Valley"));
  EXPECT_FALSE(Trade(clan).HasTravelStone(sim.World().GetMapName(), "Valley"));
  // A claimed stone has nothing left to check, so its trigger must be gone from the scheduler.
  EXPECT_TRUE(sim.Scheduler().GetObjectTriggers(stone).empty());

  // Kept in savegames, forgotten by maps.
  for (uint32_t mode : {kGdModeSavegame, kGdModeMap}) {
    auto* read = static_cast<CGdAspectTravelStone*>(
        LoadAspect(Object(gdtest::kObjectType, 12, 12), AspectRecord(*stone, mode), mode));
    EXPECT_EQ(read->IsClaimed(), mode == kGdModeSavegame ? 1u : 0u);
    EXPECT_EQ(read->GetTargetMap(), "Valley");
  }
}

// The comparison ignores letter case: "Valley" clashes with "VALLEY" and becomes "ValleyZ".
// Without this a lookup by name could not tell the two stones apart.
TEST_F(GdAspectTravelTradeTest, StoneNamesInUseGetZAppended) {
  auto* a = static_cast<CGdAspectTravelStone*>(
      Object(gdtest::kTravelStoneType, 10, 10)->GetAspect(kGdAspectTypeTravelStone));
  a->SetTargetMap("VALLEY");
  auto* b = static_cast<CGdAspectTravelStone*>(
      Object(gdtest::kTravelStoneType, 20, 20)->GetAspect(kGdAspectTypeTravelStone));
  b->SetTargetMap("Valley");
  EXPECT_EQ(b->GetTargetMap(), "ValleyZ");
  EXPECT_EQ(CGdObject::FindTravelStoneByName("valleyz")->GetAspect(kGdAspectTypeTravelStone), b);
}

// --- merchant ----------------------------------------------------------------------

CResItemSlot Goods(uint16_t count, uint32_t id = gdtest::kTradeItem) {
  return CResItemSlot(CResItemSlot::kMisc, id, CResGenericItemID(), count);
}

class GdAspectMerchantTest : public GdAspectTravelTradeTest {
 protected:
  // Writes the map form by hand, so that tests can feed in factors and switches freely: type,
  // version 1, enabled, price factor, number of stock entries, then the entries.
  static std::string MerchantRecord(float factor, std::initializer_list<CResItemSlot> stock, uint32_t enabled = 1) {
    return TradeBytes([&](CBaseStreamOutput& out) {
      StreamWrite<uint16_t>(out, kGdAspectTypeMerchant);
      StreamWrite<uint8_t>(out, 1);
      StreamWrite<uint32_t>(out, enabled);
      StreamWrite<float>(out, factor);
      StreamWrite<uint16_t>(out, static_cast<uint16_t>(stock.size()));
      for (const CResItemSlot& s : stock) s.Save(out);
    });
  }
  // Goes through the factory like a real map load and puts each merchant on a figure of its own,
  // so several can exist in one test.
  CGdAspectMerchant* Merchant(float factor, std::initializer_list<CResItemSlot> stock, uint32_t enabled = 1) {
    return static_cast<CGdAspectMerchant*>(
        LoadAspect(sim.Spawn<CTestFigure>(CGeoVector3{5, 0, 5}), MerchantRecord(factor, stock, enabled), kGdModeMap));
  }
};

// A piece is worth 10, so three at 1.5 cost 45. Three at 0.9 cost 26: 0.9f is slightly below 0.9,
// which gives 26.9999993 in double and is cut down. In float the product would round to 27.
TEST_F(GdAspectMerchantTest, PricesTruncateTheDoubleProduct) {
  CTestPlayer* player = Player(kHuman);
  struct SCase {
    float factor;
    uint16_t count;
    uint32_t cost;
  } cases[] = {{1.5f, 3, 45}, {0.9f, 3, 26}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.factor);
    CGdAspectMerchant* merchant = Merchant(c.factor, {Goods(5)});
    Trade(player).coins = 100;
    // The target place is occupied before the purchase, so the cheap item has to be handed back,
    // which the record counts in returned.
    Trade(player).SetItem(1, 0, Goods(1, gdtest::kTradeItemCheap));
    merchant->BuyItem(player->GetId(), 0, c.count, 1);
    EXPECT_EQ(Trade(player).coins, 100 - c.cost);
    EXPECT_EQ(Trade(player).GetItemSlot(1, 0).Count, c.count);
    EXPECT_EQ(Trade(player).returned, 1);
    EXPECT_EQ(Trade(player).mouseOrigin.first, 0u);
    // A partial purchase takes the whole entry.
    EXPECT_TRUE(merchant->GetGoods(player->GetId(), 1).empty());
    // The player is shared by both cases, so the counter has to start from 0 again.
    Trade(player).returned = 0;
  }
  // Never more pieces than the stack holds, and products that would wrap in
  // 32 bits are priced in full.
  CGdAspectMerchant* merchant = Merchant(1.0f, {Goods(2)});
  Trade(player).coins = 1000;
  // Asks for 60000 pieces of a stack of 2. The count is cut to 2 before pricing, so 20 coins are
  // paid.
  merchant->BuyItem(player->GetId(), 0, 60000, 1);
  EXPECT_EQ(Trade(player).GetItemSlot(1, 0).Count, 2);
  EXPECT_EQ(Trade(player).coins, 980u);
  EXPECT_EQ(merchant->BuyPrice(Goods(1), 0xFFFF) , 655350u);
}

// Buying multiplies by the factor and selling divides by it: a factor from a
// map or savegame outside a hundredth to a hundredfold ends the load (a tiny
// one made buying free and one sale pay the coin cap, a huge one the other
// way round), and prices at the bounds never wrap round the coin count.
TEST_F(GdAspectMerchantTest, AFactorOutsideTheSaneRangeIsRefused) {
  using L = std::numeric_limits<float>;
  // The two nextafter values are the closest floats outside the bounds, so they fail if the check
  // is even one step too generous.
  for (const float factor : {-1.5f, 0.0f, -0.0f, L::quiet_NaN(), L::infinity(), -L::infinity(), L::denorm_min(), 1e-30f,
                             std::nextafter(0.01f, 0.0f), std::nextafter(100.0f, 1000.0f), 1e30f, L::max()}) {
    SCOPED_TRACE(factor);
    for (const uint32_t mode : {kGdModeMap, kGdModeSavegame}) {
      CTestFigure* owner = sim.Spawn<CTestFigure>(CGeoVector3{5, 0, 5});
      std::string record = MerchantRecord(factor, {Goods(5)});
      if (mode == kGdModeSavegame) {
        // The savegame form of the same merchant, with the factor patched in.
        CGdAspectMerchant* valid = Merchant(1.0f, {Goods(5)});
        record = AspectRecord(*valid, kGdModeSavegame);
        const std::string one = TradeBytes([](CBaseStreamOutput& out) { StreamWrite<float>(out, 1.0f); });
        const std::string bad = TradeBytes([&](CBaseStreamOutput& out) { StreamWrite<float>(out, factor); });
        // Searches from the end for the four bytes of 1.0f and overwrites them in place, so the
        // length and the rest of the savegame stay valid.
        const size_t at = record.rfind(one);
        ASSERT_NE(at, std::string::npos);
        record.replace(at, one.size(), bad);
      }
      const std::string error = LoadError(owner, record, mode);
      EXPECT_NE(error.find("invalid price factor"), std::string::npos);
      // The factor as it reads, however small, and with the digits that tell
      // a value next to a bound from the bound: the text reads back as it.
      if (factor == 1e-30f) {
        EXPECT_NE(error.find("(Factor: 1e-30)"), std::string::npos) << error;
      }
      if (factor == -1.5f) {
        EXPECT_NE(error.find("(Factor: -1.5)"), std::string::npos) << error;
      }
      const size_t at = error.find("(Factor: ");
      ASSERT_NE(at, std::string::npos) << error;
      // Cuts out the number alone: 9 characters of "(Factor: " in front and the closing bracket
      // behind. For "(Factor: -1.5)" that leaves 14 - 10 = 4 characters, "-1.5".
      const std::string shown = error.substr(at + 9, error.size() - at - 10);
      // NaN is not equal even to itself, so here the text is compared instead of the value.
      if (std::isnan(factor)) {
        EXPECT_EQ(shown.find("nan"), 0u) << error;
      } else {
        EXPECT_EQ(std::strtof(shown.c_str(), nullptr), factor) << error;
      }
      // The failed load must not leave a merchant on the figure.
      EXPECT_EQ(owner->GetAspect(kGdAspectTypeMerchant), nullptr);
    }
  }
  // The bounds themselves load and price in proportion (a piece's value is
  // 10, its trade price 7).
  CTestPlayer* player = Player(kHuman);
  CGdAspectMerchant* cheap = Merchant(0.01f, {Goods(5)});
  // 7 * 3 / 0.01 = 2100, the selling price at the lowest factor allowed.
  EXPECT_EQ(cheap->SellPrice(Goods(1), 3), 2100u);
  CGdAspectMerchant* dear = Merchant(100.0f, {Goods(5)});
  // 10 * 65535 * 100 = 65535000, the largest count at the highest factor, which still fits into 32
  // bits.
  EXPECT_EQ(dear->BuyPrice(Goods(1), 0xFFFF), 65535000u);
  EXPECT_EQ(dear->SellPrice(Goods(1), 300), 21u);
  Trade(player).coins = 1000;
  // Three pieces cost 10 * 100 * 3 = 3000 coins and the player has 1000, so the purchase is
  // refused.
  dear->BuyItem(player->GetId(), 0, 3, 1);
  EXPECT_EQ(Trade(player).coins, 1000u);
}

// The last argument of BuyItem and GetGoods picks the list: 1 is the merchant's stock, 0 what this
// player sold and may buy back. At a factor of 1.5 a piece costs 15 to buy, and two sell for 7 * 2
// / 1.5 = 9.33, cut to 9.
TEST_F(GdAspectMerchantTest, SalesReturnsAndBuyBacks) {
  CTestPlayer* player = Player(kHuman);
  CTestTradeRecord& rpg = Trade(player);
  CGdAspectMerchant* merchant = Merchant(1.5f, {Goods(4)});
  const uint32_t id = player->GetId();
  // Sold at the selling price, then bought back for the same.
  rpg.SetItem(2, 0, Goods(2, gdtest::kTradeItemCheap));
  rpg.SetItem(2, 1, Goods(2));
  // Sells from the second place. The cheap item in the first would bring a different sum if the
  // wrong place were used.
  merchant->SellItem(id, 2, 1, 2);
  EXPECT_EQ(rpg.coins, 9u);
  ASSERT_EQ(merchant->GetGoods(id, 0).size(), 1u);
  merchant->BuyItem(id, 0, 2, 0);
  EXPECT_EQ(rpg.coins, 0u);
  EXPECT_TRUE(merchant->GetGoods(id, 0).empty());
  EXPECT_EQ(merchant->GetGoods(id, 1).size(), 1u);

  // Bought 4 (60 coins), two returned at the buying price twice, then a normal sale.
  rpg.coins = 60;
  rpg.slots.clear();
  merchant->BuyItem(id, 0, 4, 1);
  EXPECT_EQ(rpg.coins, 0u);
  rpg.SetItem(2, 0, Goods(6));
  // Pieces bought in this trade can be returned at the full 15 each, so two bring 30. They do not
  // enter the buy-back list.
  merchant->SellItem(id, 2, 0, 2);
  EXPECT_EQ(rpg.coins, 30u);
  merchant->SellItem(id, 2, 0, 2);
  EXPECT_EQ(rpg.coins, 60u);
  EXPECT_TRUE(merchant->GetGoods(id, 0).empty());
  // All four bought pieces have been returned by now, so the last two of the six count as an
  // ordinary sale for 9 coins and can be bought back.
  merchant->SellItem(id, 2, 0, 2);
  EXPECT_EQ(rpg.coins, 69u);
  EXPECT_EQ(merchant->GetGoods(id, 0).size(), 1u);
  // More than the slot holds: nothing.
  merchant->SellItem(id, 2, 0, 1);
  EXPECT_EQ(rpg.coins, 69u);

  // A load forgets what may be bought back.
  const std::string record = AspectRecord(*merchant, kGdModeSavegame);
  auto* read = static_cast<CGdAspectMerchant*>(
      LoadAspect(sim.Spawn<CTestFigure>(CGeoVector3{6, 0, 6}), record, kGdModeSavegame));
  EXPECT_TRUE(read->GetGoods(id, 0).empty());
  // The merchant still had an entry to buy back when it was saved. The copy has none and yet saves
  // to the same bytes, so the list is not part of the record.
  EXPECT_EQ(AspectRecord(*read, kGdModeSavegame), record);
  // Ending the trade drops the player's buy-back list, just as a load does.
  merchant->EndTrade(id);
  EXPECT_TRUE(merchant->GetGoods(id, 0).empty());
}

TEST_F(GdAspectMerchantTest, ADisabledOrUnpaidTradeChangesNothing) {
  CTestPlayer* player = Player(kHuman);
  CTestTradeRecord& rpg = Trade(player);
  rpg.coins = 100;
  rpg.SetItem(2, 0, Goods(2));
  CGdAspectMerchant* closed = Merchant(1.0f, {Goods(1)}, 0);
  closed->BuyItem(player->GetId(), 0, 1, 1);
  closed->SellItem(player->GetId(), 2, 0, 1);
  EXPECT_EQ(rpg.coins, 100u);
  // The stock is the same for everyone, so it can be asked for with player id 0.
  EXPECT_EQ(closed->GetGoods(0, 1).size(), 1u);
  // A piece costs 10 * 20 = 200 coins here, twice what the player has.
  CGdAspectMerchant* dear = Merchant(20.0f, {Goods(1)});
  dear->BuyItem(player->GetId(), 0, 1, 1);
  // The stock has entry 0 only, and the next call names a player id other than the buyer's. Both
  // must be passed over without touching coins or stock.
  dear->BuyItem(player->GetId(), 3, 1, 1);
  dear->BuyItem(player->GetId() + 100, 0, 1, 1);
  EXPECT_EQ(rpg.coins, 100u);
  EXPECT_EQ(dear->GetGoods(0, 1).size(), 1u);
}
}  // namespace
