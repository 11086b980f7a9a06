#pragma once
// The visual twin of an ordinary figure (units, creatures, NPCs): the model
// built from the unit's game data (body mesh, further meshes and effect
// files of its locator list, animation set, sound set), a second figure hung
// on it when the attachment table names one, and its own handling of death
// (wreck and death effects) and placement (the spawn effect).

#include <cstdint>
#include <string>

#include "vis/figure/VisFigureBase.h"

class CDrwResource;
struct SResModel;

class CVisFigure : public CVisFigureBase {
 public:
  // With `place` non-zero the visual ends in step with the figure's job;
  // the worker does that itself.
  CVisFigure(IDrwRenderScene* context, CGdFigure* figure, uint32_t place);
  ~CVisFigure() override;

  void OnFigureDied(CGdFigure* figure, uint32_t alreadyDead) override;
  void OnFigurePlaced(CGdFigure* figure, uint32_t value1, uint32_t value2) override;

  // The body's node, or null without a model.
  CDrwNode* GetBodyNode() const { return m_bodyNode; }
  bool HasModel() const { return m_bodyNode != nullptr; }

 protected:
  // One locator entry below `parent`, bones looked up in `bonePose`.
  void CreatePart(const SResModel& entry, CDrwNode* parent, CSkSkeletonPose* bonePose, bool attached);
  void CreateAttachedFigure(int32_t unitId);
  void ApplyOverlayLinks();
  // A mesh node for a part (render sort bias and team colour).
  void DecoratePart(CDrwNode* node);
  std::string m_animationSetName;
  CDrwNode* m_bodyNode = nullptr;
};
