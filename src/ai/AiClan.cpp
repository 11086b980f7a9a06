/*
 * Runs a computer player. World events become junctions on a blackboard and entries in two
 * influence maps, one for the clan's own entities and one for hostile ones; a construction and a
 * military chief act on a repeating trigger. Activate makes these parts, adopts what already
 * stands in the world and schedules the first Trigger, and a Trigger that runs through schedules
 * the next. Listener calls from figures, buildings, combat aspects and the id administration
 * arrive in between. Chiefs, maps and blackboard can be missing, before activation or after
 * Deactivate, so the methods test them before use.
 */
#include "ai/AiClan.h"

#include <cmath>
#include <stdexcept>

#include "ai/AiActivity.h"
#include "ai/AiBlackboard.h"
#include "ai/AiChiefBase.h"
#include "ai/AiGroup.h"
#include "ai/GdAspectClanMember.h"
#include "base/DbgLogger.h"
#include "base/DbgProfiler.h"
#include "ai/AiInfluenceMap.h"
#include "ai/AiInfluenceMapResource.h"
#include "ai/AiMain.h"
#include "ai/AiPersonality.h"
#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "gd/GdPlugins.h"
#include "gd/core/GdChecksumWithoutRebuilt.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdListenerLoadSave.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdDamageList.h"
#include "gd/entity/GdEntityCast.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdTarget.h"
#include "gd/entity/GdTeamManager.h"
#include "gd/world/GdPathGrid.h"
#include "res/ResFactionTables.h"
#include "res/ResUnitID.h"

namespace {
// Save stores the clan's listener root under this tag and the loading constructor asks for it by
// the same tag, so changing it breaks the match with stored games.
constexpr const char* kSinkTag = "CAiClan/IdAdministration";
constexpr float kZeroEpsilon = 1.1920929e-7f;

// A point at the world origin stands for no position. Both coordinates must be nearly zero: (0, 5)
// is a real point.
bool IsZero(const SAiPoint& p) { return std::fabs(p.x) < kZeroEpsilon && std::fabs(p.z) < kZeroEpsilon; }


// Without a path grid the whole world is one sector.
uint32_t SectorAt(const SAiPoint& p) {
  // Callers treat sector 0 as unusable ground, so the fallback has to be a number other than 0.
  const IGdPathGrid* paths = GetGdPathGrid();
  return paths ? paths->GetSector(CGeoVector3(p.x, 0.0f, p.z)) : 1;
}

const IAiWorldSeam* WorldSeam() {
  const CAiMain* main = AiGetMain();
  return main ? main->GetWorldSeam() : nullptr;
}

SAiPoint GroundOf(const CGdEntityPositioned& e) { return {e.GetWorldPosition().x, e.GetWorldPosition().z}; }

// Returns false only when the world seam has no rally point to give. Without a seam the building's
// own position serves and the answer is true.
bool RallyPointOf(const CGdEntityPositioned& building, SAiPoint& point) {
  if (const IAiWorldSeam* seam = WorldSeam()) return seam->GetRallyPoint(building.GetId(), point);
  point = GroundOf(building);
  return true;
}

// Without a seam there is exactly one point, the building's position. With one the list may be
// empty, which the callers have to bear.
std::vector<SAiPoint> PositionPointsOf(const CGdEntityPositioned& building) {
  if (const IAiWorldSeam* seam = WorldSeam()) return seam->GetPositionPoints(building.GetId());
  return {GroundOf(building)};
}

// Null when the id is no longer registered or belongs to an entity without a position, so ids kept
// in lists can be passed in unchecked.
CGdEntityPositioned* PositionedById(uint32_t id) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  return registry ? dynamic_cast<CGdEntityPositioned*>(registry->GetEntity(id)) : nullptr;
}

void WriteFlagged(CBaseStreamOutput& out, bool present) { StreamWrite<uint32_t>(out, present ? 1 : 0); }

bool ReadFlag(CBaseStreamInput& in) { return StreamRead<uint32_t>(in) != 0; }
}  // namespace

// --- construction and destruction ------------------------------------------------------

CAiClan::CAiClan(const std::string& name, const IGdRPGRecord& rpg, uint32_t fraction, uint8_t team, uint8_t color)
    : CGdPlayerBase(kGdCategoryAiClan, kGlobalPlayer, kTypeComputer, fraction, team, color, rpg),
      m_name(name),
      m_activationState(kCreated) {
  AiGetMain();
  m_personality = std::make_unique<CAiPersonality>(m_name);
  m_blackboard = std::make_unique<CAiBlackboard>(GetRef(), fraction);
  const CGtGameSettings* settings = GetGdGameSettings();
  if (settings && settings->GetGameMode() == 3) {
    // The level is six tenths of the avatar level plus one, cut to a whole number: avatar level 10
    // gives 11 * 0.6 = 6.6, so 6. The base method is named outright because the clan's own
    // GetAvatarLevel is worked out from kLevel, the very value being set.
    const uint16_t level = static_cast<uint16_t>(static_cast<float>(CGdPlayerBase::GetAvatarLevel() + 1) * 0.6f);
    m_personality->SetParameter(CAiPersonality::kLevel, level);
  }
  // Events may come in from now on, long before Activate; OnEntityCreate drops them while HasChief
  // is false, and AddExisting catches up later.
  if (CGdIdAdministration* registry = GetGdIdAdministration()) registry->AddListener(this, "CAiClan::CAiClan");
}

