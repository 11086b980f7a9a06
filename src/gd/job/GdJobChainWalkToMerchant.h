#pragma once
// The walks that bring a figure within reach of a merchant figure (chain 16)
// or a portal object (chain 15) and then tell the owning player, whose
// interface opens the trade or the travel dialog.

#include <cstdint>

#include "gd/job/GdJobChainApproach.h"

class CGdJobChainWalkToMerchant : public CGdJobChainApproach {
 public:
  CGdJobChainWalkToMerchant(CGdFigure* figure, uint32_t merchant);
  // After the chain record: u8 version 1, u32 Target, the listener link;
  // another version throws std::runtime_error.
  CGdJobChainWalkToMerchant(CGdFigure* figure, CBaseStreamInputSeekable& in, uint32_t mode,
                            CGdListenerLoadSaveLoad* load);

 private:
  void Arrive() override;
  bool CancelsOnTargetDeath() const override { return true; }
};

class CGdJobChainWalkToPortal : public CGdJobChainApproach {
 public:
  CGdJobChainWalkToPortal(CGdFigure* figure, uint32_t portal);
  CGdJobChainWalkToPortal(CGdFigure* figure, CBaseStreamInputSeekable& in, uint32_t mode,
                          CGdListenerLoadSaveLoad* load);

 private:
  void Arrive() override;
};
