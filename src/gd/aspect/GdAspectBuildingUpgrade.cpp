/*
 * Runs the research of upgrades on a building: it tests whether one may start, takes the costs,
 * waits for a trigger and applies the effects to building and player. The shared state is the map
 * from upgrade id to status and the research record, in which a running id of 0 means idle.
 * DoCmdBuildingUpgrade starts a research, and Trigger or CancelUpgrade ends it; both must undo the
 * production pause and the listening that the start switched on. Finished upgrades are also
 * entered with the player, and the destructor and SetPlayer take those entries back or move them.
 */
#include "gd/aspect/GdAspectBuildingUpgrade.h"

#include <algorithm>
#include <string>

#include "base/BaseStream.h"
#include "gd/ability/GdAbilityFactory.h"
#include "gd/aspect/GdAspectArmorClass.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/aspect/GdAspectSpellMemory.h"
#include "gd/aspect/GdAspectUnitProductionRTS.h"
#include "gd/aspect/GdAspectUnitUpgrade.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdGameValues.h"
#include "gd/core/GdListenerLoadSave.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdPlayerBase.h"
#include "res/ResMain.h"

namespace {
constexpr const char* kListenTag = "CGdAspectBuildingUpgrade::DoCmdBuildingUpgrade";
// Upgrades whose requirements are not tested, and those that need another
// finished on the building first.
constexpr uint32_t kUntested[] = {61, 62, 64};
// Each pair holds the requested upgrade, then the one it needs: 56 needs 55, and 57 needs 54.
constexpr std::pair<uint32_t, uint32_t> kNeedsFinished[] = {{56, 55}, {57, 54}};
// The entry count and one stored entry.
constexpr uint32_t kEntryBytes = 5;
}  // namespace

const CResBuildingUpgrade* GdFindBuildingUpgrade(uint32_t id) {
  // The table has 16-bit keys; without this test the cast would turn 65537 into 1 and find a
  // different upgrade.
  if (id > 0xFFFF) return nullptr;
  const auto& table = CResMain::Instance()->GetBuildingUpgradeTable();
  const auto it = table.find(static_cast<uint16_t>(id));
  return it == table.end() ? nullptr : &it->second;
}

bool GdPlayerHasCosts(const CGdPlayerBase& player, const std::vector<SResCost>& costs) {
  // Each entry is compared by itself with the player's stock, and an empty list counts as
  // affordable.
  return std::all_of(costs.begin(), costs.end(),
                     [&](const SResCost& c) { return player.GetGoodAmount(c.Resource) >= c.Amount; });
}

// Gives back the share of the amount that matches the time left, rounded down to a multiple of 10.
// For an amount of 100, steps 0 to 200 and now at 50, 25 percent is done, 75 would be left, and
// the result is 70.
uint32_t GdUpgradeRefund(uint16_t amount, uint32_t startStep, uint32_t endStep, uint32_t now) {
  // A span of 0 (saved values) has nothing left to refund; the share done
  // stays within 0 to 100 whatever the steps say.
  if (endStep <= startStep) return 0;
  const uint64_t elapsed = now > startStep ? now - startStep : 0;
  // The product is formed in 64 bits, since elapsed * 100 can exceed 32 bits in a long game.
  const uint32_t done = static_cast<uint32_t>(std::min<uint64_t>(elapsed * 100 / (endStep - startStep), 100));
  const float left = static_cast<float>(100 - done) * 0.01f;
  const double tenths = static_cast<double>(amount) * static_cast<double>(left) * static_cast<double>(0.1f);
  return static_cast<uint32_t>(tenths) * 10;
}

CGdAspectBuildingUpgrade::CGdAspectBuildingUpgrade(CGdEntity* building, uint32_t player)
    : CGdAspect(building, kGdAspectTypeBuildingUpgrade) {
  m_research.player = player;
}