CAiClan::CAiClan(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
    : CGdPlayerBase(kGdCategoryAiClan, in, mode, load) {
  if (mode != kGdModeSavegame) return;
  const uint8_t version = StreamRead<uint8_t>(in);
  // Version 3 keeps two bare flags for the influence maps ahead of the personality. The current
  // version puts the maps, with their content, behind the blackboard. The two branches on version
  // below must stay on either side of those reads.
  if (version != 3 && version != kVersion) {
    GdThrowRecordVersion("CAiClan::CAiClan", mode, version, kVersion, ")");
  }
  // The kind read here is the category that Save wrote in front of the chief's own record. A zero
  // flag means no chief and nothing further to read.
  const auto readChief = [&]() -> std::unique_ptr<CAiChiefBase> {
    if (!ReadFlag(in)) return nullptr;
    const uint32_t kind = StreamRead<uint32_t>(in);
    return AiCreateMilitaryFromStream(kind, GetRef(), in, mode, load);
  };
  // The maps hold on to the AI's grid, so a clan cannot be loaded without the AI; it throws before
  // the chiefs are read.
  const CAiGridMap& grid = AiGetMain() ? AiGetMain()->GetGridMap() : throw std::runtime_error("CAiClan: no AI");
  m_construction = readChief();
  m_military = readChief();
  if (version == 3) {
    if (ReadFlag(in)) m_infMapFriend = std::make_unique<CAiInfluenceMapStrategic>(grid, CAiInfluenceMapStrategic::kFriendly);
    if (ReadFlag(in)) m_infMapEnemy = std::make_unique<CAiInfluenceMapStrategic>(grid, CAiInfluenceMapStrategic::kHostile);
  }
  if (ReadFlag(in)) m_personality = std::make_unique<CAiPersonality>(in, mode);
  if (ReadFlag(in)) m_blackboard = std::make_unique<CAiBlackboard>(in, GetRef(), GetFraction());
  if (version == kVersion) {
    if (ReadFlag(in)) {
      m_infMapFriend = std::make_unique<CAiInfluenceMapStrategic>(grid, CAiInfluenceMapStrategic::kFriendly);
      m_infMapFriend->Load(in, mode);
    }
    if (ReadFlag(in)) {
      m_infMapEnemy = std::make_unique<CAiInfluenceMapStrategic>(grid, CAiInfluenceMapStrategic::kHostile);
      m_infMapEnemy->Load(in, mode);
    }
  }
  StreamReadString(in, m_name);
  m_homeX = StreamRead<float>(in);
  m_homeY = StreamRead<float>(in);
  m_spreadcounter = StreamRead<uint32_t>(in);
  m_activationState = StreamRead<uint32_t>(in);
  if (load) load->ReadSinkPointer(this, kSinkTag);
}

CAiClan::~CAiClan() {
  // The listeners go first, so that no event reaches a clan that is half taken down. The chiefs
  // follow before personality and blackboard, because the end of a group may still reach the
  // clan's defence zones.
  RemoveListenersFromWorld();
  m_military.reset();
  m_construction.reset();
  m_personality.reset();
  m_blackboard.reset();
  m_infMapFriend.reset();
  m_infMapEnemy.reset();
}

// Takes the clan off the combat aspects of all figures and buildings, not just its own, and off
// the id administration. The loops run until HasListener says no, which also clears a listener
// entered more than once.
void CAiClan::RemoveListenersFromWorld() {
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return;
  const auto removeCombat = [this](CGdAspectCombat* combat) {
    while (combat && combat->HasListener(this)) combat->RemoveListener(this);
  };
  CGdEntityIterator figures(*registry, kGdCategoryFigure);
  while (CGdEntity* e = figures.Next()) {
    if (auto* figure = dynamic_cast<CGdFigure*>(e)) removeCombat(figure->GetAspectCombat());
  }
  CGdEntityIterator buildings(*registry, kGdCategoryBuilding);
  while (CGdEntity* e = buildings.Next()) {
    if (auto* building = dynamic_cast<CGdBuilding*>(e)) removeCombat(building->GetAspectCombat());
  }
  while (registry->HasListener(this)) registry->RemoveListener(this);
}

// --- player operations -----------------------------------------------------------------------

CGdTarget CAiClan::GetTarget() const {
  CGdTarget target;
  target.ref.Set(kGdCategoryAiClan, 0, GetId());
  return target;
}

void CAiClan::AddBuildingUpgrade(uint32_t id) {
  CGdPlayerBase::AddBuildingUpgrade(id);
  // The base has recorded the upgrade by now, so a chief that asks the clan for its upgrades
  // already sees the new one.
  if (m_construction) m_construction->OnBuildingUpgradeAdded(id);
  if (m_military) m_military->OnBuildingUpgradeAdded(id);
}

uint16_t CAiClan::GetAiLevel() const {
  const int32_t level = m_personality ? m_personality->GetParameter(CAiPersonality::kLevel) : 0;
  return static_cast<uint16_t>(level);
}

uint16_t CAiClan::GetAvatarLevel() const {
  // Turns the AI level back into an avatar level, about five thirds of it, rounded and held to 0
  // through 30. Level 6 gives 10.5 before the cut, so 10; level 20 gives 33.8 and is capped at 30.
  // A negative level ends as 0.
  const int32_t level = m_personality ? m_personality->GetParameter(CAiPersonality::kLevel) : 0;
  // The single-precision constants, multiplied in extended precision.
  const double value = static_cast<double>(level) * 100.0 * static_cast<double>(0.016666668f) + 0.5;
  if (!(value > 0.0)) return 0;
  return static_cast<uint16_t>(std::min(std::trunc(value), 30.0));
}

uint16_t CAiClan::GetWarriorLimitEffective() const {
  const uint16_t base = CGdPlayerBase::GetWarriorLimitEffective();
  const CGtGameSettings* settings = GetGdGameSettings();
  if (settings && settings->GetGameMode() == 2 && m_personality &&
      m_personality->GetParameter(CAiPersonality::kAIType) == 0) {
    // In game mode 2 a clan of AI type 0 gets the limit once per player: a base of 20 with 4
    // players makes 80. The product must fit 16 bits.
    return static_cast<uint16_t>(base * settings->GetPlayerCount());
  }
  return base;
}

uint32_t CAiClan::TakeGood(uint32_t good, uint32_t amount, uint32_t arg3, uint32_t arg4) {
  // The chief gives up its reservation before the stock is lowered. The return value is what the
  // base took; the amount released is not reported.
  if (m_construction) m_construction->ReleaseReservedGoods(good, amount, arg3, arg4);
  return CGdPlayerBase::TakeGood(good, amount, arg3, arg4);
}

uint32_t CAiClan::GetAvailableGood(uint32_t good) const {
  const uint32_t stock = GetGoodAmount(good);
  return m_construction ? m_construction->GetFreeGoodAmount(good, stock) : stock;
}

void CAiClan::FullTechtree() {
  if (m_construction) m_construction->ResetRanks();
}

void CAiClan::AddToTechtree(uint32_t id, uint32_t upgrade) {
  if (m_construction) m_construction->AddToTechtree(id, upgrade);
}

// --- activation ------------------------------------------------------------------------------

void CAiClan::EnsureMinds() {
  // A clan from a map (or an older record) has neither: make them now.
  if (!m_personality) m_personality = std::make_unique<CAiPersonality>(m_name);
  if (!m_blackboard) m_blackboard = std::make_unique<CAiBlackboard>(GetRef(), GetFraction());
  CGdIdAdministration* registry = GetGdIdAdministration();
  // The constructor for a new clan has already entered this listener; the test keeps every event
  // from arriving twice.
  if (registry && !registry->HasListener(this)) registry->AddListener(this, "CAiClan::Activate");
}

// Puts two empty maps in place of any the clan had, so the caller has to enter the world's
// entities again. The AI must exist, as its grid is used without a test.
void CAiClan::CreateMaps() {
  const CAiGridMap& grid = AiGetMain()->GetGridMap();
  m_infMapEnemy = std::make_unique<CAiInfluenceMapStrategic>(grid, CAiInfluenceMapStrategic::kHostile);
  m_infMapFriend = std::make_unique<CAiInfluenceMapStrategic>(grid, CAiInfluenceMapStrategic::kFriendly);
}

void CAiClan::Activate() {
  // Once the initial workers have been started the call ends here, so a repeated script command
  // cannot build a second set of chiefs or schedule a second think trigger.
  if (GetInitialWorkersStarted() != 0) return;
  CGdPlayerBase::StartInitialWorkerSpawn();
  CAiMain* main = AiGetMain();
  if (!main) return;
  EnsureMinds();
  m_activationState = kActive;
  m_blackboard->SetStarttime(AiCurrentStep());
  if (!CheckHomeBase()) {
    // This clan alone stops; the state word stays the switch of the file
    // that turns every clan off.
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "AI", "[%i] CAiClan::Activate: home base of %s fails its check",
                                         static_cast<int>(AiCurrentStep()), m_name.c_str());
    return;
  }
  const int32_t aiType = m_personality->GetParameter(CAiPersonality::kAIType);
  // AI type 0 gets both chiefs, except that fraction 7 goes without construction. Type 1 gets the
  // clockwork chief alone, and any other type the military chief alone. Either pointer may stay
  // null if the chief factory cannot make the kind.
  if (aiType == 0 && GetFraction() != 7) m_construction = AiCreateMilitary(CAiChiefBase::kCategoryConstruction, GetRef());
  m_military = AiCreateMilitary(aiType == 1 ? CAiChiefBase::kCategoryClockwork : CAiChiefBase::kCategoryMilitary,
                                GetRef());
  CreateMaps();
  // Must follow the chiefs and the maps: each figure and building is handed to both, and whatever
  // is missing now would not be told of it again.
  AddExisting(true, true, true);
  // Spreads the clans over the think period so that they do not all think in one step. Were the
  // period 10, id 12 would start after 2 steps and id 20 after 10; the delay is never 0.
  uint32_t delay = GetId() % kThinkPeriod;
  if (delay == 0) delay = kThinkPeriod;
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->Schedule(this, delay, kTriggerThink);
  // A home already set is kept. If none is found now, Trigger looks again on each think.
  if (m_homeX == kNoHome && m_homeY == kNoHome) {
    SAiPoint home;
    if (FindHomePosition(home)) {
      m_homeX = home.x;
      m_homeY = home.z;
    }
  }
  NoteFriends();
}

