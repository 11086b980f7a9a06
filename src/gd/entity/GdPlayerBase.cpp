/*
 * Holds what a player owns and how its game stands: goods, party figures, unit counts, buildings,
 * upgrades and the role-playing record. A player starts through InitNew or from a savegame block,
 * whose reading order must match Save. Buildings are kept as ids by type and looked up in the
 * registry when needed, so an id that no longer leads to a building is passed over. Losing a
 * building or an upgrade runs through ForEachProducingBuilding to cancel the productions that
 * needed it. Until the game is lost or won, Trigger keeps scheduling the next CheckGameOver.
 */
#include "gd/entity/GdPlayerBase.h"

#include <stdexcept>
#include <string>

#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "gd/GdPlugins.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectFollower.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdListenerLoadSave.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdRPGData.h"
#include "gd/entity/GdRPGRecord.h"
#include "res/ResBuildingRTS.h"
#include "res/ResBuildingUpgrade.h"
#include "res/ResFactionTables.h"
#include "res/ResMain.h"
#include "res/ResRequirements.h"
#include "res/ResUnitUpgrade.h"

namespace {
constexpr const char* kPlayerBaseSaveSite = "CGdPlayerBase::Save";
constexpr const char* kPlayerBaseLoadSite = "CGdPlayerBase::Constructor";
// Bytes of the smallest stored element of each count.
constexpr uint32_t kGoodBytes = 6;
// A u16 type and the u16 count of its ids; the ids themselves are checked by a second ReadCount.
constexpr uint32_t kBuildingTypeBytes = 4;
constexpr uint32_t kIdBytes = 4;
// The u32 id and the u32 done state.
constexpr uint32_t kUnitUpgradeBytes = 8;

// The three population-limit upgrades of each faction.
bool IsLimitUpgrade(uint32_t fraction, uint32_t upgrade, uint32_t index) {
  // The position in a row matters, as the caller asks for one index at a time: fraction 1 with
  // index 1 matches upgrade 12 only. The index is not checked here and must stay below 3.
  static constexpr struct {
    uint32_t fraction;
    uint32_t upgrades[3];
  } kLimitUpgrades[] = {{1, {11, 12, 13}}, {2, {29, 31, 33}}, {3, {28, 30, 32}}, {8, {45, 46, 47}}, {9, {58, 59, 60}}};
  for (const auto& f : kLimitUpgrades) {
    if (f.fraction == fraction) return f.upgrades[index] == upgrade;
  }
  // A fraction without a row has no limit upgrades, so its warrior cap cannot rise through them.
  return false;
}

// The record class comes from a plugin, so its creator must be set before the first player is
// made; without it the constructor throws.
std::unique_ptr<IGdRPGRecord> NewRecord() {
  const GdRPGRecordCreator create = GdGetPlugins().createRPGRecord;
  if (!create) throw std::runtime_error("CGdPlayerBase::CGdPlayerBase: no role-playing record class is plugged in");
  return create();
}

std::unique_ptr<IGdRPGRecord> LoadRecord(CBaseStreamInput& in) {
  const GdRPGRecordLoader load = GdGetPlugins().loadRPGRecord;
  if (!load) throw std::runtime_error("CGdPlayerBase::CGdPlayerBase: no role-playing record class is plugged in");
  return load(in);
}

// A stored u16 count, refused before anything is allocated when that many
// elements of `bytes` each cannot follow.
uint16_t ReadCount(CBaseStreamInput& in, uint32_t bytes) {
  const uint16_t count = StreamRead<uint16_t>(in);
  // A count of 1000 goods at 6 bytes each needs 6000 more bytes in the stream.
  StreamCheckRemaining(in, uint64_t(count) * bytes);
  return count;
}

// Serves both Save and the checksum. Its field order must match ReadPartyFigure, and a change here
// alters the savegame layout as well as the checksum.
void WritePartyFigure(CBaseStreamOutput& out, const CGdPlayerBase::SPartyFigure& f) {
  StreamWrite<uint32_t>(out, f.figure);
  StreamWrite<uint32_t>(out, f.deathStep);
  StreamWrite<uint32_t>(out, f.deathStepPrevious);
  StreamWrite<uint32_t>(out, f.resurrectStep);
}

CGdPlayerBase::SPartyFigure ReadPartyFigure(CBaseStreamInput& in) {
  CGdPlayerBase::SPartyFigure f;
  f.figure = StreamRead<uint32_t>(in);
  f.deathStep = StreamRead<uint32_t>(in);
  f.deathStepPrevious = StreamRead<uint32_t>(in);
  f.resurrectStep = StreamRead<uint32_t>(in);
  return f;
}

std::string Num(uint32_t v) { return std::to_string(v); }
}  // namespace

// --- construction ----------------------------------------------------------------

CGdPlayerBase::CGdPlayerBase(uint32_t category, uint32_t globalPlayer, uint32_t type, uint32_t fraction, uint8_t team,
                             uint8_t color, const IGdRPGRecord& source)
    : CGdEntity(category, 0),
      m_globalPlayer(globalPlayer),
      m_type(type),
      m_team(team),
      m_color(color),
      m_fraction(fraction),
      m_rpgData(source.Clone()),
      m_rpgLink(std::make_unique<CGdRPGData>(this)) {
  // The source was cloned above, so the player owns its record and later changes do not reach the
  // caller's.
  InitNew();
}

