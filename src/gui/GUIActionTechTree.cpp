/*
 * Checks costs, required buildings, finished upgrades and unit slots against a player and turns
 * the outcome into tooltip markup. The checks note what they looked at in m_all and what fell
 * short in m_missing, and return whether all was met. The cost, building and upgrade checks append
 * without clearing, so both lists must be cleared before a new round or entries pile up.
 * BuildTooltipText comes after the checks, since it picks the red or green of a line by comparing
 * the two lists.
 */
#include "gui/GUIActionTechTree.h"

#include "base/BaseFormat.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectBuildingUpgrade.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gui/GUILocalization.h"
#include "gd/command/GdCommandsScript.h"
#include "res/ResBuildingRTS.h"
#include "res/ResBuildingUpgrade.h"
#include "res/ResCost.h"
#include "res/ResMain.h"
#include "res/ResRequirements.h"
#include "res/ResUnitRTS.h"

namespace {

const char16_t kSectionOpen[] = u"<span style=\"text-align:left;color:#ffd9d9d9\">";

template <class T>
bool Holds(const std::vector<T>& list, const T& value) {
  for (const T& v : list) {
    if (v == value) return true;
  }
  return false;
}

// The count test comes before the lookup, so an unknown type or absent game data yields an empty
// name.
std::u16string BuildingName(uint16_t type) {
  const CResMain* data = CResMain::HasInstance() ? CResMain::Instance() : nullptr;
  return data && data->GetBuildingRTSTable().count(type) ? data->BuildingGetRTS(type).GetName() : std::u16string();
}

std::u16string UpgradeName(uint16_t id) {
  const CResMain* data = CResMain::HasInstance() ? CResMain::Instance() : nullptr;
  return data && data->GetBuildingUpgradeTable().count(id) ? data->BuildingUpgradeGet(id).GetName() : std::u16string();
}

}  // namespace

std::u16string GetGoodName(uint32_t good) {
  switch (good) {
    case 1: return GetLocalizedText("ResStone");
    case 4: return GetLocalizedText("ResSilver");
    case 5: return GetLocalizedText("ResVerdin");
    // A cost in any other good still gets its tooltip line, with an empty name before the amount.
    default: return {};
  }
}

// Goes through the whole list even after a shortfall, because the tooltip shows each cost. With
// Amount 50, factor 1.5 and 60 in stock, 75 are needed and 15 go to m_missing.
bool CGUIActionTechTree::CheckCosts(const CGdPlayerBase& player, const std::vector<SResCost>& costs, float factor) {
  bool met = true;
  for (const SResCost& cost : costs) {
    // The scaled amount is cut, not rounded: 25 at factor 1.5 needs 37.
    const uint32_t needed = static_cast<uint32_t>(static_cast<int64_t>(static_cast<float>(cost.Amount) * factor));
    const uint32_t have = player.GetGoodAmount(cost.Resource);
    if (have < needed) {
      met = false;
      m_missing.costs.push_back({cost.Resource, static_cast<uint16_t>(needed - have)});
    }
    m_all.costs.push_back({cost.Resource, static_cast<uint16_t>(needed)});
  }
  return met;
}

// The list from GetUnitTypes is read as building types here. One complete, living building of a
// type meets that entry; one still under construction does not.
bool CGUIActionTechTree::CheckRequiredBuildings(const CGdPlayerBase& player, const SResRequirements& requirements) {
  bool met = true;
  const CGdIdAdministration* ids = GetGdIdAdministration();
  for (uint16_t type : requirements.GetUnitTypes()) {
    bool found = false;
    for (uint32_t id : player.GetBuildingsOfType(type)) {
      const auto* building = dynamic_cast<const CGdBuilding*>(ids ? ids->GetEntity(id) : nullptr);
      if (building && building->IsComplete() && building->IsAlive()) {
        found = true;
        break;
      }
    }
    if (!found) {
      m_missing.buildings.push_back(type);
      met = false;
    }
    m_all.buildings.push_back(type);
  }
  return met;
}

