/*
 * Ties one building type to its CResBuildingRTS record, to the local player's plans and means, and
 * to the game controls that hold the build-house tool. Update looks for a plan first, then checks
 * requirements, buildings, upgrades and costs, and stores the verdict in m_enabled. Execute reads
 * that stored verdict, so a press acts on the result of the last Update. Whether the action is
 * selected is not stored but asked of the controls on each call.
 */
#include "gui/GUIActionBuildHouse.h"

#include "base/BaseFormat.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gui/GUIActionMain.h"
#include "gui/GUIGameControls.h"
#include "gui/GUIMouseToolBuildHouse.h"
#include "res/ResBuildingRTS.h"
#include "res/ResMain.h"
#include "rpg/RPGBuildingPlan.h"
#include "rpg/RPGData.h"
#include "rpg/RPGInventory.h"

namespace {
// The result points into the table held by CResMain, so callers must not free it. It is null
// without a CResMain instance or for a type the table lacks, and the callers below test for that.
const CResBuildingRTS* BuildingRecordOf(uint16_t type) {
  const CResMain* data = CResMain::HasInstance() ? CResMain::Instance() : nullptr;
  if (!data) return nullptr;
  const auto it = data->GetBuildingRTSTable().find(type);
  return it == data->GetBuildingRTSTable().end() ? nullptr : &it->second;
}
}  // namespace

CGUIActionBuildHouse::CGUIActionBuildHouse(CGUIActionMain* owner, uint16_t buildingType)
    : CGUIActionTechTree(owner, kGUIActionBuildHouse), m_buildingType(buildingType) {
  if (const CResBuildingRTS* record = BuildingRecordOf(buildingType)) m_title = record->GetName();
}

int CGUIActionBuildHouse::Execute() {
  if (m_enabled == 0) return 0;
  CGUIGameControls* controls = m_owner ? m_owner->GetControls() : nullptr;
  if (!controls) return 0;
  controls->ToggleBuildHouseTool(m_buildingType);
  return 1;
}

int CGUIActionBuildHouse::Update() {
  // Cleared before the early returns, so that no path leaves the lists of the previous run behind.
  m_missing.Clear();
  m_all.Clear();
  const CGdPlayerBase* local = GetLocalPlayer();
  const CGdPlayerBase* player = local ? CGdPlayerBase::GetPlayerById(local->GetId()) : nullptr;
  if (!player) return 0;
  const auto* rpg = dynamic_cast<const CRPGData*>(player->GetRPGData());
  bool planned = false;
  if (rpg) {
    for (const SRPGBuildingPlan& plan : rpg->GetInventory().GetBuildingPlans().GetBuildingPlans(player->GetFraction())) {
      planned = planned || plan.BuildingID == m_buildingType;
    }
  }
  const CResBuildingRTS* record = BuildingRecordOf(m_buildingType);
  CGUIGameControls* controls = m_owner ? m_owner->GetControls() : nullptr;
  const bool selected = IsSelected() != 0;
  if (!planned || !record) {
    // A selected action has controls, because IsSelected tests the same pointer. Without this call
    // the tool would keep the permission from the last successful refresh after the plan is gone.
    if (selected) controls->GetBuildHouseTool().SetPermitted(0);
    return 0;
  }
  // The four results are computed separately on purpose of completeness: chaining the calls with
  // && would stop at the first failure and skip the remaining checks before BuildTooltipText runs.
  const bool requirements = player->CheckRequirements(record->GetRequirements());
  const bool buildings = CheckRequiredBuildings(*player, record->GetRequirements());
  const bool upgrades = CheckRequiredUpgrades(*player, record->GetRequirements());
  const bool costs = CheckCosts(*player, record->GetCosts(), 1.0f);
  m_enabled = requirements && buildings && upgrades && costs ? 1u : 0u;
  BuildTooltipText();
  if (selected) controls->GetBuildHouseTool().SetPermitted(static_cast<int32_t>(m_enabled));
  return 1;
}

int CGUIActionBuildHouse::IsEqual(const CGUIAction& other) const {
  const auto* o = dynamic_cast<const CGUIActionBuildHouse*>(&other);
  return o && o->m_buildingType == m_buildingType;
}

// Three finished and two unfinished give " 3+2", none finished and two unfinished " 0+2", three
// finished alone " 3".
std::u16string CGUIActionBuildHouse::FormatCounts(uint32_t finished, uint32_t unfinished) {
  if (finished == 0 && unfinished == 0) return {};
  if (unfinished > 0) return FormatPositional(u" %1%+%2%", {finished, unfinished});
  return FormatPositional(u" %1%", {finished});
}

std::u16string CGUIActionBuildHouse::GetInfoText() const {
  const CGdPlayerBase* player = GetLocalPlayer();
  const CGdIdAdministration* ids = GetGdIdAdministration();
  if (!player || !ids) return {};
  uint32_t finished = 0;
  uint32_t unfinished = 0;
  for (uint32_t id : player->GetBuildingsOfType(m_buildingType)) {
    const auto* building = dynamic_cast<const CGdBuilding*>(ids->GetEntity(id));
    if (!building) continue;
    // The conditional yields one of the two counters itself, not a copy, so the increment lands in
    // the chosen one.
    ++(building->IsComplete() ? finished : unfinished);
  }
  return FormatCounts(finished, unfinished);
}

std::string CGUIActionBuildHouse::GetIconTexture() const {
  const CResBuildingRTS* record = BuildingRecordOf(m_buildingType);
  return record ? record->GetIcon() : std::string();
}

uint32_t CGUIActionBuildHouse::GetBuildTime() const {
  const CResBuildingRTS* record = BuildingRecordOf(m_buildingType);
  return record ? record->GetBuildTime() : 0;
}

int CGUIActionBuildHouse::IsSelected() const {
  const CGUIGameControls* controls = m_owner ? m_owner->GetControls() : nullptr;
  return controls && controls->IsBuildHouseToolActive() && controls->GetBuildHouseBuildingId() == m_buildingType;
}

std::u16string CGUIActionBuildHouse::GetDescription() const {
  const CResBuildingRTS* record = BuildingRecordOf(m_buildingType);
  return record ? record->GetDescription() : std::u16string();
}
