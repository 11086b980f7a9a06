/*
 * Works out the frame an effect node hangs from. The constructor resolves slot names to bone
 * indices and adjusts the flags once; ComputeWorldTransform then reads the parent effect's context
 * afresh and builds a parent frame in a fixed order: starting node and bone, terrain height, then
 * one of turning, world alignment or parent rotation. The local transform is applied last. Two
 * members are mutable because this const computation records the measured scale and may repeat the
 * destination lookup.
 */
#include "fx/FxNodeLink.h"

#include <cmath>

#include "base/GeoTransform.h"
#include "dsp/drw/DrwNode.h"
#include "dsp/sk/SkSkeleton.h"
#include "dsp/sk/SkSkeletonPose.h"
#include "fx/FxContext.h"
#include "fx/FxNode.h"
#include "geo/TrnHeightField.h"

namespace {

// Gives -1 without a skeleton, the same answer as an unknown name, so callers need only test for a
// negative index.
int32_t Lookup(const CSkSkeletonPose* pose, const std::string& name) {
  return pose->GetSkeleton() ? pose->GetSkeleton()->FindBone(name) : -1;
}

// Bone i is entry i + 1 of the pose's world matrices (entry 0 the root); an
// index past the pose composes no bone.
CGeoTransform WithBone(const CGeoTransform& frame, const CSkSkeletonPose* pose, int32_t bone) {
  // An unusable bone returns the frame unchanged, so the node falls back to riding on the whole
  // object.
  if (!pose->GetBoneWorld() || bone < 0 || static_cast<uint32_t>(bone) >= pose->GetBoneCount()) return frame;
  const SSkBoneMatrix& m = pose->GetBoneWorld()[bone + 1];
  CGeoTransform b;
  for (int r = 0; r < 3; ++r) b.rotation.SetRow(r, {m.m[r][0], m.m[r][1], m.m[r][2]});
  b.translation = {m.m[3][0], m.m[3][1], m.m[3][2]};
  // frame o bone: the bone first, then the frame.
  return b * frame;
}

// Below this horizontal distance the direction to the destination is
// undefined, so the frame does not turn.
constexpr float kMinTurnDistance = 1e-6f;

}  // namespace

CFxNodeLink::CFxNodeLink(CDrwNode* parent, const std::string& sourceSlot, int32_t flags,
                         const std::string& destinationSlot, const std::string& ownSlot,
                         const std::string& rawSourceSlot, const std::string& rawDestinationSlot)
    : CDrwNodeLink(parent, 0.0f, 0.0f, 0.0f),
      m_flags(flags),
      m_sourceSlot(sourceSlot),
      m_destinationSlot(destinationSlot),
      m_ownSlot(ownSlot),
      m_rawSourceSlot(rawSourceSlot),
      m_rawDestinationSlot(rawDestinationSlot),
      m_parentEffect(dynamic_cast<CFxNode*>(parent)) {
  // With a parent that is no effect node, or one without a context, the bone indices stay 0 and
  // the flags stay as given.
  const SFxContext* c = m_parentEffect ? m_parentEffect->GetFxContext() : nullptr;
  if (!c) return;
  if (c->sourceSkeleton && !m_sourceSlot.empty()) {
    m_sourceBone = Lookup(c->sourceSkeleton, m_sourceSlot);
    // A resolved source bone switches the source flag on by itself, so the link starts from the
    // source node even if the caller did not ask for it.
    if (m_sourceBone >= 0) m_flags |= kFxLinkSource;
  }
  if (c->destinationSkeleton && !m_destinationSlot.empty()) {
    m_destinationBone = Lookup(c->destinationSkeleton, m_destinationSlot);
    if (m_destinationBone >= 0) m_flags |= kFxLinkDestination;
  }
  if (c->ownSkeleton && !m_ownSlot.empty()) {
    m_ownBone = Lookup(c->ownSkeleton, m_ownSlot);
    // This comes last on purpose: it also removes the source and destination flags that the two
    // lookups above may have just set.
    if (m_ownBone >= 0) m_flags = 0;
  }
}

