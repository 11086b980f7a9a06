/*
 * Drives the buttons for a building's own upgrades and for the unit upgrades researched there.
 * Update clears the requirement lists, resolves player and building, runs the inherited checks,
 * sets m_enabled and rebuilds the tooltip last, because the tooltip header reads flags set earlier
 * in the same call. Execute relies on the m_enabled left by Update and only sends a command; it
 * changes no upgrade state itself. The building is kept as a reference and resolved anew on each
 * use, so no pointer to it outlives a call.
 */
#include "gui/GUIActionUpgrade.h"

#include <algorithm>

#include "base/BaseFormat.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectBuildingUpgrade.h"
#include "gd/aspect/GdAspectUnitUpgrade.h"
#include "gd/core/GdGameValues.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gui/GUILocalization.h"
#include "log/LogCmdSender.h"
#include "res/ResBuildingRTS.h"
#include "res/ResBuildingUpgrade.h"
#include "res/ResMain.h"
#include "rpg/RPGBuildingPlan.h"
#include "rpg/RPGData.h"
#include "rpg/RPGInventory.h"
#include "rpg/RPGUnitUpgrade.h"

namespace {

// The same red that the requirement lines use for something missing.
const char16_t kUpgradeRedLine[] = u"<span style=\"color:#ffa72525\">%1%</span><br>";
const char16_t kUpgradeSectionOpen[] = u"<span style=\"text-align:left;color:#ffd9d9d9\">";

// Null when there is no id administration or the reference does not lead to a building; callers
// test for it.
CGdBuilding* UpgradedBuilding(const SGdEntityRef& ref) {
  const CGdIdAdministration* ids = GetGdIdAdministration();
  return ids ? dynamic_cast<CGdBuilding*>(ids->GetEntityByRef(ref)) : nullptr;
}

const CGdAspectBuildingUpgrade* BuildingUpgradesOf(const CGdBuilding& building) {
  return dynamic_cast<const CGdAspectBuildingUpgrade*>(building.GetAspect(kGdAspectTypeBuildingUpgrade));
}

const CGdAspectUnitUpgrade* UnitUpgradesOf(const CGdBuilding& building) {
  return dynamic_cast<const CGdAspectUnitUpgrade*>(building.GetAspect(kGdAspectTypeUnitUpgrade));
}

// Any upgrade, of the building or of units, in progress at the building.
bool UpgradeRunsAt(const CGdBuilding& building) {
  // A building may lack either aspect, so each is tested before its running upgrader is read; zero
  // means nothing is in progress.
  const CGdAspectBuildingUpgrade* own = BuildingUpgradesOf(building);
  const CGdAspectUnitUpgrade* units = UnitUpgradesOf(building);
  return (own && own->GetRunningUpgrader() != 0) || (units && units->GetRunningUpgrader() != 0);
}

// Looks the type up with find, so an unknown type gives null. The result points into the game
// data's own table and is not a copy.
const CResBuildingRTS* UpgradedBuildingRecord(uint16_t type) {
  const CResMain* data = CResMain::HasInstance() ? CResMain::Instance() : nullptr;
  if (!data) return nullptr;
  const auto it = data->GetBuildingRTSTable().find(type);
  return it == data->GetBuildingRTSTable().end() ? nullptr : &it->second;
}

// Null when the player's data is not a CRPGData. Update then finds no plan, which leaves the
// upgrade disabled.
const CRPGData* CampaignDataOf(const CGdPlayerBase& player) {
  return dynamic_cast<const CRPGData*>(player.GetRPGData());
}

// Without game values the counter reads as 0, which does not block the gated upgrade.
int32_t GatedUpgradeStarts() {
  const SGdGameValues* values = GetGdGameValues();
  return values ? values->buildingUpgrade65Counter : 0;
}

}  // namespace

// ---- Building upgrades -----------------------------------------------------------

