// The spell commands: whether a cast may start and with which target, the
// resurrection by a figure's spell and the summoning of heroes. The cast
// itself is the cast-spell chain's.

#include <cmath>
#include <memory>

#include "base/DbgLogger.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/aspect/GdAspectHeroFigure.h"
#include "gd/aspect/GdAspectMana.h"
#include "gd/aspect/GdAspectSpellMemory.h"
#include "gd/aspect/GdCombatHelpers.h"
#include "gd/command/GdCommandsCommon.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigureAttackManager.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdRPGRecord.h"
#include "gd/GdPlugins.h"
#include "gd/core/GtGameSettings.h"
#include "gd/world/GdSpatialQuery.h"
#include "gd/world/GdWorld.h"
#include "gd/job/GdJobChainCastSpell.h"
#include "gd/world/GdPathGrid.h"
#include "res/ResMain.h"

namespace {
using gdcommands::FigureById;
using gdcommands::Trace;

// The check, the cost lookup and the job chain must agree on these ids: each Do method passes the
// same constant that its check priced.
constexpr uint32_t kSpellResurrect = 38;
constexpr uint32_t kSpellSummonHeroes = 76;
constexpr uint32_t kSpellSilenced = 94;
constexpr float kSummonDistance = 25.0f;
// The safety test of a spot: own figures and approaching walkers within
// 10 m, fighters of those figures within 30 m.
constexpr float kSafeRadius = 10.0f;
constexpr float kSafeFightRadius = 30.0f;
// A base point whose two coordinates both stay below this counts as not set, so a figure without
// one is not taken for a figure based at the map's origin.
constexpr float kNoBasePoint = 1.1920929e-7f;
// Resurrection at a building: the types that raise the dead, the prices in
// Verdin and how long a single-player avatar may wait.
constexpr uint16_t kResurrectingBuildings[] = {122, 140, 156, 185, 196, 211};
constexpr uint32_t kPriceAvatar = 500;
constexpr uint32_t kPriceHero = 250;
// Counted in game steps, not seconds: it is compared with a difference of two step numbers.
constexpr uint32_t kAvatarWaitSteps = 1800;
// The record's flags the check reads.
constexpr uint8_t kSpellTargetSelf = 0x80;
constexpr uint8_t kTargetOwnLevel = 0x40;
constexpr uint8_t kCastOneInstance = 0x02;
constexpr uint8_t kCastSummon = 0x08;
constexpr uint8_t kCastWhileSilenced = 0x10;

// Null stands for both missing game data and an unknown spell. Callers need not tell them apart,
// but must test before reading the record.
const CResSpell* CmdSpellRecord(uint32_t spell) {
  const CResMain* data = CResMain::Instance();
  return data && data->SpellExists(spell) ? &data->SpellGet(spell) : nullptr;
}

// The cost depends on the figure's power in this spell and on its level, so it has to be worked
// out for each caster. Without a record it is 0, and the mana tests then pass.
float ManaCost(const CResSpell* record, const CGdFigure& figure, uint32_t spell) {
  return record ? record->GetParameter(3, figure.GetSpellPower(spell), figure.GetLevel()) : 0.0f;
}

// A figure without the mana aspect counts as having 0 mana, so it can pay only for spells that
// cost nothing.
float ManaOf(const CGdFigure& figure) {
  const CGdAspectMana* mana = figure.GetAspectMana();
  return mana ? mana->GetCurrent() : 0.0f;
}

// Height is ignored. The second place comes as x and z, because map points hold the world's z in
// their y; callers pass point.y as bz.
float FlatDistance(const CGeoVector3& a, float bx, float bz) {
  const float dx = bx - a.x;
  const float dz = bz - a.z;
  return std::sqrt(dx * dx + dz * dz);
}

// Both bounds are exclusive: with 2 and 10, a distance of exactly 2 or 10 is already out of range.
// With 0 and 0 every distance is out.
bool OutOfRange(float d, float lo, float hi) { return d <= lo || d >= hi; }

// Owner id 0 means nobody owns the entity, so the player lookup is skipped and mana is charged as
// usual.
bool NoManaUsage(const CGdEntity& caster) {
  const CGdPlayerBase* owner = caster.GetOwner() ? GdGetPlayerById(caster.GetOwner()) : nullptr;
  return owner && owner->GetNoManaUsage() != 0;
}

const IGdRPGRecord* PartyRecord(const CGdFigure& figure) {
  const CGdPlayerBase* owner = figure.GetOwner() ? GdGetPlayerById(figure.GetOwner()) : nullptr;
  return owner ? owner->GetRPGData() : nullptr;
}

// The campaign figure of an avatar (0) or hero (1 + its position).
uint8_t CampaignFigureIndex(const CGdFigure& figure) {
  // A hero at position 2 gives 3, the numbering that the equipment lookup expects. A hero without
  // its aspect falls back to 0, the avatar's index.
  if (figure.GetTask() != CGdFigure::kTaskHero) return 0;
  const auto* hero = static_cast<const CGdAspectHeroFigure*>(figure.GetAspect(kGdAspectTypeHeroFigure));
  return hero ? static_cast<uint8_t>(hero->GetHeroPosition() + 1) : 0;
}

// A finished building of a resurrecting type whose owner exists.
CGdPlayerBase* ResurrectingOwner(uint32_t id, CGdBuilding*& building) {
  // The building is written even when the result is null, and may itself be null then. Only a
  // non-null result promises callers that they can use it.
  CGdIdAdministration* registry = GetGdIdAdministration();
  building = dynamic_cast<CGdBuilding*>(registry ? registry->GetEntity(id) : nullptr);
  if (!building || !building->IsComplete()) return nullptr;
  const uint16_t type = building->GetTypeId();
  bool raises = false;
  for (uint16_t t : kResurrectingBuildings) raises = raises || t == type;
  return raises && building->GetOwner() ? GdGetPlayerById(building->GetOwner()) : nullptr;
}

// The record's spawn point turned and moved with the building, on the ground.
SGdPoint2 SpawnPoint(const CGdBuilding& building) {
  // Elements 9 to 11 of the record's spawn position serve as the offset in the building's own
  // space. The transform then applies the building's rotation and place, and the height is dropped
  // on return.
  const CResBuildingBase* record = building.GetRecord();
  CGeoVector3 offset;
  if (record) {
    const auto spawn = record->GetSpawnPosition();
    offset = {spawn[9], spawn[10], spawn[11]};
  }
  const CGeoVector3 p = building.GetTransform().TransformPoint(offset);
  return {p.x, p.z};
}

// The party figure made at the building, or null; the price is taken only
// for a figure made.
void SpawnAtBuilding(CGdPlayerBase& owner, const CGdBuilding& building, uint16_t figureIndex, uint32_t price) {
  // Index 0 makes the avatar and any other index the hero one below it, so 3 calls SpawnHero with
  // 2. Callers must have checked the owner's funds before, as nothing here compares the price with
  // the stock.
  const SGdPoint2 at = SpawnPoint(building);
  const CGdFigure* figure = figureIndex == 0
                                ? owner.SpawnAvatar(at, 0, 1)
                                : owner.SpawnHero(at, static_cast<uint16_t>(figureIndex - 1), 0, 1);
  if (figure) owner.TakeGood(CGdPlayerBase::kGoodVerdin, price, 0, 0);
}
}  // namespace