CGdPlayerBase::CGdPlayerBase(uint32_t category, CBaseStreamInputSeekable& in, uint32_t mode,
                             CGdListenerLoadSaveLoad* load)
    : CGdEntity(category, 0, in, mode, load) {
  if (mode != kGdModeSavegame) {
    // A map record holds nothing of the player: it starts as a new one, so
    // that no player lacks its role-playing record or its end-of-game check.
    m_rpgData = NewRecord();
    m_rpgLink = std::make_unique<CGdRPGData>(this);
    InitNew();
    return;
  }
  const uint8_t version = StreamRead<uint8_t>(in);
  // A version 7 block has neither the unit upgrades nor the limited unit count, and version 8 has
  // only the upgrades; what is absent keeps its default.
  if (version < 7 || version > kSaveVersion) {
    // The block of another version would be misread, and everything after it.
    GdThrowRecordVersion("CGdPlayerBase::CGdPlayerBase", mode, version, kSaveVersion, ")");
  }
  m_initialWorkersStarted = StreamRead<uint32_t>(in);
  m_globalPlayer = StreamRead<uint32_t>(in);
  m_type = StreamRead<uint8_t>(in);
  m_state = StreamRead<uint8_t>(in);
  // The count is read once, in the loop's start. A good that comes twice ends with the later
  // values, since both share one entry.
  for (uint16_t n = ReadCount(in, kGoodBytes); n > 0; --n) {
    const uint32_t good = StreamRead<uint8_t>(in);
    SGood& g = m_goods[good];
    g.amount = StreamRead<uint32_t>(in);
    g.status = StreamRead<uint8_t>(in);
  }
  m_avatar = ReadPartyFigure(in);
  for (SPartyFigure& hero : m_heroes) hero = ReadPartyFigure(in);
  m_warriorCount = StreamRead<uint16_t>(in);
  m_workerCount = StreamRead<uint16_t>(in);
  if (version >= 9) m_limitedUnitCount = StreamRead<uint16_t>(in);
  m_warriorCountQueue = StreamRead<uint16_t>(in);
  m_workerCountQueue = StreamRead<uint16_t>(in);
  m_warriorLimit = StreamRead<uint16_t>(in);
  m_workerLimit = StreamRead<uint16_t>(in);
  m_flags = StreamRead<uint8_t>(in);
  m_team = StreamRead<uint8_t>(in);
  m_teamPosition = StreamRead<uint8_t>(in);
  m_color = StreamRead<uint8_t>(in);
  m_fraction = StreamRead<uint8_t>(in);
  m_titanActive = StreamRead<uint32_t>(in);
  m_gameOver = StreamRead<uint32_t>(in);
  m_gameWon = StreamRead<uint32_t>(in);
  m_partyFollow = StreamRead<uint32_t>(in);
  for (uint16_t n = ReadCount(in, kBuildingTypeBytes); n > 0; --n) {
    // The type is read first and its id count second, as Save writes them. A type with no ids
    // still gets an entry.
    std::set<uint32_t>& ids = m_buildings[StreamRead<uint16_t>(in)];
    for (uint16_t i = ReadCount(in, kIdBytes); i > 0; --i) ids.insert(StreamRead<uint32_t>(in));
  }
  for (uint16_t n = ReadCount(in, kIdBytes); n > 0; --n) m_buildingUpgrades.insert(StreamRead<uint32_t>(in));
  if (version >= 8) {
    const CResMain& data = *CResMain::Instance();
    for (uint16_t n = ReadCount(in, kUnitUpgradeBytes); n > 0; --n) {
      const uint32_t id = StreamRead<uint32_t>(in);
      const uint32_t done = StreamRead<uint32_t>(in);
      // Upgrades are looked up in the game data as they complete or go: an
      // id it lacks would be a failed assertion in the middle of a step.
      if (id > 0xFFFF || !data.UnitUpgradeExists(static_cast<uint16_t>(id))) {
        throw std::runtime_error(
            "CGdPlayerBase::CGdPlayerBase: savegame: unknown unit upgrade! (UpgradeId: " + std::to_string(id) + ")\n");
      }
      m_unitUpgrades[id] = done;
    }
    // The map from unit type to upgraded type is not stored, so it is derived from the upgrades
    // marked done. This must follow the check above, because the rebuild looks up each done id
    // without testing it.
    RebuildUpgradedUnitTypes();
  }
  m_rpgData = LoadRecord(in);
  // InitNew is not called on this path: it would put back the state, the worker limit and the
  // three starting goods that were just read.
  m_rpgLink = std::make_unique<CGdRPGData>(this);
  if (load) load->ReadSourcePointer(&m_listeners, kPlayerBaseLoadSite);
}

void CGdPlayerBase::InitNew() {
  m_state = kStateInGame;
  m_workerLimit = kWorkerLimit;
  // These entries must exist from the start, because TakeGood and AddGood ignore a good without
  // one. The first income of such a good would otherwise be dropped.
  for (uint32_t good : {kGoodVerdin, kGoodSilver, kGoodStone}) m_goods[good] = SGood{};
  m_flags = static_cast<uint8_t>(m_flags | 1);
  // Only the first check is scheduled here; Trigger schedules each one after it.
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) {
    triggers->Schedule(this, kGameOverCheckPeriod, kTriggerGameOverCheck);
  }
}

CGdPlayerBase::~CGdPlayerBase() {
  // Listeners are told while the player still has its role-playing record. The link, which was
  // made last and points to this player, then goes before the record.
  m_listeners.Notify([this](CGdPlayerBaseListener& l) { l.OnPlayerDestroyed(this); });
  m_rpgLink.reset();
  m_rpgData.reset();
}

