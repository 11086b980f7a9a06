/*
 * Builds the markup strings that tooltips show: prices, spells, skills, plain coloured text and
 * damage type names. The helpers at the top each append one piece to the caller's string, and the
 * spell and skill builders chain them between the shared body tags. Numbers come from the resource
 * objects for a given spell power and level, and descriptions go through one placeholder expander.
 * Nothing is kept between calls, and a skill or spell id without a resource leaves its text out.
 */
#include "gui/GUITooltipText.h"

#include <cmath>
#include <cstdio>

#include "base/BaseFormat.h"
#include "base/StringConversion.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdEntityRef.h"
#include "gd/entity/GdIdAdministration.h"
#include "gui/GUILocalization.h"
#include "res/ResItemSlot.h"
#include "res/ResMain.h"
#include "res/ResSkill.h"
#include "res/ResSpell.h"
#include "rpg/RPGFigureBase.h"
#include "rpg/RPGInventoryBase.h"

namespace {

// Parameter keys as CResSpell numbers them. Description placeholders use the same numbers, so
// "%7%" in a text and the recast line of the tooltip read the same parameter.
constexpr uint8_t kParamMana = 3;
constexpr uint8_t kParamRecast = 7;

// A float shown as a whole number: its integer part, printed unsigned.
uint32_t Whole(float v) { return static_cast<uint32_t>(static_cast<int64_t>(v)); }

std::u16string Fill(std::u16string_view pattern, std::initializer_list<CBaseFormatArg> args) {
  return FormatPositional(pattern, args);
}

// The colours are spelled out here and in the patterns below, with the same digits as
// kTooltipGreen and kTooltipRed. Changing those constants does not change this markup.
const char16_t kCentreGreen[] = u"<br><span style=\"text-align:center;color:#ff5fa725\">%1%</span>";
const char16_t kCentreRed[] = u"<br><span style=\"text-align:center;color:#ffa72525\">%1%</span>";

// Turns milliseconds into whole seconds, cut and not rounded: 2900 shows as 2 and 900 as 0. With
// afterMana the text starts with a space in place of a line break, so it continues the line
// AppendMana has just written; without a mana line it must open its own.
void AppendRecast(std::u16string& out, float recastMs, bool afterMana) {
  const uint32_t seconds = Whole(recastMs * 0.001f);
  out += Fill(afterMana ? u"<span style=\"text-align:center;color:#ffffffff\"> %1%</span>"
                          u"<span style=\"text-align:center;color:#ff5fa725\"> %2% %3%</span>"
                        : u"<br><span style=\"text-align:center;color:#ffffffff\">%1%</span>"
                          u"<span style=\"text-align:center;color:#ff5fa725\"> %2% %3%</span>",
              {GetLocalizedText("SpellTTRecastTime"), seconds, GetLocalizedText("SpellTTTimeSec")});
}

// The cost loses its fraction for display, so 12.7 shows as 12, while GetSpellTooltipText picks
// red by comparing the full value.
void AppendMana(std::u16string& out, float cost, bool red) {
  out += Fill(red ? u"<br><span style=\"text-align:center;color:#ffffffff\">%1% </span>"
                    u"<span style=\"text-align:center;color:#ffa72525\">%2%</span>"
                  : u"<br><span style=\"text-align:center;color:#ffffffff\">%1% </span>"
                    u"<span style=\"text-align:center;color:#ff5fa725\">%2%</span>",
              {GetLocalizedText("SpellTTMana"), Whole(cost)});
}

const CResSkill* FindSkill(uint32_t id) {
  if (!CResMain::HasInstance()) return nullptr;
  const auto& table = CResMain::Instance()->GetSkillTable();
  const auto it = table.find(id);
  return it == table.end() ? nullptr : &it->second;
}

const CResSpell* FindSpell(uint32_t id) {
  if (!CResMain::HasInstance() || !CResMain::Instance()->SpellExists(id)) return nullptr;
  return &CResMain::Instance()->SpellGet(id);
}

}  // namespace

// Works on the printed text. "%g" keeps six significant digits and drops trailing zeros, so
// rounding at that depth comes before the cut: 1.9999999 prints as "2" and becomes "2.0", while
// 0.256 prints in full and is cut to "0.25".
std::u16string FormatTooltipNumber(float value) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
  std::string text = buffer;
  const size_t point = text.find('.');
  if (point == std::string::npos) return AnsiToWide(text + ".0");
  std::string fraction = text.substr(point + 1, 2);
  if (fraction == "00") fraction = "0";
  return AnsiToWide(text.substr(0, point) + "." + fraction);
}

