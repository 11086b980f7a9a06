// The scan of a combat aspect: which entities it considers, how it weighs
// them, which of the owner's attacks it could use on each, and the factors
// of distance, level and stickiness. Every ranking writes into the scratch
// record Combat and replaces it only with a strictly higher rank, so the
// order in which candidates and attacks are tried is part of the result.

#include <algorithm>
#include <array>
#include <cmath>

#include "gd/aspect/GdAspectCollision.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/aspect/GdAspectHate.h"
#include "gd/aspect/GdAspectPet.h"
#include "gd/aspect/GdAspectSpellMemory.h"
#include "gd/aspect/GdCombatHelpers.h"
#include "gd/aspect/GdCombatValues.h"
#include "gd/core/GdGameValues.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/core/GtRandom.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdEntityCast.h"
#include "gd/entity/GdEntityPositionList.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/job/GdJobChainAttackMelee.h"
#include "gd/world/GdPathGrid.h"
#include "gd/world/GdSpatialIndex.h"
#include "res/GtAttack.h"
#include "res/ResBuildingNPC.h"
#include "res/ResBuildingRTS.h"
#include "res/ResMain.h"
#include "res/ResRace.h"

namespace {
constexpr uint32_t kAbilityShadowCreature = 101;
constexpr uint32_t kCombatScanAbilitySeesShadows = 102;
constexpr uint32_t kSpellMark = 161;
// Figures and buildings.
constexpr SGdCategoryMask kMaskFiguresBuildings{0x6, 0};
// Buildings, objects and deposits block a line of fire.
constexpr uint32_t kCombatScanSightMask = 44;
// A reach of 30, squared so that it can be compared with DistanceSquared2 without a root.
constexpr float kPetMasterReachSquared = 900.0f;
// A range of 15, squared, for owners that are neither figures nor buildings.
constexpr float kDefaultAggroSquared = 225.0f;

// Having the ability is not enough: the figure must be in shadow at this moment. Anything that is
// not a figure gives false.
bool IsShadowFigure(const CGdEntity& entity) {
  if (!entity.HasAbility(kAbilityShadowCreature)) return false;
  const auto* figure = GdAsFigure(&entity);
  return figure && (figure->GetFlags() & CGdFigure::kFlagShadow);
}

bool IsFlyingFigure(const CGdEntity& entity) {
  const auto* figure = GdAsFigure(&entity);
  return figure && figure->IsFlying();
}

// Measures on the ground plane only. Height is left out, so a flyer straight above the owner is at
// distance zero.
float DistanceSquared2(const CGeoVector3& a, const CGeoVector3& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return dx * dx + dz * dz;
}

float Radius(const CGdEntity& entity) {
  const auto* figure = GdAsFigure(&entity);
  return figure ? figure->GetCylinderRadius() : 0.0f;
}

// Null when the building record or the race is missing, or when the entity is of another kind.
// Callers turn null into a range or a hate share of zero.
const SResRace* RaceOf(const CGdEntity& entity) {
  const CResMain& data = *CResMain::Instance();
  uint8_t race = 0;
  if (const auto* figure = GdAsFigure(&entity)) {
    race = figure->GetRace();
  } else if (const auto* building = GdAsBuilding(&entity)) {
    // A building takes its race from its record.
    const uint16_t type = building->GetTypeId();
    if (building->IsRTSBuilding()) {
      const auto& table = data.GetBuildingRTSTable();
      const auto it = table.find(type);
      if (it == table.end()) return nullptr;
      race = it->second.GetRace();
    } else {
      const auto& table = data.GetBuildingNPCTable();
      const auto it = table.find(type);
      if (it == table.end()) return nullptr;
      race = it->second.GetRace();
    }
  } else {
    return nullptr;
  }
  return data.RaceExists(race) ? &data.RaceGet(race) : nullptr;
}

bool HasAnySpell(const CGdEntity& entity, std::initializer_list<uint32_t> ids) {
  if (entity.GetSpellList().empty()) return false;
  for (uint32_t id : ids) {
    if (entity.HasSpell(id)) return true;
  }
  return false;
}

// The entity that a mark spell (161) of the entity records, for each such spell.
template <class Fn>
void ForEachMark(const CGdEntity& bearer, Fn&& fn) {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return;
  for (const SGdSpellEntry& entry : bearer.GetSpellList()) {
    if (entry.spellId != kSpellMark) continue;
    // A spell entity that is gone or records no mark yields null from the cast and is passed over.
    if (const auto* mark = dynamic_cast<const IGdCombatMarkSpell*>(registry->GetEntity(entry.spellEntityId))) {
      fn(mark->GetMarkedEntityId());
    }
  }
}
}  // namespace

// --- ranges ---------------------------------------------------------------------------

float CGdAspectCombat::GetVisualRange() const {
  // The order decides for an owner with both bits: a catapult keeps the catapult's range even if
  // it is also a tower.
  const SGdCombatValues& v = Values();
  if (m_attributeFlags & kAttrCatapult) return v[kGdCombatVisrangeCatapult];
  if (m_attributeFlags & kAttrTower) return v[kGdCombatVisrangeTower];
  return v[kGdCombatVisrangeUnit];
}

float CGdAspectCombat::GetAggroRangeSquared() const {
  const CGdEntity* owner = GetOwner();
  const float visual = GetVisualRange();
  if (owner->GetCategory() == kGdCategoryFigure) {
    // AI units and towers notice enemies as far as they see. Other figures and buildings use the
    // search range of their race, and without a race they get zero.
    if (m_attributeFlags & kAttrAiUnit) return visual * visual;
  } else if (owner->GetCategory() == kGdCategoryBuilding) {
    if (m_attributeFlags & kAttrTower) return visual * visual;
  } else {
    return kDefaultAggroSquared;
  }
  const SResRace* race = RaceOf(*owner);
  const float range = race ? static_cast<float>(race->GetSearchRange()) : 0.0f;
  return range * range;
}

float CGdAspectCombat::GetLeashSquared() const {
  const SGdCombatValues& v = Values();
  const float leash =
      (m_attributeFlags & kAttrHumanUnit) ? v[kGdCombatBasepointDistancePlayer] : v[kGdCombatBasepointDistanceCreep];
  return leash * leash;
}

float CGdAspectCombat::GetMaxPathLength() const {
  const SGdCombatValues& v = Values();
  if (m_attributeFlags & kAttrHumanUnit) return v[kGdCombatMaxPathlengthPlayer];
  if (m_attributeFlags & kAttrAiUnit) return v[kGdCombatMaxPathlengthAi];
  return v[kGdCombatMaxPathlengthCreep];
}

