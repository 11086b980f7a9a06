#pragma once
// The three plant materials and the per-node data they draw with: the fade of
// the node's level (fronds and leaves discard below it; branches blend with
// it) and the wind's matrix arrays.

#include <cstdint>
#include <memory>
#include <string>

#include "dsp/DspMaterial.h"

class CDspTexture;

class CPlnMaterialDynamicData final : public CDspMaterialDynamicData {
 public:
  CPlnMaterialDynamicData() : CDspMaterialDynamicData(1, 0) {
    for (int i = 0; i < 4; ++i) slots[i] = 1.0f;
    primitiveCount = 0;
  }
  const float* Fade() const { return slots.get(); }
  void SetFade(float fade) {
    for (int i = 0; i < 4; ++i) slots[i] = fade;
  }
  // The wind's arrays, 16 floats a matrix; they live as long as the wind.
  const float* windMatrices = nullptr;
  const float* leafAngleMatrices = nullptr;
};

class CPlnBranchMaterial final : public CDspMaterial {
 public:
  static constexpr uint16_t kTypeId = kDspMtlBranch;
  // No texture for a name beginning with "blank": such branches are not drawn.
  explicit CPlnBranchMaterial(const std::string& textureName);
  ~CPlnBranchMaterial() override;
  uint32_t Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                  uint32_t passIndex) override;
  uint32_t RenderToShadowmap(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data) override;
  uint16_t GetTypeId() const override { return kTypeId; }

  CDspTexture* GetTexture() const { return m_texture.get(); }

 private:
  std::unique_ptr<CDspTexture> m_texture;
};

class CPlnFrondMaterial final : public CDspMaterial {
 public:
  static constexpr uint16_t kTypeId = kDspMtlFrond;
  explicit CPlnFrondMaterial(CDspTexture* composite);
  uint32_t Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                  uint32_t passIndex) override;
  uint32_t RenderToShadowmap(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data) override;
  uint16_t GetTypeId() const override { return kTypeId; }

  CDspTexture* GetTexture() const { return m_texture; }

 private:
  CDspTexture* m_texture;
};

class CPlnLeafMaterial final : public CDspMaterial {
 public:
  static constexpr uint16_t kTypeId = kDspMtlLeaf;
  static constexpr uint32_t kMaxBillboardEntries = 48;

  explicit CPlnLeafMaterial(CDspTexture* composite);
  uint32_t Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                  uint32_t passIndex) override;
  uint32_t RenderToShadowmap(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data) override;
  uint16_t GetTypeId() const override { return kTypeId; }

  CDspTexture* GetTexture() const { return m_texture; }
  // The tree runtime's leaf billboard table, four floats an entry; entries
  // past the material's 48 are clipped.
  void SetBillboardTable(const float* table, uint32_t floatCount);
  const float* GetBillboardTable() const { return m_billboards; }
  uint32_t GetBillboardCount() const { return m_billboardCount; }

 private:
  CDspTexture* m_texture;
  float m_billboards[4 * kMaxBillboardEntries] = {};
  uint32_t m_billboardCount = 0;
};

// A plant texture with its own linear filtering and the given address mode
// (0x501 wrap, 0x502 clamp); null when it cannot be loaded.
std::unique_ptr<CDspTexture> PlnLoadTexture(const std::string& name, uint32_t address);