std::u16string GetPriceTooltipText(uint32_t value, uint32_t price, const SGUIPriceArgs& args, bool notForSale) {
  // This test has to come first: a zero factor means there is no price to show, and two of the
  // amounts below divide by it.
  if (args.factor == 0.0f) return {};
  if (notForSale) {
    return Fill(u"<br><span style=\"text-align:center;color:#ffa72525\">%1%</span>",
                {GetLocalizedText("InvItemNotForSale")});
  }
  // Selling is tested before buying, so it wins if both flags are set. With saleByValue a value of
  // 100 and a factor of 0.5 give 200; without it a price of 100 and a factor of 1.5 give 150.
  if (args.merchantSells) {
    const float amountF =
        args.saleByValue ? static_cast<float>(value) / args.factor : static_cast<float>(price) * args.factor;
    const uint32_t amount = Whole(amountF);
    const std::u16string line = Fill(GetLocalizedText("InvItemMerchantVK"), {amount});
    // Compares the whole amount that is displayed, not the float behind it. A price equal to the
    // player's coins is still green.
    return Fill(amount > args.coins ? u"<br><span style=\"text-align:center;color:#ffa72525\">%1%</span>"
                                    : u"<br><span style=\"text-align:center;color:#ff5fa725\">%1%</span>",
                {line});
  }
  if (args.merchantBuys) {
    const uint32_t amount = Whole(static_cast<float>(value) / args.factor);
    return Fill(u"<br><span style=\"text-align:center;color:#ffb7b7b7\">%1%</span>",
                {Fill(GetLocalizedText("InvItemMerchantEK"), {amount})});
  }
  return {};
}

std::u16string GetColoredTooltipText(const std::u16string& text, uint32_t argb) {
  return Fill(u"<body><span style=\"color:%1$02x%2$02x%3$02x%4$02x\">%5%</span></body>",
              {(argb >> 24) & 0xFFu, (argb >> 16) & 0xFFu, (argb >> 8) & 0xFFu, argb & 0xFFu, text});
}

uint32_t GetMissingWeaponKind(const CResSpell& spell, const CRPGFigureBase& figure) {
  // 0 none, 1 a melee weapon, any other value a ranged one; the hands hold them.
  const uint32_t value = spell.GetWeaponRequirement();
  // One fitting item in slot 5 or 6 is enough. A requirement of 3 becomes kind 2, and with both
  // slots empty 2 comes back as missing.
  if (value == 0) return 0;
  const uint32_t needs = value == 1 ? 1 : 2;
  for (uint16_t slot : {uint16_t{5}, uint16_t{6}}) {
    const CResItemSlot item = figure.GetEquipment().GetSlot(slot);
    if (item.ItemType == CResItemSlot::kEmpty) continue;
    if (needs == 1 ? item.IsMeleeWeapon() : item.IsRanged()) return 0;
  }
  return needs;
}

bool IsSkillItemEquipped(uint32_t skillId, const CRPGEquipment& equipment) {
  return equipment.FindSlotWithBoundId(skillId) < 8;
}

// Copies the text and swaps placeholders as it goes. In "Deals %3% damage" the first percent sets
// the flag, the digits give 3, and the closing percent is swallowed with them. A doubled "%%"
// comes out as one percent sign, because the second one finds the flag still set.
std::u16string GetSpellDescriptionText(const CResSpell& spell, float spellPower, uint16_t level) {
  const std::u16string text = spell.GetDescription();
  std::u16string out;
  out.reserve(text.size());
  bool placeholder = false;
  size_t i = 0;
  while (i < text.size()) {
    const char16_t c = text[i];
    if (c == u'%') {
      if (placeholder) out += u'%';
      placeholder = !placeholder;
      ++i;
      continue;
    }
    if (!placeholder) {
      out += c;
      ++i;
      continue;
    }
    // A key: the digits from here (perhaps none), then one closing character.
    uint32_t number = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
      number = number * 10 + static_cast<uint32_t>(text[i] - u'0');
      ++i;
    }
    if (i < text.size()) ++i;  // the closing "%", or whatever stands there
    placeholder = false;
    const uint8_t key = static_cast<uint8_t>(number);
    // A key the spell lacks shows up in the text as, say, "ERROR (9)", and the rest of the
    // description still follows.
    if (!spell.HasParameter(key)) {
      out += Fill(u"ERROR (%1%)", {uint32_t{key}});
      continue;
    }
    float v = spell.GetParameter(key, spellPower, level);
    // These parameters are held in thousandths and shown in whole units, as AppendRecast does for
    // key 7: 5000 becomes 5.
    if (key == 6 || key == 7 || key == 16 || key == 21) v *= 0.001f;
    if (key == 22) v = std::floor(v);
    out += AnsiToWide(std::to_string(Whole(v)));
  }
  return out;
}