// Collects the reach of each known spell, rod and attack and keeps the smallest, or 20 if there is
// none. It ends by wiping the scan state, style flags and spell list included, so a call between
// Refresh and Scan would undo the preparation.
float CGdAspectCombat::GetShortestRange() {
  float shortest = 20000.0f;
  const CGdEntityPositioned* owner = OwnerPositioned();
  const uint16_t level = owner->GetLevel();
  const CResMain& data = *CResMain::Instance();
  if (const auto* memory = static_cast<const CGdAspectSpellMemory*>(owner->GetAspect(kGdAspectTypeSpellMemory))) {
    for (const auto& [id, entry] : memory->GetSpells()) {
      if (!data.SpellExists(id)) continue;
      const float power = static_cast<float>(level) * entry.PowerFactor;
      shortest = std::min(shortest, data.SpellGet(id).GetParameter(5, power, level));
    }
  }
  if (CGdFigure* figure = OwnerFigure()) {
    const bool keepsDistance = (figure->GetFlags() & CGdFigure::kFlagCombatMode) != 0;
    for (const CGtAttack& a : figure->GetAttackManager().GetAttacks()) {
      if (a.WeaponType == 9) {
        if (data.SpellExists(a.RodSpell)) {
          shortest = std::min(shortest, data.SpellGet(a.RodSpell).GetParameter(5, a.RodSpellPower, level));
        }
      } else if (!(keepsDistance && a.IsMelee())) {
        shortest = std::min(shortest, a.Range[1]);
      }
    }
  }
  ClearScanState();
  return shortest == 20000.0f ? 20.0f : shortest;
}

// --- the scan -------------------------------------------------------------------------

float CGdAspectCombat::ScanLeashSquared() {
  // Worked out at the first question of a scan and then kept until ClearScanState puts -1 back.
  if (m_scanLeashSquared < 0.0f) m_scanLeashSquared = GetLeashSquared();
  return m_scanLeashSquared;
}

float CGdAspectCombat::ScanAggroRangeSquared() {
  if (m_scanAggroSquared < 0.0f) m_scanAggroSquared = GetAggroRangeSquared();
  return m_scanAggroSquared;
}

uint32_t CGdAspectCombat::OwnerSector() {
  const CGeoVector3& p = OwnerPositioned()->GetPosition();
  // The sector is looked up again only when the owner's position differs at all from the
  // remembered one. Without a grid, zero is remembered in the same way until the owner moves.
  if (!m_ownerSectorKnown || !(p == m_ownerSectorAt)) {
    const IGdPathGrid* grid = GetGdPathGrid();
    m_ownerSector = grid ? grid->GetSector(p) : 0;
    m_ownerSectorAt = p;
    m_ownerSectorKnown = true;
  }
  return m_ownerSector;
}

// Gives an empty list when the owner has no collision aspect or there is no index. The sphere is
// centred at the height of the owner's target point, not at its feet. Results are copied out so
// that m_query can be emptied for the next use.
void CGdAspectCombat::QueryAround(float radius, std::vector<CGdEntityPositioned*>& out) const {
  out.clear();
  const CGdEntityPositioned* owner = OwnerPositioned();
  const auto* collision = static_cast<const CGdAspectCollisionBase*>(owner->GetAspect(kGdAspectTypeCollision));
  CGdSpatialIndex* index = GetGdSpatialIndex();
  if (!collision || !index) return;
  m_query.Clear();
  index->QuerySphere(m_query, CGeoSphere(radius, owner->GetWorldPosition() + collision->GetTargetPointHeight()),
                     kMaskFiguresBuildings);
  out.assign(m_query.GetResults().begin(), m_query.GetResults().end());
  m_query.Clear();
}

// Adds the enemies on a hate list with their hate as weight, wherever they stand; AddCandidate
// still applies the range limits. The loop ends at the first zero, so it relies on entries with
// hate standing before those without.
void CGdAspectCombat::MergeHateList(CGdAspectHate* hate) {
  if (!hate) return;
  CGdIdAdministration* registry = GetGdIdAdministration();
  const CGdEntity* owner = GetOwner();
  for (const CGdHateList::SEntry& e : hate->GetList().GetEntries()) {
    if (e.value == 0) break;
    auto* entity = GdAsPositioned(registry->GetEntityByRef(e.entity));
    if (entity && entity->IsAttackable(owner) && GdRelationOf(*entity, *owner) < 0) {
      AddCandidate(entity, static_cast<float>(e.value), true);
    }
  }
}

