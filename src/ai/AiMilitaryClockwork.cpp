/*
 * Turns elapsed simulation steps into two independent timers, one for spawning units at production
 * buildings and one for launching attack groups. Decide reads the intervals and the group size
 * from the clan's personality and the unit set from the clan's profile entry, then hands a chosen
 * unit id to SpawnUnits. Both timers live in m_counters, where zero stands for "has not happened
 * yet". SpawnUnits goes through the blackboard's table of possible units, which the building and
 * upgrade events keep fresh. In savegames this class adds a version byte behind the base block, so
 * the base must be read and written first.
 */
#include "ai/AiMilitaryClockwork.h"

#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "ai/AiActivityAttack.h"
#include "ai/AiBlackboard.h"
#include "ai/AiClan.h"
#include "ai/AiGroup.h"
#include "ai/AiGroupFactory.h"
#include "ai/AiMain.h"
#include "ai/AiPersonality.h"
#include "base/BaseStream.h"
#include "base/DbgProfiler.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectRallyPoint.h"
#include "gd/aspect/GdAspectUnitProductionRTS.h"
#include "gd/command/GdCommandsScript.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/core/GtGameSettings.h"
#include "gd/core/GtRandom.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/job/GdJobChainGoto.h"
#include "gd/job/GdJobManager.h"
#include "gd/world/GdFreeSpot.h"
#include "gd/world/GdPathGrid.h"
#include "gd/world/GdWorld.h"
#include "res/ResMain.h"
#include "res/ResUnitRTS.h"

namespace {
constexpr const char* kTag = "AiMilitaryClockwork";
// How far from the production exit and the rally point a spawned figure may stand.
constexpr float kSpawnRange = 10.0f;
constexpr float kRallyRange = 10.0f;

// Without a personality the result is -2, the same value GetParameter gives for a missing entry,
// so callers have to expect negative numbers.
float ParamF(const CAiClan& clan, uint32_t index) {
  const CAiPersonality* p = clan.GetPersonality();
  return static_cast<float>(p ? p->GetParameter(index) : -2);
}

// The 2D point's y is the world's z. Without a path grid the sector is 0.
uint32_t SectorAt(const SGdPoint2& p) {
  const IGdPathGrid* grid = GetGdPathGrid();
  return grid ? grid->GetSector(CGeoVector3(p.x, 0.0f, p.y)) : 0;
}
}  // namespace

CAiMilitaryClockwork::CAiMilitaryClockwork(const SGdEntityRef& clan, uint32_t category)
    : CAiMilitary(clan, category) {
  // Zero makes Decide skip the frequency check, so the first attack does not wait for an interval.
  m_counters[kLastAttack] = 0;
  m_counters[kLastSpawn] = Now();
  UpdatePossibleUnits();
}

CAiMilitaryClockwork::CAiMilitaryClockwork(const SGdEntityRef& clan, uint32_t category, CBaseStreamInput& in,
                                           uint32_t mode, CGdListenerLoadSaveLoad* load)
    : CAiMilitary(clan, category, in, mode, load) {
  // Other modes carry no clockwork block, so reading a version byte there would eat data belonging
  // to whatever follows.
  if (mode != kGdModeSavegame) return;
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version == 1) {
    // Older chiefs kept pairs that nothing reads any more.
    for (uint32_t n = StreamReadCount(in, 8); n > 0; --n) {
      // Both words are read and dropped, which leaves the stream at the first byte after the
      // block.
      StreamRead<uint32_t>(in);
      StreamRead<uint32_t>(in);
    }
  } else if (version != kClockworkVersion) {
    // The clan's record goes on after the block: it could not be found.
    throw std::runtime_error("CAiMilitaryClockwork::CAiMilitaryClockwork: wrong file version! (Version: " +
                             std::to_string(version) + ")");
  }
}

void CAiMilitaryClockwork::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) const {
  CAiMilitary::Save(out, mode, save);
  // The constructor expects this byte right after the base data. Anything added here needs a new
  // version number and a matching branch there.
  if (mode == kGdModeSavegame) StreamWrite<uint8_t>(out, kClockworkVersion);
}

