/*
 * Runs the life of a building, from creation or loading through damage and repair to its delayed
 * removal. The type number and the strategy flag select a resource record; the constructors take
 * position lists, aspects and footprint from it, and UpdateAttributes derives health and armour.
 * FinishConstruction turns a site into a working building, SetOwner moves slots and upgrades
 * between players, and Kill takes the building out of play before a trigger deletes it. Since
 * records are found through the type and the flag, both must be set before anything that calls
 * GetRecord. Savegame, checksum and dump share the same fields, and a free function finds the
 * drop-off building for a worker's goods.
 */
#include "gd/entity/GdBuilding.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "base/DbgLogger.h"
#include "gd/GdPlugins.h"
#include "gd/ability/GdAbilityBase.h"
#include "gd/ability/GdAbilityFactory.h"
#include "gd/aspect/GdAspectArmorClass.h"
#include "gd/aspect/GdAspectAttackable.h"
#include "gd/aspect/GdAspectBuildingBuild.h"
#include "gd/aspect/GdAspectBuildingUpgrade.h"
#include "gd/aspect/GdAspectCollision.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/aspect/GdAspectHate.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/aspect/GdAspectInitialWorkerSpawn.h"
#include "gd/aspect/GdAspectRallyPoint.h"
#include "gd/aspect/GdAspectSpellMemory.h"
#include "gd/aspect/GdAspectUnitProductionRTS.h"
#include "gd/aspect/GdAspectUnitUpgrade.h"
#include "gd/core/GdComputerPlayers.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdListenerLoadSave.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdEntityDistanceSet.h"
#include "gd/entity/GdEntityPositionList.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdFigureToolBox.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdTerrain.h"
#include "gd/job/GdJobChainBuildHouse.h"
#include "gd/job/GdJobManager.h"
#include "gd/world/GdFreeSpot.h"
#include "gd/world/GdPathGrid.h"
#include "geo/GeoMesh.h"
#include "res/ResFactionTables.h"
#include "res/ResMain.h"

namespace {
// Relative tolerance for IsDamaged, so that rounding in the health sums does not count as damage.
constexpr float kBuildingEpsilon = 1.1920929e-7f;
// Tested first in TakeDamage: with this ability a hit changes no health, raises no hate and is not
// reported to the listeners.
constexpr uint32_t kAbilityIgnoresDamage = 95;
// With this ability TakeDamage lifts the health back to a tenth of the maximum instead of letting
// it drop below.
constexpr uint32_t kAbilityKeepsTenth = 94;
constexpr uint32_t kDamageMental = 2;
constexpr uint32_t kDamageBlack = 7;
// Starting value of the best cost in FindNearestDropOff. A candidate must not cost more than the
// best so far, so one above 9999 is not returned even if the caller allows a larger distance.
constexpr float kDropOffNoScore = 9999.0f;
// From this far on a drop-off's path is not measured: five times the
// straight distance stands for it.
constexpr float kDropOffPathRange = 100.0f;

const CResBuildingRTS* FindRTS(uint16_t type) {
  const auto& table = CResMain::Instance()->GetBuildingRTSTable();
  const auto it = table.find(type);
  return it == table.end() ? nullptr : &it->second;
}

const CResBuildingNPC* FindNPC(uint16_t type) {
  const auto& table = CResMain::Instance()->GetBuildingNPCTable();
  const auto it = table.find(type);
  return it == table.end() ? nullptr : &it->second;
}

// A type number is looked up in one table alone, chosen by the strategy flag, so the number
// without the flag does not identify a record. The cast gives both branches the base type as their
// common result.
const CResBuildingBase* FindRecord(uint16_t type, bool strategy) {
  return strategy ? static_cast<const CResBuildingBase*>(FindRTS(type)) : FindNPC(type);
}

// Being marked as not returning, it lets the callers dereference the record right after their null
// check.
[[noreturn]] void ThrowUnknownType(uint16_t type, bool strategy) {
  throw std::runtime_error(std::string("CGdBuilding::CGdBuilding: ") + (strategy ? "RTS" : "NPC") +
                           " building type without record (Type: " + std::to_string(type) + ")");
}

// The rounded percentage of an attribute, 0 for a maximum of 0.
uint8_t PercentRounded(const CGdAspectAttributesBase& a) {
  // Adds a half and cuts off the fraction. 995 of 1000 gives 99.5 + 0.5 = 100, so a slightly
  // damaged building can already report 100, while 4 of 1000 gives 0.9 and reports 0 although it
  // is alive. The test for 0 avoids the division.
  const float maximum = a.GetMaximum();
  if (maximum == 0.0f) return 0;
  return static_cast<uint8_t>(static_cast<int32_t>(a.GetCurrent() * 100.0f / maximum + 0.5f));
}

// The placement shape of a strategy building's model, which says its
// footprint cuts no passage.
const CGeoMesh* PlacementMesh(const CResBuildingBase& record, bool strategy) {
  return strategy ? record.GetModels().GetMainShape2() : nullptr;
}
}  // namespace

// --- construction ---------------------------------------------------------------------