std::u16string GetSpellDescriptionTextForEntity(const CResSpell& spell, const SGdEntityRef& caster) {
  float power = 0.0f;
  uint16_t level = 0;
  // Categories other than 1 and 2 keep power and level at zero, and so does a reference whose
  // entity is not found: the cast below turns a null lookup into null.
  if (caster.category == 1 || caster.category == 2) {
    const CGdIdAdministration* ids = GetGdIdAdministration();
    if (const auto* entity = dynamic_cast<const CGdEntityPositioned*>(ids ? ids->GetEntityByRef(caster) : nullptr)) {
      level = entity->GetLevel();
      power = entity->GetSpellPower(spell.GetID());
    }
  }
  return GetSpellDescriptionText(spell, power, level);
}

std::u16string GetSpellTooltipText(const CResSpell& spell, const CRPGFigureBase* figure, float spellPower,
                                   uint16_t level, float mana, bool ignoreMana, bool withDescription) {
  std::u16string out = kTooltipBodyOpen;
  out += Fill(u"<span style=\"text-align:center;color:#ffe0a543\">%1%</span>", {spell.GetName()});
  const bool hasMana = spell.HasParameter(kParamMana);
  if (hasMana) {
    const float cost = spell.GetParameter(kParamMana, spellPower, level);
    // Red means the cost exceeds the mana at hand; an equal amount is enough. ignoreMana keeps the
    // line green whatever the mana.
    AppendMana(out, cost, cost > mana && !ignoreMana);
  }
  // Must follow the mana line, because hasMana decides whether this text joins that line.
  if (spell.HasParameter(kParamRecast)) AppendRecast(out, spell.GetParameter(kParamRecast, spellPower, level), hasMana);
  const uint32_t weapon = spell.GetWeaponRequirement();
  if (weapon == 1 || weapon == 2) {
    const bool met = figure && GetMissingWeaponKind(spell, *figure) == 0;
    out += Fill(met ? kCentreGreen : kCentreRed,
                {GetLocalizedText(weapon == 1 ? "SpellTTMeleeNeeded" : "SpellTTRangedNeeded")});
  }
  for (uint32_t skillId : spell.GetEquipmentRequirements()) {
    const CResSkill* skill = FindSkill(skillId);
    if (!skill) continue;
    const bool met = figure && IsSkillItemEquipped(skillId, figure->GetEquipment());
    out += Fill(met ? kCentreGreen : kCentreRed, {skill->GetInGameItemType()});
  }
  if (withDescription) {
    out += Fill(u"<br><span style=\"text-align:center;color:#ffb7b7b7\">%1%</span>",
                {GetSpellDescriptionText(spell, spellPower, level)});
  }
  out += kTooltipBodyClose;
  return out;
}