// Does nothing while the clan or its blackboard cannot be found, so it may be called from the
// constructor and from events alike.
void CAiMilitaryClockwork::UpdatePossibleUnits() {
  CAiClan* clan = AiGetClan(m_clan);
  if (CAiBlackboard* bb = clan ? clan->GetBlackboard() : nullptr) bb->UpdatePossibleUnits();
}

void CAiMilitaryClockwork::OnBuildingAdded(CGdBuilding& /*building*/) { UpdatePossibleUnits(); }
void CAiMilitaryClockwork::OnBuildingRemoved(CGdBuilding& /*building*/) { UpdatePossibleUnits(); }
void CAiMilitaryClockwork::OnBuildingUpgradeAdded(uint32_t /*upgrade*/) { UpdatePossibleUnits(); }

void CAiMilitaryClockwork::Decide() {
  CDbgProfileScope sample(kDbgProfAiMilitaryClockworkDecide);
  CAiClan* clan = AiGetClan(m_clan);
  if (!clan) return;
  // Missing parameters come back as -1 or -2. They are clamped to 0 here because converting a
  // negative float to an unsigned integer is undefined.
  const uint32_t troop = static_cast<uint32_t>(ParamF(*clan, 1) > 0.0f ? ParamF(*clan, 1) : 0.0f);
  const float frequency = ParamF(*clan, 0);
  const float timer = ParamF(*clan, 6);
  if (PoolSize() > 2) GuardDefenceZones(*clan);
  const uint32_t step = Now();
  const float now = static_cast<float>(step);

  // Units: the elapsed steps times the single-precision tenth, in double, so
  // that 300 steps are just over 30 s.
  const uint32_t lastSpawn = m_counters[kLastSpawn];
  const double elapsed = static_cast<double>(now - static_cast<float>(lastSpawn)) * static_cast<double>(0.1f);
  // With a timer of 30 the strict comparison already passes at 300 steps, thanks to the
  // single-precision tenth.
  if (lastSpawn == 0 || elapsed > static_cast<double>(timer)) {
    // A chief read from a savegame may have no profile: it spawns nothing.
    const CAiMain* main = AiGetMain();
    const SAiMainEntry* entry = main ? main->GetEntry(clan->GetProfileName()) : nullptr;
    if (entry && !entry->Set.empty()) {
      auto it = entry->Set.begin();
      // A set with one unit takes no random number. Drawing one anyway would shift the results of
      // later draws from the same generator.
      if (entry->Set.size() > 1) {
        const auto bound = static_cast<uint16_t>(entry->Set.size() - 1);
        std::advance(it, GdRequireRandom("CAiMilitaryClockwork::Decide").Next(bound));
      }
      SpawnUnits(*it);
      // The timer restarts even if SpawnUnits found no building or no free spot, so a failed spawn
      // waits a full interval. Without a usable profile entry it is left alone, and the check is
      // repeated at the next decision.
      m_counters[kLastSpawn] = static_cast<uint32_t>(now);
    }
  }

  // An offensive parameter of exactly 0 turns attacks off, while spawning above goes on. A missing
  // value is negative and does not count as 0.
  if (ParamF(*clan, 2) == 0.0f) return;
  const uint32_t lastAttack = m_counters[kLastAttack];
  // Ten steps make a second, so 600 steps make a minute. With a frequency of 5 the attack is held
  // back until 3000 steps have passed.
  const double minutes = static_cast<double>(now - static_cast<float>(lastAttack)) * static_cast<double>(0.0016666667f);
  if (lastAttack != 0 && minutes < static_cast<double>(frequency)) return;
  std::unique_ptr<CAiActivityAttackBase> a = ChooseAttackActivity(0);
  // Returning before the counter is set means that a decision without an attack to choose is tried
  // again next time, not after another interval.
  if (!a) return;
  // The group takes ownership of the activity, so the pointer is empty from here on.
  CAiGroup* g = AiCreateGroup(std::move(a), m_clan, 4, 0);
  m_factory->FillRandom(g->GetRef(), troop);
  RegisterGroup(*g, kTag);
  m_counters[kLastAttack] = step;
}

