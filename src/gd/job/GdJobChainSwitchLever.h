#pragma once
// Walks (or flies) a figure up to a lever object (chain 11) and throws it,
// as long as the group lever check still allows it on arrival.

#include <cstdint>

#include "gd/job/GdJobChainApproach.h"

class CGdJobChainSwitchLever : public CGdJobChainApproach {
 public:
  CGdJobChainSwitchLever(CGdFigure* figure, uint32_t lever);
  // After the chain record: u8 version 1, u32 Target, the listener link;
  // another version throws std::runtime_error.
  CGdJobChainSwitchLever(CGdFigure* figure, CBaseStreamInputSeekable& in, uint32_t mode,
                         CGdListenerLoadSaveLoad* load);

 private:
  void Arrive() override;
  bool FliesToTarget() const override { return true; }
};
