#pragma once
// The clock and surroundings of one effect instance, which every node of the
// instance reads when it evaluates its tracks and when its link places it.

class CDrwNode;
class CSkSkeletonPose;
class CTrnHeightField;

struct SFxContext {
  float startTime = 0.0f;
  // Equal to the start time: the effect has no time limit.
  float endTime = 0.0f;
  float time = 0.0f;
  float size = 1.0f;
  float power = 1.0f;
  // The caller's; any may be null.
  CDrwNode* sourceNode = nullptr;
  CDrwNode* destinationNode = nullptr;
  CSkSkeletonPose* sourceSkeleton = nullptr;
  CSkSkeletonPose* destinationSkeleton = nullptr;
  // The instance's own pose while it has one.
  CSkSkeletonPose* ownSkeleton = nullptr;
  // Terrain for links that keep nodes on the floor.
  CTrnHeightField* heightField = nullptr;
};