// Gathers candidates first, then ranks them in stages: special targets, corpses, normal targets,
// and last those blocked a short while ago. A spell found in one stage keeps most later stages
// from running. Friendly targets are ranked during the gathering itself. The candidate count,
// style flags and m_combat are not reset here, so Refresh has to run before.
void CGdAspectCombat::Scan(bool hint) {
  m_manualAttack = 0;
  SGdCombatRecord ally;
  ally.ResetTo100();
  m_nearby.clear();
  m_corpseTargets.clear();
  m_specialList.clear();
  m_normalList.clear();
  m_leashExceeded = 0;
  CGdEntityPositioned* owner = OwnerPositioned();
  CGdFigure* self = OwnerFigure();
  CGdIdAdministration* registry = GetGdIdAdministration();
  QueryAround(GetVisualRange(), m_nearby);
  bool fighting = IsFighting();

  // Pets of some units perceive from their master.
  CGdEntity* centre = owner;
  if (m_attributeFlags & (kAttrPetPerception | kAttrPetPerceptionOwnHate)) {
    if (const auto* pet = static_cast<const CGdAspectPet*>(owner->GetAspect(kGdAspectTypePet))) {
      // Only the hate list is taken from the master. The search for nearby entities has already
      // been made around the owner.
      if (CGdEntity* master = registry->GetEntity(pet->GetMasterId())) centre = master;
    }
  }
  CGdAspectHate* centreHate = static_cast<CGdAspectHate*>(centre->GetAspect(kGdAspectTypeHate));
  CGdAspectHate* ownHate = OwnerHate();
  m_needsLineOfFire = 1;
  if (m_attributeFlags & kAttrCatapult) {
    // Zero is copied into the candidates added from here on, and EvaluateCandidateList then ranks
    // them without a sight test.
    m_needsLineOfFire = 0;
  } else if (const auto* building = GdAsBuilding(owner)) {
    if (GdIsAttackingBuildingType(*building) && building->GetTypeId() == 106 &&
        !(building->GetBuildingFlags() & CGdBuilding::kFlagRTSRecord)) {
      m_needsLineOfFire = 0;
    }
  }
  MergeHateList(centreHate);
  if (m_attributeFlags & kAttrPetPerceptionOwnHate) MergeHateList(ownHate);
  // Must be a list that was merged just above: the loop below skips enemies with hate in it
  // because they are already candidates.
  CGdAspectHate* hateForWeight = (m_attributeFlags & kAttrPetPerceptionOwnHate) ? ownHate : centreHate;

  uint32_t enemies = 0;
  if (!m_nearby.empty()) {
    const bool seesShadow =
        owner->HasAbility(kCombatScanAbilitySeesShadows) || (self && (self->GetFlags() & CGdFigure::kFlagShadow));
    // With more than 50 entities near, HelpAlly stops after one attacker for each ally, which
    // bounds the work.
    const bool crowded = m_nearby.size() > 50;
    // The relation of each team to the owner's, asked once while no
    // observer has been told anything.
    constexpr int16_t kUnknownRelation = 0x100;
    std::array<int16_t, 256> relations;
    // The marker 0x100 lies outside the range of the int8 that a relation is read back into, so no
    // real answer can be mistaken for it. The table is indexed by team and has room for 256.
    relations.fill(kUnknownRelation);
    uint32_t relationsSince = m_notifications;
    for (size_t i = 0; i < m_nearby.size(); ++i) {
      CGdEntityPositioned* e = m_nearby[i];
      bool corpse = false;
      if ((m_styleFlags & kStyleCorpses) && e->GetCategory() == kGdCategoryFigure && e->IsCorpse()) {
        const uint32_t task = static_cast<const CGdFigure*>(e)->GetTask();
        const bool party = task == CGdFigure::kTaskHero || task == CGdFigure::kTaskAvatar;
        // Corpse spell 424 takes fallen heroes and avatars and nothing else; the other corpse
        // spells take everything but them.
        if (party == (m_corpseSpell == 424)) {
          m_corpseTargets.push_back(e);
          corpse = true;
        }
      }
      if (IsShadowFigure(*e) && !seesShadow) continue;
      if (m_styleFlags & kStyleTurned) {
        // A turned owner takes whatever it can attack, without asking for the relation and without
        // the limits of AddCandidate. The weight of -1 counts as no hate, so sight is tested, yet
        // it is not zero, so narrow pursuit does not hold it back.
        if (e->IsAttackable(owner)) m_normalList.push_back({e, -1.0f, m_needsLineOfFire});
        continue;
      }
      if (m_notifications != relationsSince) {
        relations.fill(kUnknownRelation);
        relationsSince = m_notifications;
      }
      int16_t& known = relations[e->GetTeam()];
      if (known == kUnknownRelation) known = GdRelationOf(*e, *owner);
      const int8_t relation = static_cast<int8_t>(known);
      if (relation < 0) {
        if (corpse || !e->IsAttackable(owner)) continue;
        // Team 0 can be fought but does not cause the notice that enemies were sighted.
        if (e->GetTeam() != 0) ++enemies;
        const float hate = hateForWeight ? hateForWeight->GetHate(e->GetRef()) : 0.0f;
        // An enemy with hate already came in through MergeHateList. Adding it again would only
        // repeat the entry, so just the merely seen ones enter here, with weight zero.
        if (hate <= 0.0f) AddCandidate(e, 0.0f, true);
      } else if (relation > 0 && e != owner && !(m_styleFlags & kStyleSilenced)) {
        // An ally under one of these three spells is treated as a possible target.
        // EvaluateHostileTarget knows the same ids and lifts its ban on friends for them.
        if (HasAnySpell(*e, {49, 243, 320})) {
          AddCandidate(e, 0.0f);
        } else if (e->IsAlive() && (!m_spellList.empty() || (m_styleFlags & kStyleRod))) {
          // Allies are ranked only if the owner could do something for them, that is, has a listed
          // spell or a rod. The one scratch record is cleared for each ally.
          ++m_allyCount;
          ally.Clear();
          ally.Rank = 100.0f * GetTargetFactor(*e, hint);
          EvaluateFriendlyTarget(*e, ally, true);
        }
        HelpAlly(*e, fighting, crowded);
      }
    }
  }
  // The owner ranks itself after all others. As only a strictly higher rank replaces a record, an
  // ally of equal rank keeps its place.
  if (!(m_styleFlags & kStyleTurned)) EvaluateFriendlyTarget(*owner, ally, true);
  if (enemies) Notify([this](CGdAspectCombatStateChangeListener& l) { l.OnEnemiesSighted(this); });
  // A human player's unit in shadow form that is not fighting leaves its special targets alone in
  // this pass.
  if (!m_specialList.empty() &&
      (!(m_attributeFlags & kAttrHumanUnit) || fighting || !(m_styleFlags & kStyleShadowForm))) {
    EvaluateCandidateList(m_specialList, true, fighting, hint, true);
  }
  // Corpses are normally tried only if no spell was found yet, but 392 and 393 compete even then.
  // Apart from 424 and rods, a corpse spell also needs a fight or at least one candidate.
  if ((!m_combat.IsSpellRecord() || m_corpseSpell == 392 || m_corpseSpell == 393) && !m_corpseTargets.empty() &&
      (m_styleFlags & kStyleCorpses) &&
      (m_corpseSpell == 424 || (m_styleFlags & kStyleRod) || fighting || m_candidateCount > 0)) {
    EvaluateCorpseSpell();
  }
  if (!m_combat.IsSpellRecord()) EvaluateCandidateList(m_normalList, false, fighting, hint, true);
  // Targets blocked lately were passed over so far. They get their turn only if no spell was
  // found, and the special ones only if no usable attack was found either.
  if (!m_blockedSeen.empty() && !m_combat.IsSpellRecord()) {
    if (!m_combat.HoldsUsableAttack() && !m_specialList.empty()) {
      EvaluateCandidateList(m_specialList, true, fighting, hint, false);
    }
    if (!m_combat.IsSpellRecord()) EvaluateCandidateList(m_normalList, false, fighting, hint, false);
  }
}

