/*
 * Builds game-data records and their English texts in memory, writes them as an add-on over the
 * base test files in a temporary folder, and makes the resource database load from there. Records
 * and Texts are tied together by the shared ids, so an item added to one needs its entry in the
 * other. CGuiTestItemData drives the load when constructed and puts the plain base records back
 * when destroyed. The merchant helpers stand apart from this and only use ids that the records
 * define.
 */
#include "support/GuiTestItemFixtures.h"

#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "content/GdTestGameRecords.h"
#include "content/ResGameDataWriter.h"
#include "content/TempFolder.h"
#include "res/ResMain.h"

namespace {

using namespace guiitems;

// Gives each item the same value of 20 and trade price of 30, so tests can expect one price for
// all equipment. Level, skills and bonuses keep the record's defaults unless Records sets them
// afterwards.
resbuild::ItemEquipment Item(uint32_t id, uint8_t type, const char* icon) {
  resbuild::ItemEquipment e;
  e.id = id;
  e.equipmentType = type;
  e.value = 20;
  e.tradePrice = 30;
  e.names[0] = icon;
  return e;
}

// Starts with a single damage entry of type 1; callers append further entries, such as the fire
// damage of the sword and the bow.
resbuild::Attack Attack(uint8_t weaponType, float min, float max, uint32_t ms) {
  resbuild::Attack a;
  a.weaponType = weaponType;
  a.fightDuration = ms;
  a.damage = {{1, min, max}};
  return a;
}

// The items are built as locals and copied into the lists, so each change to an item must come
// before the line that puts it in its list.
resbuild::GameData Records() {
  resbuild::GameData d;
  resbuild::ItemEquipment sword = Item(kSetSword, 5, "gfx/icons/items/sword");
  resbuild::Attack slash = Attack(1, 12, 12, 1500);
  slash.damage.push_back({4, 3, 3});
  sword.attacks.attacks = {slash};
  resbuild::ItemEquipment shield = Item(kSetShield, 8, "gfx/icons/items/shield");
  shield.acBonus = 4;
  resbuild::ItemEquipment helmet = Item(kSetHelmet, 1, "gfx/icons/items/helmet");
  resbuild::ItemEquipment ring = Item(kRing, 3, "gfx/icons/items/ring");
  ring.manaBonus = 2;
  resbuild::ItemEquipment axe = Item(kHighAxe, 6, "gfx/icons/items/axe");
  axe.level = 30;
  resbuild::ItemEquipment bow = Item(kBow, 7, "gfx/icons/items/bow");
  resbuild::Attack shot = Attack(3, 10, 14, 2000);
  shot.range[0] = 2;
  shot.range[1] = 20;
  shot.damage.push_back({4, 2, 5});
  bow.attacks.attacks = {shot};
  // The bow and the plain sword name the same two skills. This flag is what makes the bow need
  // either of them, while the plain sword, without it, needs both.
  bow.flags = 1;
  bow.kinds = {kSkillBlade, kSkillBow};
  resbuild::ItemEquipment typeless = Item(kTypeless, 0, "gfx/icons/items/stone");
  resbuild::ItemEquipment plain = Item(kPlainSword, 5, "gfx/icons/items/sword");
  plain.kinds = {kSkillBlade, kSkillBow};
  resbuild::ItemEquipment armour = Item(kArmour, 4, "gfx/icons/items/armour");
  d.equipment = {sword, shield, helmet, ring, axe, bow, typeless, plain, armour};

  resbuild::ItemSet set;
  set.id = kItemSet;
  // Each pair is the number of worn members, then the bonus. With sword and shield worn the count
  // is 2, which gives armour 3, health 5 and the ability; the helmet makes it 3 and adds mana 7
  // and the spell.
  set.ac = {1, 3};
  set.health = {2, 5};
  set.mana = {3, 7};
  set.procRequiredCount = 3;
  set.procSpell = 7200;
  set.abilityBoni = {{7300, 2}};
  set.members = {kSetSword, kSetShield, kSetHelmet};
  d.itemSets = {set};

  resbuild::ItemMisc extinct;
  extinct.id = kExtinctItem;
  extinct.value = 5;
  extinct.names[0] = "gfx/icons/items/scroll";
  // Copies the item above, so the value of 5 and the scroll icon carry over and the flag is the
  // real difference. The potion is copied from the unflagged item too and therefore stays for
  // sale.
  resbuild::ItemMisc keepsake = extinct;
  keepsake.id = kKeepsake;
  keepsake.flag = 1;
  resbuild::ItemMisc potion = extinct;
  potion.id = kPotion;
  potion.value = 10;
  potion.tradePrice = 12;
  potion.names[0] = "gfx/icons/items/potion";
  d.miscItems = {extinct, keepsake, potion};

  resbuild::ItemGenericBase base;
  base.id = kGenericBase;
  base.baseType = 1;
  base.recordLevel = 1;
  base.valueFactor = 10;
  base.priceFactor = 10;
  base.percentAt30 = 100;
  base.names[0] = "gfx/icons/items/generic";
  base.attacks.attacks = {Attack(1, 2, 4, 1000)};
  resbuild::ItemGenericPrefix prefix;
  prefix.id = kGenericPrefix;
  resbuild::ItemGenericSuffix suffix;
  suffix.id = kGenericSuffix;
  d.genericBases = {base};
  d.genericPrefixes = {prefix};
  d.genericSuffixes = {suffix};

  resbuild::Skill blade;
  blade.id = kSkillBlade;
  resbuild::Skill archery;
  archery.id = kSkillBow;
  d.skills = {blade, archery};
  resbuild::Ability ability;
  ability.id = 7300;
  d.abilities = {ability};
  resbuild::Spell spell;
  spell.id = 7200;
  d.spells = {spell};
  return d;
}

// Empty second texts are deliberate data: just the sword, the potion and the ability carry a
// description, so tooltips can be tested with and without one.
resbuild::LanguageFile Texts() {
  resbuild::LanguageFile f;
  f.equipment = {{kSetSword, u"Guard Sword", u"Old steel"}, {kSetShield, u"Guard Shield", u""},
                 {kSetHelmet, u"Guard Helm", u""},         {kRing, u"Ring", u""},
                 {kHighAxe, u"Axe", u""},                  {kBow, u"Bow", u""},
                 {kTypeless, u"Stone", u""},               {kPlainSword, u"Sword", u""},
                 {kArmour, u"Mail", u""}};
  f.itemSets = {{kItemSet, u"Guard", u""}};
  f.miscItems = {{kExtinctItem, u"Extinction", u""}, {kKeepsake, u"Keepsake", u""}, {kPotion, u"Potion", u"Heals"}};
  f.genericBases = {{kGenericBase, 1, 2, u"Blade"}};
  f.genericPrefixes = {{kGenericPrefix, 1, 2, 0, u"Sharp"}};
  f.genericSuffixes = {{kGenericSuffix, u"of Embers", u""}};
  f.skills = {{kSkillBlade, u"Blade", u"", u""}, {kSkillBow, u"Archery", u"", u""}};
  f.abilities = {{7300, u"Bulwark", u"Blocks"}};
  f.spells = {{7200, u"Flare", u""}};
  const std::pair<const char*, const char16_t*> ui[] = {
      {"InvItemNeedLvl", u"Level"},      {"InvItemNeedSkl", u"Needs"},   {"InvItemNeedSklOr", u"or"},
      {"InvItemAC", u"Armour"},          {"InvItemLife", u"Life"},       {"InvItemMana", u"Mana"},
      {"InvDmg", u"Damage"},             {"InvRng", u"Range"},           {"DmgTypeFire", u"Fire"},
      {"ItemType1HS", u"One-handed"},    {"ItemTypeRanged", u"Ranged"},  {"ItemTypeHead", u"Head"},
      {"ItemTypeRing", u"Ring"},         {"ItemTypeShield", u"Shield"},  {"ItemTypeArmor", u"Armour"},
      {"EqmtTTSetItemBonus", u"Set"},    {"EqmtTTAC", u"AC"},            {"EqmtTTHealth", u"Health"},
      {"EqmtTTMana", u"Mana"},           {"InvTTEquipped", u"Worn"},     {"InvItemMerchantVK", u"Costs %1%"},
      {"InvItemMerchantEK", u"Pays %1%"}, {"InvItemNotForSale", u"Not for sale"}};
  for (const auto& [tag, text] : ui) f.uiStrings.push_back({1, tag, text});
  return f;
}

}  // namespace

