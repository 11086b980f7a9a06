// Resources of the OpenGL device: images behind textures and surfaces,
// buffers, declarations and shader objects.

#include <algorithm>
#include <cstring>

#include "platform/display/DspPixelFormat.h"
#include "platform/display/gl/GlDevice.h"

// ---------------------------------------------------------------------------
// Images

CGlImage::CGlImage(CGlDevice* device, GLenum target, EDspD3DFormat format, EDspD3DPool pool, uint32_t usage,
                   uint32_t width, uint32_t height, uint32_t depth, uint32_t levels)
    : m_device(device),
      m_target(target),
      m_gl(GlFindFormat(format)),
      m_format(format),
      m_pool(pool),
      m_usage(usage),
      m_width(width),
      m_height(height),
      m_depth(depth),
      m_levels(levels) {
  // A zero extent or a format without a table row leaves before any GL call and before m_valid is
  // set, so validity has to be checked after construction.
  if (!m_gl || width == 0 || height == 0 || depth == 0 || levels == 0) return;
  const bool gpu = pool == D3DPOOL_DEFAULT || pool == D3DPOOL_MANAGED;
  // One lock record and one shadow vector per face and level, indexed as face * levels + level:
  // with three levels, face 2 level 1 is entry 7.
  m_locks.resize(static_cast<size_t>(Faces()) * levels);
  m_shadow.resize(m_locks.size());
  if (gpu) {
    m_device->MakeCurrent();
    glGenTextures(1, &m_name);
    glBindTexture(m_target, m_name);
    // 8-bit colour and DXTn are stored as sRGB: samplers choose per stage
    // whether reads decode it, and GL_FRAMEBUFFER_SRGB whether writes encode.
    const GLenum internal = m_gl->srgbInternal ? m_gl->srgbInternal : m_gl->internal;
    glTexParameteri(m_target, GL_TEXTURE_BASE_LEVEL, 0);
    // GL's default maximum level is 1000, which would make a texture with a shorter mip chain
    // incomplete for mipmapped reads. With one level this becomes 0.
    glTexParameteri(m_target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
    if (!m_gl->depth) glTexParameteriv(m_target, GL_TEXTURE_SWIZZLE_RGBA, m_gl->swizzle);
    // Fetches that bypass the samplers (presentation, copies) read the
    // stored bytes; sampled reads decode where the stage asks for it.
    if (m_gl->srgbInternal) glTexParameteri(m_target, GL_TEXTURE_SRGB_DECODE_EXT, GL_SKIP_DECODE_EXT);
    for (uint32_t level = 0; level < levels; ++level) {
      const auto w = static_cast<GLsizei>(Width(level)), h = static_cast<GLsizei>(Height(level));
      for (uint32_t face = 0; face < Faces(); ++face) {
        const GLenum t = FaceTarget(face);
        // Compressed levels start out as zero blocks. The other formats are allocated from a null
        // pointer, so their contents are undefined until the first upload.
        if (m_gl->format == 0) {
          const auto bytes = static_cast<GLsizei>(LevelBytes(level));
          std::vector<uint8_t> zero(static_cast<size_t>(bytes), 0);
          if (m_target == GL_TEXTURE_3D) {
            glCompressedTexImage3D(t, static_cast<GLint>(level), internal, w, h, static_cast<GLsizei>(Depth(level)), 0,
                                   bytes, zero.data());
          } else {
            glCompressedTexImage2D(t, static_cast<GLint>(level), internal, w, h, 0, bytes, zero.data());
          }
        } else if (m_target == GL_TEXTURE_3D) {
          glTexImage3D(t, static_cast<GLint>(level), static_cast<GLint>(internal), w, h,
                       static_cast<GLsizei>(Depth(level)), 0, m_gl->format, m_gl->type, nullptr);
        } else {
          glTexImage2D(t, static_cast<GLint>(level), static_cast<GLint>(internal), w, h, 0, m_gl->format, m_gl->type,
                       nullptr);
        }
      }
    }
    // The image stays invalid when GL refused a level, for example for lack of memory. The texture
    // name is kept, and the destructor deletes it.
    if (glGetError() != GL_NO_ERROR) return;
  }
  if (HasShadow()) {
    for (uint32_t face = 0; face < Faces(); ++face) {
      for (uint32_t level = 0; level < levels; ++level) Shadow(face, level).assign(LevelBytes(level), 0);
    }
  }
  m_valid = true;
}

CGlImage::~CGlImage() {
  if (m_name) {
    m_device->MakeCurrent();
    glDeleteTextures(1, &m_name);
  }
}

uint32_t CGlImage::Width(uint32_t level) const { return DspMipExtent(m_width, level); }
uint32_t CGlImage::Height(uint32_t level) const { return DspMipExtent(m_height, level); }
uint32_t CGlImage::Depth(uint32_t level) const { return m_target == GL_TEXTURE_3D ? DspMipExtent(m_depth, level) : 1; }
uint32_t CGlImage::Pitch(uint32_t level) const { return DspFormatPitch(m_format, Width(level)); }
uint32_t CGlImage::RowCount(uint32_t level) const { return DspFormatRowCount(m_format, Height(level)); }
uint64_t CGlImage::LevelBytes(uint32_t level) const {
  return DspFormatLevelSize(m_format, Width(level), Height(level), Depth(level));
}

// GL numbers the cube faces consecutively from positive X, so face 2 gives
// GL_TEXTURE_CUBE_MAP_POSITIVE_Y. This value is for per-face image calls; binding still takes
// m_target.
GLenum CGlImage::FaceTarget(uint32_t face) const {
  return m_target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : m_target;
}

// Gives the caller a pointer into system memory that holds the whole level, and records what
// Unlock has to send back. A level can be locked once at a time, while other faces and levels stay
// independent. The checks run before the record changes, so a refused lock leaves the level as it
// was.
DspResult CGlImage::Lock(uint32_t face, uint32_t level, const SDspBox9* box, uint32_t flags, SDspLockedBox9* out) {
  if (!out || face >= Faces() || level >= m_levels) return D3DERR_INVALIDCALL;
  SLock& lock = m_locks[face * m_levels + level];
  if (lock.locked) return D3DERR_INVALIDCALL;
  const uint32_t w = Width(level), h = Height(level), d = Depth(level);
  SDspBox9 b{0, 0, w, h, 0, d};
  if (box) {
    b = *box;
    if (b.left >= b.right || b.top >= b.bottom || b.front >= b.back || b.right > w || b.bottom > h || b.back > d) {
      return D3DERR_INVALIDCALL;
    }
  }
  const bool compressed = DspFormatIsCompressed(m_format);
  // A block covers 4x4 texels, so a box has to start on a block corner. Its bottom may lie
  // anywhere, because the row count is rounded up below.
  if (compressed && ((b.left | b.top) & 3)) return D3DERR_INVALIDCALL;
  std::vector<uint8_t>& shadow = Shadow(face, level);
  lock.temporary = !HasShadow();
  // Without a lasting shadow the vector is filled for this lock only. D3DLOCK_DISCARD gives up the
  // old contents, which saves the read-back from the GPU; the caller then sees zeros.
  if (lock.temporary) {
    shadow.assign(LevelBytes(level), 0);
    if (!(flags & D3DLOCK_DISCARD)) Download(face, level, shadow.data());
  }
  const uint32_t pitch = Pitch(level);
  // Compressed formats count rows in blocks. In DXT1, with 8-byte blocks, a box with left 8, top 4
  // and bottom 10 gives rows 1 to 3 (end exclusive) and a column offset of 16 bytes. In a 32-bit
  // format left 8 gives 32 bytes.
  const uint32_t rowFrom = compressed ? b.top / 4 : b.top;
  const uint32_t rowTo = compressed ? (b.bottom + 3) / 4 : b.bottom;
  const uint32_t bpp = DspFormatBitsPerPixel(m_format);
  const size_t column = compressed ? static_cast<size_t>(b.left / 4) * DspFormatBlockBytes(m_format)
                                   : static_cast<size_t>(b.left) * bpp / 8;
  const size_t slice = static_cast<size_t>(pitch) * RowCount(level);
  // The pitches describe the complete level, not the box. The pointer holds only until Unlock,
  // which may free the vector.
  out->rowPitch = static_cast<int32_t>(pitch);
  out->slicePitch = static_cast<int32_t>(slice);
  out->bits = shadow.data() + b.front * slice + static_cast<size_t>(rowFrom) * pitch + column;
  lock.locked = true;
  lock.rowFrom = rowFrom;
  lock.rowTo = rowTo;
  lock.sliceFrom = b.front;
  lock.sliceTo = b.back;
  lock.readOnly = (flags & D3DLOCK_READONLY) != 0;
  return D3D_OK;
}

// Sends back what Lock recorded: nothing for a read-only lock, the locked rows at full width for
// 2D and cube faces, and the whole level for a volume.
DspResult CGlImage::Unlock(uint32_t face, uint32_t level) {
  if (face >= Faces() || level >= m_levels) return D3DERR_INVALIDCALL;
  SLock& lock = m_locks[face * m_levels + level];
  if (!lock.locked) return D3DERR_INVALIDCALL;
  lock.locked = false;
  std::vector<uint8_t>& shadow = Shadow(face, level);
  if (OnGpu() && !lock.readOnly) {
    if (m_target == GL_TEXTURE_3D) {
      Upload(face, level, shadow.data(), 0, RowCount(level));
    } else {
      Upload(face, level, shadow.data(), lock.rowFrom, lock.rowTo);
    }
  }
  // Swapping with an empty vector frees the memory; clear() would keep the capacity.
  if (lock.temporary) std::vector<uint8_t>().swap(shadow);
  return D3D_OK;
}

// The data pointer marks the start of the level, not rowFrom. Rows are block rows for compressed
// formats, and rowTo is exclusive. Volumes ignore the range, except that an empty one uploads
// nothing.
void CGlImage::Upload(uint32_t face, uint32_t level, const uint8_t* data, uint32_t rowFrom, uint32_t rowTo) {
  if (!OnGpu() || rowFrom >= rowTo) return;
  m_device->MakeCurrent();
  glBindTexture(m_target, m_name);
  // These settings are context state that other code can change, so they are set anew. With GL's
  // default alignment of 4, a 3-texel R5G6B5 row of 6 bytes would be read as 8 and skew the rows
  // after it.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  const uint32_t pitch = Pitch(level);
  const uint8_t* from = data + static_cast<size_t>(rowFrom) * pitch;
  const auto w = static_cast<GLsizei>(Width(level));
  // Has to be the same choice as in the constructor: compressed sub-image calls refuse a format
  // other than the texture's internal format.
  const GLenum internal = m_gl->srgbInternal ? m_gl->srgbInternal : m_gl->internal;
  const auto lvl = static_cast<GLint>(level);
  if (m_target == GL_TEXTURE_3D) {
    const auto h = static_cast<GLsizei>(Height(level)), d = static_cast<GLsizei>(Depth(level));
    if (m_gl->format == 0) {
      glCompressedTexSubImage3D(m_target, lvl, 0, 0, 0, w, h, d, internal, static_cast<GLsizei>(LevelBytes(level)),
                                data);
    } else {
      glTexSubImage3D(m_target, lvl, 0, 0, 0, w, h, d, m_gl->format, m_gl->type, data);
    }
    return;
  }
  if (m_gl->format == 0) {
    // Whole rows of blocks; the last row of blocks may be partly outside.
    const uint32_t top = rowFrom * 4;
    const uint32_t bottom = std::min(rowTo * 4, Height(level));
    glCompressedTexSubImage2D(FaceTarget(face), lvl, 0, static_cast<GLint>(top), w,
                              static_cast<GLsizei>(bottom - top), internal,
                              static_cast<GLsizei>((rowTo - rowFrom) * pitch), from);
  } else {
    glTexSubImage2D(FaceTarget(face), lvl, 0, static_cast<GLint>(rowFrom), w, static_cast<GLsizei>(rowTo - rowFrom),
                    m_gl->format, m_gl->type, from);
  }
}

// Reads a whole level, for a volume with all its slices, so the buffer needs room for
// LevelBytes(level). Without a GL texture the buffer keeps what it held.
void CGlImage::Download(uint32_t face, uint32_t level, uint8_t* data) {
  if (!OnGpu()) return;
  m_device->MakeCurrent();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glBindTexture(m_target, m_name);
  if (m_gl->format == 0) {
    glGetCompressedTexImage(FaceTarget(face), static_cast<GLint>(level), data);
  } else {
    glGetTexImage(FaceTarget(face), static_cast<GLint>(level), m_gl->format, m_gl->type, data);
  }
}

// ---------------------------------------------------------------------------
// Surfaces

CGlSurface::CGlSurface(CGlDevice* device, std::unique_ptr<CGlImage> image, uint32_t id)
    : m_device(device), m_owned(std::move(image)), m_image(m_owned.get()), m_id(id) {
  // A surface that owns its image stands alone and keeps the device alive itself. m_image is taken
  // from m_owned, so m_owned has to be declared before it.
  m_device->AddRef();
}

CGlSurface::CGlSurface(IDspUnknown9* container, CGlImage* image, uint32_t face, uint32_t level, uint32_t id)
    : m_container(container), m_image(image), m_face(face), m_level(level), m_id(id) {}

// Only a stand-alone surface has work here; the texture's destructor reports the surfaces inside a
// texture. The device reference goes last, since deleting the image still calls into the device.
CGlSurface::~CGlSurface() {
  if (m_owned) {
    m_image->m_device->ForgetSurface(this);
    m_owned.reset();
    m_device->Release();
  }
}

// A surface inside a texture has no count of its own: its references are the container's, so
// holding one level keeps the whole texture alive.
uint32_t CGlSurface::AddRef() { return m_container ? m_container->AddRef() : ++m_refs; }

uint32_t CGlSurface::Release() {
  if (m_container) return m_container->Release();
  const uint32_t refs = --m_refs;
  if (refs == 0) delete this;
  return refs;
}

DspResult CGlSurface::GetDesc(SDspSurfaceDesc9* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  desc->format = m_image->m_format;
  desc->type = D3DRTYPE_SURFACE;
  desc->usage = m_image->m_usage;
  desc->pool = m_image->m_pool;
  desc->width = Width();
  desc->height = Height();
  return D3D_OK;
}

DspResult CGlSurface::LockRect(SDspLockedRect9* locked, const SDspRect9* rect, uint32_t flags) {
  if (!locked) return D3DERR_INVALIDCALL;
  SDspBox9 box{0, 0, Width(), Height(), 0, 1};
  if (rect) {
    // Negative left and top are refused before the cast to unsigned. Negative right and bottom
    // become 0, which Lock then refuses as an empty box: left 4 with right -1 gives 4 >= 0.
    if (rect->left < 0 || rect->top < 0) return D3DERR_INVALIDCALL;
    box = SDspBox9{static_cast<uint32_t>(rect->left), static_cast<uint32_t>(rect->top),
                   static_cast<uint32_t>(std::max(rect->right, 0)), static_cast<uint32_t>(std::max(rect->bottom, 0)),
                   0, 1};
  }
  SDspLockedBox9 out;
  const DspResult r = m_image->Lock(m_face, m_level, &box, flags, &out);
  if (DspFailed(r)) return r;
  locked->pitch = out.rowPitch;
  locked->bits = out.bits;
  return D3D_OK;
}

DspResult CGlSurface::UnlockRect() { return m_image->Unlock(m_face, m_level); }

// ---------------------------------------------------------------------------
// Textures

CGlTexture::CGlTexture(CGlDevice* device, std::unique_ptr<CGlImage> image, EDspD3DResourceType type, uint32_t id)
    : m_device(device), m_image(std::move(image)), m_type(type), m_id(id) {
  m_device->AddRef();
  m_surfaces.resize(static_cast<size_t>(m_image->Faces()) * m_image->m_levels);
}

CGlTexture::~CGlTexture() {
  // The order matters: the device is told while the objects still exist, the surfaces go before
  // the image they point into, and the device reference goes last because deleting the image needs
  // the device.
  m_device->ForgetTexture(this);
  for (auto& s : m_surfaces) {
    if (s) m_device->ForgetSurface(s.get());
  }
  m_surfaces.clear();
  m_image.reset();
  m_device->Release();
}

uint32_t CGlTexture::AddRef() { return ++m_refs; }

uint32_t CGlTexture::Release() {
  const uint32_t refs = --m_refs;
  if (refs == 0) delete this;
  return refs;
}

DspResult CGlTexture::GetLevelDesc(uint32_t level, SDspSurfaceDesc9* desc) {
  if (!desc || level >= m_image->m_levels) return D3DERR_INVALIDCALL;
  desc->format = m_image->m_format;
  desc->type = D3DRTYPE_SURFACE;
  desc->usage = m_image->m_usage;
  desc->pool = m_image->m_pool;
  desc->width = m_image->Width(level);
  desc->height = m_image->Height(level);
  return D3D_OK;
}

DspResult CGlTexture::GetLevelDesc(uint32_t level, SDspVolumeDesc9* desc) {
  if (!desc || level >= m_image->m_levels) return D3DERR_INVALIDCALL;
  desc->format = m_image->m_format;
  desc->usage = m_image->m_usage;
  desc->pool = m_image->m_pool;
  desc->width = m_image->Width(level);
  desc->height = m_image->Height(level);
  desc->depth = m_image->Depth(level);
  return D3D_OK;
}

DspResult CGlTexture::Surface(uint32_t face, uint32_t level, IDspSurface9** surface) {
  // Volume levels have no surfaces; they are locked through LockBox.
  if (!surface || face >= m_image->Faces() || level >= m_image->m_levels || m_type == D3DRTYPE_VOLUMETEXTURE) {
    return D3DERR_INVALIDCALL;
  }
  auto& s = m_surfaces[face * m_image->m_levels + level];
  // Created on first request and kept in its slot, so repeated requests give the same pointer.
  // AddRef counts on the container passed here, and the caller's Release gives that reference
  // back.
  if (!s) s = std::make_unique<CGlSurface>(Base(), m_image.get(), face, level, m_device->NextId());
  s->AddRef();
  *surface = s.get();
  return D3D_OK;
}

DspResult CGlTexture::GetSurfaceLevel(uint32_t level, IDspSurface9** surface) { return Surface(0, level, surface); }

DspResult CGlTexture::GetCubeMapSurface(EDspD3DCubeFace face, uint32_t level, IDspSurface9** surface) {
  return Surface(face, level, surface);
}

DspResult CGlTexture::LockRect(uint32_t level, SDspLockedRect9* locked, const SDspRect9* rect, uint32_t flags) {
  return LockRect(D3DCUBEMAP_FACE_POSITIVE_X, level, locked, rect, flags);
}

DspResult CGlTexture::UnlockRect(uint32_t level) { return UnlockRect(D3DCUBEMAP_FACE_POSITIVE_X, level); }

DspResult CGlTexture::LockRect(EDspD3DCubeFace face, uint32_t level, SDspLockedRect9* locked, const SDspRect9* rect,
                               uint32_t flags) {
  IDspSurface9* s = nullptr;
  if (DspFailed(Surface(face, level, &s))) return D3DERR_INVALIDCALL;
  const DspResult r = s->LockRect(locked, rect, flags);
  // The reference only covers the call. The surface stays in its slot and the lock state lives in
  // the image, so UnlockRect can go there directly.
  s->Release();
  return r;
}

DspResult CGlTexture::UnlockRect(EDspD3DCubeFace face, uint32_t level) { return m_image->Unlock(face, level); }

DspResult CGlTexture::LockBox(uint32_t level, SDspLockedBox9* locked, const SDspBox9* box, uint32_t flags) {
  return m_image->Lock(0, level, box, flags, locked);
}

DspResult CGlTexture::UnlockBox(uint32_t level) { return m_image->Unlock(0, level); }

// ---------------------------------------------------------------------------
// Buffers

CGlBuffer::CGlBuffer(CGlDevice* device, GLenum target, uint32_t size, uint32_t usage, EDspD3DFormat format,
                     EDspD3DPool pool, uint32_t id)
    : m_device(device),
      m_target(target),
      m_type(target == GL_ARRAY_BUFFER ? D3DRTYPE_VERTEXBUFFER : D3DRTYPE_INDEXBUFFER),
      m_size(size),
      m_usage(usage),
      m_format(format),
      m_pool(pool),
      m_id(id) {
  m_device->AddRef();
  // The pool decides where the bytes live: D3DPOOL_DEFAULT has only the GL buffer, D3DPOOL_MANAGED
  // has the GL buffer and a shadow, and other pools have only the shadow. Lock picks its path by
  // whether the shadow is empty.
  if (pool == D3DPOOL_DEFAULT || pool == D3DPOOL_MANAGED) {
    m_device->MakeCurrent();
    glGenBuffers(1, &m_name);
    // Index buffers are bound through the vertex-array object; uploads go
    // through the copy binding so that they never disturb it.
    glBindBuffer(GL_COPY_WRITE_BUFFER, m_name);
    glBufferData(GL_COPY_WRITE_BUFFER, size, nullptr, (usage & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
  }
  if (pool != D3DPOOL_DEFAULT) m_shadow.assign(size, 0);
}

CGlBuffer::~CGlBuffer() {
  m_device->ForgetBuffer(this);
  if (m_name) {
    m_device->MakeCurrent();
    glDeleteBuffers(1, &m_name);
  }
  // Comes last, because this may be the final reference to the device and the deletion above needs
  // its context.
  m_device->Release();
}

uint32_t CGlBuffer::AddRef() { return ++m_refs; }

uint32_t CGlBuffer::Release() {
  const uint32_t refs = --m_refs;
  if (refs == 0) delete this;
  return refs;
}

DspResult CGlBuffer::GetDesc(SDspBufferDesc9* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  desc->format = m_format;
  desc->usage = m_usage;
  desc->pool = m_pool;
  desc->size = m_size;
  return D3D_OK;
}

DspResult CGlBuffer::Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) {
  if (!data || m_locked) return D3DERR_INVALIDCALL;
  // Offset 0 with size 0 is Direct3D's way to ask for the whole buffer.
  if (offset == 0 && size == 0) size = m_size;
  // Subtracting avoids the wrap of offset + size: in a buffer of 100 bytes, offset 96 and size
  // 0xFFFFFFFF would add up to 95 and pass.
  if (offset > m_size || size > m_size - offset) return D3DERR_INVALIDCALL;
  m_lockOffset = offset;
  m_lockSize = size;
  if (!m_shadow.empty()) {
    *data = m_shadow.data() + offset;
    m_locked = true;
    return D3D_OK;
  }
  m_device->MakeCurrent();
  glBindBuffer(GL_COPY_WRITE_BUFFER, m_name);
  // A plain lock must keep the old contents readable, so it maps for reading as well. GL refuses
  // to combine reading with invalidation or unsynchronised access, so those flags leave the read
  // bit out. D3DLOCK_NOOVERWRITE skips the wait for the GPU and relies on the caller not touching
  // data that earlier draws still use.
  GLbitfield access = GL_MAP_WRITE_BIT;
  if (flags & D3DLOCK_READONLY) access = GL_MAP_READ_BIT;
  if (flags & D3DLOCK_DISCARD) access |= GL_MAP_INVALIDATE_BUFFER_BIT;
  if (flags & D3DLOCK_NOOVERWRITE) access |= GL_MAP_UNSYNCHRONIZED_BIT;
  if (!(flags & (D3DLOCK_DISCARD | D3DLOCK_NOOVERWRITE | D3DLOCK_READONLY))) access |= GL_MAP_READ_BIT;
  // GL does not map empty ranges, so a zero size fails here. m_locked is set only after a
  // successful map, which leaves the buffer free for another try.
  void* mapped = size ? glMapBufferRange(GL_COPY_WRITE_BUFFER, offset, size, access) : nullptr;
  if (!mapped) return D3DERR_INVALIDCALL;
  *data = mapped;
  m_locked = m_mapped = true;
  return D3D_OK;
}

DspResult CGlBuffer::Unlock() {
  if (!m_locked) return D3DERR_INVALIDCALL;
  m_locked = false;
  // The caller's pointer is dead once the buffer is unmapped. The binding is set again because
  // other uploads may have changed it since Lock.
  if (m_mapped) {
    m_mapped = false;
    m_device->MakeCurrent();
    glBindBuffer(GL_COPY_WRITE_BUFFER, m_name);
    glUnmapBuffer(GL_COPY_WRITE_BUFFER);
  } else if (m_name && m_lockSize) {
    // Only the locked range is copied from the shadow to GL.
    m_device->MakeCurrent();
    glBindBuffer(GL_COPY_WRITE_BUFFER, m_name);
    glBufferSubData(GL_COPY_WRITE_BUFFER, m_lockOffset, m_lockSize, m_shadow.data() + m_lockOffset);
  }
  return D3D_OK;
}

// ---------------------------------------------------------------------------
// Declarations and shader objects

CGlDeclaration::CGlDeclaration(CGlDevice* device, std::vector<SDspVertexElement9> elements, uint32_t id)
    : m_device(device), m_elements(std::move(elements)), m_id(id) {
  // Held until the destructor, which tells the device about the declaration before it gives this
  // reference back.
  m_device->AddRef();
}

CGlDeclaration::~CGlDeclaration() {
  m_device->ForgetDeclaration(this);
  m_device->Release();
}

uint32_t CGlDeclaration::AddRef() { return ++m_refs; }

uint32_t CGlDeclaration::Release() {
  const uint32_t refs = --m_refs;
  if (refs == 0) delete this;
  return refs;
}

// Construction only stores the program; compiling waits for the first call of Compiled(), so a
// shader that is never used costs no GL work.
CGlShader::CGlShader(CGlDevice* device, const SDspProgramDesc& program, uint32_t id)
    : m_device(device), m_program(program), m_id(id) {
  m_device->AddRef();
}

CGlShader::~CGlShader() {
  m_device->ForgetShader(this);
  if (m_name) {
    m_device->MakeCurrent();
    glDeleteShader(m_name);
  }
  m_device->Release();
}

uint32_t CGlShader::AddRef() { return ++m_refs; }

uint32_t CGlShader::Release() {
  const uint32_t refs = --m_refs;
  if (refs == 0) delete this;
  return refs;
}

namespace {

// Everything a family's source can rely on: the constant bank as c[n], the
// varyings by semantic slot (T0-T7, C0-C1, Fog), so that any vertex program
// pairs with any pixel program, and the device's reserved block (half-pixel
// offset, clip plane 0, alpha test).
constexpr const char* kCommonPrelude = R"(
layout(std140) uniform MbDevice {
  vec4 mbScreen;      // 1 / viewport width, 1 / viewport height, clip plane 0 on
  vec4 mbClipPlane0;  // clip space
  vec4 mbAlphaTest;   // x: comparison (0 off, else D3DCMP), y: reference 0..1
};
)";

// The block has an instance name, so r stays out of the global scope. Since c is a macro, a
// family's source cannot use a lone c as a name of its own. That source has to define vs_main(),
// which the epilogue calls.
constexpr const char* kVertexPrelude = R"(#define MB_VERTEX 1
layout(std140) uniform MbVertexBank { vec4 r[256]; } mbVertexBank;
#define c mbVertexBank.r
out vec4 T0, T1, T2, T3, T4, T5, T6, T7;
out vec4 C0, C1;
out float Fog;
void vs_main();
)";

// The varyings get defaults first, so vs_main() may write only some of them. The clip distance is
// taken from the unshifted position. At a viewport width of 640 one pixel is 2/640 in normalised
// coordinates, so 1/640 is half a pixel; the factor w cancels the later division by w.
constexpr const char* kVertexEpilogue = R"(
void main() {
  T0 = T1 = T2 = T3 = T4 = T5 = T6 = T7 = vec4(0.0, 0.0, 0.0, 1.0);
  C0 = C1 = vec4(0.0);
  Fog = 1.0;
  vs_main();
  // A disabled distance is ignored, but llvmpipe was seen to clip with a stale
  // one at a corner pixel: write a harmless one while the plane is off.
  gl_ClipDistance[0] = mbScreen.z != 0.0 ? dot(gl_Position, mbClipPlane0) : 1.0;
  // Direct3D 9 puts pixel centres on integer coordinates: half a pixel over.
  // Rows move 1/256 of a pixel less, so that an edge through pixel centres
  // keeps Direct3D's rule (the upper edge draws its row, the lower one not);
  // the clip origin turns GL's tie-break the other way. Point samples of a
  // -0.5 quad stay on their texels.
  gl_Position.xy += vec2(gl_Position.w * mbScreen.x, -gl_Position.w * mbScreen.y * (127.0 / 128.0));
}
)";

