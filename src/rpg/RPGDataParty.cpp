// The party of a role-playing record: heroes join and leave, the avatar is
// set up from its game-data record and gains experience and levels, lagging
// heroes are lifted, and combat modes are set; and what the simulation asks
// of the record for the party's figures.
#include <algorithm>
#include <memory>
#include <utility>

#include "base/DbgAssert.h"
#include "base/StringConversion.h"
#include "res/ResSkill.h"
#include "res/ResUnitAvatar.h"
#include "res/ResUnitHero.h"
#include "rpg/RPGData.h"
#include "rpg/RPGGameData.h"

// In exact terms this is 0.9 * level + 0.2 with the fraction dropped: avatar level 10 gives 46 *
// 0.2 = 9.2, so 9, and level 0 gives 0. AddHero starts new heroes at this level and AddXP lifts
// lagging ones to it.
uint16_t CRPGData::GetMinHeroLevel(uint16_t avatarLevel) {
  // Single precision on purpose: the float 0.2 lies slightly above 0.2.
  const float level = (static_cast<float>(avatarLevel) * 4.5f + 1.0f) * 0.2f;
  // Truncation rounds down. Even avatar level 65535 yields about 58981, so the narrowing to 16
  // bits loses nothing.
  return static_cast<uint16_t>(static_cast<int32_t>(level));
}

// The division is an integer one and rounds down: level 4 gives 15 / 5 = 3, level 10 gives 33 / 5
// = 6.
int32_t CRPGData::GetThreeFifthsLevel(uint16_t avatarLevel) { return ((int32_t(avatarLevel) + 1) * 3) / 5; }

// --- heroes ----------------------------------------------------------------------

CRPGHero& CRPGData::GetHero(uint16_t position) {
  // Callers get a reference in every case, so this suits positions known to be taken; FindHero is
  // the variant that reports an empty place with null.
  if (CRPGHero* hero = FindHero(position)) return *hero;
  BaseAssertMsg("RPGData", __LINE__, "", "CRPGData::GetHero: invalid hero position (Position: %u)", position);
  // Only a debugger's Ignore comes back: a detached hero takes the caller's writes.
  static thread_local CRPGHero detached;
  // Cleared on every failed look-up, so values written through an earlier one do not leak into the
  // next. The object is shared per thread: a reference kept from an earlier failure sees the reset
  // too.
  detached = CRPGHero();
  return detached;
}

// Null when the position is empty. Do not keep the pointer across a notification: an observer may
// remove the hero, so callers look the position up again.
CRPGHero* CRPGData::FindHero(uint16_t position) {
  const auto it = m_heroes.find(position);
  return it == m_heroes.end() ? nullptr : &it->second;
}

const CRPGHero* CRPGData::FindHero(uint16_t position) const {
  const auto it = m_heroes.find(position);
  return it == m_heroes.end() ? nullptr : &it->second;
}

bool CRPGData::HasHeroWithTag(const std::string& tag) const { return GetHeroPositionByTag(tag) != kNoPosition; }

// An unknown tag turns into kNoPosition. AddHero never files a hero under that value, so the
// look-up ends in null.
CRPGHero* CRPGData::FindHeroByTag(const std::string& tag) { return FindHero(GetHeroPositionByTag(tag)); }

// Both sides are upper-cased, so the case of letters does not matter. With equal tags the first
// hero in the container's order wins.
uint16_t CRPGData::GetHeroPositionByTag(const std::string& tag) const {
  const std::string wanted = StringToUpper(tag);
  for (const auto& [position, hero] : m_heroes) {
    if (StringToUpper(hero.GetNPCTag()) == wanted) return position;
  }
  return kNoPosition;
}

// Hero names are wide strings, so the narrow argument is widened before the comparison, which
// ignores case as the tag look-up does.
uint16_t CRPGData::FindHeroByName(const std::string& name) const {
  const std::u16string wanted = WideToUpper(AnsiToWide(name));
  for (const auto& [position, hero] : m_heroes) {
    if (WideToUpper(hero.GetName()) == wanted) return position;
  }
  return kNoPosition;
}

bool CRPGData::HasHeroWithTemplate(uint32_t heroUnitId) const {
  for (const auto& entry : m_heroes) {
    if (entry.second.GetTemplate() == heroUnitId) return true;
  }
  return false;
}