int CGdPlayerBase::Trigger(uint32_t id) {
  if (id != kTriggerGameOverCheck) return 1;
  CheckGameOver();
  // Asked after CheckGameOver, so the check that finds the end is also the last one scheduled
  // here. Other trigger ids return above and leave the schedule alone.
  if (m_gameOver == 0 && m_gameWon == 0) {
    if (CGdTriggerManager* triggers = GetGdTriggerManager()) {
      triggers->Schedule(this, kGameOverCheckPeriod, kTriggerGameOverCheck);
    }
  }
  return 1;
}

void CGdPlayerBase::SetTeam(uint8_t team) {
  const uint8_t old = m_team;
  // Set before the registry is told, so whoever reacts reads the new team from the player and gets
  // the old one as an argument.
  m_team = team;
  if (CGdIdAdministration* registry = GetGdIdAdministration()) registry->NotifyTeamChanged(this, old);
}

CGdTarget CGdPlayerBase::GetTarget() const {
  CGdTarget target;
  target.ref.Set(kGdCategoryPlayer, 0, GetId());
  return target;
}

// --- storage, checksum, dump -------------------------------------------------------

void CGdPlayerBase::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  // The order and widths below are the savegame format: a change needs a new kSaveVersion and a
  // matching branch in the loading constructor. Type, state, fraction and good ids are cut to one
  // byte and have to stay below 256.
  CGdEntity::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kSaveVersion);
  StreamWrite<uint32_t>(out, m_initialWorkersStarted);
  StreamWrite<uint32_t>(out, m_globalPlayer);
  StreamWrite<uint8_t>(out, static_cast<uint8_t>(m_type));
  StreamWrite<uint8_t>(out, static_cast<uint8_t>(m_state));
  StreamWrite<uint16_t>(out, static_cast<uint16_t>(m_goods.size()));
  for (const auto& [good, g] : m_goods) {
    StreamWrite<uint8_t>(out, static_cast<uint8_t>(good));
    StreamWrite<uint32_t>(out, g.amount);
    StreamWrite<uint8_t>(out, g.status);
  }
  WritePartyFigure(out, m_avatar);
  for (const SPartyFigure& hero : m_heroes) WritePartyFigure(out, hero);
  // The limited unit count stands third, just where the loading constructor reads it for version 9
  // and above.
  for (uint16_t v : {m_warriorCount, m_workerCount, m_limitedUnitCount, m_warriorCountQueue, m_workerCountQueue,
                     m_warriorLimit, m_workerLimit}) {
    StreamWrite<uint16_t>(out, v);
  }
  // The cast gives the braced list a single element type, without which the loop would not
  // compile.
  for (uint8_t v : {m_flags, m_team, m_teamPosition, m_color, static_cast<uint8_t>(m_fraction)}) {
    StreamWrite<uint8_t>(out, v);
  }
  for (uint32_t v : {m_titanActive, m_gameOver, m_gameWon, m_partyFollow}) StreamWrite<uint32_t>(out, v);
  StreamWrite<uint16_t>(out, static_cast<uint16_t>(m_buildings.size()));
  for (const auto& [type, ids] : m_buildings) {
    StreamWrite<uint16_t>(out, type);
    StreamWrite<uint16_t>(out, static_cast<uint16_t>(ids.size()));
    for (uint32_t id : ids) StreamWrite<uint32_t>(out, id);
  }
  StreamWrite<uint16_t>(out, static_cast<uint16_t>(m_buildingUpgrades.size()));
  for (uint32_t id : m_buildingUpgrades) StreamWrite<uint32_t>(out, id);
  StreamWrite<uint16_t>(out, static_cast<uint16_t>(m_unitUpgrades.size()));
  for (const auto& [id, done] : m_unitUpgrades) {
    StreamWrite<uint32_t>(out, id);
    StreamWrite<uint32_t>(out, done);
  }
  // Comes after the player's own fields, because the loading constructor hands the rest of the
  // stream to LoadRecord at this point.
  m_rpgData->Save(out);
  if (save) {
    save->SaveSourceInfo(&m_listeners, kPlayerBaseSaveSite);
    for (const auto& e : m_listeners.GetEntries()) save->SaveLinkInfo(&m_listeners, e.listener, kPlayerBaseSaveSite);
  }
}

void CGdPlayerBase::ComputeChecksum(CBaseStreamOutput& out) {
  CGdEntity::ComputeChecksum(out);
  ComputePlayerChecksum(out);
}

// Not a copy of the savegame layout: list sizes are left out and good ids are fed as 32 bits. The
// order still matters, as every machine must feed the same values in the same sequence to get the
// same checksum.
void CGdPlayerBase::ComputePlayerChecksum(CBaseStreamOutput& out) {
  StreamWrite<uint32_t>(out, m_globalPlayer);
  StreamWrite<uint8_t>(out, static_cast<uint8_t>(m_type));
  StreamWrite<uint8_t>(out, static_cast<uint8_t>(m_state));
  for (const auto& [good, g] : m_goods) {
    StreamWrite<uint32_t>(out, good);
    StreamWrite<uint32_t>(out, g.amount);
    StreamWrite<uint8_t>(out, g.status);
  }
  WritePartyFigure(out, m_avatar);
  for (const SPartyFigure& hero : m_heroes) WritePartyFigure(out, hero);
  for (uint16_t v :
       {m_warriorCount, m_workerCount, m_warriorCountQueue, m_workerCountQueue, m_warriorLimit, m_workerLimit}) {
    StreamWrite<uint16_t>(out, v);
  }
  for (uint8_t v : {m_flags, m_team, m_teamPosition, m_color, static_cast<uint8_t>(m_fraction)}) {
    StreamWrite<uint8_t>(out, v);
  }
  for (uint32_t v : {m_titanActive, m_currentLootTarget, m_gameOver, m_gameWon, m_partyFollow}) {
    StreamWrite<uint32_t>(out, v);
  }
  for (const auto& [type, ids] : m_buildings) {
    StreamWrite<uint16_t>(out, type);
    for (uint32_t id : ids) StreamWrite<uint32_t>(out, id);
  }
  for (uint32_t id : m_buildingUpgrades) StreamWrite<uint32_t>(out, id);
  for (const auto& [id, done] : m_unitUpgrades) {
    StreamWrite<uint32_t>(out, id);
    StreamWrite<uint32_t>(out, done);
  }
  StreamWrite<uint32_t>(out, m_manaCheat);
  m_rpgData->WriteCrc(out);
}

