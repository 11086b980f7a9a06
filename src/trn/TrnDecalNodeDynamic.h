#pragma once
// A dynamic terrain decal that draws itself: its material and the heights
// of its block's grid vertices, read again only when the block changes.

#include <string>

#include "trn/TrnDecalDynamicBase.h"
#include "trn/TrnDecalDynamicMaterial.h"

class CDspTexture;

class CTrnDecalNodeDynamic : public CTrnDecalDynamicBase {
 public:
  // Around a texture it does not own.
  CTrnDecalNodeDynamic(CTrnHeightField* heightField, CDspTexture* texture, float size, IDrwRenderScene* context,
                       CDrwNodeLink* link);
  // Loads and owns the named texture.
  CTrnDecalNodeDynamic(CTrnHeightField* heightField, const std::string& textureFile, float size,
                       IDrwRenderScene* context, CDrwNodeLink* link);
  // The source's settings with its own texture; not updated yet.
  CTrnDecalNodeDynamic(const CTrnDecalNodeDynamic& source, const std::string& textureFile, IDrwRenderScene* context);

  CDrwNode* Clone(IDrwRenderScene* context) const override;
  void UpdateBoundingBox() override;
  // One item: the shared grid with the material; none while degenerate.
  void Render(CDrwRenderList& list, float farDepth) override;

  CTrnDecalDynamicMaterial& GetDecalMaterial() { return m_material; }
  const CTrnDecalDynamicMaterial& GetDecalMaterial() const { return m_material; }
  const float* GetHeights() const { return m_heights; }
  // The texture file the material loaded; empty around a given texture.
  const std::string& GetTextureFile() const { return m_textureFile; }

 protected:
  int32_t GetDecalTextureHandle() const override;

 private:
  // The display core's visibility bits a decal takes no part in.
  static constexpr uint32_t kHiddenPasses = 0x1004a;

  std::string m_textureFile;
  CTrnDecalDynamicMaterial m_material;
  float m_heights[256] = {};
};