// With kNoPosition the hero takes the first free place of its kind; otherwise the given position
// is used as it stands. An unknown unit, a full range, a position out of range or a taken one
// leaves the party unchanged, and no observer is told.
void CRPGData::AddHero(uint16_t position, uint32_t heroUnitId) {
  const CResUnitHero* record = RPGFindHero(heroUnitId);
  if (!record) return;
  if (position == kNoPosition) {
    // Special heroes have places 5 and 6, the others 0 to 4. With 0 and 1 taken, an ordinary hero
    // gets 2.
    const uint16_t first = record->IsSpecial() ? 5 : 0;
    const uint16_t last = record->IsSpecial() ? 6 : 4;
    for (uint16_t p = first; p <= last && position == kNoPosition; ++p) {
      if (!HasHero(p)) position = p;
    }
    if (position == kNoPosition) return;
  }
  if (position > CRPGHero::kMaxPosition || HasHero(position)) return;

  // The hero joins at the level AddXP would lift it to, so it does not lag from the start: with
  // the avatar at level 10 it joins at 9.
  const uint16_t level = GetMinHeroLevel(m_avatar.GetLevel());
  CRPGHero hero(position);
  hero.SetAC(record->GetAC());
  hero.SetFemale(record->GetFlags() & 1);
  hero.SetHead(record->GetHead());
  hero.SetHealth(record->GetHealth());
  hero.SetLevel(level);
  hero.SetMana(record->GetMana());
  hero.SetName(record->GetName());
  hero.SetNPCTag(record->GetNPCTag());
  hero.SetRace(record->GetRace());
  // One point per level comes on top of the record's own: a record with 3 points joining at level
  // 9 brings 12.
  hero.AddSkillPoints(static_cast<uint16_t>(record->GetSkillPoints() + level));
  hero.SetTemplate(heroUnitId);
  // The hero must be in the map before observers hear of it and before skills are learned, since
  // both reach it by its position.
  m_heroes.emplace(position, std::move(hero));
  Notify([this, position](CRPGDataListener& l) { l.OnHeroAdded(*this, position); });

  // Skills come before equipment, so CanUseItem judges the starting items against a hero that has
  // already spent its points.
  AutoLearnHeroSkills(position);
  const uint8_t figure = static_cast<uint8_t>(position + 1);
  // The figure is passed by index, not by pointer: each equipped item notifies observers, and
  // EquipStartingItem finds the figure anew each time.
  for (const SResEquipmentEntry& entry : record->GetEquipment()) {
    EquipStartingItem(figure, entry.Slot, entry.ItemID, entry.GenericItem);
  }
}

// Puts one item straight into an equipment slot without passing through the inventory. An item
// that does not fit the slot or that the figure cannot use is dropped silently.
void CRPGData::EquipStartingItem(uint8_t figureIndex, uint16_t slot, uint32_t itemId,
                                 const CResGenericItemID& generic) {
  CRPGFigureBase* figure = FindFigure(figureIndex);
  if (!figure) return;
  // An entry with an item id is a piece of equipment; id 0 marks a generic item described by its
  // generic id. The count is 1 either way.
  const CResItemSlot item(itemId != 0 ? CResItemSlot::kEquipment : CResItemSlot::kGeneric, itemId, generic, 1);
  CRPGEquipment::Displaced ignored;
  if (!figure->GetEquipment().CanEquip(slot, item, ignored) || !CanUseItem(figureIndex, item)) return;
  figure->GetEquipment().SetSlot(slot, item);
  // Equipment containers are numbered in figure order from the avatar's, so the figure index is
  // the offset: the hero at position 2 is figure 3.
  NotifyEquipment(kRPGContainerAvatarEquipment + figureIndex, slot);
}

// The hero is gone before observers are told, so they find the position empty and must not expect
// to read the hero's data from the record.
void CRPGData::RemoveHero(uint16_t position) {
  if (m_heroes.erase(position) == 0) return;
  Notify([this, position](CRPGDataListener& l) { l.OnHeroRemoved(*this, position); });
}