// GetBuildingTypes supplies upgrade ids here. An upgrade counts as met when any one of the
// player's buildings has finished it, whatever that building's type.
bool CGUIActionTechTree::CheckRequiredUpgrades(const CGdPlayerBase& player, const SResRequirements& requirements) {
  bool met = true;
  const CGdIdAdministration* ids = GetGdIdAdministration();
  for (uint16_t upgrade : requirements.GetBuildingTypes()) {
    bool found = false;
    for (uint32_t id : player.GetAllBuildings()) {
      const CGdEntity* entity = ids ? ids->GetEntity(id) : nullptr;
      const auto* aspect =
          entity ? dynamic_cast<const CGdAspectBuildingUpgrade*>(entity->GetAspect(kGdAspectTypeBuildingUpgrade)) : nullptr;
      if (aspect && aspect->IsUpgradeFinished(upgrade)) {
        found = true;
        break;
      }
    }
    if (!found) {
      m_missing.upgrades.push_back(upgrade);
      met = false;
    }
    m_all.upgrades.push_back(upgrade);
  }
  return met;
}

bool CGUIActionTechTree::CheckUnitSlots(const CGdPlayerBase& player, const CResUnitRTS& unit) {
  const int32_t slots = unit.GetUnitSlots();
  int32_t count, limit, queued;
  if (IsWorkerUnit(unit.GetID())) {
    // Zero keeps the slot line out of a worker's tooltip; a shortage still lands in
    // m_missing.slots and fails the check.
    m_all.slots = 0;
    count = player.GetWorkerCount();
    limit = player.GetWorkerLimit();
    queued = player.GetWorkerCountQueue();
  } else {
    m_all.slots = static_cast<uint32_t>(slots);
    count = player.GetWarriorCount();
    limit = player.GetWarriorLimitEffective();
    queued = player.GetWarriorCountQueue();
  }
  // Queued units count as if they already existed. With 38 present, 2 queued, 3 slots asked and a
  // limit of 40, 43 exceeds 40 and 3 are missing; filling the limit exactly is allowed.
  m_missing.slots = count + slots + queued > limit ? static_cast<uint32_t>(count + queued + slots - limit) : 0u;
  return m_missing.slots == 0;
}

void CGUIActionTechTree::BuildTooltipText() {
  std::u16string text = u"<body bgcolor=\"#888888\">";
  text += BuildTitleLine();
  if (!m_all.costs.empty()) {
    text += kSectionOpen;
    for (const SGUIRequirementCost& cost : m_all.costs) {
      bool lacking = false;
      // Matched by good alone; the line shows the full amount needed, not the shortfall.
      for (const SGUIRequirementCost& m : m_missing.costs) lacking = lacking || m.good == cost.good;
      text += FormatPositional(lacking ? u"<span style=\"color:#ffffffff\">%1% </span><span style=\"color:#ffa72525\">%2%</span><br>"
                                       : u"<span style=\"color:#ffffffff\">%1% </span><span style=\"color:#ff5fa725\">%2%</span><br>",
                               {GetGoodName(cost.good), uint32_t{cost.amount}});
    }
    text += u"</span>";
  }
  const auto appendNames = [&](const std::vector<uint16_t>& all, const std::vector<uint16_t>& missing,
                               std::u16string (*name)(uint16_t)) {
    // An empty list writes no section at all, so no stray span is left in the text.
    if (all.empty()) return;
    text += kSectionOpen;
    for (uint16_t id : all) {
      text += FormatPositional(Holds(missing, id) ? u"<span style=\"color:#ffa72525\">%1%</span><br>"
                                                  : u"<span style=\"color:#ff5fa725\">%1%</span><br>",
                               {name(id)});
    }
    text += u"</span>";
  };
  appendNames(m_all.buildings, m_missing.buildings, &BuildingName);
  appendNames(m_all.upgrades, m_missing.upgrades, &UpgradeName);
  if (m_all.slots != 0) {
    text += kSectionOpen;
    text += FormatPositional(m_missing.slots != 0 ? u"<span style=\"color:#ffa72525\">%1%: %2%</span><br>"
                                                  : u"<span style=\"color:#ff5fa725\">%1%: %2%</span><br>",
                             {GetLocalizedText("ABUnitSlots"), m_all.slots});
    text += u"</span>";
  }
  // These virtual calls read the subclass's state, which therefore has to be up to date before the
  // text is built.
  text += GetTooltipHeader();
  text += GetTooltipBody();
  // Whole seconds only: 1500 shows as 1, and anything below 1000 drops the line.
  if (const uint32_t seconds = GetBuildTime() / 1000; seconds != 0) {
    text += FormatPositional(u"<span style=\"color:#ffffffff\">%1%</span><br>",
                             {FormatPositional(GetLocalizedText("BuildTTBtnBuildTime"), {seconds})});
  }
  text += FormatPositional(u"<span style=\"text-align:center;color:#ffb7b7b7\">%1%</span>", {GetDescription()});
  text += u"</body>";
  m_tooltipText = std::move(text);
}