// The inputs have to match the vertex prelude's outputs in name and type, or the pair does not
// link. The family's source supplies ps_main().
constexpr const char* kPixelPrelude = R"(#define MB_PIXEL 1
layout(std140) uniform MbPixelBank { vec4 r[256]; } mbPixelBank;
#define c mbPixelBank.r
in vec4 T0, T1, T2, T3, T4, T5, T6, T7;
in vec4 C0, C1;
in float Fog;
layout(location = 0) out vec4 mbColor;
vec4 ps_main();
)";

// The numbers follow D3DCMP: 1 is never, and 0 (off) and 8 (always) fall through to true. With
// mode 5 and reference 0.5, an alpha of 0.5 is discarded and 0.6 is kept.
constexpr const char* kPixelEpilogue = R"(
bool mbAlphaPasses(float a) {
  int f = int(mbAlphaTest.x);
  float ref = mbAlphaTest.y;
  if (f == 1) return false;
  if (f == 2) return a < ref;
  if (f == 3) return a == ref;
  if (f == 4) return a <= ref;
  if (f == 5) return a > ref;
  if (f == 6) return a != ref;
  if (f == 7) return a >= ref;
  return true;
}
void main() {
  vec4 colour = ps_main();
  if (!mbAlphaPasses(colour.a)) discard;
  mbColor = colour;
}
)";

