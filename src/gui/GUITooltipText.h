#pragma once
// Rich-text tooltips of the interface: the shared colours and number
// formatter, the price line, the one-colour text, and the texts of spells
// and skills. Every builder returns fresh markup and changes nothing.

#include <cstdint>
#include <string>
#include <vector>

class CRPGEquipment;
class CRPGFigureBase;
class CResSpell;
struct SGdEntityRef;

// Tooltip colours, ARGB as the markup writes them.
inline constexpr uint32_t kTooltipGold = 0xFFE0A543;
inline constexpr uint32_t kTooltipGreen = 0xFF5FA725;
inline constexpr uint32_t kTooltipRed = 0xFFA72525;
inline constexpr uint32_t kTooltipGrey = 0xFFB7B7B7;
inline constexpr uint32_t kTooltipLightGrey = 0xFFD9D9D9;
inline constexpr uint32_t kTooltipWhite = 0xFFFFFFFF;

inline constexpr char16_t kTooltipBodyOpen[] = u"<body bgcolor=\"#888888\">";
inline constexpr char16_t kTooltipBodyClose[] = u"</body>";

// The value with one or two decimals, cut rather than rounded ("1.99" for
// 1.999, "3.0" for 3.001); exponent forms get ".0" appended.
std::u16string FormatTooltipNumber(float value);

// The price line of an item in a trade, or nothing.
struct SGUIPriceArgs {
  uint32_t coins = 0;  // what the player owns
  float factor = 0.0f;
  bool merchantSells = false;
  bool merchantBuys = false;
  bool saleByValue = false;
};
std::u16string GetPriceTooltipText(uint32_t value, uint32_t price, const SGUIPriceArgs& args, bool notForSale);

// `<body><span style="color:AARRGGBB">text</span></body>`, without "#".
std::u16string GetColoredTooltipText(const std::u16string& text, uint32_t argb);

// Hand-held weapon the spell needs that the figure lacks: 0 none, 1 melee, 2 ranged.
uint32_t GetMissingWeaponKind(const CResSpell& spell, const CRPGFigureBase& figure);
// An item in equipment slots 0 to 7 is bound to the skill.
bool IsSkillItemEquipped(uint32_t skillId, const CRPGEquipment& equipment);

// The spell's description with its "%key%" placeholders filled in.
std::u16string GetSpellDescriptionText(const CResSpell& spell, float spellPower, uint16_t level);
// The same with the level and spell power of a figure or building caster.
std::u16string GetSpellDescriptionTextForEntity(const CResSpell& spell, const SGdEntityRef& caster);
// Name, mana cost, recast time, weapon and item requirements, description.
// Without a figure the requirement lines show red (nothing is known to meet them).
std::u16string GetSpellTooltipText(const CResSpell& spell, const CRPGFigureBase* figure, float spellPower,
                                   uint16_t level, float mana, bool ignoreMana, bool withDescription);

struct SGUISkillTooltipEntry {
  uint32_t skillId = 0;
  uint32_t rank = 0;
  uint32_t prerequisiteRank = 0;
};
// One block per entry, blank lines between them.
std::u16string GetSkillTooltipText(const std::vector<SGUISkillTooltipEntry>& entries, const CRPGFigureBase& figure);

// The localized name of a damage type 1-8; empty for other values.
std::u16string GetDamageTypeText(uint32_t damageType);
