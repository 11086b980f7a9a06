/*
 * Builds the rich-text tooltips of items and answers the item questions that dialogs ask. An
 * equipment record or a generic slot is first copied into one SItemTooltipBody, and AppendItemBody
 * then writes both kinds in the same order, from type and level down to spells and abilities. Name
 * and price go in front of that body, and the set section of an equipment item goes behind it.
 * Functions with a withBody switch can leave out the outer wrapper, so that the slot comparison
 * can place two items inside one. The figure and the game data may be null, which counts as no
 * level, no skills and nothing worn or carried.
 */
#include "gui/GUIItemTooltips.h"

#include <algorithm>
#include <vector>

#include "base/BaseFormat.h"
#include "gui/GUIAttackStats.h"
#include "gui/GUIEntityTexts.h"
#include "gui/GUIItemAttackGetters.h"
#include "gui/GUILocalization.h"
#include "res/ResAbility.h"
#include "res/ResItemEquipment.h"
#include "res/ResItemGenericBase.h"
#include "res/ResItemGenericPrefix.h"
#include "res/ResItemGenericSuffix.h"
#include "res/ResItemMisc.h"
#include "res/ResItemSet.h"
#include "res/ResItemSlot.h"
#include "res/ResMain.h"
#include "res/ResRecordLookup.h"
#include "res/ResSkill.h"
#include "res/ResSpell.h"
#include "rpg/RPGData.h"
#include "rpg/RPGFigureBase.h"
#include "rpg/RPGInventory.h"

