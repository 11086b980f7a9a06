#pragma once
// A camera-facing textured quad of an effect, with its texture tiles, blend
// code and alpha test driven by tracks.

#include <cstdint>
#include <memory>
#include <string>

#include "dsp/drw/DrwBillboardNode.h"
#include "fx/FxNode.h"

class CDspStdTexture;

class CFxNodeBillboard : public CFxNode, public CDrwBillboardNode {
 public:
  // Texture load flags of effect billboards.
  static constexpr uint32_t kTextureFlags = 0x40000000;

  CFxNodeBillboard(SFxContext* context, const std::string& resource, IDrwRenderScene* scene, CDrwNodeLink* link);
  // Copies share the texture: each holds a reference, so a prototype deleted
  // by a cache rebuild or clear leaves its live copies drawing.
  CFxNodeBillboard(const CFxNodeBillboard& other, IDrwRenderScene* scene);
  ~CFxNodeBillboard() override;

  CDrwNode* Clone(IDrwRenderScene* scene) const override;
  bool Update(CDspView* view) override;
  void ApplyFloat(uint32_t id, float value) override;
  void ApplyVector(uint32_t id, const CGeoVector3& value) override;
  void DescribeParameters(SFxNodeDescription& description) override;

  // Sort priority 1024 for the opaque code 770, else 5120.
  void SetBlendCode(uint32_t code);
  const CDspStdTexture* GetTexture() const { return m_texture.get(); }
  long GetTextureUseCount() const { return m_texture.use_count(); }
  const CGeoTransform& GetPendingLocal() const { return m_pendingLocal; }

 private:
  void PlaceTile(float shape);

  std::shared_ptr<CDspStdTexture> m_texture;
  int32_t m_divisionU = 0;  // exponent of the column count
  int32_t m_divisionV = 0;  // exponent of the row count
  CGeoTransform m_pendingLocal;
};
