/*
 * Serves textures and materials from tables in memory. A test registers images with AddImage;
 * LoadTexture finds one by name and gives out a handle, under which options, sampler states and
 * pixels are then recorded. Handles and material addresses come from rising counters, and
 * FindTexture and FindMaterial let a test look up what was recorded. The object is the toolkit's
 * display service from its construction until its destruction, unless another has replaced it.
 */
#include "support/UiFakeTextures.h"

#include "base/BaseStream.h"

CUiFakeTextures::CUiFakeTextures() { UISetDisplayServices(this); }

CUiFakeTextures::~CUiFakeTextures() {
  if (UIGetDisplayServices() == this) UISetDisplayServices(nullptr);
}

// A second call with the same name replaces the image. Textures already loaded keep the data they
// copied.
void CUiFakeTextures::AddImage(const std::string& name, uint32_t width, uint32_t height, uint32_t format) {
  m_images[name] = {width, height, format};
}

// The exact name is tried first, then the search folders in slot order. Each successful load makes
// a new handle with one reference, even for a name loaded before, so each needs its own release.
UITextureHandle CUiFakeTextures::LoadTexture(const std::string& name, float /*cacheTime*/) {
  auto it = m_images.find(name);
  if (it == m_images.end()) {
    // The search folders: the file part of the name below each folder.
    const size_t cut = name.find_last_of("\\/");
    // With the folder skin, the name ui\a.tga is looked up as skin\a.tga; a name without a
    // separator is used whole.
    const std::string file = cut == std::string::npos ? name : name.substr(cut + 1);
    for (const std::string& folder : m_searchPaths) {
      // An empty folder is an unused slot; without this check the lookup would be for a name
      // starting with a backslash.
      if (folder.empty()) continue;
      it = m_images.find(folder + "\\" + file);
      if (it != m_images.end()) break;
    }
  }
  // A missing image returns 0 and is not counted as a load.
  if (it == m_images.end()) return 0;
  ++m_loads;
  const UITextureHandle handle = m_nextHandle++;
  STexture& t = m_textures[handle];
  t.name = name;
  t.info = it->second;
  t.references = 1;
  return handle;
}

void CUiFakeTextures::ReleaseTexture(UITextureHandle texture) {
  auto it = m_textures.find(texture);
  // Unknown handles are ignored. The last release erases the entry, so later lookups of that
  // handle find nothing.
  if (it != m_textures.end() && --it->second.references <= 0) m_textures.erase(it);
}

SUITextureInfo CUiFakeTextures::GetTextureInfo(UITextureHandle texture) {
  const STexture* t = FindTexture(texture);
  return t ? t->info : SUITextureInfo{};
}

// The lowest bit picks one of two slots, so index 2 writes slot 0 again.
void CUiFakeTextures::SetSearchPath(const std::string& folder, int32_t index) { m_searchPaths[index & 1] = folder; }

void CUiFakeTextures::SetTextureOption(UITextureHandle texture, uint32_t value) {
  // An unknown handle is ignored here and in the two sampler setters, so no entry appears by
  // accident.
  if (auto it = m_textures.find(texture); it != m_textures.end()) it->second.option = value;
}

void CUiFakeTextures::SetSamplerState(UITextureHandle texture, uint32_t kind, uint32_t code) {
  if (auto it = m_textures.find(texture); it != m_textures.end()) it->second.samplers[kind] = code;
}

void CUiFakeTextures::SetSamplerStateFloat(UITextureHandle texture, uint32_t kind, float value) {
  if (auto it = m_textures.find(texture); it != m_textures.end()) it->second.samplerFloats[kind] = value;
}

UITextureHandle CUiFakeTextures::CreateDynamicTexture(uint32_t width, uint32_t height, uint32_t format) {
  const UITextureHandle handle = m_nextHandle++;
  STexture& t = m_textures[handle];
  t.name = "<dynamic>";
  t.info = {width, height, format};
  // Marks the texture as one that LockTexture accepts.
  t.dynamic = true;
  t.references = 1;
  return handle;
}

bool CUiFakeTextures::LockTexture(UITextureHandle texture, uint8_t*& bits, uint32_t& pitch) {
  auto it = m_textures.find(texture);
  if (it == m_textures.end() || !it->second.dynamic) return false;
  STexture& t = it->second;
  // Four bytes a pixel, whatever the format: 256 by 128 gives 131072 bytes and a pitch of 1024.
  // The size stays the same at a later lock, so earlier pixels are kept. The pointer is good until
  // the texture is released.
  t.pixels.resize(static_cast<size_t>(t.info.width) * t.info.height * 4);
  bits = t.pixels.data();
  pitch = t.info.width * 4;
  return true;
}

void CUiFakeTextures::CopyTexture(UITextureHandle source, UITextureHandle target, uint32_t column, uint32_t row) {
  // Only the request is recorded; no pixels are copied.
  m_copies.push_back({source, target, column, row});
}

bool CUiFakeTextures::SaveTexture(UITextureHandle texture, CBaseStreamOutput& out, int32_t formatCode) {
  const STexture* t = FindTexture(texture);
  if (!t) return false;
  // Writes the format code, width and height in this order and no pixels. An unknown texture has
  // already returned false with nothing written.
  StreamWrite<int32_t>(out, formatCode);
  StreamWrite<uint32_t>(out, t->info.width);
  StreamWrite<uint32_t>(out, t->info.height);
  return true;
}

CDspMaterial* CUiFakeTextures::NewMaterial(const SMaterial& m) {
  // The address is made up and serves only as a key for m_materials; it must not be dereferenced.
  // The step keeps the addresses distinct, and a destroyed one is not given out again.
  auto* material = reinterpret_cast<CDspMaterial*>(m_nextMaterial);
  m_nextMaterial += 0x40;
  m_materials[material] = m;
  return material;
}

CDspMaterial* CUiFakeTextures::CreateFontMaterial(UITextureHandle page) {
  SMaterial m;
  m.kind = SMaterial::kFont;
  m.texture = page;
  return NewMaterial(m);
}

CDspMaterial* CUiFakeTextures::CreateMonoColorMaterial(float red, float green, float blue, int32_t /*mode*/) {
  SMaterial m;
  m.kind = SMaterial::kMono;
  m.color[0] = red;
  m.color[1] = green;
  m.color[2] = blue;
  return NewMaterial(m);
}

CDspMaterial* CUiFakeTextures::CreateImageMaterial(UITextureHandle texture) {
  SMaterial m;
  m.kind = SMaterial::kImage;
  m.texture = texture;
  return NewMaterial(m);
}

void CUiFakeTextures::DestroyMaterial(CDspMaterial* material) { m_materials.erase(material); }

// The pointer leads into the table and is good until the texture's last release.
const CUiFakeTextures::STexture* CUiFakeTextures::FindTexture(UITextureHandle texture) const {
  auto it = m_textures.find(texture);
  return it == m_textures.end() ? nullptr : &it->second;
}

const CUiFakeTextures::SMaterial* CUiFakeTextures::FindMaterial(const CDspMaterial* material) const {
  auto it = m_materials.find(material);
  return it == m_materials.end() ? nullptr : &it->second;
}

UITextureHandle CUiFakeTextures::GetBackBuffer() {
  // Each call adds a new entry with one reference and the size held at that moment, so the caller
  // releases each handle it gets.
  const UITextureHandle handle = m_nextHandle++;
  STexture& t = m_textures[handle];
  t.name = "<back buffer>";
  t.info = {static_cast<uint32_t>(m_width), static_cast<uint32_t>(m_height), 22};
  t.references = 1;
  return handle;
}