namespace {

// A figure with this template gets no second half in GetItemSlotTooltipText when the slot holds
// armour or a head item. Its other slots are compared as usual.
constexpr uint32_t kItemNoComparisonTemplate = 188;

// Takes the arguments as one brace list, so a call can mix strings and numbers. They are matched
// by position: %1% is the first argument and %2% the second, whatever order a localized pattern
// uses them in.
std::u16string ItemFill(std::u16string_view pattern, std::initializer_list<CBaseFormatArg> args) {
  return FormatPositional(pattern, args);
}

// Tooltips print whole numbers cut toward zero.
int64_t ItemWhole(float v) { return static_cast<int64_t>(v); }

// Colours are written alpha first, so ffb7b7b7 is an opaque grey. Grey carries descriptions and
// the set members that nobody holds.
const char16_t kItemGreyLine[] = u"<br><span style=\"text-align:center;color:#ffb7b7b7\">%1%</span>";
const char16_t kItemGreenLine[] = u"<br><span style=\"text-align:center;color:#ff5fa725\">%1%</span>";
// A white label followed by its green value, used for the bonuses and for the main damage line.
const char16_t kItemLabelValue[] =
    u"<br><span style=\"text-align:center;color:#ffffffff\">%1% </span>"
    u"<span style=\"text-align:center;color:#ff5fa725\">%2%</span>";

// Null while the resource singleton does not exist. Callers test the result, which lets tooltips
// be built without resources, only with fewer names and sections.
CResMain* ItemRes() { return CResMain::HasInstance() ? CResMain::Instance() : nullptr; }

// An id of 0 means no spell. Existence is tested before SpellGet, so the reference is only taken
// for a known id; the caller gets a pointer to the resource's record and must not delete it.
const CResSpell* FindItemSpell(uint32_t id) {
  CResMain* res = ItemRes();
  return res && id != 0 && res->SpellExists(id) ? &res->SpellGet(id) : nullptr;
}

// Looks the id up with find, so an unknown id gives null and adds nothing to the table. The
// pointer refers to the table's own entry.
const CResSkill* FindItemSkill(uint32_t id) {
  CResMain* res = ItemRes();
  if (!res) return nullptr;
  const auto& table = res->GetSkillTable();
  const auto it = table.find(id);
  return it == table.end() ? nullptr : &it->second;
}

// Without a figure the level is 0, so an item needing level 1 or more shows its requirement in
// red.
uint16_t FigureLevelOf(const CRPGFigureBase* figure) { return figure ? figure->GetLevel() : 0; }

// What the item sections after the name and price share between equipment
// and generic items.
struct SItemTooltipBody {
  std::u16string typeText;
  // When false, the type line and its line break are left out, and the level text follows directly
  // on whatever was written before.
  bool writeType = false;
  uint16_t level = 0;
  std::vector<uint32_t> skills;
  // True when one of the skills is enough. It only changes the word between the skill names here;
  // CanFigureUseItem makes the matching decision for actual use.
  bool alternatives = false;
  int32_t armour = 0;
  int32_t health = 0;
  int32_t mana = 0;
  // Damage of types 1 to 8 (index 0 unused), the melee duration's text or
  // the ranged one's when the item has no melee attack, and the ranges.
  float damageMin[9] = {};
  float damageMax[9] = {};
  // Shown as part of the main damage line, so it does not appear for an item without damage of
  // type 1.
  std::u16string durationText;
  float rangeMin = 0.0f;
  float rangeMax = 0.0f;
  // For the staff's and the strike's spells.
  std::vector<CGtAttack> attacks;
  std::u16string description;
  // Set for generic items, whose proc chance comes from the suffix. Otherwise the chance is read
  // from the attacks and suffixChance is ignored.
  bool useSuffixChance = false;
  uint16_t suffixChance = 0;
  std::vector<uint32_t> abilities;
};

// Damage of type 1 forms the main line together with the duration, and types 2 to 8 follow as
// indented additions. With type 1 at 3.0 to 7.9 and type 4 at 2.0 to 2.0, the main line gets 3 and
// 7 and one "+ 2" line follows.
void AppendItemDamage(std::u16string& out, const SItemTooltipBody& b) {
  const float min1 = b.damageMin[1];
  const float max1 = b.damageMax[1];
  // Type 1 decides for the whole section: without it the additional types are not written either.
  if (!(max1 > 0.0f)) return;
  const std::u16string damage =
      ItemFill(GetLocalizedText("DVTTFigureRangedFmt"), {ItemWhole(min1), ItemWhole(max1), b.durationText});
  out += ItemFill(kItemLabelValue, {GetLocalizedText("InvDmg"), damage});
  for (uint32_t t = 2; t <= 8; ++t) {
    const float mn = b.damageMin[t];
    const float mx = b.damageMax[t];
    if (!(mx > 0.0f)) continue;
    // Equal bounds collapse to one number: 4.0 and 4.0 print "+ 4", while 4.0 and 6.0 print "+
    // 4-6".
    if (mn == mx) {
      out += ItemFill(u"<br><span style=\"text-align:center;color:#ff5fa725\">    + %1%</span>"
                  u"<span style=\"text-align:center;color:#ffffffff\"> %2%</span>",
                  {ItemWhole(mx), GetDamageTypeText(t)});
    } else {
      out += ItemFill(u"<br><span style=\"text-align:center;color:#ff5fa725\">    + %1%-%2%</span>"
                  u"<span style=\"text-align:center;color:#ffffffff\"> %3%</span>",
                  {ItemWhole(mn), ItemWhole(mx), GetDamageTypeText(t)});
    }
  }
}

// The attack values through the item's getters: an equipment item's own
// list, or a slot's (a generic item's combined list).
template <typename Item, typename DamageFn, typename DurationFn, typename TextFn, typename RangeFn>
void FillItemAttackValues(SItemTooltipBody& b, const Item& item, DamageFn typeMin, DamageFn typeMax,
                          DurationFn meleeDuration, TextFn meleeText, TextFn rangedText, RangeFn rangeMin,
                          RangeFn rangeMax) {
  // Types start at 1, so index 0 keeps its zero. The minimum and maximum getters share one
  // template parameter and therefore need identical signatures.
  for (uint32_t t = 1; t <= 8; ++t) {
    b.damageMin[t] = typeMin(item, t);
    b.damageMax[t] = typeMax(item, t);
  }
  b.durationText = meleeDuration(item) != 0.0f ? meleeText(item) : rangedText(item);
  b.rangeMin = rangeMin(item);
  b.rangeMax = rangeMax(item);
}

// The overload is chosen by the second argument. This one reads the record's own attack manager
// and copies its list, so the body does not depend on the item afterwards.
void FillItemAttacks(SItemTooltipBody& b, const CResItemEquipment& item) {
  FillItemAttackValues(b, item, &GetItemDamageTypeMin, &GetItemDamageTypeMax, &GetItemMeleeDuration,
                       &GetItemMeleeDurationText, &GetItemRangedDurationText, &GetItemRangeMin, &GetItemRangeMax);
  b.attacks = item.GetAttackManager().GetAttacks();
}

// For generic items the values must come from the slot, because base, prefix and suffix only add
// up there.
void FillItemAttacks(SItemTooltipBody& b, const CResItemSlot& slot) {
  FillItemAttackValues(b, slot, &GetItemSlotDamageTypeMin, &GetItemSlotDamageTypeMax, &GetItemSlotMeleeDuration,
                       &GetItemSlotMeleeDurationText, &GetItemSlotRangedDurationText, &GetItemSlotRangeMin,
                       &GetItemSlotRangeMax);
  b.attacks = slot.GetAttacks();
}

// Writes the sections in a fixed order to the end of out. Apart from the level, each section tests
// its own data first, so unset fields leave no trace and callers need only fill what their item
// has.
void AppendItemBody(std::u16string& out, const SItemTooltipBody& b, const CRPGFigureBase* figure) {
  if (b.writeType) out += ItemFill(u"<br><span style=\"text-align:center;color:#ffffffff\">%1%</span>", {b.typeText});
  // The pattern has no line break, so the level continues the type's line. The number is green
  // once the figure has reached it: with a need of 12, level 12 gives green and level 11 red.
  out += ItemFill(b.level <= FigureLevelOf(figure) ? u"<span style=\"text-align:center;color:#ffffffff\">. %1% </span>"
                                           u"<span style=\"text-align:center;color:#ff5fa725\">%2%</span>"
                                         : u"<span style=\"text-align:center;color:#ffffffff\">. %1% </span>"
                                           u"<span style=\"text-align:center;color:#ffa72525\">%2%</span>",
              {GetLocalizedText("InvItemNeedLvl"), b.level});
  // Each name starts with a line break but the separators do not, so a comma or "or" ends up
  // behind the previous name. Two skills read as heading, first name with separator, second name.
  for (size_t i = 0; i < b.skills.size(); ++i) {
    if (i == 0) {
      out += ItemFill(u"<br><span style=\"color:#ffffffff\">%1%:</span>", {GetLocalizedText("InvItemNeedSkl")});
    } else if (b.alternatives) {
      out += ItemFill(u"<span style=\"color:#ffffffff\"> %1%</span>", {GetLocalizedText("InvItemNeedSklOr")});
    } else {
      out += u"<span style=\"color:#ffffffff\">,</span>";
    }
    const CResSkill* skill = FindItemSkill(b.skills[i]);
    const std::u16string name = skill ? skill->GetName() : std::u16string();
    // A null figure knows no skill, so every requirement turns red. A skill without a record is
    // still listed, with an empty name.
    const bool has = figure && figure->GetSkills().HasSkill(b.skills[i]);
    out += ItemFill(has ? u"<br><span style=\"color:#ff5fa725\">%1%</span>" : u"<br><span style=\"color:#ffa72525\">%1%</span>",
                {name});
  }
  const std::pair<int32_t, const char*> bonuses[] = {{b.armour, "InvItemAC"}, {b.health, "InvItemLife"},
                                                     {b.mana, "InvItemMana"}};
  for (const auto& [value, tag] : bonuses) {
    // Zero and negative bonuses get no line.
    if (value > 0) out += ItemFill(kItemLabelValue, {GetLocalizedText(tag), value});
  }
  AppendItemDamage(out, b);
  // The upper range decides alone; a lower range of 0 is still printed, as in "0 - 5".
  if (b.rangeMax > 0.0f) {
    out += ItemFill(u"<br><span style=\"text-align:center;color:#ffffffff\">%1% </span>"
                u"<span style=\"text-align:center;color:#ff5fa725\">%2% - %3%</span>",
                {GetLocalizedText("InvRng"), ItemWhole(b.rangeMin), ItemWhole(b.rangeMax)});
  }
  if (!b.description.empty()) out += ItemFill(kItemGreyLine, {b.description});
  // GetAttacksRodSpell yields an id, and FindItemSpell turns 0 or an unknown id into null, which
  // skips the section. The description is worked out for the spell power stored in the attacks and
  // the figure's level, so it can differ between figures.
  if (const CResSpell* rod = FindItemSpell(GetAttacksRodSpell(b.attacks))) {
    out += ItemFill(u"<br><span style=\"text-align:center;color:#ff5fa725\">%1%</span>"
                u"<span style=\"text-align:center;color:#ff00cc00\"> %2%</span>",
                {GetLocalizedText("EqmtTTStaffTitle"), rod->GetName()});
    if (!rod->GetDescription().empty()) {
      out += ItemFill(kItemGreyLine,
                  {GetSpellDescriptionText(*rod, GetAttacksRodSpellPower(b.attacks), FigureLevelOf(figure))});
    }
  }
  if (const CResSpell* proc = FindItemSpell(GetAttacksProcSpell(b.attacks))) {
    // With a suffix chance of 15 and 5 in the attacks, a generic item shows 15 and an equipment
    // item 5.
    const uint16_t chance = b.useSuffixChance ? b.suffixChance : GetAttacksProcChance(b.attacks);
    // The localized pattern is filled first and then inserted whole as the second argument of the
    // line below.
    const std::u16string title = ItemFill(GetLocalizedText("EqmtTTProcTitleFmt"), {chance, proc->GetName()});
    out += ItemFill(u"<br><span style=\"text-align:center;color:#ff5fa725\">%1% %2%</span>",
                {GetLocalizedText("EqmtTTProcTitle"), title});
    if (!proc->GetDescription().empty()) {
      out += ItemFill(kItemGreyLine,
                  {GetSpellDescriptionText(*proc, GetAttacksProcSpellPower(b.attacks), FigureLevelOf(figure))});
    }
  }
  CResMain* res = ItemRes();
  for (uint32_t id : b.abilities) {
    if (!res) break;
    const CResAbility& ability = res->AbilityGet(id);
    // Bit 0 of the ability's flags hides it from the tooltip. AppendItemSet makes the same test
    // for set bonuses, so both places have to change together.
    if (ability.GetFlags() & 1) continue;
    out += ItemFill(kItemGreenLine, {ability.GetName()});
    out += ItemFill(kItemGreyLine, {ability.GetDescription()});
  }
}

// One bonus of an item set.
struct SItemSetBonusLine {
  // Number of set members that must be worn before the bonus is active.
  uint8_t count;
  int kind;  // 0 value, 1 spell, 2 ability
  // Text tag for kind 0. It is null for the other kinds, which take their name from the spell or
  // ability record.
  const char* label;
  // The amount for kind 0, the spell id for kind 1 and the ability id for kind 2.
  uint32_t value;
};

// Searches with a temporary equipment slot of count 1 and asks only whether a matching slot turned
// up; the count handed back is not used.
bool HoldsItem(const CRPGInventoryBase& container, uint32_t itemId) {
  uint16_t count = 0;
  return !container.FindItemSlots(CResItemSlot(CResItemSlot::kEquipment, itemId, {}, 1), count).empty();
}

// Lists the members and counts those worn, then uses that count to decide which bonuses are lit.
// Worn members are green, members held elsewhere in the party white, and the rest grey.
void AppendItemSet(std::u16string& out, const CResItemSet& set, const CRPGFigureBase* figure, bool showBonuses,
                   const CRPGData* data) {
  CResMain* res = ItemRes();
  out += ItemFill(u"<br><br><span style=\"text-align:center;color:#ff4571c2\">%1%</span>", {set.GetName()});
  uint32_t worn = 0;
  for (uint32_t member : set.GetMembers()) {
    const CResItemEquipment* record = ResFindItemEquipment(member);
    const std::u16string name = record ? record->GetName() : std::u16string();
    if (figure && HoldsItem(figure->GetEquipment(), member)) {
      out += ItemFill(kItemGreenLine, {name});
      // Only the figure's own equipment counts. A member in the inventory or on another hero turns
      // white but activates no bonus.
      ++worn;
      continue;
    }
    bool carried = data && HoldsItem(data->GetInventory().GetItems(), member);
    // The search ends at the first hero who holds the member. Without game data neither the
    // inventory nor the heroes are searched, and the member stays grey.
    for (uint16_t position = 0; data && !carried && position < 5; ++position) {
      const CRPGFigureBase* hero = data->FindHero(position);
      carried = hero && HoldsItem(hero->GetEquipment(), member);
    }
    out += ItemFill(carried ? u"<br><span style=\"text-align:center;color:#ffffffff\">%1%</span>" : kItemGreyLine, {name});
  }
  // Callers that embed the item in a larger text stop here, with the member list but no bonuses.
  if (!showBonuses) return;

  // Ordered by the members they need; equal counts keep this collection order.
  std::vector<SItemSetBonusLine> bonuses;
  // The pairs point into the set record, so they are valid only while it is. A bonus with a
  // required count or an amount of 0 counts as absent and is dropped below.
  const std::pair<const SResItemSetBonus*, const char*> values[] = {{&set.GetArmourClassBonus(), "EqmtTTAC"},
                                                                    {&set.GetHealthBonus(), "EqmtTTHealth"},
                                                                    {&set.GetManaBonus(), "EqmtTTMana"}};
  for (const auto& [bonus, label] : values) {
    if (bonus->RequiredCount != 0 && bonus->Bonus != 0) bonuses.push_back({bonus->RequiredCount, 0, label, bonus->Bonus});
  }
  if (set.GetProcBonus().RequiredCount != 0 && set.GetProcBonus().ProcSpell != 0) {
    bonuses.push_back({set.GetProcBonus().RequiredCount, 1, nullptr, set.GetProcBonus().ProcSpell});
  }
  for (const auto& [ability, count] : set.GetAbilityBoni()) bonuses.push_back({count, 2, nullptr, ability});
  // The sort must be stable to keep the collection order among equal counts. Armour at 3, mana at
  // 2 and an ability at 2 come out as mana, ability, armour.
  std::stable_sort(bonuses.begin(), bonuses.end(), [](const SItemSetBonusLine& a, const SItemSetBonusLine& b) { return a.count < b.count; });

  out += ItemFill(u"<br><br><span style=\"text-align:center;color:#ffe0a543\">%1%</span>",
              {GetLocalizedText("EqmtTTSetItemBonus")});
  for (const SItemSetBonusLine& b : bonuses) {
    // With two members worn, the bonuses for one and two are coloured and a bonus for three stays
    // grey.
    const bool active = b.count <= worn;
    if (b.kind == 0) {
      out += ItemFill(active ? u"<br><span style=\"text-align:center;color:#ff5fa725\">(%1%)</span>"
                           u"<span style=\"text-align:center;color:#ffffffff\"> %2%</span>"
                           u"<span style=\"text-align:center;color:#ff5fa725\"> +%3%</span>"
                         : u"<br><span style=\"text-align:center;color:#ffb7b7b7\">(%1%) %2% +%3%</span>",
                  {b.count, GetLocalizedText(b.label), b.value});
    } else if (b.kind == 1) {
      const CResSpell* spell = FindItemSpell(b.value);
      out += ItemFill(active ? u"<br><span style=\"text-align:center;color:#ff5fa725\">(%1%) %2%</span>"
                         : u"<br><span style=\"text-align:center;color:#ffb7b7b7\">(%1%) %2%</span>",
                  {b.count, spell ? spell->GetName() : std::u16string()});
    } else if (res) {
      const CResAbility& ability = res->AbilityGet(b.value);
      if (ability.GetFlags() & 1) continue;
      out += ItemFill(active ? u"<br><span style=\"text-align:center;color:#ff5fa725\">(%1%) %2%</span>"
                           u"<br><span style=\"text-align:center;color:#ffffffff\">%3%</span>"
                         : u"<br><span style=\"text-align:center;color:#ffb7b7b7\">(%1%) %2%<br>%3%</span>",
                  {b.count, ability.GetName(), ability.GetDescription()});
    }
  }
}

// The slot's item without body; nothing for other types or missing records.
std::u16string SlotItemText(const CResItemSlot& slot, const CRPGFigureBase* figure, const SGUIPriceArgs& price,
                            bool showPrice, const CRPGData* data) {
  // Both kinds are built without the outer wrapper and without set bonuses, since the caller wraps
  // the text itself and may join two of them.
  if (slot.ItemType == CResItemSlot::kEquipment) {
    const CResItemEquipment* item = ResFindItemEquipment(slot.ItemID);
    return item ? GetItemEquipmentTooltipText(*item, figure, price, false, showPrice, false, data) : std::u16string();
  }
  if (slot.ItemType == CResItemSlot::kGeneric) {
    const CResGenericItemID& g = slot.GenericItem;
    const CResItemGenericBase* base = ResFindItemGenericBase(g.BaseID);
    const CResItemGenericPrefix* prefix = ResFindItemGenericPrefix(g.PrefixID);
    const CResItemGenericSuffix* suffix = ResFindItemGenericSuffix(g.SuffixID);
    // A generic item needs all three records; if one is missing, nothing of it is shown.
    if (!base || !prefix || !suffix) return {};
    return GetItemGenericTooltipText(slot, *base, *prefix, *suffix, figure, price, false, showPrice);
  }
  return {};
}

}  // namespace

