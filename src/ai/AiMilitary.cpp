/*
 * Turns what a clan's blackboard asks for into groups of warriors: defenders, scouts, zone guards
 * and main attacks. On each pass a Decide method works out a troop size m and a reserve d from the
 * personality parameters and the game time, then lets the builders draw on the shared unit pool in
 * order of urgency, so earlier steps leave less for later ones. A builder creates a group around
 * an activity, fills it through m_factory, registers it and, for scouts and intruder hunters,
 * raises a counter that the group callbacks lower again. Cooperative and player-versus-player
 * games have their own Decide, and the chief factory picks the class from the game mode.
 */
#include "ai/AiMilitary.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "ai/AiActivityAttack.h"
#include "ai/AiActivityScout.h"
#include "ai/AiBlackboard.h"
#include "ai/AiConstruction.h"
#include "ai/AiClan.h"
#include "ai/AiMain.h"
#include "ai/AiMilitaryClockwork.h"
#include "ai/AiPersonality.h"
#include "base/BaseStream.h"
#include "base/DbgProfiler.h"
#include "gd/core/GdListenerLoadSave.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/core/GtGameSettings.h"
#include "gd/core/GtRandom.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"

namespace {
constexpr const char* kMilitaryTag = "AiMilitary";
constexpr uint32_t kStepsPerMinute = 600;

// Truncated toward zero; a value that is not finite or not above 0 is 0.
uint32_t ToUnsigned(double v) {
  if (!std::isfinite(v) || v <= 0.0) return 0;
  // Converting a double beyond the range of uint32_t is undefined behaviour, so large values
  // saturate instead.
  if (v >= 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(v);
}

// A clan without a personality yields -2, which goes into the callers' arithmetic like any other
// number: with -2 as both start and maximum, TroopSize gives 0 and Reserve falls back to its
// minimum.
int32_t Param(CAiClan& clan, uint32_t index) {
  const CAiPersonality* p = clan.GetPersonality();
  return p ? p->GetParameter(index) : -2;
}

uint32_t Elapsed(uint32_t now, const CAiBlackboard& bb) { return now - bb.GetStarttime(); }
}  // namespace

// Counters 0 to 4 exist from the start with value 0. A key outside that range stays absent until
// it is first written, and MainAttackDue treats an absent kLastAttack differently from a stored 0.
CAiMilitary::CAiMilitary(const SGdEntityRef& clan, uint32_t category) : CAiChiefBase(clan, category) {
  for (uint32_t key = 0; key <= 4; ++key) m_counters[key] = 0;
}

CAiMilitary::CAiMilitary(const SGdEntityRef& clan, uint32_t category, CBaseStreamInput& in, uint32_t mode,
                         CGdListenerLoadSaveLoad* load)
    : CAiChiefBase(clan, category, in, mode, load) {
  // Save writes this block in savegame mode only, so in other modes nothing more may be read from
  // the stream and the counters start out empty.
  if (mode != kGdModeSavegame) return;
  const uint8_t version = StreamRead<uint8_t>(in);
  // The layout behind an unknown version cannot be told, and reading on would misplace everything
  // that follows in the stream.
  if (version != kBlockVersion) {
    throw std::runtime_error("CAiMilitary::CAiMilitary: wrong file version! (Version: " + std::to_string(version) +
                             ")");
  }
  for (uint32_t n = StreamReadCount(in, 8); n > 0; --n) {
    // The key is read in a statement of its own because the evaluation order of function arguments
    // is unspecified: two reads inside the emplace call could swap key and value. Should a key
    // occur twice, emplace keeps the first value.
    const uint32_t key = StreamRead<uint32_t>(in);
    m_counters.emplace(key, StreamRead<uint32_t>(in));
  }
  if (load) load->ReadSinkPointer(this, "CAiMilitary::CAiMilitary/AiGroupListener");
}

// The order must match the loading constructor: base data, version, count, pairs, sink info. With
// the five initial counters the block takes 1 + 4 + 5 * 8 = 45 bytes before the sink info.
void CAiMilitary::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) const {
  CAiChiefBase::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kBlockVersion);
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_counters.size()));
  for (const auto& [key, value] : m_counters) {
    StreamWrite<uint32_t>(out, key);
    StreamWrite<uint32_t>(out, value);
  }
  if (save) save->SaveSinkInfo(this, "CAiMilitary::Save/AiGroupListener");
}

