#pragma once
// What the interface services keep on a visual twin beyond the overlays of
// its visual node: the selection highlight (which multiplies the twin's draw
// tint), the selection kind, a building's rally flag, and whether rays and
// volumes may pick the twin at all. Every entity visual node carries it; a
// registered node without it is still picked and collected, and these marks
// skip it.

#include <cstdint>

class IVisInterfaceTwin {
 public:
  virtual ~IVisInterfaceTwin() = default;

  // The selection kind of the interface (buildings keep theirs).
  void SetSelectionKind(uint32_t kind) { m_selectionKind = kind; }
  uint32_t GetSelectionKind() const { return m_selectionKind; }
  // The twin's visual node brightens its draw tint by the factor.
  virtual void SetHighlightFactor(float factor) { m_highlightFactor = factor; }
  float GetHighlightFactor() const { return m_highlightFactor; }
  // A building's rally flag.
  virtual void ShowRallyPoint(uint32_t /*show*/) {}
  virtual bool HasPickVolume() const { return true; }

 private:
  float m_highlightFactor = 1.0f;
  uint32_t m_selectionKind = 0;
};
