/*
 * Turns type numbers, unit ids, buildings and entity references into the localized words shown by
 * the interface. A label starts at GetEntityLabelText, which resolves the reference through the
 * registry and passes a figure on to GetEntityDisplayName and GetUnitDisplayName, and a building
 * to GetBuildingDisplayName. Plain type numbers go through FromTable instead. No function here
 * keeps state, and a missing entity or record mostly ends in an empty text rather than an error.
 * The attack getters at the end pick out the one attack whose spell a tooltip describes.
 */
#include "gui/GUIEntityTexts.h"

#include <array>

#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectBuildingUpgrade.h"
#include "gd/aspect/GdAspectPortal.h"
#include "gd/aspect/GdCombatHelpers.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdIdAdministration.h"
#include "base/BaseFormat.h"
#include "base/StringConversion.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdEntityRef.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdObject.h"
#include "gd/entity/GdPlayerBase.h"
#include "res/ResBuildingBase.h"
#include "res/ResBuildingUpgrade.h"
#include "res/ResItemSlot.h"
#include "res/ResObject.h"
#include "res/ResUnitHero.h"
#include "res/ResUnitID.h"
#include "res/ResUnitNPC.h"
#include "res/ResUnitRTS.h"
#include "rpg/RPGData.h"
#include "gui/GUILocalization.h"
#include "res/GtAttack.h"
#include "res/ResLocaString.h"
#include "res/ResMain.h"

namespace {
// A spell id of 0 means the attack has none. The result points into the caller's vector and is
// valid only while that vector is unchanged.
const CGtAttack* FirstRod(const std::vector<CGtAttack>& attacks) {
  for (const CGtAttack& a : attacks) {
    if (a.RodSpell != 0) return &a;
  }
  return nullptr;
}
// With proc spells 0, 7 and 9 in the list, the second attack is returned and the third is ignored.
const CGtAttack* FirstProc(const std::vector<CGtAttack>& attacks) {
  for (const CGtAttack& a : attacks) {
    if (a.ProcSpell != 0) return &a;
  }
  return nullptr;
}

// The database's getters report a miss: every look-up goes through the
// table first, since ids come from entities and savegames.
template <class Table, class Key>
std::u16string LocalizedName(const Table& table, Key id) {
  const auto it = table.find(id);
  // The qualified call selects the GetName of the CResLocaStrings base, even where a record type
  // has a GetName of its own.
  return it == table.end() ? std::u16string() : it->second.CResLocaStrings::GetName();
}

// The finished upgrade that renames a building; 0 for none.
uint32_t RenamingUpgrade(uint16_t type, const CGdAspectBuildingUpgrade& upgrades) {
  const auto finished = [&](uint32_t id) { return upgrades.IsUpgradeFinished(id); };
  // For these two types the order of the tests is the priority: with 55 and 56 both finished, type
  // 203 is renamed by 56. Swapping the tests would let the other upgrade win.
  if (type == 203) return finished(56) ? 56 : finished(55) ? 55 : 0;
  if (type == 201) return finished(57) ? 57 : finished(54) ? 54 : 0;
  // Any other type takes the first finished upgrade in the container's iteration order.
  for (const auto& [id, status] : upgrades.GetUpgrades()) {
    if (finished(id)) return id;
  }
  return 0;
}

// Values count from 1, so 1 reads tags[0] and N reads the last tag. The range test must precede
// the subtraction, since 0 - 1 wraps to a huge unsigned index.
template <size_t N>
std::u16string FromTable(const std::array<const char*, N>& tags, uint32_t value) {
  if (value == 0 || value > N) return {};
  return GetLocalizedText(tags[value - 1]);
}
}  // namespace

// The position in the table is the damage type: 4 gives DmgTypeFire, while 0 and 9 give an empty
// text. A new type may only be appended, or the existing numbers change their names.
std::u16string GetDamageTypeName(uint32_t damageType) {
  static constexpr std::array<const char*, 8> kTags = {
      "DmgTypePhysical", "DmgTypeMental", "DmgTypePhysicalStrikeThrough", "DmgTypeFire",
      "DmgTypeIce",      "DmgTypeUndead", "DmgTypeBlack",                 "DmgTypeBlood"};
  return FromTable(kTags, damageType);
}

// The position is the item type here too: 5 is ItemType1HS, 9 is ItemType1HSDW and 10 is
// ItemTypeRod. The order differs from the test order in GetItemSlotTypeName, so the two lists
// cannot be merged.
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