void CAiMilitary::WriteCrc(CBaseStreamOutput& out) const {
  CAiChiefBase::WriteCrc(out);
  // The counters steer later decisions (scout limit, attack timer), so a difference in them has to
  // show in the checksum.
  for (const auto& [key, value] : m_counters) {
    StreamWrite<uint32_t>(out, key);
    StreamWrite<uint32_t>(out, value);
  }
}

uint32_t CAiMilitary::Now() const {
  const CGdTriggerManager* triggers = GetGdTriggerManager();
  return triggers ? triggers->GetCurrentStep() : 0;
}

// --- the arithmetic of a decision --------------------------------------------------------

uint32_t CAiMilitary::TroopSize(int32_t start, int32_t max, int32_t rampMinutes, uint32_t elapsed) {
  // Grows linearly from start to max over rampMinutes, at 600 steps a minute, and stays at max
  // afterwards. With start 5, max 20 and 10 minutes (6000 steps), step 3000 gives 15 / 6000 * 3000
  // + 5 = 12.5, truncated to 12; step 7000 would give 22.5 and is cut to 20.
  const float fStart = static_cast<float>(start);
  const float fMax = static_cast<float>(max);
  const float ramp = static_cast<float>(rampMinutes) * static_cast<float>(kStepsPerMinute);
  float size = (fMax - fStart) / ramp * static_cast<float>(elapsed) + fStart;
  // A ramp of 0 (set by a script) divides by zero: the maximum then.
  if (!(fMax > size) || !std::isfinite(size)) size = fMax;
  return ToUnsigned(size);
}

// Varies m by about a fifth so that group sizes are not predictable. For m = 10, j is 2, the draw
// is Next(4) and 2 is taken off again: a drawn 0 gives 8, a drawn 3 gives 11. Up to m = 2, j stays
// below 0.5, and m comes back unchanged without using up a random number.
uint32_t CAiMilitary::Jitter(uint32_t m) {
  const float j = static_cast<float>(m) * 0.2f;
  if (!(j > 0.5f)) return m;
  const uint16_t r = GdRequireRandom("CAiMilitary::Decide").Next(static_cast<uint16_t>(ToUnsigned(2.0f * j)));
  const int32_t shifted = static_cast<int32_t>(m) + static_cast<int16_t>(r - static_cast<int32_t>(ToUnsigned(j)));
  return shifted > 0 ? static_cast<uint32_t>(shifted) : 0;
}

// The share of m that stays at home, (100 - offensive) percent, but at least minimum. offensive
// must not exceed 100, because the difference is converted to unsigned. 0.01f lies slightly below
// 0.01, so whole results truncate one lower: offensive 60 and m 20 give 800 * 0.01f = 7.9999998,
// hence 7. Other arithmetic here would change troop numbers.
uint32_t CAiMilitary::Reserve(int32_t offensive, uint32_t m, uint32_t minimum) {
  const uint32_t product = static_cast<uint32_t>(100 - offensive) * m;
  const uint32_t d = ToUnsigned(static_cast<double>(product) * static_cast<double>(0.01f));
  return std::max(d, minimum);
}

// --- groups --------------------------------------------------------------------------------

CAiGroup* CAiMilitary::NewGroup(std::unique_ptr<CAiActivity> activity, uint32_t type) {
  // The new group is empty and not yet known to this chief. Each caller fills it first and then
  // hands it to RegisterGroup.
  CAiGroup* group = AiCreateGroup(std::move(activity), m_clan, type, 0);
  return group;
}

void CAiMilitary::FillByTaskElse(CAiGroup& group, uint32_t n, const char* composition) {
  // The composition is only a fallback for when filling by task returns 0; the two are not added
  // together.
  if (m_factory->FillByTask(group.GetRef(), n) == 0) {
    m_factory->FillByComposition(group.GetRef(), n, composition, true);
  }
}

// The one builder that ignores the reserve: it may take up to m units even if that empties the
// pool. The counter raised at the end is lowered in OnGroupDeleted or OnGroupActivityChanged,
// which go by the activity type.
void CAiMilitary::BuildDefendGroup(CAiClan& /*clan*/, uint32_t m, uint32_t /*d*/) {
  const uint32_t n = std::min(m, PoolSize());
  CAiGroup* g = NewGroup(std::make_unique<CAiActivityAttackAllIntruder>(m_clan, 1, 1), 6);
  FillByTaskElse(*g, n, "Defend");
  RegisterGroup(*g, kMilitaryTag);
  ++m_counters[kIntruderGroups];
}

