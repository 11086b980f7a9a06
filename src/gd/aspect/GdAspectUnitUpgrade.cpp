/*
 * Researches one unit upgrade at a time in a building. DoCmdBuildingUpgrade enters the upgrade
 * with the player, takes the goods, schedules a single trigger for the end and pauses the
 * building's unit production; Trigger completes the upgrade, while CancelUpgrade refunds and
 * withdraws it, and both let production go on. While research runs the aspect listens to its
 * building, so that the building's death cancels it. A nonzero m_research.running marks running
 * research and guards these steps.
 */
#include "gd/aspect/GdAspectUnitUpgrade.h"

#include <string>

#include "base/BaseStream.h"
#include "gd/aspect/GdAspectBuildingUpgrade.h"
#include "gd/aspect/GdAspectUnitProductionRTS.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdListenerLoadSave.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdPlayerBase.h"
#include "res/ResMain.h"

namespace {
constexpr const char* kUnitUpgradeListenTag = "CGdAspectUnitUpgrade::DoCmdBuildingUpgrade";
}  // namespace

const CResUnitUpgrade* GdFindUnitUpgrade(uint32_t id) {
  // The data is keyed by 16 bits. Without this test the cast would turn 65537 into 1 and find a
  // different upgrade.
  if (id > 0xFFFF) return nullptr;
  const CResMain& data = *CResMain::Instance();
  return data.UnitUpgradeExists(static_cast<uint16_t>(id)) ? &data.UnitUpgradeGet(static_cast<uint16_t>(id))
                                                           : nullptr;
}

const std::vector<SResCost>& CGdAspectUnitUpgrade::CostsFor(const CGdPlayerBase& player,
                                                            const CResUnitUpgrade& upgrade) {
  // The alternative price applies once the player has the upgrade's condition. The answer follows
  // the player's present upgrades, so payment and refund must ask at matching moments.
  return player.HasUnitUpgrade(upgrade.GetConditionID()) ? upgrade.GetCostsAlternative() : upgrade.GetCosts();
}

CGdAspectUnitUpgrade::CGdAspectUnitUpgrade(CGdEntity* building, uint32_t player)
    : CGdAspect(building, kGdAspectTypeUnitUpgrade) {
  m_research.player = player;
}

CGdAspectUnitUpgrade::CGdAspectUnitUpgrade(CGdEntity* building, CBaseStreamInputSeekable& in, uint32_t mode,
                                           CGdListenerLoadSaveLoad* load)
    : CGdAspect(building, kGdAspectTypeUnitUpgrade, in, mode, load) {
  if (!SavesBody(mode)) return;
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != kVersion) {
    GdThrowRecordVersion("CGdAspectUnitUpgrade::CGdAspectUnitUpgrade", mode, version, kVersion, "\n");
  }
  m_research.Read(in);
  // Its end and its cancellation look the running upgrade up.
  if (m_research.running != 0 && !GdFindUnitUpgrade(m_research.running)) {
    throw std::runtime_error("CGdAspectUnitUpgrade::CGdAspectUnitUpgrade: unknown unit upgrade (ID: " +
                             std::to_string(m_research.running) + ")");
  }
  if (load) load->ReadSinkPointer(static_cast<CGdBuildingListener*>(this), "CGdAspectUnitUpgrade::Load/Building");
}

// Research still running is withdrawn from the player without a refund, and the building is told
// to drop this listener before it goes. CancelUpgrade is the way that pays goods back.
CGdAspectUnitUpgrade::~CGdAspectUnitUpgrade() {
  if (m_research.running == 0) return;
  ListenToBuilding(false);
  if (CGdPlayerBase* player = GdGetPlayerById(m_research.player)) player->RemoveUnitUpgrade(m_research.running);
}

void CGdAspectUnitUpgrade::ListenToBuilding(bool on) {
  GdListenToBuilding(GetOwner(), static_cast<CGdBuildingListener*>(this), kUnitUpgradeListenTag, on);
}