CGdAspectBuildingUpgrade::CGdAspectBuildingUpgrade(CGdEntity* building, CBaseStreamInputSeekable& in, uint32_t mode,
                                                   CGdListenerLoadSaveLoad* load)
    : CGdAspect(building, kGdAspectTypeBuildingUpgrade, in, mode, load) {
  if (!SavesBody(mode)) return;
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != kVersion) {
    GdThrowRecordVersion("CGdAspectBuildingUpgrade::CGdAspectBuildingUpgrade", mode, version, kVersion, "\n");
  }
  m_research.Read(in);
  const uint16_t count = StreamRead<uint16_t>(in);
  // Tests the whole list against the rest of the stream before any entry is read: 3 entries need
  // 15 bytes.
  StreamCheckRemaining(in, uint64_t{count} * kEntryBytes);
  for (uint16_t i = 0; i < count; ++i) {
    const uint32_t id = StreamRead<uint32_t>(in);
    m_upgrades[id] = StreamRead<uint8_t>(in);
  }
  // Source and sink are read in the order in which Save enters them. No trigger is scheduled for a
  // running research, because the pending triggers come with the base block.
  if (load) {
    load->ReadSourcePointer(&m_listeners, "CGdAspectBuildingUpgrade::Constructor");
    load->ReadSinkPointer(static_cast<CGdBuildingListener*>(this), "CGdAspectBuildingUpgrade::Load/Building");
  }
}

// Takes the finished upgrades and their unit slots back from the player. A research still running
// is dropped without a refund; that is left to CancelUpgrade.
CGdAspectBuildingUpgrade::~CGdAspectBuildingUpgrade() {
  if (m_research.running != 0) ListenToBuilding(false);
  CGdPlayerBase* player = GetPlayerEntity();
  if (!player) return;
  for (const auto& [id, status] : m_upgrades) {
    if (status != kStatusFinished) continue;
    player->RemoveBuildingUpgrade(id, GetOwnerRef().id);
    if (const CResBuildingUpgrade* u = GdFindBuildingUpgrade(id)) player->RemoveWarriorLimit(u->GetProvidedUnitSlots());
  }
}

CGdBuilding* CGdAspectBuildingUpgrade::GetBuilding() const { return dynamic_cast<CGdBuilding*>(GetOwner()); }

// The player from the research record, with whom finished upgrades are entered. Costs and refunds
// go by the owner of the building instead.
CGdPlayerBase* CGdAspectBuildingUpgrade::GetPlayerEntity() const { return GdGetPlayerById(m_research.player); }

uint8_t CGdAspectBuildingUpgrade::GetUpgradeStatus(uint32_t id) const {
  const auto it = m_upgrades.find(id);
  return it == m_upgrades.end() ? 0 : it->second;
}

uint32_t CGdAspectBuildingUpgrade::GetCurrentUpgrade() const {
  // Walks the map backwards, so the last finished entry in key order is returned and not the one
  // completed most recently; 0 if none is finished.
  for (auto it = m_upgrades.rbegin(); it != m_upgrades.rend(); ++it) {
    if (it->second == kStatusFinished) return it->first;
  }
  return 0;
}

void CGdAspectBuildingUpgrade::ListenToBuilding(bool on) {
  GdListenToBuilding(GetOwner(), static_cast<CGdBuildingListener*>(this), kListenTag, on);
}

