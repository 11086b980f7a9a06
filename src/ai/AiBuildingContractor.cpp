/*
 * Keeps a clan's construction counts in step with its plans and decides what may be requested
 * next. A plan is entered by OnPlanStarted, then either withdrawn by OnPlanEnded or carried on
 * through OnPlanPlaced and OnPlanDone; OnBuildingRemoved takes a lost one out again. Each event
 * changes both the tech tree entry and the totals held here, and does nothing without a matching
 * entry. The request methods check requirements, goods and recent orders against the clan's
 * blackboard and return an empty request when nothing fits.
 */
#include "ai/AiBuildingContractor.h"

#include <stdexcept>

#include "ai/AiBlackboard.h"
#include "ai/AiClan.h"
#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "gd/aspect/GdAspectBuildingUpgrade.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdIdAdministration.h"
#include "res/ResBuildingRTS.h"
#include "res/ResBuildingUpgrade.h"
#include "res/ResMain.h"

namespace {
uint32_t ContractorStep() {
  // Steps count as 0 while there is no trigger manager.
  const CGdTriggerManager* triggers = GetGdTriggerManager();
  return triggers ? triggers->GetCurrentStep() : 0;
}
}  // namespace

CAiBuildingContractor::CAiBuildingContractor(const SGdEntityRef& clan) : m_clan(clan) {}

CAiBuildingContractor::CAiBuildingContractor(const SGdEntityRef& clan, CBaseStreamInput& in, uint32_t mode,
                                             CGdListenerLoadSaveLoad* load)
    : m_clan(clan) {
  // Modes other than the savegame store nothing for this object, matching Save, so not even a
  // version byte may be read.
  if (mode != kGdModeSavegame) return;
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != 1 && version != 2) {
    throw std::runtime_error("CAiBuildingContractor::CAiBuildingContractor: wrong file version! (Version: " +
                             std::to_string(version) + ")");
  }
  m_numberOfBuildings = StreamRead<uint32_t>(in);
  m_planned = StreamRead<uint32_t>(in);
  m_constructsBuild = StreamRead<uint32_t>(in);
  // Version 1 holds the tech tree inside this block. Version 2 does not, so m_techTree stays null
  // after this constructor and the counter methods return early while it is.
  if (version == 1) m_techTree = std::make_unique<CAiTechTree>(in, mode, load);
}

CAiBuildingContractor::~CAiBuildingContractor() = default;

CAiClan* CAiBuildingContractor::GetClan() const { return AiGetClan(m_clan); }

void CAiBuildingContractor::SaveBase(CBaseStreamOutput& out) const {
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<uint32_t>(out, m_numberOfBuildings);
  StreamWrite<uint32_t>(out, m_planned);
  StreamWrite<uint32_t>(out, m_constructsBuild);
}

void CAiBuildingContractor::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* /*save*/) const {
  if (mode == kGdModeSavegame) SaveBase(out);
}

// --- counters -----------------------------------------------------------------------------

CAiTechTreeData* CAiBuildingContractor::OnPlanStarted(uint32_t id, uint32_t upgrade) {
  // Number already includes the planned item, so Number and InBuild rise together. The entry is
  // returned, or null when the tree has none.
  CAiTechTreeData* e = m_techTree ? m_techTree->GetEntry(id, upgrade) : nullptr;
  if (!e) return nullptr;
  ++e->Number;
  ++e->InBuild;
  ++m_planned;
  return e;
}

// Takes back exactly the three increments of OnPlanStarted, for a plan that comes to nothing.
void CAiBuildingContractor::OnPlanEnded(uint32_t id, uint32_t upgrade) {
  CAiTechTreeData* e = m_techTree ? m_techTree->GetEntry(id, upgrade) : nullptr;
  if (!e) return;
  AiDecrement(e->Number);
  AiDecrement(m_planned);
  AiDecrement(e->InBuild);
}