CGdBuilding::CGdBuilding(const CGeoVector3& position, float yaw, uint16_t type, bool npc, uint16_t level,
                         uint32_t owner, bool complete, uint8_t team)
    : CGdEntityPositioned(kGdCategoryBuilding, 0, position, yaw),
      m_owner(owner),
      m_typeId(type),
      m_team(team),
      m_buildingFlags(kFlagNew) {
  // The position lists must exist before SetupFromRecord fills them from the record's locators.
  InitLists();
  const CResBuildingBase* record = FindRecord(type, !npc);
  if (!record) ThrowUnknownType(type, !npc);
  // Must be set before UpdateAttributes and RegisterFootprint, which find the record again through
  // the flag and the type.
  if (!npc) m_buildingFlags |= kFlagRTSRecord;
  SetupFromRecord(*record, !npc);
  uint32_t total = 0;
  if (!npc) {
    const auto& rts = static_cast<const CResBuildingRTS&>(*record);
    if (IsSpecialBuildingType()) new CGdAspectInitialWorkerSpawn(this, CGdAspectInitialWorkerSpawn::kDefaultAmount);
    total = rts.GetParameter();
    if (!rts.GetProducibleUnits().empty()) new CGdAspectRallyPoint(this);
  }
  for (uint32_t ability : record->GetAbilities()) CGdAbilityFactory::Create(this, ability);
  // Health and armour start at 0 because UpdateAttributes computes their base values below; it
  // skips an aspect that is missing, so they have to be created first.
  new CGdAspectHealth(this, 0.0f, 0.0f, 0.0f);
  new CGdAspectArmorClass(this, 0.0f, 0.0f, 0.0f);
  new CGdAspectAttackable(this);
  new CGdAspectHate(this);
  m_level = level;
  UpdateAttributes();
  // m_owner already holds this value and the building is not complete, so no slots move here.
  // FinishConstruction adds them for a building that is placed complete.
  SetOwner(owner);
  if (!npc) {
    const auto& rts = static_cast<const CResBuildingRTS&>(*record);
    // Created before FinishConstruction, which hands finished upgrades to this aspect and does
    // nothing with them when it is missing.
    if (!rts.GetUpgrades().empty()) new CGdAspectBuildingUpgrade(this, m_owner);
    if (!rts.GetUnitUpgrades().empty()) new CGdAspectUnitUpgrade(this, m_owner);
  }
  if (complete) {
    FinishConstruction({});
  } else {
    CGdAspectHealth* health = GetAspectHealth();
    // A site does not start with the health UpdateAttributes has just set: base and current value
    // are both replaced by the site value, and the build aspect marks the construction as running.
    health->SetBase(kSiteHealth);
    health->SetCurrent(kSiteHealth);
    new CGdAspectBuildingBuild(this, total);
  }
  if (CGdPlayerBase* player = GetOwnerPlayer()) player->AddBuilding(GetId(), m_typeId);
  RegisterFootprint();
  m_positions->ValidatePositions(IsRTSBuilding());
  if (auto* rally = static_cast<CGdAspectRallyPoint*>(GetAspect(kGdAspectTypeRallyPoint))) rally->CheckRallyPoint();
}

// Builds a building without a type record: the lists stay as InitLists leaves them, and neither
// aspects nor a footprint are set up here.
CGdBuilding::CGdBuilding(const CGeoVector3& position, float yaw, const CGeoBox& box)
    : CGdEntityPositioned(kGdCategoryBuilding, 0, position, yaw, box) {
  InitLists();
}

// Reads no more than the positioned entity's part of the stream. The version byte and the building
// block are left to the caller.
CGdBuilding::CGdBuilding(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load, SBare)
    : CGdEntityPositioned(kGdCategoryBuilding, 0, in, mode, load) {
  InitLists();
}

CGdBuilding::CGdBuilding(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
    : CGdEntityPositioned(kGdCategoryBuilding, 0, in, mode, load) {
  InitLists();
  const uint8_t version = StreamRead<uint8_t>(in);
  // A savegame must have exactly the current version, while map files are accepted over a range
  // that ReadMapBlock checks. The savegame branch does not run FinishConstruction, so loading a
  // finished building does not add its slots a second time.
  if (mode == kGdModeSavegame) {
    if (version != kSaveVersion) throw std::runtime_error("CGdBuilding::CGdBuilding: save game: wrong version!");
    ReadSaveBlock(in);
    if (load) load->ReadSourcePointer(&m_listeners, "CGdBuilding::Constructor");
  } else {
    ReadMapBlock(in, version);
  }
  // Comes last because the record lookup needs the type and flags that both branches have just
  // read.
  RegisterFootprint();
}

CGdBuilding* CGdBuilding::Create(const CGeoVector3& position, float yaw, uint16_t type, bool npc, uint16_t level,
                                 uint32_t owner, bool complete, uint8_t team) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  // Checks the record beforehand, so an unknown type gives null here instead of the constructor's
  // exception. The building is registered once it is fully constructed.
  if (!registry || !FindRecord(type, !npc)) return nullptr;
  auto* building = new CGdBuilding(position, yaw, type, npc, level, owner, complete, team);
  registry->RegisterEntity(building);
  return building;
}

void CGdBuilding::InitLists() {
  const CGeoTransform base = GetTransform();
  m_positions = std::make_unique<CGdEntityPositionList>(base);
  m_positions->SetBuilding(this);
  m_positionsRanged = std::make_unique<CGdEntityPositionListRanged>(base);
}

void CGdBuilding::SetupFromRecord(const CResBuildingBase& record, bool /*strategy*/) {
  m_race = record.GetRace();
  m_positions->InitFromLocators(record.GetWorkPositions());
  m_positionsRanged->InitFromLocators(record.GetAttackPositionsRanged());
}

// Reads map versions 4 to kMapVersion. Version 5 added the upgrade list, 6 the exact footprint
// byte and 7 the new-building byte. Both bytes stand before the list in the stream, so the order
// of the reads must stay: a version 5 record goes from the strategy byte straight to the upgrade
// count.
void CGdBuilding::ReadMapBlock(CBaseStreamInputSeekable& in, uint8_t version) {
  if (version < 4 || version > kMapVersion) throw std::runtime_error("CGdBuilding::CGdBuilding: map-file: wrong version!");
  m_typeId = StreamRead<uint16_t>(in);
  m_team = StreamRead<uint8_t>(in);
  const uint16_t level = StreamRead<uint16_t>(in);
  const uint32_t owner = StreamRead<uint32_t>(in);
  const uint8_t strategy = StreamRead<uint8_t>(in);
  const uint8_t exact = version >= 6 ? StreamRead<uint8_t>(in) : 0;
  const uint8_t fresh = version >= 7 ? StreamRead<uint8_t>(in) : 0;
  std::vector<uint32_t> upgrades;
  if (version >= 5) {
    const uint16_t count = StreamRead<uint16_t>(in);
    // Compares the count with the bytes left before anything is collected: 3 upgrades need 12
    // bytes, the largest count of 65535 needs 262140.
    StreamCheckRemaining(in, uint64_t{count} * 4);
    for (uint16_t i = 0; i < count; ++i) upgrades.push_back(StreamRead<uint32_t>(in));
  }
  const CResBuildingBase* record = FindRecord(m_typeId, strategy != 0);
  if (!record) ThrowUnknownType(m_typeId, strategy != 0);
  // Runs before FinishConstruction sets the complete flag, so the owner gets the slots once, from
  // there.
  SetOwner(owner);
  const CGeoTransform base = GetTransform();
  m_positions->SetBaseTransform(base);
  m_positionsRanged->SetBaseTransform(base);
  if (exact) m_buildingFlags |= kFlagExactFootprint;
  if (fresh && !(m_buildingFlags & kFlagNew)) {
    m_buildingFlags |= kFlagNew;
    Notify([this](CGdBuildingListener& l) { l.OnBuildingFlagsChanged(this); });
  }
  if (strategy) {
    const auto& rts = static_cast<const CResBuildingRTS&>(*record);
    // An upgrade the record lacks cannot be applied: it is left out.
    std::erase_if(upgrades, [&](uint32_t id) {
      // The range test has to come first: HasUpgrade takes 16 bits, and an id of 65537 would be
      // cut to 1 and could match another upgrade.
      if (id <= 0xFFFF && rts.HasUpgrade(static_cast<uint16_t>(id)) && GdFindBuildingUpgrade(id)) return false;
      CDbgLogger::Instance()->LogFormatted(kLogWarn, "GD",
                                           "CGdBuilding::CGdBuilding: map-file: building %u lacks upgrade %u",
                                           unsigned(m_typeId), id);
      return true;
    });
    m_buildingFlags |= kFlagRTSRecord;
    SetupFromRecord(*record, true);
    if (!rts.GetUpgrades().empty()) new CGdAspectBuildingUpgrade(this, m_owner);
    if (!rts.GetUnitUpgrades().empty()) new CGdAspectUnitUpgrade(this, m_owner);
    if (!rts.GetProducibleUnits().empty()) new CGdAspectRallyPoint(this);
  } else {
    // A building of the other table gets no upgrade aspect below, so ids read for it are dropped.
    upgrades.clear();
    SetupFromRecord(*record, false);
  }
  new CGdAspectHealth(this, 0.0f, 0.0f, 0.0f);
  new CGdAspectArmorClass(this, 0.0f, 0.0f, 0.0f);
  new CGdAspectAttackable(this);
  new CGdAspectHate(this);
  m_level = level;
  UpdateAttributes();
  // The map record holds no construction progress: a building from a map is finished at once, with
  // its listed upgrades.
  FinishConstruction(upgrades);
}