bool CGdAspectBuildingUpgrade::CanUpgrade(uint32_t id) const {
  // One research at a time for each building.
  if (HasUpgrade(id) || m_research.running != 0) return false;
  const CGdBuilding* building = GetBuilding();
  const CResBuildingRTS* record = building ? building->GetRecordRTS() : nullptr;
  if (!record || id > 0xFFFF || !record->HasUpgrade(static_cast<uint16_t>(id))) return false;
  const CResBuildingUpgrade* upgrade = GdFindBuildingUpgrade(id);
  const CGdPlayerBase* owner = GdGetPlayerById(building->GetOwner());
  if (!upgrade || !owner || !GdPlayerHasCosts(*owner, upgrade->GetCosts())) return false;
  // The listed ids skip only the requirements; the building's record and the costs are tested for
  // them too.
  if (std::find(std::begin(kUntested), std::end(kUntested), id) == std::end(kUntested) &&
      !owner->CheckRequirements(upgrade->GetRequirements())) {
    return false;
  }
  for (const auto& [later, earlier] : kNeedsFinished) {
    if (id == later && !IsUpgradeFinished(earlier)) return false;
  }
  // The counter belongs to the game values and not to this aspect, so a start on one building
  // blocks this upgrade on the others as well.
  if (id == kGatedUpgrade) {
    const SGdGameValues* values = GetGdGameValues();
    if (values && values->buildingUpgrade65Counter > 0) return false;
  }
  // The aspect type determines the class, which is what permits the static_cast. A building
  // without this aspect passes; otherwise no unit upgrade may be running on it.
  const auto* units = static_cast<const CGdAspectUnitUpgrade*>(building->GetAspect(kGdAspectTypeUnitUpgrade));
  return !units || units->GetRunningUpgrader() == 0;
}

bool CGdAspectBuildingUpgrade::DoCmdBuildingUpgrade(uint32_t id) {
  // No branch for the map editor's registry state, where an upgrade would
  // only be entered as finished (no cost, time or effect): no session of
  // this game enters that state (see EGdIdAdministrationState).
  if (!CanUpgrade(id)) return false;
  // CanUpgrade has just found the building, the upgrade and the owner, so the three pointers are
  // used without further tests.
  CGdBuilding* building = GetBuilding();
  const CResBuildingUpgrade* upgrade = GdFindBuildingUpgrade(id);
  CGdPlayerBase* owner = GdGetPlayerById(building->GetOwner());
  for (const SResCost& c : upgrade->GetCosts()) owner->TakeGood(c.Resource, c.Amount, 2, building->GetId());
  if (id == kGatedUpgrade) {
    if (SGdGameValues* values = GetGdGameValues()) ++values->buildingUpgrade65Counter;
  }
  // Whole steps, rounded down: a time of 2550 gives 25, and anything below 100 gives 0 and takes
  // the immediate path.
  const uint32_t steps = upgrade->GetUpgradeTime() * 10 / 1000;
  if (steps == 0) {
    // Nothing is scheduled, paused or listened to on this path. Listeners still receive both
    // calls, started before finished, but the effects are already in place at the first.
    m_upgrades[id] = kStatusFinished;
    ApplyUpgrade(building, id);
    Notify([this, id](CGdAspectBuildingUpgradeListener& l) { l.OnUpgradeStarted(this, id); });
    Notify([this](CGdAspectBuildingUpgradeListener& l) { l.OnUpgradeFinished(this); });
    return true;
  }
  m_upgrades[id] = kStatusRunning;
  m_research.running = id;
  CGdTriggerManager* triggers = GetGdTriggerManager();
  // The two steps are kept so that CancelUpgrade can work out the refund; the end itself comes
  // from the trigger scheduled with the same span.
  m_research.startStep = GdCurrentStep();
  m_research.endStep = m_research.startStep + steps;
  if (triggers) triggers->Schedule(this, steps, kTriggerFinish);
  GdPauseProduction(*building, true);
  Notify([this, id](CGdAspectBuildingUpgradeListener& l) { l.OnUpgradeStarted(this, id); });
  // From here on the death or destruction of the building cancels the research.
  ListenToBuilding(true);
  return true;
}

