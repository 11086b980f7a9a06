#pragma once
// The unit planner of a computer clan's construction chief: a worker when
// the clan has too few, otherwise the warrior whose share of the army lags
// most behind its weight in the faction's unit list, at a production
// building of the clan; in player-versus-player games it also resurrects the
// avatar and heroes.

#include <cstdint>
#include <map>
#include <string>

#include "ai/AiBlackboard.h"
#include "ai/AiProduction.h"

class CGdFigure;

class CAiUnitProduction : public CAiProductionBase {
 public:
  static constexpr uint8_t kVersion = 2;
  static constexpr uint32_t kQueueFull = 11;
  struct SWeight {
    uint32_t Weight = 0;
    uint32_t Count = 0;
  };

  // Reads the faction's unit list and the possible units.
  explicit CAiUnitProduction(const SGdEntityRef& clan);
  // The stored tables (versions 1 and 2; another throws std::runtime_error).
  CAiUnitProduction(const SGdEntityRef& clan, CBaseStreamInput& in, uint32_t mode);

  // The unit list of a faction: "" for none.
  static std::string UnitListFile(uint32_t faction);
  // Weights by unit of the list file; workers, id 0 and weight 0 left out.
  static std::map<uint32_t, SWeight> ReadUnitList(const std::string& path, uint32_t faction);

  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) const override;
  void OnFigureAdded(const CGdFigure& figure);
  void OnFigureRemoved(const CGdFigure& figure);
  void OnBuildingAdded(CGdBuilding& building) override;
  void OnBuildingRemoved(CGdBuilding& building) override;
  void OnUpgradeDone(uint32_t upgrade) override;
  void WriteCrc(CBaseStreamOutput& out) const override;
  // The request, then the weights, the orders and the special flag.
  void DumpDesync(CBaseStreamTextOutput& out) const override;
  void Decide() override;

  void NoteUnitOrdered(uint32_t unit) { ++m_ordered[unit]; }
  void SetSpecialQueued() { m_specialQueued = 1; }
  // The worker test: an even number of workers (odd passes only in co-op
  // with several humans) of at least max(4, 2 x the kinds of deposits).
  bool MayBuild() const;
  AiGoods GetNeededUnitGoods() const;
  // 0 enough, 1 some wanted, 2 wanted urgently.
  uint32_t WorkerDemand() const;

  const std::map<uint32_t, SWeight>& GetWeights() const { return m_weights; }
  const std::map<uint32_t, uint32_t>& GetOrdered() const { return m_ordered; }

 private:
  CAiClan* Clan() const;
  void RequestWorker(uint32_t rank);
  void Resurrect();
  float Score(uint32_t unit, float total, float weights);

  uint32_t m_specialQueued = 0;
  std::map<uint32_t, SWeight> m_weights;
  std::map<uint32_t, uint32_t> m_ordered;
};