void CGdAspectUnitUpgrade::DoCmdBuildingUpgrade(uint32_t id) {
  auto* building = dynamic_cast<CGdBuilding*>(GetOwner());
  CGdPlayerBase* player = building ? GdGetPlayerById(building->GetOwner()) : nullptr;
  const CResUnitUpgrade* upgrade = GdFindUnitUpgrade(id);
  if (!player || !upgrade || m_research.running != 0) return;
  // Entered before the price is chosen. CancelUpgrade also chooses while the entry is present, so
  // both see the same state and pick the same list.
  player->AddUnitUpgrade(id);
  for (const SResCost& c : CostsFor(*player, *upgrade)) player->TakeGood(c.Resource, c.Amount, 2, building->GetId());
  // A time of 45000 gives 450 steps, so research begun at step 1000 ends at 1450. Below 100 the
  // result is 0, and the upgrade completes at once without a trigger, a pause or a listener.
  const uint32_t steps = upgrade->GetResearchTime() * 10 / 1000;
  if (steps == 0) {
    player->CompleteUnitUpgrade(id);
    return;
  }
  m_research.running = id;
  m_research.startStep = GdCurrentStep();
  m_research.endStep = m_research.startStep + steps;
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->Schedule(this, steps, kTriggerFinish);
  GdPauseProduction(*building, true);
  ListenToBuilding(true);
}

int CGdAspectUnitUpgrade::Trigger(uint32_t reason) {
  if (reason != kTriggerFinish || m_research.running == 0) return 1;
  // The id is handed to the player before Stop ends the research record.
  if (CGdPlayerBase* player = GdGetPlayerById(m_research.player)) player->CompleteUnitUpgrade(m_research.running);
  m_research.Stop();
  if (auto* building = dynamic_cast<CGdBuilding*>(GetOwner())) GdPauseProduction(*building, false);
  ListenToBuilding(false);
  return 1;
}

void CGdAspectUnitUpgrade::CancelUpgrade() {
  if (m_research.running == 0) return;
  ListenToBuilding(false);
  // Without this the finish trigger would stay scheduled, and could end research started later in
  // the same building too early.
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->RemoveAll(this);
  auto* building = dynamic_cast<CGdBuilding*>(GetOwner());
  CGdPlayerBase* owner = building ? GdGetPlayerById(building->GetOwner()) : nullptr;
  if (owner) {
    if (const CResUnitUpgrade* upgrade = GdFindUnitUpgrade(m_research.running)) {
      // The list is chosen before the pending entry goes, as when it was paid.
      for (const SResCost& c : CostsFor(*owner, *upgrade)) {
        // The refund is worked out from the start, end and current steps, so it has to come before
        // Stop.
        owner->AddGood(c.Resource, GdUpgradeRefund(c.Amount, m_research.startStep, m_research.endStep, GdCurrentStep()));
      }
    }
    owner->RemoveUnitUpgrade(m_research.running);
  }
  m_research.Stop();
  if (building) GdPauseProduction(*building, false);
}

void CGdAspectUnitUpgrade::OnBuildingDying(CGdBuilding* /*building*/, uint32_t /*steps*/) { CancelUpgrade(); }

// A building may report both dying and destroyed. The second call finds no research running and
// returns, so goods are refunded once.
void CGdAspectUnitUpgrade::OnBuildingDestroyed(CGdBuilding* /*building*/) { CancelUpgrade(); }

void CGdAspectUnitUpgrade::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdAspect::Save(out, mode, save);
  if (!SavesBody(mode)) return;
  StreamWrite<uint8_t>(out, kVersion);
  m_research.Write(out);
  // The cast picks the listener base, the same pointer that ListenToBuilding registers and the
  // loading constructor relinks.
  if (save) save->SaveSinkInfo(static_cast<const CGdBuildingListener*>(this), "CGdAspectUnitUpgrade::Save/Building");
}

void CGdAspectUnitUpgrade::WriteCrc(CBaseStreamOutput& out) {
  CGdAspect::WriteCrc(out);
  m_research.Write(out);
}

void CGdAspectUnitUpgrade::Dump(CBaseStreamTextOutput& out) {
  out.Write("# AspectUnitUpgrade #\n");
  CGdAspect::Dump(out);
  m_research.Dump(out);
  out.Write("# \\AspectUnitUpgrade #\n");
}
