/*
 * Loads plant textures with their own sampler states and forwards each material's draw calls to
 * the program set of its handler singleton. Branch materials own their texture, while fronds and
 * leaves borrow the shared composite. The leaf material also hands itself to the programs and
 * keeps a copy of the billboard table.
 */
#include "pln/PlnMaterials.h"

#include <algorithm>
#include <cstring>

#include "dsp/DspTexture.h"
#include "pln/PlnHandlers.h"

namespace {

constexpr uint32_t kPlnTextureFlags = 512;
constexpr uint32_t kPlnFilterLinear = 0x603;

}  // namespace

std::unique_ptr<CDspTexture> PlnLoadTexture(const std::string& name, uint32_t address) {
  // An empty name or a missing texture manager gives null before any load is tried.
  if (name.empty() || !CDspBaseTextures::Get()) return nullptr;
  auto texture = std::make_unique<CDspStdTexture>(name, 0.0f, kPlnTextureFlags);
  if (!texture->IsValid()) return nullptr;
  CDspBaseTextures* manager = CDspBaseTextures::Get();
  manager->SetUseOwnSamplerStates(texture->GetHandle(), true);
  manager->SetSamplerState(texture->GetHandle(), kDspSamplerFilters, kPlnFilterLinear);
  manager->SetSamplerState(texture->GetHandle(), kDspSamplerAddress, address);
  return texture;
}

CPlnBranchMaterial::CPlnBranchMaterial(const std::string& textureName) : CDspMaterial(kPriorityOpaque) {
  // The resource passes a name lower-cased by PlnTextureKey, so Blank01.tga arrives as blank01 and
  // matches. A name shorter than five letters is compared as it is and never matches.
  if (textureName.compare(0, 5, "blank") != 0) m_texture = PlnLoadTexture(textureName, 0x501);
}

CPlnBranchMaterial::~CPlnBranchMaterial() = default;

uint32_t CPlnBranchMaterial::Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                                     uint32_t) {
  if (!params) return 0;
  return CPlnBranchMaterialHandler::Instance()->programs.Render(view, *params, static_cast<CPlnMaterialDynamicData*>(data), m_texture.get(), nullptr);
}

uint32_t CPlnBranchMaterial::RenderToShadowmap(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data) {
  // The shadow pass reads the view's shadow camera, so unlike Render it returns early without a
  // view.
  if (!params || !view) return 0;
  return CPlnBranchMaterialHandler::Instance()->programs.RenderToShadowmap(view->shadowCamera, *params, static_cast<CPlnMaterialDynamicData*>(data), m_texture.get(), nullptr);
}

// The composite belongs to the manager's texture list and must outlive this material.
CPlnFrondMaterial::CPlnFrondMaterial(CDspTexture* composite)
    : CDspMaterial(kPriorityAlphaTest), m_texture(composite) {}

uint32_t CPlnFrondMaterial::Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                                     uint32_t) {
  if (!params) return 0;
  return CPlnFrondMaterialHandler::Instance()->programs.Render(view, *params, static_cast<CPlnMaterialDynamicData*>(data), m_texture, nullptr);
}

uint32_t CPlnFrondMaterial::RenderToShadowmap(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data) {
  if (!params || !view) return 0;
  return CPlnFrondMaterialHandler::Instance()->programs.RenderToShadowmap(view->shadowCamera, *params, static_cast<CPlnMaterialDynamicData*>(data), m_texture, nullptr);
}

CPlnLeafMaterial::CPlnLeafMaterial(CDspTexture* composite) : CDspMaterial(kPriorityAlphaTest), m_texture(composite) {}

uint32_t CPlnLeafMaterial::Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                                     uint32_t) {
  if (!params) return 0;
  return CPlnLeafMaterialHandler::Instance()->programs.Render(view, *params, static_cast<CPlnMaterialDynamicData*>(data), m_texture, this);
}

uint32_t CPlnLeafMaterial::RenderToShadowmap(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data) {
  if (!params || !view) return 0;
  return CPlnLeafMaterialHandler::Instance()->programs.RenderToShadowmap(view->shadowCamera, *params, static_cast<CPlnMaterialDynamicData*>(data), m_texture, this);
}

void CPlnLeafMaterial::SetBillboardTable(const float* table, uint32_t floatCount) {
  // An entry is four floats and an incomplete one is dropped: 10 floats give 2 entries, 200 give
  // 50, cut to 48. A null table sets the count to 0 but leaves the old floats in place, so readers
  // must go by the count.
  m_billboardCount = table ? std::min(floatCount / 4, kMaxBillboardEntries) : 0;
  if (m_billboardCount) std::memcpy(m_billboards, table, sizeof(float) * 4 * m_billboardCount);
}