bool CAiMilitary::BuildLossDefendGroup(CAiClan& /*clan*/, uint32_t m, uint32_t d) {
  // The check also keeps the unsigned subtraction below from wrapping. With d = 7 the pool must
  // hold at least 12, and then at least 5 units are free; m = 9 would be cut to those 5. False
  // means that no group was made, and CAiMilitary::Decide ends its pass on it.
  if (PoolSize() < d + 5) return false;
  const uint32_t n = std::min(m, PoolSize() - d);
  CAiGroup* g = NewGroup(std::make_unique<CAiActivityAttackAllIntruder>(m_clan, 1, 1), 6);
  FillByTaskElse(*g, n, "Defend");
  RegisterGroup(*g, kMilitaryTag);
  ++m_counters[kIntruderGroups];
  return true;
}

bool CAiMilitary::BuildWorkerDefendGroup(CAiClan& /*clan*/, uint32_t m, uint32_t d) {
  if (PoolSize() < d + 5) return false;
  const uint32_t n = std::min(m, PoolSize() - d);
  // Differs from BuildLossDefendGroup in the last activity argument (0 instead of 1) and in the
  // group type (4 instead of 6); the reserve rule is the same.
  CAiGroup* g = NewGroup(std::make_unique<CAiActivityAttackAllIntruder>(m_clan, 1, 0), 4);
  FillByTaskElse(*g, n, "Defend");
  RegisterGroup(*g, kMilitaryTag);
  ++m_counters[kIntruderGroups];
  return true;
}

bool CAiMilitary::BuildAttackThereGroup(CAiClan& clan, uint32_t m, uint32_t d) {
  if (PoolSize() < d + 5 || !clan.GetBlackboard() || clan.GetBlackboard()->GetAttackThere().empty()) return false;
  const uint32_t n = std::min(m, PoolSize() - d);
  // Only the first requested point is served, and it is not removed from the blackboard here.
  // Riders are preferred, with the defence fill as a substitute; long-range units are requested in
  // either case. Attack groups of this kind are not counted in m_counters.
  const SAiPoint at = clan.GetBlackboard()->GetAttackThere().front();
  CAiGroup* g = NewGroup(std::make_unique<CAiActivityAttackBase>(m_clan, at.x, at.z, 1), 4);
  if (m_factory->FillByComposition(g->GetRef(), n, "RiderOnly", true) == 0) FillByTaskElse(*g, n, "Defend");
  m_factory->FillByComposition(g->GetRef(), n, "LongRange", true);
  RegisterGroup(*g, kMilitaryTag);
  return true;
}

// Makes at most one guard group per call, for the open zone with the highest priority. A zone is
// open when it has neither a tower nor a group. The callers check the pool beforehand, as the size
// used here is not compared with it.
void CAiMilitary::GuardDefenceZones(CAiClan& clan) {
  CAiPersonality* personality = clan.GetPersonality();
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!personality || !registry) return;
  auto& zones = personality->GetDefenseZones();
  int32_t best = 0;
  uint32_t size = 0;
  SGdEntityRef chosen;
  for (auto it = zones.begin(); it != zones.end();) {
    SAiDefenseZone& zone = it->second;
    if (zone.Group.category != 0) {
      // A finished tower takes over from the guards: the group is released and the zone's
      // reference cleared, so that the group is not looked up again.
      if (zone.Group.id != 0 && zone.Tower.category != 0 && zone.Tower.id != 0) {
        if (CAiGroup* group = AiGetGroup(zone.Group)) group->Release();
        zone.Group = SGdEntityRef();
      }
      if (zone.Group.category != 0 && zone.Group.id != 0) {
        ++it;
        continue;
      }
    }
    if (zone.Tower.category == 0 || zone.Tower.id == 0) {
      // The area behind the zone no longer exists, so the zone is dropped. erase returns the next
      // iterator, which is why the loop header does not advance on its own.
      const CGdEntity* area = registry->GetEntity(it->first.id);
      if (!area) {
        it = zones.erase(it);
        continue;
      }
      int32_t priority = 0;
      uint32_t troupsize = 0;
      const IAiWorldSeam* seam = AiGetMain() ? AiGetMain()->GetWorldSeam() : nullptr;
      if (area->GetCategory() == kGdCategoryAreaDefense && seam &&
          seam->GetDefenseAreaValues(it->first.id, priority, troupsize)) {
        // With >= the later of two zones of equal priority wins. A troop size of 0 in the area's
        // values means 2 units.
        if (priority >= best) {
          best = priority;
          size = troupsize == 0 ? 2 : troupsize;
          chosen = it->first;
        }
      } else if (best <= 1) {
        best = 1;
        size = 2;
        chosen = it->first;
      }
    }
    ++it;
  }
  // best is still 0 when no zone was open, and also when the open ones all had priority 0 or less;
  // neither case gets guards.
  if (best == 0) return;
  CAiGroup* g = NewGroup(std::make_unique<CAiActivityAttackThing>(m_clan, chosen, 0), 4);
  m_factory->FillByComposition(g->GetRef(), size, "LongRange", false);
  const SGdEntityRef groupRef = g->GetRef();
  RegisterGroup(*g, kMilitaryTag);
  // Storing the reference marks the zone as guarded, so the next call skips it and turns to
  // another open zone.
  zones[chosen].Group = groupRef;
}