void CGdPlayerBase::DumpDesync(CBaseStreamTextOutput& out) {
  // The whole checksum of the object, so a derived player's values count too.
  CBaseChecksum32 crc;
  ComputeChecksum(crc);
  out.Write("# CGdPlayerBase #\n");
  GdDumpLine(out, "Crc", crc.GetValue());
  CGdEntity::DumpDesync(out);
  GdDumpLine(out, "GlobalPlayer", m_globalPlayer);
  GdDumpLine(out, "Type", m_type);
  GdDumpLine(out, "State", m_state);
  for (const auto& [good, g] : m_goods) {
    GdDumpLine(out, "GoodAmount (Good, Amount, Status)", Num(good) + ", " + Num(g.amount) + ", " + Num(g.status));
  }
  GdDumpLine(out, "AvatarFigure", m_avatar.figure);
  GdDumpLine(out, "AvatarDeathStep", m_avatar.deathStep);
  GdDumpLine(out, "AvatarDeathStepPrevious", m_avatar.deathStepPrevious);
  GdDumpLine(out, "AvatarResurrecStep", m_avatar.resurrectStep);
  for (uint32_t i = 0; i < kHeroCount; ++i) {
    const SPartyFigure& h = m_heroes[i];
    GdDumpLine(out, "HeroFigure (Pos, Figure, DeathStep, DeathStepPrevious, ResurrectStep)",
               Num(i) + ", " + Num(h.figure) + ", " + Num(h.deathStep) + ", " + Num(h.deathStepPrevious) + ", " +
                   Num(h.resurrectStep));
  }
  const std::pair<const char*, uint32_t> fields[] = {{"WarriorCount", m_warriorCount},
                                                     {"WorkerCount", m_workerCount},
                                                     {"WarriorCountQueue", m_warriorCountQueue},
                                                     {"WorkerCountQueue", m_workerCountQueue},
                                                     {"WarriorLimit", m_warriorLimit},
                                                     {"WorkerLimit", m_workerLimit},
                                                     {"Flags", m_flags},
                                                     {"Team", m_team},
                                                     {"TeamPosition", m_teamPosition},
                                                     {"Color", m_color},
                                                     {"Fraction", m_fraction},
                                                     {"TitanActive", m_titanActive},
                                                     {"CurrentLootTarget", m_currentLootTarget},
                                                     {"GameOver", m_gameOver},
                                                     {"GameWon", m_gameWon},
                                                     {"PartyFollow", m_partyFollow}};
  for (const auto& [label, value] : fields) GdDumpLine(out, label, value);
  GdDumpLine(out, "BuildingListSize", static_cast<uint32_t>(m_buildings.size()));
  for (const auto& [type, ids] : m_buildings) {
    GdDumpLine(out, "BuildingType", static_cast<uint32_t>(type));
    for (uint32_t id : ids) GdDumpLine(out, "BuildingID", id);
  }
  GdDumpLine(out, "BuildingUpgradeListSize", static_cast<uint32_t>(m_buildingUpgrades.size()));
  for (uint32_t id : m_buildingUpgrades) GdDumpLine(out, "UpgradeID", id);
  GdDumpLine(out, "UnitUpgradeListSize", static_cast<uint32_t>(m_unitUpgrades.size()));
  for (const auto& [id, done] : m_unitUpgrades) {
    GdDumpLine(out, "UpgradeID", id);
    GdDumpLine(out, "UpgradeDone", done);
  }
  GdDumpLine(out, "ManaCheat ", m_manaCheat);
  m_rpgData->Dump(out);
  out.Write("# \\CGdPlayerBase #\n");
}

// --- lookups -----------------------------------------------------------------------

CGdPlayerBase* CGdPlayerBase::GetPlayerById(uint32_t id) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  // The cast makes an id that belongs to another kind of entity give null instead of a wrong
  // pointer.
  return registry ? dynamic_cast<CGdPlayerBase*>(registry->GetEntity(id)) : nullptr;
}

CGdPlayerBase* CGdPlayerBase::GetPlayerByGlobalPlayer(uint32_t number) {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  const CGdIdAdministration::EntityMap* players = registry ? registry->FindCategory(kGdCategoryPlayer) : nullptr;
  if (!players) return nullptr;
  // Walks the player category and returns the first match; this is the player number stored in the
  // record, not the entity id that GetPlayerById takes.
  for (const auto& [id, entity] : *players) {
    auto* player = dynamic_cast<CGdPlayerBase*>(entity);
    if (player && player->GetGlobalPlayer() == number) return player;
  }
  return nullptr;
}