// Skills and quick slots are written directly, without the checks, the point costs or the
// notifications of LearnSkill; only the equipment step tells observers. An unknown unit leaves the
// avatar as it was.
void CRPGData::SetAvatarFromRecord(uint32_t avatarUnitId) {
  const CResUnitAvatar* record = RPGFindAvatar(avatarUnitId);
  if (!record) return;
  m_avatar.SetAC(record->GetAC());
  m_avatar.SetFemale(record->GetFlags() & 1);
  m_avatar.SetHead(record->GetHead());
  m_avatar.SetHealth(record->GetHealth());
  // The level must be set before the experience below, because SetXP clamps against the current
  // level.
  m_avatar.SetAvatarLevel(record->GetLevel(), 1);
  m_avatar.SetMana(record->GetMana());
  m_avatar.AddSkillPoints(record->GetSkillPoints());
  m_avatar.SetName(record->GetName());
  m_avatar.SetTemplate(avatarUnitId);
  // Clamped to the range of the level set above: a value short of that level's threshold is raised
  // to it. At level 0 no clamping takes place.
  m_avatar.SetXP(record->GetExperience(), 1);

  for (uint32_t skillId : record->GetSkills()) {
    const CResSkill* skill = RPGFindSkill(skillId);
    if (!skill) continue;
    m_avatar.GetSkills().AddSkill(skillId, RPGIsTopSkill(*skill));
    for (const SResSpellEntry& spell : skill->GetSpellManager().GetSpells()) {
      // An entry that is not enabled takes its spell away, so the order of the skills counts: a
      // later skill can remove what an earlier one taught.
      if (spell.Enabled != 0) {
        m_avatar.GetSpellBook().AddSpell(spell.SpellID);
      } else {
        m_avatar.GetSpellBook().RemoveSpell(spell.SpellID);
      }
    }
  }
  for (const SResEquipmentEntry& entry : record->GetEquipment()) {
    EquipStartingItem(0, entry.Slot, entry.ItemID, entry.GenericItem);
  }
  CRPGSpellMemory& memory = m_avatar.GetSpellMemory();
  for (const SResSpellEntry& spell : record->GetStartSpells().GetSpells()) {
    // Quick slots fill in the record's order; once none is free the remaining start spells are
    // passed over.
    const uint16_t slot = memory.FindFreeSlot();
    if (slot != CRPGSpellBase::kNoSlot) memory.SetSlot(slot, spell.SpellID);
  }
}

// An avatar named Anna gets the tag gd_Anna.
std::string CRPGData::GetAvatarScriptTag() const { return "gd_" + WideToAnsi(m_avatar.GetName()); }

// --- experience and learning -----------------------------------------------------

void CRPGData::AddXP(uint32_t amount) {
  // The experience stays one point below the last level's threshold; at or
  // above it (a savegame, say) nothing more is added.
  const uint32_t cap = RPGXPCap();
  // With a cap of 1000 and 950 points, a gain of 100 is cut to 1000 - 950 - 1 = 49, which leaves
  // 999. The sum is formed in 64 bits so that a huge gain cannot wrap round and slip under the
  // cap.
  const uint32_t xp = m_avatar.GetXP();
  if (xp >= cap) {
    amount = 0;
  } else if (uint64_t(xp) + amount >= cap) {
    amount = cap - xp - 1;
  }
  // Observers hear the amount really added, after the cut; that can be 0, and they are told even
  // then.
  const uint32_t total = m_avatar.AddXP(amount);
  Notify([amount](CRPGDataListener& l) { l.OnExperienceChanged(amount); });

  // Levels are climbed one at a time, so a gain that spans several gives a skill point, a lift of
  // the heroes and a notification for each. The bound keeps the next level within 16 bits.
  while (m_avatar.GetLevel() < 0xFFFF) {
    const uint32_t next = uint32_t(m_avatar.GetLevel()) + 1;
    if (!RPGXPTableHasLevel(next) || total < RPGXPNeeded(next)) break;
    // No clamping here: when one gain spans two levels, the experience already exceeds the next
    // threshold and clamping would cut it back to this level's.
    m_avatar.SetAvatarLevel(static_cast<uint16_t>(next), 0);
    m_avatar.AddSkillPoints(1);
    const uint16_t minimum = GetMinHeroLevel(m_avatar.GetLevel());
    bool lifted = false;
    // Walks positions instead of the map, because AutoLearnHeroSkills notifies observers, who may
    // add or remove heroes meanwhile.
    for (uint16_t position = 0; position <= CRPGHero::kMaxPosition; ++position) {
      CRPGHero* hero = FindHero(position);
      if (!hero || hero->GetLevel() >= minimum) continue;
      // However many levels the hero rises, it gains one point.
      hero->SetLevel(minimum);
      hero->AddSkillPoints(1);
      AutoLearnHeroSkills(position);
      lifted = true;
    }
    // Told after the lift, so observers of the level-up already see the heroes at their new level.
    const uint16_t level = m_avatar.GetLevel();
    Notify([level](CRPGDataListener& l) { l.OnAvatarLevelUp(level); });
    if (lifted) Notify([minimum](CRPGDataListener& l) { l.OnHeroLevelsRaised(minimum); });
  }
}

