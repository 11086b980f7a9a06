/*
 * Wraps a handle of the texture manager in an object: the constructors obtain it by loading,
 * streaming, creating or sharing, and the destructor gives it back. The other methods forward to
 * the manager, which is fetched anew for each call and may be absent; the work is then skipped,
 * and methods with a result answer false. A handle of -1 means that no texture was obtained.
 */
#include "dsp/DspTexture.h"

#include "base/BaseStream.h"
#include "base/FsFile.h"

CDspTexture::CDspTexture(const std::string& name, uint32_t flags, float detail) : m_flags(flags) {
  if (CDspBaseTextures* m = CDspBaseTextures::Get()) {
    m_handle = m->LoadTexture(name, flags, detail);
    if (m_handle != -1) m->GetTextureInfo(m_handle, m_info);
  }
}

CDspTexture::CDspTexture(CBaseStreamInput& stream, uint32_t flags, float detail) : m_flags(flags) {
  // The size precedes the image data, so it must be read first; the manager continues from that
  // position.
  const auto size = StreamRead<uint32_t>(stream);
  if (CDspBaseTextures* m = CDspBaseTextures::Get()) {
    m_handle = m->LoadTextureFromStream(stream, size, flags, detail);
    if (m_handle != -1) m->GetTextureInfo(m_handle, m_info);
  }
}

CDspTexture::CDspTexture(uint32_t kind, uint32_t format, uint32_t flags, uint32_t width, uint32_t height,
                         uint32_t /*depth*/)
    : m_flags(flags) {
  if (CDspBaseTextures* m = CDspBaseTextures::Get()) {
    m_handle = m->CreateTexture(format, width, height, flags, kind);
    if (m_handle != -1) m->GetTextureInfo(m_handle, m_info);
  }
}

CDspTexture::CDspTexture(int32_t handle) {
  // Takes a further reference, which the destructor releases, so the caller's own reference stays
  // separate.
  if (CDspBaseTextures* m = CDspBaseTextures::Get()) m_handle = m->AddRefTexture(handle, m_info);
}

CDspTexture::~CDspTexture() {
  CDspBaseTextures* m = CDspBaseTextures::Get();
  if (m && m_handle != -1) m->ReleaseTexture(m_handle);
  m_handle = -1;
}

bool CDspTexture::Lock(SDspLockedRect& out, uint32_t mode) {
  CDspBaseTextures* m = CDspBaseTextures::Get();
  return m && m->LockTexture(m_handle, out, mode);
}

void CDspTexture::Unlock() {
  // No handle is passed: the manager itself has to know which texture is locked.
  if (CDspBaseTextures* m = CDspBaseTextures::Get()) m->UnlockTexture();
}

bool CDspTexture::CopyTo(CDspTexture& destination, uint32_t x, uint32_t y, uint32_t level) {
  CDspBaseTextures* m = CDspBaseTextures::Get();
  return m && m->CopyTexture(m_handle, destination.m_handle, x, y, level);
}

void CDspTexture::SaveToStream(CBaseStreamOutput& out, uint32_t format, bool writeSize) {
  if (CDspBaseTextures* m = CDspBaseTextures::Get()) m->SaveTextureToStream(m_handle, format, out, writeSize);
}

void CDspTexture::SaveToFile(const std::string& path, uint32_t format, bool writeSize) {
  // The file closes with the object, also when saving throws.
  CFsFileOutput file(path);
  SaveToStream(file, format, writeSize);
}
