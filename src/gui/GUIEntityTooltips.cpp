/*
 * Builds the marked-up tooltip texts for a building, a single figure and a group of figures. Each
 * public function opens the body, appends one formatted line after another and closes the body, so
 * the order of the statements is the order on screen. Figure numbers come from the shared figure
 * statistics, names and spell descriptions from the text helpers. Both figure texts end in
 * AppendFigureFightLines, while a group takes its head lines from the best values among its
 * members. Lines whose aspect or record is missing are mostly left out.
 */
#include "gui/GUIEntityTooltips.h"

#include <algorithm>
#include <cstdint>

#include "base/BaseFormat.h"
#include "gd/ability/GdAbilityBase.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectAttributesBase.h"
#include "gd/aspect/GdAspectBuildingUpgrade.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/aspect/GdAspectSpellMemory.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdPlayerBase.h"
#include "gui/GUIEntityTexts.h"
#include "gui/GUIFigureStats.h"
#include "gui/GUILocalization.h"
#include "gui/GUITooltipText.h"
#include "res/GtAttack.h"
#include "res/ResAbility.h"
#include "res/ResBuildingBase.h"
#include "res/ResBuildingRTS.h"
#include "res/ResBuildingUpgrade.h"
#include "res/ResMain.h"
#include "res/ResSpell.h"
#include "rpg/RPGData.h"

