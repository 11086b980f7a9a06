// The display main's post-effect files: loaded with the device and after
// every reset, released before every reset and at shutdown.

#include <exception>
#include <string>

#include "base/DbgLogger.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/dx9/DspPostEffect.h"
#include "dsp/DspFrameStats.h"
#include "dsp/dx9/DspShadersDX9.h"
#include "platform/MessageBox.h"
#include "platform/display/IDspDirect3D9.h"

namespace {

struct SPostEffectFile {
  const char* file;
  const char* technique;
};
// Indexed by EDspPostEffect, so the rows must stay in the order of that enumeration. Row 0 is also
// the effect whose gTime parameter is looked up.
constexpr SPostEffectFile kPostEffectFiles[kDspPostEffectCount] = {
    {"shader/dof.fx", "RenderNoLight1"},
    {"shader/DownFilter.fx", "DownSample"},
    {"shader/UpFilter.fx", "UpSample"},
    {"shader/HBlur.fx", "HorzTech"},
    {"shader/VBlur.fx", "VertTech"},
    {"shader/DOFCombine.fx", "DOFtech"},
    {"shader/BW.fx", "RenderBlackWhite"},
    {"shader/EdgeDetect.fx", "EdgeTech"},
    {"shader/EdgeDetectCombine.fx", "EdgeTechCombine"},
};

}  // namespace

// An effect gets into its slot only when its file, technique and programs are all good. Every
// other slot keeps the null and -1 that DestroyPostEffects put there.
void CDspBaseMainDX9::LoadPostEffects() {
  DestroyPostEffects();
  if (!m_device) return;
  std::string missing;
  for (uint32_t i = 0; i < kDspPostEffectCount; ++i) {
    const SPostEffectFile& row = kPostEffectFiles[i];
    std::unique_ptr<CDspPostEffect> effect;
    std::string reason;
    // A throw from the load and the two checks below all end up as a text in reason; an empty
    // reason means success.
    try {
      effect = CDspPostEffect::Load(row.file);
      if (effect->GetTechniqueByName(row.technique) < 0) {
        reason = std::string(row.file) + ": no technique \"" + row.technique + "\"";
      } else if (!effect->CreatePrograms()) {
        reason = std::string(row.file) + ": its programs could not be made";
      }
    } catch (const std::exception& e) {
      reason = e.what();
    }
    if (!reason.empty()) {
      // The game goes on without this effect: a chain that needs it is not run.
      CDbgLogger::Instance()->LogFormatted(kLogError, "Display", "Post effect not loaded: %s", reason.c_str());
      missing += "\n" + reason;
      continue;
    }
    m_postEffectTechniques[i] = effect->GetTechniqueByName(row.technique);
    if (i == 0) m_postEffectTime = effect->GetParameterByName("gTime");
    m_postEffects[i] = std::move(effect);
  }
  // The box appears once per object: DestroyPostEffects leaves the flag alone, so later resets
  // just write to the log.
  if (!missing.empty() && !m_postEffectFailureShown) {
    m_postEffectFailureShown = true;
    plat::ShowMessageBox("Post effects not loaded; the game runs without them." + missing, "Error!",
                         plat::EMessageBoxButtons::Ok, plat::EMessageBoxIcon::Warning);
  }
}

void CDspBaseMainDX9::DestroyPostEffects() {
  for (uint32_t i = 0; i < kDspPostEffectCount; ++i) {
    m_postEffects[i].reset();
    m_postEffectTechniques[i] = -1;
  }
  m_postEffectTime = -1;
}

// Null covers both an index out of range and an effect that did not load.
CDspPostEffect* CDspBaseMainDX9::GetPostEffect(EDspPostEffect effect) const {
  const auto i = static_cast<uint32_t>(effect);
  return i < kDspPostEffectCount ? m_postEffects[i].get() : nullptr;
}

int32_t CDspBaseMainDX9::GetPostEffectTechnique(EDspPostEffect effect) const {
  const auto i = static_cast<uint32_t>(effect);
  return i < kDspPostEffectCount ? m_postEffectTechniques[i] : -1;
}

bool CDspBaseMainDX9::SetPostEffectTexture(EDspPostEffect effect, int32_t textureHandle, const std::string& name) {
  CDspPostEffect* e = GetPostEffect(effect);
  return e && e->SetTexture(name, textureHandle);
}

// Draws two triangles as a strip, so the four vertices must come in zigzag order. The vertex
// declaration is made at the first call and kept by handle.
bool CDspBaseMainDX9::DrawScreenQuad(const SDspScreenVertex quad[4]) {
  CDspShadersDX9* shaders = CDspShadersDX9::Get();
  if (!m_device || !shaders) return false;
  if (m_screenQuadDeclaration < 0) {
    // Offsets 0, 16 and 20 follow from four floats of transformed position and one packed colour;
    // SDspScreenVertex must keep this layout.
    const SDspVertexElement9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0},
                                           {0, 16, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                           {0, 20, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                           kDspDeclEnd};
    if (!shaders->CreateVertexDeclaration(elements, m_screenQuadDeclaration)) {
      // Back to -1, so that the next call tries again.
      m_screenQuadDeclaration = -1;
      return false;
    }
  }
  shaders->SetVertexDeclaration(m_device, m_screenQuadDeclaration);
  if (SDspFrameStats* stats = SDspFrameStats::Get()) stats->CountDraw(2);
  // The vertices are passed straight from the caller's memory and have to stay valid during this
  // call only.
  return DspSucceeded(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(SDspScreenVertex)));
}