const CRPGFigureBase* GetPartyFigure(const CRPGData& data, uint32_t member) {
  // Heroes are numbered from 1 but stored from 0, so member 3 becomes position 2. Member 1 needs
  // no case of its own, because the fallback is position 0 as well.
  if (member == 0) return &data.GetAvatar();
  return data.FindHero(static_cast<uint16_t>(member >= 2 && member <= 7 ? member - 1 : 0));
}

bool CanFigureUseItem(const CResItemSlot& slot, const CRPGFigureBase* figure) {
  if (slot.ItemType != CResItemSlot::kEquipment && slot.ItemType != CResItemSlot::kGeneric) return true;
  if (!figure || figure->GetLevel() < slot.GetLevel()) return false;
  const std::vector<uint32_t> skills = slot.GetKinds();
  // This has to come before the test below: any_of over an empty list is false and would refuse an
  // item that asks for no skill.
  if (skills.empty()) return true;
  const auto known = [figure](uint32_t id) { return figure->GetSkills().HasSkill(id); };
  // If the item names two skills and the figure knows one, it is usable with the flag set and not
  // usable without it.
  return slot.TestItemFlag() ? std::any_of(skills.begin(), skills.end(), known)
                             : std::all_of(skills.begin(), skills.end(), known);
}

std::u16string GetItemTypeText(uint32_t equipmentType) {
  static const char* const kTags[] = {"ItemTypeHead", "ItemTypeNeck",   "ItemTypeRing",   "ItemTypeArmor",
                                      "ItemType1HS",  "ItemType2HS",    "ItemTypeRanged", "ItemTypeShield",
                                      "ItemType1HSDW", "ItemTypeRod"};
  // Checked before subtracting 1, because the type is unsigned and 0 would wrap to a huge index.
  // Type 1 reads the first tag and type 10 the last.
  if (equipmentType < 1 || equipmentType > 10) return {};
  return GetLocalizedText(kTags[equipmentType - 1]);
}