void CAiClan::NoteFriends() {
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry || !m_blackboard) return;
  const CGdTeamManager& teams = *registry->GetTeamManager();
  for (const uint32_t category : {kGdCategoryAiClan, kGdCategoryPlayer}) {
    CGdEntityIterator players(*registry, category);
    while (CGdEntity* e = players.Next()) {
      // Only adds: a reference noted earlier is not taken out here when teams have changed since.
      if (teams.IsAllied(e->GetTeam(), GetTeam())) m_blackboard->GetFriends().insert(e->GetRef());
    }
  }
}

void CAiClan::Deactivate() {
  // The triggers are removed before the parts they use. Of the clan's own parts only the
  // personality stays, so levels, parameters and the enemy list can still be read and set by
  // script.
  m_activationState = kDeactivated;
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->RemoveAll(this);
  RemoveListenersFromWorld();
  m_military.reset();
  m_construction.reset();
  m_blackboard.reset();
  m_infMapFriend.reset();
  m_infMapEnemy.reset();
}

// --- think cycle --------------------------------------------------------------------------------

int CAiClan::Trigger(uint32_t id) {
  CDbgProfileScope sample(kDbgProfAI);
  CDbgProfileScope clanSample(kDbgProfAiClanTrigger);
  CGdPlayerBase::Trigger(id);
  if (id != kTriggerThink) return 1;
  CAiMain* main = AiGetMain();
  // While the AI is switched off the clan skips its work but still schedules the next trigger
  // below, so it resumes when the state changes back.
  if (main && main->GetState() != CGdComputerPlayers::kStateOff) {
    SpreadCycle();
    if (m_homeX == kNoHome && m_homeY == kNoHome) {
      SAiPoint home;
      if (FindHomePosition(home)) {
        m_homeX = home.x;
        m_homeY = home.z;
      }
      if (!CheckHomeBase()) {
        CDbgLogger::Instance()->LogFormatted(kLogWarn, "AI", "[%i] CAiClan::Trigger: home base of %s fails its check",
                                             static_cast<int>(AiCurrentStep()), m_name.c_str());
        // Leaves before Schedule is reached, so no further think trigger follows and the clan
        // stops for good.
        return 1;
      }
    }
    const int32_t aiType = m_personality ? m_personality->GetParameter(CAiPersonality::kAIType) : 0;
    // A clan without a home sector ends its think cycle in the same way. AI type 1 is exempt and
    // goes on without a base.
    if (GetHomeSector() == 0 && aiType != 1) return 1;
    // Construction decides first, so the military chief already sees the outcome of this cycle.
    if (m_construction) m_construction->Decide();
    if (m_military) m_military->Decide();
  }
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->Schedule(this, kThinkPeriod, kTriggerThink);
  return 1;
}

// Spreads the costly map work over many think cycles, with odd counts doing nothing. Value 10
// resets the counter to 0 and the increment at the end makes it 1, so a running clan goes round 1
// to 10 and the double spread of case 0 is left to a counter that starts at 0. Trigger calls this
// only when the AI exists, which the recompute step relies on.
void CAiClan::SpreadCycle() {
  CAiMain* main = AiGetMain();
  const auto spreadEnemy = [this] {
    if (m_infMapEnemy) m_infMapEnemy->Spread(m_spreadFactor, 2);
  };
  const auto spreadFriend = [this] {
    if (m_infMapFriend) m_infMapFriend->Spread(m_spreadFactor, 2);
  };
  const auto recompute = [main](uint32_t good) {
    CAiInfluenceMapResource& resources = main->GetResourceMap();
    // The resource map belongs to the AI and not to one clan. The age test lets the first clan
    // that comes by after more than 300 steps do the work, and the others skip it.
    if (AiCurrentStep() - resources.GetLastRecompute(good) > 300) resources.Recompute(good);
  };
  switch (m_spreadcounter) {
    case 0:
      spreadEnemy();
      spreadFriend();
      if (m_blackboard) m_blackboard->CountDeposits();
      break;
    case 2:
      spreadEnemy();
      break;
    case 4:
      spreadFriend();
      break;
    case 6:
      recompute(1);
      break;
    case 8:
      recompute(4);
      break;
    case 10:
      recompute(5);
      if (m_blackboard) m_blackboard->CountDeposits();
      m_spreadcounter = 0;
      break;
    default:
      break;
  }
  ++m_spreadcounter;
}

std::vector<uint32_t> CAiClan::GetHeadquarters() const {
  // The ids come out of a sorted set, so the front of the list is the lowest id, whatever the
  // order of building.
  const std::set<uint32_t>* ids = FindBuildingsOfType(GetFactionTypeId09(GetFraction()));
  return ids ? std::vector<uint32_t>(ids->begin(), ids->end()) : std::vector<uint32_t>();
}

// Takes the rally point of the headquarters with the lowest id. On failure home is left as it was,
// so the caller must look at the result first.
bool CAiClan::FindHomePosition(SAiPoint& home) const {
  const std::vector<uint32_t> hq = GetHeadquarters();
  if (hq.empty()) return false;
  const CGdEntityPositioned* first = PositionedById(hq.front());
  SAiPoint p;
  if (!first || !RallyPointOf(*first, p) || IsZero(p)) return false;
  home = p;
  return true;
}