// Mirror of WriteFields followed by the two position lists. Order and widths must change in both
// places together.
void CGdBuilding::ReadSaveBlock(CBaseStreamInputSeekable& in) {
  m_owner = StreamRead<uint32_t>(in);
  m_typeId = StreamRead<uint16_t>(in);
  m_team = StreamRead<uint8_t>(in);
  m_race = StreamRead<uint8_t>(in);
  m_buildingFlags = StreamRead<uint8_t>(in);
  m_level = StreamRead<uint16_t>(in);
  // Checked after the flags are read, since they decide which table the type belongs to.
  if (!GetRecord()) ThrowUnknownType(m_typeId, IsRTSBuilding());
  m_positions->Load(in, kGdModeSavegame);
  m_positionsRanged->Load(in, kGdModeSavegame);
}

CGdBuilding::~CGdBuilding() {
  // Sent first, while aspects, owner and footprint are still in place for the listeners to look
  // at.
  Notify([this](CGdBuildingListener& l) { l.OnBuildingDestroyed(this); });
  if (m_collisionMesh) {
    if (IGdPathGrid* grid = GetGdPathGrid()) grid->RemoveBlocker(*this, m_collisionMesh);
  }
  DeleteAspect(kGdAspectTypeUnitProductionRTS);
  if (CGdPlayerBase* player = GetOwnerPlayer()) {
    // Kill may already have taken the building off the player's list, so it is removed here only
    // if it is still there.
    if (player->HasBuilding(GetId(), m_typeId)) player->RemoveBuilding(GetId(), m_typeId);
  }
  m_listeners.Clear();
}

// Puts the record's mesh on the path grid and remembers it in m_collisionMesh, by which the
// destructor and SetPosition know that there is a blocker to remove or move. A record without a
// mesh blocks nothing.
void CGdBuilding::RegisterFootprint() {
  const CResBuildingBase* record = GetRecord();
  if (!record) return;
  m_collisionMesh = record->GetModels().GetMainMesh();
  if (!m_collisionMesh) return;
  if (IGdPathGrid* grid = GetGdPathGrid()) grid->AddBlocker(*this, m_collisionMesh, PlacementMesh(*record, IsRTSBuilding()));
  if (const CGeoOBBTree* tree = record->GetModels().GetMainShape1()) {
    // The box is set first because the collision aspect is built with the top of it. An existing
    // collision aspect is deleted so that the mesh version replaces it.
    SetBoundingBox(m_collisionMesh->GetBoundingBox());
    DeleteAspect(kGdAspectTypeCollision);
    new CGdAspectCollisionMesh(this, GetBoundingBoxTop(), m_collisionMesh, tree);
  }
}

// --- records ---------------------------------------------------------------------------

const CResBuildingBase* CGdBuilding::GetRecord() const { return FindRecord(m_typeId, IsRTSBuilding()); }

// Null for a building of the other table even if the strategy table has a record of the same
// number.
const CResBuildingRTS* CGdBuilding::GetRecordRTS() const { return IsRTSBuilding() ? FindRTS(m_typeId) : nullptr; }

CGdPlayerBase* CGdBuilding::GetOwnerPlayer() const { return m_owner ? GdGetPlayerById(m_owner) : nullptr; }

CGdAspectHealth* CGdBuilding::GetAspectHealth() const {
  return static_cast<CGdAspectHealth*>(GetAspect(kGdAspectTypeHealth));
}

CGdAspectCombat* CGdBuilding::GetAspectCombat() const {
  return static_cast<CGdAspectCombat*>(GetAspect(kGdAspectTypeCombat));
}

// Membership has two effects in this code: such a building gets the aspect for the initial
// workers, and SlotRecord counts the slots of several finished ones of a type just once per owner.
bool CGdBuilding::IsSpecialBuildingType(uint16_t type) {
  static constexpr uint16_t kTypes[] = {131, 147, 163, 168, 177, 184, 191, 205};
  return std::find(std::begin(kTypes), std::end(kTypes), type) != std::end(kTypes);
}

// Goes by the type number alone and does not ask which table it belongs to. For example 149 gives
// stone and 150 silver; a number in none of the lists gives 0.
uint32_t CGdBuilding::GetAcceptedGood(uint16_t type) {
  static constexpr uint16_t kStone[] = {115, 133, 149, 166, 193, 206};
  static constexpr uint16_t kSilver[] = {116, 134, 150, 194};
  static constexpr uint16_t kVerdin[] = {118, 136, 152, 195, 208};
  auto in = [type](const auto& list) { return std::find(std::begin(list), std::end(list), type) != std::end(list); };
  if (in(kStone)) return CGdPlayerBase::kGoodStone;
  if (in(kSilver)) return CGdPlayerBase::kGoodSilver;
  if (in(kVerdin)) return CGdPlayerBase::kGoodVerdin;
  return 0;
}