// Collects the reasons against a cast as bits; 0 means it may start. The first part judges spell
// memory, recharge and target, the second the casting figure, so one call can report a reason from
// each. 0x0001 is an unsuitable target, 0x0002 mana, 0x0004 the weapon, 0x0008 equipment, 0x0010
// range, 0x0020 recharging or silenced, 0x0040 no spell memory, 0x0080 no usable caster, 0x0100 a
// spell already active and 0x0200 a summoning already pending.
uint16_t CGdCommands::CheckCmdCastSpell(uint32_t caster, uint32_t spell, const CGdTarget& target,
                                        uint32_t rangeTest, std::vector<SItemFound>& items) {
  items.clear();
  CGdIdAdministration* registry = GetGdIdAdministration();
  CGdEntity* entity = registry ? registry->GetEntity(caster) : nullptr;
  if (!entity) return 0x0080;
  const CResSpell* record = CmdSpellRecord(spell);
  auto* positioned = dynamic_cast<CGdEntityPositioned*>(entity);
  auto* figure = dynamic_cast<CGdFigure*>(entity);
  uint16_t word = 0;
  const auto* memory = static_cast<const CGdAspectSpellMemory*>(entity->GetAspect(kGdAspectTypeSpellMemory));
  const uint8_t targetFlags = record ? record->GetTargetFlags() : 0;
  const uint8_t castFlags = record ? record->GetCastFlags() : 0;
  if (!memory) {
    word = 0x0040;
  } else if (memory->IsRecharging(spell)) {
    // While the spell recharges the target is not looked at, so the word carries no range or
    // target bits from this part.
    word = 0x0020;
  } else if (targetFlags & kSpellTargetSelf) {
    // Spells on the caster itself need no target test. What can stop them is the same spell still
    // being on the caster, or another summoning waiting, each only if the record asks for it.
    if ((castFlags & kCastOneInstance) && entity->HasSpell(spell)) {
      word = 0x0100;
    } else if ((castFlags & kCastSummon) && entity->HasPendingSummonSpell()) {
      word = 0x0200;
    }
  } else {
    // Both limits stay 0 for a caster that is neither figure nor building, or without a record. A
    // requested range test then fails at every distance.
    float lo = 0.0f;
    float hi = 0.0f;
    if (positioned && record && (figure || entity->GetCategory() == kGdCategoryBuilding)) {
      const float power = positioned->GetSpellPower(spell);
      lo = record->GetParameter(4, power, 0);
      hi = record->GetParameter(5, power, 0);
    }
    const uint32_t category = target.ref.category;
    // The comparison relies on the entity categories being numbered in one run from figure to
    // object.
    if (category >= kGdCategoryFigure && category <= kGdCategoryObject) {
      CGdEntity* victim = registry->GetEntityByRef(target.ref);
      if (victim && victim->IsAttackable(entity)) {
        auto* victimAt = dynamic_cast<CGdEntityPositioned*>(victim);
        if (rangeTest && positioned && victimAt) {
          const CGeoVector3& v = victimAt->GetWorldPosition();
          if (OutOfRange(FlatDistance(positioned->GetWorldPosition(), v.x, v.z), lo, hi)) word |= 0x0010;
        }
        const auto* victimFigure = dynamic_cast<const CGdFigure*>(victim);
        // For spells with this flag, caster and target must both fly or both stand on the ground.
        // Buildings and objects have no such state and are let through.
        if ((targetFlags & kTargetOwnLevel) && figure && victimFigure &&
            figure->IsFlying() != victimFigure->IsFlying()) {
          word |= 0x0001;
        }
        const uint32_t kind = record ? record->GetKind() : 0;
        // Kind 1 demands a hostile target and kind 3 one that is not hostile, so a single
        // comparison serves both: a hostile target gives true against true for kind 1, but true
        // against false for kind 3.
        if (kind == 1 || kind == 3) {
          const bool hostile = IsHostileTo(*entity, *victim);
          if (hostile != (kind == 1)) word = 0x0001;
        } else if (kind == 2) {
          // Kind 2 asks for real friendship, which is tested by its own function and not derived
          // from the lack of hostility.
          if (!IsFriendlyTo(*entity, *victim)) word |= 0x0001;
        } else {
          CDbgLogger::Instance()->LogFormatted(
              kLogError, "GD", "[%i] CGdCommands::CheckCmdCastSpell: target figure -> spell (%u): illegal factiontype (%u)",
              static_cast<int>(GdCurrentStep()), spell, kind);
          word |= 0x0001;
        }
      }
    } else if (category == kGdCategoryWorld) {
      // A point off the map (or no number at all) is no place to cast at.
      if (!GdIsInsideWorld({target.x, target.y})) {
        word |= 0x0001;
      } else if (rangeTest && positioned &&
                 OutOfRange(FlatDistance(positioned->GetWorldPosition(), target.x, target.y), lo, hi)) {
        word |= 0x0010;
      }
    }
  }
  if (figure) {
    // Only the first of these three reasons is reported: a silenced figure that also lacks mana
    // gets 0x0020 without 0x0002.
    if (!IsCommandable(figure)) {
      word |= 0x0080;
    } else if (figure->HasSpell(kSpellSilenced) && !(castFlags & kCastWhileSilenced)) {
      word |= 0x0020;
    } else if (!NoManaUsage(*figure) && ManaCost(record, *figure, spell) > ManaOf(*figure)) {
      // Mana equal to the cost is enough. The player's no-mana switch is asked first and makes the
      // amount irrelevant.
      word |= 0x0002;
    }
    const uint32_t task = figure->GetTask();
    // Weapon and equipment demands bind avatars and heroes only; other figures cast without them.
    if (record && (task == CGdFigure::kTaskAvatar || task == CGdFigure::kTaskHero)) {
      CGdFigureAttackManager& attacks = figure->GetAttackManager();
      const uint32_t needs = record->GetWeaponRequirement();
      // A requirement of 1 wants a melee attack and 2 a ranged one; other values demand nothing.
      if ((needs == 1 && !attacks.HasMeleeAttack()) || (needs == 2 && !attacks.HasRangedAttack())) word |= 0x0004;
      const IGdRPGRecord* rpg = PartyRecord(*figure);
      const uint8_t index = CampaignFigureIndex(*figure);
      for (uint32_t item : record->GetEquipmentRequirements()) {
        const bool found = rpg && rpg->FindEquipmentSlot(index, item) >= 0;
        // Every required item is listed, found or not, so the caller can show the whole list.
        // Without a party record all of them count as missing.
        items.push_back({item, found ? 1u : 0u});
        if (!found) word |= 0x0008;
      }
    }
  }
  return word;
}

