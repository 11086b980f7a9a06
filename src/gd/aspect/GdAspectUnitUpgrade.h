#pragma once
// Researches unit upgrades for its building's owner (aspect type 27), one at
// a time: the upgrades themselves, begun or done, are the player's; the
// aspect runs the research, pauses the building's production meanwhile and
// refunds the share not done when cancelled. While a research runs it
// listens to its building, whose death cancels it. Savegames only.

#include <cstdint>
#include <vector>

#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectResearch.h"
#include "gd/entity/GdBuildingListener.h"

class CGdPlayerBase;
class CResUnitUpgrade;
struct SResCost;

class CGdAspectUnitUpgrade : public CGdAspect, public CGdBuildingListener {
 public:
  static constexpr uint8_t kVersion = 1;
  static constexpr uint32_t kTriggerFinish = 84;

  CGdAspectUnitUpgrade(CGdEntity* building, uint32_t player);
  // Savegames: u8 version 1, Player, RunningUpgrader, StartStep, EndStep;
  // another version, or a running upgrade the game data lacks, throws
  // std::runtime_error.
  CGdAspectUnitUpgrade(CGdEntity* building, CBaseStreamInputSeekable& in, uint32_t mode,
                       CGdListenerLoadSaveLoad* load);
  // A running research leaves the player's books without refund.
  ~CGdAspectUnitUpgrade() override;

  // 84: the research is done.
  int Trigger(uint32_t reason) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  void Dump(CBaseStreamTextOutput& out) override;

  // Pays and starts the research (the command has checked it); one of
  // duration 0 is done at once.
  void DoCmdBuildingUpgrade(uint32_t id);
  // The running research ends with a refund of the share not done, in tens.
  void CancelUpgrade();
  uint32_t GetRunningUpgrader() const { return m_research.running; }
  uint32_t GetPlayer() const { return m_research.player; }
  void SetPlayer(uint32_t player) { m_research.player = player; }
  uint32_t GetStartStep() const { return m_research.startStep; }
  uint32_t GetEndStep() const { return m_research.endStep; }

  void OnBuildingDying(CGdBuilding* building, uint32_t steps) override;
  void OnBuildingDestroyed(CGdBuilding* building) override;

  // The cost list of the upgrade for the player: the alternative costs when
  // it holds the upgrade's condition upgrade.
  static const std::vector<SResCost>& CostsFor(const CGdPlayerBase& player, const CResUnitUpgrade& upgrade);

 private:
  void ListenToBuilding(bool on);

  SGdResearch m_research;
};

// The game data's unit upgrade of the id, or null (ids over 65535 too).
const CResUnitUpgrade* GdFindUnitUpgrade(uint32_t id);
