#pragma once
// Where a figure may stand: inside the world, on walkable ground of the right
// sector with enough clearance and, when asked, clear of other figures. The
// wanted point is tried first (unless the range skips it), then points on
// rings of growing radius around it. A result of (0, 0) means none.

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "gd/core/GdPoint2.h"

class CGdFigure;

// How far two circles overlap: r1 + r2 + extra - |a - b| when positive, else 0.
float GetCircleOverlap(const SGdPoint2& a, const SGdPoint2& b, float r1, float r2, float extra);

// Whether a living figure of the same flying state, other than `ignore`,
// stands so close to `point` that a figure of `radius` there would overlap it.
bool GdIsSpotTakenByFigure(const SGdPoint2& point, float radius, bool flying, const CGdFigure* ignore);

// A figure that does not exist yet, of a unit record's size class. A step of
// 0 takes the size class's radius. `range`: x = 0 tries the centre first, any
// other x skips it; y is the largest ring radius wanted. 1 and the spot, or 0.
int FindFreeSpotForUnitType(const SGdPoint2& centre, uint32_t sector, const SGdPoint2& range, uint8_t sizeClass,
                            float step, bool flying, SGdPoint2& result, bool testFigures);
// An existing figure: its radius class, cylinder radius, sector and flying
// state; the figure itself never blocks a spot. `step` must be above 0.
int FindFreeSpotForFigure(const CGdFigure& figure, float step, const SGdPoint2& centre, const SGdPoint2& range,
                          SGdPoint2& result, bool testFigures);
// One circle of 32 points around a target at the figure's radius plus
// `distance`, figures tested.
int FindFreeSpotAroundTarget(const CGdFigure& figure, const SGdPoint2& centre, float distance, SGdPoint2& result);

// Whether no point of FindFreeSpotAroundTarget's circle around a target is
// free for the figure, standing in the path-grid sector given (that of its
// position, as FindFreeSpotAroundTarget finds it). A figure too far off to stand on the circle itself
// shares the answer with every other such figure of its size, sector and
// flying state for the rest of the step (`answers`, when given): a fighter's
// scan asks it of every enemy it could walk to, and a crowd asks it of the
// same few enemies.
class CGdRingAnswers;
bool GdIsRingAroundTargetFull(const CGdFigure& figure, uint32_t sector, uint32_t targetId, const SGdPoint2& centre,
                              float distance, CGdRingAnswers* answers);

class CGdRingAnswers {
 public:
  struct SKey {
    uint32_t target = 0;
    uint32_t sector = 0;
    float radius = 0.0f;
    uint8_t sizeClass = 0;
    bool flying = false;
    bool operator==(const SKey&) const = default;
  };
  // The answer stored in this step for the key, or null.
  const bool* Find(uint32_t step, const SKey& key);
  void Store(uint32_t step, const SKey& key, bool full);

  struct SHash {
    size_t operator()(const SKey& k) const;
  };

 private:
  uint32_t m_step = 0;
  std::unordered_map<SKey, bool, SHash> m_answers;
};