void CGdCommands::DoCmdCastSpell(uint32_t actor, uint32_t caster, uint32_t spell, const CGdTarget& target,
                                 uint32_t rangeTest) {
  Trace("DoCmdCastSpell", actor, caster, spell, target, rangeTest);
  CGdIdAdministration* registry = GetGdIdAdministration();
  CGdEntity* entity = registry ? registry->GetEntity(caster) : nullptr;
  if (!entity || entity->GetOwner() != actor) return;
  // The check below skips the target for spells on the caster itself, so this test is what drops
  // such an order when it carries a point off the map. It also leaves a log entry.
  if (target.ref.category == kGdCategoryWorld && !GdIsInsideWorld({target.x, target.y})) {
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "GD",
                                         "[%i] CGdCommands::DoCmdCastSpell: target point off the map, dropped (Caster: %u, Spell: %u)",
                                         static_cast<int>(GdCurrentStep()), caster, spell);
    return;
  }
  std::vector<SItemFound> items;
  // Any bit refuses the order. The item list is needed only for the call and is thrown away.
  if (CheckCmdCastSpell(caster, spell, target, rangeTest, items) != 0) return;
  if (auto* figure = dynamic_cast<CGdFigure*>(entity)) {
    gdcommands::HandOver(*figure, std::make_unique<CGdJobChainCastSpell>(figure, target, spell, true), 0);
  }
}

