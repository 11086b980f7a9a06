/*
 * Gives an entity a body that rays and other bodies can be tested against, with two points above
 * its foot for eyes and aiming. The base part derives both points from the body height and writes
 * them to checksum and dump, and the cylinder and mesh parts add their shape. Shapes are kept
 * relative to the owner, whose position or transform is fetched anew for a test, so nothing here
 * needs an update when the owner moves.
 */
#include "gd/aspect/GdAspectCollision.h"

#include <string>

#include "base/BaseStream.h"
#include "base/GeoTransform.h"
#include "gd/core/GdDump.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdVectorIO.h"
#include "geo/GeoOBBTree.h"


// Bodies that just meet count as touching: heights 0 to 2 and 2 to 4 pass the first test, since 2
// < 2 is false. Footpoints at y 0 and y 1.5 with radii of 0.5 do not touch even if the heights
// overlap, because 2.25 exceeds the squared reach of 1.
bool GdCylindersTouch(const SGdCylinder& a, const SGdCylinder& b) {
  if (a.footpoint.y + a.height < b.footpoint.y || b.footpoint.y + b.height < a.footpoint.y) return false;
  const CGeoVector3 d = a.footpoint - b.footpoint;
  const float reach = a.radius + b.radius;
  return !(d.z * d.z + d.y * d.y + d.x * d.x > reach * reach);
}

CGdAspectCollisionBase::CGdAspectCollisionBase(CGdEntity* owner, float height)
    : CGdAspect(owner, kGdAspectTypeCollision),
      m_eyeHeight(0.0f, height * 0.9f, 0.0f),
      m_targetPointHeight(0.0f, height * 0.6f, 0.0f) {}

void CGdAspectCollisionBase::WriteCrc(CBaseStreamOutput& out) {
  CGdAspect::WriteCrc(out);
  StreamWriteRun<float, float, float, float, float, float>(out, m_eyeHeight.x, m_eyeHeight.y, m_eyeHeight.z,
                                                           m_targetPointHeight.x, m_targetPointHeight.y,
                                                           m_targetPointHeight.z);
}

void CGdAspectCollisionBase::DumpBase(CBaseStreamTextOutput& out) {
  out.Write("# AspectCollisionBase #\n");
  GdDumpLine(out, "Crc", ComputeCrc());
  CGdAspect::Dump(out);
  GdDumpLine(out, "EyeHeight: x, y, z", GdFormatVector(m_eyeHeight));
  GdDumpLine(out, "TargetPointHeight: x, y, z", GdFormatVector(m_targetPointHeight));
  out.Write("# \\AspectCollisionBase #\n");
}

void CGdAspectCollisionBase::Dump(CBaseStreamTextOutput& out) { DumpBase(out); }

CGdAspectCollisionCylinder::CGdAspectCollisionCylinder(CGdEntity* owner, float radius, float height)
    : CGdAspectCollisionBase(owner, height) {
  // The standard size needs both values at 0; radius 0 with height 1.8 is kept as given.
  const bool standard = radius == 0.0f && height == 0.0f;
  m_cylinder.radius = standard ? 0.5f : radius;
  m_cylinder.height = standard ? 2.0f : height;
}

void CGdAspectCollisionCylinder::WriteCrc(CBaseStreamOutput& out) {
  CGdAspectCollisionBase::WriteCrc(out);
  // Height goes in before radius, unlike the struct; another order gives another checksum.
  StreamWriteRun<float, float, float, float, float>(out, m_cylinder.height, m_cylinder.radius, m_cylinder.footpoint.x,
                                                    m_cylinder.footpoint.y, m_cylinder.footpoint.z);
}

void CGdAspectCollisionCylinder::Dump(CBaseStreamTextOutput& out) {
  out.Write("# AspectCollisionCylinder #\n");
  GdDumpLine(out, "Crc", ComputeCrc());
  DumpBase(out);
  GdDumpLine(out, "Height", m_cylinder.height);
  GdDumpLine(out, "Radius", m_cylinder.radius);
  out.Write("Footpoint: x, y, z" + GdFormatVector(m_cylinder.footpoint) + "\n");
  out.Write("# \\AspectCollisionCylinder #\n");
}

void CGdAspectCollisionCylinder::IntersectRay(SGdCollisionHit& out, const CGeoVector3& /*origin*/,
                                              const CGeoVector3& /*delta*/) {
  out = SGdCollisionHit{};
}

bool CGdAspectCollisionCylinder::IntersectsCylinder(const SGdCylinder& other) const {
  // Works on a copy, so the stored footpoint stays at zero; an owner that is no positioned entity
  // is tested at the origin.
  SGdCylinder self = m_cylinder;
  if (const auto* owner = dynamic_cast<const CGdEntityPositioned*>(GetOwner())) self.footpoint = owner->GetWorldPosition();
  return GdCylindersTouch(other, self);
}

CGdAspectCollisionMesh::CGdAspectCollisionMesh(CGdEntity* owner, float height, const CGeoMesh* mesh,
                                               const CGeoOBBTree* tree)
    : CGdAspectCollisionBase(owner, height), m_mesh(mesh), m_tree(tree) {}

void CGdAspectCollisionMesh::WriteCrc(CBaseStreamOutput& out) { CGdAspect::WriteCrc(out); }

void CGdAspectCollisionMesh::Dump(CBaseStreamTextOutput& out) {
  out.Write("# AspectCollisionMesh #\n");
  DumpBase(out);
  out.Write("# \\AspectCollisionMesh #\n");
}

void CGdAspectCollisionMesh::IntersectRay(SGdCollisionHit& out, const CGeoVector3& origin, const CGeoVector3& delta) {
  // Cleared before the early return, so a caller's earlier hit does not survive a missing tree or
  // owner.
  out = SGdCollisionHit{};
  const auto* owner = dynamic_cast<const CGdEntityPositioned*>(GetOwner());
  if (!m_tree || !owner) return;
  // The query takes the transform by address, so it has to be a local that lives through the call.
  const CGeoTransform transform = owner->GetTransform();
  const CGeoSegmentHit hit = CGeoSegmentHit::FromTree(origin, delta, *m_tree, &transform);
  if (hit.hit) out = {hit.hit, hit.numerator, hit.denominator};
}