// Holds when every position point of every headquarters lies in the sector of the first one's
// rally point. A clan without headquarters passes. A point at the origin or in sector 0 fails the
// whole check, while a later headquarters that is no longer registered is passed over.
bool CAiClan::CheckHomeBase() const {
  const std::vector<uint32_t> hq = GetHeadquarters();
  if (hq.empty()) return true;
  const CGdEntityPositioned* first = PositionedById(hq.front());
  SAiPoint rally;
  if (!first || !RallyPointOf(*first, rally)) return false;
  const uint32_t sector = SectorAt(rally);
  if (sector == 0) return false;
  for (const uint32_t id : hq) {
    const CGdEntityPositioned* building = PositionedById(id);
    if (!building) continue;
    uint32_t previous = sector;
    for (const SAiPoint& p : PositionPointsOf(*building)) {
      if (IsZero(p)) return false;
      const uint32_t s = SectorAt(p);
      if (s == 0 || s != previous || s != sector) return false;
      previous = s;
    }
  }
  return true;
}

uint32_t CAiClan::GetHomeSector() const {
  // A neighbour building may cover the first position (a work place): the
  // next free one still tells where the base stands, and the clan keeps
  // thinking instead of stopping for good.
  const auto firstSector = [](uint32_t id, uint32_t& sector) {
    // The building counts only if its first point is real. After that, origin points are skipped
    // and the first point outside sector 0 decides; if all are blocked, the answer is true with
    // sector 0.
    const CGdEntityPositioned* b = PositionedById(id);
    if (!b) return false;
    const std::vector<SAiPoint> points = PositionPointsOf(*b);
    if (points.empty() || IsZero(points.front())) return false;
    sector = 0;
    for (const SAiPoint& p : points) {
      if (IsZero(p)) continue;
      sector = SectorAt(p);
      if (sector != 0) break;
    }
    return true;
  };
  const std::vector<uint32_t> hq = GetHeadquarters();
  // Where headquarters exist they alone decide: the first one with a usable sector wins, and if
  // none has one the result is 0, without a look at the other buildings.
  if (!hq.empty()) {
    for (const uint32_t id : hq) {
      uint32_t sector = 0;
      if (firstSector(id, sector) && sector != 0) return sector;
    }
    return 0;
  }
  uint32_t result = 0;
  for (const uint32_t id : GetAllBuildings()) {
    uint32_t sector = 0;
    if (firstSector(id, sector)) result = sector;
  }
  return result;
}

float CAiClan::GetPathGoalRectWeight(uint16_t r0, uint16_t r1, uint16_t r2, uint16_t r3) const {
  // Without both maps no rectangle weighs more than another, and 0 adds nothing to a route.
  if (!m_infMapFriend || !m_infMapEnemy) return 0.0f;
  const CAiGridMap& grid = m_infMapFriend->GetGrid();
  const float k = 0.7f;
  // The rectangle comes as two opposite corners, (r3, r0) and (r1, r2), scaled to world units. The
  // loops sort the cells with min and max, so it does not matter which corner is the smaller.
  const SAiCell a = grid.WorldToCell(static_cast<float>(r3) * k, static_cast<float>(r0) * k);
  const SAiCell b = grid.WorldToCell(static_cast<float>(r1) * k, static_cast<float>(r2) * k);
  uint32_t cells = 0, friendly = 0, sum = 0;
  // Asked for every rect a route search enters: the two layers are read
  // straight (both maps lie on the clan's grid, and the cells below are
  // inside it).
  const AiLayer& marks = m_infMapFriend->GetData().GetLayer(3);
  const AiLayer& presence = m_infMapEnemy->GetData().GetLayer(1);
  for (uint32_t x = std::min(a.i, b.i); x <= std::max(a.i, b.i) && x < grid.GetCountX(); ++x) {
    for (uint32_t y = std::min(a.j, b.j); y <= std::max(a.j, b.j) && y < grid.GetCountZ(); ++y) {
      ++cells;
      const uint32_t cell = grid.GetCellIndex(x, y);
      if (marks[cell] > 0) ++friendly;
      sum += presence[cell];
    }
  }
  // A rectangle wholly outside the grid has no cells; this avoids the division by zero.
  if (cells == 0) return 0.0f;
  // An average per cell, so large and small rectangles compare. With 4 cells, one of them marked,
  // and a presence sum of 20 it is (10 + 2) / 4 = 3.
  return (static_cast<float>(friendly) * 10.0f + static_cast<float>(sum) * 0.1f) / static_cast<float>(cells);
}

// --- storage ---------------------------------------------------------------------------------

void CAiClan::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdPlayerBase::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kVersion);
  // The order is fixed, construction before military, and a missing chief still writes its flag;
  // otherwise the reader could not tell which of the two a record belongs to.
  for (const CAiChiefBase* chief : {m_construction.get(), m_military.get()}) {
    WriteFlagged(out, chief != nullptr);
    if (!chief) continue;
    StreamWrite<uint32_t>(out, chief->GetCategory());
    chief->Save(out, mode, save);
  }
  WriteFlagged(out, m_personality != nullptr);
  if (m_personality) m_personality->Save(out);
  WriteFlagged(out, m_blackboard != nullptr);
  if (m_blackboard) m_blackboard->Save(out);
  for (const CAiInfluenceMapStrategic* map : {m_infMapFriend.get(), m_infMapEnemy.get()}) {
    WriteFlagged(out, map != nullptr);
    if (map) map->Save(out, mode);
  }
  StreamWriteString(out, m_name);
  StreamWrite<float>(out, m_homeX);
  StreamWrite<float>(out, m_homeY);
  StreamWrite<uint32_t>(out, m_spreadcounter);
  StreamWrite<uint32_t>(out, m_activationState);
  // One listener root answers for all of the clan's listener interfaces.
  if (save) save->SaveSinkInfo(this, kSinkTag);
}

// The sequence itself is part of the value: the name goes in twice, and leaving one out or moving
// a field changes the checksum against every peer that writes the old order.
void CAiClan::WriteClanChecksum(CBaseStreamOutput& out) const {
  const auto name = [&out, this] {
    // The length ahead of the characters keeps names of different length apart from the fields
    // that follow.
    StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_name.size()));
    out.Write(m_name.data(), static_cast<uint32_t>(m_name.size()));
  };
  name();
  // A load enters every figure and building into the influence maps again and
  // spreads them: compared between loads, not with the saved game.
  if (!CGdChecksumWithoutRebuilt::IsActive()) {
    if (m_infMapFriend) m_infMapFriend->WriteCrc(out);
    if (m_infMapEnemy) m_infMapEnemy->WriteCrc(out);
  }
  if (m_construction) m_construction->WriteCrc(out);
  if (m_military) m_military->WriteCrc(out);
  if (m_personality) m_personality->WriteChecksum(out);
  if (m_blackboard) m_blackboard->WriteCrc(out);
  const CAiMain* main = AiGetMain();
  StreamWrite<uint32_t>(out, main ? main->GetState() : 0);
  name();
  StreamWrite<float>(out, m_homeX);
  StreamWrite<float>(out, m_homeY);
  StreamWrite<uint32_t>(out, m_spreadcounter);
  StreamWrite<float>(out, m_spreadFactor);
  StreamWrite<uint32_t>(out, m_activationState);
}

void CAiClan::ComputeChecksum(CBaseStreamOutput& out) {
  CGdPlayerBase::ComputeChecksum(out);
  WriteClanChecksum(out);
}