// Ranks nothing but the hate list, without pursuit and without a sight test. The amount of hate
// plays no part: the last hate source counts in full and the others count half.
void CGdAspectCombat::ScanHateOnly(bool hint) {
  CGdAspectHate* hate = OwnerHate();
  if (!hate) return;
  CGdIdAdministration* registry = GetGdIdAdministration();
  const SGdEntityRef current = hate->GetLastHateSource();
  bool seen = false;
  // A copy, because entries whose entity is gone are removed from the list during the walk.
  const std::vector<CGdHateList::SEntry> entries = hate->GetList().GetEntries();
  for (const CGdHateList::SEntry& e : entries) {
    auto* entity = registry->IsRefValid(e.entity) ? GdAsPositioned(registry->GetEntityByRef(e.entity))
                                                  : nullptr;
    if (!entity) {
      hate->RemoveEntry(e.entity);
      continue;
    }
    SGdCombatRecord r;
    r.Rank = 100.0f;
    if (e.entity == current) {
      seen = true;
    } else {
      r.Rank *= 0.5f;
    }
    r.Rank *= GetTargetFactor(*entity, hint);
    EvaluateHostileTarget(*entity, r, false, false, false);
  }
  // The last hate source may have no entry of its own in the list. It is then ranked here once, at
  // full rank. Category 0 means that there is no such source.
  if (!seen && current.category != 0 && registry->IsRefValid(current)) {
    if (auto* entity = GdAsPositioned(registry->GetEntityByRef(current))) {
      SGdCombatRecord r;
      r.Rank = 100.0f * GetTargetFactor(*entity, hint);
      EvaluateHostileTarget(*entity, r, false, false, false);
    }
  }
}

// Makes the enemies of an ally the owner's candidates. The flag fighting is both read and written
// by the caller's loop: once raised here, it holds for the later stages of Scan.
void CGdAspectCombat::HelpAlly(CGdEntityPositioned& ally, bool& fighting, bool crowded) {
  const auto* allyCombat = static_cast<const CGdAspectCombat*>(ally.GetAspect(kGdAspectTypeCombat));
  const bool allyFighting = allyCombat && allyCombat->IsFighting();
  // A living ally that is no building must itself be fighting. Buildings and the dead pass, so
  // their attackers are still answered.
  if (ally.IsAlive() && ally.GetCategory() != kGdCategoryBuilding && !allyFighting) return;
  const auto* hate = static_cast<const CGdAspectHate*>(ally.GetAspect(kGdAspectTypeHate));
  if (!hate || ally.HasAspect(kGdAspectTypePet)) return;
  // The share of the ally's hate that its attackers weigh with, found once
  // one of them is added.
  float share = -1.0f;
  auto shareOf = [&]() {
    float percent = 50.0f;
    if (ally.GetCategory() == kGdCategoryBuilding) {
      const SResRace* race = RaceOf(ally);
      percent = race ? static_cast<float>(race->GetHatePercent()) : 0.0f;
    } else if (ally.GetCategory() == kGdCategoryFigure) {
      if (m_attributeFlags & kAttrPetPerceptionOwnHate) {
        percent = 10.0f;
      } else if (m_attributeFlags & kAttrPetPerception) {
        percent = 50.0f;
      } else {
        const SResRace* race = RaceOf(ally);
        percent = race ? static_cast<float>(race->GetHatePercent()) : 0.0f;
      }
    }
    return percent * 0.01f;
  };
  CGdEntityPositioned* owner = OwnerPositioned();
  CGdIdAdministration* registry = GetGdIdAdministration();
  // Unknown until the first attacker that qualifies, then 0 or 1 for this ally. An ally without
  // such an attacker costs no sight test.
  int sight = -1;
  // Observers of a state change may change the list while candidates are
  // added: from the first one on, the rest of the list is walked as a copy
  // (kept from ally to ally). Before the first one nothing has acted on it.
  const std::vector<CGdHateList::SEntry>* entries = &hate->GetList().GetEntries();
  for (size_t i = 0; i < entries->size(); ++i) {
    const CGdHateList::SEntry e = (*entries)[i];
    if (e.value == 0) break;
    auto* attacker = GdAsPositioned(registry->GetEntityByRef(e.entity));
    if (!attacker || !attacker->IsAttackable(owner) || !IsHostileTo(*attacker, *owner)) continue;
    if (sight < 0) {
      sight = CheckSight(*owner, ally, GetVisualRange(), Values()[kGdCombatHearrange], kCombatScanSightMask, 0) ? 1 : 0;
    }
    // Unseen, the ally's attackers are none of the owner's business.
    if (!sight) break;
    if (entries != &m_hateCopy) {
      m_hateCopy.assign(entries->begin() + static_cast<ptrdiff_t>(i) + 1, entries->end());
      entries = &m_hateCopy;
      // The copy starts with the entry after this one, so the walk restarts at its front. The
      // value wraps to the largest size_t and the loop's increment brings it to zero.
      i = static_cast<size_t>(-1);
    }
    // Comes before AddCandidate, whose aggro range holds only for owners that are not fighting. In
    // the other order an attacker farther off would be refused.
    if (!(m_attributeFlags & kAttrHumanUnit) && allyFighting) {
      SetState(kStateEngaged);
      fighting = true;
    }
    if (share < 0.0f) share = shareOf();
    // With a share of 50 percent, an attacker the ally hates by 200 enters with weight 100. At the
    // 10 percent of a pet with its own hate it enters with 20.
    AddCandidate(attacker, share * static_cast<float>(e.value), true);
    if (crowded) break;
  }
}