std::u16string GetItemSlotTypeText(const CResItemSlot& slot) {
  if (slot.ItemType == CResItemSlot::kEquipment) {
    const CResItemEquipment* item = ResFindItemEquipment(slot.ItemID);
    return item ? GetItemTypeText(item->GetEquipmentType()) : std::u16string();
  }
  if (slot.ItemType != CResItemSlot::kGeneric) return {};
  const CResItemGenericBase* base = ResFindItemGenericBase(slot.GenericItem.BaseID);
  if (!base) return {};
  // Generic base kinds in the equipment types' terms.
  switch (base->GetBaseType()) {
    // Kind 1 becomes equipment type 5 and so reads the tag ItemType1HS. Some kinds share a type,
    // as 3 and 4 both do with type 4.
    case 1: return GetItemTypeText(5);
    case 2: return GetItemTypeText(7);
    case 3:
    case 4: return GetItemTypeText(4);
    case 5:
    case 6: return GetItemTypeText(1);
    case 7: return GetItemTypeText(3);
    case 8: return GetItemTypeText(2);
    case 9: return GetItemTypeText(8);
    case 10: return GetItemTypeText(6);
    case 11: return GetItemTypeText(9);
    // Kinds 12 to 16 share type 10; an unlisted kind gives an empty text.
    default: return base->GetBaseType() >= 12 && base->GetBaseType() <= 16 ? GetItemTypeText(10) : std::u16string();
  }
}