// Rings sit at indices 4, 9, 14 and so on. Six entries give potions counting 1, 2, 3 and 4, then a
// ring, then a potion counting 6. Potion counts start again at 1 from index 20.
std::vector<CResItemSlot> guiitems::MerchantStock(size_t n) {
  std::vector<CResItemSlot> stock;
  for (size_t i = 0; i < n; ++i) {
    stock.push_back(i % 5 == 4 ? Equipment(kRing) : Misc(kPotion, static_cast<uint16_t>(i % 20 + 1)));
  }
  return stock;
}

// Fields are written in the order the record is read, with the entry count directly before the
// slots. The count takes 16 bits, so a stock must stay below 65536 entries.
std::string guiitems::MerchantRecord(float factor, const std::vector<CResItemSlot>& stock) {
  CBaseMemoryStreamOutput out;
  StreamWrite<uint16_t>(out, 24);  // the merchant aspect
  StreamWrite<uint8_t>(out, 1);
  StreamWrite<uint32_t>(out, 1);  // enabled
  StreamWrite<float>(out, factor);
  StreamWrite<uint16_t>(out, static_cast<uint16_t>(stock.size()));
  for (const CResItemSlot& s : stock) s.Save(out);
  return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

namespace {

// The old database has to go first, or Instance would hand back the one already loaded. The
// working folder is switched before Instance because the data files are looked up relative to it.
void LoadDatabase(const CTestTempFolder& folder) {
  CResMain::Destroy();
  CTestWorkingFolder cwd(folder.Path());
  CResMain::Instance();
}

}  // namespace

// Both add-on files must be in the folder before the load, since the database is built from what
// it finds there.
CGuiTestItemData::CGuiTestItemData() : m_folder(std::make_unique<CTestTempFolder>()) {
  for (const auto& [path, content] : gdtest::GameDataFiles()) m_folder->WriteFile(path, content);
  m_folder->WriteFile(resbuild::DataFile("addon1", "GameData.cff"), resbuild::GameDataFile(Records()));
  m_folder->WriteFile(resbuild::DataFile("addon1", "english.cff"), resbuild::LanguageFileBytes(Texts()));
  LoadDatabase(*m_folder);
}

// Members are destroyed after this body, so m_folder still exists while the database is replaced.
// Two of these objects should not overlap: the first to die would take the item records from the
// other.
CGuiTestItemData::~CGuiTestItemData() {
  // Back to the running-game tests' own records.
  CTestTempFolder plain;
  for (const auto& [path, content] : gdtest::GameDataFiles()) plain.WriteFile(path, content);
  LoadDatabase(plain);
}
