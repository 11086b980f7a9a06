#pragma once
// Walks a figure to a point. Only the least form so far: the order's fields
// and a chain that stands until it is asked to end; the walking itself comes
// with the goto chain and its path followers.

#include <cstdint>

#include "base/GeoVector3.h"
#include "gd/core/GdPoint2.h"
#include "gd/job/GdJobChain.h"

class CGdJobChainGoto : public CGdJobChain {
 public:
  CGdJobChainGoto(CGdFigure* figure, const SGdPoint2& target, const CGeoVector3& offset, uint32_t gotoMode,
                  uint32_t option1, uint32_t option2, uint32_t option3)
      : CGdJobChain(kGdJobChainGoto, figure),
        m_target(target),
        m_offset(offset),
        m_gotoMode(gotoMode),
        m_options{option1, option2, option3} {}

  void OnJobEnded(uint32_t result) override {
    DeleteCurrentJob();
    Finish(result);
  }

  const SGdPoint2& GetTarget() const { return m_target; }
  const CGeoVector3& GetOffset() const { return m_offset; }
  uint32_t GetGotoMode() const { return m_gotoMode; }
  uint32_t GetOption(int i) const { return m_options[i]; }

 private:
  SGdPoint2 m_target;
  CGeoVector3 m_offset;
  uint32_t m_gotoMode;
  uint32_t m_options[3];
};