// The limits are tested in ascending order and each is exclusive: 19 is green, 20 white, 40
// yellow, 50 orange, and 60 falls through to the last colour. Values hold alpha in the top byte,
// then red, green and blue.
uint32_t GetWorkerCountColour(uint32_t workers) {
  if (workers < 20) return 0xFF00FF00;
  if (workers < 40) return 0xFFFFFFFF;
  if (workers < 50) return 0xFFFFFF00;
  if (workers < 60) return 0xFFFF7800;
  return 0xFFFF6400;
}

uint32_t GetWorkerCountColour(const CGdPlayerBase& player) {
  // Queued workers count like present ones: 15 with 6 queued make 21, which is already white.
  return GetWorkerCountColour(uint32_t(player.GetWorkerCount()) + player.GetWorkerCountQueue());
}

std::u16string GetUnitDisplayName(const CResUnitID& unit, const CRPGData* rpgData) {
  // HasInstance is asked first, so Instance is called only once the game data exists.
  const CResMain* data = CResMain::HasInstance() ? CResMain::Instance() : nullptr;
  switch (unit.GetKind()) {
    case CResUnitID::kKindNPC:
      return data ? LocalizedName(data->GetUnitNPCTable(), unit.GetID()) : std::u16string();
    case CResUnitID::kKindRTS:
      return data ? LocalizedName(data->GetUnitRTSTable(), unit.GetID()) : std::u16string();
    case CResUnitID::kKindHero:
      // A hero is looked up through the existence test and getter instead of the table, with the
      // same empty result for an unknown id.
      return data && data->UnitExistsHero(unit.GetID()) ? data->UnitGetHero(unit.GetID()).CResLocaStrings::GetName()
                                                        : std::u16string();
    case CResUnitID::kKindAvatar:
      // The avatar's name comes from the player's role-playing data and not from a unit record, so
      // this case works without game data but needs rpgData.
      return rpgData ? rpgData->GetAvatar().GetName() : std::u16string();
    default:
      return {};
  }
}

std::u16string GetBuildingDisplayName(const CGdBuilding& building) {
  const CResMain* data = CResMain::HasInstance() ? CResMain::Instance() : nullptr;
  const CResBuildingBase* record = building.GetRecord();
  if (data == nullptr || record == nullptr) return {};
  // With bit 0 of the name flags set the building keeps its record's name whatever upgrades it
  // has.
  if ((record->GetNameFlags() & 0x01) == 0) {
    const auto* upgrades =
        dynamic_cast<const CGdAspectBuildingUpgrade*>(building.GetAspect(kGdAspectTypeBuildingUpgrade));
    const uint32_t upgrade = upgrades ? RenamingUpgrade(building.GetTypeId(), *upgrades) : 0;
    // Upgrade ids are u16 in the database; a wider one names nothing.
    const auto& table = data->GetBuildingUpgradeTable();
    // The range test comes before the cast, which would otherwise turn 65592 into 56 and pick a
    // wrong upgrade. An id that fails it, or has no record, falls back to the building's own name.
    const auto it = upgrade != 0 && upgrade <= 0xFFFF ? table.find(static_cast<uint16_t>(upgrade)) : table.end();
    if (it != table.end()) return it->second.GetName();
  }
  return record->CResLocaStrings::GetName();
}

std::u16string GetEntityDisplayName(const CGdEntity* entity, const CGdPlayerBase* owner) {
  if (entity == nullptr) return {};
  switch (entity->GetCategory()) {
    case kGdCategoryFigure: {
      const auto* figure = dynamic_cast<const CGdFigure*>(entity);
      if (figure == nullptr) return {};
      // Only the avatar's name depends on the owner; for other unit kinds a null owner changes
      // nothing.
      const auto* rpg = owner ? dynamic_cast<const CRPGData*>(owner->GetRPGData()) : nullptr;
      return GetUnitDisplayName(CResUnitID(figure->GetUnitId(), figure->GetUnitKind()), rpg);
    }
    case kGdCategoryBuilding: {
      const auto* building = dynamic_cast<const CGdBuilding*>(entity);
      return building ? GetBuildingDisplayName(*building) : std::u16string();
    }
    case kGdCategoryObject: {
      const auto* object = dynamic_cast<const CGdObject*>(entity);
      if (object == nullptr || !CResMain::HasInstance()) return {};
      return LocalizedName(CResMain::Instance()->GetObjectTable(), object->GetType());
    }
    default:
      return {};
  }
}