void CAiClan::DumpDesync(CBaseStreamTextOutput& out) {
  CBaseChecksum32 crc;
  // Goes through the full checksum, player base included, so the number printed is the one the
  // clan adds to a comparison, not a sum over the lines below.
  ComputeChecksum(crc);
  out.Write("# CAiClan #\n");
  out.Write("Crc: " + std::to_string(crc.GetValue()) + "\n");
  CGdPlayerBase::DumpDesync(out);
  out.Write("# CAiClan #\n");
  if (m_personality) m_personality->DumpDesync(out);
  if (m_blackboard) m_blackboard->DumpDesync(out);
  if (m_construction) m_construction->DumpDesync(out);
  if (m_military) m_military->DumpDesync(out);
  // The maps show up only as a checksum each, which tells which of the two differs without
  // printing their cells.
  const auto mapCrc = [](const CAiInfluenceMapStrategic& map) {
    CBaseChecksum32 c;
    map.WriteCrc(c);
    return std::to_string(c.GetValue());
  };
  if (!CGdChecksumWithoutRebuilt::IsActive()) {
    if (m_infMapFriend) out.Write("Crc Inf Map Friend : " + mapCrc(*m_infMapFriend) + "\n");
    if (m_infMapEnemy) out.Write("Crc Inf Map Enemy : " + mapCrc(*m_infMapEnemy) + "\n");
  }
  out.Write("Name : " + m_name + "\n");
  out.Write("Home x: " + GdFormatFloat(m_homeX) + "\n");
  out.Write("Home y: " + GdFormatFloat(m_homeY) + "\n");
  out.Write("Spreadcounter: " + std::to_string(m_spreadcounter) + "\n");
  out.Write("SpreadFactor: " + GdFormatFloat(m_spreadFactor) + "\n");
  out.Write("ActivationState: " + std::to_string(m_activationState) + "\n");
  out.Write("# \\CAiClan #\n");
}

// --- event handling -----------------------------------------------------------------------------

bool CAiClan::IsHostile(const CGdEntity& entity) const {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  // Without a registry nobody is hostile, so entities stay out of the enemy map and raise no
  // alarm.
  return registry && registry->GetTeamManager()->IsHostile(GetTeam(), entity.GetTeam());
}

// Reads the friendly map under the entity. Callers take any value other than 0 as the clan's own
// ground; without a map the answer is 0 and the alarms that depend on it stay silent.
uint16_t CAiClan::FriendValueAt(const CGdEntityPositioned& entity) const {
  if (!m_infMapFriend) return 0;
  return m_infMapFriend->GetValueAt(entity.GetWorldPosition().x, entity.GetWorldPosition().z, 2);
}

void CAiClan::Raise(uint32_t junction) {
  // Only sets the junction to 1. Raising it again changes nothing, and nothing in the clan lowers
  // it.
  if (m_blackboard) m_blackboard->SetJunction(junction, 1);
}

// An attacker already on the enemy list gets value 2 and raises the alarm. One not listed is not
// added; it raises the alarm only if it is a figure or building with an owner.
void CAiClan::NoteAttacker(const SGdEntityRef& ref) {
  if (!HasChief() || !m_personality) return;
  for (SAiEnemy& enemy : m_personality->GetEnemies()) {
    if (enemy.Enemy == ref) {
      enemy.Value = 2;
      Raise(CAiBlackboard::kJunctionAttacked);
      return;
    }
  }
  const CGdIdAdministration* registry = GetGdIdAdministration();
  const CGdEntity* e = registry ? registry->GetEntity(ref.id) : nullptr;
  // The id alone is not enough: category and subcategory must agree as well, so a stale reference
  // whose id now names something else is dropped.
  if (!e || e->GetCategory() != ref.category || e->GetSubCategory() != ref.subCategory) return;
  if ((ref.category == kGdCategoryFigure || ref.category == kGdCategoryBuilding) && e->GetOwner() != 0) {
    Raise(CAiBlackboard::kJunctionAttacked);
  }
}

// Goes over every figure and building in the world, with a flag for each kind of work. Activate
// asks for all three; after a savegame only the maps are filled, since adopting again would report
// to the loaded chiefs what they already know.
void CAiClan::AddExisting(bool adopt, bool listen, bool maps) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return;
  CGdEntityIterator figures(*registry, kGdCategoryFigure);
  while (CGdEntity* e = figures.Next()) {
    auto* figure = dynamic_cast<CGdFigure*>(e);
    if (!figure) continue;
    if (listen) figure->AddListener(static_cast<CGdFigureListener*>(this), "CAiClan::AddExisting Figure");
    if (adopt) AddToClan(*figure);
    if (maps) AddFigureToMaps(*figure);
  }
  CGdEntityIterator buildings(*registry, kGdCategoryBuilding);
  while (CGdEntity* e = buildings.Next()) {
    auto* building = dynamic_cast<CGdBuilding*>(e);
    if (!building) continue;
    if (listen) building->AddListener(static_cast<CGdBuildingListener*>(this), "CAiClan::AddExisting Building");
    if (adopt) AddToClan(*building);
    if (maps) AddBuildingToMaps(*building);
  }
}

void CAiClan::AddToClan(CGdFigure& figure) {
  if (!IsOwn(figure)) return;
  if (CGdAspectCombat* combat = figure.GetAspectCombat(); combat && !combat->HasListener(this)) {
    combat->AddListener(this, "CAiClan::AddToClan Figure CombatStateChange Figure");
  }
  // The pointer is not kept here: the aspect gets the figure in its constructor and is ended by
  // DeleteAspect in RemoveFigureFromClan. The test leaves an aspect that is already there in
  // place.
  if (!figure.HasAspect(kGdAspectTypeClanMember)) new CGdAspectClanMember(&figure);
  if (m_construction) m_construction->OnFigureAdded(figure);
  const uint32_t task = figure.GetTask();
  // Figures with tasks 2 to 5 are told to both chiefs, all others to construction alone.
  // RemoveFigureFromClan uses the same bounds, and the two must stay alike.
  if (m_military && task >= 2 && task <= 5) m_military->OnFigureAdded(figure);
}

// Undoes AddToClan. The owner comes as a parameter, so the caller decides under whose name the
// figure is taken out.
void CAiClan::RemoveFigureFromClan(CGdFigure& figure, uint32_t owner) {
  if (owner != GetId()) return;
  figure.DeleteAspect(kGdAspectTypeClanMember);
  if (CGdAspectCombat* combat = figure.GetAspectCombat()) combat->RemoveListener(this);
  if (m_construction) m_construction->OnFigureRemoved(figure);
  const uint32_t task = figure.GetTask();
  if (m_military && task >= 2 && task <= 5) m_military->OnFigureRemoved(figure);
}

// Own figures go to the friendly map and hostile ones to the enemy map. A figure that is neither,
// such as an ally's, enters no map.
void CAiClan::AddFigureToMaps(CGdFigure& figure) {
  if (m_infMapFriend && IsOwn(figure)) {
    m_infMapFriend->AddEntity(figure);
  } else if (m_infMapEnemy && IsHostile(figure)) {
    m_infMapEnemy->AddEntity(figure);
  }
}