// Tries the personality's enemies in list order and takes the first that yields an activity.
// Entries with value 0 or 1 are passed over, and an enemy that yields none is set to 1 so that
// later calls skip it too. The general attack at the end ensures that the result is never null.
std::unique_ptr<CAiActivityAttackBase> CAiMilitary::ChooseAttackActivity(uint32_t goHome) {
  CAiClan* clan = AiGetClan(m_clan);
  CAiPersonality* personality = clan ? clan->GetPersonality() : nullptr;
  if (personality) {
    for (SAiEnemy& enemy : personality->GetEnemies()) {
      if (enemy.Value == 0 || enemy.Value == 1) continue;
      if (auto a = CreateAttackActivity(enemy.Enemy, goHome)) return a;
      enemy.Value = 1;
    }
  }
  return std::make_unique<CAiActivityAttackAll>(m_clan, goHome);
}

std::unique_ptr<CAiActivityAttackBase> CAiMilitary::CreateAttackActivity(const SGdEntityRef& target,
                                                                         uint32_t goHome) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (target.id == 0 || !registry) return nullptr;
  // In a reference with category 0 the id is a team number, not an entity id, so it must not reach
  // the registry lookup below.
  if (target.category == 0) return AttackTeamAssets(target.id, 1);
  const CGdEntity* e = registry->GetEntity(target.id);
  // The entity found must still match the category and subcategory of the reference; a matching id
  // alone is not enough.
  if (!e || e->GetCategory() != target.category || e->GetSubCategory() != target.subCategory) return nullptr;
  switch (target.category) {
    case kGdCategoryFigure:
      return std::make_unique<CAiActivityAttackUnit>(m_clan, target, goHome);
    case kGdCategoryBuilding:
    case kGdCategoryObject:
      return std::make_unique<CAiActivityAttackThing>(m_clan, target, goHome);
    case kGdCategoryPlayer:
    case kGdCategoryAiClan: {
      const auto* player = dynamic_cast<const CGdPlayerBase*>(e);
      // A player whose game is already over is no target. The null result makes the callers move
      // on to their next candidate.
      if (!player || player->GetGameOver() != 0) return nullptr;
      return std::make_unique<CAiActivityAttackPlayer>(m_clan, target, goHome);
    }
    default:
      return nullptr;
  }
}

std::unique_ptr<CAiActivityAttackBase> CAiMilitary::AttackTeamAssets(uint32_t team, uint32_t goHome) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return nullptr;
  // The order is a preference: the team's players and computer clans first, then its figures, then
  // its buildings. A defeated player yields null, so the search goes on to what the team still
  // has.
  for (const uint32_t category : {kGdCategoryPlayer, kGdCategoryAiClan, kGdCategoryFigure, kGdCategoryBuilding}) {
    CGdEntityIterator it(*registry, category);
    while (CGdEntity* e = it.Next()) {
      if (e->GetTeam() != static_cast<uint8_t>(team)) continue;
      if (auto a = CreateAttackActivity(e->GetRef(), goHome)) return a;
    }
  }
  return nullptr;
}

// --- decisions ------------------------------------------------------------------------------

