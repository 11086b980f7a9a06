#pragma once
// Where an entity's eyes and aiming point are and how its body is shaped
// (aspect type 11): a vertical cylinder for figures and resource deposits,
// the collision mesh of the model for buildings, objects and levers. Built
// from game data by the owner's constructors every time; the saved record
// is the base record alone and is never read back.

#include <cstdint>

#include "base/GeoVector3.h"
#include "gd/aspect/GdAspect.h"

class CGeoMesh;
class CGeoOBBTree;

// What a ray found: all zero when it hit nothing.
struct SGdCollisionHit {
  uint32_t hit = 0;
  float numerator = 0.0f;
  float denominator = 0.0f;
  bool operator==(const SGdCollisionHit&) const = default;
};

// A vertical cylinder standing on its footpoint.
struct SGdCylinder {
  CGeoVector3 footpoint;
  float radius = 0.0f;
  float height = 0.0f;
};

// Two cylinders touch unless their height ranges miss each other or their
// footpoints (all three axes) lie further apart than the sum of the radii.
bool GdCylindersTouch(const SGdCylinder& a, const SGdCylinder& b);

class CGdAspectCollisionBase : public CGdAspect {
 public:
  // Eyes at 0.9 and the aiming point at 0.6 of the height.
  CGdAspectCollisionBase(CGdEntity* owner, float height);

  int Trigger(uint32_t /*reason*/) override { return 1; }
  void WriteCrc(CBaseStreamOutput& out) override;
  void Dump(CBaseStreamTextOutput& out) override;
  // The segment origin .. origin + delta against the body.
  virtual void IntersectRay(SGdCollisionHit& out, const CGeoVector3& origin, const CGeoVector3& delta) = 0;

  // Offsets from the owner's world position.
  const CGeoVector3& GetEyeHeight() const { return m_eyeHeight; }
  const CGeoVector3& GetTargetPointHeight() const { return m_targetPointHeight; }

 protected:
  void DumpBase(CBaseStreamTextOutput& out);

 private:
  CGeoVector3 m_eyeHeight;
  CGeoVector3 m_targetPointHeight;
};

class CGdAspectCollisionCylinder : public CGdAspectCollisionBase {
 public:
  // Radius 0 and height 0 give the standard cylinder of 0.5 by 2.0, with eyes
  // and aiming point at the foot.
  CGdAspectCollisionCylinder(CGdEntity* owner, float radius, float height);

  void WriteCrc(CBaseStreamOutput& out) override;
  void Dump(CBaseStreamTextOutput& out) override;
  // A cylinder never reports a ray hit.
  void IntersectRay(SGdCollisionHit& out, const CGeoVector3& origin, const CGeoVector3& delta) override;
  // The other cylinder against this one standing at the owner's world position.
  bool IntersectsCylinder(const SGdCylinder& other) const;

  float GetRadius() const { return m_cylinder.radius; }
  float GetHeight() const { return m_cylinder.height; }

 private:
  SGdCylinder m_cylinder;  // footpoint always (0, 0, 0)
};

class CGdAspectCollisionMesh : public CGdAspectCollisionBase {
 public:
  // The shapes belong to the mesh cache; either may be null.
  CGdAspectCollisionMesh(CGdEntity* owner, float height, const CGeoMesh* mesh, const CGeoOBBTree* tree);

  void WriteCrc(CBaseStreamOutput& out) override;
  void Dump(CBaseStreamTextOutput& out) override;
  // Against the box tree under the owner's transform; no hit without a tree.
  void IntersectRay(SGdCollisionHit& out, const CGeoVector3& origin, const CGeoVector3& delta) override;

  const CGeoMesh* GetMesh() const { return m_mesh; }
  const CGeoOBBTree* GetTree() const { return m_tree; }

 private:
  const CGeoMesh* m_mesh;
  const CGeoOBBTree* m_tree;
};