// Owner and team are passed in because the figure may already carry new ones, and it must leave
// the map it was entered in. Team 0 is never looked for in the enemy map.
void CAiClan::RemoveFigureFromMaps(CGdFigure& figure, uint32_t owner, uint32_t team) {
  if (owner == GetId() && m_infMapFriend) m_infMapFriend->RemoveEntity(figure);
  const CGdIdAdministration* registry = GetGdIdAdministration();
  if (team != 0 && m_infMapEnemy && registry &&
      registry->GetTeamManager()->IsHostile(GetTeam(), static_cast<uint8_t>(team))) {
    m_infMapEnemy->RemoveEntity(figure);
  }
}

// Counts the figure out at the place it came from. Its present position would name the wrong cell
// once it has crossed a border.
void CAiClan::RemoveFigureFromMapsAt(CGdFigure& figure, const CGeoVector3& old) {
  if (figure.GetTeam() == 0) return;
  if (IsOwn(figure) && m_infMapFriend) m_infMapFriend->RemoveEntityAt(figure, old.x, old.z);
  if (IsHostile(figure) && m_infMapEnemy) m_infMapEnemy->RemoveEntityAt(figure, old.x, old.z);
}

void CAiClan::MoveFigureInMaps(CGdFigure& figure, const CGeoVector3& old) {
  // Most steps move a figure within its cell: when one map both counts it out
  // and in, let it see the move whole.
  if (figure.GetTeam() != 0) {
    const bool own = IsOwn(figure) && m_infMapFriend;
    const bool hostile = IsHostile(figure) && m_infMapEnemy;
    // True when exactly one map is concerned. If both or neither are, the plain way out of the old
    // cell and into the new one below is taken.
    if (own != hostile) {
      (own ? m_infMapFriend : m_infMapEnemy)->MoveEntity(figure, old.x, old.z);
      return;
    }
  }
  RemoveFigureFromMapsAt(figure, old);
  AddFigureToMaps(figure);
}

void CAiClan::AddBuildingToMaps(CGdEntityPositioned& building) {
  if (m_infMapFriend && IsOwn(building)) {
    m_infMapFriend->AddEntity(building);
  } else if (m_infMapEnemy && IsHostile(building)) {
    m_infMapEnemy->AddEntity(building);
  }
}

void CAiClan::RemoveBuildingFromMapsAt(CGdEntityPositioned& building, const CGeoVector3& old) {
  if (building.GetTeam() == 0) return;
  if (IsOwn(building) && m_infMapFriend) m_infMapFriend->RemoveEntityAt(building, old.x, old.z);
  if (IsHostile(building) && m_infMapEnemy) m_infMapEnemy->RemoveEntityAt(building, old.x, old.z);
}

void CAiClan::OnEntityCreate(CGdEntity* entity) {
  // Nothing is noted before the clan has a chief. Entities that exist by then are picked up by
  // AddExisting on activation.
  if (!entity || !HasChief()) return;
  auto* positioned = dynamic_cast<CGdEntityPositioned*>(entity);
  const uint32_t category = entity->GetCategory();
  if (!positioned || (category != kGdCategoryFigure && category != kGdCategoryBuilding)) return;
  const bool hostile = IsHostile(*entity);
  if (hostile && FriendValueAt(*positioned) != 0) {
    Raise(CAiBlackboard::kJunctionIntruder);
    NoteAttacker(entity->GetRef());
  }
  if (auto* figure = dynamic_cast<CGdFigure*>(entity)) {
    figure->AddListener(static_cast<CGdFigureListener*>(this), "CAiClan::OnEntityCreate Figure");
    int32_t flags = 0;
    // Unit flags are looked up only for RTS units that are not workers; for all others they stay
    // 0, which raises no spell user alarm.
    if (figure->GetUnitKind() == CResUnitID::kKindRTS && figure->GetTask() != CGdFigure::kTaskWorker) {
      flags = AiGetMain()->GetUnitFlags(CResUnitID(figure->GetUnitId(), figure->GetUnitKind()));
    }
    if (hostile) {
      // The flags are signed. A negative answer would have its upper bits set and could pass the
      // bit test by chance, so it is ruled out first.
      if (flags > 0 && (flags & CAiMain::kFlagSpellUser)) Raise(CAiBlackboard::kJunctionHostileSpellUser);
      if (figure->GetFlags() & CGdFigure::kFlagFlying) Raise(CAiBlackboard::kJunctionHostileFlyer);
      if (figure->HasAbility(101)) Raise(CAiBlackboard::kJunctionHostileAbility101);
    }
    AddToClan(*figure);
    AddFigureToMaps(*figure);
  } else {
    if (auto* building = dynamic_cast<CGdBuilding*>(entity)) {
      building->AddListener(static_cast<CGdBuildingListener*>(this), "CAiClan::OnEntityCreate Building");
      AddToClan(*building);
    }
    // Stands outside the cast above: an entity of the building category that is not a CGdBuilding
    // still counts in the maps, though without listener or chief.
    AddBuildingToMaps(*positioned);
  }
}

void CAiClan::OnWorldPositionChanged(CGdEntityPositioned* entity, const CGeoVector3& old) {
  if (!entity) return;
  auto* figure = GdAsFigure(entity);
  if (!figure) {
    // A building is counted out at the old place and in at the new one; no alarm is raised for it.
    RemoveBuildingFromMapsAt(*entity, old);
    AddBuildingToMaps(*entity);
    return;
  }
  // Asked on every step of a hostile figure, so the junction is set again for as long as it walks
  // on the clan's ground. Figures with the shadow flag do not give themselves away.
  if (m_construction && m_military && IsHostile(*figure) && (figure->GetFlags() & CGdFigure::kFlagShadow) == 0 &&
      FriendValueAt(*figure) != 0) {
    Raise(CAiBlackboard::kJunctionIntruder);
  }
  MoveFigureInMaps(*figure, old);
  // A scouting member marks the four cells diagonal to its own in the enemy map. Figures without
  // the clan member aspect give null and are passed over.
  const auto* member = static_cast<const CGdAspectClanMember*>(figure->GetAspectConst(kGdAspectTypeClanMember));
  if (member && member->GetActivity() == CGdAspectClanMember::kActivityScout && m_infMapEnemy) {
    const CAiGridMap& grid = m_infMapEnemy->GetGrid();
    const SAiCell c = grid.WorldToCell(figure->GetWorldPosition().x, figure->GetWorldPosition().z);
    for (const int di : {-1, 1}) {
      for (const int dj : {-1, 1}) {
        // Signed 64-bit arithmetic turns column 0 minus 1 into -1, which is skipped, instead of a
        // huge unsigned index. A scout in cell (0, 5) marks only (1, 4) and (1, 6).
        const int64_t i = static_cast<int64_t>(c.i) + di, j = static_cast<int64_t>(c.j) + dj;
        if (i < 0 || j < 0 || i >= grid.GetCountX() || j >= grid.GetCountZ()) continue;
        m_infMapEnemy->SetBits({static_cast<uint32_t>(i), static_cast<uint32_t>(j)}, 4, 2);
      }
    }
  }
}

void CAiClan::OnOwnerChanged(CGdFigure* figure, uint32_t oldOwner) {
  // The figure already answers with its new owner, so the old one is known only from the argument.
  // AddToClan tests the new owner itself.
  if (!figure || oldOwner == figure->GetOwner()) return;
  if (oldOwner == GetId() && m_infMapFriend) m_infMapFriend->RemoveEntity(*figure);
  AddFigureToMaps(*figure);
  if (oldOwner != GetId() && IsOwn(*figure)) AddToClan(*figure);
}