// "SIZE=4" becomes "#define SIZE 4" and a bare "FOG" becomes "#define FOG 1". Only the first
// equals sign splits, so a value may contain more of them.
std::string DefinesText(const SDspProgramDesc& program) {
  std::string text;
  for (const std::string& d : program.defines) {
    const size_t eq = d.find('=');
    text += "#define " + (eq == std::string::npos ? d + " 1" : d.substr(0, eq) + " " + d.substr(eq + 1)) + "\n";
  }
  return text;
}

// Builds a readable name for log messages, for instance "sky (vertex, FOG, SIZE=4)".
std::string ProgramName(const SDspProgramDesc& program) {
  std::string name = program.family + (program.stage == EDspShaderStage::Vertex ? " (vertex" : " (pixel");
  for (const std::string& d : program.defines) name += ", " + d;
  return name + ")";
}

}  // namespace

// Compiles on the first call and keeps the outcome. A failure is remembered too, so later calls
// neither compile nor log again; m_name is set only on success.
GLuint CGlShader::Compiled() {
  if (m_tried) return m_name;
  m_tried = true;
  if (m_program.source.empty()) {
    m_device->Log("Display", "Shader family " + ProgramName(m_program) + " has no source.");
    return 0;
  }
  const bool vertex = m_program.stage == EDspShaderStage::Vertex;
  const std::string text = std::string("#version 330 core\n") + DefinesText(m_program) + kCommonPrelude +
                           (vertex ? kVertexPrelude : kPixelPrelude) + "#line 1\n" + std::string(m_program.source) +
                           (vertex ? kVertexEpilogue : kPixelEpilogue);
  m_device->MakeCurrent();
  const GLuint shader = glCreateShader(vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
  const char* p = text.c_str();
  glShaderSource(shader, 1, &p, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length includes the terminating zero. At least one character is kept for a
    // length of 0, and c_str() below cuts the text at the first zero.
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    m_device->Log("Display", "Shader " + ProgramName(m_program) + " does not compile: " + log.c_str());
    glDeleteShader(shader);
    return 0;
  }
  m_name = shader;
  return m_name;
}

std::string GlProgramPairName(const SDspProgramDesc& vertex, const SDspProgramDesc& pixel) {
  return ProgramName(vertex) + " with " + ProgramName(pixel);
}