CGUIActionUpgradeBuilding::CGUIActionUpgradeBuilding(CGUIActionMain* owner, uint16_t upgradeId,
                                                     const SGdEntityRef& building)
    : CGUIActionTechTree(owner, kGUIActionUpgradeBuilding), m_upgradeId(upgradeId), m_building(building) {
  if (const CResBuildingUpgrade* record = GdFindBuildingUpgrade(upgradeId)) m_title = record->GetName();
  InitIconTexture();
}

// Runs once, from the constructor, and takes the icon from the record of the building's own type.
// If the building or its record cannot be found at that moment, the icon stays empty.
void CGUIActionUpgradeBuilding::InitIconTexture() {
  const CGdBuilding* building = UpgradedBuilding(m_building);
  const CResBuildingRTS* record = building ? UpgradedBuildingRecord(building->GetTypeId()) : nullptr;
  if (!record) return;
  for (const CResBuildingUpgrade& upgrade : record->GetUpgrades()) {
    if (upgrade.GetID() == m_upgradeId) {
      m_iconTexture = upgrade.GetIcon();
      return;
    }
  }
}

bool CGUIActionUpgradeBuilding::ChecksUpgradesOnBuilding(uint16_t buildingType) {
  // A building of type 203 is thus asked for its own upgrades, while one of type 202 goes through
  // CheckRequiredUpgrades and may rely on any building of the player.
  return buildingType == 201 || buildingType == 203 || buildingType == 205 || buildingType == 211;
}

int CGUIActionUpgradeBuilding::Execute() {
  if (m_enabled == 0) return 0;
  CLogCmdSender* sender = GetCmdSender();
  // Resolved again because the building may have gone since the last Update. The result is 1 only
  // when a command was sent.
  const CGdBuilding* building = UpgradedBuilding(m_building);
  if (!sender || !building) return 0;
  sender->SendCmdBuildingUpgrade(building->GetId(), m_upgradeId);
  return 1;
}

bool CGUIActionUpgradeBuilding::CheckUpgradesOnBuilding(const CGdBuilding& building,
                                                        const SResRequirements& requirements) {
  const CGdAspectBuildingUpgrade* aspect = BuildingUpgradesOf(building);
  bool met = true;
  for (uint16_t upgrade : requirements.GetBuildingTypes()) {
    if (aspect && aspect->IsUpgradeFinished(upgrade)) break;
    m_missing.upgrades.push_back(upgrade);
    m_all.upgrades.push_back(upgrade);
    met = false;
  }
  return met;
}

int CGUIActionUpgradeBuilding::Update() {
  m_missing.Clear();
  m_all.Clear();
  const CGdPlayerBase* player = GetLocalPlayer();
  if (!player) return 0;
  const CGdBuilding* building = UpgradedBuilding(m_building);
  if (!building) return 0;
  const CResBuildingRTS* record = UpgradedBuildingRecord(building->GetTypeId());
  if (!record || record->GetUpgrades().empty()) return 0;

  // Stays false without campaign data. Only plans of the player's own fraction are searched.
  bool planned = false;
  if (const CRPGData* rpg = CampaignDataOf(*player)) {
    for (const SRPGBuildingPlan& plan : rpg->GetInventory().GetBuildingPlans().GetBuildingPlans(player->GetFraction())) {
      planned = planned || plan.UpgradeID == m_upgradeId;
    }
  }
  const CGdAspectBuildingUpgrade* aspect = BuildingUpgradesOf(*building);
  const CResBuildingUpgrade* entry = nullptr;
  for (const CResBuildingUpgrade& upgrade : record->GetUpgrades()) {
    if (upgrade.GetID() == m_upgradeId) entry = &upgrade;
  }
  // A plan counts only if this building type's record lists the upgrade too.
  m_hasPlan = planned && entry ? 1u : 0u;
  if (!entry) return 0;
  const bool busy = UpgradeRunsAt(*building);

  // Each check runs in its own statement before the results are combined. Chained with && they
  // would stop at the first failure, and the later requirements would be absent from the tooltip.
  const bool buildings = CheckRequiredBuildings(*player, entry->GetRequirements());
  const bool upgrades = ChecksUpgradesOnBuilding(building->GetTypeId())
                            ? CheckUpgradesOnBuilding(*building, entry->GetRequirements())
                            : CheckRequiredUpgrades(*player, entry->GetRequirements());
  const bool costs = CheckCosts(*player, entry->GetCosts(), 1.0f);
  const bool done = aspect && aspect->IsUpgradeFinished(m_upgradeId);
  // Once the counter is above 0, the gated upgrade is off whatever the other checks say;
  // GetTooltipHeader tests the same condition to give the reason.
  if (m_upgradeId == CGdAspectBuildingUpgrade::kGatedUpgrade && GatedUpgradeStarts() > 0) {
    m_enabled = 0;
  } else {
    m_enabled = costs && buildings && building->IsComplete() && building->IsAlive() && upgrades && !done && !busy &&
                        m_hasPlan
                    ? 1u
                    : 0u;
  }
  // Has to follow m_hasPlan and the checks, which the text depends on.
  BuildTooltipText();
  return 1;
}

