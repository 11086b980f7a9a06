#pragma once
// The link through which every node of an effect instance hangs from its
// parent. Before composing with the child's local transform it can replace
// the parent frame: start from the effect's source, ride a bone of the
// source, destination or own skeleton, drop onto the terrain, turn towards
// the destination (reporting the distance, or stretching over it), keep only
// the parent's position and scale, or take the parent's rotation.

#include <cstdint>
#include <string>

#include "dsp/drw/DrwNodeLink.h"

class CFxNode;
class CSkSkeletonPose;

enum EFxLinkFlags : int32_t {
  kFxLinkWorld = 0x01,
  kFxLinkFloor = 0x02,
  kFxLinkSpan = 0x08,
  kFxLinkAim = 0x10,
  kFxLinkNode = 0x20,
  kFxLinkSource = 0x40,
  kFxLinkDestination = 0x80,
};

class CFxNodeLink : public CDrwNodeLink {
 public:
  // The parent must be an effect node (its context is read at every
  // computation). The three names resolve at once; a resolving own slot
  // clears every flag, since the node then simply rides on that bone.
  CFxNodeLink(CDrwNode* parent, const std::string& sourceSlot, int32_t flags, const std::string& destinationSlot,
              const std::string& ownSlot, const std::string& rawSourceSlot, const std::string& rawDestinationSlot);

  CGeoTransform& ComputeWorldTransform(CGeoTransform& world, const CGeoTransform& local) const override;

  int32_t GetFlags() const { return m_flags; }
  const std::string& GetSourceSlot() const { return m_sourceSlot; }
  const std::string& GetDestinationSlot() const { return m_destinationSlot; }
  const std::string& GetOwnSlot() const { return m_ownSlot; }
  const std::string& GetRawSourceSlot() const { return m_rawSourceSlot; }
  const std::string& GetRawDestinationSlot() const { return m_rawDestinationSlot; }
  // 0 when no lookup was made, -1 when it failed.
  int32_t GetSourceBone() const { return m_sourceBone; }
  int32_t GetDestinationBone() const { return m_destinationBone; }
  int32_t GetOwnBone() const { return m_ownBone; }
  // 1, or the distance to the destination while the link aims.
  float GetScale() const { return m_scale; }

 private:
  int32_t m_flags;
  std::string m_sourceSlot;
  std::string m_destinationSlot;
  std::string m_ownSlot;
  int32_t m_sourceBone = 0;
  mutable int32_t m_destinationBone = 0;  // 0 repeats the lookup at each computation
  int32_t m_ownBone = 0;
  mutable float m_scale = 1.0f;
  std::string m_rawSourceSlot;
  std::string m_rawDestinationSlot;
  CFxNode* m_parentEffect;
};
