/*
 * Keeps the contents of graphics resources in plain memory and follows their lifetimes by
 * reference counts. A resource enters the device's table when built and leaves it when destroyed.
 * Locks hand out pointers straight into the stored bytes, so what a caller writes is there at once
 * and unlocking merely ends the lock. Plain and cube textures pass their calls on to one surface
 * per level and face, while volume textures hold their images directly. Textures start without
 * levels; whoever creates one must fill them in before use. Declarations and programs stand apart,
 * with no table entry and no hold on the device.
 */
#pragma once
// The objects of the recording device: the resources it hands out (surfaces,
// textures, volumes, buffers, declarations, programs), whose pixels live in
// memory in the formats' own layouts, and the pixel writes of clears and
// fills. Only the recording device's own files include it.

#include <cstdint>
#include <vector>

#include "platform/display/DspPixelFormat.h"
#include "platform/display/DspRecordDevice.h"

// Every resource of a recording device: its id in the device's table, its
// pool, and a reference on the device so that the device outlives it.
class CDspRecordResource {
 public:
  // The derived class is not built yet when the device receives this pointer, so RegisterResource
  // must not call its virtual methods. An implicit resource belongs to the device itself and takes
  // no reference: the two would otherwise keep each other alive and the device's count could never
  // reach zero.
  CDspRecordResource(CDspRecordDevice* device, EDspD3DPool pool, bool counted, bool implicit = false)
      : m_device(device), m_pool(pool), m_counted(counted), m_implicit(implicit) {
    m_id = device->RegisterResource(this);
    if (!m_implicit) device->AddRef();
  }
  virtual ~CDspRecordResource() {
    // Has to come before the Release below, which may drop the last reference and delete the
    // device.
    m_device->UnregisterResource(m_id);
    if (!m_implicit) m_device->Release();
  }
  // A copy would share the id, and its destructor would unregister it and release the device a
  // second time.
  CDspRecordResource(const CDspRecordResource&) = delete;
  CDspRecordResource& operator=(const CDspRecordResource&) = delete;

  uint32_t ResourceId() const { return m_id; }
  EDspD3DPool Pool() const { return m_pool; }
  // Counts towards the objects a Reset requires to be gone.
  bool CountsForReset() const { return m_counted && m_pool == D3DPOOL_DEFAULT; }

 protected:
  CDspRecordDevice* m_device;

 private:
  uint32_t m_id = 0;
  EDspD3DPool m_pool;
  bool m_counted;
  bool m_implicit;
};

namespace dsp_record {

// 2147483648 bytes, held in 64 bits. SImage::Allocate does not compare against it, so a size has
// to be checked before that call.
inline constexpr uint64_t kMaxResourceBytes = uint64_t{1} << 31;

// Reference counting shared by every object.
#define MB2_RECORD_REFCOUNT                             \
  uint32_t AddRef() override { return ++m_refs; }       \
  uint32_t Release() override {                         \
    const uint32_t left = --m_refs;                     \
    if (left == 0) delete this;                         \
    return left;                                        \
  }                                                     \
  uint32_t m_refs = 1;

// An image in memory: one surface, one level of a texture, or a volume level.
struct SImage {
  EDspD3DFormat format = D3DFMT_UNKNOWN;
  uint32_t width = 0, height = 0, depth = 1;
  // pitch is the distance in bytes from one row to the next, and rows the number of such rows in
  // one slice. For compressed formats a row is a line of 4x4 blocks, so Address moves on by one
  // pitch for every four pixel lines.
  uint32_t pitch = 0, rows = 0;
  // Slices follow one another without gaps, each pitch * rows bytes long.
  std::vector<uint8_t> bytes;
  bool locked = false;

  // Replaces the image with a zeroed one. Pointers from an earlier Lock must not be used after it,
  // as the memory may have moved.
  void Allocate(EDspD3DFormat f, uint32_t w, uint32_t h, uint32_t d) {
    format = f;
    width = w;
    height = h;
    depth = d;
    pitch = DspFormatPitch(f, w);
    rows = DspFormatRowCount(f, h);
    // Widened before the first multiplication, so that the product is not cut to 32 bits.
    bytes.assign(static_cast<size_t>(pitch) * rows * d, 0);
  }
  // Whole bytes only, and of no use for compressed formats, which Address measures in blocks.
  uint32_t BytesPerPixel() const { return DspFormatBitsPerPixel(format) / 8; }