// Two lists, because a number means different buildings in the two tables: 120 counts as attacking
// in a strategy building, but not in one of the other table.
bool GdIsAttackingBuildingType(const CGdBuilding& building) {
  static constexpr uint16_t kRTS[] = {120, 138, 154, 167, 176, 198};
  static constexpr uint16_t kNPC[] = {83, 84, 88, 96, 99, 100, 101, 102, 106, 107, 108};
  const uint16_t type = building.GetTypeId();
  if (building.IsRTSBuilding()) return std::find(std::begin(kRTS), std::end(kRTS), type) != std::end(kRTS);
  return std::find(std::begin(kNPC), std::end(kNPC), type) != std::end(kNPC);
}

// Health multiplier for computer-owned buildings in cooperative games; every other case gives 1.
// With 3 human players an attacking building gets 3 * 3 - 3 = 6 and any other 3, with 2 players 3
// and 2. One player must return early, since 3 * 1 - 3 would make the factor, and so the health,
// 0.
float GdCoopBuildingFactor(const CGdBuilding& building) {
  const CGdPlayerBase* owner = GdGetPlayerById(building.GetOwner());
  const CGtGameSettings* settings = GetGdGameSettings();
  if (!owner || !settings || !owner->IsComputerPlayer() || settings->GetGameMode() != kGdGameModeCoop) return 1.0f;
  const uint32_t n = settings->GetPlayerCount();
  if (n <= 1 || !GdAiEntityNotListed(*owner)) return 1.0f;
  return static_cast<float>(GdIsAttackingBuildingType(building) ? 3 * n - 3 : n);
}

// --- state -----------------------------------------------------------------------------

bool CGdBuilding::IsAlive() const {
  const CGdAspectHealth* health = GetAspectHealth();
  return health && health->GetCurrent() > 0.0f;
}

bool CGdBuilding::IsDamaged() const {
  const CGdAspectHealth* health = GetAspectHealth();
  if (!health) return false;
  const float current = health->GetCurrent();
  const float maximum = health->GetMaximum();
  // Compares the difference with the mean of the two values. At a maximum of 1000 it has to exceed
  // about 0.00012 to count. The comparison is strict, so 0 of 0 is not damaged.
  return 2.0f * std::fabs(current - maximum) > std::fabs(current + maximum) * kBuildingEpsilon;
}

uint8_t CGdBuilding::GetHealthPercent() const {
  const CGdAspectHealth* health = GetAspectHealth();
  return health ? PercentRounded(*health) : 0;
}

void CGdBuilding::SetTeam(uint8_t team) {
  const uint8_t old = m_team;
  m_team = team;
  // The field already holds the new team here, so the old one is passed along.
  if (CGdIdAdministration* registry = GetGdIdAdministration()) registry->NotifyTeamChanged(this, old);
}

CGdTarget CGdBuilding::GetTarget() const {
  CGdTarget target;
  target.InitEntity(kGdCategoryBuilding, GetId(), GetWorldPosition().x, GetWorldPosition().z);
  return target;
}

float CGdBuilding::GetSpellPower(uint32_t spellLine) const {
  const auto* memory = static_cast<const CGdAspectSpellMemory*>(GetAspectConst(kGdAspectTypeSpellMemory));
  if (!memory) return 0.0f;
  // A spell line the memory does not hold counts with factor 1: level 5 gives 5, or 7.5 with a
  // factor of 1.5. Without a spell memory the power is 0.
  const float factor = memory->HasSpell(spellLine) ? memory->GetSpell(spellLine).PowerFactor : 1.0f;
  return static_cast<float>(m_level) * factor;
}

bool CGdBuilding::ValidatePositions() {
  bool valid = m_positions->ValidatePositions(IsRTSBuilding());
  if (auto* rally = static_cast<CGdAspectRallyPoint*>(GetAspect(kGdAspectTypeRallyPoint))) {
    // The call stands on the left of the && so that the rally point is checked even when a
    // position was invalid.
    valid = rally->CheckRallyPoint() && valid;
  }
  return valid;
}

void CGdBuilding::StartInitialWorkerSpawn() {
  if (auto* spawn = static_cast<CGdAspectInitialWorkerSpawn*>(GetAspect(kGdAspectTypeInitialWorkerSpawn))) spawn->Start();
}

void CGdBuilding::SetBuildingUpgradePlayer(uint32_t player) {
  if (auto* upgrades = static_cast<CGdAspectBuildingUpgrade*>(GetAspect(kGdAspectTypeBuildingUpgrade))) {
    upgrades->SetPlayer(player);
  }
}

bool CGdBuilding::HasBuildingUpgrade(uint32_t upgrade) const {
  const auto* upgrades = static_cast<const CGdAspectBuildingUpgrade*>(GetAspectConst(kGdAspectTypeBuildingUpgrade));
  return upgrades && upgrades->HasUpgrade(upgrade);
}

uint16_t CGdBuilding::GetCurrentBuildingUpgrade() const {
  const auto* upgrades = static_cast<const CGdAspectBuildingUpgrade*>(GetAspectConst(kGdAspectTypeBuildingUpgrade));
  const uint32_t current = upgrades ? upgrades->GetCurrentUpgrade() : 0;
  // An id that does not fit into 16 bits is reported as 0, the same as no upgrade, rather than cut
  // to another upgrade's number.
  return current <= 0xFFFF ? static_cast<uint16_t>(current) : 0;
}

void CGdBuilding::SetUnitUpgradePlayer(uint32_t player) {
  if (auto* units = static_cast<CGdAspectUnitUpgrade*>(GetAspect(kGdAspectTypeUnitUpgrade))) units->SetPlayer(player);
}

void CGdBuilding::CancelProductionRequiringBuildingType(uint16_t type) {
  if (auto* production = static_cast<CGdAspectUnitProductionRTS*>(GetAspect(kGdAspectTypeUnitProductionRTS))) {
    production->CancelEntriesRequiringBuildingType(type);
  }
}

void CGdBuilding::CancelProductionRequiringUpgrade(uint16_t upgrade) {
  if (auto* production = static_cast<CGdAspectUnitProductionRTS*>(GetAspect(kGdAspectTypeUnitProductionRTS))) {
    production->CancelEntriesRequiringUpgrade(upgrade);
  }
}