// Works in three stages: find the building type that makes the unit, pick one finished building of
// that type, then place the figures at its exit. Each missing precondition ends the call quietly,
// and the caller is not told.
void CAiMilitaryClockwork::SpawnUnits(uint32_t unitId) {
  if (IsWorkerUnit(unitId)) return;
  CAiClan* clan = AiGetClan(m_clan);
  CAiBlackboard* bb = clan ? clan->GetBlackboard() : nullptr;
  if (!bb || !CResMain::HasInstance() || !CResMain::Instance()->UnitExistsRTS(unitId)) return;
  // Refreshed once more before the lookup, so that the producer found below does not depend on an
  // earlier event having updated the table.
  bb->UpdatePossibleUnits();
  const auto producer = bb->GetPossibleUnits().find(unitId);
  if (producer == bb->GetPossibleUnits().end()) return;

  CGdIdAdministration* registry = GetGdIdAdministration();
  std::vector<CGdBuilding*> candidates;
  for (uint32_t id : clan->GetBuildingsOfType(static_cast<uint16_t>(producer->second.type))) {
    // The cast gives null both for an id that no longer resolves and for an entity that is not a
    // building, and the next line drops either.
    auto* building = dynamic_cast<CGdBuilding*>(registry ? registry->GetEntity(id) : nullptr);
    if (building && building->IsAlive() && building->IsComplete()) candidates.push_back(building);
  }
  if (candidates.empty()) return;
  CGdBuilding* building = candidates[0];
  if (candidates.size() > 1) {
    const auto bound = static_cast<uint16_t>(candidates.size() - 1);
    building = candidates[GdRequireRandom("CAiMilitaryClockwork::SpawnUnits").Next(bound)];
  }
  const auto* production =
      static_cast<const CGdAspectUnitProductionRTS*>(building->GetAspectConst(kGdAspectTypeUnitProductionRTS));
  if (!production) return;

  // The unit's existence was checked at the top, before this record is fetched. The create info
  // below keeps a pointer to it.
  const CResUnitRTS& record = CResMain::Instance()->UnitGetRTS(unitId);
  const bool flying = (record.GetFlags() & 0x2) != 0;
  const CGtGameSettings* settings = GetGdGameSettings();
  // A co-op game with three players yields three figures per call; other modes, or absent
  // settings, yield one.
  const uint32_t copies = settings && settings->GetGameMode() == kGdGameModeCoop ? settings->GetPlayerCount() : 1;
  const auto* rally = static_cast<const CGdAspectRallyPoint*>(building->GetAspectConst(kGdAspectTypeRallyPoint));
  for (uint32_t copy = 0; copy < copies; ++copy) {
    const CGeoVector3 exit = production->GetSpawnPosition();
    const SGdPoint2 at{exit.x, exit.z};
    SGdPoint2 spot;
    if (!FindFreeSpotForUnitType(at, SectorAt(at), {0.0f, kSpawnRange}, record.GetSizeClass(), 0.0f, flying, spot,
                                 true)) {
      // A copy without a free spot is dropped, but the remaining copies are still tried.
      continue;
    }
    SGdFigureCreateInfo info;
    info.x = spot.x;
    info.z = spot.y;
    info.owner = building->GetOwner();
    info.unit = &record;
    info.task = CGdFigure::kTaskUnit;
    info.team = building->GetTeam();
    CGdFigure* figure = CreateGdFigure(info);
    if (!figure) continue;
    figure->NotifyFigurePlaced(1, 1);
    // Without a rally point the figure stays where it was placed. The same happens below when
    // there is no free spot around the rally point.
    if (!rally) continue;
    const CGeoVector3& r = rally->GetRallyPoint();
    SGdPoint2 target;
    if (FindFreeSpotForFigure(*figure, figure->GetCylinderRadius(), {r.x, r.z}, {0.0f, kRallyRange}, target, true)) {
      figure->GetJobManager().SetNextJobChain(
          std::make_unique<CGdJobChainGoto>(figure, std::vector<SGdPoint2>{target}, SGdRange{}, kGdGotoFollow, 1, 0),
          false);
    }
  }
}
