#pragma once
// Where the gatherable resources of the world lie: per cell the amounts of
// the tracked deposits (goods 1, 4 and 5), the good of the cell, whether the
// cell is mostly impassable, and for each of the three goods a smoothed
// layer that spreads the amounts into the neighbouring cells. One per game,
// owned by CAiMain, built on first use from the deposits of that moment (it
// is never stored). Deposit events reach it through the operations below.

#include <cstdint>
#include <map>

#include "ai/AiInfluenceMap.h"
#include "ai/AiSeams.h"
#include "gd/entity/GdIdAdministrationListener.h"
#include "gd/entity/GdObjectListener.h"

class CAiMain;

class CAiInfluenceMapResourceData : public CAiInfluenceMapData {
 public:
  explicit CAiInfluenceMapResourceData(const CAiGridMap& grid) : CAiInfluenceMapData(grid, 9) {}
  void Spread(float /*factor*/, uint32_t /*passes*/) override {}
};

class CAiInfluenceMapResource : public CAiInfluenceMap,
                                public CGdObjectResourceListener,
                                public CGdIdAdministrationListener {
 public:
  static constexpr uint32_t kLayerAmount = 0;
  static constexpr uint32_t kLayerGood = 1;
  static constexpr uint32_t kLayerImpassable = 2;

  // Enters the deposits of the AI's source, counts them, flags the cells of
  // which at least 8 of 16 sample points have no clearance in the running
  // game's path grid, and computes the three smoothed layers.
  CAiInfluenceMapResource(const CAiMain& main, const CAiGridMap& grid);
  // Lets go of the registry and of every deposit it listens to.
  ~CAiInfluenceMapResource() override;

  bool IsTrackedDeposit(const SAiDeposit& deposit) const;
  void Add(const SAiDeposit& deposit);
  void Remove(const SAiDeposit& deposit);
  // Deposit events.
  void OnAmountChanged(const SAiDeposit& deposit, uint16_t oldAmount, uint16_t newAmount);
  void OnMoved(const SAiDeposit& deposit, float oldX, float oldZ);

  // The game's deposit entities tell it their changes; new ones come from
  // the registry.
  void OnResourceAmountChanged(CGdObjectResource* deposit, uint16_t oldAmount, uint16_t newAmount) override;
  void OnObjectResourceDestroyed(CGdObjectResource* deposit) override;
  void OnWorldPositionChanged(CGdEntityPositioned* entity, const CGeoVector3& old) override;
  void OnEntityCreate(CGdEntity* entity) override;
  void OnAdministrationDestroyed() override;

  // Rebuilds the smoothed layer of good 1, 4 or 5 (others: nothing).
  void Recompute(uint32_t good);
  // The step of the last recomputation of the good (0 for others).
  uint32_t GetLastRecompute(uint32_t good) const;
  // The smoothed layer of good 1, 4 or 5.
  static uint32_t SmoothedLayerOf(uint32_t good);
  const std::map<uint32_t, uint32_t>& GetDepositCount() const { return m_depositCount; }

 private:
  void ComputeImpassable();
  // Listens to the game's deposit of the id, when there is one.
  void Listen(uint32_t depositId);

  const CAiMain& m_main;
  std::map<uint32_t, uint32_t> m_depositCount;
  uint32_t m_lastRecompute1 = 0;
  uint32_t m_lastRecompute4 = 0;
  uint32_t m_lastRecompute5 = 0;
};