// --- listeners --------------------------------------------------------------------------

void CGdBuilding::AddListener(CGdBuildingListener* listener, const char* tag) {
  // The listener goes into two lists, the entity's and the building's, and RemoveListener must
  // take it out of both; left in one, it would still be called after it is gone.
  CGdEntityPositioned::AddListener(listener, tag);
  m_listeners.Add(listener, tag);
}

void CGdBuilding::RemoveListener(CGdBuildingListener* listener) {
  CGdEntityPositioned::RemoveListener(listener);
  m_listeners.Remove(listener);
}

void CGdBuilding::NotifyDamaged(uint32_t attackerId, uint32_t attackKind, const SGdDamageList& damage, uint32_t flag) {
  Notify([&](CGdBuildingListener& l) { l.OnBuildingDamaged(this, attackerId, attackKind, damage, flag); });
}

void CGdBuilding::NotifyRepaired() {
  Notify([this](CGdBuildingListener& l) { l.OnBuildingRepaired(this); });
}

void CGdBuilding::NotifyGoodsDelivered(uint32_t good, uint32_t amount, const CGeoVector3& position) {
  Notify([&](CGdBuildingListener& l) { l.OnGoodsDelivered(this, good, amount, position); });
}

// --- owner, attributes, construction --------------------------------------------------------

void CGdBuilding::SetOwner(uint32_t owner) {
  const uint32_t old = m_owner;
  // A change of hands moves the population slots: the old owner gives them
  // up (taken while it still owns the building) and the new one gains them.
  // Taking them from the new owner instead left the old one with slots for
  // a building it no longer had.
  const bool moves = IsComplete() && old != owner;
  // SlotRecord finds the player through m_owner, so the removal has to stand before the assignment
  // below and AddUnitSlots after it. A change to owner 0 takes the slots from the old player and
  // adds none.
  if (moves && old != 0) RemoveUnitSlots();
  m_owner = owner;
  Notify([this, old](CGdBuildingListener& l) { l.OnOwnerChanged(this, old); });
  if (CGdIdAdministration* registry = GetGdIdAdministration()) registry->NotifyBuildingOwnerChanged(this);
  if (moves && owner != 0) AddUnitSlots();
  if (auto* upgrades = static_cast<CGdAspectBuildingUpgrade*>(GetAspect(kGdAspectTypeBuildingUpgrade))) {
    SetBuildingUpgradePlayer(owner);
    CGdPlayerBase* before = GdGetPlayerById(old);
    CGdPlayerBase* after = GdGetPlayerById(owner);
    // The players keep their own record of building upgrades, so each upgrade of this building is
    // taken from the old owner and entered for the new one.
    for (const auto& [id, status] : upgrades->GetUpgrades()) {
      if (before) before->RemoveBuildingUpgrade(id, GetId());
      if (after) after->AddBuildingUpgrade(id);
    }
  }
  if (HasAspect(kGdAspectTypeUnitUpgrade)) SetUnitUpgradePlayer(owner);
}

// The owner and record of a finished strategy building whose slots count:
// null when another of a main building's type, alive and finished, already
// provides them.
const CResBuildingRTS* CGdBuilding::SlotRecord(CGdPlayerBase*& player) const {
  // Set even when the result is null, so callers may use it only together with a record. With two
  // finished main buildings of one type, losing the first returns null and leaves the limit alone;
  // losing the second finds no other and gives the record.
  player = GetOwnerPlayer();
  const CResBuildingRTS* record = GetRecordRTS();
  if (!player || !record || !IsComplete()) return nullptr;
  if (IsSpecialBuildingType()) {
    const CGdIdAdministration* registry = GetGdIdAdministration();
    for (uint32_t id : player->GetBuildingsOfType(m_typeId)) {
      if (id == GetId() || !registry) continue;
      const auto* other = dynamic_cast<const CGdBuilding*>(registry->GetEntity(id));
      if (other && other->IsAlive() && other->IsComplete()) return nullptr;
    }
  }
  return record;
}

void CGdBuilding::AddUnitSlots() {
  CGdPlayerBase* player = nullptr;
  if (const CResBuildingRTS* record = SlotRecord(player)) {
    player->AddWarriorLimit(static_cast<int16_t>(record->GetProvidedUnitSlots()));
  }
}

void CGdBuilding::RemoveUnitSlots() {
  CGdPlayerBase* player = nullptr;
  if (const CResBuildingRTS* record = SlotRecord(player)) player->RemoveWarriorLimit(record->GetProvidedUnitSlots());
}

// Computes base health and armour from record, finished upgrades and level. A record of 500 health
// with a finished bonus of 100 gives 3 * 600 * 2 = 3600 at level 3 and factor 2; armour is
// multiplied by the level but not by the factor.
void CGdBuilding::UpdateAttributes() {
  uint32_t level = m_level;
  float factor = 1.0f;
  float hp = 0.0f;
  float armour = 0.0f;
  if (const CResBuildingRTS* rts = GetRecordRTS()) {
    hp = rts->GetHealth();
    armour = rts->GetAC();
    if (const auto* upgrades = static_cast<const CGdAspectBuildingUpgrade*>(GetAspectConst(kGdAspectTypeBuildingUpgrade))) {
      for (const auto& [id, status] : upgrades->GetUpgrades()) {
        const CResBuildingUpgrade* u = GdFindBuildingUpgrade(id);
        if (status != CGdAspectBuildingUpgrade::kStatusFinished || !u) continue;
        hp += static_cast<float>(u->GetHealthBonus());
        armour += static_cast<float>(u->GetACBonus());
      }
    }
    if (const CGdPlayerBase* player = GetOwnerPlayer()) {
      // A strategy building with an owning player follows that player's unit level, whatever level
      // it was created or loaded with. Others keep their own.
      level = player->GetUnitLevel();
      factor = GdCoopBuildingFactor(*this);
    }
  } else if (const CResBuildingBase* record = GetRecord()) {
    hp = record->GetHealth();
    armour = record->GetAC();
  }
  // Level 0 would multiply health and armour down to 0. The corrected level is stored, so spell
  // power, savegame and checksum use it too.
  if (level == 0) level = 1;
  m_level = static_cast<uint16_t>(level);
  const float l = static_cast<float>(m_level);
  if (CGdAspectHealth* health = GetAspectHealth()) health->SetBase(l * hp * factor);
  if (auto* ac = static_cast<CGdAspectArmorClass*>(GetAspect(kGdAspectTypeArmorClass))) ac->SetBase(l * armour);
}