namespace {

// Nothing separates the name from the level word, so any gap between them has to come from the
// localized text.
constexpr char16_t kEntityTipHeader[] = u"<span style=\"color:0xffe0a543\">%1%%2% %3%</span><br>";
constexpr char16_t kEntityTipValue[] =
    u"<span style=\"color:0xffffffff\">%1% </span><span style=\"color:0xff5fa725\">%2%</span><br>";
constexpr char16_t kEntityTipRange[] =
    u"<span style=\"color:0xffffffff\">%1% </span><span style=\"color:0xff5fa725\">%2% - %3%</span><br>";
constexpr char16_t kEntityTipBonus[] = u"<span style=\"color:0xff5fa725\">    + %1%-%2% %3%</span><br>";
constexpr char16_t kEntityTipGreen[] = u"<span style=\"color:0xff5fa725\">%1%</span><br>";
// Has no line break at its end because kEntityTipSpellRecast continues on the same line and closes
// it. The two are used together.
constexpr char16_t kEntityTipSpellMana[] =
    u"<span style=\"color:0xffffffff\">%1% </span><span style=\"color:0xff5fa725\">%2%</span>";
constexpr char16_t kEntityTipSpellRecast[] =
    u"<span style=\"color:0xffffffff\"> %1% </span><span style=\"color:0xff5fa725\">%2% %3%</span><br>";
constexpr char16_t kEntityTipGreyCentred[] = u"<span style=\"text-align:center;color:#ffb7b7b7\">%1%</span><br>";
// The break stands in front and none follows; the text appended after the title has to end the
// line.
constexpr char16_t kEntityTipProcTitle[] = u"<br><span style=\"text-align:center;color:#ff5fa725\">%1% %2%</span>";
constexpr char16_t kEntityTipProcDescription[] =
    u"<br><span style=\"text-align:center;color:#ffb7b7b7\">%1%</span><br><br>";
constexpr char16_t kEntityTipBuildingSpell[] =
    u"<span style=\"color:0xff5fa725\">%1%</span><br><span style=\"color:0xffb7b7b7\">%2%</span><br>";
constexpr char16_t kEntityTipDescription[] = u"<span style=\"color:0xffb7b7b7\">%1%</span><br>";
constexpr char16_t kEntityTipUpgradeDone[] =
    u"<span style=\"color:0xffffffff\">%1% </span><br><span style=\"color:0xffb7b7b7\">%2%</span><br>";
// Takes the same two arguments as kEntityTipUpgradeDone, so the building text can choose between
// them by status alone.
constexpr char16_t kEntityTipUpgradeOpen[] =
    u"<span style=\"color:0xff646464\">%1% </span><br><span style=\"color:0xff646464\">%2%</span><br>";

// Pairs and whole values show the value cut toward zero.
int64_t EntityTipWhole(float v) { return static_cast<int64_t>(v); }

// 99.9 of 150.5 reads 99/150.
std::u16string EntityTipPair(float current, float maximum) {
  return FormatPositional(u"%1%/%2%", {EntityTipWhole(current), EntityTipWhole(maximum)});
}

// The tag is a localization key for the label. The value can be a number or a text that is already
// formatted, as the attack line passes it.
std::u16string EntityTipValueLine(const char* tag, const CBaseFormatArg& value) {
  return FormatPositional(kEntityTipValue, {GetLocalizedText(tag), value});
}

const CResMain* EntityTipData() { return CResMain::HasInstance() ? CResMain::Instance() : nullptr; }

// The existence test precedes the getter because spell ids come from entities. Null stands for
// missing game data as well as an unknown id, and callers skip the spell in both cases.
const CResSpell* EntityTipSpell(uint32_t id) {
  const CResMain* data = EntityTipData();
  return data && data->SpellExists(id) ? &data->SpellGet(id) : nullptr;
}

// Bit 0 of the cast flags decides whether a spell appears in a tooltip, for figures and buildings
// alike.
bool IsListedSpell(const CResSpell& spell) { return (spell.GetCastFlags() & 0x01) != 0; }

const CGdAspectSpellMemory* SpellMemoryOf(const CGdEntity& entity) {
  return dynamic_cast<const CGdAspectSpellMemory*>(entity.GetAspect(kGdAspectTypeSpellMemory));
}

// A figure without a spell memory counts as no caster.
bool IsSpellCasterFigure(const CGdFigure& figure) {
  const CGdAspectSpellMemory* memory = SpellMemoryOf(figure);
  return memory && memory->IsCaster();
}

// The main damage line of melee or ranged attacks and the bonus lines of
// damage types 2 to 8.
void AppendAttackLines(std::u16string& out, CGdFigure& figure, bool ranged) {
  // The two selectors let one body serve both kinds of attack; the argument is the damage type, 1
  // for the main line and 2 to 8 for the bonus lines.
  const auto min = [&](uint32_t t) { return ranged ? GetFigureRangedDamageMin(&figure, t) : GetFigureMeleeDamageMin(&figure, t); };
  const auto max = [&](uint32_t t) { return ranged ? GetFigureRangedDamageMax(&figure, t) : GetFigureMeleeDamageMax(&figure, t); };
  const std::u16string duration = ranged ? GetFigureRangedDurationText(&figure) : GetFigureMeleeDurationText(&figure);
  // Formatted in two steps: the localized format joins minimum, maximum and duration, and the
  // result becomes the value of an ordinary value line. Damage from 12.7 to 18.2 enters as 12 and
  // 18.
  const std::u16string main = FormatPositional(GetLocalizedText(ranged ? "DVTTFigureRangedFmt" : "DVTTFigureMeleeFmt"),
                                               {EntityTipWhole(min(1)), EntityTipWhole(max(1)), duration});
  out += EntityTipValueLine(ranged ? "DVTTFigureRanged" : "DVTTFigureMelee", main);
  for (uint32_t t = 2; t <= 8; ++t) {
    // The maximum alone decides, so a damage type that the figure does not deal gets no line.
    if (max(t) > 0.0f) {
      out += FormatPositional(kEntityTipBonus, {EntityTipWhole(min(t)), EntityTipWhole(max(t)), GetDamageTypeText(t)});
    }
  }
}

void AppendFigureSpells(std::u16string& out, const CGdFigure& figure) {
  const CGdAspectSpellMemory* memory = SpellMemoryOf(figure);
  // Avatars and heroes get no spell list here, even when they have a spell memory.
  if (!memory || figure.GetTask() == CGdFigure::kTaskAvatar || figure.GetTask() == CGdFigure::kTaskHero) return;
  const uint16_t level = figure.GetLevel();
  for (const auto& [id, entry] : memory->GetSpells()) {
    const CResSpell* spell = EntityTipSpell(id);
    if (!spell || !IsListedSpell(*spell)) continue;
    const float power = figure.GetSpellPower(id);
    // A spell lacks some parameters, and those count as 0. The others are evaluated for the
    // figure's power with this spell and its level, so two figures can show different values for
    // one spell.
    const auto param = [&](uint8_t key) { return spell->HasParameter(key) ? spell->GetParameter(key, power, level) : 0.0f; };
    const float mana = param(3);
    // Parameters 6 and 7 are stored in thousandths of a second: 1500 becomes 1.5.
    const float duration = param(6) * 0.001f;
    const float recast = param(7) * 0.001f;
    out += FormatPositional(kEntityTipGreen, {spell->GetName()});
    // The mana cost selects the layout. With a cost, mana and recast time share a line. Without
    // one, a single time is shown: the duration plus the recast time, which counts as at least 2.
    // Duration 1 with recast 0.5 gives 3, and with recast 8 it gives 9.
    if (mana != 0.0f) {
      out += FormatPositional(kEntityTipSpellMana, {GetLocalizedText("SpellTTMana"), mana});
      out += FormatPositional(kEntityTipSpellRecast,
                              {GetLocalizedText("SpellTTRecastTime"), recast, GetLocalizedText("SpellTTTimeSec")});
    } else {
      // A spell without mana cost shows how long one cast binds the figure.
      const std::u16string busy = FormatPositional(GetLocalizedText("ABRTSUnitRecast"),
                                                    {FormatTooltipNumber(duration + std::max(2.0f, recast))});
      out += FormatPositional(kEntityTipGreen, {u" " + busy});
    }
    out += FormatPositional(kEntityTipGreyCentred, {GetSpellDescriptionTextForEntity(*spell, figure.GetRef())});
  }
}

void AppendProcSpell(std::u16string& out, CGdFigure& figure) {
  const GUIAttackList& attacks = figure.GetAttackManager().GetAttacks();
  // Only the first attack with a proc spell is described. The chance and power read below come
  // from that same attack, since the list does not change in between.
  const CResSpell* spell = EntityTipSpell(GetAttacksProcSpell(attacks));
  if (!spell) return;
  // The localized format joins the chance and the spell name first; the finished phrase then
  // follows the heading word in the title line.
  const std::u16string title =
      FormatPositional(GetLocalizedText("EqmtTTProcTitleFmt"), {GetAttacksProcChance(attacks), spell->GetName()});
  out += FormatPositional(kEntityTipProcTitle, {GetLocalizedText("EqmtTTProcTitle"), title});
  if (!spell->GetDescription().empty()) {
    out += FormatPositional(kEntityTipProcDescription,
                            {GetSpellDescriptionText(*spell, GetAttacksProcSpellPower(attacks), figure.GetLevel())});
  } else {
    // Supplies the two breaks that the description template would have brought, so the abilities
    // start at the same distance either way.
    out += u"<br><br>";
  }
}

void AppendAbilities(std::u16string& out, const CGdFigure& figure) {
  const CResMain* data = EntityTipData();
  if (!data) return;
  for (const CGdAbilityBase* ability : figure.GetAbilities()) {
    // The list may contain null entries, which are skipped without ending the loop.
    if (!ability) continue;
    const CResAbility& record = data->AbilityGet(ability->GetType());
    if ((record.GetFlags() & 0x01) != 0) continue;  // hidden
    out += FormatPositional(kEntityTipGreen, {record.GetName()});
    out += FormatPositional(kEntityTipGreyCentred, {record.GetDescription()});
  }
}

// Steps shared by the figure and the group text: attacks, spells, proc
// spell, abilities.
void AppendFigureFightLines(std::u16string& out, CGdFigure& figure) {
  // A total of 0 suppresses the whole block. A figure with both kinds of damage shows melee first,
  // then ranged, and the range line belongs to the ranged block only.
  if (GetFigureMeleeDamageTotal(&figure) > 0.0f) AppendAttackLines(out, figure, false);
  if (GetFigureRangedDamageTotal(&figure) > 0.0f) {
    AppendAttackLines(out, figure, true);
    out += FormatPositional(kEntityTipRange, {GetLocalizedText("InvRng"), EntityTipWhole(GetFigureRangeMin(&figure)),
                                              EntityTipWhole(GetFigureRangeMax(&figure))});
  }
  AppendFigureSpells(out, figure);
  AppendProcSpell(out, figure);
  AppendAbilities(out, figure);
}

}  // namespace

