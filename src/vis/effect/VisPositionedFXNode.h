#pragma once
// Effects at a world position of their own, not hung from a visual: a node
// that owns one effect instance until its end time, optionally pulsing the
// instance's power over that lifetime (script effects at a tagged entity's
// place), and a spell impact shown for the length of its effect. Both are
// roots of the scene's node tree and take part in the visual manager's
// timed sweep, so a node out of view still goes at its end and none
// outlives the visual world.

#include <cstdint>
#include <string>

#include "base/GeoBox.h"
#include "vis/base/VisFxNode.h"
// The effect size (VisFxSizeOfBox) its users share.
#include "vis/effect/VisFxNodeBase.h"
#include "vis/node/VisNodeBase.h"

class CDrwNode;
class CFxNodeMaster;
class CGeoVector3;
template <class TItem>
class CTrnQuadTreeT;

class CVisPositionedFXNode : public CVisNodeBase, public CVisFxNode {
 public:
  // Duration 0 keeps the effect's own time window (none: the node goes on
  // its first update); with pulse the power follows a half sine over the
  // lifetime.
  CVisPositionedFXNode(IDrwRenderScene* scene, const std::string& file, const CGeoBox& box,
                       const CGeoVector3& position, float duration, int32_t pulse);
  ~CVisPositionedFXNode() override;

  // The local box moved to the node's position.
  void UpdateBoundingBox() override;
  // Past the end time the node deletes itself (with its effect): false.
  bool Update(CDspView* view) override;

  CFxNodeMaster* GetEffect() const { return m_effect; }
  double GetEnd() const { return m_end; }
  double GetStartTime() const override { return m_created; }
  double GetEndTime() const override { return m_end; }
  bool IsEndless() const override { return false; }

 private:
  int32_t m_pulse;
  double m_created;
  double m_lastTime;
  double m_end = 0.0;
  CGeoBox m_box;
  // The pulse's phase runs from 0 to pi at `m_phaseSpeed` a second.
  float m_phase = 0.0f;
  float m_phaseTarget = 3.14159265f;
  float m_phaseSpeed = 0.0f;
  CFxNodeMaster* m_effect = nullptr;
  // The scene's node tree that offers the node to the frame, when in a scene.
  CTrnQuadTreeT<CDrwNode>* m_tree = nullptr;
};

class CVisImpactFXNode : public CVisNodeBase, public CVisFxNode {
 public:
  CVisImpactFXNode(IDrwRenderScene* scene, const std::string& file, const CGeoBox& box, const CGeoVector3& position);
  ~CVisImpactFXNode() override;

  void UpdateBoundingBox() override;
  bool Update(CDspView* view) override;

  CFxNodeMaster* GetEffect() const { return m_effect; }
  float GetEnd() const { return m_end; }
  double GetStartTime() const override { return m_created; }
  double GetEndTime() const override { return m_end; }
  bool IsEndless() const override { return false; }

 private:
  CGeoBox m_box;
  float m_end = 0.0f;
  double m_created;
  CFxNodeMaster* m_effect = nullptr;
  CTrnQuadTreeT<CDrwNode>* m_tree = nullptr;
};