int CGdAspectBuildingUpgrade::Trigger(uint32_t reason) {
  // Another reason, or a trigger that finds nothing running, changes nothing.
  if (reason != kTriggerFinish || m_research.running == 0) return 1;
  m_upgrades[m_research.running] = kStatusFinished;
  CGdBuilding* building = GetBuilding();
  if (building) ApplyUpgrade(building, m_research.running);
  // Has to wait until the status and ApplyUpgrade have used the running id.
  m_research.Stop();
  if (building) GdPauseProduction(*building, false);
  Notify([this](CGdAspectBuildingUpgradeListener& l) { l.OnUpgradeFinished(this); });
  ListenToBuilding(false);
  return 1;
}

void CGdAspectBuildingUpgrade::CancelUpgrade() {
  if (m_research.running == 0) return;
  // Listeners are told first, while the running id and its map entry can still be queried.
  Notify([this](CGdAspectBuildingUpgradeListener& l) { l.OnUpgradeCancelled(this); });
  ListenToBuilding(false);
  // A finish trigger left behind would still arrive, and as Trigger only tests that something is
  // running, it could complete a later research too early.
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->RemoveAll(this);
  // Removes the entry, so that the upgrade no longer counts as present and can be started again.
  m_upgrades.erase(m_research.running);
  CGdBuilding* building = GetBuilding();
  CGdPlayerBase* owner = building ? GdGetPlayerById(building->GetOwner()) : nullptr;
  const CResBuildingUpgrade* upgrade = GdFindBuildingUpgrade(m_research.running);
  if (owner && upgrade) {
    for (const SResCost& c : upgrade->GetCosts()) {
      const uint32_t refund = GdUpgradeRefund(c.Amount, m_research.startStep, m_research.endStep, GdCurrentStep());
      owner->AddGood(c.Resource, refund);
    }
  }
  // Comes after the refund, which still reads the running id and both steps.
  m_research.Stop();
  if (building) GdPauseProduction(*building, false);
}

// Enters an upgrade without cost, time or notification. An existing status is not replaced, yet
// the effects are applied on each call that passes a building, so an id should be added once. With
// a null building only the map entry is made, and the player is not credited.
void CGdAspectBuildingUpgrade::AddFinishedUpgrade(uint32_t id, CGdBuilding* building) {
  m_upgrades.emplace(id, kStatusFinished);
  if (building) ApplyUpgrade(building, id);
}

void CGdAspectBuildingUpgrade::ApplyUpgrade(CGdBuilding* building, uint32_t id) {
  const CResBuildingUpgrade* upgrade = GdFindBuildingUpgrade(id);
  // The player is credited even if the table has no record for the id; the unit slots and all
  // effects on the building need one.
  if (CGdPlayerBase* player = GetPlayerEntity()) {
    player->AddBuildingUpgrade(id);
    if (upgrade) player->AddWarriorLimit(static_cast<int16_t>(upgrade->GetProvidedUnitSlots()));
  }
  if (!upgrade) return;
  const float level = static_cast<float>(building->GetLevel());
  if (upgrade->GetHealthBonus() != 0) {
    if (CGdAspectHealth* health = building->GetAspectHealth()) {
      // The bonus scales with the building's level: level 5 and a bonus of 20 add 100 to the base,
      // before the coop factor. ModifyBase keeps the fraction, so a building at half health stays
      // at half.
      health->ModifyBase(level * static_cast<float>(upgrade->GetHealthBonus()) * GdCoopBuildingFactor(*building));
    }
  }
  if (upgrade->GetACBonus() != 0) {
    if (auto* armour = static_cast<CGdAspectArmorClass*>(building->GetAspect(kGdAspectTypeArmorClass))) {
      armour->ModifyBase(level * static_cast<float>(upgrade->GetACBonus()));
    }
  }
  // The list can also take spells away: an entry with Enabled 0 removes its spell, so one upgrade
  // can exchange a spell for another.
  if (auto* memory = static_cast<CGdAspectSpellMemory*>(building->GetAspect(kGdAspectTypeSpellMemory))) {
    for (const SResSpellEntry& s : upgrade->GetSpellManager().GetSpells()) {
      if (s.Enabled != 0) {
        memory->AddSpell(s.SpellID, s.PowerFactor, 0);
      } else {
        memory->RemoveSpell(s.SpellID);
      }
    }
  }
  for (uint32_t ability : upgrade->GetAbilities()) CGdAbilityFactory::Create(building, ability);
}

