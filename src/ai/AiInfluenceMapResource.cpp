/*
 * Keeps a cell-by-cell picture of the tracked deposits in step with the running game. The
 * constructor enters the deposits known at that moment and registers with the entity registry;
 * afterwards the listener callbacks turn an entity into an SAiDeposit and hand it to Add, Remove,
 * OnAmountChanged or OnMoved. Those change just the amount and good layers. The smoothed layers
 * are derived from these two and stay as they are until Recompute runs for their good.
 */
#include "ai/AiInfluenceMapResource.h"

#include <algorithm>
#include <cmath>

#include "ai/AiActivity.h"
#include "ai/AiMain.h"
#include "base/GeoVector3.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdObjectResource.h"
#include "gd/world/GdPathGrid.h"

namespace {
constexpr const char* kTag = "CAiInfluenceMapResource::Add";

SAiDeposit Snapshot(const CGdObjectResource& d) {
  return {d.GetId(), d.GetWorldPosition().x, d.GetWorldPosition().z, d.GetGood(), d.GetResourceAmountCurrent(),
          d.GetResourceAmountFree()};
}

CGdObjectResource* DepositById(uint32_t id) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  return registry ? dynamic_cast<CGdObjectResource*>(registry->GetEntity(id)) : nullptr;
}

}  // namespace

CAiInfluenceMapResource::CAiInfluenceMapResource(const CAiMain& main, const CAiGridMap& grid)
    : CAiInfluenceMap(std::make_unique<CAiInfluenceMapResourceData>(grid)), m_main(main) {
  if (CGdIdAdministration* registry = GetGdIdAdministration()) {
    registry->AddListener(this, "CAiInfluenceMapResource::CAiInfluenceMapResource");
  }
  if (const IAiWorldSeam* source = main.GetWorldSeam()) {
    for (const SAiDeposit& deposit : source->GetDeposits()) {
      if (!IsTrackedDeposit(deposit)) continue;
      Add(deposit);
      // Deposits that Add enters later through events do not raise this tally. It stops at
      // 0xFFFFFFFF instead of wrapping to 0.
      uint32_t& count = m_depositCount[deposit.good];
      if (count != 0xFFFFFFFF) ++count;
    }
  }
  ComputeImpassable();
  // Smoothing starts from the amount layer, so it has to wait until the loop above has entered the
  // deposits.
  Recompute(1);
  Recompute(4);
  Recompute(5);
}

bool CAiInfluenceMapResource::IsTrackedDeposit(const SAiDeposit& deposit) const {
  return m_main.GetResourceKinds().count(deposit.good) != 0;
}

CAiInfluenceMapResource::~CAiInfluenceMapResource() {
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return;
  if (registry->HasListener(this)) registry->RemoveListener(this);
  // The map keeps no list of the deposits it listens to, so it goes through all of them in the
  // registry.
  CGdEntityIterator deposits(*registry, kGdCategoryObjectResource);
  while (CGdEntity* e = deposits.Next()) {
    if (auto* d = dynamic_cast<CGdObjectResource*>(e)) d->RemoveListener(static_cast<CGdObjectResourceListener*>(this));
  }
}

void CAiInfluenceMapResource::Listen(uint32_t depositId) {
  if (CGdObjectResource* d = DepositById(depositId)) {
    // OnMoved runs Add again for a deposit that is already linked, so the old link is taken out
    // before the new one goes in.
    d->RemoveListener(static_cast<CGdObjectResourceListener*>(this));
    d->AddListener(static_cast<CGdObjectResourceListener*>(this), kTag);
  }
}

void CAiInfluenceMapResource::OnResourceAmountChanged(CGdObjectResource* deposit, uint16_t oldAmount,
                                                      uint16_t newAmount) {
  if (deposit) OnAmountChanged(Snapshot(*deposit), oldAmount, newAmount);
}

void CAiInfluenceMapResource::OnObjectResourceDestroyed(CGdObjectResource* deposit) {
  if (!deposit) return;
  Remove(Snapshot(*deposit));
  deposit->RemoveListener(static_cast<CGdObjectResourceListener*>(this));
}

void CAiInfluenceMapResource::OnWorldPositionChanged(CGdEntityPositioned* entity, const CGeoVector3& old) {
  auto* deposit = dynamic_cast<CGdObjectResource*>(entity);
  if (deposit) OnMoved(Snapshot(*deposit), old.x, old.z);
}

void CAiInfluenceMapResource::OnEntityCreate(CGdEntity* entity) {
  if (auto* deposit = dynamic_cast<CGdObjectResource*>(entity)) Add(Snapshot(*deposit));
}

void CAiInfluenceMapResource::OnAdministrationDestroyed() {
  if (CGdIdAdministration* registry = GetGdIdAdministration()) registry->RemoveListener(this);
}

void CAiInfluenceMapResource::Add(const SAiDeposit& deposit) {
  if (!IsTrackedDeposit(deposit)) return;
  Listen(deposit.id);
  const SAiCell c = GetGrid().WorldToCell(deposit.x, deposit.z);
  AddValue(c, kLayerAmount, deposit.amount);
  // A cell carries one good: the first deposit sets it, and a different good arriving later raises
  // the shared amount without changing it. 0 marks a cell whose good is still open.
  if (GetValue(c, kLayerGood) == 0) SetValue(c, kLayerGood, static_cast<uint16_t>(deposit.good));
}