// Works with LearnSkill, which calls back here after each skill a hero learns and so restarts the
// plan from the top. The recursion ends because every learned skill costs a point and is skipped
// from then on.
void CRPGData::AutoLearnHeroSkills(uint16_t position) {
  const CRPGHero* hero = FindHero(position);
  if (!hero || hero->GetSkillPointsLeft() == 0) return;
  const CResUnitHero* record = RPGFindHero(hero->GetTemplate());
  if (!record) return;
  for (const SRPGSkillPlanEntry& entry : RPGGetSkillPlan(*record)) {
    // Learning tells observers, who may change the party: look again each time.
    hero = FindHero(position);
    if (!hero) return;
    // Entries marked Always are learned even with automatic learning off. LearnSkill may still
    // refuse one, and the walk then goes on to the next entry.
    if (!hero->GetSkills().HasSkill(entry.SkillID) && (entry.Always != 0 || hero->GetAutoSkill() != 0)) {
      LearnSkill(static_cast<uint8_t>(position + 1), entry.SkillID);
    }
  }
}

// Switching it on spends waiting points at once. For the avatar or an empty position nothing is
// stored, yet observers are told; an index above the maximum is ignored altogether.
void CRPGData::SetHeroAutoSkill(uint8_t figureIndex, uint32_t value) {
  if (figureIndex > kMaxFigureIndex) return;
  if (figureIndex != 0) {
    const uint16_t position = figureIndex - 1;
    if (CRPGHero* hero = FindHero(position)) {
      hero->SetAutoSkill(value);
      if (value != 0) AutoLearnHeroSkills(position);
    }
  }
  Notify([figureIndex](CRPGDataListener& l) { l.OnHeroAutoSkillChanged(figureIndex); });
}

// --- combat modes ----------------------------------------------------------------
// A figure index that names nobody changes nothing, but the observers hear of
// every change asked for.

void CRPGData::SetDefensiveMode(uint8_t figureIndex, uint32_t value) {
  if (CRPGFigureBase* figure = FindFigure(figureIndex)) figure->SetDefensiveMode(value);
  Notify([figureIndex](CRPGDataListener& l) { l.OnCombatModeChanged(figureIndex); });
}

void CRPGData::SetOffensiveMode(uint8_t figureIndex, uint32_t value) {
  if (CRPGFigureBase* figure = FindFigure(figureIndex)) figure->SetOffensiveMode(value);
  Notify([figureIndex](CRPGDataListener& l) { l.OnCombatModeChanged(figureIndex); });
}

// A figure that does not exist reads as 0, the same as one with the mode off.
uint32_t CRPGData::GetFigureDefensiveMode(uint8_t figureIndex) const {
  const CRPGFigureBase* figure = FindFigure(figureIndex);
  return figure ? figure->GetDefensiveMode() : 0;
}

uint32_t CRPGData::GetFigureOffensiveMode(uint8_t figureIndex) const {
  const CRPGFigureBase* figure = FindFigure(figureIndex);
  return figure ? figure->GetOffensiveMode() : 0;
}

// Ranged weapons are looked for in the second hand, rods and melee weapons in the weapon hand.
bool CRPGData::HasRangedWeapon(uint8_t figureIndex) const {
  return GetItemSlot(kRPGContainerAvatarEquipment + figureIndex, CRPGEquipment::kSlotSecondHand).IsRanged();
}

bool CRPGData::HasRod(uint8_t figureIndex) const {
  return GetItemSlot(kRPGContainerAvatarEquipment + figureIndex, CRPGEquipment::kSlotWeaponHand).IsRod();
}

// A ranged weapon takes precedence: a figure with one in the second hand does not count as a melee
// fighter, whatever its weapon hand holds.
bool CRPGData::HasMeleeWeapon(uint8_t figureIndex) const {
  return !HasRangedWeapon(figureIndex) &&
         GetItemSlot(kRPGContainerAvatarEquipment + figureIndex, CRPGEquipment::kSlotWeaponHand).IsMeleeWeapon();
}

// A ranged weapon is enough by itself. A melee fighter keeps away only in defensive mode, a rod
// bearer only while offensive mode is off; an absent figure does not.
bool CRPGData::KeepsDistance(uint8_t figureIndex) const {
  const CRPGFigureBase* figure = FindFigure(figureIndex);
  if (!figure) return false;
  return HasRangedWeapon(figureIndex) || (HasMeleeWeapon(figureIndex) && figure->GetDefensiveMode() != 0) ||
         (HasRod(figureIndex) && figure->GetOffensiveMode() == 0);
}