float CGdPlayerBase::GetWorkerCountFactor(const CGdPlayerBase* player) {
  if (!player) return 1.0f;
  // Queued workers count like finished ones, so a long queue already raises the factor: 35 workers
  // and 6 queued make 41 and give 2.0. The steps lie at 20, 40 and 50, each belonging to the
  // higher factor.
  const uint32_t n = uint32_t(player->m_workerCount) + player->m_workerCountQueue;
  if (n < 20) return 1.0f;
  if (n < 40) return 1.5f;
  if (n < 50) return 2.0f;
  return 2.5f;
}

// --- avatar, heroes and levels -----------------------------------------------------

uint32_t CGdPlayerBase::GetHeroFigure(uint16_t position) const { return GetHero(position).figure; }

CGdPlayerBase::SPartyFigure CGdPlayerBase::GetHero(uint16_t position) const {
  // Returns a copy, so changing it does not touch the party; the setters below do that. A position
  // beyond the heroes gives a default record, which GetHeroFigure passes on, and the setters
  // ignore such a position.
  return position < kHeroCount ? m_heroes[position] : SPartyFigure{};
}

void CGdPlayerBase::SetHeroFigure(uint16_t position, uint32_t id) {
  if (position < kHeroCount) m_heroes[position].figure = id;
}

void CGdPlayerBase::SetAvatarDeathStep(uint32_t step) {
  // The old step has to be moved before it is overwritten: after steps 100 and then 250, the
  // previous one is 100 and the current one 250.
  m_avatar.deathStepPrevious = m_avatar.deathStep;
  m_avatar.deathStep = step;
}

void CGdPlayerBase::SetHeroDeathStep(uint16_t position, uint32_t step) {
  if (position >= kHeroCount) return;
  m_heroes[position].deathStepPrevious = m_heroes[position].deathStep;
  m_heroes[position].deathStep = step;
}

void CGdPlayerBase::SetHeroDeathStepPrevious(uint16_t position, uint32_t step) {
  if (position < kHeroCount) m_heroes[position].deathStepPrevious = step;
}

void CGdPlayerBase::SetHeroResurrectStep(uint16_t position, uint32_t step) {
  if (position < kHeroCount) m_heroes[position].resurrectStep = step;
}

uint16_t CGdPlayerBase::GetAvatarLevel() const { return m_rpgData->GetAvatarLevel(); }

// The party's record holds the level rules: heroes and units follow its avatar.
uint16_t CGdPlayerBase::GetHeroMinimumLevel() const { return m_rpgData->GetHeroMinimumLevel(); }

uint16_t CGdPlayerBase::GetUnitLevel() const { return m_rpgData->GetUnitLevel(); }

// --- counters and limits -----------------------------------------------------------

uint16_t CGdPlayerBase::GetWarriorLimitEffective() const {
  // A computer player has a fixed cap, so its headquarters and limit upgrades do not count here.
  const uint16_t cap = IsComputerPlayer() ? kComputerWarriorLimit : ComputeWarriorLimitCap();
  // The stored limit can only lower the result: a limit of 60 under a cap of 50 gives 50.
  return m_warriorLimit < cap ? m_warriorLimit : cap;
}

uint16_t CGdPlayerBase::ComputeWarriorLimitCap() const {
  const std::set<uint32_t>* headquarters = FindBuildingsOfType(GetFactionTypeId09(m_fraction));
  // RemoveBuilding leaves an empty set behind, so both a missing type and an empty one mean no
  // headquarters.
  if (!headquarters || headquarters->empty()) return 30;
  uint32_t n = 0;
  // Counts how many of the three limit upgrades the player has, in any order. Fraction 1 with
  // upgrades 11 and 13 gets n = 2 and a cap of 70. The break counts each index once at most, which
  // keeps n within the four entries of kCaps.
  for (uint32_t i = 0; i < 3; ++i) {
    for (uint32_t upgrade : m_buildingUpgrades) {
      if (IsLimitUpgrade(m_fraction, upgrade, i)) {
        ++n;
        break;
      }
    }
  }
  static constexpr uint16_t kCaps[] = {30, 50, 70, 80};
  return kCaps[n];
}

// --- goods -------------------------------------------------------------------------

uint32_t CGdPlayerBase::TakeGood(uint32_t good, uint32_t amount, uint32_t /*arg3*/, uint32_t /*arg4*/) {
  auto it = m_goods.find(good);
  if (it == m_goods.end()) return 0;
  uint32_t& stock = it->second.amount;
  // Stops at 0 instead of wrapping: taking 50 from 30 leaves 0. The result is the remaining stock,
  // not the amount taken, and 0 also stands for a good without an entry.
  stock = stock > amount ? stock - amount : 0;
  return stock;
}

uint32_t CGdPlayerBase::AddGood(uint32_t good, uint32_t amount) {
  auto it = m_goods.find(good);
  // Only goods that already have an entry can grow; AddGoodEntry makes one.
  if (it == m_goods.end()) return 0;
  it->second.amount += amount;
  return it->second.amount;
}

// Replaces the amount instead of adding to it, and leaves the status bits of an existing entry as
// they are.
void CGdPlayerBase::AddGoodEntry(uint32_t good, uint32_t amount) { m_goods[good].amount = amount; }

uint32_t CGdPlayerBase::GetGoodAmount(uint32_t good) const {
  auto it = m_goods.find(good);
  return it == m_goods.end() ? 0 : it->second.amount;
}

uint8_t CGdPlayerBase::GetGoodStatus(uint32_t good) const {
  auto it = m_goods.find(good);
  return it == m_goods.end() ? 0 : it->second.status;
}