void CAiClan::AddToClan(CGdBuilding& building) {
  if (!IsOwn(building)) return;
  ListenToCombat(building);
  if (m_construction) m_construction->OnBuildingAdded(building);
  if (m_military) m_military->OnBuildingAdded(building);
}

void CAiClan::RemoveBuildingFromClan(CGdBuilding& building, uint32_t owner) {
  if (owner != GetId()) return;
  if (m_personality) {
    // A defence zone that names this building as its tower is emptied first, so no zone still
    // refers to it when the chiefs hear of the loss.
    for (auto& [zone, z] : m_personality->GetDefenseZones()) {
      if (z.Tower.id == building.GetId() && z.Tower.category == building.GetCategory()) z.Tower = SGdEntityRef();
    }
  }
  if (CGdAspectCombat* combat = building.GetAspectCombat()) combat->RemoveListener(this);
  if (m_construction) m_construction->OnBuildingRemoved(building);
  if (m_military) m_military->OnBuildingRemoved(building);
}

void CAiClan::OnOwnerChanged(CGdBuilding* building, uint32_t oldOwner) {
  if (!building) return;
  // Both halves test for themselves whether this clan is concerned, the removal by the old owner
  // and the adoption by the new. One call therefore serves the clan that loses the building, the
  // one that gains it and every onlooker.
  RemoveBuildingFromClan(*building, oldOwner);
  if (oldOwner == GetId() && m_infMapFriend) m_infMapFriend->RemoveEntity(*building);
  AddToClan(*building);
  AddBuildingToMaps(*building);
}

void CAiClan::OnBuildingDestroyed(CGdBuilding* building) {
  if (!building) return;
  // The friendly value is read before the building leaves the maps, since its own entry may be
  // what makes the ground count as the clan's.
  if (IsOwn(*building) && FriendValueAt(*building) != 0) Raise(CAiBlackboard::kJunctionIntruder);
  building->RemoveListener(static_cast<CGdBuildingListener*>(this));
  RemoveBuildingFromClan(*building, building->GetOwner());
  if (building->GetOwner() == GetId() && m_infMapFriend) m_infMapFriend->RemoveEntity(*building);
  const CGdIdAdministration* registry = GetGdIdAdministration();
  const uint8_t team = building->GetTeam();
  if (team != 0 && m_infMapEnemy && registry && registry->GetTeamManager()->IsHostile(GetTeam(), team)) {
    m_infMapEnemy->RemoveEntity(*building);
  }
}

void CAiClan::OnBuildingDamaged(CGdBuilding* building, uint32_t attackerId, uint32_t /*attackKind*/,
                                const SGdDamageList& damage, uint32_t /*flag*/) {
  if (!building || !IsOwn(*building) || !m_construction) return;
  // The construction chief hears only of real damage. The alarm below is also raised by a hit that
  // does none, provided there is a military chief and the building stands on the clan's ground.
  if (damage.Sum() > 0.0f) m_construction->OnBuildingDamaged(*building);
  if (!m_military || FriendValueAt(*building) == 0) return;
  Raise(CAiBlackboard::kJunctionDamaged);
  const CGdIdAdministration* registry = GetGdIdAdministration();
  if (const CGdEntity* attacker = registry ? registry->GetEntity(attackerId) : nullptr) NoteAttacker(attacker->GetRef());
}

void CAiClan::OnBuildingDone(CGdBuilding* building) {
  if (!building || !IsOwn(*building)) return;
  // A building still under construction was passed over by ListenToCombat when it was added; now
  // that it is complete the listener can go in.
  ListenToCombat(*building);
  if (m_construction) m_construction->OnBuildingDone(*building);
  // Brings the list of possible units up to date, as a finished building may open new ones. The
  // building planner reads its size when it decides.
  if (m_blackboard) m_blackboard->UpdatePossibleUnits();
}

void CAiClan::OnFigureGone(CGdFigure& figure) {
  // The alarms come first, while figure and maps are still as they were; the removal below takes
  // the figure out of the friendly map.
  if (IsOwn(figure)) {
    const uint32_t task = figure.GetTask();
    if (task >= 2 && task <= 5 && FriendValueAt(figure) != 0) Raise(CAiBlackboard::kJunctionIntruder);
    if (task == CGdFigure::kTaskWorker && m_infMapFriend) {
      const SAiCell c = m_infMapFriend->GetGrid().WorldToCell(figure.GetWorldPosition().x, figure.GetWorldPosition().z);
      // The cell where a worker was lost is marked in the friendly map. The junction then tells
      // whether it happened on the clan's own ground or outside.
      m_infMapFriend->AddValue(c, 3, 1);
      Raise(FriendValueAt(figure) != 0 ? CAiBlackboard::kJunctionDamaged : CAiBlackboard::kJunctionWorkerLostOutside);
    }
  }
  // Serves death and destruction alike. With the listener off, the later destruction of a figure
  // that has died does not count it out a second time.
  figure.RemoveListener(static_cast<CGdFigureListener*>(this));
  RemoveFigureFromClan(figure, figure.GetOwner());
  RemoveFigureFromMaps(figure, figure.GetOwner(), figure.GetTeam());
}

void CAiClan::OnFigureDestroyed(CGdFigure* figure) {
  if (figure) OnFigureGone(*figure);
}

void CAiClan::OnFigureDied(CGdFigure* figure, uint32_t /*deathKind*/) {
  if (figure) OnFigureGone(*figure);
}

void CAiClan::OnHealthChanged(CGdFigure* figure, uint32_t attackerId, uint32_t /*attackKind*/,
                              const SGdDamageList& /*damage*/, uint32_t /*flag*/) {
  // The damage list is not looked at: the call itself is enough. Unlike with buildings, the
  // attacker is noted even when the figure is away from the clan's ground.
  if (!figure || !IsOwn(*figure) || !m_construction || !m_military) return;
  if (FriendValueAt(*figure) != 0) Raise(CAiBlackboard::kJunctionDamaged);
  const CGdIdAdministration* registry = GetGdIdAdministration();
  if (const CGdEntity* attacker = registry ? registry->GetEntity(attackerId) : nullptr) NoteAttacker(attacker->GetRef());
}

void CAiClan::OnStateChanged(uint32_t newState, uint32_t oldState) {
  // Acts only on the step from loading a savegame to running, because the entities of the world
  // must all be there before they are entered in the maps.
  if (oldState != kGdStateLoadingSavegame || newState != kGdStateRunning) return;
  AddExisting(false, false, true);
  // Spreading has to follow the filling, or the new entries would have no reach until SpreadCycle
  // comes round to them.
  if (m_infMapEnemy) m_infMapEnemy->Spread(m_spreadFactor, 2);
  if (m_infMapFriend) m_infMapFriend->Spread(m_spreadFactor, 2);
  if (m_construction) m_construction->OnSavegameLoaded();
  if (m_blackboard) m_blackboard->UpdatePossibleUnits();
  // The friends are not stored: noted again, as the activation noted them.
  NoteFriends();
}