  // The address of a rectangle's first byte; false when the rectangle is outside.
  bool Address(const SDspRect9* rect, size_t& offset) const {
    if (!rect) {
      offset = 0;
      return true;
    }
    // Right and bottom are exclusive: on a 64 pixel wide image right may be 64. Empty and reversed
    // rectangles are refused too.
    if (rect->left < 0 || rect->top < 0 || rect->right > static_cast<int32_t>(width) ||
        rect->bottom > static_cast<int32_t>(height) || rect->left >= rect->right || rect->top >= rect->bottom) {
      return false;
    }
    if (DspFormatIsCompressed(format)) {
      // Both corners must lie on a block edge. Left 4 and top 8 give 12, whose low two bits are
      // clear; left 4 and top 6 give 6, which is refused.
      if ((rect->left | rect->top) & 3) return false;
      // With 8-byte blocks, left 8 and top 4 lead to one pitch plus 16 bytes.
      offset = static_cast<size_t>(rect->top / 4) * pitch + static_cast<size_t>(rect->left / 4) * DspFormatBlockBytes(format);
    } else {
      // With a pitch of 64 and 4 bytes per pixel, left 3 and top 2 lead to 128 + 12 = 140.
      offset = static_cast<size_t>(rect->top) * pitch + static_cast<size_t>(rect->left) * BytesPerPixel();
    }
    return true;
  }

  DspResult Lock(SDspLockedRect9* out, const SDspRect9* rect) {
    // An image takes one lock at a time, even for rectangles that do not overlap.
    if (!out || locked) return D3DERR_INVALIDCALL;
    size_t offset = 0;
    if (!Address(rect, offset)) return D3DERR_INVALIDCALL;
    // Set only after the rectangle has passed, so a refused lock leaves the image free. The pitch
    // returned is that of the whole image, not of the rectangle.
    locked = true;
    out->pitch = static_cast<int32_t>(pitch);
    out->bits = bytes.data() + offset;
    return D3D_OK;
  }
  DspResult Unlock() {
    if (!locked) return D3DERR_INVALIDCALL;
    locked = false;
    return D3D_OK;
  }
};

// Writes one colour (A8R8G8B8) in the image's format at a pixel.
void WritePixel(SImage& image, uint8_t* at, uint32_t color);
// Writes depth and stencil as the clear flags ask, in the image's depth format.
void WriteDepth(SImage& image, uint8_t* at, float z, uint32_t stencil, uint32_t flags);
// Two formats whose pixels copy byte for byte.
bool SameLayout(EDspD3DFormat a, EDspD3DFormat b);

// One image with an identity and a reference count of its own, used alone, as a texture level or
// as a back buffer.
class CRecSurface final : public IDspSurface9, public CDspRecordResource {
 public:
  CRecSurface(CDspRecordDevice* device, EDspD3DFormat format, uint32_t width, uint32_t height, uint32_t usage,
              EDspD3DPool pool, bool counted, bool implicit = false)
      : CDspRecordResource(device, pool, counted, implicit), m_usage(usage), m_implicit(implicit) {
    m_image.Allocate(format, width, height, 1);
  }
  uint32_t AddRef() override { return ++m_refs; }
  uint32_t Release() override {
    // An implicit surface lives on at zero references, so one more Release must not wrap the count
    // to 4294967295.
    const uint32_t left = m_refs > 0 ? --m_refs : 0;
    // The back buffer belongs to its device.
    if (left == 0 && !m_implicit) delete this;
    return left;
  }
  EDspD3DResourceType GetType() const override { return D3DRTYPE_SURFACE; }
  uint32_t GetId() const override { return ResourceId(); }
  DspResult GetDesc(SDspSurfaceDesc9* desc) override {
    if (!desc) return D3DERR_INVALIDCALL;
    desc->format = m_image.format;
    desc->type = D3DRTYPE_SURFACE;
    desc->usage = m_usage;
    desc->pool = Pool();
    desc->width = m_image.width;
    desc->height = m_image.height;
    return D3D_OK;
  }
  DspResult LockRect(SDspLockedRect9* locked, const SDspRect9* rect, uint32_t /*flags*/) override {
    return m_image.Lock(locked, rect);
  }
  DspResult UnlockRect() override { return m_image.Unlock(); }