void CAiInfluenceMapResource::Remove(const SAiDeposit& deposit) {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  if (registry && registry->GetState() == kGdStateShuttingDown) return;
  if (!IsTrackedDeposit(deposit)) return;
  const SAiCell c = GetGrid().WorldToCell(deposit.x, deposit.z);
  SubtractValue(c, kLayerAmount, deposit.amount);
  if (GetValue(c, kLayerAmount) == 0) SetValue(c, kLayerGood, 0);
}

void CAiInfluenceMapResource::OnAmountChanged(const SAiDeposit& deposit, uint16_t oldAmount, uint16_t newAmount) {
  if (!IsTrackedDeposit(deposit)) return;
  const SAiCell c = GetGrid().WorldToCell(deposit.x, deposit.z);
  // Other deposits may share the cell, so the difference is applied to its sum: 500 with one
  // deposit going from 300 to 250 becomes 450.
  SetValue(c, kLayerAmount, static_cast<uint16_t>(GetValue(c, kLayerAmount) - oldAmount + newAmount));
}

void CAiInfluenceMapResource::OnMoved(const SAiDeposit& deposit, float oldX, float oldZ) {
  if (IsTrackedDeposit(deposit)) {
    const SAiCell c = GetGrid().WorldToCell(oldX, oldZ);
    // The snapshot already holds the new position, so the amount leaves the old cell here and Add
    // enters it at the new one. Within one cell, 500 with a deposit of 300 goes to 200 and back to
    // 500.
    SubtractValue(c, kLayerAmount, deposit.amount);
    if (GetValue(c, kLayerAmount) == 0) SetValue(c, kLayerGood, 0);
  }
  Add(deposit);
}

// Each good has two adjacent layers, the smoothed one and a companion after it: 3 and 4, 5 and 6,
// 7 and 8. 0 can mean "none" because layer 0 holds the amounts.
uint32_t CAiInfluenceMapResource::SmoothedLayerOf(uint32_t good) {
  switch (good) {
    case 1:
      return 3;
    case 4:
      return 5;
    case 5:
      return 7;
    default:
      return 0;
  }
}

uint32_t CAiInfluenceMapResource::GetLastRecompute(uint32_t good) const {
  switch (good) {
    case 1:
      return m_lastRecompute1;
    case 4:
      return m_lastRecompute4;
    case 5:
      return m_lastRecompute5;
    default:
      return 0;
  }
}

void CAiInfluenceMapResource::Recompute(uint32_t good) {
  const uint32_t s = SmoothedLayerOf(good);
  if (s == 0) return;
  (good == 1 ? m_lastRecompute1 : good == 4 ? m_lastRecompute4 : m_lastRecompute5) = AiCurrentStep();
  const CAiGridMap& grid = GetGrid();
  AiLayer& smooth = m_data->EditLayer(s);
  AiLayer& companion = m_data->EditLayer(s + 1);
  std::fill(companion.begin(), companion.end(), 0);
  const AiLayer& amount = m_data->GetLayer(kLayerAmount);
  const AiLayer& goods = m_data->GetLayer(kLayerGood);
  // The sweeps work in place, so the layer is first reset to the raw amounts; otherwise each call
  // would spread the result of the one before.
  for (size_t n = 0; n < smooth.size(); ++n) smooth[n] = goods[n] == good ? amount[n] : 0;
  const auto visit = [&](uint32_t i, uint32_t j, uint32_t ni, uint32_t nj) {
    uint16_t& v = smooth[grid.GetCellIndex(i, j)];
    // A fifth of the neighbour is added and the fraction cut: 10 beside 7 gives 11.4, stored as
    // 11, and a neighbour below 5 passes nothing on. The cast through 32 bits keeps the low 16
    // bits of a larger sum.
    const float sum = static_cast<float>(v) + 0.2f * static_cast<float>(smooth[grid.GetCellIndex(ni, nj)]);
    v = static_cast<uint16_t>(static_cast<uint32_t>(sum));
  };
  // The near edges read the second row or column; a grid one cell wide uses
  // the cell itself.
  for (int pass = 0; pass < 2; ++pass) AiSweepPass(grid, true, visit);
}

void CAiInfluenceMapResource::ComputeImpassable() {
  const IGdPathGrid* paths = GetGdPathGrid();
  if (!paths) return;
  const CAiGridMap& grid = GetGrid();
  for (uint32_t i = 0; i < grid.GetCountX(); ++i) {
    for (uint32_t j = 0; j < grid.GetCountZ(); ++j) {
      uint32_t blocked = 0;
      for (uint32_t a = 0; a < 4; ++a) {
        for (uint32_t b = 0; b < 4; ++b) {
          // The samples form a 4 by 4 raster inside the cell, for i = 2 at 2.125, 2.375, 2.625 and
          // 2.875, so none lies on a border with the next cell.
          const SAiPoint p = grid.CellToWorldF(static_cast<float>(i) + 0.125f + 0.25f * static_cast<float>(a),
                                               static_cast<float>(j) + 0.125f + 0.25f * static_cast<float>(b));
          if (paths->GetClearance(CGeoVector3(p.x, 0.0f, p.z)) == 0) ++blocked;
        }
      }
      if (blocked >= 8) SetValue({i, j}, kLayerImpassable, 1);
    }
  }
}
