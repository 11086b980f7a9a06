#pragma once
// The animated flags on the ground: `CVisWayPoint` marks one way point of an
// order (the visual main shows one per point of the selection's or the
// way-point tool's list). `CVisFlagNode` is what the way point and the
// rally-point banner share: the waving clip and the turn towards the camera
// about the vertical only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dsp/sk/SkSkeletonPose.h"
#include "vis/node/VisFileNode.h"

class CSkAnimation;
class CTrnHeightField;
struct SGdPoint2;

// The terrain height at a map point (x, y in metres); 0 without terrain.
float VisTerrainHeightAt(const CTrnHeightField* heights, float x, float y);

class CVisFlagNode : public CVisFileNode {
 public:
  // The mesh as a skinned node, the clip (none when it cannot be read) on
  // its pose when both exist.
  CVisFlagNode(IDrwRenderScene* context, const std::string& mesh, const std::string& clip);
  ~CVisFlagNode() override;

  // Once a visual frame: faces the camera about the vertical, and the clip
  // follows the frame timer.
  bool Update(CDspView* view) override;

  const CSkAnimation* GetClip() const { return m_clip.get(); }
  const SSkAnimNode& GetLeaf() const { return m_leaf; }

 private:
  std::unique_ptr<CSkAnimation> m_clip;
  // The pose points at it for the node's life.
  SSkAnimNode m_leaf;
};

class CVisWayPoint : public CVisFlagNode {
 public:
  static constexpr const char* kMesh = "base\\gfx\\objects\\prop\\object_prop_misc_flag_waypoint.drs";
  static constexpr const char* kClip = "base\\gfx\\objects\\prop\\object_prop_misc_flag_waypoint_animation.ska";

  // In the local player's team colour (none without a local player); ray
  // picks pass through it.
  explicit CVisWayPoint(IDrwRenderScene* context);

  // Stands at the map point on the terrain.
  void SetPosition(float x, float y);
};

// The way-point flags the visual main shows: each new list deletes the
// flags shown so far, then places one flag per point in list order.
class CVisWayPointSet {
 public:
  CVisWayPointSet() = default;
  ~CVisWayPointSet();
  CVisWayPointSet(const CVisWayPointSet&) = delete;
  CVisWayPointSet& operator=(const CVisWayPointSet&) = delete;

  void Show(IDrwRenderScene* scene, const std::vector<SGdPoint2>& points);
  void Clear();
  const std::vector<CVisWayPoint*>& GetFlags() const { return m_flags; }

 private:
  std::vector<CVisWayPoint*> m_flags;
};
