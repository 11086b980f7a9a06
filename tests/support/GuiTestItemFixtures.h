#pragma once
// Items for the item dialogs' tests, laid over the game-data records of the
// running-game tests (as the first add-on's data, so that every record of
// the base stays): equipment of every type, a set of three, generic items,
// the miscellaneous item 422, a not-for-sale item, skills to require, and
// the interface texts the item tooltips print. While a CGuiTestItemData
// lives the game-data database holds them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "res/ResItemSlot.h"

class CTestTempFolder;

namespace guiitems {

// Skills the items ask for; the avatar of the running game knows none.
inline constexpr uint32_t kSkillBlade = 7100;  // "Blade"
inline constexpr uint32_t kSkillBow = 7101;    // "Archery"
// Set 70 "Guard": the sword, the shield and the helmet. Bonuses: armour +3
// from 1 member, health +5 from 2, mana +7 from 3, spell 7200 from 3,
// ability 7300 from 2.
inline constexpr uint32_t kItemSet = 70;
inline constexpr uint32_t kSetSword = 7001;   // one-handed, level 0, melee 12-12, fire 3-3
inline constexpr uint32_t kSetShield = 7002;  // shield, armour 4
inline constexpr uint32_t kSetHelmet = 7003;  // head
inline constexpr uint32_t kRing = 7004;       // ring, mana 2
inline constexpr uint32_t kHighAxe = 7005;    // two-handed, level 30: no figure of the tests can use it
inline constexpr uint32_t kBow = 7006;        // ranged 10-14, fire 2-5, range 2-20; needs Blade or Archery
inline constexpr uint32_t kTypeless = 7007;   // type 0, level 0
inline constexpr uint32_t kPlainSword = 7008;  // one-handed, needs Blade and Archery
inline constexpr uint32_t kArmour = 7009;      // armour
inline constexpr uint32_t kExtinctItem = 422;  // miscellaneous
inline constexpr uint32_t kKeepsake = 7010;    // miscellaneous, flag 1: not for sale
inline constexpr uint32_t kPotion = 7011;      // miscellaneous, value 10
// Generic: base 7020 (one-handed, "Blade"), prefix 7021 ("Sharp"), suffix 7022 ("of Embers").
inline constexpr uint32_t kGenericBase = 7020;
inline constexpr uint32_t kGenericPrefix = 7021;
inline constexpr uint32_t kGenericSuffix = 7022;

inline CResItemSlot Equipment(uint32_t id, uint16_t count = 1) { return CResItemSlot(1, id, {}, count); }
inline CResItemSlot Misc(uint32_t id, uint16_t count = 1) { return CResItemSlot(3, id, {}, count); }
inline CResItemSlot Generic(uint16_t level = 1) {
  return CResItemSlot(2, 0, CResGenericItemID(kGenericBase, kGenericPrefix, kGenericSuffix, level), 1);
}

// A merchant's stock of n entries: potions whose count is the entry's index
// + 1 (at most 20), every fifth a ring.
std::vector<CResItemSlot> MerchantStock(size_t n);
// The map record of a merchant aspect with that price factor and stock.
std::string MerchantRecord(float factor, const std::vector<CResItemSlot>& stock);

}  // namespace guiitems

class CGuiTestItemData {
 public:
  CGuiTestItemData();
  ~CGuiTestItemData();
  CGuiTestItemData(const CGuiTestItemData&) = delete;
  CGuiTestItemData& operator=(const CGuiTestItemData&) = delete;

 private:
  std::unique_ptr<CTestTempFolder> m_folder;
};