uint32_t CGdPlayerBase::GetGoodAmountWithBonus(uint32_t good, uint32_t amount) const {
  if ((GetGoodStatus(good) & kGoodStatusBonus) == 0) return amount;
  // Whole numbers only, rounded down: 10 becomes 12, 7 becomes 8, and 4 stays 4 because its fifth
  // is less than one.
  return amount + (amount * 20) / 100;
}

void CGdPlayerBase::UpdateGoodBonus(uint16_t type) {
  // A type that stands for no good gives 0 and changes nothing.
  const uint32_t good = ClassifyFactionTypeId(type, m_fraction);
  if (good == 0) return;
  auto it = m_goods.find(good);
  if (it == m_goods.end()) return;
  uint8_t& status = it->second.status;
  // Derived afresh from the buildings each time, not counted up and down, and only the bonus bit
  // changes. A building added before it is complete does not set it, so this has to run again once
  // it is finished.
  status = HasLiveCompleteBuildingOfType(type) ? static_cast<uint8_t>(status | kGoodStatusBonus)
                                               : static_cast<uint8_t>(status & ~kGoodStatusBonus);
}

// --- buildings ---------------------------------------------------------------------

std::set<uint32_t> CGdPlayerBase::GetAllBuildings() const {
  // A copy of all ids, which lets callers go on looping even if a building is added or removed on
  // the way.
  std::set<uint32_t> all;
  for (const auto& [type, ids] : m_buildings) all.insert(ids.begin(), ids.end());
  return all;
}

std::set<uint32_t> CGdPlayerBase::GetBuildingsOfType(uint16_t type) const {
  const std::set<uint32_t>* ids = FindBuildingsOfType(type);
  return ids ? *ids : std::set<uint32_t>();
}

const std::set<uint32_t>* CGdPlayerBase::FindBuildingsOfType(uint16_t type) const {
  auto it = m_buildings.find(type);
  // Points into the player's own map. Null means the type has no entry; an entry whose last id was
  // removed gives an empty set.
  return it == m_buildings.end() ? nullptr : &it->second;
}

void CGdPlayerBase::AddBuilding(uint32_t id, uint16_t type) {
  m_buildings[type].insert(id);
  UpdateGoodBonus(type);
}

void CGdPlayerBase::RemoveBuilding(uint32_t id, uint16_t type) {
  auto it = m_buildings.find(type);
  // The id is erased first, so the search for another building of the type cannot find the one
  // being lost. An id that was not listed cancels nothing.
  if (it != m_buildings.end() && it->second.erase(id) != 0) CheckBuildingTypeLost(id);
  UpdateGoodBonus(type);
}

bool CGdPlayerBase::HasBuilding(uint32_t id, uint16_t type) const {
  const std::set<uint32_t>* ids = FindBuildingsOfType(type);
  return ids && ids->count(id) != 0;
}

CGdBuilding* CGdPlayerBase::FindOwnBuilding(uint32_t id) const {
  CGdIdAdministration* registry = GetGdIdAdministration();
  // The owner is not compared: the ids come from this player's lists. Null when no game runs or
  // the id is not a building.
  return registry ? dynamic_cast<CGdBuilding*>(registry->GetEntity(id)) : nullptr;
}

bool CGdPlayerBase::HasLiveCompleteBuildingOfType(uint16_t type) const {
  const std::set<uint32_t>* ids = FindBuildingsOfType(type);
  if (!ids) return false;
  for (uint32_t id : *ids) {
    const CGdBuilding* b = FindOwnBuilding(id);
    // A building that is dead or still under construction does not count, so it neither meets a
    // requirement nor gives a bonus.
    if (b && b->IsAlive() && b->IsComplete()) return true;
  }
  return false;
}

template <class Fn>
void CGdPlayerBase::ForEachProducingBuilding(Fn&& fn) const {
  // Loops over a copy of the ids, because fn cancels productions and may reach back into the
  // player's lists.
  for (uint32_t id : GetAllBuildings()) {
    CGdBuilding* b = FindOwnBuilding(id);
    if (b && b->IsAlive() && b->IsComplete() && b->HasAspect(kGdAspectTypeUnitProductionRTS)) fn(*b);
  }
}

void CGdPlayerBase::CheckBuildingTypeLost(uint32_t buildingId) {
  // The type is read from the building itself, so it must still be in the registry when
  // RemoveBuilding is called; otherwise no production is cancelled.
  const CGdBuilding* lost = FindOwnBuilding(buildingId);
  if (!lost || !lost->IsRTSBuilding()) return;
  const uint16_t type = lost->GetTypeId();
  // One other live and complete building of the type keeps all productions that need it.
  if (HasLiveCompleteBuildingOfType(type)) return;
  ForEachProducingBuilding([type](CGdBuilding& b) { b.CancelProductionRequiringBuildingType(type); });
}

uint16_t CGdPlayerBase::ComputeProvidedUnitSlots() const {
  const CResMain& data = *CResMain::Instance();
  uint32_t slots = 0;
  for (uint32_t id : GetAllBuildings()) {
    const CGdBuilding* b = FindOwnBuilding(id);
    if (!b) continue;
    // A finished building counts the slots of its current upgrade and nothing when it has none; an
    // unfinished one counts the slots of its own record.
    if (b->IsComplete()) {
      if (!b->HasAspect(kGdAspectTypeBuildingUpgrade)) continue;
      const uint16_t upgrade = b->GetCurrentBuildingUpgrade();
      const auto& upgrades = data.GetBuildingUpgradeTable();
      if (auto it = upgrades.find(upgrade); upgrade != 0 && it != upgrades.end()) {
        slots += it->second.GetProvidedUnitSlots();
      }
    } else {
      const auto& records = data.GetBuildingRTSTable();
      if (auto it = records.find(b->GetTypeId()); it != records.end()) slots += it->second.GetProvidedUnitSlots();
    }
  }
  // Summed in 32 bits; only the lower 16 bits are returned.
  return static_cast<uint16_t>(slots);
}

