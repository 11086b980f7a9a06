#pragma once
// An animated water patch an effect lays over the water or the terrain (a
// figure's splash): a water decal whose size, alpha, texture time, time
// addressing and shadow mode a track may drive.

#include <cstdint>
#include <string>

#include "base/GeoTransform.h"
#include "fx/FxNode.h"
#include "trn/TrnWaterDecal.h"

class CFxNodeWaterDecal : public CFxNode, public CTrnWaterDecalNode {
 public:
  CFxNodeWaterDecal(SFxContext* context, const std::string& resource, IDrwRenderScene* scene, CDrwNodeLink* link);
  CFxNodeWaterDecal(const CFxNodeWaterDecal& other, IDrwRenderScene* scene);

  CDrwNode* Clone(IDrwRenderScene* scene) const override;
  bool Update(CDspView* view) override;
  void ApplyFloat(uint32_t id, float value) override;
  void ApplyVector(uint32_t id, const CGeoVector3& value) override;
  void DescribeParameters(SFxNodeDescription& description) override;

 private:
  CGeoTransform m_pendingLocal;
};