// A planned building runs like this from zero: OnPlanStarted sets Number, InBuild and m_planned to
// 1, this call raises m_constructsBuild and m_numberOfBuildings to 1, and OnPlanDone returns
// InBuild and m_planned to 0 while Number stays 1.
void CAiBuildingContractor::OnPlanPlaced(uint32_t id, uint32_t upgrade) {
  CAiTechTreeData* e = m_techTree ? m_techTree->GetEntry(id, upgrade) : nullptr;
  if (!e) return;
  ++m_constructsBuild;
  // Nothing of this kind was planned, so the item was never counted by OnPlanStarted and Number
  // has to be raised here.
  if (e->InBuild == 0) {
    ++e->Number;
    if (upgrade == 0) ++m_numberOfBuildings;
  } else if (upgrade == 1) {
    // An upgrade's plan is closed at once, whereas a building's stays open until OnPlanDone.
    AiDecrement(m_planned);
    AiDecrement(e->InBuild);
  } else {
    const CAiClan* clan = GetClan();
    if (CAiBlackboard* blackboard = clan ? clan->GetBlackboard() : nullptr) {
      // Stops at 0, since the unsigned counter would otherwise wrap to a huge value.
      blackboard->SetTryToBuild(blackboard->GetTryToBuild() >= 1 ? blackboard->GetTryToBuild() - 1 : 0);
      AiGoods costs;
      // Kind 2 selects building costs. They are booked when the building is placed, not when it is
      // planned.
      AiAddCosts(id, 2, costs);
      blackboard->AddGoodsUsedBuilding(costs);
    }
    ++m_numberOfBuildings;
  }
}

void CAiBuildingContractor::OnPlanDone(const CGdBuilding& building) {
  // Upgrade 0 means a building entry. Number is left alone, because the finished building still
  // counts.
  CAiTechTreeData* e = m_techTree ? m_techTree->GetEntry(building.GetTypeId(), 0) : nullptr;
  if (!e) return;
  AiDecrement(m_planned);
  AiDecrement(e->InBuild);
}

void CAiBuildingContractor::OnBuildingRemoved(uint32_t id, uint32_t upgrade, bool finished) {
  CAiTechTreeData* e = m_techTree ? m_techTree->GetEntry(id, upgrade) : nullptr;
  if (!e) return;
  AiDecrement(m_constructsBuild);
  if (upgrade == 0) AiDecrement(m_numberOfBuildings);
  AiDecrement(e->Number);
  const CAiClan* clan = GetClan();
  // Dropping the order mark lets CheckBuildable accept the type again without waiting for the
  // pause to run out.
  if (CAiBlackboard* blackboard = clan ? clan->GetBlackboard() : nullptr) blackboard->GetOrderedBuildings().erase(id);
  // An unfinished one is still counted in InBuild, because OnPlanDone has not run for it.
  if (!finished) AiDecrement(e->InBuild);
}

uint32_t CAiBuildingContractor::GetNumber(uint32_t id, uint32_t upgrade) const {
  // Without a tech tree the number of a default entry is returned.
  CAiTechTreeData e;
  if (m_techTree) m_techTree->GetEntryCopy(e, id, upgrade);
  return e.Number;
}

uint32_t CAiBuildingContractor::GetInBuild(uint32_t id, uint32_t upgrade) const {
  CAiTechTreeData e;
  if (m_techTree) m_techTree->GetEntryCopy(e, id, upgrade);
  return e.InBuild;
}

uint32_t CAiBuildingContractor::GetCount(uint32_t id, uint32_t upgrade) const {
  // An open plan weighs 2, since OnPlanStarted raises both numbers; after OnPlanDone it weighs 1.
  return GetNumber(id, upgrade) + GetInBuild(id, upgrade);
}

bool CAiBuildingContractor::HasEntry(uint32_t id, uint32_t upgrade) const {
  return m_techTree && m_techTree->HasEntry(id, upgrade);
}

void CAiBuildingContractor::ResetRanks() {
  if (m_techTree) m_techTree->ResetRanks();
}

CAiTechTreeData* CAiBuildingContractor::ReleaseBoost(uint32_t id, uint32_t upgrade) {
  CAiTechTreeData* e = m_techTree ? m_techTree->GetEntry(id, upgrade) : nullptr;
  // Subtracts only from a rank strictly above the bonus, so the result stays above zero; a rank
  // equal to the bonus is kept. The entry is returned whether or not it changed.
  if (e && e->Rank > CAiTechTreeData::kRankBonus) e->Rank -= CAiTechTreeData::kRankBonus;
  return e;
}

// --- requests ------------------------------------------------------------------------------

bool CAiBuildingContractor::IsCostBlocked(uint32_t id, uint32_t kind) const {
  // A good blocks only if it is marked unavailable and the clan has less than 1 of it, so any
  // remaining stock lifts the block. With no blackboard there are no marks and nothing blocks.
  CAiClan* clan = GetClan();
  CAiBlackboard* blackboard = clan ? clan->GetBlackboard() : nullptr;
  if (!blackboard) return false;
  AiGoods costs;
  AiAddCosts(id, kind, costs);
  for (const auto& [good, amount] : costs) {
    if (!blackboard->IsGoodAvailable(good) && clan->GetAvailableGood(good) < 1) return true;
  }
  return false;
}