void CAiMilitary::Scout(CAiClan& /*clan*/, CAiBlackboard& bb, int32_t passiv, uint32_t d) {
  // Scouting needs passiv 0, junctions 0, 4 and 5 clear, fewer than 4 scouts out and at least d +
  // 2 units in the pool. Junction 0 is also what allows the main attack in the base and
  // cooperative Decide, so scouting stops there once attacks may begin.
  if (passiv != 0 || bb.GetJunction(0) != 0 || GetCounter(kScouts) >= 4 || bb.GetJunction(4) != 0 ||
      bb.GetJunction(5) != 0 || PoolSize() <= d + 1) {
    return;
  }
  CAiGroup* g = NewGroup(std::make_unique<CAiActivityScout>(m_clan, 0), 4);
  if (m_factory->FillByComposition(g->GetRef(), 1, "FlyerOnly", true) != 0) {
    // SetActivity takes the pointer by reference, so it needs a named variable of exactly the base
    // pointer type. Replacing one scout activity by another leaves kScouts unchanged, and the
    // group is counted once below.
    std::unique_ptr<CAiActivity> aerial = std::make_unique<CAiActivityScout>(m_clan, 1);
    g->SetActivity(aerial, 4);
  } else if (m_factory->FillByComposition(g->GetRef(), 1, "RiderOnly", true) == 0) {
    m_factory->FillByComposition(g->GetRef(), 1, "LongRange", true);
  }
  RegisterGroup(*g, kMilitaryTag);
  ++m_counters[kScouts];
}

void CAiMilitary::UpdateDemand(CAiClan& clan, CAiBlackboard& bb, uint32_t m, uint32_t d) {
  // Junction 3 goes on when junction 0, 1 or 2 is set. It goes off only when queued warriors and
  // pool together exceed m + d (28 or more for m = 20 and d = 7) and 4 scouts are out. In between
  // it keeps its value, so it does not flip on every pass.
  if (bb.GetJunction(0) != 0 || bb.GetJunction(1) != 0 || bb.GetJunction(2) != 0) {
    bb.SetJunction(3, 1);
  } else if (clan.GetWarriorCountQueue() + PoolSize() > m + d && GetCounter(kScouts) >= 4) {
    bb.SetJunction(3, 0);
  }
}

bool CAiMilitary::MainAttackDue(CAiClan& clan, uint32_t now, uint32_t m, uint32_t d) {
  // A pool that covers both reserve and attack is enough by itself; otherwise parameter 0 gives
  // the waiting time in minutes, so 10 means 6000 steps since the last attack. The first call
  // without a recorded attack only starts that clock. The comparison is signed because the
  // parameter can be negative.
  if (PoolSize() >= d + m) return true;
  if (m_counters.count(kLastAttack) == 0) {
    m_counters[kLastAttack] = now;
    return false;
  }
  return static_cast<int32_t>(now - m_counters[kLastAttack]) >= Param(clan, 0) * static_cast<int32_t>(kStepsPerMinute);
}

void CAiMilitary::Decide() {
  CDbgProfileScope sample(kDbgProfAiMilitaryDecide);
  CAiClan* clan = AiGetClan(m_clan);
  CAiBlackboard* bbp = clan ? clan->GetBlackboard() : nullptr;
  if (!clan || !bbp) return;
  CAiBlackboard& bb = *bbp;
  const uint32_t now = Now();
  const uint32_t m = Jitter(TroopSize(Param(*clan, 7), Param(*clan, 1), Param(*clan, 8), Elapsed(now, bb)));
  const uint32_t d = Reserve(Param(*clan, 2), m, 5);
  if (bb.GetJunction(2) != 0) BuildDefendGroup(*clan, m, d);
  // When a required defence cannot be manned, the pass ends here, so the remaining units are not
  // spent on scouts or attacks. UpdateDemand is skipped as well, and junction 3 keeps its value.
  if (bb.GetJunction(1) != 0 && !BuildLossDefendGroup(*clan, m, d)) return;
  if (bb.GetJunction(6) != 0 && !BuildWorkerDefendGroup(*clan, m, d)) return;
  if (!bb.GetAttackThere().empty()) BuildAttackThereGroup(*clan, m, d);
  if (PoolSize() > d + 2) GuardDefenceZones(*clan);
  Scout(*clan, bb, Param(*clan, 9), d);
  if (bb.GetJunction(0) != 0 && bb.GetJunction(4) == 0) {
    if (MainAttackDue(*clan, now, m, d)) {
      if (std::unique_ptr<CAiActivity> a = ChooseAttackActivity(1)) {
        m_counters[kLastAttack] = now;
        CAiGroup* g = NewGroup(std::move(a), 4);
        // m is not cut to the pool here. If the waiting time made the attack due, the pool holds
        // fewer than d + m units, and the attack may draw on the reserve.
        FillByTaskElse(*g, m, "Standard");
        RegisterGroup(*g, kMilitaryTag);
      }
    }
  }
  UpdateDemand(*clan, bb, m, d);
}