// Fills the body from the record and leaves useSuffixChance false, so the proc chance comes from
// the attacks. The data argument is only needed to find set members carried elsewhere in the
// party.
std::u16string GetItemEquipmentTooltipText(const CResItemEquipment& item, const CRPGFigureBase* figure,
                                           const SGUIPriceArgs& price, bool withBody, bool showPrice,
                                           bool showSetBonuses, const CRPGData* data) {
  std::u16string out = withBody ? kTooltipBodyOpen : u"";
  out += ItemFill(u"<span style=\"text-align:center;color:#ffe0a543\">%1%</span>", {item.GetName()});
  if (showPrice) out += GetPriceTooltipText(item.GetValue(), item.GetTradePrice(), price, false);
  SItemTooltipBody b;
  b.writeType = item.GetEquipmentType() != 0;
  b.typeText = GetItemTypeText(item.GetEquipmentType());
  b.level = item.GetLevel();
  b.skills = item.GetKinds();
  // Bit 0 of the flags says that one of the skills is enough.
  b.alternatives = (item.GetFlags() & 1) != 0;
  b.armour = item.GetArmourClassBonus();
  b.health = item.GetHealthBonus();
  b.mana = item.GetManaBonus();
  FillItemAttacks(b, item);
  b.description = item.GetDescription();
  b.abilities = item.GetAbilities();
  AppendItemBody(out, b, figure);
  CResMain* res = ItemRes();
  // The existence test guards ItemSetGet, so an item whose set is not in the resources simply has
  // no set section.
  if (item.GetSetID() != 0 && res && res->ItemSetExists(item.GetSetID())) {
    AppendItemSet(out, res->ItemSetGet(item.GetSetID()), figure, showSetBonuses, data);
  }
  if (withBody) out += kTooltipBodyClose;
  return out;
}