  SImage& Image() { return m_image; }
  uint32_t Usage() const { return m_usage; }
  // Keeps the object, its id and its references while the image changes, so pointers to the
  // surface stay valid. The pixels start again at zero.
  void Resize(EDspD3DFormat format, uint32_t width, uint32_t height) { m_image.Allocate(format, width, height, 1); }

 private:
  ~CRecSurface() override = default;
  // Release never deletes an implicit surface, so its device must be able to reach the private
  // destructor.
  friend class ::CDspRecordDevice;
  uint32_t m_refs = 1;
  SImage m_image;
  uint32_t m_usage;
  // Repeats the base's flag, which is private there, because Release needs it.
  bool m_implicit;
};

// Textures keep their levels (and faces) as surfaces of their own.
class CRecTextureBase {
 public:
  virtual ~CRecTextureBase() {
    // Gives up the texture's own reference. A surface that a caller still holds from
    // GetSurfaceLevel or GetCubeMapSurface outlives the texture.
    for (CRecSurface* s : m_surfaces) s->Release();
  }
  std::vector<CRecSurface*> m_surfaces;  // face-major: face * levels + level
  // Methods check a level against this count alone, so m_surfaces must hold m_faces * m_levels
  // entries by the time it is set.
  uint32_t m_levels = 0;
  uint32_t m_faces = 1;
};

class CRecTexture final : public IDspTexture9, public CDspRecordResource, public CRecTextureBase {
 public:
  CRecTexture(CDspRecordDevice* device, EDspD3DPool pool) : CDspRecordResource(device, pool, true) {}
  // The count starts at one, which is the creator's reference. Destruction runs the bases in
  // reverse: first the levels are released, then the texture leaves the device's table and drops
  // its hold on the device.
  MB2_RECORD_REFCOUNT
  EDspD3DResourceType GetType() const override { return D3DRTYPE_TEXTURE; }
  uint32_t GetId() const override { return ResourceId(); }
  uint32_t GetLevelCount() override { return m_levels; }
  DspResult GetLevelDesc(uint32_t level, SDspSurfaceDesc9* desc) override {
    if (level >= m_levels) return D3DERR_INVALIDCALL;
    return m_surfaces[level]->GetDesc(desc);
  }
  DspResult GetSurfaceLevel(uint32_t level, IDspSurface9** surface) override {
    if (!surface || level >= m_levels) return D3DERR_INVALIDCALL;
    // The caller receives a reference and has to release it.
    m_surfaces[level]->AddRef();
    *surface = m_surfaces[level];
    return D3D_OK;
  }
  DspResult LockRect(uint32_t level, SDspLockedRect9* locked, const SDspRect9* rect, uint32_t flags) override {
    if (level >= m_levels) return D3DERR_INVALIDCALL;
    // The lock state belongs to the level's surface, so two levels can be locked at the same time.
    return m_surfaces[level]->LockRect(locked, rect, flags);
  }
  DspResult UnlockRect(uint32_t level) override {
    if (level >= m_levels) return D3DERR_INVALIDCALL;
    return m_surfaces[level]->UnlockRect();
  }

 private:
  ~CRecTexture() override = default;
};

class CRecCubeTexture final : public IDspCubeTexture9, public CDspRecordResource, public CRecTextureBase {
 public:
  CRecCubeTexture(CDspRecordDevice* device, EDspD3DPool pool) : CDspRecordResource(device, pool, true) {}
  MB2_RECORD_REFCOUNT
  EDspD3DResourceType GetType() const override { return D3DRTYPE_CUBETEXTURE; }
  uint32_t GetId() const override { return ResourceId(); }
  uint32_t GetLevelCount() override { return m_levels; }
  DspResult GetLevelDesc(uint32_t level, SDspSurfaceDesc9* desc) override {
    if (level >= m_levels) return D3DERR_INVALIDCALL;
    return m_surfaces[level]->GetDesc(desc);
  }
  DspResult GetCubeMapSurface(EDspD3DCubeFace face, uint32_t level, IDspSurface9** surface) override {
    CRecSurface* s = At(face, level);
    // At does the range check for face and level and answers null outside them.
    if (!surface || !s) return D3DERR_INVALIDCALL;
    s->AddRef();
    *surface = s;
    return D3D_OK;
  }
  DspResult LockRect(EDspD3DCubeFace face, uint32_t level, SDspLockedRect9* locked, const SDspRect9* rect,
                     uint32_t flags) override {
    CRecSurface* s = At(face, level);
    return s ? s->LockRect(locked, rect, flags) : D3DERR_INVALIDCALL;
  }
  DspResult UnlockRect(EDspD3DCubeFace face, uint32_t level) override {
    CRecSurface* s = At(face, level);
    return s ? s->UnlockRect() : D3DERR_INVALIDCALL;
  }

