#pragma once
// A texture an effect lays onto the terrain: a dynamic decal whose size,
// colour, alpha, blend code and shading a track may drive.

#include <cstdint>
#include <string>

#include "base/GeoTransform.h"
#include "fx/FxNode.h"
#include "trn/TrnDecalNodeDynamic.h"

// The decals' vector parameters: 0 the position (times the link scale), 1 a
// turn about the local Y axis only (a decal lies flat), 4 the colour.
void FxApplyDecalVector(uint32_t id, const CGeoVector3& value, CGeoTransform& pending, float linkScale,
                        float rgb[3]);

class CFxNodeDecal : public CFxNode, public CTrnDecalNodeDynamic {
 public:
  // On the context's terrain, size 1: the node's transform places and turns it.
  CFxNodeDecal(SFxContext* context, const std::string& resource, IDrwRenderScene* scene, CDrwNodeLink* link);
  // Loads the texture again by the other's resource name.
  CFxNodeDecal(const CFxNodeDecal& other, IDrwRenderScene* scene);

  CDrwNode* Clone(IDrwRenderScene* scene) const override;
  bool Update(CDspView* view) override;
  void ApplyFloat(uint32_t id, float value) override;
  void ApplyVector(uint32_t id, const CGeoVector3& value) override;
  void DescribeParameters(SFxNodeDescription& description) override;

 private:
  CGeoTransform m_pendingLocal;
};
