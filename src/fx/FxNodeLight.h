#pragma once
// A point light of an effect, whose colour, range, radiance and exponent
// tracks may drive.

#include <cstdint>

#include "base/GeoTransform.h"
#include "dsp/drw/DrwLightSource.h"
#include "fx/FxNode.h"

class CFxNodeLight : public CFxNode, public CDrwLightSourcePoint {
 public:
  CFxNodeLight(SFxContext* context, const SDspPointLight& light, IDrwRenderScene* scene, CDrwNodeLink* link);
  CFxNodeLight(const CFxNodeLight& other, IDrwRenderScene* scene);

  CDrwNode* Clone(IDrwRenderScene* scene) const override;
  bool Update(CDspView* view) override;
  void ApplyFloat(uint32_t id, float value) override;
  void ApplyVector(uint32_t id, const CGeoVector3& value) override;
  void DescribeParameters(SFxNodeDescription& description) override;

 private:
  CGeoTransform m_pendingLocal;
};