std::u16string GetBuildingTooltipText(const CGdBuilding& building) {
  std::u16string out = kTooltipBodyOpen;
  out += FormatPositional(kEntityTipHeader,
                          {GetBuildingDisplayName(building), GetLocalizedText("DVTTBuildingLvl"), building.GetLevel()});
  // No armour line appears when the aspect is missing or its maximum is 0.
  if (const auto* ac = dynamic_cast<const CGdAspectAttributesBase*>(building.GetAspect(kGdAspectTypeArmorClass))) {
    if (ac->GetMaximum() > 0.0f) out += EntityTipValueLine("DVTTBuildingAC", EntityTipWhole(ac->GetMaximum()));
  }
  const CResBuildingBase* record = building.GetRecord();
  // Both values stay 0 for a building without a health aspect, and the health line then reads 0/0,
  // since it is added in every case.
  float health = 0.0f;
  float healthMax = 0.0f;
  if (const CGdAspectHealth* aspect = building.GetAspectHealth()) {
    health = aspect->GetCurrent();
    // While it is built the full health grows with the record's construction
    // factor (its health per level), an NPC building's record as an RTS one's.
    if (building.HasAspect(kGdAspectTypeBuildingBuild)) {
      // A building of level 3 whose record gives 200 has a full health of 600 here. Without a
      // record the factor is 0.
      healthMax = static_cast<float>(building.GetLevel()) * (record ? record->GetHealth() : 0.0f);
    } else {
      healthMax = aspect->GetMaximum();
    }
  }
  out += EntityTipValueLine("DVTTBuildingHealth", EntityTipPair(health, healthMax));
  const auto* upgrades = dynamic_cast<const CGdAspectBuildingUpgrade*>(building.GetAspect(kGdAspectTypeBuildingUpgrade));
  // The unit limit adds what finished upgrades provide to the record's own slots: 10 from the
  // record and 5 from a finished upgrade show 15, while an unfinished upgrade adds nothing. Other
  // buildings get no such line.
  if (building.IsRTSBuilding()) {
    uint16_t slots = 0;
    if (const CResBuildingRTS* rts = building.GetRecordRTS()) slots = rts->GetProvidedUnitSlots();
    if (upgrades) {
      for (const auto& [id, status] : upgrades->GetUpgrades()) {
        const CResBuildingUpgrade* u = GdFindBuildingUpgrade(id);
        if (u && status == CGdAspectBuildingUpgrade::kStatusFinished) {
          // Adding two 16-bit values yields an int, hence the cast back.
          slots = static_cast<uint16_t>(slots + u->GetProvidedUnitSlots());
        }
      }
    }
    if (slots > 0) out += EntityTipValueLine("DVTTBuildingUnitLimit", slots);
  }
  if (const CGdAspectSpellMemory* memory = SpellMemoryOf(building)) {
    for (const auto& [id, entry] : memory->GetSpells()) {
      const CResSpell* spell = EntityTipSpell(id);
      if (!spell || !IsListedSpell(*spell)) continue;
      out += FormatPositional(kEntityTipBuildingSpell,
                              {spell->GetName(), GetSpellDescriptionTextForEntity(*spell, building.GetRef())});
    }
  }
  // Checking for an empty description avoids a blank line in the tooltip.
  if (record && !record->GetDescription().empty()) {
    out += FormatPositional(kEntityTipDescription, {record->GetDescription()});
  }
  if (upgrades) {
    for (const auto& [id, status] : upgrades->GetUpgrades()) {
      const CResBuildingUpgrade* u = GdFindBuildingUpgrade(id);
      // An upgrade id without a record has neither name nor description to show.
      if (!u) continue;
      // Unfinished upgrades are listed too, in grey; the status changes only the template.
      out += FormatPositional(status == CGdAspectBuildingUpgrade::kStatusFinished ? kEntityTipUpgradeDone
                                                                                   : kEntityTipUpgradeOpen,
                              {u->GetName(), u->GetDescription()});
    }
  }
  out += kTooltipBodyClose;
  return out;
}