std::u16string GetItemGenericTooltipText(const CResItemSlot& slot, const CResItemGenericBase& base,
                                         const CResItemGenericPrefix& prefix, const CResItemGenericSuffix& suffix,
                                         const CRPGFigureBase* figure, const SGUIPriceArgs& price, bool withBody,
                                         bool showPrice) {
  std::u16string out = withBody ? kTooltipBodyOpen : u"";
  // The prefix has several wordings, and the two language numbers of the base pick the one that
  // goes with its name.
  const SResPrefixText prefixText = prefix.GetText(static_cast<uint8_t>(base.GetLanguageNumber1()),
                                                   static_cast<uint8_t>(base.GetLanguageNumber2()));
  const char16_t kName[] = u"<span style=\"text-align:center;color:#ffe0a543\">%1% %2% %3%</span>";
  // A nonzero Value puts the prefix behind the base name. Base B, prefix P and suffix S then read
  // "B P S" instead of "P B S".
  out += prefixText.Value != 0 ? ItemFill(kName, {base.GetLanguageText(), prefixText.Text, suffix.GetName()})
                               : ItemFill(kName, {prefixText.Text, base.GetLanguageText(), suffix.GetName()});
  if (showPrice) out += GetPriceTooltipText(slot.GetValue(), slot.GetTradePrice(), price, false);
  SItemTooltipBody b;
  b.writeType = true;
  b.typeText = GetItemSlotTypeText(slot);
  // Level, bonuses, attacks and abilities belong to the slot, while the skills come from the base
  // alone. The description stays empty, so generic items get no such line.
  b.level = slot.GenericItem.Level;
  b.skills = base.GetKinds();
  b.alternatives = slot.TestItemFlag();
  b.armour = slot.GetArmourClassBonus();
  b.health = slot.GetHealthBonus();
  b.mana = slot.GetManaBonus();
  FillItemAttacks(b, slot);
  b.useSuffixChance = true;
  b.suffixChance = suffix.GetProcChance();
  b.abilities = slot.GetAbilities();
  AppendItemBody(out, b, figure);
  if (withBody) out += kTooltipBodyClose;
  return out;
}