void CGdBuilding::FinishConstruction(const std::vector<uint32_t>& upgrades) {
  // Must come first: SlotRecord returns null for an incomplete building, and AddUnitSlots would
  // then add nothing.
  m_buildingFlags |= kFlagComplete;
  if (m_owner != 0) AddUnitSlots();
  const CResBuildingBase* record = GetRecord();
  bool spells = false;
  if (record) {
    if (const CResBuildingRTS* rts = GetRecordRTS()) {
      if (!rts->GetProducibleUnits().empty() && !HasAspect(kGdAspectTypeUnitProductionRTS)) {
        new CGdAspectUnitProductionRTS(this);
      }
      if (CGdTriggerManager* triggers = GetGdTriggerManager()) {
        // Removes a pending repair trigger before scheduling one. Trigger schedules its own
        // successor, so two pending ones would both go on and double the checks.
        triggers->Remove(this, kTriggerRepair);
        triggers->Schedule(this, kRepairPeriod, kTriggerRepair);
      }
    }
    if (record->GetSpellManager().HasSpells() && !HasAspect(kGdAspectTypeSpellMemory)) {
      auto* memory = new CGdAspectSpellMemory(this, &record->GetSpellManager());
      // The combat aspect below depends on spells the memory really holds, not on the record's
      // list alone.
      spells = !memory->GetSpells().empty();
    }
  }
  if (spells && !HasAspect(kGdAspectTypeCombat)) {
    // The creator comes from the plugin table and may be null; the building then stays without a
    // combat aspect.
    if (const GdCombatAspectCreator create = GdGetPlugins().createCombatAspect) create(this);
  }
  // Deleted before the listeners hear of the completion, so they find no construction aspect on a
  // finished building.
  DeleteAspect(kGdAspectTypeBuildingBuild);
  Notify([this](CGdBuildingListener& l) { l.OnBuildingDone(this); });
  if (CGdPlayerBase* player = GetOwnerPlayer()) player->UpdateGoodBonus(m_typeId);
  if (auto* aspect = static_cast<CGdAspectBuildingUpgrade*>(GetAspect(kGdAspectTypeBuildingUpgrade))) {
    for (uint32_t id : upgrades) aspect->AddFinishedUpgrade(id, this);
  }
}

// --- damage, death, repairs ---------------------------------------------------------------

float CGdBuilding::TakeDamage(uint32_t attackerId, uint32_t attackKind, SGdDamageList& damage) {
  CGdAspectHealth* health = GetAspectHealth();
  if (HasAbility(kAbilityIgnoresDamage)) return health ? health->GetCurrent() : 0.0f;
  // The list is passed by reference, so what the base class changes in it counts in the sums
  // below.
  CGdEntityPositioned::TakeDamage(attackerId, attackKind, damage);
  float left = 0.0f;
  health = GetAspectHealth();  // a hook may have ended it
  if (health) {
    for (SGdDamage& d : damage.damage) {
      // Damage of these two types does not touch buildings. The entries stay in the list with
      // amount 0, and the listeners get them that way.
      if (d.type == kDamageMental || d.type == kDamageBlack) d.amount = 0.0f;
    }
    const float total = damage.Sum();
    const float maximum = health->GetMaximum();
    // Hate is the hit as a share of the maximum, but at least 1. A hit of 50 on a maximum of 1000
    // gives 0.05 and so 1; a hit of 2500 gives 2.5.
    const float hate = std::max(maximum != 0.0f ? total / maximum : total, 1.0f);
    CGdEntityPositioned* attacker = GetEntityPositioned(attackerId);
    if (attacker) {
      if (auto* own = static_cast<CGdAspectHate*>(GetAspect(kGdAspectTypeHate))) own->AddAttacker(attacker->GetRef(), hate);
      if (auto* theirs = static_cast<CGdAspectHate*>(attacker->GetAspect(kGdAspectTypeHate))) {
        theirs->AddVictim(GetRef(), hate);
      }
    }
    health->ModifyCurrent(-total);
    // Uses the rounded percentage: at a maximum of 1000, a rest of 94 rounds to 9 and is lifted to
    // 100, while 95 rounds to 10 and stays. It stands before the IsAlive test, so a building with
    // this ability and a maximum above 0 survives the hit.
    if (HasAbility(kAbilityKeepsTenth) && (health->GetMaximum() == 0.0f || PercentRounded(*health) < 10)) {
      health->SetCurrent(health->GetMaximum() * 10.0f * 0.01f);
      CGdAspectHate::RemoveFromAllHateLists(GetRef());
    }
    // Read before Kill, which deletes the health aspect.
    left = health->GetCurrent();
    if (!IsAlive()) {
      if (attacker) attacker->OnKill(this);
      // Kill(false) leaves the object in place, so the notification below still has a building to
      // work on. For a deadly hit the listeners hear of the dying before the damage.
      Kill(false);
    }
  }
  NotifyDamaged(attackerId, attackKind, damage, 0);
  return left;
}

void CGdBuilding::RefundConstruction() {
  const auto* build = static_cast<const CGdAspectBuildingBuild*>(GetAspectConst(kGdAspectTypeBuildingBuild));
  const CResBuildingRTS* record = GetRecordRTS();
  CGdPlayerBase* player = GetOwnerPlayer();
  if (IsComplete() || !build || !record || !player) return;
  // The limit of 100 keeps the unsigned subtraction below from wrapping around.
  const uint32_t progress = std::min<uint32_t>(build->GetProgressPercent(), 100);
  for (const SResCost& c : record->GetCosts()) {
    // The cost list ends at the first entry without a resource.
    if (c.Resource == 0) break;
    // Divides twice in whole numbers, rounding down both times. With a refund share of 50 percent,
    // for instance, a cost of 75 at 40 percent progress gives 37, then 60 * 37 / 100 = 22.
    const uint32_t refund = ((100 - progress) * ((uint32_t{c.Amount} * kRefundPercent) / 100)) / 100;
    if (refund != 0) player->AddGood(c.Resource, refund);
  }
}