std::u16string GetFigureTooltipText(CGdFigure& figure, const CGdPlayerBase* owner) {
  std::u16string out = kTooltipBodyOpen;
  out += FormatPositional(kEntityTipHeader,
                          {GetEntityDisplayName(&figure, owner), GetLocalizedText("DVTTFigureLvl"), figure.GetLevel()});
  out += EntityTipValueLine("DVTTFigureAC", EntityTipWhole(GetFigureArmorClassMax(&figure)));
  out += EntityTipValueLine("DVTTFigureHealth", EntityTipPair(GetFigureHealth(&figure), GetFigureHealthMax(&figure)));
  // Both conditions are needed: a figure with a mana pool that is no caster shows no mana, and
  // neither does a caster whose maximum is 0.
  if (GetFigureManaMax(&figure, 1) > 0.0f && IsSpellCasterFigure(figure)) {
    out += EntityTipValueLine("DVTTFigureMana", EntityTipPair(GetFigureMana(&figure), GetFigureManaMax(&figure, 1)));
  }
  if (figure.GetTask() == CGdFigure::kTaskAvatar) {
    const auto* rpg = owner ? dynamic_cast<const CRPGData*>(owner->GetRPGData()) : nullptr;
    const CResMain* data = EntityTipData();
    // The experience line needs the owner's role-playing data as well as the game data, and is
    // left out if either is missing. An avatar of level 5 is measured against entry 6 of the
    // experience table.
    if (rpg && data) {
      const CRPGAvatar& avatar = rpg->GetAvatar();
      // The table's last level has no next entry: show the experience alone.
      const uint16_t next = static_cast<uint16_t>(avatar.GetLevel() + 1);
      const uint32_t needed = data->XPTableExists(next) ? data->XPTableGet(next).GetExperience() : 0;
      out += EntityTipValueLine("DVTTAvatarXP", FormatPositional(u"%1%/%2%", {avatar.GetXP(), needed}));
    }
  }
  AppendFigureFightLines(out, figure);
  out += kTooltipBodyClose;
  return out;
}