std::u16string GetItemMiscTooltipText(const CResItemMisc& item, const SGUIPriceArgs& price) {
  std::u16string out = kTooltipBodyOpen;
  out += ItemFill(u"<span style=\"text-align:center;color:#ffe0a543\">%1%</span>", {item.GetName()});
  // The item's flag is passed on to the price text, where the other item kinds pass false. No
  // type, level or skills are written for these items.
  out += GetPriceTooltipText(item.GetValue(), item.GetTradePrice(), price, item.GetFlag() != 0);
  if (!item.GetDescription().empty()) out += ItemFill(kItemGreyLine, {item.GetDescription()});
  return out + kTooltipBodyClose;
}

// Both items share one wrapper, which is why SlotItemText supplies them bare. Only the first item
// shows a price; the worn one is there for comparison.
std::u16string GetItemSlotTooltipText(const CResItemSlot& equipped, const CResItemSlot& slot,
                                      const CRPGFigureBase* figure, const SGUIPriceArgs& price, const CRPGData* data) {
  std::u16string out = kTooltipBodyOpen;
  out += SlotItemText(slot, figure, price, true, data);
  const bool skip = figure && figure->GetTemplate() == kItemNoComparisonTemplate && (slot.IsArmor() || slot.IsHeadItem());
  if (!skip) {
    out += ItemFill(u"<br><br><p style=\"text-align:center><span style=\"color:#ffffffff\">%1%</span></p>",
                {GetLocalizedText("InvTTEquipped")});
    out += SlotItemText(equipped, figure, price, false, data);
  }
  return out + kTooltipBodyClose;
}

std::u16string GetItemTooltipText(const CResItemSlot& slot, const CRPGFigureBase* figure, const SGUIPriceArgs& price,
                                  const CRPGData* data) {
  switch (slot.ItemType) {
    case CResItemSlot::kEquipment: {
      const CResItemEquipment* item = ResFindItemEquipment(slot.ItemID);
      return item ? GetItemEquipmentTooltipText(*item, figure, price, true, true, true, data) : std::u16string();
    }
    case CResItemSlot::kGeneric: {
      const std::u16string text = SlotItemText(slot, figure, price, true, data);
      // An empty text is returned without the wrapper, so that the caller can still recognise by
      // empty() that there is nothing to show.
      return text.empty() ? text : kTooltipBodyOpen + text + kTooltipBodyClose;
    }
    case CResItemSlot::kMisc: {
      const CResItemMisc* item = ResFindItemMisc(slot.ItemID);
      return item ? GetItemMiscTooltipText(*item, price) : std::u16string();
    }
    default: return {};
  }
}
