#include "ui/UIDspDisplayServices.h"

#include <algorithm>
#include <cstring>

#include "dsp/DspBaseMain.h"
#include "dsp/DspRenderState.h"
#include "dsp/DspStdMaterials.h"
#include "dsp/DspTexture.h"
#include "platform/display/DspPixelFormat.h"

CUIDspDisplayServices::CUIDspDisplayServices(CDspBaseMain& main, IUIDisplayServices* materials,
                                             CDspBaseTextures* textures)
    : m_main(main), m_materials(materials), m_textures(textures) {}

CDspBaseTextures* CUIDspDisplayServices::Textures() const {
  return m_textures ? m_textures : CDspBaseTextures::Get();
}

UITextureHandle CUIDspDisplayServices::LoadTexture(const std::string& name, float /*cacheTime*/) {
  CDspBaseTextures* t = Textures();
  // Interface images are copied into atlases: one level in system memory,
  // never reduced by the detail setting.
  return t ? FromDsp(t->LoadTexture(name, kDspTexSystemMemory | kDspTexSingleLevel, 256.0f)) : 0;
}

void CUIDspDisplayServices::ReleaseTexture(UITextureHandle texture) {
  if (CDspBaseTextures* t = Textures(); t && texture) t->ReleaseTexture(ToDsp(texture));
}

SUITextureInfo CUIDspDisplayServices::GetTextureInfo(UITextureHandle texture) {
  SUITextureInfo out;
  SDspTextureInfo info;
  if (CDspBaseTextures* t = Textures(); t && texture && t->GetTextureInfo(ToDsp(texture), info)) {
    out.width = info.width;
    out.height = info.height;
    out.format = info.actualFormat ? info.actualFormat : info.requestedFormat;
  }
  return out;
}

void CUIDspDisplayServices::SetSearchPath(const std::string& folder, int32_t index) {
  CDspBaseTextures* t = Textures();
  if (!t) return;
  // The toolkit names folders without the separator that the texture manager
  // puts straight before the file name.
  std::string path = folder;
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  t->SetSearchPath(path, static_cast<uint32_t>(index));
}

void CUIDspDisplayServices::SetTextureOption(UITextureHandle texture, uint32_t value) {
  // Option 1: the texture samples with its own states, not the material's.
  if (CDspBaseTextures* t = Textures(); t && texture) t->SetUseOwnSamplerStates(ToDsp(texture), value != 0);
}

void CUIDspDisplayServices::SetSamplerState(UITextureHandle texture, uint32_t kind, uint32_t code) {
  if (CDspBaseTextures* t = Textures(); t && texture) t->SetSamplerState(ToDsp(texture), kind, code);
}

void CUIDspDisplayServices::SetSamplerStateFloat(UITextureHandle texture, uint32_t kind, float value) {
  if (CDspBaseTextures* t = Textures(); t && texture) t->SetSamplerFloat(ToDsp(texture), kind, value);
}

UITextureHandle CUIDspDisplayServices::CreateDynamicTexture(uint32_t width, uint32_t height, uint32_t format) {
  CDspBaseTextures* t = Textures();
  return t ? FromDsp(t->CreateTexture(format, width, height, kDspTexDynamic | kDspTexSingleLevel, kDspTexture2D))
           : 0;
}

void CUIDspDisplayServices::CopyTexture(UITextureHandle source, UITextureHandle target, uint32_t column,
                                        uint32_t row) {
  CDspBaseTextures* t = Textures();
  SDspTextureInfo s, d;
  if (!t || !t->GetTextureInfo(ToDsp(source), s) || !t->GetTextureInfo(ToDsp(target), d)) return;
  // The toolkit counts rows from the bottom; the texture manager from the top.
  if (row + s.height > d.height) return;
  t->CopyTexture(ToDsp(source), ToDsp(target), column, d.height - row - s.height, 0);
}

bool CUIDspDisplayServices::LockTexture(UITextureHandle texture, uint8_t*& bits, uint32_t& pitch) {
  CDspBaseTextures* t = Textures();
  SDspLockedRect locked;
  if (!t || !texture || !t->LockTexture(ToDsp(texture), locked, kDspLockWrite)) return false;
  bits = locked.data;
  pitch = locked.pitch;
  return true;
}

void CUIDspDisplayServices::UnlockTexture(UITextureHandle texture) {
  if (CDspBaseTextures* t = Textures(); t && texture) t->UnlockTexture();
}

bool CUIDspDisplayServices::SaveTexture(UITextureHandle texture, CBaseStreamOutput& out, int32_t formatCode) {
  CDspBaseTextures* t = Textures();
  SDspTextureInfo info;
  if (!t || !texture || !t->GetTextureInfo(ToDsp(texture), info)) return false;
  t->SaveTextureToStream(ToDsp(texture), static_cast<uint32_t>(formatCode), out, false);
  return true;
}