int CGdCommands::CheckCmdCastResurrect(uint32_t caster, uint32_t dead) {
  CGdFigure* figure = FigureById(caster);
  CGdFigure* body = FigureById(dead);
  // An unowned figure cannot raise anyone, and both must be in the same team, though not
  // necessarily under the same player.
  if (!figure || !body || figure->GetOwner() == 0 || figure->GetTeam() != body->GetTeam()) return 0;
  if (!figure->GetAspectMana()) return 0;
  if (ManaOf(*figure) < ManaCost(CmdSpellRecord(kSpellResurrect), *figure, kSpellResurrect)) return 0;
  auto isHero = [](const CGdFigure& f) {
    return f.GetTask() == CGdFigure::kTaskAvatar || f.GetTask() == CGdFigure::kTaskHero;
  };
  // Caster and body must each be an avatar or hero, and the body must still exist as a figure but
  // be dead.
  return isHero(*figure) && isHero(*body) && !body->IsAlive() ? 1 : 0;
}

void CGdCommands::DoCmdCastResurrect(uint32_t actor, uint32_t caster, uint32_t dead) {
  Trace("DoCmdCastResurrect", actor, caster, dead);
  CGdFigure* figure = gdcommands::OwnFigure(actor, caster);
  if (!figure || !CheckCmdCastResurrect(caster, dead)) return;
  // The body can be looked up again without a null test because the check has just refused ids
  // that lead to no figure.
  figure->GetJobManager().SetNextJobChain(
      std::make_unique<CGdJobChainCastSpell>(figure, FigureById(dead)->GetTarget(), kSpellResurrect, true), false);
}

