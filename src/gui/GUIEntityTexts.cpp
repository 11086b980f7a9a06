#include "gui/GUIEntityTexts.h"

#include <array>

#include "gd/entity/GdPlayerBase.h"
#include "gui/GUILocalization.h"
#include "res/GtAttack.h"
#include "res/ResLocaString.h"
#include "res/ResMain.h"

namespace {
const CGtAttack* FirstRod(const std::vector<CGtAttack>& attacks) {
  for (const CGtAttack& a : attacks) {
    if (a.RodSpell != 0) return &a;
  }
  return nullptr;
}
const CGtAttack* FirstProc(const std::vector<CGtAttack>& attacks) {
  for (const CGtAttack& a : attacks) {
    if (a.ProcSpell != 0) return &a;
  }
  return nullptr;
}

template <size_t N>
std::u16string FromTable(const std::array<const char*, N>& tags, uint32_t value) {
  if (value == 0 || value > N) return {};
  return GetLocalizedText(tags[value - 1]);
}
}  // namespace

std::u16string GetDamageTypeName(uint32_t damageType) {
  static constexpr std::array<const char*, 8> kTags = {
      "DmgTypePhysical", "DmgTypeMental", "DmgTypePhysicalStrikeThrough", "DmgTypeFire",
      "DmgTypeIce",      "DmgTypeUndead", "DmgTypeBlack",                 "DmgTypeBlood"};
  return FromTable(kTags, damageType);
}

std::u16string GetItemTypeName(uint32_t itemType) {
  static constexpr std::array<const char*, 10> kTags = {
      "ItemTypeHead", "ItemTypeNeck",   "ItemTypeRing",   "ItemTypeArmor",  "ItemType1HS",
      "ItemType2HS",  "ItemTypeRanged", "ItemTypeShield", "ItemType1HSDW", "ItemTypeRod"};
  return FromTable(kTags, itemType);
}

std::u16string GetResourceName(uint32_t resourceKind) {
  const char* tag = resourceKind == 1 ? "ResStone" : resourceKind == 4 ? "ResSilver" : resourceKind == 5 ? "ResVerdin"
                                                                                                          : nullptr;
  if (tag == nullptr) return {};
  const CResMain* data = CResMain::Instance();
  // A missing record gives no text (the lookup would assert).
  return data != nullptr && data->StringExistsUI(tag) ? data->StringGetUI(tag).GetText() : std::u16string();
}

uint32_t GetWorkerCountColour(uint32_t workers) {
  if (workers < 20) return 0xFF00FF00;
  if (workers < 40) return 0xFFFFFFFF;
  if (workers < 50) return 0xFFFFFF00;
  if (workers < 60) return 0xFFFF7800;
  return 0xFFFF6400;
}

uint32_t GetWorkerCountColour(const CGdPlayerBase& player) {
  return GetWorkerCountColour(uint32_t(player.GetWorkerCount()) + player.GetWorkerCountQueue());
}

uint32_t IsNotInIdSet(uint32_t id, const std::set<uint32_t>& ids) { return ids.count(id) == 0 ? 1 : 0; }

uint32_t GetFirstRodSpell(const std::vector<CGtAttack>& attacks) {
  const CGtAttack* a = FirstRod(attacks);
  return a ? a->RodSpell : 0;
}
float GetFirstRodSpellPower(const std::vector<CGtAttack>& attacks) {
  const CGtAttack* a = FirstRod(attacks);
  return a ? a->RodSpellPower : 0.0f;
}
uint32_t GetFirstProcSpell(const std::vector<CGtAttack>& attacks) {
  const CGtAttack* a = FirstProc(attacks);
  return a ? a->ProcSpell : 0;
}
float GetFirstProcSpellPowerFactor(const std::vector<CGtAttack>& attacks) {
  const CGtAttack* a = FirstProc(attacks);
  return a ? a->ProcSpellPowerFactor : 0.0f;
}
uint16_t GetFirstProcChance(const std::vector<CGtAttack>& attacks) {
  const CGtAttack* a = FirstProc(attacks);
  return a ? a->ProcChance : 0;
}
