#pragma once
// Takes a figure to a lootable corpse or object (chain 10) and opens its
// loot for the owning player. The first of a player's figures to arrive
// opens it and tells the player's other figures heading there not to open
// it again; a walk that fails closes the loot its player has open.

#include <cstdint>

#include "gd/job/GdJobChainApproach.h"

class CGdJobChainLoot : public CGdJobChainApproach {
 public:
  CGdJobChainLoot(CGdFigure* figure, uint32_t container);
  // After the chain record: u8 version 1, u32 Target, u32 SignalEvent and
  // the two listener links; another version throws std::runtime_error.
  CGdJobChainLoot(CGdFigure* figure, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);

  // Another looter got there first: this chain neither opens nor closes.
  void ClearSignalEvent() { m_signalEvent = 0; }
  uint32_t GetSignalEvent() const { return m_signalEvent; }

 private:
  void Arrive() override;
  void OnWalkFailed() override;
  void WriteExtra(CBaseStreamOutput& out) const override;
  void DumpExtra(CBaseStreamTextOutput& out) const override;
  bool FliesToTarget() const override { return true; }

  uint32_t m_signalEvent = 1;
};