// Answers 1 only when the hero is far enough away to be worth summoning and stands where no enemy
// threatens. A zero checkMana leaves out the cost, so a caller can ask about the rest alone.
int CGdCommands::CheckCmdSummonHeroes(uint32_t avatar, uint32_t hero, uint32_t checkMana) {
  CGdFigure* a = FigureById(avatar);
  CGdFigure* h = FigureById(hero);
  if (!a || !h || a->GetTask() != CGdFigure::kTaskAvatar || !a->IsAlive()) return 0;
  if (const CGdAspectCombat* combat = a->GetAspectCombat(); combat && combat->IsFighting()) return 0;
  if (checkMana && ManaCost(CmdSpellRecord(kSpellSummonHeroes), *a, kSpellSummonHeroes) > ManaOf(*a)) return 0;
  if (h->GetTask() != CGdFigure::kTaskHero || !h->IsAlive()) return 0;
  const CGeoVector3& from = a->GetWorldPosition();
  const CGeoVector3& to = h->GetWorldPosition();
  // The spot tested is the hero's, not the avatar's, while the enemies are those of the avatar's
  // owner.
  if (!IsSpotSafeFromEnemies({to.x, to.z}, a->GetOwner())) return 0;
  // Distance and sector are compared first, as either can settle the answer without asking for a
  // path.
  if (FlatDistance(from, to.x, to.z) >= kSummonDistance || a->GetSector() != h->GetSector()) return 1;
  IGdPathGrid* grid = GetGdPathGrid();
  if (!grid) return 0;
  // A hero close by in a straight line may still have a long walk: 10 m apart with a path of 40 m
  // allows the summoning, with a path of 12 m it does not.
  return grid->GetPathLength({from.x, from.z}, {to.x, to.z}, 0) >= kSummonDistance ? 1 : 0;
}

void CGdCommands::DoCmdSummonHeroes(uint32_t actor, uint32_t avatar, uint32_t hero) {
  Trace("DoCmdSummonHeroes", actor, avatar, hero);
  CGdFigure* a = gdcommands::OwnFigure(actor, avatar);
  // Mana is always part of the test here, since this order really starts the spell.
  if (!a || !CheckCmdSummonHeroes(avatar, hero, 1)) return;
  a->GetJobManager().SetNextJobChain(
      std::make_unique<CGdJobChainCastSpell>(a, FigureById(hero)->GetTarget(), kSpellSummonHeroes, true), false);
}

// Looks for one reason to call the spot unsafe and returns 0 at the first; if none turns up the
// answer is 1. An unknown player or a missing registry also gives 1, because hostility cannot be
// judged then.
uint32_t CGdCommands::IsSpotSafeFromEnemies(const SGdPoint2& position, uint32_t player) {
  const CGeoVector3 spot{position.x, 0.0f, position.y};
  const CGdPlayerBase* owner = GdGetPlayerById(player);
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!owner || !registry) return 1;
  std::vector<uint32_t> defenders;
  CGdSpatialQuery query;
  query.QueryCircle(position, kSafeRadius, SGdCategoryMask::Of(kGdCategoryFigure));
  while (const CGdEntityPositioned* e = query.Next()) {
    const CGeoVector3& p = e->GetWorldPosition();
    // The distance is measured again from the figure's position, so a defender is a living figure
    // of this player whose own position is within 10 m.
    if (e->GetOwner() == player && e->IsAlive() && FlatDistance(spot, p.x, p.z) <= kSafeRadius) {
      defenders.push_back(e->GetId());
    }
  }
  const CGdTeamManager& teams = *registry->GetTeamManager();
  // All figures are walked instead of a circle around the spot, because an enemy can be far away
  // while its base point lies close by.
  CGdEntityIterator figures(*registry, kGdCategoryFigure);
  while (CGdEntity* e = figures.Next()) {
    auto* enemy = dynamic_cast<CGdFigure*>(e);
    if (!enemy || !enemy->IsAlive() || !teams.IsHostile(owner->GetTeam(), enemy->GetTeam())) continue;
    const SGdPoint2& base = enemy->GetBasePoint();
    // One coordinate away from zero is enough for the base point to count as set. A base within 10
    // m makes the spot unsafe wherever the enemy is now.
    if ((std::fabs(base.x) >= kNoBasePoint || std::fabs(base.y) >= kNoBasePoint) &&
        FlatDistance(spot, base.x, base.y) <= kSafeRadius) {
      return 0;
    }
    const CGeoVector3& p = enemy->GetWorldPosition();
    const float d = FlatDistance(spot, p.x, p.z);
    // Between 10 and 30 m an enemy matters only if it is fighting one of the defenders: at 20 m it
    // is passed over unless its target is in the list.
    if (d <= kSafeFightRadius) {
      if (const CGdAspectCombat* combat = enemy->GetAspectCombat()) {
        const uint32_t fought = combat->GetTargetRef().id;
        for (uint32_t id : defenders) {
          // Id 0 means the enemy has no target and must not match anything.
          if (fought != 0 && fought == id) return 0;
        }
      }
    }
    if (d > kSafeRadius) continue;
    // Flyers are not held up by walls, so within 10 m no path is measured for them. A walker 6 m
    // off behind a wall with an 18 m way round does not count as near.
    if (enemy->IsFlying()) return 0;
    IGdPathGrid* grid = GetGdPathGrid();
    // Without a grid nothing tells the walk's length: count it as near.
    if (!grid || grid->GetRangePathLength(p.x, p.z, position.x, position.y, 0.0f, 5.0f) <= kSafeRadius) return 0;
  }
  return 1;
}