CGeoTransform& CFxNodeLink::ComputeWorldTransform(CGeoTransform& world, const CGeoTransform& local) const {
  // Reset before the early return, so a distance from an earlier aiming computation does not
  // linger.
  m_scale = 1.0f;
  const CGeoTransform& parentWorld = m_parent->GetWorldTransform();
  const SFxContext* c = m_parentEffect ? m_parentEffect->GetFxContext() : nullptr;
  // Nothing replaces the parent frame here. An own slot has to be tested as well, because
  // resolving one clears the flags.
  if ((m_flags == 0 && m_ownSlot.empty()) || !c) {
    world = local * parentWorld;
    return world;
  }
  CGeoTransform p = parentWorld;
  if ((m_flags & kFxLinkSource) && c->sourceNode) {
    p = c->sourceNode->GetWorldTransform();
    if (m_sourceBone >= 0 && c->sourceSkeleton) p = WithBone(p, c->sourceSkeleton, m_sourceBone);
  } else if (m_ownBone >= 0 && c->ownSkeleton) {
    p = WithBone(p, c->ownSkeleton, m_ownBone);
  }
  // Without terrain there is nothing to stand on: the frame stays.
  if ((m_flags & kFxLinkFloor) && c->heightField) p.translation.y = c->heightField->GetHeightAtWorld(p.translation);

  if ((m_flags & (kFxLinkSpan | kFxLinkAim)) && c->destinationNode) {
    CGeoTransform t = c->destinationNode->GetWorldTransform();
    if (m_destinationBone >= 0 && c->destinationSkeleton) {
      // Index 0 is also the value of a lookup not yet made, so it is looked up again; a failure
      // stores -1, and later computations then use the destination node's plain frame.
      if (m_destinationBone == 0) m_destinationBone = Lookup(c->destinationSkeleton, m_destinationSlot);
      if (m_destinationBone >= 0) t = WithBone(t, c->destinationSkeleton, m_destinationBone);
    }
    const CGeoVector3 delta = t.translation - p.translation;
    const float horizontal = std::sqrt(delta.x * delta.x + delta.z * delta.z);
    // Straight above or below, the cross product of up and z would vanish and leave no side axis
    // to normalise.
    if (horizontal > kMinTurnDistance) {
      const CGeoVector3 z = VectorNormalize(delta);
      const CGeoVector3 x = VectorNormalize(CGeoVector3(0.0f, 1.0f, 0.0f).Cross(z));
      const CGeoVector3 y = z.Cross(x);
      p.rotation.SetRow(0, x);
      p.rotation.SetRow(1, y);
      p.rotation.SetRow(2, z);
      if (m_flags & kFxLinkAim) {
        m_scale = delta.Length();
      } else {
        // z has length 1, so the dot product is the full distance and row 2 becomes delta itself.
        // For delta (3, 0, 4), z is (0.6, 0, 0.8), the dot product is 5 and row 2 is (3, 0, 4). An
        // aiming link keeps the unit row and reports 5 through m_scale.
        p.rotation.SetRow(2, z * delta.Dot(z));
      }
    }
  } else if (m_flags & kFxLinkWorld) {
    // World-aligned axes that keep the frame's scale; the position still
    // follows the full frame.
    const float sx = p.rotation.Row(0).Length();
    const float sy = p.rotation.Row(1).Length();
    const float sz = p.rotation.Row(2).Length();
    CGeoTransform result;
    for (int r = 0; r < 3; ++r) {
      const CGeoVector3 row = local.rotation.Row(r);
      // Scales by column, so the frame's x, y and z lengths act along the world axes after the
      // local rotation.
      result.rotation.SetRow(r, {row.x * sx, row.y * sy, row.z * sz});
    }
    result.translation = p.TransformPoint(local.translation);
    world = result;
    return world;
  } else if (m_flags & kFxLinkNode) {
    // Keeps the position found so far, including a bone or terrain height, and swaps only the
    // rotation rows. A spanning, aiming or world link with its branch taken does not get here.
    p.rotation = parentWorld.rotation;
  }
  world = local * p;
  return world;
}