// Takes the building out of play. With deleteNow the object is gone on return and must not be used
// again; otherwise it stays as a dying building until the removal trigger fires.
int CGdBuilding::Kill(bool deleteNow) {
  // A building already dying is not killed again.
  if (!deleteNow && !GetAspectHealth()) return 1;
  if (IsRTSBuilding() && m_owner != 0 && !deleteNow) {
    if (CGdPlayerBase* player = GetOwnerPlayer()) player->RemoveBuilding(GetId(), m_typeId);
  }
  EndAllSpells();
  // The missing health aspect is the mark of a dying building: IsAlive turns false, and a further
  // Kill(false) returns at the top.
  DeleteAspect(kGdAspectTypeHealth);
  DeleteAspect(kGdAspectTypeCombat);
  DeleteAspect(kGdAspectTypeUnitProductionRTS);
  // Walks a copy, so an ability that changes the building's list from its hook does not upset the
  // loop.
  for (CGdAbilityBase* ability : std::vector<CGdAbilityBase*>(GetAbilities())) ability->OnBuildingCrush();
  Notify([this](CGdBuildingListener& l) { l.OnBuildingDying(this, kDyingSteps); });
  // The refund needs the build aspect, which is still present on an unfinished site. Slots are
  // taken from finished buildings only, so a site never gives up slots it did not add.
  RefundConstruction();
  RemoveUnitSlots();
  if (deleteNow) {
    SpawnGuardianOnRemoval();
    delete this;
    return 1;
  }
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) {
    triggers->Schedule(this, kDyingSteps, kTriggerRemove);
    // Ends the repair cycle that FinishConstruction started, so no workers are called to a dying
    // building.
    if (IsComplete()) triggers->Remove(this, kTriggerRepair);
  }
  return 1;
}

int CGdBuilding::Trigger(uint32_t id) {
  if (id == kTriggerRemove) {
    SpawnGuardianOnRemoval();
    // Nothing of the object may be touched after this, hence the immediate return.
    delete this;
    return 1;
  }
  if (id == kTriggerRepair) {
    CallRepairWorkers();
    // The trigger fires once, so the period goes on only because it is scheduled anew here.
    if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->Schedule(this, kRepairPeriod, kTriggerRepair);
  }
  return 1;
}

void CGdBuilding::SpawnGuardianOnRemoval() {
  // A simulation rule, run where the building is removed in the game's
  // step on every peer alike; never in the destructor, which map teardown
  // and loading run too.
  if (m_typeId != kGuardianBuildingType || m_owner == 0) return;
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry || registry->FindLiveFigureOfUnit(kGuardianUnit, CResUnitID::kKindRTS)) return;
  // Kill does not delete the upgrade aspect, so it can still be asked when the removal trigger
  // runs.
  const auto* upgrades = static_cast<const CGdAspectBuildingUpgrade*>(GetAspect(kGdAspectTypeBuildingUpgrade));
  if (!upgrades || upgrades->GetUpgradeStatus(kGuardianUpgrade) != CGdAspectBuildingUpgrade::kStatusFinished) return;
  CGdPlayerBase* owner = GetOwnerPlayer();
  const CResMain& data = *CResMain::Instance();
  if (!owner || !data.UnitExistsRTS(kGuardianUnit)) return;
  // The owner's upgrades may replace the unit. Existence, costs and the created figure follow the
  // replacement, while the search for a living one and the size of the free spot use the basic
  // unit.
  const uint32_t upgraded = owner->GetUpgradedUnitType(kGuardianUnit);
  if (!data.UnitExistsRTS(upgraded)) return;
  const CResUnitRTS& unit = data.UnitGetRTS(upgraded);
  if (!GdPlayerHasCosts(*owner, unit.GetCosts())) return;
  const CGeoVector3& at = GetWorldPosition();
  SGdPoint2 spot;
  if (!FindFreeSpotForUnitType({at.x, at.z}, 0, {0.0f, 20.0f}, data.UnitGetRTS(kGuardianUnit).GetSizeClass(), 0.0f,
                               false, spot, true))
    return;
  SGdFigureCreateInfo info;
  info.x = spot.x;
  // The point is two-dimensional: its y is the z of the map.
  info.z = spot.y;
  info.owner = m_owner;
  info.unit = &unit;
  info.task = CGdFigure::kTaskUnit;
  info.team = owner->GetTeam();
  // Free of charge: the costs only have to be in stock.
  if (CGdFigure* figure = CreateGdFigure(info)) figure->NotifyFigurePlaced(1, 1);
}

void CGdBuilding::CallRepairWorkers() {
  const CGdPlayerBase* player = GetOwnerPlayer();
  const CGdAspectHealth* health = GetAspectHealth();
  // A dying building has no health aspect and ends here too. Because the percentage is rounded,
  // damage of less than half a percent calls nobody.
  if (!player || player->IsComputerPlayer() || !health || PercentRounded(*health) >= 100) return;
  const SGdPoint2 at{GetWorldPosition().x, GetWorldPosition().z};
  // Calls up to two workers in one period. The first gets its job before the second search starts,
  // and the chain names the building by its id.
  for (int i = 0; i < 2; ++i) {
    CGdFigure* worker = CGdFigureToolBox::FindNearestWorker(at, m_owner, {}, true, kRepairRadius);
    if (!worker) continue;
    worker->GetJobManager().SetNextJobChain(std::make_unique<CGdJobChainBuildHouse>(worker, GetId()), false);
  }
}

// --- position ---------------------------------------------------------------------------------

void CGdBuilding::SetPosition(const CGeoVector3& position) {
  // Taken before the move, because the grid needs the old transform to lift the blocker from its
  // former place.
  const CGeoTransform old = GetTransform();
  // The height passed in is ignored and replaced by the terrain's height at the new point.
  CGdEntityPositioned::SetPosition(CGeoVector3(position.x, GdTerrainHeightAt(position.x, position.z), position.z));
  const CResBuildingBase* record = GetRecord();
  if (m_collisionMesh && record) {
    if (IGdPathGrid* grid = GetGdPathGrid()) {
      grid->MoveBlocker(*this, m_collisionMesh, old, PlacementMesh(*record, IsRTSBuilding()));
    }
  }
}

// --- records, checksum, dump ---------------------------------------------------------------------