// Moves the finished upgrades and their unit slots from the old player to the new one; health,
// armour, spells and abilities stay with the building. A running research is not moved here, but
// ApplyUpgrade will credit it to the new player when it finishes.
void CGdAspectBuildingUpgrade::SetPlayer(uint32_t player) {
  const uint32_t old = m_research.player;
  m_research.player = player;
  const uint32_t buildingId = GetOwnerRef().id;
  auto slots = [](uint32_t id) -> uint16_t {
    const CResBuildingUpgrade* u = GdFindBuildingUpgrade(id);
    return u ? u->GetProvidedUnitSlots() : 0;
  };
  if (CGdPlayerBase* before = GdGetPlayerById(old)) {
    for (const auto& [id, status] : m_upgrades) {
      if (status != kStatusFinished) continue;
      before->RemoveBuildingUpgrade(id, buildingId);
      before->RemoveWarriorLimit(slots(id));
    }
  }
  if (CGdPlayerBase* after = GdGetPlayerById(player)) {
    for (const auto& [id, status] : m_upgrades) {
      if (status != kStatusFinished) continue;
      after->AddBuildingUpgrade(id);
      after->AddWarriorLimit(static_cast<int16_t>(slots(id)));
    }
  }
}

// Dying and destruction lead to the same cancel; once the first has stopped the research, the
// second returns at once and refunds nothing more.
void CGdAspectBuildingUpgrade::OnBuildingDying(CGdBuilding* /*building*/, uint32_t /*steps*/) { CancelUpgrade(); }

void CGdAspectBuildingUpgrade::OnBuildingDestroyed(CGdBuilding* /*building*/) { CancelUpgrade(); }

void CGdAspectBuildingUpgrade::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdAspect::Save(out, mode, save);
  if (!SavesBody(mode)) return;
  StreamWrite<uint8_t>(out, kVersion);
  m_research.Write(out);
  StreamWrite<uint16_t>(out, static_cast<uint16_t>(m_upgrades.size()));
  for (const auto& [id, status] : m_upgrades) {
    StreamWrite<uint32_t>(out, id);
    StreamWrite<uint8_t>(out, status);
  }
  // The listener links are only recorded when a save listener is given, just as the constructor
  // restores them only with a load listener.
  if (!save) return;
  save->SaveSourceInfo(&m_listeners, "CGdAspectBuildingUpgrade::Save");
  for (const auto& e : m_listeners.GetEntries()) {
    save->SaveLinkInfo(&m_listeners, e.listener, "CGdAspectBuildingUpgrade::Save");
  }
  save->SaveSinkInfo(static_cast<const CGdBuildingListener*>(this), "CGdAspectBuildingUpgrade::Save/Building");
}

void CGdAspectBuildingUpgrade::WriteCrc(CBaseStreamOutput& out) {
  CGdAspect::WriteCrc(out);
  m_research.Write(out);
  // Written in map order and without the count that Save puts in front, so equal maps give equal
  // bytes.
  for (const auto& [id, status] : m_upgrades) {
    StreamWrite<uint32_t>(out, id);
    StreamWrite<uint8_t>(out, status);
  }
}

void CGdAspectBuildingUpgrade::Dump(CBaseStreamTextOutput& out) {
  out.Write("# AspectBuildingUpgrade #\n");
  CGdAspect::Dump(out);
  m_research.Dump(out);
  for (const auto& [id, status] : m_upgrades) {
    GdDumpLine(out, "Upgrade", id);
    GdDumpLine(out, "Status", static_cast<uint32_t>(status));
  }
  out.Write("# \\AspectBuildingUpgrade #\n");
}