// --- figures ---------------------------------------------------------------------

CRPGFigureBase* CRPGData::FindFigure(uint8_t figureIndex) {
  // Index 0 is the avatar and is handled first, so the subtraction below cannot go under zero;
  // index 3 is the hero at position 2. Null means out of range or an empty place.
  if (figureIndex == 0) return &m_avatar;
  return figureIndex <= kMaxFigureIndex ? FindHero(figureIndex - 1) : nullptr;
}

const CRPGFigureBase* CRPGData::FindFigure(uint8_t figureIndex) const {
  if (figureIndex == 0) return &m_avatar;
  return figureIndex <= kMaxFigureIndex ? FindHero(figureIndex - 1) : nullptr;
}

bool CRPGData::IsFigureIndexValid(uint8_t figureIndex) const { return FindFigure(figureIndex) != nullptr; }

// --- the simulation's observers and queries -----------------------------------------

void CRPGData::AddRecordListener(IGdRPGRecordListener* listener, const char* tag) {
  // The record owns the link, while the listener list gets only its address. Holding it by
  // unique_ptr keeps that address fixed when the vector grows.
  m_recordLinks.push_back(std::make_unique<CRPGRecordListenerLink>(listener));
  AddListener(m_recordLinks.back().get(), tag);
}

void CRPGData::RemoveRecordListener(IGdRPGRecordListener* listener) {
  // Finds the link by the listener it forwards to. A listener added twice has two links, and each
  // call removes one.
  const auto it = std::find_if(m_recordLinks.begin(), m_recordLinks.end(),
                               [listener](const auto& link) { return link->GetTarget() == listener; });
  if (it == m_recordLinks.end()) return;
  // Must precede the erase, which destroys the link; otherwise the listener list would keep a
  // dangling pointer.
  RemoveListener(it->get());
  m_recordLinks.erase(it);
}

// Returns false and leaves the output untouched when the figure does not exist.
bool CRPGData::GetFigureStats(uint8_t figureIndex, SGdRPGFigureStats& stats) const {
  const CRPGFigureBase* figure = FindFigure(figureIndex);
  if (!figure) return false;
  SRPGFigureValues values;
  figure->GetFigureValues(values);
  stats.level = figure->GetLevel();
  stats.health = values.Health;
  stats.healthBonus = values.HealthBonus;
  stats.armour = values.AC;
  stats.armourBonus = values.ACBonus;
  stats.mana = values.Mana;
  stats.manaBonus = values.ManaBonus;
  stats.attacks = std::move(values.Attacks);
  stats.abilities = std::move(values.Abilities);
  return true;
}

// Stores the step in the figure's quick slots without telling observers; an absent figure is
// ignored.
void CRPGData::SetRecast(uint8_t figureIndex, uint32_t spellId, uint32_t step) {
  if (CRPGFigureBase* figure = FindFigure(figureIndex)) figure->GetSpellMemory().SetRecastStep(spellId, step);
}

// --- what spawning the party reads ---------------------------------------------------

uint32_t CRPGData::GetPartyTemplate(uint8_t figureIndex) const {
  const CRPGFigureBase* figure = FindFigure(figureIndex);
  return figure ? figure->GetTemplate() : 0;
}

bool CRPGData::IsPartyFigureFemale(uint8_t figureIndex) const {
  const CRPGFigureBase* figure = FindFigure(figureIndex);
  return figure && figure->IsFemale() != 0;
}

// Returns a copy in the order the spell memory keeps; an absent figure gives an empty list.
IGdRPGParty::SpellMemory CRPGData::GetPartySpellMemory(uint8_t figureIndex) const {
  SpellMemory entries;
  if (const CRPGFigureBase* figure = FindFigure(figureIndex)) {
    for (const auto& entry : figure->GetSpellMemory().GetSpellRecastSteps()) entries.push_back(entry);
  }
  return entries;
}

std::vector<uint32_t> CRPGData::GetAvatarSkills() const {
  const auto& skills = m_avatar.GetSkills().GetSkills();
  return {skills.begin(), skills.end()};
}

std::string CRPGData::GetHeroNPCTag(uint16_t position) const {
  const CRPGHero* hero = FindHero(position);
  return hero ? hero->GetNPCTag() : std::string();
}