// Main attack of the cooperative and player-versus-player chiefs: one special unit goes in first,
// then the group is filled by task and at random. Writing kLastAttack restarts the waiting time
// that both Decide methods measure.
void CAiMilitary::MainAttackWithSpecial(uint32_t m) {
  std::unique_ptr<CAiActivityAttackBase> a = ChooseAttackActivity(1);
  if (!a) return;
  a->SetGoHome(1);
  m_counters[kLastAttack] = Now();
  CAiGroup* g = NewGroup(std::move(a), 4);
  m_factory->MoveOneSpecial(g->GetRef());
  m_factory->FillByTaskThenRandom(g->GetRef(), m);
  RegisterGroup(*g, kMilitaryTag);
}

void CAiMilitary::OnGroupDeleted(CAiGroup* group) {
  CAiChiefBase::OnGroupDeleted(group);
  // The activity type tells which counter the group was booked under, so a group without an
  // activity changes none.
  if (!group || !group->GetActivity()) return;
  switch (group->GetActivity()->GetType()) {
    case kAiActivityScout:
      --m_counters[kScouts];
      break;
    case kAiActivityAttackAllIntruder:
      --m_counters[kIntruderGroups];
      break;
    case kAiActivityPatrol:
      --m_counters[kPatrols];
      break;
    default:
      break;
  }
}

void CAiMilitary::OnGroupActivityChanged(CAiGroup* /*group*/, uint32_t oldType, uint32_t /*oldObject*/,
                                         uint32_t newType, uint32_t /*newObject*/) {
  // Moves a group from one counter to the other: an intruder group turned scout lowers
  // kIntruderGroups and raises kScouts. If old and new type are equal, the two steps cancel out.
  const auto count = [this, oldType, newType](uint32_t type, uint32_t key) {
    if (oldType == type) --m_counters[key];
    if (newType == type) ++m_counters[key];
  };
  count(kAiActivityScout, kScouts);
  count(kAiActivityAttackAllIntruder, kIntruderGroups);
  count(kAiActivityPatrol, kPatrols);
}

void CAiMilitary::OnBuildingAdded(CGdBuilding& building) {
  // Walks a copy, because an activity's reaction may end groups and change m_groups, which could
  // invalidate the iterator. A group that has gone meanwhile is caught by the null check.
  for (const auto& [type, ref] : std::multimap<int32_t, SGdEntityRef>(m_groups)) {
    if (CAiGroup* g = AiGetGroup(ref)) {
      if (g->GetActivity()) g->GetActivity()->OnBuildingAdded(building, g->GetCommonSector());
    }
  }
}

void CAiMilitary::OnBuildingRemoved(CGdBuilding& building) {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  // During shutdown buildings disappear without having been lost in play, so the activities are
  // not told.
  if (!registry || registry->GetState() == kGdStateShuttingDown) return;
  for (const auto& [type, ref] : std::multimap<int32_t, SGdEntityRef>(m_groups)) {
    if (CAiGroup* g = AiGetGroup(ref)) {
      if (g->GetActivity()) g->GetActivity()->OnBuildingRemoved(building, g->GetCommonSector());
    }
  }
}

// --- co-operative ------------------------------------------------------------------------------

uint32_t CAiMilitaryCoop::EffectivePool(uint32_t pool, uint32_t humans, uint32_t elapsed) {
  // Holds back the clan early in games with several humans: it starts with 10 percent of the pool
  // against 3 humans, 20 percent against 2 or more than 3, and reaches the full pool at step
  // 20000. With 2 humans, a pool of 31 and step 10000 the share is 0.8 * 0.5 + 0.2 = 0.6, so 18.6
  // becomes 18. With one human or none the pool counts in full.
  float factor = 0.0f;
  if (humans == 3) {
    factor = 0.1f;
  } else if (humans == 2 || humans > 3) {
    factor = 0.2f;
  }
  const float e = static_cast<float>(elapsed);
  if (factor == 0.0f || !(e < 20000.0f)) return pool;
  return ToUnsigned(static_cast<float>(pool) * ((1.0f - factor) * e * 0.00005f + factor));
}

