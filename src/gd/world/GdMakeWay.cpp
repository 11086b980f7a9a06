/*
 * Searches rings around the mover for a spot where another figure can stand, all within the
 * constructor; the getters only report the outcome. The rings grow outward, and the first spot to
 * pass every test ends both loops. Unless only testing, the figure is then placed there and given
 * a goto job chain to the same spot.
 */
#include "gd/world/GdMakeWay.h"

#include <cmath>
#include <memory>

#include "gd/core/GdServices.h"
#include "gd/entity/GdFigure.h"
#include "gd/job/GdJobChainGoto.h"
#include "gd/job/GdJobManager.h"
#include "gd/world/GdFreeSpot.h"
#include "gd/world/GdPathGrid.h"

namespace {
constexpr float kMakeWayTwoPi = 6.2831855f;
}  // namespace

CGdMakeWay::CGdMakeWay(CGdFigure* figure, CGdFigure* mover, const SGdPoint2& direction, bool testOnly) {
  const CGeoVector3& moverPos = mover->GetPosition();
  const SGdPoint2 centre{moverPos.x, moverPos.z};
  const IGdPathGrid* grid = GetGdPathGrid();
  const uint32_t sector = grid ? grid->GetSector({centre.x, 0.0f, centre.y}) : 0;
  const float dirLength = std::sqrt(direction.x * direction.x + direction.y * direction.y);
  const SGdPoint2 dir{direction.x / dirLength, direction.y / dirLength};
  const float radius = figure->GetCylinderRadius();

  for (int ring = 1; ring <= kRings && !m_found; ++ring) {
    const float ringRadius = radius * static_cast<float>(ring) + 0.3f;
    // The step shrinks as the rings grow, so neighbouring spots stay a similar distance apart:
    // ring 1 steps by atan(1), an eighth of a turn, ring 2 by about 26.6 degrees.
    const float step = std::atan(1.0f / static_cast<float>(ring));
    for (int k = 0; static_cast<float>(k) <= kMakeWayTwoPi / step; ++k) {
      const float angle = static_cast<float>(k) * step;
      const SGdPoint2 spot{centre.x + ringRadius * std::cos(angle), centre.y + ringRadius * std::sin(angle)};
      const CGeoVector3 spot3{spot.x, 0.0f, spot.y};
      if (grid && (grid->GetSector(spot3) != sector || grid->GetClearance(spot3) < figure->GetSizeClass())) continue;
      const float dx = spot.x - centre.x;
      const float dy = spot.y - centre.y;
      const float len = std::sqrt(dx * dx + dy * dy);
      // Behind means a negative dot product, more than 90 degrees off the heading. A zero
      // direction makes dir NaN, which fails this test for every spot, so nothing is found.
      if (!((dx / len) * dir.x + (dy / len) * dir.y < 0.0f)) continue;
      // The figure itself counts: a spot overlapping its own place is not taken.
      if (GdIsSpotTakenByFigure(spot, radius, figure->IsFlying(), mover)) continue;
      m_found = true;
      m_spot = spot;
      break;
    }
  }
  if (!m_found || testOnly) return;
  // The figure is there at once; its visual twin glides after it.
  figure->SetWorldPosition({m_spot.x, 0.0f, m_spot.y});
  figure->GetJobManager().PushJobChain(std::make_unique<CGdJobChainGoto>(
      figure, std::vector<SGdPoint2>{m_spot}, SGdRange{}, kGdGotoUndisturbed, 1, 0, 1));
}