 private:
  ~CRecCubeTexture() override = default;
  CRecSurface* At(uint32_t face, uint32_t level) const {
    // With 3 levels, face 2 and level 1 are found at 2 * 3 + 1 = 7.
    return face < 6 && level < m_levels ? m_surfaces[face * m_levels + level] : nullptr;
  }
};

// Levels are bare images instead of surfaces, so the whole texture has a single id and a level
// cannot be handed out as an object.
class CRecVolumeTexture final : public IDspVolumeTexture9, public CDspRecordResource {
 public:
  CRecVolumeTexture(CDspRecordDevice* device, EDspD3DPool pool, uint32_t usage)
      : CDspRecordResource(device, pool, true), m_usage(usage) {}
  MB2_RECORD_REFCOUNT
  EDspD3DResourceType GetType() const override { return D3DRTYPE_VOLUMETEXTURE; }
  uint32_t GetId() const override { return ResourceId(); }
  uint32_t GetLevelCount() override { return static_cast<uint32_t>(m_levels.size()); }
  DspResult GetLevelDesc(uint32_t level, SDspVolumeDesc9* desc) override {
    if (!desc || level >= m_levels.size()) return D3DERR_INVALIDCALL;
    const SImage& l = m_levels[level];
    *desc = SDspVolumeDesc9{l.format, m_usage, Pool(), l.width, l.height, l.depth};
    return D3D_OK;
  }
  DspResult LockBox(uint32_t level, SDspLockedBox9* locked, const SDspBox9* box, uint32_t /*flags*/) override {
    if (!locked || level >= m_levels.size() || m_levels[level].locked) return D3DERR_INVALIDCALL;
    SImage& l = m_levels[level];
    size_t offset = 0;
    // Bytes in one depth slice, which is both the slice pitch and the step for the box's front.
    const size_t slice = static_cast<size_t>(l.pitch) * l.rows;
    if (box) {
      if (box->right > l.width || box->bottom > l.height || box->back > l.depth || box->left >= box->right ||
          box->top >= box->bottom || box->front >= box->back) {
        return D3DERR_INVALIDCALL;
      }
      // Address handles the position within a slice, including the block alignment of compressed
      // formats. The depth is then added: front 2 with slices of 4096 bytes adds 8192.
      const SDspRect9 rect{static_cast<int32_t>(box->left), static_cast<int32_t>(box->top),
                           static_cast<int32_t>(box->right), static_cast<int32_t>(box->bottom)};
      if (!l.Address(&rect, offset)) return D3DERR_INVALIDCALL;
      offset += box->front * slice;
    }
    // Every refusal comes before this line, so a bad box does not leave the level locked.
    l.locked = true;
    locked->rowPitch = static_cast<int32_t>(l.pitch);
    locked->slicePitch = static_cast<int32_t>(slice);
    locked->bits = l.bytes.data() + offset;
    return D3D_OK;
  }
  DspResult UnlockBox(uint32_t level) override {
    return level < m_levels.size() ? m_levels[level].Unlock() : D3DERR_INVALIDCALL;
  }
  // The creator fills this before the texture is used. Adding levels later could move the images,
  // so it must not happen during a call that refers to one.
  std::vector<SImage> m_levels;

