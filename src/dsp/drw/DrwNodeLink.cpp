/*
 * Computes a child's world transform from its local one, its link's offset and the current world
 * transform of the parent, optionally with a skeleton bone in between. Products are written child
 * first, so the left factor applies before the right one. The parent's transform is read as it
 * stands, so it has to be updated before the child's.
 */
#include "dsp/drw/DrwNodeLink.h"

#include "base/GeoTransform.h"
#include "dsp/drw/DrwNode.h"
#include "dsp/sk/SkSkeleton.h"
#include "dsp/sk/SkSkeletonPose.h"

CGeoTransform CDrwNodeLink::OffsetLocal(const CGeoTransform& local) const {
  return {local.rotation, local.translation + m_offset};
}

CGeoTransform& CDrwNodeLinkDefault::ComputeWorldTransform(CGeoTransform& world, const CGeoTransform& local) const {
  world = OffsetLocal(local) * m_parent->GetWorldTransform();
  return world;
}

CGeoTransform& CDrwNodeTranslationLink::ComputeWorldTransform(CGeoTransform& world,
                                                             const CGeoTransform& local) const {
  // The offset still goes through the parent's whole transform; only the rotation rows bypass it.
  world = {local.rotation, m_parent->GetWorldTransform().TransformPoint(local.translation + m_offset)};
  return world;
}

CDrwNodeBoneLink::CDrwNodeBoneLink(CDrwNode* parent, const CSkSkeletonPose* pose, std::string_view boneName,
                                   float x, float y, float z)
    : CDrwNodeLink(parent, x, y, z), m_pose(pose) {
  SetBone(boneName);
}

void CDrwNodeBoneLink::SetBone(std::string_view boneName) {
  // Without a pose or a skeleton the index is -1, the same as for an unknown name.
  m_bone = m_pose && m_pose->GetSkeleton() ? m_pose->GetSkeleton()->FindBone(boneName) : -1;
}

CGeoTransform CDrwNodeBoneLink::BoneToWorld() const {
  const CGeoTransform& parentWorld = m_parent->GetWorldTransform();
  // Without a pose there is no bone to follow: the parent alone.
  if (!m_pose || !m_pose->GetBoneWorld()) return parentWorld;
  // The array holds the root matrix first, so bone 4 is read from entry 5 and index -1 from entry
  // 0. Rows 0 to 2 of the matrix are the rotation and row 3 is the translation.
  const SSkBoneMatrix& m = m_pose->GetBoneWorld()[m_bone + 1];
  CGeoTransform bone;
  for (int r = 0; r < 3; ++r) bone.rotation.SetRow(r, {m.m[r][0], m.m[r][1], m.m[r][2]});
  bone.translation = {m.m[3][0], m.m[3][1], m.m[3][2]};
  return bone * parentWorld;
}

CGeoTransform& CDrwNodeBoneLink::ComputeWorldTransform(CGeoTransform& world, const CGeoTransform& local) const {
  world = OffsetLocal(local) * BoneToWorld();
  return world;
}

CGeoTransform& CDrwNodeTranslationBoneLink::ComputeWorldTransform(CGeoTransform& world,
                                                                 const CGeoTransform& local) const {
  world = {local.rotation, BoneToWorld().TransformPoint(local.translation + m_offset)};
  return world;
}