void CAiClan::OnTeamChanged(CGdEntity* entity, uint32_t oldTeam) {
  if (!entity) return;
  // An entity given its team before it is registered enters the maps when
  // it is created, not twice.
  const CGdIdAdministration* registry0 = GetGdIdAdministration();
  if (!registry0 || registry0->GetEntity(entity->GetId()) != entity) return;
  if (auto* figure = dynamic_cast<CGdFigure*>(entity)) {
    RemoveFigureFromMaps(*figure, 0, oldTeam);
    AddFigureToMaps(*figure);
    return;
  }
  const uint32_t category = entity->GetCategory();
  if (category == kGdCategoryBuilding) {
    auto& building = static_cast<CGdEntityPositioned&>(*entity);
    const CGdIdAdministration* registry = GetGdIdAdministration();
    // Hostility is judged by the old team here, since the building already carries the new one and
    // has to leave the enemy map it was in.
    if (oldTeam != 0 && m_infMapEnemy && registry &&
        registry->GetTeamManager()->IsHostile(GetTeam(), static_cast<uint8_t>(oldTeam))) {
      m_infMapEnemy->RemoveEntity(building);
    }
    AddBuildingToMaps(building);
    return;
  }
  if (category != kGdCategoryPlayer && category != kGdCategoryAiClan) return;
  if (!m_infMapEnemy || !m_infMapFriend) return;
  // When a player or clan changes sides, everything it owns may turn hostile or friendly at once.
  // The maps are therefore made anew and filled from the whole world instead of being corrected
  // entity by entity.
  CreateMaps();
  if (!m_military) return;
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return;
  CGdEntityIterator figures(*registry, kGdCategoryFigure);
  while (CGdEntity* e = figures.Next()) {
    if (auto* f = dynamic_cast<CGdFigure*>(e)) AddFigureToMaps(*f);
  }
  CGdEntityIterator buildings(*registry, kGdCategoryBuilding);
  while (CGdEntity* e = buildings.Next()) {
    if (auto* b = dynamic_cast<CGdEntityPositioned*>(e)) AddBuildingToMaps(*b);
  }
}

// ---------------------------------------------------------------------------------------------------

CAiClan* AiGetClan(const SGdEntityRef& ref) {
  // Looks up the id alone; the cast gives null for any other kind of entity. A reference may
  // outlive its clan, so callers must test the result.
  const CGdIdAdministration* registry = GetGdIdAdministration();
  return registry ? dynamic_cast<CAiClan*>(registry->GetEntity(ref.id)) : nullptr;
}

// Fills in the hooks by which the game core reaches the computer clans: loading one from a stream,
// making a new one and passing on script commands.
void AiRegisterEntityClasses(SGdPlugins& plugins) {
  CGdEntityFactory::Register(plugins.entities, kGdCategoryAiClan,
                             {[](uint32_t, CBaseStreamInputSeekable& in, uint32_t mode,
                                 CGdListenerLoadSaveLoad* load) -> CGdEntity* { return new CAiClan(in, mode, load); },
                              nullptr});
  plugins.createComputerClan = [](const char* teamName, const IGdRPGRecord& rpg, uint32_t fraction, uint8_t team,
                                  uint8_t color) -> CGdPlayerBase* {
    CGdIdAdministration* registry = GetGdIdAdministration();
    if (!registry) return nullptr;
    auto* clan = new CAiClan(teamName, rpg, fraction, team, color);
    // The clan is registered before it is handed out, so AiGetClan finds it from then on. It does
    // not think yet; that takes Activate.
    registry->RegisterEntity(clan);
    return clan;
  };
  AiRegisterClanMemberAspect(plugins);
  AiRegisterGroupClass(plugins);
  plugins.clanScriptCommand = [](CGdEntity& entity, EGdClanScriptCommand command, uint32_t a, uint32_t b,
                                 const CGdEntity* enemy) {
    // Entities of any other class are ignored. Commands that need the personality do nothing
    // without one, and the enemy commands also need an enemy.
    auto* clan = dynamic_cast<CAiClan*>(&entity);
    if (!clan) return;
    CAiPersonality* personality = clan->GetPersonality();
    switch (command) {
      case EGdClanScriptCommand::kDeactivate:
        clan->Deactivate();
        break;
      case EGdClanScriptCommand::kSetParameter:
        if (personality) personality->SetParameter(a, b);
        break;
      case EGdClanScriptCommand::kClearEnemies:
        if (personality) personality->ClearEnemies();
        break;
      case EGdClanScriptCommand::kAddEnemy:
        if (personality && enemy) personality->AddEnemy(enemy->GetCategory(), enemy->GetSubCategory(), enemy->GetId());
        break;
      case EGdClanScriptCommand::kRemoveEnemy:
        if (personality && enemy) {
          personality->RemoveEnemy(enemy->GetCategory(), enemy->GetSubCategory(), enemy->GetId());
        }
        break;
      case EGdClanScriptCommand::kFullTechtree:
        clan->FullTechtree();
        break;
      case EGdClanScriptCommand::kAddToTechtree:
        clan->AddToTechtree(a, b);
        break;
      case EGdClanScriptCommand::kActivate:
        clan->Activate();
        break;
    }
  };
}

// --- combat-state events ---------------------------------------------------------------------

void CAiClan::ListenToCombat(CGdBuilding& building) {
  CGdAspectCombat* combat = building.GetAspectCombat();
  // An unfinished building gets no combat listener, and one that has it already does not get a
  // second. That lets AddToClan and OnBuildingDone both call this for the same building.
  if (building.IsComplete() && combat && !combat->HasListener(this)) {
    combat->AddListener(this, "CAiClan::AddToClan Building CombatStateChange");
  }
}

bool CAiClan::IsMilitaryPassive() const {
  // A clan without a personality counts as passive, so combat events never stir one that has not
  // been set up.
  return !m_personality || m_personality->GetParameter(CAiPersonality::kMilitaryPassiv) != 0;
}

void CAiClan::OnCombatAlert(CGdAspectCombat* aspect) {
  if (!aspect || IsMilitaryPassive() || !m_construction || !m_military) return;
  const SGdCombatRecord& best = aspect->GetBestCombat();
  if (best.Target.IsValid()) NoteAttacker(best.Target.ref);
}

void CAiClan::OnCombatEngaged(CGdAspectCombat* aspect) {
  if (!aspect || IsMilitaryPassive() || !m_construction || !m_military) return;
  const SGdCombatRecord& best = aspect->GetBestCombat();
  // Being engaged asks for more than an alert: besides a valid target, the best combat record must
  // hold a usable attack.
  if (best.Target.IsValid() && best.Attack.IsUsable()) NoteAttacker(best.Target.ref);
}

void CAiClan::OnEnemiesSighted(CGdAspectCombat* /*aspect*/) {
  // Raises the alarm without naming anyone, so no entry of the enemy list changes its value here.
  if (HasChief() && !IsMilitaryPassive()) Raise(CAiBlackboard::kJunctionAttacked);
}

void CAiClan::OnCombatAspectDestroyed(CGdAspectCombat* aspect) {
  if (aspect) aspect->RemoveListener(this);
}