// The gate to the two candidate lists. The flag attackable says that the caller has already asked
// that question and saves asking again. An entity may be added more than once;
// EvaluateCandidateList sums its entries.
void CGdAspectCombat::AddCandidate(CGdEntityPositioned* entity, float weight, bool attackable) {
  CGdEntityPositioned* owner = OwnerPositioned();
  if (!entity || entity == owner || (!attackable && !entity->IsAttackable(owner))) return;
  const CGeoVector3& position = entity->GetWorldPosition();
  const float d2 = DistanceSquared2(owner->GetWorldPosition(), position);
  if (!m_manualAttack) {
    const float leash = ScanLeashSquared();
    // Leaves no trace, while a target too far from the base point sets m_leashExceeded.
    if (d2 > leash) return;
    if (m_attributeFlags & (kAttrPetPerception | kAttrPetPerceptionOwnHate)) {
      const auto* pet = static_cast<const CGdAspectPet*>(owner->GetAspect(kGdAspectTypePet));
      const CGdEntityPositioned* master = pet ? GetEntityPositioned(pet->GetMasterId()) : nullptr;
      if (master && DistanceSquared2(master->GetWorldPosition(), position) > kPetMasterReachSquared) return;
    }
    if ((m_attributeFlags & kAttrFigure) && !(m_attributeFlags & kAttrAiUnit)) {
      // A null base point means that there is none, and the limit falls away. The y of this flat
      // point is compared with the world's z. AI units are not tied to it.
      const SGdPoint2& base = static_cast<const CGdFigure*>(owner)->GetBasePoint();
      if (!IsNullVector2(base)) {
        const float bx = position.x - base.x;
        const float bz = position.z - base.y;
        if (bx * bx + bz * bz > leash) {
          m_leashExceeded = 1;
          return;
        }
      }
    }
  }
  // Units of human players are exempt, and so is an owner already in a fight. The refused ones are
  // counted apart from the candidates.
  if (!(m_attributeFlags & kAttrHumanUnit) && !IsFighting() && d2 > ScanAggroRangeSquared()) {
    ++m_beyondAggroCount;
    return;
  }
  // Has to happen before ranking, as both passes of EvaluateCandidateList look the target up in
  // m_blockedSeen.
  NoteBlocked(*entity);
  std::vector<SGdCombatCandidate>* list = nullptr;
  if (IsShadowSpellTarget(*entity) || IsShadowFormTarget(*entity)) {
    // What only a shadow spell can reach goes to the special list. For the normal list both sides
    // must match, shadow against shadow or plain against plain; a mixed pair without a fitting
    // spell is dropped.
    list = &m_specialList;
  } else if (((m_styleFlags & kStyleShadowForm) != 0) == IsShadowFigure(*entity)) {
    list = &m_normalList;
  } else {
    return;
  }
  ++m_candidateCount;
  m_weightSum += weight;
  list->push_back({entity, weight, m_needsLineOfFire});
}

// Carries a remembered block over into this scan, once for each target, or forgets it when it has
// grown too old. The unsigned difference stays right when the step counter wraps. Returning
// straight after the erase keeps the dead iterator from being used.
void CGdAspectCombat::NoteBlocked(const CGdEntityPositioned& entity) {
  const uint32_t now = GdCurrentStep();
  for (auto it = m_blocked.begin(); it != m_blocked.end(); ++it) {
    if (it->ref != entity.GetRef()) continue;
    if (now - it->step >= kBlockedAge) {
      m_blocked.erase(it);
    } else if (!FindBlockedSeen(it->ref)) {
      m_blockedSeen.push_back({it->ref, it->step});
    }
    return;
  }
}

const CGdAspectCombat::SBlockedSeen* CGdAspectCombat::FindBlockedSeen(const SGdEntityRef& ref) const {
  for (const SBlockedSeen& b : m_blockedSeen) {
    if (b.ref == ref) return &b;
  }
  return nullptr;
}

// The owner must be out of shadow, know a shadow striker spell and see shadows.
bool CGdAspectCombat::IsShadowSpellTarget(const CGdEntityPositioned& entity) const {
  return (m_styleFlags & kStyleShadowStriker) && !(m_styleFlags & kStyleShadowForm) &&
         GetOwner()->HasAbility(kCombatScanAbilitySeesShadows) && entity.IsAttackable() && IsShadowFigure(entity);
}

// Each of the three spells opens one kind of target from within the shadow: 116 buildings, 117
// flying figures, 115 figures on the ground. Shadow figures are excluded, as plain attacks reach
// them.
bool CGdAspectCombat::IsShadowFormTarget(const CGdEntityPositioned& entity) const {
  if (!(m_styleFlags & kStyleShadowForm) || !entity.IsAttackable(GetOwner()) || IsShadowFigure(entity)) return false;
  if ((m_styleFlags & kStyleShadow116) && entity.GetCategory() == kGdCategoryBuilding) return true;
  if (entity.GetCategory() != kGdCategoryFigure) return false;
  const bool flying = IsFlyingFigure(entity);
  return ((m_styleFlags & kStyleShadow117) && flying) || ((m_styleFlags & kStyleShadow115) && !flying);
}

// Joins the entries of one entity, turns their sum into a rank and hands it on. Since equal ranks
// do not replace each other, the sort makes the larger id win a tie. The first pass takes targets
// that are not blocked, the second only blocked ones.
void CGdAspectCombat::EvaluateCandidateList(std::vector<SGdCombatCandidate>& list, bool special, bool /*fighting*/,
                                            bool hint, bool firstPass) {
  // Largest id first, entries of one id in the order they came: a sort
  // by (id, arrival) is that stable order without a buffer to allocate.
  for (size_t i = 0; i < list.size(); ++i) {
    list[i].arrival = static_cast<uint32_t>(i);
    list[i].id = list[i].entity->GetId();
  }
  std::sort(list.begin(), list.end(), [](const SGdCombatCandidate& a, const SGdCombatCandidate& b) {
    return a.id != b.id ? a.id > b.id : a.arrival < b.arrival;
  });
  CGdEntityPositioned* owner = OwnerPositioned();
  const uint32_t now = GdCurrentStep();
  const CGdAspectHate* hate = OwnerHate();
  CGdIdAdministration* registry = GetGdIdAdministration();
  for (size_t begin = 0; begin < list.size();) {
    size_t end = begin + 1;
    while (end < list.size() && list[end].entity == list[begin].entity) ++end;
    CGdEntityPositioned& entity = *list[begin].entity;
    const size_t first = begin;
    begin = end;
    if (!entity.IsAttackable(owner)) continue;
    const SBlockedSeen* blocked = FindBlockedSeen(entity.GetRef());
    float rank = 100.0f;
    if (firstPass) {
      if (blocked) continue;
    } else {
      if (!blocked || now - blocked->step < kBlockedRetry) continue;
      // The longer ago the block, the higher the rank: once the retry wait is over, an age of 30
      // steps gives 3000.
      rank = 100.0f * static_cast<float>(now - blocked->step);
    }
    float weight = 0.0f;
    bool checkSight = true;
    for (size_t i = first; i < end; ++i) {
      weight += list[i].weight;
      // One entry that needs no line of fire frees the whole target from the sight test.
      if (!list[i].needsLineOfFire) checkSight = false;
    }
    if (weight > 0.0f) {
      // On the special list any hate counts as 1. On the normal one it scales the rank but is at
      // least 1: hate 0.4 gives 100 and hate 40 gives 4000, before the target factor. A hated
      // target needs no sight test.
      weight = special ? 1.0f : std::max(weight, 1.0f);
      rank = rank * weight * GetTargetFactor(entity, hint);
      checkSight = false;
    } else if (m_attributeFlags & (kAttrPetPerception | kAttrPetPerceptionOwnHate)) {
      // A pet that only sees an enemy fights it when its master does.
      const auto* pet = static_cast<const CGdAspectPet*>(owner->GetAspect(kGdAspectTypePet));
      if (const CGdEntity* master = pet && registry ? registry->GetEntity(pet->GetMasterId()) : nullptr) {
        const auto* combat = static_cast<const CGdAspectCombat*>(master->GetAspect(kGdAspectTypeCombat));
        if (!combat || combat->GetBestCombat().Target.ref != entity.GetRef()) continue;
      }
    }
    // Under narrow pursuit the owner may follow only targets with weight, so one merely seen is
    // fought where it stands within reach. A manual order lifts both limits.
    const bool mayPursue = m_manualAttack || !((m_attributeFlags & kAttrNoPursuit) ||
                                               ((m_attributeFlags & kAttrNarrowPursuit) && weight == 0.0f));
    // Favours the last one to draw hate. For a silenced owner the others fall to a ten-thousandth,
    // which all but ties it to that one.
    if (hate && hate->GetLastHateSource() != entity.GetRef()) rank *= (m_styleFlags & kStyleSilenced) ? 0.0001f : 0.5f;
    if (rank > 0.0f && rank > m_combat.Rank) {
      SGdCombatRecord r;
      r.Rank = rank;
      EvaluateHostileTarget(entity, r, mayPursue, checkSight, special);
    }
  }
}

