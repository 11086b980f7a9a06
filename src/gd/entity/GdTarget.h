#pragma once
// What an order, job, path follower or spell aims at: an entity reference and
// a ground point (x, z in metres, stored as x, y). Category 8 names a plain
// world position, category 0 nothing. The point (0, 0) stands for "no point".

#include "gd/core/GdPoint2.h"
#include "gd/entity/GdEntityRef.h"

class CBaseStreamInput;
class CBaseStreamOutput;
class CBaseStreamTextOutput;
class CGdEntity;

class CGdTarget {
 public:
  SGdEntityRef ref;
  float x = 0.0f;
  float y = 0.0f;

  CGdTarget() = default;
  // A world position (category 8) at the point.
  static CGdTarget AtPoint(const SGdPoint2& point);

  // Clears the target, then names the entity (sub-category 0) at the point.
  void InitEntity(uint32_t category, uint32_t id, float px, float py);

  // False for category 0, true for category 8; otherwise whether the
  // entity still exists with the same category and sub-category.
  bool IsValid() const;
  // The entity of the reference's id; for figures and buildings none once
  // they are no longer alive.
  CGdEntity* GetEntity() const;
  // Without refresh the stored point. With refresh: (0, 0) for an empty
  // target or one whose entity is gone; figures, objects and deposits first
  // copy their ground position into the target (a dead figure's corpse is
  // followed); buildings and world positions keep their point; any other
  // category gives (0, 0).
  SGdPoint2 GetPosition(bool refresh);
  SGdPoint2 GetPoint() const { return {x, y}; }

  // Reference (3 x u32), then x and y.
  void WriteCrc(CBaseStreamOutput& out) const;
  void Dump(CBaseStreamTextOutput& out) const;
  // The stored form inside records, the same fields as the checksum.
  void Write(CBaseStreamOutput& out) const { WriteCrc(out); }
  void Read(CBaseStreamInput& in);

  bool operator==(const CGdTarget&) const = default;
};