// --- upgrades ----------------------------------------------------------------------

void CGdPlayerBase::RemoveBuildingUpgrade(uint32_t upgradeId, uint32_t buildingId) {
  for (uint32_t id : GetAllBuildings()) {
    // The building that loses the upgrade is left out. When any other building still has the
    // upgrade, the player keeps it and no production is touched.
    if (id == buildingId) continue;
    const CGdBuilding* b = FindOwnBuilding(id);
    if (b && b->HasAspect(kGdAspectTypeBuildingUpgrade) && b->HasBuildingUpgrade(upgradeId)) return;
  }
  if (!HasBuildingUpgrade(upgradeId)) return;
  const auto upgrade = static_cast<uint16_t>(upgradeId);
  // Cancelled while the upgrade is still in the player's list; it is erased only afterwards.
  ForEachProducingBuilding([upgrade](CGdBuilding& b) { b.CancelProductionRequiringUpgrade(upgrade); });
  m_buildingUpgrades.erase(upgradeId);
}

// State 0 means begun but not done. emplace leaves an existing entry alone, so adding a completed
// upgrade again does not reset it.
void CGdPlayerBase::AddUnitUpgrade(uint32_t id) { m_unitUpgrades.emplace(id, 0); }

void CGdPlayerBase::CompleteUnitUpgrade(uint32_t id) {
  const CResMain& data = *CResMain::Instance();
  // Commands check their ids; one the game data lacks changes nothing here.
  if (id > 0xFFFF || !data.UnitUpgradeExists(static_cast<uint16_t>(id))) return;
  const CResUnitUpgrade& record = data.UnitUpgradeGet(static_cast<uint16_t>(id));
  // The upgrade this one builds on must go first, because emplace below does not overwrite. If the
  // earlier one turned unit 10 into 11 and this one turns 10 into 12, the entry for 11 would
  // otherwise stay.
  if (HasUnitUpgrade(record.GetConditionID())) RemoveUnitUpgrade(record.GetConditionID());
  auto it = m_unitUpgrades.find(id);
  if (it == m_unitUpgrades.end()) return;
  it->second = 1;
  m_upgradedUnitTypes.emplace(record.GetUnitID(), record.GetUpgradedUnitID());
}

void CGdPlayerBase::RemoveUnitUpgrade(uint32_t id) {
  auto it = m_unitUpgrades.find(id);
  if (it == m_unitUpgrades.end()) return;
  const CResMain& data = *CResMain::Instance();
  // Only a done upgrade has put an entry in the type map; one still in progress is simply erased.
  if (it->second != 0 && id <= 0xFFFF && data.UnitUpgradeExists(static_cast<uint16_t>(id))) {
    const CResUnitUpgrade& record = data.UnitUpgradeGet(static_cast<uint16_t>(id));
    // Only its own entry: another done upgrade of the unit may have made it.
    auto mapped = m_upgradedUnitTypes.find(record.GetUnitID());
    if (mapped != m_upgradedUnitTypes.end() && mapped->second == record.GetUpgradedUnitID()) {
      m_upgradedUnitTypes.erase(mapped);
    }
  }
  m_unitUpgrades.erase(it);
}

uint32_t CGdPlayerBase::GetUnitUpgradeState(uint32_t id) const {
  auto it = m_unitUpgrades.find(id);
  // 0 stands both for an upgrade in progress and for one the player does not have.
  return it == m_unitUpgrades.end() ? 0 : it->second;
}

uint32_t CGdPlayerBase::GetUpgradedUnitType(uint32_t unitType) const {
  auto it = m_upgradedUnitTypes.find(unitType);
  // One step only: the result is not looked up again. A type without an upgrade comes back
  // unchanged.
  return it == m_upgradedUnitTypes.end() ? unitType : it->second;
}

void CGdPlayerBase::RebuildUpgradedUnitTypes() {
  m_upgradedUnitTypes.clear();
  const CResMain& data = *CResMain::Instance();
  for (const auto& [id, done] : m_unitUpgrades) {
    if (done == 0) continue;
    const CResUnitUpgrade& record = data.UnitUpgradeGet(static_cast<uint16_t>(id));
    // When two done upgrades change the same unit, the one visited first keeps the entry.
    m_upgradedUnitTypes.emplace(record.GetUnitID(), record.GetUpgradedUnitID());
  }
}