namespace {

// A material's own reference to a texture of the texture manager (the shared
// handle adds one); null for no texture.
CDspTexture* ShareTexture(UITextureHandle texture) {
  return texture ? new CDspTexture(CUIDspDisplayServices::ToDsp(texture)) : nullptr;
}

}  // namespace

CDspMaterial* CUIDspDisplayServices::CreateFontMaterial(UITextureHandle page) {
  if (m_materials) return m_materials->CreateFontMaterial(page);
  // Pages load as interface images do, into system memory, which the device
  // cannot sample: the material draws from a copy in the managed pool (it
  // survives device resets). The font material does not own its page;
  // DestroyMaterial deletes it.
  CDspBaseTextures* t = Textures();
  SDspTextureInfo info;
  if (t && page && t->GetTextureInfo(ToDsp(page), info)) {
    const uint32_t format = info.actualFormat ? info.actualFormat : info.requestedFormat;
    const int32_t copy = t->CreateTexture(format, info.width, info.height, kDspTexSingleLevel, kDspTexture2D);
    if (copy >= 0 && t->CopyTexture(ToDsp(page), copy, 0, 0, 0)) {
      auto* glyphs = new CDspTexture(copy);
      t->ReleaseTexture(copy);  // the material's reference is the only one
      return new CDspFontMaterial(glyphs);
    }
    if (copy >= 0) t->ReleaseTexture(copy);
  }
  return new CDspFontMaterial(ShareTexture(page));
}

CDspMaterial* CUIDspDisplayServices::CreateMonoColorMaterial(float red, float green, float blue, int32_t mode) {
  if (m_materials) return m_materials->CreateMonoColorMaterial(red, green, blue, mode);
  const float color[3] = {red, green, blue};
  return new CDspMonoColorMaterial(color, static_cast<uint32_t>(mode));
}

CDspMaterial* CUIDspDisplayServices::CreateImageMaterial(UITextureHandle texture) {
  if (m_materials) return m_materials->CreateImageMaterial(texture);
  // Modulated by the vertex colour (the block's default) and alpha-blended:
  // the textured material blends as premultiplied alpha (780 with display
  // mode 1, what a stored "Blend" becomes), sorted with the translucent ones.
  auto* material = new CDspTexturedMaterial(ShareTexture(texture));
  material->block.ownsTexture = material->block.texture != nullptr;
  material->block.blend = kDspBlendPremultiplied;
  material->block.displayMode = 1;
  material->priorities[0] = CDspMaterial::kPriorityBlended;
  return material;
}

void CUIDspDisplayServices::DestroyMaterial(CDspMaterial* material) {
  if (!material) return;
  if (m_materials) {
    m_materials->DestroyMaterial(material);
    return;
  }
  if (material->GetTypeId() == kDspMtlFont) delete static_cast<CDspFontMaterial*>(material)->block.glyphs;
  delete material;
}

UITextureHandle CUIDspDisplayServices::GetBackBuffer() {
  CDspBaseTextures* t = Textures();
  if (!t) return 0;
  SDspImage image;
  m_main.CaptureBackBuffer(image);
  if (image.bytes.empty()) return 0;
  const int32_t handle = t->CreateTexture(image.format, image.width, image.height,
                                          kDspTexSystemMemory | kDspTexSingleLevel, kDspTexture2D);
  if (handle < 0) return 0;
  SDspLockedRect locked;
  if (!t->LockTexture(handle, locked, kDspLockWrite)) {
    t->ReleaseTexture(handle);
    return 0;
  }
  const uint32_t rowBytes = std::min(image.pitch, locked.pitch);
  for (uint32_t y = 0; y < image.height; ++y) {
    std::memcpy(locked.data + static_cast<size_t>(y) * locked.pitch,
                image.bytes.data() + static_cast<size_t>(y) * image.pitch, rowBytes);
  }
  t->UnlockTexture();
  return FromDsp(handle);
}

void CUIDspDisplayServices::GetResolution(int32_t& width, int32_t& height) {
  uint32_t w = 0, h = 0;
  m_main.GetBackBufferSize(w, h);
  width = static_cast<int32_t>(w);
  height = static_cast<int32_t>(h);
}

bool CUIDspDisplayServices::PresentVideoFrame(const uint8_t* bgra, uint32_t pitch, uint32_t width, uint32_t height) {
  return m_main.PresentImage(bgra, pitch, width, height);
}

void CUIDspDisplayServices::SetCursorImage(UITextureHandle texture, int32_t hotSpotX, int32_t hotSpotY) {
  const int32_t handle = ToDsp(texture);
  m_main.SetCursorImageByHandle(handle, hotSpotX, hotSpotY);
}

void CUIDspDisplayServices::RestoreCursor() { m_main.RestoreCursor(); }

void CUIDspDisplayServices::ShowCursor(bool visible) { m_main.ShowCursor(visible); }

bool CUIDspDisplayServices::IsCursorShown() const { return m_main.IsCursorShown(); }

void CUIDspDisplayServices::ClipCursor(int32_t x, int32_t y, int32_t width, int32_t height, bool release) {
  m_main.ClipCursor(x, y, width, height, release);
}
