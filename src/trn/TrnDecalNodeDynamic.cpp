/*
 * Copies the terrain heights under a moving decal into its own block and queues the shared grid
 * mesh with its material. The base class works out the projection, the block and the degenerate
 * state; the update here hands the planes to the material and rereads heights only when they are
 * due or the block moved. Drawing relies on an update having run, since that is what points the
 * material at this node's heights.
 */
#include "trn/TrnDecalNodeDynamic.h"

#include <algorithm>

#include "base/GeoBox.h"
#include "base/GeoTransform.h"
#include "dsp/DspTexture.h"
#include "dsp/drw/DrwRenderList.h"
#include "geo/TrnHeightField.h"

CTrnDecalNodeDynamic::CTrnDecalNodeDynamic(CTrnHeightField* heightField, CDspTexture* texture, float size,
                                           IDrwRenderScene* context, CDrwNodeLink* link)
    : CTrnDecalDynamicBase(heightField, size, context, link), m_material(heightField, texture) {
  SetPassMask(GetPassMask() & ~kHiddenPasses);
  // The qualified name runs this class's version, which is also what a virtual call would reach
  // while the constructor is still running.
  CTrnDecalNodeDynamic::UpdateBoundingBox();
}

CTrnDecalNodeDynamic::CTrnDecalNodeDynamic(CTrnHeightField* heightField, const std::string& textureFile, float size,
                                           IDrwRenderScene* context, CDrwNodeLink* link)
    : CTrnDecalDynamicBase(heightField, size, context, link),
      m_textureFile(textureFile),
      m_material(heightField, textureFile) {
  SetPassMask(GetPassMask() & ~kHiddenPasses);
  CTrnDecalNodeDynamic::UpdateBoundingBox();
}

// Unlike the two constructors above, this one does not update: m_heights stays zero until the
// first UpdateBoundingBox.
CTrnDecalNodeDynamic::CTrnDecalNodeDynamic(const CTrnDecalNodeDynamic& source, const std::string& textureFile,
                                           IDrwRenderScene* context)
    : CTrnDecalDynamicBase(source, context), m_textureFile(textureFile), m_material(source.m_material, textureFile) {
  SetPassMask(GetPassMask() & ~kHiddenPasses);
}

CDrwNode* CTrnDecalNodeDynamic::Clone(IDrwRenderScene* context) const {
  // OwnContext() is a marker for "the scene the source is in"; other values are taken as the scene
  // itself.
  IDrwRenderScene* scene = context == OwnContext() ? GetContext() : context;
  // A stored file name tells that the material loaded its own texture, so the copy is given the
  // name and not the pointer.
  if (!m_textureFile.empty()) return new CTrnDecalNodeDynamic(*this, m_textureFile, scene);
  // Built around a texture it does not own: the copy shares it.
  auto* copy = new CTrnDecalNodeDynamic(m_heightField, m_material.decalTexture, m_size, scene, nullptr);
  CTrnDecalDynamicMaterial& m = copy->m_material;
  for (int i = 0; i < 3; ++i) m.colour[i] = m_material.colour[i];
  m.blendCode = m_material.blendCode;
  m.shadingMode = m_material.shadingMode;
  m.alpha = m_material.alpha;
  m.blendParameter = m_material.blendParameter;
  m.normaliseBlendCode = m_material.normaliseBlendCode;
  return copy;
}

int32_t CTrnDecalNodeDynamic::GetDecalTextureHandle() const {
  return m_material.decalTexture ? m_material.decalTexture->GetHandle() : -1;
}

void CTrnDecalNodeDynamic::UpdateBoundingBox() {
  CTrnDecalDynamicBase::UpdateBoundingBox();
  // Leaving before TakeHeightsDue means a degenerate decal does not use up a pending reread.
  if (m_degenerate) return;
  CopyProjection(m_material.uPlane, m_material.vPlane, m_material.blockOrigin);
  const bool due = TakeHeightsDue();
  if (!due && !BlockChanged()) return;
  if (!m_heightField) return;
  // n cells have n + 1 vertices a side, so n may be at most 15: 16 * 16 fills the 256 heights
  // exactly.
  const int32_t n = m_blockSize;
  const uint32_t width = m_heightField->GetLevelWidth(0);
  const uint32_t height = m_heightField->GetLevelHeight(0);
  const float* samples = m_heightField->GetLevel(0);
  float lowest = 3.4028235e38f, highest = -3.4028235e38f;
  int k = 0;
  for (int32_t r = 0; r <= n; ++r) {
    // Near the map's edge the rows and columns wrap to the opposite edge.
    const uint32_t row = static_cast<uint32_t>(m_blockRow + r) & (height - 1);
    for (int32_t c = 0; c <= n; ++c) {
      // Masking equals a modulo only for power-of-two sizes: at width 512, column -1 becomes 511
      // and 512 becomes 0.
      const uint32_t column = static_cast<uint32_t>(m_blockColumn + c) & (width - 1);
      const float value = samples[row * width + column];
      m_heights[k++] = value;
      lowest = std::min(lowest, value);
      highest = std::max(highest, value);
    }
  }
  m_material.heights = m_heights;
  const CGeoVector3& t = GetWorldTransform().translation;
  const float e = static_cast<float>(n) * m_heightField->GetCellSizeX() * 0.5f;
  const float f = static_cast<float>(n) * m_heightField->GetCellSizeY() * 0.5f;
  Bounds().Clear();
  Bounds().SetBox(kDrwBoundsDrawn, CGeoBox(t.x - e, lowest, t.z - f, t.x + e, highest, t.z + f));
  Bounds().SetBox(kDrwBoundsReference, CGeoBox(t.x - e, lowest, t.z - f, t.x + e, highest, t.z + f));
}

void CTrnDecalNodeDynamic::Render(CDrwRenderList& list, float farDepth) {
  if (m_degenerate || !m_sharedMesh) return;
  list.AddMesh(this, m_sharedMesh, &m_material, nullptr, farDepth, nullptr);
}
