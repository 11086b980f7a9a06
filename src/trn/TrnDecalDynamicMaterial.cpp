/*
 * Carries the per-decal settings of a dynamic decal draw and decides which pixel program suits
 * them. Render first brings an old blend code up to date if asked to, then selects the program
 * from shading mode and blend code, then hands itself to the shared handler, which reads both
 * results; that order matters because the selection depends on the normalised values. The texture
 * is either borrowed or owned, and ownsTexture alone decides whether the destructor deletes it.
 */
#include "trn/TrnDecalDynamicMaterial.h"

#include "dsp/DspTexture.h"
#include "trn/TrnDecalDynamicMaterialHandler.h"

// The texture is borrowed and must outlive the material; its sampler states are left as they are.
CTrnDecalDynamicMaterial::CTrnDecalDynamicMaterial(CTrnHeightField* heightField_, CDspTexture* texture)
    : CDspMaterial(kPriorityOpaque), heightField(heightField_), decalTexture(texture) {
  priorities[0] = kPriority;
}

CTrnDecalDynamicMaterial::CTrnDecalDynamicMaterial(CTrnHeightField* heightField_, const std::string& textureFile)
    : CDspMaterial(kPriorityOpaque), heightField(heightField_), decalTexture(nullptr) {
  priorities[0] = kPriority;
  LoadTexture(textureFile);
}

// The texture is loaded anew instead of shared, as each material deletes the one it owns. The
// normalise flag is copied along with the codes, so a conversion still pending in the source
// happens in the copy at its first draw.
CTrnDecalDynamicMaterial::CTrnDecalDynamicMaterial(const CTrnDecalDynamicMaterial& s, const std::string& textureFile)
    : CDspMaterial(kPriorityOpaque),
      heightField(s.heightField),
      decalTexture(nullptr),
      blendCode(s.blendCode),
      shadingMode(s.shadingMode),
      alpha(s.alpha),
      blendParameter(s.blendParameter),
      normaliseBlendCode(s.normaliseBlendCode) {
  priorities[0] = kPriority;
  for (int i = 0; i < 4; ++i) {
    uPlane[i] = s.uPlane[i];
    vPlane[i] = s.vPlane[i];
    blockOrigin[i] = s.blockOrigin[i];
  }
  for (int i = 0; i < 3; ++i) colour[i] = s.colour[i];
  LoadTexture(textureFile);
}

CTrnDecalDynamicMaterial::~CTrnDecalDynamicMaterial() {
  if (ownsTexture) delete decalTexture;
}

// Overwrites decalTexture without releasing it, so it belongs in constructors, where the pointer
// is still null.
void CTrnDecalDynamicMaterial::LoadTexture(const std::string& textureFile) {
  std::unique_ptr<CDspTexture> texture = LoadDecalTexture(textureFile);
  // An unloadable file keeps an invalid texture, as the material always had one.
  decalTexture = texture ? texture.release() : new CDspStdTexture(textureFile, 0.0f, kTextureFlags);
  ownsTexture = true;
}

std::unique_ptr<CDspTexture> CTrnDecalDynamicMaterial::LoadDecalTexture(const std::string& textureFile) {
  auto texture = std::make_unique<CDspStdTexture>(textureFile, 0.0f, kTextureFlags);
  CDspBaseTextures* manager = CDspBaseTextures::Get();
  // On failure the unique_ptr destroys the half-made texture, and LoadTexture falls back to one
  // without these sampler settings.
  if (!manager || texture->GetHandle() == -1) return nullptr;
  // Outside the square the border's zero alpha hides the decal.
  const int32_t handle = texture->GetHandle();
  constexpr float kBorder[4] = {0.5f, 0.5f, 0.5f, 0.0f};
  manager->SetUseOwnSamplerStates(handle, true);
  manager->SetSamplerState(handle, kDspSamplerFilters, 0x603);
  manager->SetSamplerState(handle, kDspSamplerAddress, 0x503);
  manager->SetSamplerColor(handle, kDspSamplerBorderColor, kBorder);
  return texture;
}

int32_t CTrnDecalDynamicMaterial::NormaliseBlendCode() {
  // Code 3 becomes 772, then 771 with shading mode 1; code 10 becomes 779, then 780 with mode 1.
  // Results from 768 up are not shifted again, so a second call changes nothing.
  if (blendCode < 768) blendCode += 769;
  if (blendCode == 779 || blendCode == 772) {
    blendCode = blendCode == 779 ? 780 : 771;
    shadingMode = 1;
  }
  normaliseBlendCode = false;
  return 1;
}

// Only mode 1 looks at the blend code. The default material, mode 1 with code 780, gets
// kTrnDecalPsPremultiply. Modes 3 and 4 map to enumerators 6 and 5, so the mode cannot stand in
// for the enumerator.
ETrnDecalPixelShader CTrnDecalDynamicMaterial::SelectPixelShader() const {
  switch (shadingMode) {
    case 0:
      return kTrnDecalPsPlain;
    case 1:
      switch (blendCode) {
        case 770:
        case 771:
        case 773:
        case 774:
        case 783:
          return kTrnDecalPsPremultiplyFirst;
        case 776:
          return kTrnDecalPsPremultiplyAll;
        case 780:
          return kTrnDecalPsPremultiply;
        case 782:
          return kTrnDecalPsInversePremultiply;
        default:
          return kTrnDecalPsNone;
      }
    case 2:
      return kTrnDecalPsInversePremultiply;
    case 3:
      return kTrnDecalPsSingleBlue;
    case 4:
      return kTrnDecalPsSingleAlpha;
    default:
      return kTrnDecalPsNone;
  }
}

uint32_t CTrnDecalDynamicMaterial::Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData*,
                                          uint32_t) {
  if (normaliseBlendCode) NormaliseBlendCode();
  lastPixelShader = SelectPixelShader();
  // Without parameters nothing is drawn, though the code is normalised and the program chosen all
  // the same.
  return params ? CTrnDecalDynamicMaterialHandler::Instance()->Render(view, *this, *params) : 0;
}

uint32_t CTrnDecalDynamicMaterial::RenderToShadowmap(CDspView*, const SDspDrawParams*, CDspMaterialDynamicData*) {
  return 0;
}