void CGdBuilding::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdEntityPositioned::Save(out, mode, save);
  if (mode != kGdModeSavegame) {
    // The map layout must match ReadMapBlock for kMapVersion field by field; a change here needs a
    // new version and a branch there.
    StreamWrite<uint8_t>(out, kMapVersion);
    StreamWrite<uint16_t>(out, m_typeId);
    StreamWrite<uint8_t>(out, m_team);
    StreamWrite<uint16_t>(out, m_level);
    StreamWrite<uint32_t>(out, m_owner);
    StreamWrite<uint8_t>(out, IsRTSBuilding() ? 1 : 0);
    StreamWrite<uint8_t>(out, (m_buildingFlags & kFlagExactFootprint) ? 1 : 0);
    StreamWrite<uint8_t>(out, (m_buildingFlags & kFlagNew) ? 1 : 0);
    const auto* upgrades = static_cast<const CGdAspectBuildingUpgrade*>(GetAspectConst(kGdAspectTypeBuildingUpgrade));
    StreamWrite<uint16_t>(out, static_cast<uint16_t>(upgrades ? upgrades->GetUpgrades().size() : 0));
    if (upgrades) {
      // Writes the ids without their status; ReadMapBlock passes them on as finished upgrades.
      for (const auto& [id, status] : upgrades->GetUpgrades()) StreamWrite<uint32_t>(out, id);
    }
    return;
  }
  StreamWrite<uint8_t>(out, kSaveVersion);
  WriteFields(out);
  m_positions->Save(out, mode);
  m_positionsRanged->Save(out, mode);
  // Without a save listener the record ends here and the links to the building's listeners are not
  // recorded.
  if (!save) return;
  save->SaveSourceInfo(&m_listeners, "CGdBuilding::Save");
  for (const auto& e : m_listeners.GetEntries()) save->SaveLinkInfo(&m_listeners, e.listener, "CGdBuilding::Save");
}

// Shared by savegame and checksum, so a field added here changes both and must be read at the same
// place in ReadSaveBlock.
void CGdBuilding::WriteFields(CBaseStreamOutput& out) const {
  StreamWrite<uint32_t>(out, m_owner);
  StreamWrite<uint16_t>(out, m_typeId);
  StreamWrite<uint8_t>(out, m_team);
  StreamWrite<uint8_t>(out, m_race);
  StreamWrite<uint8_t>(out, m_buildingFlags);
  StreamWrite<uint16_t>(out, m_level);
}

// Peers compare this value, so fields and order must be the same for them. The listeners are not
// part of it.
void CGdBuilding::ComputeChecksum(CBaseStreamOutput& out) {
  CGdEntityPositioned::ComputeChecksum(out);
  WriteFields(out);
  m_positions->WriteCrc(out);
  m_positionsRanged->WriteCrc(out);
}

void CGdBuilding::DumpDesync(CBaseStreamTextOutput& out) {
  CBaseChecksum32 crc;
  // The qualified call bypasses virtual dispatch, so the value covers the fields of this class and
  // its base even when a derived object is dumped.
  CGdBuilding::ComputeChecksum(crc);
  out.Write("# CGdBuilding #\n");
  GdDumpLine(out, "Crc", crc.GetValue());
  CGdEntityPositioned::DumpDesync(out);
  GdDumpLine(out, "Owner", m_owner);
  GdDumpLine(out, "Type", static_cast<uint32_t>(m_typeId));
  GdDumpLine(out, "Team", static_cast<uint32_t>(m_team));
  GdDumpLine(out, "Race", static_cast<uint32_t>(m_race));
  GdDumpLine(out, "Flags", static_cast<uint32_t>(m_buildingFlags));
  GdDumpLine(out, "Level", static_cast<uint32_t>(m_level));
  m_positions->Dump(out);
  m_positionsRanged->Dump(out);
  out.Write("# \\CGdBuilding #\n");
  out.Write(std::string(89, '-') + "\n");
}

// --- drop-off search --------------------------------------------------------------------------------

CGdBuilding* FindNearestDropOff(float x, float z, uint8_t good, uint32_t player, float maximumDistance) {
  // Collects the owner's finished, living buildings that take the good and returns the one with
  // the lowest path cost, or null when none is within the maximum distance.
  const CGdPlayerBase* owner = GdGetPlayerById(player);
  const CGdIdAdministration* registry = GetGdIdAdministration();
  if (!owner || !registry) return nullptr;
  const uint32_t faction = owner->GetFraction();
  std::vector<uint16_t> types;
  switch (good) {
    case CGdPlayerBase::kGoodStone:
      types.push_back(GetFactionTypeId12(faction));
      break;
    case CGdPlayerBase::kGoodSilver:
      types.push_back(GetFactionTypeId11(faction));
      break;
    case CGdPlayerBase::kGoodVerdin:
      types.push_back(GetFactionTypeId01(faction));
      break;
    default:
      break;
  }
  // This type is a candidate for any good, including one the switch does not know. A type of 0 is
  // skipped below.
  types.push_back(GetFactionTypeId09(faction));
  CGdEntityDistanceSet candidates(x, z, false);
  for (uint16_t type : types) {
    if (type == 0) continue;
    for (uint32_t id : owner->GetBuildingsOfType(type)) {
      auto* b = dynamic_cast<CGdBuilding*>(registry->GetEntity(id));
      if (b && b->IsComplete() && b->IsAlive()) candidates.Add(b);
    }
  }
  IGdPathGrid* grid = GetGdPathGrid();
  float best = kDropOffNoScore;
  CGdBuilding* result = nullptr;
  while (CGdEntityPositioned* e = candidates.Next()) {
    auto* b = static_cast<CGdBuilding*>(e);
    const float dx = b->GetWorldPosition().x - x;
    const float dz = b->GetWorldPosition().z - z;
    const float d = std::sqrt(dx * dx + dz * dz);
    // Drops a building whose straight distance already exceeds the limit or the best cost, which
    // saves measuring its path.
    if (d > maximumDistance || d > best) continue;
    const CGeoVector3 p = b->GetPositionList().GetNearestPosition(1, x, z).transform1.translation;
    // A null vector means that the building offers no position to walk to.
    if (GdIsNullVector3(p)) continue;
    float cost = 5.0f * d;
    // At a distance of 60 the measured path counts, say 85. At 100 or more the cost is five times
    // the distance, so 100 costs 500 and needs a maximum distance of at least 500. Without a grid
    // the straight distance serves for near buildings.
    if (d < kDropOffPathRange) cost = grid ? grid->GetPathLength({x, z}, {p.x, p.z}, 0) : d;
    // Equal costs are accepted, so of two equal candidates the later one wins.
    if (cost <= maximumDistance && cost <= best) {
      best = cost;
      result = b;
    }
  }
  return result;
}