std::u16string GetFigureGroupTooltipText(const std::vector<CGdFigure*>& figures, const CGdPlayerBase* owner) {
  // The first figure must exist because it supplies the name and all fight lines. Later entries
  // may be null and are skipped in the loop.
  if (figures.empty() || figures.front() == nullptr) return {};
  uint16_t level = 0;
  float health = 0.0f;
  float mana = 0.0f;
  float armour = 0.0f;
  bool caster = false;
  // Each maximum is taken on its own, so the values can stem from different figures: level 3 with
  // health 80 and level 5 with health 60 show level 5 and health 80.
  for (const CGdFigure* f : figures) {
    if (!f) continue;
    level = std::max(level, f->GetLevel());
    health = std::max(health, GetFigureHealth(f));
    mana = std::max(mana, GetFigureMana(f));
    armour = std::max(armour, GetFigureArmorClass(f));
    caster = caster || IsSpellCasterFigure(*f);
  }
  // Not const, because the shared fight lines take a modifiable figure.
  CGdFigure& first = *figures.front();
  const auto* rpg = owner ? dynamic_cast<const CRPGData*>(owner->GetRPGData()) : nullptr;
  std::u16string out = kTooltipBodyOpen;
  out += FormatPositional(kEntityTipHeader,
                          {GetUnitDisplayName(CResUnitID(first.GetUnitId(), first.GetUnitKind()), rpg),
                           GetLocalizedText("DVTTFigureLvl"), level});
  out += EntityTipValueLine("DVTTFigureAC", EntityTipWhole(armour));
  out += EntityTipValueLine("DVTTFigureHealth", EntityTipWhole(health));
  // One caster anywhere in the group is enough, and the highest mana need not be the caster's own.
  if (mana > 0.0f && caster) out += EntityTipValueLine("DVTTFigureMana", EntityTipWhole(mana));
  // Damage, spells and abilities describe the first figure only; the others contribute nothing
  // beyond the maxima above.
  AppendFigureFightLines(out, first);
  out += kTooltipBodyClose;
  return out;
}