std::u16string GetSkillTooltipText(const std::vector<SGUISkillTooltipEntry>& entries, const CRPGFigureBase& figure) {
  std::u16string out = kTooltipBodyOpen;
  const CRPGSkillManager& known = figure.GetSkills();
  // Skills counted toward a need exclude the one being learned; none known counts 0.
  const size_t knownCount = known.GetSkills().size();
  // The subtraction is guarded because the count is unsigned. Four known skills count as 3, one as
  // 0.
  const uint32_t counted = knownCount == 0 ? 0u : static_cast<uint32_t>(knownCount - 1);
  const uint16_t level = figure.GetLevel();
  bool first = true;
  for (const SGUISkillTooltipEntry& entry : entries) {
    // Goes in before the lookup, so an entry with an unknown skill still adds its blank line
    // unless it is the first.
    if (!first) out += u"<br><br>";
    first = false;
    const CResSkill* skill = FindSkill(entry.skillId);
    if (!skill) continue;
    const std::u16string rankTag = GetLocalizedText("InvSkillRank");
    if (known.HasSkill(entry.skillId)) {
      out += Fill(u"<span style=\"text-align:center;color:#ffe0a543\">%1%</span>"
                  u"<span style=\"text-align:center;color:#ffe0a543\"> %2% %3%</span>",
                  {skill->GetName(), rankTag, entry.rank});
    } else if (figure.CanLearnSkill(entry.skillId)) {
      out += Fill(u"<span style=\"text-align:center;color:#ff5fa725\">%1%</span>"
                  u"<span style=\"text-align:center;color:#ff5fa725\"> %2% %3%</span>",
                  {skill->GetName(), rankTag, entry.rank});
    } else {
      out += Fill(u"<span style=\"text-align:center;color:#ffa72525\">%1%</span>"
                  u"<span style=\"text-align:center;color:#ffa72525\"> %2% %3%</span>"
                  u"<br><span style=\"text-align:center;color:#ffffffff\">%4%</span>",
                  {skill->GetName(), rankTag, entry.rank, GetLocalizedText("InvSkillNotLearned")});
    }
    // Id 0 stands for no prerequisite. The required skill count is shown only inside this branch,
    // as a continuation of the prerequisite line. With four known skills counted is 3, so a need
    // of 3 shows green and 4 red.
    if (const CResSkill* pre = skill->GetPrerequisite() != 0 ? FindSkill(skill->GetPrerequisite()) : nullptr) {
      out += Fill(known.HasSkill(pre->GetID())
                      ? u"<br><span style=\"text-align:center;color:#ffd9d9d9\">%1%</span>"
                        u"<br><span style=\"text-align:center;color:#ff5fa725\">%2% %3% %4%</span>"
                      : u"<br><span style=\"text-align:center;color:#ffd9d9d9\">%1%</span>"
                        u"<br><span style=\"text-align:center;color:#ffa72525\">%2% %3% %4%</span>",
                  {GetLocalizedText("InvSkillNeedSkl"), pre->GetName(), rankTag, entry.prerequisiteRank});
      const uint32_t need = skill->GetRequiredSkillCount();
      if (need > 0) {
        out += Fill(counted >= need ? u"<span style=\"text-align:center;color:#ff5fa725\">, %1% %2%</span>"
                                    : u"<span style=\"text-align:center;color:#ffa72525\">, %1% %2%</span>",
                    {need, GetLocalizedText("InvSkillSkillpoints")});
      }
    }
    if (!skill->GetDescription().empty()) {
      out += Fill(u"<br><span style=\"text-align:center;color:#ffd9d9d9\">%1%</span>", {skill->GetDescription()});
    }
    for (const SResSpellEntry& granted : skill->GetSpellManager().GetSpells()) {
      if (granted.Enabled == 0) continue;
      const CResSpell* spell = FindSpell(granted.SpellID);
      if (!spell) continue;
      // Here the figure's level serves as the spell power too. The mana line below stays green, as
      // no current mana is passed in to compare with.
      const float power = static_cast<float>(level);
      out += Fill(u"<br><span style=\"text-align:center;color:#ffe0a543\">%1%</span>", {spell->GetName()});
      const bool hasMana = spell->HasParameter(kParamMana);
      if (hasMana) AppendMana(out, spell->GetParameter(kParamMana, power, level), false);
      if (spell->HasParameter(kParamRecast)) AppendRecast(out, spell->GetParameter(kParamRecast, power, level), hasMana);
      if (!spell->GetDescription().empty()) {
        out += Fill(u"<br><span style=\"text-align:center;color:#ffd9d9d9\">%1%</span>",
                    {GetSpellDescriptionText(*spell, power, level)});
      }
    }
  }
  out += kTooltipBodyClose;
  return out;
}

std::u16string GetDamageTypeText(uint32_t damageType) {
  static constexpr const char* kTags[] = {"DmgTypePhysical", "DmgTypeMental", "DmgTypePhysicalStrikeThrough",
                                          "DmgTypeFire",     "DmgTypeIce",    "DmgTypeUndead",
                                          "DmgTypeBlack",    "DmgTypeBlood"};
  // Type 1 reads index 0 and type 8 index 7; the test must stay ahead of the lookup and in step
  // with the table's length.
  if (damageType < 1 || damageType > 8) return {};
  return GetLocalizedText(kTags[damageType - 1]);
}