std::u16string GetEntityLabelText(const SGdEntityRef& ref, const CGdEntity& viewer) {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  const CGdEntity* entity = registry ? registry->GetEntityByRef(ref) : nullptr;
  if (!entity) return {};
  switch (entity->GetCategory()) {
    case kGdCategoryFigure: {
      const auto* owner = dynamic_cast<const CGdPlayerBase*>(registry->GetEntity(entity->GetOwner()));
      // A figure whose owner is not a player falls back to the viewer, if that is one, as the
      // source of the avatar's name.
      if (!owner) owner = dynamic_cast<const CGdPlayerBase*>(&viewer);
      const std::u16string name = GetEntityDisplayName(entity, owner);
      // Tested before death, so a neutral figure shows its bare name whether it is alive or dead.
      if (IsNeutralTo(viewer, *entity)) return name;
      if (!entity->IsAlive()) return FormatPositional(u"%1% (%2%)", {name, GetLocalizedText("DVTTFigureDead")});
      // The level takes the place that the word for dead has above: a living figure of level 12
      // reads as its name followed by (12).
      const uint32_t level = static_cast<const CGdEntityPositioned*>(entity)->GetLevel();
      return FormatPositional(u"%1% (%2%)", {name, level});
    }
    case kGdCategoryBuilding: {
      const auto* building = dynamic_cast<const CGdBuilding*>(entity);
      return building ? GetBuildingDisplayName(*building) : std::u16string();
    }
    default: {
      const auto* portal = static_cast<const CGdAspectPortal*>(entity->GetAspect(kGdAspectTypePortal));
      if (!portal) return {};
      const std::string tag = portal->GetUIString();
      const CResMain* data = CResMain::HasInstance() ? CResMain::Instance() : nullptr;
      // A portal tag without an interface string is shown as it stands, so the label is not left
      // blank.
      if (data && data->StringExistsUI(tag)) return data->StringGetUI(tag).GetText();
      return AnsiToWide(tag);
    }
  }
}

std::u16string GetItemSlotTypeName(const CResItemSlot& slot) {
  // Order matters: an equipment rod is also two-handed and shows as such.
  const std::pair<bool (CResItemSlot::*)() const, const char*> kTests[] = {
      {&CResItemSlot::IsHeadItem, "ItemTypeHead"},  {&CResItemSlot::IsNeck, "ItemTypeNeck"},
      {&CResItemSlot::IsRing, "ItemTypeRing"},      {&CResItemSlot::IsArmor, "ItemTypeArmor"},
      {&CResItemSlot::IsOneHanded, "ItemType1HS"},  {&CResItemSlot::IsDualWield, "ItemType1HSDW"},
      {&CResItemSlot::IsTwoHanded, "ItemType2HS"},  {&CResItemSlot::IsRod, "ItemTypeRod"},
      {&CResItemSlot::IsRanged, "ItemTypeRanged"},  {&CResItemSlot::IsShield, "ItemTypeShield"}};
  // The first test that holds ends the search. A slot passing both the two-handed and the rod test
  // gets ItemType2HS, and one passing both the one-handed and the dual-wield test gets
  // ItemType1HS.
  for (const auto& [test, tag] : kTests) {
    if ((slot.*test)()) return GetLocalizedText(tag);
  }
  return {};
}

// An empty set gives 1 for every id.
uint32_t IsNotInIdSet(uint32_t id, const std::set<uint32_t>& ids) { return ids.count(id) == 0 ? 1 : 0; }

// This getter and the power getter below each repeat the same search, so for an unchanged list
// both values belong to the same attack.
uint32_t GetAttacksRodSpell(const std::vector<CGtAttack>& attacks) {
  const CGtAttack* a = FirstRod(attacks);
  return a ? a->RodSpell : 0;
}
float GetAttacksRodSpellPower(const std::vector<CGtAttack>& attacks) {
  const CGtAttack* a = FirstRod(attacks);
  return a ? a->RodSpellPower : 0.0f;
}
uint32_t GetAttacksProcSpell(const std::vector<CGtAttack>& attacks) {
  const CGtAttack* a = FirstProc(attacks);
  return a ? a->ProcSpell : 0;
}
float GetAttacksProcSpellPower(const std::vector<CGtAttack>& attacks) {
  const CGtAttack* a = FirstProc(attacks);
  return a ? a->ProcSpellPowerFactor : 0.0f;
}
// Spell, power factor and chance all come from the attack found by FirstProc; a later attack with
// a higher chance has no influence.
uint16_t GetAttacksProcChance(const std::vector<CGtAttack>& attacks) {
  const CGtAttack* a = FirstProc(attacks);
  return a ? a->ProcChance : 0;
}
