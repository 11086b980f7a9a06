#pragma once
// What a figure is doing: a chain of jobs. Only the walking chain that
// make-way placement gives a figure so far.

#include <cstdint>

#include "base/GeoVector3.h"
#include "gd/core/GdPoint2.h"

class CGdFigure;

class CGdJobChain {
 public:
  explicit CGdJobChain(CGdFigure* figure) : m_figure(figure) {}
  virtual ~CGdJobChain() = default;
  CGdFigure* GetFigure() const { return m_figure; }

 private:
  CGdFigure* m_figure;
};

// Walks the figure to a point.
class CGdJobChainGoto : public CGdJobChain {
 public:
  CGdJobChainGoto(CGdFigure* figure, const SGdPoint2& target, const CGeoVector3& offset, uint32_t gotoMode,
                  uint32_t option1, uint32_t option2, uint32_t option3)
      : CGdJobChain(figure),
        m_target(target),
        m_offset(offset),
        m_gotoMode(gotoMode),
        m_options{option1, option2, option3} {}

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