 private:
  ~CRecVolumeTexture() override = default;
  uint32_t m_usage;
};

// One class serves vertex and index buffers, with the interface as its parameter.
template <class TInterface>
class CRecBuffer final : public TInterface, public CDspRecordResource {
 public:
  CRecBuffer(CDspRecordDevice* device, EDspD3DPool pool, uint32_t size, uint32_t usage, EDspD3DFormat format)
      : CDspRecordResource(device, pool, true), m_bytes(size, 0), m_usage(usage), m_format(format) {}
  MB2_RECORD_REFCOUNT
  EDspD3DResourceType GetType() const override {
    // The format alone tells the two kinds apart, so an index buffer must be created with a known
    // format and a vertex buffer with D3DFMT_UNKNOWN.
    return m_format == D3DFMT_UNKNOWN ? D3DRTYPE_VERTEXBUFFER : D3DRTYPE_INDEXBUFFER;
  }
  uint32_t GetId() const override { return ResourceId(); }
  DspResult GetDesc(SDspBufferDesc9* desc) override {
    if (!desc) return D3DERR_INVALIDCALL;
    *desc = SDspBufferDesc9{m_format, m_usage, Pool(), static_cast<uint32_t>(m_bytes.size())};
    return D3D_OK;
  }
  DspResult Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) override {
    if (!data) return D3DERR_INVALIDCALL;
    *data = nullptr;
    if (m_locked) return D3DERR_INVALIDCALL;
    // Offset 0 with size 0 means the whole buffer. Size 0 at another offset stays an empty range,
    // accepted as long as the offset is within the buffer.
    if (size == 0 && offset == 0) size = static_cast<uint32_t>(m_bytes.size());
    // Added in 64 bits: offset 0xFFFFFFF0 with size 0x20 would wrap to 0x10 and pass.
    if (static_cast<uint64_t>(offset) + size > m_bytes.size()) return D3DERR_INVALIDCALL;
    if (flags & D3DLOCK_DISCARD) {
      // Fresh memory, zeroed: what the device still reads is not touched.
      // Two blocks take turns, since a new allocation of a large dynamic
      // buffer every frame (the terrain's) was most of a frame under the
      // sanitizers.
      m_spare.resize(m_bytes.size());
      // Needed because resize zeroes just newly added bytes, while the spare still holds data from
      // its last turn. The whole buffer is cleared, even when a small range is locked.
      std::fill(m_spare.begin(), m_spare.end(), uint8_t{0});
      // Only the memory blocks are exchanged, so a pointer from before this discard now refers to
      // the spare and loses its data at the next one.
      m_bytes.swap(m_spare);
    }
    m_locked = true;
    *data = m_bytes.data() + offset;
    return D3D_OK;
  }
  DspResult Unlock() override {
    if (!m_locked) return D3DERR_INVALIDCALL;
    m_locked = false;
    return D3D_OK;
  }

 private:
  ~CRecBuffer() override = default;
  std::vector<uint8_t> m_bytes;
  std::vector<uint8_t> m_spare;  // the block a discard turns to next
  uint32_t m_usage;
  EDspD3DFormat m_format;
  bool m_locked = false;
};

// Not a CDspRecordResource: it has no id, does not count for Reset and may outlive the device. The
// reference from GetElements is good only while the object lives.
class CRecDeclaration final : public IDspVertexDeclaration9 {
 public:
  explicit CRecDeclaration(std::vector<SDspVertexElement9> elements) : m_elements(std::move(elements)) {}
  MB2_RECORD_REFCOUNT
  const std::vector<SDspVertexElement9>& GetElements() const override { return m_elements; }

 private:
  ~CRecDeclaration() override = default;
  std::vector<SDspVertexElement9> m_elements;
};

// Holds a program's description for either shader interface, on the same terms as CRecDeclaration.
template <class TInterface>
class CRecShader final : public TInterface {
 public:
  explicit CRecShader(SDspProgramDesc program) : m_program(std::move(program)) {}
  MB2_RECORD_REFCOUNT
  const SDspProgramDesc& GetProgram() const override { return m_program; }

 private:
  ~CRecShader() override = default;
  SDspProgramDesc m_program;
};

// The cast is unchecked, so the surface must be one of this device's own. Null stays null.
inline CRecSurface* AsSurface(IDspSurface9* s) { return static_cast<CRecSurface*>(s); }

inline CRecTextureBase* AsTextureBase(IDspBaseTexture9* t) {
  if (!t) return nullptr;
  // IDspBaseTexture9 and CRecTextureBase are unrelated, so the pointer has to pass through the
  // concrete class, which GetType picks. The compiler then adjusts the address to the right base.
  if (t->GetType() == D3DRTYPE_TEXTURE) return static_cast<CRecTexture*>(t);
  if (t->GetType() == D3DRTYPE_CUBETEXTURE) return static_cast<CRecCubeTexture*>(t);
  // Volume textures end here, as they have no surfaces; callers must expect null.
  return nullptr;
}

}  // namespace dsp_record