// For an owner of level 20: a target of level 46 gets 0.01, 41 gets 0.1, 36 gets 0.5, 26 gets 0.8,
// 11 to 25 get 1, and 10 or below gets 0.8 again. The tests run from the highest limit down, so
// the first that holds is the right one. An unknown level on either side is neutral.
float CGdAspectCombat::GetLevelFactor(const CGdEntityPositioned& entity) const {
  const uint32_t category = entity.GetCategory();
  const uint16_t e = category == kGdCategoryFigure || category == kGdCategoryBuilding ? entity.GetLevel() : 0;
  if (m_ownerLevel == 0 || e == 0) return 1.0f;
  const float l = static_cast<float>(m_ownerLevel);
  const float v = static_cast<float>(e);
  if (v > 2.25f * l) return 0.01f;
  if (v > 2.0f * l) return 0.1f;
  if (v > 1.75f * l) return 0.5f;
  if (v > 1.25f * l) return 0.8f;
  if (v <= 0.5f * l) return 0.8f;
  return 1.0f;
}

// Works on its own copy of the record, so the cuts made here do not reach the caller. It leaves as
// soon as the rank no longer beats m_combat.
void CGdAspectCombat::EvaluateHostileTarget(CGdEntityPositioned& entity, SGdCombatRecord r, bool mayPursue,
                                            bool checkSight, bool spellsOnly) {
  if (!entity.IsAlive() && !(m_styleFlags & kStyleCorpses)) return;
  if ((m_attributeFlags & kAttrCatapult) && IsFlyingFigure(entity)) return;
  const CGdEntity* owner = GetOwner();
  // An order ignores the level difference.
  if (!m_manualAttack) {
    r.Rank *= GetLevelFactor(entity);
    if (m_combat.Rank >= r.Rank) return;
  }
  ForEachMark(*owner, [&](uint32_t marked) {
    // A marked target is not forbidden, just ranked at a hundred-thousandth: 100 becomes 0.001,
    // enough to win if nothing else is there. A mark on the target that names the owner cuts it
    // the same way.
    if (marked == entity.GetId()) r.Rank *= 0.00001f;
  });
  if (m_combat.Rank >= r.Rank) return;
  bool turned = false;
  const CGdIdAdministration* registry = GetGdIdAdministration();
  for (const SGdSpellEntry& s : entity.GetSpellList()) {
    if (!registry || !registry->GetEntity(s.spellEntityId)) continue;
    switch (s.spellId) {
      case 49:
      case 243:
      case 320:
        turned = true;
        break;
      case 84:
      case 85:
      case 342:
        m_meleePenaltyStrong = 1;
        break;
      case 425:
        m_meleePenaltyWeak = 1;
        break;
      default:
        break;
    }
  }
  ForEachMark(entity, [&](uint32_t marked) {
    if (marked == owner->GetId()) r.Rank *= 0.00001f;
  });
  // A friend is fought only if it or the owner is turned.
  if (GdRelationOf(entity, *owner) > 0 && !turned && !(m_styleFlags & kStyleTurned)) return;
  if (!(r.Rank > m_combat.Rank)) return;
  if (!m_spellList.empty()) EvaluateSpells(entity, r, 1, mayPursue, checkSight, false);
  // Weapons are ranked only while no spell holds m_combat, and that includes a spell found for an
  // earlier target.
  if (!spellsOnly && !m_combat.IsSpellRecord()) EvaluateAttacks(entity, r, mayPursue, checkSight, true, false);
}

// Accepts neutral entities as well as friends. Spells are asked for with kind 2, where hostile
// ones use 1. Only human heroes go on to EvaluateAttacks, where hostile false leaves just their
// rods.
void CGdAspectCombat::EvaluateFriendlyTarget(CGdEntityPositioned& entity, const SGdCombatRecord& r, bool checkSight) {
  if (GdRelationOf(entity, *GetOwner()) < 0) return;
  const bool mayPursue = m_manualAttack || !(m_attributeFlags & (kAttrNarrowPursuit | kAttrNoPursuit));
  if (!m_spellList.empty()) EvaluateSpells(entity, r, 2, mayPursue, checkSight, false);
  if (m_attributeFlags & kAttrHumanHero) EvaluateAttacks(entity, r, mayPursue, checkSight, false, false);
}