// The building is not compared: actions for the same upgrade at two buildings are equal.
int CGUIActionUpgradeBuilding::IsEqual(const CGUIAction& other) const {
  const auto* o = dynamic_cast<const CGUIActionUpgradeBuilding*>(&other);
  return o && o->m_upgradeId == m_upgradeId;
}

int CGUIActionUpgradeBuilding::IsSelected() const {
  const CGdBuilding* building = UpgradedBuilding(m_building);
  const CGdAspectBuildingUpgrade* aspect = building ? BuildingUpgradesOf(*building) : nullptr;
  return aspect && aspect->IsUpgradeFinished(m_upgradeId);
}

std::u16string CGUIActionUpgradeBuilding::GetTooltipHeader() const {
  std::u16string header;
  // Also true before the first Update, as the flag starts at 0.
  if (m_hasPlan == 0) {
    header += kUpgradeSectionOpen;
    header += FormatPositional(kUpgradeRedLine, {GetLocalizedText("ABUpgUnavail")});
    header += u"</span>";
  }
  if (m_upgradeId == CGdAspectBuildingUpgrade::kGatedUpgrade && GatedUpgradeStarts() > 0) {
    const CGdBuilding* building = UpgradedBuilding(m_building);
    const CGdAspectBuildingUpgrade* aspect = building ? BuildingUpgradesOf(*building) : nullptr;
    // Picks the wording: one text if this building itself has the gated upgrade, the other if it
    // does not.
    const bool here = aspect && aspect->HasUpgrade(CGdAspectBuildingUpgrade::kGatedUpgrade);
    header += kUpgradeSectionOpen;
    header += FormatPositional(kUpgradeRedLine, {GetLocalizedText(here ? "ABOffenderSpawnTower" : "ABOffenderBuild")});
    header += u"</span>";
  }
  return header;
}

std::u16string CGUIActionUpgradeBuilding::GetDescription() const {
  const CResBuildingUpgrade* record = GdFindBuildingUpgrade(m_upgradeId);
  return record ? record->GetDescription() : std::u16string();
}

// ---- Unit upgrades ---------------------------------------------------------------

CGUIActionUpgradeUnit::CGUIActionUpgradeUnit(CGUIActionMain* owner, uint32_t upgradeId, const SGdEntityRef& building)
    : CGUIActionTechTree(owner, kGUIActionUpgradeUnit), m_building(building), m_upgradeId(upgradeId) {
  // The record is copied once here, so the later methods need no further lookup; they test m_known
  // instead.
  if (const CResUnitUpgrade* record = GdFindUnitUpgrade(upgradeId)) {
    m_record = *record;
    m_known = true;
    m_title = m_record.GetName();
  }
}

