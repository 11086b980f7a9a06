/*
 * Feeds track values into a textured quad. Update passes the pending transform to FxUpdateLocal,
 * and the tracks evaluated there come back through ApplyFloat and ApplyVector by parameter id.
 * Translation goes into that transform, while rotation and scale set the quad's own angle, width
 * and height, and the remaining ids change the material or the texture tile.
 */
#include "fx/FxNodeBillboard.h"

#include <cmath>

#include "fx/FxTrack.h"
#include "base/GeoTransform.h"
#include "dsp/DspStdMaterials.h"
#include "dsp/DspTexture.h"

namespace {

constexpr float kNoOffset[2] = {0.0f, 0.0f};
constexpr float kFullTexture[2] = {1.0f, 1.0f};

int32_t Floor(float value) { return FxFloor<int32_t>(value); }

}  // namespace

CFxNodeBillboard::CFxNodeBillboard(SFxContext* context, const std::string& resource, IDrwRenderScene* scene,
                                   CDrwNodeLink* link)
    : CFxNode(context),
      CDrwBillboardNode(kNoOffset, kFullTexture, scene, link),
      m_texture(std::make_shared<CDspStdTexture>(resource, 0.0f, kTextureFlags)) {
  if (CDspBaseTextures* textures = CDspBaseTextures::Get(); textures && m_texture->GetHandle() != -1) {
    // Clamped and linear whatever the stage says.
    textures->SetUseOwnSamplerStates(m_texture->GetHandle(), true);
    textures->SetSamplerState(m_texture->GetHandle(), kDspSamplerFilters, 0x603);
    textures->SetSamplerState(m_texture->GetHandle(), kDspSamplerAddress, 0x502);
  }
  CDspTexturedMaterial& material = GetMaterial();
  // A texture the material already owns is deleted before its pointer is overwritten, or it would
  // leak. The new one is marked as not owned because the shared pointer frees it.
  if (material.block.ownsTexture) delete material.block.texture;
  material.block.texture = m_texture.get();
  material.block.ownsTexture = false;
  material.SetBlendMode(779);
  SetResourceName(resource);
}

CFxNodeBillboard::CFxNodeBillboard(const CFxNodeBillboard& other, IDrwRenderScene* scene)
    : CFxNode(other),
      CDrwBillboardNode(other, scene),
      m_texture(other.m_texture),
      m_divisionU(other.m_divisionU),
      m_divisionV(other.m_divisionV) {}

CFxNodeBillboard::~CFxNodeBillboard() = default;

CDrwNode* CFxNodeBillboard::Clone(IDrwRenderScene* scene) const {
  return new CFxNodeBillboard(*this, scene == OwnContext() ? GetContext() : scene);
}

bool CFxNodeBillboard::Update(CDspView*) {
  FxUpdateLocal(*this, *this, m_pendingLocal);
  return true;
}

void CFxNodeBillboard::SetBlendCode(uint32_t code) {
  GetMaterial().SetBlendMode(code);
}

// Tiles are numbered along a row, then down. With divisions 2 and 1 there are 4 columns and 2
// rows: shape 6 is column 2, row 1, so the offset is (0.5, 0.5) and the size (0.25, 0.5). Shape 8
// wraps to tile 0. The % 32 keeps the shift count in range.
void CFxNodeBillboard::PlaceTile(float shape) {
  const uint32_t columns = 1u << (static_cast<uint32_t>(m_divisionU) % 32u);
  const uint32_t rows = 1u << (static_cast<uint32_t>(m_divisionV) % 32u);
  const float su = 1.0f / static_cast<float>(columns);
  const float sv = 1.0f / static_cast<float>(rows);
  const auto n = static_cast<uint32_t>(FxTruncate<int64_t>(shape));
  SetTextureOffset(static_cast<float>(n % columns) * su, static_cast<float>((n / columns) % rows) * sv);
  SetTextureSize(su, sv);
}

void CFxNodeBillboard::ApplyFloat(uint32_t id, float value) {
  CDspTexturedMaterial& material = GetMaterial();
  switch (id) {
    case 5:
      material.block.factor = value;
      break;
    case 60:
      material.block.glow = value;
      break;
    case 8:
      SetBlendCode(static_cast<uint32_t>(Floor(value)));
      break;
    case 44:
      material.SetAlphaTest(value);
      break;
    case 43:
      // Inverted: a value that floors to 0 sets the lock, any other clears it.
      upLock = Floor(value) == 0 ? 1u : 0u;
      break;
    case 53:
      // Stores the exponent alone; the tile is placed again when a value of id 24 arrives.
      m_divisionU = Floor(value);
      break;
    case 54:
      m_divisionV = Floor(value);
      break;
    case 55:
      material.block.displayMode = static_cast<uint32_t>(Floor(value));
      material.block.pendingConversion = true;
      break;
    case 24:
      PlaceTile(value);
      break;
    default:
      break;
  }
}

void CFxNodeBillboard::ApplyVector(uint32_t id, const CGeoVector3& v) {
  switch (id) {
    case 0:
      // Under an aiming link a translation of 1 reaches the destination.
      FxApplyTransform(m_pendingLocal, 0, v, FxLinkScale(*this));
      break;
    case 1:
      // Just the z component counts; x and y are dropped and the pending transform gets no
      // rotation.
      angle = v.z;
      break;
    case 2:
      width = v.x;
      height = v.y;
      break;
    case 4: {
      CDspTexturedMaterial& material = GetMaterial();
      material.block.color1[0] = v.x;
      material.block.color1[1] = v.y;
      material.block.color1[2] = v.z;
      break;
    }
    default:
      break;
  }
}

void CFxNodeBillboard::DescribeParameters(SFxNodeDescription& d) {
  d.typeName = "Billboard";
  CFxNode::DescribeParameters(d);
  // These are the ids the two Apply methods handle; a new case there needs its id here to be
  // described.
  for (uint32_t id : {0u, 1u, 2u, 4u, 5u, 60u, 8u, 53u, 54u, 24u, 44u, 43u, 55u}) DescribeParameter(d.parameters, id);
}