bool CGdPlayerBase::CheckRequirements(const SResRequirements& requirements) const {
  // The first list holds building types, the second building upgrades.
  const std::vector<uint16_t>& types = requirements.GetUnitTypes();
  // Of the building types one is enough, while each of the upgrades below is needed. Empty lists
  // ask for nothing, so a requirement with both empty is met.
  if (!types.empty()) {
    bool found = false;
    for (uint16_t type : types) {
      if (HasLiveCompleteBuildingOfType(type)) {
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  for (uint16_t upgrade : requirements.GetBuildingTypes()) {
    if (!HasBuildingUpgrade(upgrade)) return false;
  }
  return true;
}

// --- initial workers ----------------------------------------------------------------

void CGdPlayerBase::StartInitialWorkerSpawn() {
  // Set even when no headquarters is found, so the flag says that the start was asked for, not
  // that workers came.
  m_initialWorkersStarted = 1;
  for (uint32_t id : GetBuildingsOfType(GetFactionTypeId09(m_fraction))) {
    CGdBuilding* b = FindOwnBuilding(id);
    if (b && b->HasAspect(kGdAspectTypeInitialWorkerSpawn)) b->StartInitialWorkerSpawn();
  }
}

// --- end of game ---------------------------------------------------------------------

void CGdPlayerBase::SetGameOverWithTexts(const std::string& text1, const std::string& text2) {
  // Listeners are told before the flag is set, so one that reads the player during the call still
  // finds the game running. SetGameWon does the same.
  NotifyGameOver(text1, text2);
  m_gameOver = 1;
}

void CGdPlayerBase::SetGameWon() {
  NotifyGameWon();
  m_gameWon = 1;
}

// --- listeners -----------------------------------------------------------------------

void CGdPlayerBase::AddListener(CGdPlayerBaseListener* listener, const char* tag) {
  // Entered in the entity's list for the general events and in this one for the player's.
  // RemoveListener must undo both, or a destroyed listener would still be called.
  CGdEntity::AddListener(listener, tag);
  m_listeners.Add(listener, tag);
}

void CGdPlayerBase::RemoveListener(CGdPlayerBaseListener* listener) {
  CGdEntity::RemoveListener(listener);
  m_listeners.Remove(listener);
}

void CGdPlayerBase::NotifyAvatarSpawned(CGdFigure* figure, uint32_t bySpell) {
  Notify([&](CGdPlayerBaseListener& l) { l.OnAvatarSpawned(this, figure, bySpell); });
}
void CGdPlayerBase::NotifyAvatarDied(CGdFigure* figure) {
  Notify([&](CGdPlayerBaseListener& l) { l.OnAvatarDied(this, figure); });
}
void CGdPlayerBase::NotifyFigureTeleported(CGdFigure* figure) {
  Notify([&](CGdPlayerBaseListener& l) { l.OnFigureTeleported(this, figure); });
}
void CGdPlayerBase::NotifyCollectResourceFailed(CGdFigure* figure) {
  Notify([&](CGdPlayerBaseListener& l) { l.OnCollectResourceFailed(this, figure); });
}
void CGdPlayerBase::NotifyGameOver(const std::string& text1, const std::string& text2) {
  Notify([&](CGdPlayerBaseListener& l) { l.OnGameOver(this, text1, text2); });
}
void CGdPlayerBase::NotifyGameWon() {
  Notify([&](CGdPlayerBaseListener& l) { l.OnGameWon(this); });
}
void CGdPlayerBase::NotifyHeroSpawned(CGdFigure* figure, uint32_t bySpell) {
  Notify([&](CGdPlayerBaseListener& l) { l.OnHeroSpawned(this, figure, bySpell); });
}
void CGdPlayerBase::NotifyHeroDied(CGdFigure* figure) {
  Notify([&](CGdPlayerBaseListener& l) { l.OnHeroDied(this, figure); });
}
void CGdPlayerBase::NotifyUnitLevelRaised() {
  Notify([&](CGdPlayerBaseListener& l) { l.OnUnitLevelRaised(this); });
}
void CGdPlayerBase::NotifyMerchantReached(uint32_t merchantId) {
  Notify([&](CGdPlayerBaseListener& l) { l.OnMerchantReached(this, merchantId); });
}
void CGdPlayerBase::NotifyMerchantStockChanged(uint32_t merchantId) {
  Notify([&](CGdPlayerBaseListener& l) { l.OnMerchantStockChanged(this, merchantId); });
}
void CGdPlayerBase::NotifyPortalReached(uint32_t portalId) {
  Notify([&](CGdPlayerBaseListener& l) { l.OnPortalReached(this, portalId); });
}
void CGdPlayerBase::NotifyPlayerQuit() {
  Notify([&](CGdPlayerBaseListener& l) { l.OnPlayerQuit(this); });
}
void CGdPlayerBase::NotifySwitchPlatform(const std::string& text1, const std::string& text2) {
  Notify([&](CGdPlayerBaseListener& l) { l.OnSwitchPlatform(this, text1, text2); });
}

void CGdPlayerBase::ApplyPartyFollow(uint32_t figureId) {
  const uint32_t avatar = m_avatar.figure;
  CGdIdAdministration* registry = GetGdIdAdministration();
  auto* figure = dynamic_cast<CGdFigure*>(registry ? registry->GetEntity(figureId) : nullptr);
  // Figure id 0 means the player has no avatar to follow; an id that is no figure is ignored as
  // well.
  if (avatar == 0 || !figure) return;
  const auto* follower = static_cast<const CGdAspectFollower*>(figure->GetAspect(kGdAspectTypeFollower));
  if (m_partyFollow) {
    // Already following the avatar, so the aspect is kept and not started anew.
    if (follower && follower->GetChased() == avatar) return;
    // A follower aspect that chases someone else is replaced. The old one goes first so that the
    // figure does not hold two.
    figure->DeleteAspect(kGdAspectTypeFollower);
    new CGdAspectFollower(figure, avatar, avatar, 0, 1);
  } else if (follower && follower->GetChased() == avatar && follower->GetAutoFollower()) {
    // Ends only the following marked as automatic and aimed at the avatar; a figure told to follow
    // in another way goes on. m_partyFollow must therefore be set before this is called.
    figure->DeleteAspect(kGdAspectTypeFollower);
  }
}