// Tries each attack of the figure on one target and writes the best into m_combat. The result
// tells whether an attack took the record. With hostile false, melee and ranged attacks are passed
// over.
bool CGdAspectCombat::EvaluateAttacks(CGdEntityPositioned& entity, const SGdCombatRecord& r, bool mayPursue,
                                      bool checkSight, bool hostile, bool noDistanceFactor) {
  if ((m_styleFlags & kStyleShadowForm) && !IsShadowFigure(entity)) return false;
  if (!(m_attributeFlags & kAttrFigure)) return false;
  CGdFigure* self = OwnerFigure();
  if (!self) return false;
  const SGdCombatValues& values = Values();
  const CResMain& data = *CResMain::Instance();
  const bool targetFigure = entity.GetCategory() == kGdCategoryFigure;
  const bool targetBuilding = entity.GetCategory() == kGdCategoryBuilding;
  // These spells count only while the scan has at least one candidate. The rank then drops to a
  // hundred-thousandth.
  const bool warded = m_candidateCount > 0 && HasAnySpell(entity, {86, 208, 260, 261, 87, 323, 321});
  bool replaced = false;
  const std::vector<CGtAttack>& attacks = self->GetAttackManager().GetAttacks();
  for (size_t i = 0; i < attacks.size(); ++i) {
    const CGtAttack& attack = attacks[i];
    float x = r.Rank;
    if ((m_styleFlags & kStyleSupport) && !m_manualAttack && !m_userForceAttack) x *= 0.1f;
    if (warded) {
      x *= 0.00001f;
      if (x == 0.0f || m_combat.Rank >= r.Rank) continue;
    }
    const CGtAttack* ranked = &attack;
    // Declared outside the branch because ranked may point to it until the end of the round. The
    // attack manager's own entry stays unchanged.
    CGtAttack rodAsMelee;
    uint8_t type = attack.WeaponType;
    if (type == 9) {
      x *= values[kGdCombatRankFactorStaff];
      bool usable = false;
      const CResSpell* rod = data.SpellExists(attack.RodSpell) ? &data.SpellGet(attack.RodSpell) : nullptr;
      if (rod && (m_attributeFlags & kAttrHumanHero) && !(m_styleFlags & kStyleSilenced)) {
        // Normally the rod's kind must fit the side: kind 1 for enemies, another for friends. The
        // corpse style or the target flag 0x80 lifts that.
        usable = (m_styleFlags & kStyleCorpses) || (rod->GetTargetFlags() & 0x80) || (rod->GetKind() == 1) == hostile;
      }
      if (usable && attack.RodSpell == 386 && targetFigure && IsFlyingFigure(entity) == self->IsFlying()) {
        const CGeoVector3& a = self->GetWorldPosition();
        const CGeoVector3& b = entity.GetWorldPosition();
        // When both already stand in contact on the same level, a draw decides between the rod's
        // spell and a blow. The draw is made in this case alone, so a change to these conditions
        // shifts the random sequence.
        if (GdPathIsWithinRange({a.x, a.z}, {b.x, b.z}, 0.0f, 0.0f, self->GetCylinderRadius(), Radius(entity), false)) {
          usable = GdRequireRandom("CGdAspectCombat::EvaluateAttacks").Next(1) == 1;
        }
      }
      if (usable) {
        SGdCombatRecord copy = r;
        copy.Rank = x;
        copy.Attack = attack;
        if (EvaluateSpell(entity, copy, attack.RodSpell, attack.RodSpellPower, rod->GetKind(), mayPursue, checkSight,
                          noDistanceFactor)) {
          replaced = true;
          if (!hostile) return false;
          // The spell took the record, so the same rod is not tried as a melee weapon too.
          continue;
        }
      }
      // A rod whose spell cannot be used, or did not win, is swung as weapon type 5. It keeps the
      // staff factor and gets the melee factor on top.
      rodAsMelee = attack;
      rodAsMelee.WeaponType = 5;
      ranked = &rodAsMelee;
      type = 5;
    }
    if (ranked->IsMelee()) {
      if (!hostile || !entity.IsAttackable(self)) continue;
      x *= values[kGdCombatRankFactorMelee];
      if (m_meleePenaltyStrong) x *= 0.0000001f;
      if (m_meleePenaltyWeak) x *= 0.1f;
      if (!noDistanceFactor) {
        x *= GetDistanceFactor(entity, ranked->Range[0], ranked->Range[1], mayPursue, 0);
      } else if ((m_styleFlags & kStyleCombatMode) && !m_userForceAttack) {
        continue;
      }
      if (m_combat.Rank >= x) continue;
      if (targetBuilding) {
        // A building can be struck only from one of its places; without one the attack is dropped.
        if (!MeleePlaceFor(entity, *self)) continue;
        if (self->IsFlying()) x = 0.0f;
      }
      if (targetFigure && IsFlyingFigure(entity) != self->IsFlying()) x = 0.0f;
      // The hand that struck last ranks zero, so the two weapons take turns.
      if ((self->GetFlags() & CGdFigure::kFlagDualWield) && ranked->RightHanded == m_bestCombat.Attack.RightHanded) {
        x = 0.0f;
      }
    } else if (ranked->IsRanged()) {
      if (!hostile || !entity.IsAttackable(self)) continue;
      x *= values[kGdCombatRankFactorRanged];
      if (m_styleFlags & kStyleSilenced) continue;
      if (!noDistanceFactor) x *= GetDistanceFactor(entity, ranked->Range[0], ranked->Range[1], mayPursue, 1);
      if (m_combat.Rank >= x) continue;
    }
    (void)type;
    if (x > m_combat.Rank) {
      // A fighter of its own choice passes over a figure it could not walk up
      // to: out of reach and ringed by others, the walk would fail at once
      // and the aspect would only choose again. Orders still try.
      if (!m_manualAttack && targetFigure && ranked->IsMelee()) {
        const auto* victim = GdAsFigure(&entity);
        if (victim && CGdJobChainAttackMelee::IsFigureTargetCrowded(*self, OwnerSector(), *victim)) continue;
      }
      // Asked only for an attack that would otherwise win, which keeps the number of sight tests
      // down.
      if (checkSight &&
          !CheckSight(*self, entity, GetVisualRange(), values[kGdCombatHearrange], kCombatScanSightMask, 0)) {
        continue;
      }
      m_combat.Rank = x;
      m_combat.Target = entity.GetTarget();
      m_combat.Attack = *ranked;
      // Cleared together with the new attack, so that nothing of an earlier spell stays in the
      // record.
      m_combat.Spell = 0;
      replaced = true;
    }
  }
  return replaced;
}

