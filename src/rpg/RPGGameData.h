#pragma once
// What the role-playing data reads of the game-data database, in one place.
// Ids reach these lookups from game commands, scripts and savegames, so each
// answers null, 0 or false for an id the database lacks, where the database's
// own getters would end in a failed-assertion report.

#include <cstdint>
#include <set>
#include <vector>

#include "res/ResGenericItemID.h"

class CGtRandom;
class CResItemSet;
class CResItemSlot;
class CResPlayerTemplate;
class CResSkill;
class CResUnitAvatar;
class CResUnitHero;
struct SResQuest;

const CResSkill* RPGFindSkill(uint32_t id);
// Whether the skill is a top skill, of which a figure learns one. The skill's
// record stores no such mark and the game data gives none elsewhere, so no
// skill is one.
bool RPGIsTopSkill(const CResSkill& skill);
// The first skill, by id, whose spell list holds the spell; 0 when none.
uint32_t RPGSkillFindBySpell(uint32_t spellId);

// Null for an id the game data lacks.
const CResUnitHero* RPGFindHero(uint32_t id);
const CResUnitAvatar* RPGFindAvatar(uint32_t id);
const SResQuest* RPGFindQuest(uint32_t id);
const CResPlayerTemplate* RPGFindPlayerTemplate(uint32_t id);
const CResItemSet* RPGFindItemSet(uint32_t id);

// Faction of a building type; 0 for an unknown type.
uint32_t RPGBuildingFaction(uint32_t buildingId);
// Building type a building upgrade belongs to; 0 for an unknown upgrade.
uint32_t RPGBuildingOfUpgrade(uint32_t upgradeId);
// Faction of the unit that a unit upgrade names; 0 when the upgrade or its
// unit is unknown.
uint32_t RPGUnitUpgradeFaction(uint32_t upgradeId);

bool RPGXPTableHasLevel(uint32_t level);
// Experience needed for the level; call only for a level the table has.
uint32_t RPGXPNeeded(uint32_t level);
// Experience needed for the table's last level.
uint32_t RPGXPCap();

// A generic item drawn from the caller's generator at the level, of the item
// kind (0: any); incomplete (some id 0) when nothing could be drawn.
CResGenericItemID RPGDrawGenericItem(uint16_t level, uint32_t kind, CGtRandom& random);

// One entry of a hero's skill plan: the skill, and whether the hero learns it
// whatever its AutoSkill setting.
struct SRPGSkillPlanEntry {
  uint32_t SkillID = 0;
  uint32_t Always = 0;
};
// The plan in the record's order.
std::vector<SRPGSkillPlanEntry> RPGGetSkillPlan(const CResUnitHero& hero);
// The spells of quick-slot tier 1 to 3 in ascending id; a missing tier is empty.
std::set<uint32_t> RPGGetQuickSlotTier(const CResUnitHero& hero, uint32_t tier);
// Skills an item requires of its wearer. The database keeps no such list
// yet, so no item requires any.
std::vector<uint32_t> RPGGetRequiredSkills(const CResItemSlot& item);