// Returns the first obstacle in a fixed order: requirements, goods, then a recent order. It is
// more than a query, since it erases order marks that have run out.
uint32_t CAiBuildingContractor::CheckBuildable(uint32_t type) {
  CAiClan* clan = GetClan();
  // A type the game data lacks (a stored tree of other data) is never met.
  const auto& table = CResMain::Instance()->GetBuildingRTSTable();
  const auto record = table.find(static_cast<uint16_t>(type));
  // The lookup above uses the id cut to 16 bits, so the range test is needed: 65541 would
  // otherwise pass as type 5.
  if (!clan || type > 0xFFFF || record == table.end()) return kRequirementsMissing;
  if (!clan->CheckRequirements(record->second.GetRequirements())) return kRequirementsMissing;
  if (IsCostBlocked(type, 2)) return kGoodBlocked;
  if (CAiBlackboard* blackboard = clan->GetBlackboard()) {
    auto& ordered = blackboard->GetOrderedBuildings();
    const auto it = ordered.find(type);
    if (it != ordered.end()) {
      // The map holds the step at which the type was ordered. A difference equal to kOrderPause
      // already counts as over.
      if (ContractorStep() - it->second < kOrderPause) return kOrderedRecently;
      ordered.erase(it);
    }
  }
  return kBuildable;
}

SAiProductionRequest CAiBuildingContractor::RequestBuilding(uint32_t type) {
  // The tree is tested first because the calls after it rely on it, and CheckBuildable runs only
  // for an enabled type.
  if (!m_techTree || !m_techTree->IsEnabled(type, 0) || CheckBuildable(type) != kBuildable) return {};
  // The leading 2 is the building kind, the same number AiAddCosts uses. The third value is 0
  // here, where an upgrade request names the building to upgrade.
  return {2, type, 0, 1};
}

// Picks the first building in the clan's list that can take the upgrade. Neither the tech tree nor
// the order pause is consulted here.
SAiProductionRequest CAiBuildingContractor::RequestUpgrade(uint32_t upgrade) {
  CAiClan* clan = GetClan();
  if (!clan) return {};
  const uint16_t type = CResMain::Instance()->BuildingUpgradeGet(static_cast<uint16_t>(upgrade)).GetBuildingID();
  if (IsCostBlocked(upgrade, 3)) return {};
  const CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return {};
  for (const uint32_t id : clan->GetBuildingsOfType(type)) {
    const auto* building = dynamic_cast<const CGdBuilding*>(registry->GetEntity(id));
    if (!building || !building->IsAlive() || !building->IsComplete()) continue;
    const auto* aspect =
        static_cast<const CGdAspectBuildingUpgrade*>(building->GetAspectConst(kGdAspectTypeBuildingUpgrade));
    // A building busy with another upgrade is passed over, so the request goes to an idle one or
    // stays empty.
    if (!aspect || aspect->GetRunningUpgrader() != 0) continue;
    if (!aspect->HasUpgrade(upgrade) && aspect->CanUpgrade(upgrade)) return {3, upgrade, id, 1};
  }
  return {};
}

// --- checksum and dump ---------------------------------------------------------------------

void CAiBuildingContractor::WriteCrc(CBaseStreamOutput& out) const {
  // The length goes before the characters so that the name cannot run into the numbers that
  // follow.
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_name.size()));
  for (const char c : m_name) StreamWrite<uint8_t>(out, static_cast<uint8_t>(c));
  StreamWrite<uint32_t>(out, m_numberOfBuildings);
  StreamWrite<uint32_t>(out, m_planned);
  StreamWrite<uint32_t>(out, m_constructsBuild);
  for (const uint32_t v : {m_clan.category, m_clan.subCategory, m_clan.id}) StreamWrite<uint32_t>(out, v);
  // The tree adds its part only when present, so two states match only if both have one or both
  // lack it.
  if (m_techTree) m_techTree->WriteCrc(out);
}

void CAiBuildingContractor::DumpDesync(CBaseStreamTextOutput& out) const {
  CBaseChecksum32 crc;
  WriteCrc(crc);
  const auto u = [](uint32_t v) { return std::to_string(v); };
  out.Write("# CAiBuildingContractor #\n");
  out.Write("Crc: " + u(crc.GetValue()) + "\n");
  out.Write("# CAiBuildingContractor #\n");
  out.Write("Name: " + m_name + "\n");
  out.Write("Number of Buildings: " + u(m_numberOfBuildings) + "\n");
  out.Write("Planned: " + u(m_planned) + "\n");
  out.Write("Constructs build: " + u(m_constructsBuild) + "\n");
  out.Write("Clan Id: " + u(m_clan.id) + " Category: " + u(m_clan.category) + "\n");
  if (m_techTree) m_techTree->DumpDesync(out);
  out.Write("# \\CAiBuildingContractor #\n");
}
