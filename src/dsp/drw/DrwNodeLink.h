#pragma once
// The link through which a draw node hangs below its parent; it decides how
// the child's world transform follows from its local one. The child owns its
// link.

#include <cstdint>
#include <string_view>

#include "base/GeoVector3.h"

class CDrwNode;
class CGeoTransform;
class CSkSkeletonPose;

class CDrwNodeLink {
 public:
  CDrwNodeLink(CDrwNode* parent, float x, float y, float z) : m_offset(x, y, z), m_parent(parent) {}
  virtual ~CDrwNodeLink() = default;
  CDrwNodeLink(const CDrwNodeLink&) = delete;
  CDrwNodeLink& operator=(const CDrwNodeLink&) = delete;

  // Fills `world` from the child's local transform and returns it.
  virtual CGeoTransform& ComputeWorldTransform(CGeoTransform& world, const CGeoTransform& local) const = 0;

  CDrwNode* GetParent() const { return m_parent; }
  const CGeoVector3& GetOffset() const { return m_offset; }

 protected:
  // The local transform with the offset added to its translation.
  CGeoTransform OffsetLocal(const CGeoTransform& local) const;

  CGeoVector3 m_offset;  // added to the child's local translation
  CDrwNode* m_parent;
};

// world = [R, t + offset] x parent world.
class CDrwNodeLinkDefault : public CDrwNodeLink {
 public:
  CDrwNodeLinkDefault(CDrwNode* parent, float x = 0.0f, float y = 0.0f, float z = 0.0f)
      : CDrwNodeLink(parent, x, y, z) {}
  CGeoTransform& ComputeWorldTransform(CGeoTransform& world, const CGeoTransform& local) const override;
};

// Only the position follows the parent: the child keeps its own rotation
// rows (markers and selection circles that must not tilt with the figure).
class CDrwNodeTranslationLink : public CDrwNodeLinkDefault {
 public:
  using CDrwNodeLinkDefault::CDrwNodeLinkDefault;
  CGeoTransform& ComputeWorldTransform(CGeoTransform& world, const CGeoTransform& local) const override;
};

// world = [R, t + offset] x bone world x parent world. A bone name the
// skeleton does not know gives index -1, which selects the pose's root
// matrix (entry 0 of its bone-world array).
class CDrwNodeBoneLink : public CDrwNodeLink {
 public:
  CDrwNodeBoneLink(CDrwNode* parent, const CSkSkeletonPose* pose, std::string_view boneName, float x = 0.0f,
                   float y = 0.0f, float z = 0.0f);
  CGeoTransform& ComputeWorldTransform(CGeoTransform& world, const CGeoTransform& local) const override;

  // Resolves another bone of the same skeleton by name.
  void SetBone(std::string_view boneName);
  int32_t GetBoneIndex() const { return m_bone; }
  const CSkSkeletonPose* GetPose() const { return m_pose; }

 protected:
  // The bone's world matrix as a transform, followed by the parent's world.
  CGeoTransform BoneToWorld() const;

  const CSkSkeletonPose* m_pose;
  int32_t m_bone = -1;
};

// The bone link's position with the child's own rotation rows.
class CDrwNodeTranslationBoneLink : public CDrwNodeBoneLink {
 public:
  using CDrwNodeBoneLink::CDrwNodeBoneLink;
  CGeoTransform& ComputeWorldTransform(CGeoTransform& world, const CGeoTransform& local) const override;
};