void CAiMilitaryCoop::Decide() {
  CDbgProfileScope sample(kDbgProfAiMilitaryDecide);
  CAiClan* clan = AiGetClan(m_clan);
  CAiBlackboard* bbp = clan ? clan->GetBlackboard() : nullptr;
  const CGtGameSettings* settings = GetGdGameSettings();
  if (!clan || !bbp || !settings) return;
  CAiBlackboard& bb = *bbp;
  const uint32_t now = Now();
  const uint32_t elapsed = Elapsed(now, bb);
  // e is taken once and not updated as groups are built, so the tests against it below see the
  // pool as it was at the start of the pass. Scout and GuardDefenceZones go by the real pool.
  const uint32_t e = EffectivePool(PoolSize(), settings->GetPlayerCount(), elapsed);
  uint32_t m = TroopSize(Param(*clan, 7), Param(*clan, 1), Param(*clan, 8), elapsed);
  // The reserve comes from the full troop size, before m is cut to e. For a size of 20, offensive
  // 60 and e = 10, d is 7 while m becomes Jitter(10). Swapping the two lines would shrink the
  // reserve too.
  const uint32_t d = Reserve(Param(*clan, 2), m, 0);
  m = Jitter(std::min(m, e));
  const auto intruders = [this](uint32_t n, uint32_t intruderType) {
    CAiGroup* g = NewGroup(std::make_unique<CAiActivityAttackAllIntruder>(m_clan, 1, intruderType), 4);
    if (m_factory->FillByComposition(g->GetRef(), n, "RiderOnly", true) == 0) {
      m_factory->FillByComposition(g->GetRef(), n, "LongRange", true);
    }
    RegisterGroup(*g, kMilitaryTag);
    ++m_counters[kIntruderGroups];
  };
  if (bb.GetJunction(2) != 0) intruders(e / 2, 1);
  if (bb.GetJunction(1) != 0 && e > d) intruders(m, 1);
  if (bb.GetJunction(6) != 0 && e > d) intruders(m, 0);
  if (!bb.GetAttackThere().empty() && e >= d + 4) {
    const SAiPoint at = bb.GetAttackThere().front();
    CAiGroup* g = NewGroup(std::make_unique<CAiActivityAttackBase>(m_clan, at.x, at.z, 1), 4);
    m_factory->FillByComposition(g->GetRef(), m, "LongRange", true);
    RegisterGroup(*g, kMilitaryTag);
  }
  Scout(*clan, bb, Param(*clan, 9), d);
  bool attack = false;
  if (bb.GetJunction(0) != 0 && bb.GetJunction(4) == 0) {
    // Must be looked up before any m_counters[kLastAttack], since operator[] would insert the
    // missing entry.
    const bool known = m_counters.count(kLastAttack) != 0;
    // Even with enough units, more than 600 steps must have passed since the last attack. If this
    // test fails, the waiting time from parameter 0 can still trigger one, provided e exceeds the
    // reserve.
    if (e >= d + m && known && static_cast<int32_t>(now - m_counters[kLastAttack]) > 600) {
      attack = true;
    } else if (e > d) {
      if (!known) {
        m_counters[kLastAttack] = now;
      } else {
        attack = static_cast<int32_t>(now - m_counters[kLastAttack]) >=
                 Param(*clan, 0) * static_cast<int32_t>(kStepsPerMinute);
      }
    }
  }
  if (clan->GetFraction() == 9) {
    const IAiWorldSeam* seam = AiGetMain() ? AiGetMain()->GetWorldSeam() : nullptr;
    // When this script variable exists, the clan only guards defence zones: an attack found due
    // above is dropped, and junction 3 is set directly instead of through UpdateDemand. Without
    // it, this fraction attacks but guards no zones.
    if (seam && seam->HasScriptVariable("mf_Dom_Map")) {
      if (PoolSize() > 8) {
        GuardDefenceZones(*clan);
        bb.SetJunction(3, 1);
      }
      return;
    }
    if (attack) MainAttackWithSpecial(m);
    UpdateDemand(*clan, bb, m, d);
    return;
  }
  if (attack) MainAttackWithSpecial(m);
  if (PoolSize() > d + 2) GuardDefenceZones(*clan);
  UpdateDemand(*clan, bb, m, d);
}

// --- player versus player ---------------------------------------------------------------------

