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
constexpr const char* kListenTag = "CGdAspectUnitUpgrade::DoCmdBuildingUpgrade";
}  // namespace

const CResUnitUpgrade* GdFindUnitUpgrade(uint32_t id) {
  if (id > 0xFFFF) return nullptr;
  const CResMain& data = *CResMain::Instance();
  return data.UnitUpgradeExists(static_cast<uint16_t>(id)) ? &data.UnitUpgradeGet(static_cast<uint16_t>(id))
                                                           : nullptr;
}

const std::vector<SResCost>& CGdAspectUnitUpgrade::CostsFor(const CGdPlayerBase& player,
                                                            const CResUnitUpgrade& upgrade) {
  return player.HasUnitUpgrade(upgrade.GetConditionID()) ? upgrade.GetCostsAlternative() : upgrade.GetCosts();
}

CGdAspectUnitUpgrade::CGdAspectUnitUpgrade(CGdEntity* building, uint32_t player)
    : CGdAspect(building, kGdAspectTypeUnitUpgrade), m_player(player) {}

CGdAspectUnitUpgrade::CGdAspectUnitUpgrade(CGdEntity* building, CBaseStreamInputSeekable& in, uint32_t mode,
                                           CGdListenerLoadSaveLoad* load)
    : CGdAspect(building, kGdAspectTypeUnitUpgrade, in, mode, load), m_player(0) {
  if (!SavesBody(mode)) return;
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != kVersion) {
    GdThrowRecordVersion("CGdAspectUnitUpgrade::CGdAspectUnitUpgrade", mode, version, kVersion, "\n");
  }
  m_player = StreamRead<uint32_t>(in);
  m_running = StreamRead<uint32_t>(in);
  m_startStep = StreamRead<uint32_t>(in);
  m_endStep = StreamRead<uint32_t>(in);
  // Its end and its cancellation look the running upgrade up.
  if (m_running != 0 && !GdFindUnitUpgrade(m_running)) {
    throw std::runtime_error("CGdAspectUnitUpgrade::CGdAspectUnitUpgrade: unknown unit upgrade (ID: " +
                             std::to_string(m_running) + ")");
  }
  if (load) load->ReadSinkPointer(static_cast<CGdBuildingListener*>(this), "CGdAspectUnitUpgrade::Load/Building");
}

CGdAspectUnitUpgrade::~CGdAspectUnitUpgrade() {
  if (m_running == 0) return;
  ListenToBuilding(false);
  if (CGdPlayerBase* player = GdGetPlayerById(m_player)) player->RemoveUnitUpgrade(m_running);
}

void CGdAspectUnitUpgrade::ListenToBuilding(bool on) {
  auto* building = dynamic_cast<CGdBuilding*>(GetOwner());
  if (!building) return;
  if (on) {
    building->AddListener(static_cast<CGdBuildingListener*>(this), kListenTag);
  } else {
    building->RemoveListener(static_cast<CGdBuildingListener*>(this));
  }
}

void CGdAspectUnitUpgrade::DoCmdBuildingUpgrade(uint32_t id) {
  auto* building = dynamic_cast<CGdBuilding*>(GetOwner());
  CGdPlayerBase* player = building ? GdGetPlayerById(building->GetOwner()) : nullptr;
  const CResUnitUpgrade* upgrade = GdFindUnitUpgrade(id);
  if (!player || !upgrade || m_running != 0) return;
  player->AddUnitUpgrade(id);
  for (const SResCost& c : CostsFor(*player, *upgrade)) player->TakeGood(c.Resource, c.Amount, 2, building->GetId());
  const uint32_t steps = upgrade->GetResearchTime() * 10 / 1000;
  if (steps == 0) {
    player->CompleteUnitUpgrade(id);
    return;
  }
  m_running = id;
  m_startStep = GdCurrentStep();
  m_endStep = m_startStep + steps;
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->Schedule(this, steps, kTriggerFinish);
  GdPauseProduction(*building, true);
  ListenToBuilding(true);
}

int CGdAspectUnitUpgrade::Trigger(uint32_t reason) {
  if (reason != kTriggerFinish || m_running == 0) return 1;
  if (CGdPlayerBase* player = GdGetPlayerById(m_player)) player->CompleteUnitUpgrade(m_running);
  m_running = m_startStep = m_endStep = 0;
  if (auto* building = dynamic_cast<CGdBuilding*>(GetOwner())) GdPauseProduction(*building, false);
  ListenToBuilding(false);
  return 1;
}

void CGdAspectUnitUpgrade::CancelUpgrade() {
  if (m_running == 0) return;
  ListenToBuilding(false);
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->RemoveAll(this);
  auto* building = dynamic_cast<CGdBuilding*>(GetOwner());
  CGdPlayerBase* owner = building ? GdGetPlayerById(building->GetOwner()) : nullptr;
  if (owner) {
    if (const CResUnitUpgrade* upgrade = GdFindUnitUpgrade(m_running)) {
      // The list is chosen before the pending entry goes, as when it was paid.
      for (const SResCost& c : CostsFor(*owner, *upgrade)) {
        owner->AddGood(c.Resource, GdUpgradeRefund(c.Amount, m_startStep, m_endStep, GdCurrentStep()));
      }
    }
    owner->RemoveUnitUpgrade(m_running);
  }
  m_running = m_startStep = m_endStep = 0;
  if (building) GdPauseProduction(*building, false);
}

void CGdAspectUnitUpgrade::OnBuildingDying(CGdBuilding* /*building*/, uint32_t /*steps*/) { CancelUpgrade(); }

void CGdAspectUnitUpgrade::OnBuildingDestroyed(CGdBuilding* /*building*/) { CancelUpgrade(); }

void CGdAspectUnitUpgrade::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdAspect::Save(out, mode, save);
  if (!SavesBody(mode)) return;
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<uint32_t>(out, m_player);
  StreamWrite<uint32_t>(out, m_running);
  StreamWrite<uint32_t>(out, m_startStep);
  StreamWrite<uint32_t>(out, m_endStep);
  if (save) save->SaveSinkInfo(static_cast<const CGdBuildingListener*>(this), "CGdAspectUnitUpgrade::Save/Building");
}

void CGdAspectUnitUpgrade::WriteCrc(CBaseStreamOutput& out) {
  CGdAspect::WriteCrc(out);
  StreamWrite<uint32_t>(out, m_player);
  StreamWrite<uint32_t>(out, m_running);
  StreamWrite<uint32_t>(out, m_startStep);
  StreamWrite<uint32_t>(out, m_endStep);
}

void CGdAspectUnitUpgrade::Dump(CBaseStreamTextOutput& out) {
  out.Write("# AspectUnitUpgrade #\n");
  CGdAspect::Dump(out);
  GdDumpLine(out, "Player", m_player);
  GdDumpLine(out, "RunningUpgrader", m_running);
  GdDumpLine(out, "StartStep", m_startStep);
  GdDumpLine(out, "EndStep", m_endStep);
  out.Write("# \\AspectUnitUpgrade #\n");
}