// Without a hint the owner sticks to what it has: other targets are cut while the current or the
// user's target is valid. With one, those two are cut to 0.0001 so that something else can win.
// Support owners skip both.
float CGdAspectCombat::GetTargetFactor(CGdEntityPositioned& entity, bool hint) {
  float f = 1.0f;
  const SGdEntityRef& ref = entity.GetRef();
  if (!(m_styleFlags & kStyleSupport)) {
    const bool bestValid = m_bestValid.Of(m_bestCombat.Target);
    const bool userValid = m_userValid.Of(m_userTarget);
    if (!hint) {
      if (bestValid && m_bestCombat.Target.ref != ref) {
        f = m_manualAttack ? 0.001f : Values()[kGdCombatStickinessTarget];
      }
      // Multiplies with the cut above: under a manual attack a target that is neither gets 0.001
      // twice, a millionth.
      if (userValid && m_userTarget.ref != ref) f *= 0.001f;
    } else {
      const bool best = bestValid && m_bestCombat.Target.ref == ref;
      const bool user = userValid && m_userTarget.ref == ref;
      f = best || user ? 0.0001f : 1.0f;
    }
  }
  const bool catapult = (m_attributeFlags & kAttrCatapult) != 0;
  if (entity.GetCategory() == kGdCategoryBuilding && !catapult) {
    f *= Values()[kGdCombatRankFactorAgainstBuildingNotCatapult];
  }
  if (entity.GetCategory() == kGdCategoryFigure && catapult) f *= Values()[kGdCombatRankFactorCatapultAgainstUnit];
  if (m_attributeFlags & kAttrAiMinion) {
    if (const auto* figure = GdAsFigure(&entity)) {
      // Relies on the order of the task constants: everything from hero to pet is covered. A
      // building is cut to 0.02 here on top of the building factor above.
      if (figure->GetTask() >= CGdFigure::kTaskHero && figure->GetTask() <= CGdFigure::kTaskPet) f *= 0.01f;
    } else if (entity.GetCategory() == kGdCategoryBuilding) {
      f *= 0.02f;
    }
  }
  return f;
}

// Zero means that the attack cannot or may not be made from here. In range the factor is 1 over
// the distance, out of range 0.01 over its square: 0.25 at distance 4 in reach, but 0.0001 at
// distance 10 out of reach. So what can be hit now nearly always goes first.
float CGdAspectCombat::GetDistanceFactor(CGdEntityPositioned& entity, float rangeMin, float rangeMax, bool mayPursue,
                                         uint32_t mode) {
  CGdEntityPositioned* owner = OwnerPositioned();
  CGdFigure* self = OwnerFigure();
  CGeoVector3 origin = owner->GetWorldPosition();
  if (m_attributeFlags & (kAttrPetPerception | kAttrPetPerceptionOwnHate)) {
    const auto* pet = static_cast<const CGdAspectPet*>(owner->GetAspect(kGdAspectTypePet));
    if (const CGdEntityPositioned* master = pet ? GetEntityPositioned(pet->GetMasterId()) : nullptr) {
      // A pet weighs distance from its master, so it prefers enemies close to the master. The
      // radius used remains its own.
      origin = master->GetWorldPosition();
    }
  }
  const float ownerRadius = Radius(*owner);
  auto within = [&](const CGeoVector3& to, float targetRadius) {
    return GdPathIsWithinRange({origin.x, origin.z}, {to.x, to.z}, rangeMin, rangeMax, ownerRadius, targetRadius,
                               false);
  };
  bool inRange = false;
  const bool building = entity.GetCategory() == kGdCategoryBuilding;
  if (entity.GetCategory() == kGdCategoryFigure) {
    inRange = within(entity.GetWorldPosition(), Radius(entity));
    // With no reach at all, walking closer does not help when one of the two flies and the other
    // does not.
    if (!inRange && rangeMax == 0.0f && IsFlyingFigure(entity) != (self && self->IsFlying())) return 0.0f;
  } else if (building && mode == 0) {
    const auto* site = GdAsBuilding(&entity);
    bool occupies = false;
    if (site) {
      for (const CGdEntityPositionList::SPosition& p : site->GetPositionList().GetPositions()) {
        // An owner that already holds a place at the building counts as in range, without looking
        // for another.
        if (p.entity == owner->GetId()) occupies = true;
      }
    }
    if (occupies) {
      inRange = true;
    } else {
      if (!site || !self) return 0.0f;
      uint8_t index = CGdEntityPositionList::kNone;
      // The range is measured to the free place, not to the building's centre, and to a bare
      // point, hence the radius of zero. If no place is free, the attack is out.
      const CGdEntityPositionList::SPosition place = site->GetPositionList().FindPosition(*self, true, index, false);
      if (index == CGdEntityPositionList::kNone) return 0.0f;
      inRange = within(place.GetTransform(self->GetRadiusClass()).translation, 0.0f);
    }
  } else if (building) {
    CGeoVector3 point = entity.GetWorldPosition();
    RangedPlaceFor(entity, *owner, point);
    inRange = within(point, 0.0f);
  } else {
    inRange = within(entity.GetWorldPosition(), Radius(entity));
  }
  const float d2 = DistanceSquared2(origin, entity.GetWorldPosition());
  if (inRange) {
    if (m_styleFlags & kStyleSupport) return 1.0f;
    // Inside the minimum range the attack stays possible but gets a flat 0.1.
    if (rangeMin != 0.0f && d2 < rangeMin * rangeMin) return 0.1f;
    if (d2 > 0.0f) return 1.0f / std::sqrt(d2);
    return 1.0f;
  }
  float f = 1.0f;
  if (!m_manualAttack && (m_attributeFlags & kAttrThirdPersonLimited)) {
    if (mode != 0) return 0.0f;
    const float beyond = Values()[kGdCombatMaxDistanceThirdPersonAvatar];
    // The squares are subtracted, not the distances: with a reach of 3 and a limit of 4 the cut
    // falls at 5, not at 7.
    if (d2 - rangeMax * rangeMax > beyond * beyond) return 0.0f;
  }
  if (!m_userForceAttack && (m_styleFlags & kStyleCombatMode) && mode == 0) {
    // In combat mode a figure does not walk up for melee. An AI unit facing a building is the
    // exception, at a ten-thousandth.
    if (!((m_attributeFlags & kAttrAiUnit) && building)) return 0.0f;
    f = 0.0001f;
  }
  if (!m_manualAttack) {
    if (m_attributeFlags & kAttrNoPursuit) return 0.0f;
    // Even under narrow pursuit an owner already fighting may go after workers and buildings that
    // do not attack. Other figures and attacking buildings need mayPursue.
    if ((m_attributeFlags & kAttrNarrowPursuit) && !mayPursue) {
      const auto* figure = GdAsFigure(&entity);
      const auto* tower = GdAsBuilding(&entity);
      if (!IsFighting() || (figure && figure->GetTask() != CGdFigure::kTaskWorker) ||
          (tower && GdIsAttackingBuildingType(*tower))) {
        return 0.0f;
      }
    }
  }
  // Holds for orders as well, since it stands outside the manual check: such a figure attacks only
  // what is in range.
  if (self && (self->GetFlags() & CGdFigure::kFlagHoldPosition)) return 0.0f;
  // A target at the very spot cannot be out of range but for a minimum
  // range: it then weighs as one a metre off.
  return d2 > 0.0f ? f * 0.01f / d2 : f * 0.01f;
}