int CGdCommands::CheckCmdResurrectAvatar(uint32_t building) {
  CGdBuilding* site = nullptr;
  CGdPlayerBase* owner = ResurrectingOwner(building, site);
  // A figure id other than 0 means the avatar is still on the map, so a second one is never made.
  if (!owner || owner->GetAvatarFigure() != 0) return 0;
  const uint32_t died = owner->GetAvatar().deathStep;
  const CGtGameSettings* settings = GetGdGameSettings();
  // The limit applies only in single-player mode and only once a death step is recorded. With a
  // death at step 1000, step 2800 is still in time, as 1800 is not above the limit; step 2801 is
  // too late.
  if (died != 0 && GdCurrentStep() - died > kAvatarWaitSteps && settings &&
      settings->GetGameMode() == kGdGameModeSingle) {
    return 0;
  }
  return owner->GetGoodAmount(CGdPlayerBase::kGoodVerdin) >= kPriceAvatar ? 1 : 0;
}

void CGdCommands::DoCmdResurrectAvatar(uint32_t actor, uint32_t building) {
  Trace("DoCmdResurrectAvatar", actor, building);
  CGdBuilding* site = nullptr;
  CGdPlayerBase* owner = ResurrectingOwner(building, site);
  // Only the building's owner may give the order. The owner test comes from this lookup, since the
  // check itself does not know who is asking.
  if (!owner || owner->GetId() != actor || !CheckCmdResurrectAvatar(building)) return;
  SpawnAtBuilding(*owner, *site, 0, kPriceAvatar);
}

int CGdCommands::CheckCmdResurrectHero(uint32_t building, uint16_t heroIndex) {
  CGdBuilding* site = nullptr;
  CGdPlayerBase* owner = ResurrectingOwner(building, site);
  // The index is bounded before it is used to fetch the hero's figure; the order of these
  // conditions must stay.
  if (!owner || heroIndex >= CGdPlayerBase::kHeroCount || owner->GetHeroFigure(heroIndex) != 0) return 0;
  const IGdRPGRecord* rpg = owner->GetRPGData();
  SGdRPGFigureStats stats;
  // Campaign figure 0 is the avatar, so the hero's stats lie one higher. A hero without stats in
  // the party record cannot be raised.
  if (!rpg || !rpg->GetFigureStats(static_cast<uint8_t>(heroIndex + 1), stats)) return 0;
  return owner->GetGoodAmount(CGdPlayerBase::kGoodVerdin) >= kPriceHero ? 1 : 0;
}

void CGdCommands::DoCmdResurrectHero(uint32_t actor, uint32_t building, uint16_t heroIndex) {
  Trace("DoCmdResurrectHero", actor, building, static_cast<uint32_t>(heroIndex));
  CGdBuilding* site = nullptr;
  CGdPlayerBase* owner = ResurrectingOwner(building, site);
  if (!owner || owner->GetId() != actor || !CheckCmdResurrectHero(building, heroIndex)) return;
  // The index is raised by one because 0 would mean the avatar; SpawnAtBuilding takes the one off
  // again, so hero 2 travels as 3 and is spawned as 2.
  SpawnAtBuilding(*owner, *site, static_cast<uint16_t>(heroIndex + 1), kPriceHero);
}