int CGUIActionUpgradeUnit::Execute() {
  if (m_enabled == 0) return 0;
  CLogCmdSender* sender = GetCmdSender();
  const CGdBuilding* building = UpgradedBuilding(m_building);
  if (!sender || !building) return 0;
  sender->SendCmdUnitUpgrade(building->GetId(), m_upgradeId);
  return 1;
}

int CGUIActionUpgradeUnit::Update() {
  m_missing.Clear();
  m_all.Clear();
  const CGdPlayerBase* player = GetLocalPlayer();
  if (!player) return 0;
  const CGdBuilding* building = UpgradedBuilding(m_building);
  if (!building || !m_known) return 0;

  // Reset first, so that a player without campaign data ends up without a plan.
  m_hasPlan = 0;
  if (const CRPGData* rpg = CampaignDataOf(*player)) {
    const CRPGUnitUpgrade::List& plans = rpg->GetInventory().GetUnitUpgrades().GetUnitUpgrades(player->GetFraction());
    m_hasPlan = std::find(plans.begin(), plans.end(), m_upgradeId) != plans.end() ? 1u : 0u;
  }
  const bool busy = UpgradeRunsAt(*building);
  const bool buildings = CheckRequiredBuildings(*player, m_record.GetRequirements());
  const bool upgrades = CheckRequiredUpgrades(*player, m_record.GetRequirements());
  // Owned covers both a running and a finished upgrade; the state tells them apart. Owned with
  // state 0 gives m_running 1 and the upgrading text, owned with any other state gives the done
  // text.
  m_owned = player->HasUnitUpgrade(m_upgradeId) ? 1u : 0u;
  m_running = m_owned && player->GetUnitUpgradeState(m_upgradeId) == 0 ? 1u : 0u;
  // The alternative costs apply once the player has this upgrade or the one named by its condition
  // id. In the first case they matter only for the tooltip, since an owned upgrade is never
  // enabled.
  const bool alternative = m_owned || player->HasUnitUpgrade(m_record.GetConditionID());
  const bool costs =
      CheckCosts(*player, alternative ? m_record.GetCostsAlternative() : m_record.GetCosts(), 1.0f);
  m_enabled = m_hasPlan && !m_owned && !m_running && !busy && buildings && upgrades && costs &&
                      building->IsComplete() && building->IsAlive()
                  ? 1u
                  : 0u;
  BuildTooltipText();
  return 1;
}

// As with building upgrades, only the upgrade id decides, not the building.
int CGUIActionUpgradeUnit::IsEqual(const CGUIAction& other) const {
  const auto* o = dynamic_cast<const CGUIActionUpgradeUnit*>(&other);
  return o && o->m_upgradeId == m_upgradeId;
}

std::string CGUIActionUpgradeUnit::GetIconTexture() const { return m_known ? m_record.GetIcon() : std::string(); }

int CGUIActionUpgradeUnit::IsSelected() const {
  // Asks the player directly instead of using m_owned and m_running, so the answer does not wait
  // for the next Update.
  const CGdPlayerBase* player = GetLocalPlayer();
  return player && player->GetUnitUpgradeState(m_upgradeId) != 0;
}

std::u16string CGUIActionUpgradeUnit::GetTooltipHeader() const {
  std::u16string header;
  // Independent of the owned line below: an owned upgrade without a plan shows both.
  if (m_hasPlan == 0) header += FormatPositional(kUpgradeRedLine, {GetLocalizedText("ABUnitUpgradeLocked")});
  if (m_owned) {
    header += FormatPositional(kUpgradeRedLine,
                               {GetLocalizedText(m_running ? "ABUnitUpgradeUpgrading" : "ABUnitUpgradeDone")});
  }
  return header;
}

std::u16string CGUIActionUpgradeUnit::GetDescription() const {
  return m_known ? m_record.GetDescription() : std::u16string();
}