void CAiMilitaryPvP::BuildDefendGroup(CAiClan& /*clan*/, uint32_t m, uint32_t /*d*/) {
  const uint32_t n = std::min(m, PoolSize());
  // Worked out before the group is filled, because filling changes the pool size it is based on.
  const uint32_t type = DefendIntruderType(n, PoolSize());
  CAiGroup* g = NewGroup(std::make_unique<CAiActivityAttackAllIntruder>(m_clan, 1, type), 6);
  FillByTaskElse(*g, n, "Defend");
  RegisterGroup(*g, kMilitaryTag);
  ++m_counters[kIntruderGroups];
}

void CAiMilitaryPvP::Decide() {
  CDbgProfileScope sample(kDbgProfAiMilitaryDecide);
  CAiClan* clan = AiGetClan(m_clan);
  CAiBlackboard* bbp = clan ? clan->GetBlackboard() : nullptr;
  if (!clan || !bbp) return;
  CAiBlackboard& bb = *bbp;
  const uint32_t now = Now();
  const uint32_t m = Jitter(TroopSize(Param(*clan, 7), Param(*clan, 1), Param(*clan, 8), Elapsed(now, bb)));
  const uint32_t d = Reserve(Param(*clan, 2), m, 5);
  // Unlike in the base class, a refused defence group does not end the pass, and the main attack
  // does not wait for junction 0. Guarding zones comes after the attack and gets what is left
  // above the reserve.
  if (bb.GetJunction(2) != 0) BuildDefendGroup(*clan, m, d);
  if (bb.GetJunction(1) != 0) BuildLossDefendGroup(*clan, m, d);
  if (bb.GetJunction(6) != 0 && PoolSize() > d + 2) BuildWorkerDefendGroup(*clan, m, d);
  if (!bb.GetAttackThere().empty() && PoolSize() > d + 2) BuildAttackThereGroup(*clan, m, d);
  Scout(*clan, bb, Param(*clan, 9), d);
  if (bb.GetJunction(4) == 0 && MainAttackDue(*clan, now, m, d)) MainAttackWithSpecial(m);
  if (PoolSize() > d + 2) GuardDefenceZones(*clan);
  UpdateDemand(*clan, bb, m, d);
}

// --- the chief factory --------------------------------------------------------------------------

std::unique_ptr<CAiChiefBase> CAiChiefFactory::Create(uint32_t kind, const SGdEntityRef& clan) {
  // Without game settings mode 1 is assumed, which leads to the plain military chief. An unknown
  // kind gives null here, while Load throws.
  if (kind == CAiChiefBase::kCategoryConstruction) return std::make_unique<CAiConstruction>(clan);
  if (kind == CAiChiefBase::kCategoryMilitary) {
    const CGtGameSettings* settings = GetGdGameSettings();
    const uint32_t mode = settings ? settings->GetGameMode() : 1;
    if (mode == 2) return std::make_unique<CAiMilitaryCoop>(clan, kind);
    if (mode == 3) return std::make_unique<CAiMilitaryPvP>(clan, kind);
    return std::make_unique<CAiMilitary>(clan, kind);
  }
  if (kind == CAiChiefBase::kCategoryClockwork) return std::make_unique<CAiMilitaryClockwork>(clan, kind);
  return nullptr;
}

std::unique_ptr<CAiChiefBase> CAiChiefFactory::Load(uint32_t kind, const SGdEntityRef& clan,
                                                    CBaseStreamInputSeekable& in, uint32_t mode,
                                                    CGdListenerLoadSaveLoad* load) {
  // Class selection must stay in step with Create, so that a loaded game continues with the same
  // kind of chief.
  if (kind == CAiChiefBase::kCategoryConstruction) return std::make_unique<CAiConstruction>(clan, in, mode, load);
  if (kind == CAiChiefBase::kCategoryClockwork) {
    return std::make_unique<CAiMilitaryClockwork>(clan, kind, in, mode, load);
  }
  if (kind != CAiChiefBase::kCategoryMilitary) {
    // An unknown kind cannot be skipped, because nothing here tells how much of the stream belongs
    // to it.
    throw std::runtime_error("AiCreateMilitaryFromStream: unknown chief kind (Kind: " + std::to_string(kind) + ")");
  }
  const CGtGameSettings* settings = GetGdGameSettings();
  const uint32_t gameMode = settings ? settings->GetGameMode() : 1;
  if (gameMode == 2) return std::make_unique<CAiMilitaryCoop>(clan, kind, in, mode, load);
  if (gameMode == 3) return std::make_unique<CAiMilitaryPvP>(clan, kind, in, mode, load);
  return std::make_unique<CAiMilitary>(clan, kind, in, mode, load);
}
