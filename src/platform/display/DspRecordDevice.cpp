#include "platform/display/DspRecordDevice.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "platform/display/DspPixelFormat.h"

// Every resource of a recording device: its id in the device's table, its
// pool, and a reference on the device so that the device outlives it.
class CDspRecordResource {
 public:
  CDspRecordResource(CDspRecordDevice* device, EDspD3DPool pool, bool counted, bool implicit = false)
      : m_device(device), m_pool(pool), m_counted(counted), m_implicit(implicit) {
    m_id = device->RegisterResource(this);
    if (!m_implicit) device->AddRef();
  }
  virtual ~CDspRecordResource() {
    m_device->UnregisterResource(m_id);
    if (!m_implicit) m_device->Release();
  }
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

namespace {

constexpr uint64_t kMaxResourceBytes = uint64_t{1} << 31;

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
  uint32_t pitch = 0, rows = 0;
  std::vector<uint8_t> bytes;
  bool locked = false;

  void Allocate(EDspD3DFormat f, uint32_t w, uint32_t h, uint32_t d) {
    format = f;
    width = w;
    height = h;
    depth = d;
    pitch = DspFormatPitch(f, w);
    rows = DspFormatRowCount(f, h);
    bytes.assign(static_cast<size_t>(pitch) * rows * d, 0);
  }
  uint32_t BytesPerPixel() const { return DspFormatBitsPerPixel(format) / 8; }

  // The address of a rectangle's first byte; false when the rectangle is outside.
  bool Address(const SDspRect9* rect, size_t& offset) const {
    if (!rect) {
      offset = 0;
      return true;
    }
    if (rect->left < 0 || rect->top < 0 || rect->right > static_cast<int32_t>(width) ||
        rect->bottom > static_cast<int32_t>(height) || rect->left >= rect->right || rect->top >= rect->bottom) {
      return false;
    }
    if (DspFormatIsCompressed(format)) {
      if ((rect->left | rect->top) & 3) return false;
      offset = static_cast<size_t>(rect->top / 4) * pitch + static_cast<size_t>(rect->left / 4) * DspFormatBlockBytes(format);
    } else {
      offset = static_cast<size_t>(rect->top) * pitch + static_cast<size_t>(rect->left) * BytesPerPixel();
    }
    return true;
  }

  DspResult Lock(SDspLockedRect9* out, const SDspRect9* rect) {
    if (!out || locked) return D3DERR_INVALIDCALL;
    size_t offset = 0;
    if (!Address(rect, offset)) return D3DERR_INVALIDCALL;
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

uint32_t Channel(uint32_t color, int shift, int bits) { return ((color >> shift) & 0xFF) >> (8 - bits); }

// Writes one colour (A8R8G8B8) in the image's format at a pixel.
void WritePixel(SImage& image, uint8_t* at, uint32_t color) {
  const uint32_t a = color >> 24, r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, b = color & 0xFF;
  auto put16 = [&](uint32_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
  };
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
  };
  switch (image.format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
      put32(color);
      break;
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8:
      put32((a << 24) | (b << 16) | (g << 8) | r);
      break;
    case D3DFMT_R8G8B8:
      at[0] = static_cast<uint8_t>(b);
      at[1] = static_cast<uint8_t>(g);
      at[2] = static_cast<uint8_t>(r);
      break;
    case D3DFMT_R5G6B5:
      put16((Channel(color, 16, 5) << 11) | (Channel(color, 8, 6) << 5) | Channel(color, 0, 5));
      break;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
      put16((Channel(color, 24, 1) << 15) | (Channel(color, 16, 5) << 10) | (Channel(color, 8, 5) << 5) |
            Channel(color, 0, 5));
      break;
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
      put16((Channel(color, 24, 4) << 12) | (Channel(color, 16, 4) << 8) | (Channel(color, 8, 4) << 4) |
            Channel(color, 0, 4));
      break;
    case D3DFMT_A8:
      at[0] = static_cast<uint8_t>(a);
      break;
    case D3DFMT_L8:
      at[0] = static_cast<uint8_t>(r);
      break;
    case D3DFMT_R32F: {
      const float f = static_cast<float>(r) / 255.0f;
      std::memcpy(at, &f, 4);
      break;
    }
    case D3DFMT_A32B32G32R32F: {
      const float f[4] = {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
                          static_cast<float>(b) / 255.0f, static_cast<float>(a) / 255.0f};
      std::memcpy(at, f, 16);
      break;
    }
    default: {
      // Other formats keep the colour's bytes as far as the pixel reaches.
      const uint32_t n = image.BytesPerPixel();
      for (uint32_t i = 0; i < n; ++i) at[i] = i < 4 ? static_cast<uint8_t>(color >> (8 * i)) : 0;
      break;
    }
  }
}

void WriteDepth(SImage& image, uint8_t* at, float z, uint32_t stencil, uint32_t flags) {
  z = std::clamp(z, 0.0f, 1.0f);
  uint32_t value = 0;
  switch (image.format) {
    case D3DFMT_D16: {
      if (!(flags & D3DCLEAR_ZBUFFER)) return;
      const uint32_t v = static_cast<uint32_t>(z * 65535.0f + 0.5f);
      at[0] = static_cast<uint8_t>(v);
      at[1] = static_cast<uint8_t>(v >> 8);
      return;
    }
    case D3DFMT_D32:
      if (!(flags & D3DCLEAR_ZBUFFER)) return;
      value = static_cast<uint32_t>(static_cast<double>(z) * 4294967295.0 + 0.5);
      break;
    default: {
      std::memcpy(&value, at, 4);
      if (flags & D3DCLEAR_ZBUFFER) {
        value = (value & 0xFF000000u) | static_cast<uint32_t>(static_cast<double>(z) * 16777215.0 + 0.5);
      }
      if ((flags & D3DCLEAR_STENCIL) && image.format != D3DFMT_D24X8) {
        value = (value & 0x00FFFFFFu) | ((stencil & 0xFF) << 24);
      }
      break;
    }
  }
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Two formats whose pixels copy byte for byte.
bool SameLayout(EDspD3DFormat a, EDspD3DFormat b) {
  if (a == b) return true;
  auto x = [](EDspD3DFormat f) {
    return f == D3DFMT_X8R8G8B8 ? D3DFMT_A8R8G8B8 : f == D3DFMT_X8B8G8R8 ? D3DFMT_A8B8G8R8 : f;
  };
  return x(a) == x(b);
}

class CRecSurface final : public IDspSurface9, public CDspRecordResource {
 public:
  CRecSurface(CDspRecordDevice* device, EDspD3DFormat format, uint32_t width, uint32_t height, uint32_t usage,
              EDspD3DPool pool, bool counted, bool implicit = false)
      : CDspRecordResource(device, pool, counted, implicit), m_usage(usage), m_implicit(implicit) {
    m_image.Allocate(format, width, height, 1);
  }
  uint32_t AddRef() override { return ++m_refs; }
  uint32_t Release() override {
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
  void Resize(EDspD3DFormat format, uint32_t width, uint32_t height) { m_image.Allocate(format, width, height, 1); }

 private:
  ~CRecSurface() override = default;
  friend class ::CDspRecordDevice;
  uint32_t m_refs = 1;
  SImage m_image;
  uint32_t m_usage;
  bool m_implicit;
};

// Textures keep their levels (and faces) as surfaces of their own.
class CRecTextureBase {
 public:
  virtual ~CRecTextureBase() {
    for (CRecSurface* s : m_surfaces) s->Release();
  }
  std::vector<CRecSurface*> m_surfaces;  // face-major: face * levels + level
  uint32_t m_levels = 0;
  uint32_t m_faces = 1;
};

class CRecTexture final : public IDspTexture9, public CDspRecordResource, public CRecTextureBase {
 public:
  CRecTexture(CDspRecordDevice* device, EDspD3DPool pool) : CDspRecordResource(device, pool, true) {}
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
    m_surfaces[level]->AddRef();
    *surface = m_surfaces[level];
    return D3D_OK;
  }
  DspResult LockRect(uint32_t level, SDspLockedRect9* locked, const SDspRect9* rect, uint32_t flags) override {
    if (level >= m_levels) return D3DERR_INVALIDCALL;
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
    return face < 6 && level < m_levels ? m_surfaces[face * m_levels + level] : nullptr;
  }
};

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
    const size_t slice = static_cast<size_t>(l.pitch) * l.rows;
    if (box) {
      if (box->right > l.width || box->bottom > l.height || box->back > l.depth || box->left >= box->right ||
          box->top >= box->bottom || box->front >= box->back) {
        return D3DERR_INVALIDCALL;
      }
      const SDspRect9 rect{static_cast<int32_t>(box->left), static_cast<int32_t>(box->top),
                           static_cast<int32_t>(box->right), static_cast<int32_t>(box->bottom)};
      if (!l.Address(&rect, offset)) return D3DERR_INVALIDCALL;
      offset += box->front * slice;
    }
    l.locked = true;
    locked->rowPitch = static_cast<int32_t>(l.pitch);
    locked->slicePitch = static_cast<int32_t>(slice);
    locked->bits = l.bytes.data() + offset;
    return D3D_OK;
  }
  DspResult UnlockBox(uint32_t level) override {
    return level < m_levels.size() ? m_levels[level].Unlock() : D3DERR_INVALIDCALL;
  }
  std::vector<SImage> m_levels;

 private:
  ~CRecVolumeTexture() override = default;
  uint32_t m_usage;
};

template <class TInterface>
class CRecBuffer final : public TInterface, public CDspRecordResource {
 public:
  CRecBuffer(CDspRecordDevice* device, EDspD3DPool pool, uint32_t size, uint32_t usage, EDspD3DFormat format)
      : CDspRecordResource(device, pool, true), m_bytes(size, 0), m_usage(usage), m_format(format) {}
  MB2_RECORD_REFCOUNT
  EDspD3DResourceType GetType() const override {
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
    if (size == 0 && offset == 0) size = static_cast<uint32_t>(m_bytes.size());
    if (static_cast<uint64_t>(offset) + size > m_bytes.size()) return D3DERR_INVALIDCALL;
    if (flags & D3DLOCK_DISCARD) {
      // Fresh memory, zeroed: what the device still reads is not touched.
      // Two blocks take turns, since a new allocation of a large dynamic
      // buffer every frame (the terrain's) was most of a frame under the
      // sanitizers.
      m_spare.resize(m_bytes.size());
      std::fill(m_spare.begin(), m_spare.end(), uint8_t{0});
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

class CRecDeclaration final : public IDspVertexDeclaration9 {
 public:
  explicit CRecDeclaration(std::vector<SDspVertexElement9> elements) : m_elements(std::move(elements)) {}
  MB2_RECORD_REFCOUNT
  const std::vector<SDspVertexElement9>& GetElements() const override { return m_elements; }

 private:
  ~CRecDeclaration() override = default;
  std::vector<SDspVertexElement9> m_elements;
};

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

CRecSurface* AsSurface(IDspSurface9* s) { return static_cast<CRecSurface*>(s); }

CRecTextureBase* AsTextureBase(IDspBaseTexture9* t) {
  if (!t) return nullptr;
  if (t->GetType() == D3DRTYPE_TEXTURE) return static_cast<CRecTexture*>(t);
  if (t->GetType() == D3DRTYPE_CUBETEXTURE) return static_cast<CRecCubeTexture*>(t);
  return nullptr;
}

constexpr const char* kOpNames[] = {
    "TestCooperativeLevel", "Reset", "Present", "BeginScene", "EndScene", "SetGammaRamp", "ShowCursor",
    "SetCursorPosition", "SetCursorProperties", "EvictManagedResources", "SetRenderTarget", "SetDepthStencilSurface",
    "Clear", "SetViewport", "SetScissorRect", "SetClipPlane", "StretchRect", "GetRenderTargetData", "UpdateSurface",
    "UpdateTexture", "ColorFill", "CreateTexture", "CreateCubeTexture", "CreateVolumeTexture", "CreateVertexBuffer",
    "CreateIndexBuffer", "CreateRenderTarget", "CreateDepthStencilSurface", "CreateOffscreenPlainSurface",
    "CreateVertexDeclaration", "CreateVertexShader", "CreatePixelShader", "SetRenderState", "SetSamplerState",
    "SetTexture", "SetVertexShader", "SetPixelShader", "SetVertexShaderConstant", "SetPixelShaderConstant",
    "SetVertexDeclaration", "SetStreamSource", "SetStreamSourceFreq", "SetIndices", "DrawPrimitive",
    "DrawIndexedPrimitive", "DrawPrimitiveUP", "DrawIndexedPrimitiveUP"};
static_assert(std::size(kOpNames) == static_cast<size_t>(EDspRecordOp::Count));

uint32_t IdOf(IDspResource9* r) { return r ? r->GetId() : 0; }

}  // namespace

const char* DspRecordOpName(EDspRecordOp op) {
  const size_t i = static_cast<size_t>(op);
  return i < std::size(kOpNames) ? kOpNames[i] : "?";
}

uint32_t SDspRecordDraw::GetTexture(uint32_t stage) const {
  const auto it = state.textures.find(stage);
  return it != state.textures.end() ? it->second : 0;
}

uint32_t SDspRecordDraw::GetSamplerState(uint32_t stage, uint32_t type) const {
  const auto s = state.samplerStates.find(stage);
  if (s == state.samplerStates.end()) return 0;
  const auto it = s->second.find(type);
  return it != s->second.end() ? it->second : 0;
}

std::optional<uint32_t> SDspRecordDraw::GetRenderState(uint32_t rs) const {
  const auto it = state.renderStates.find(rs);
  if (it == state.renderStates.end()) return std::nullopt;
  return it->second;
}

std::optional<std::array<float, 4>> SDspRecordDraw::GetVertexConstant(uint32_t reg) const {
  const auto it = state.vertexConstants.floats.find(reg);
  if (it == state.vertexConstants.floats.end()) return std::nullopt;
  return it->second;
}

std::optional<std::array<float, 4>> SDspRecordDraw::GetPixelConstant(uint32_t reg) const {
  const auto it = state.pixelConstants.floats.find(reg);
  if (it == state.pixelConstants.floats.end()) return std::nullopt;
  return it->second;
}

SDspRecordAdapter DspDefaultRecordAdapter() {
  SDspRecordAdapter a;
  a.identifier.description = "Recording device";
  a.identifier.deviceName = "record0";
  a.identifier.driver = "record";
  a.identifier.driverVersion = (uint64_t{1} << 48) | (uint64_t{0} << 32) | (uint64_t{0} << 16) | 1;
  static constexpr uint32_t kSizes[][2] = {{640, 480},   {800, 600},   {1024, 768},  {1152, 864},  {1280, 720},
                                           {1280, 800},  {1280, 960},  {1280, 1024}, {1366, 768},  {1440, 900},
                                           {1600, 900},  {1600, 1200}, {1680, 1050}, {1920, 1080}, {1920, 1200},
                                           {2560, 1440}};
  for (EDspD3DFormat f : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) {
    for (const auto& s : kSizes) a.modes.push_back({s[0], s[1], 60, f});
  }
  return a;
}

// ---------------------------------------------------------------------------
// The Direct3D object

CDspRecordDirect3D9::CDspRecordDirect3D9() : m_injections(std::make_shared<SDspRecordInjections>()) {
  m_injections->adapters.push_back(DspDefaultRecordAdapter());
}

CDspRecordDirect3D9* CDspRecordDirect3D9::Create() { return new CDspRecordDirect3D9(); }

uint32_t CDspRecordDirect3D9::AddRef() { return ++m_refs; }

uint32_t CDspRecordDirect3D9::Release() {
  const uint32_t left = --m_refs;
  if (left == 0) delete this;
  return left;
}

uint32_t CDspRecordDirect3D9::GetAdapterCount() { return static_cast<uint32_t>(m_injections->adapters.size()); }

DspResult CDspRecordDirect3D9::GetAdapterIdentifier(uint32_t adapter, uint32_t /*flags*/,
                                                    SDspAdapterIdentifier9* identifier) {
  if (!identifier || adapter >= GetAdapterCount()) return D3DERR_INVALIDCALL;
  *identifier = m_injections->adapters[adapter].identifier;
  return D3D_OK;
}

uint32_t CDspRecordDirect3D9::GetAdapterModeCount(uint32_t adapter, EDspD3DFormat format) {
  if (adapter >= GetAdapterCount()) return 0;
  const auto& modes = m_injections->adapters[adapter].modes;
  return static_cast<uint32_t>(
      std::count_if(modes.begin(), modes.end(), [&](const SDspD3DDisplayMode& m) { return m.format == format; }));
}

DspResult CDspRecordDirect3D9::EnumAdapterModes(uint32_t adapter, EDspD3DFormat format, uint32_t mode,
                                                SDspD3DDisplayMode* out) {
  if (!out || adapter >= GetAdapterCount()) return D3DERR_INVALIDCALL;
  uint32_t n = 0;
  for (const SDspD3DDisplayMode& m : m_injections->adapters[adapter].modes) {
    if (m.format != format) continue;
    if (n++ == mode) {
      *out = m;
      return D3D_OK;
    }
  }
  return D3DERR_INVALIDCALL;
}

DspResult CDspRecordDirect3D9::GetAdapterDisplayMode(uint32_t adapter, SDspD3DDisplayMode* out) {
  if (!out || adapter >= GetAdapterCount()) return D3DERR_INVALIDCALL;
  const auto& modes = m_injections->adapters[adapter].modes;
  if (modes.empty()) return D3DERR_NOTAVAILABLE;
  // The largest mode stands for the desktop.
  *out = *std::max_element(modes.begin(), modes.end(), [](const SDspD3DDisplayMode& a, const SDspD3DDisplayMode& b) {
    return uint64_t{a.width} * a.height < uint64_t{b.width} * b.height;
  });
  return D3D_OK;
}

DspResult CDspRecordDirect3D9::CheckDeviceFormat(uint32_t adapter, EDspD3DDevType /*type*/,
                                                 EDspD3DFormat /*adapterFormat*/, uint32_t usage,
                                                 EDspD3DResourceType /*resourceType*/, EDspD3DFormat checkFormat) {
  if (adapter >= GetAdapterCount()) return D3DERR_INVALIDCALL;
  for (const auto& f : m_injections->failingFormats) {
    if ((usage & f.first) == f.first && f.second == checkFormat) return D3DERR_NOTAVAILABLE;
  }
  if ((usage & D3DUSAGE_DEPTHSTENCIL) && !DspFormatIsDepth(checkFormat)) return D3DERR_NOTAVAILABLE;
  return DspFormatBitsPerPixel(checkFormat) != 0 ? D3D_OK : D3DERR_NOTAVAILABLE;
}

DspResult CDspRecordDirect3D9::CheckDepthStencilMatch(uint32_t adapter, EDspD3DDevType /*type*/,
                                                      EDspD3DFormat /*adapterFormat*/,
                                                      EDspD3DFormat /*renderTargetFormat*/,
                                                      EDspD3DFormat depthFormat) {
  if (adapter >= GetAdapterCount()) return D3DERR_INVALIDCALL;
  for (const auto& f : m_injections->failingFormats) {
    if ((f.first & D3DUSAGE_DEPTHSTENCIL) && f.second == depthFormat) return D3DERR_NOTAVAILABLE;
  }
  return DspFormatIsDepth(depthFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

DspResult CDspRecordDirect3D9::GetDeviceCaps(uint32_t adapter, EDspD3DDevType /*type*/, SDspCaps9* caps) {
  if (!caps || adapter >= GetAdapterCount()) return D3DERR_INVALIDCALL;
  *caps = m_injections->caps;
  return D3D_OK;
}

DspResult CDspRecordDirect3D9::CreateDevice(uint32_t adapter, EDspD3DDevType /*type*/, void* /*window*/,
                                            uint32_t /*behaviorFlags*/, SDspPresentParameters9* parameters,
                                            IDspDevice9** device) {
  if (!device) return D3DERR_INVALIDCALL;
  *device = nullptr;
  if (m_injections->createDeviceResult != D3D_OK) return m_injections->createDeviceResult;
  if (!parameters || adapter >= GetAdapterCount() || parameters->backBufferWidth == 0 ||
      parameters->backBufferHeight == 0 || DspFormatBitsPerPixel(parameters->backBufferFormat) == 0) {
    return D3DERR_INVALIDCALL;
  }
  m_injections->loss = 0;
  auto* created = new CDspRecordDevice(this, m_injections, *parameters, adapter);
  m_device = created;
  *device = created;
  return D3D_OK;
}

void CDspRecordDirect3D9::SetShaderVersions(uint32_t vertex, uint32_t pixel) {
  m_injections->caps.vertexShaderVersion = 0xFFFE0000u | (vertex & 0xFFFF);
  m_injections->caps.pixelShaderVersion = 0xFFFF0000u | (pixel & 0xFFFF);
}

void CDspRecordDirect3D9::FailCheckDeviceFormat(uint32_t usage, EDspD3DFormat format) {
  m_injections->failingFormats.emplace_back(usage, format);
}

void CDspRecordDirect3D9::FailResourceCreation(uint64_t n) {
  m_injections->failCreationAt = n;
  m_injections->creationCounter = 0;
}

void CDspRecordDirect3D9::LoseDevice() { m_injections->loss = 1; }

void CDspRecordDirect3D9::MakeResettable() {
  if (m_injections->loss == 1) m_injections->loss = 2;
}

void CDspRecordDirect3D9::OnDeviceDestroyed(CDspRecordDevice* device) {
  if (m_device == device) m_device = nullptr;
}

// ---------------------------------------------------------------------------
// The device

CDspRecordDevice::CDspRecordDevice(CDspRecordDirect3D9* owner, std::shared_ptr<SDspRecordInjections> injections,
                                   const SDspPresentParameters9& parameters, uint32_t adapter)
    : m_owner(owner), m_injections(std::move(injections)), m_parameters(parameters), m_adapter(adapter) {
  m_owner->AddRef();
  for (uint32_t i = 0; i < 256; ++i) {
    const auto v = static_cast<uint16_t>(i * 257);
    m_gamma.red[i] = m_gamma.green[i] = m_gamma.blue[i] = v;
  }
  MakeBackBuffer();
  ResetState();
}

CDspRecordDevice::~CDspRecordDevice() {
  delete static_cast<CRecSurface*>(m_backBuffer);
  m_owner->OnDeviceDestroyed(this);
  m_owner->Release();
}

void CDspRecordDevice::MakeBackBuffer() {
  if (!m_backBuffer) {
    m_backBuffer = new CRecSurface(this, m_parameters.backBufferFormat, m_parameters.backBufferWidth,
                                   m_parameters.backBufferHeight, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, false, true);
  } else {
    static_cast<CRecSurface*>(m_backBuffer)
        ->Resize(m_parameters.backBufferFormat, m_parameters.backBufferWidth, m_parameters.backBufferHeight);
  }
}

void CDspRecordDevice::ResetState() {
  m_state = SDspRecordState{};
  m_state.renderTargetId = m_backBuffer->ResourceId();
  m_state.viewport = SDspViewport9{0, 0, m_parameters.backBufferWidth, m_parameters.backBufferHeight, 0.0f, 1.0f};
  m_inScene = false;
}

uint32_t CDspRecordDevice::AddRef() { return ++m_refs; }

uint32_t CDspRecordDevice::Release() {
  const uint32_t left = --m_refs;
  if (left == 0) delete this;
  return left;
}

uint32_t CDspRecordDevice::RegisterResource(CDspRecordResource* resource) {
  const uint32_t id = m_nextId++;
  m_resources[id] = resource;
  return id;
}

void CDspRecordDevice::UnregisterResource(uint32_t id) { m_resources.erase(id); }

CDspRecordResource* CDspRecordDevice::FindResource(uint32_t id) const {
  const auto it = m_resources.find(id);
  return it != m_resources.end() ? it->second : nullptr;
}

uint32_t CDspRecordDevice::CountDefaultPoolResources() const {
  return static_cast<uint32_t>(std::count_if(m_resources.begin(), m_resources.end(),
                                             [](const auto& r) { return r.second->CountsForReset(); }));
}

CDspRecordDevice::ELoss CDspRecordDevice::GetLoss() const {
  return m_injections->loss == 0 ? ELoss::None : m_injections->loss == 1 ? ELoss::Lost : ELoss::Resettable;
}

DspResult CDspRecordDevice::Log(EDspRecordOp op, DspResult result, uint32_t a0, uint32_t a1, uint32_t a2,
                                uint32_t a3) {
  ++m_counts[static_cast<size_t>(op)];
  if (!m_injections->countOnly) m_calls.push_back(SDspRecordCall{op, result, {a0, a1, a2, a3}});
  return result;
}

void CDspRecordDevice::ClearLog() {
  m_calls.clear();
  m_draws.clear();
}

bool CDspRecordDevice::CreationFails() {
  SDspRecordInjections& in = *m_injections;
  if (in.failCreationAt == 0) return false;
  if (++in.creationCounter != in.failCreationAt) return false;
  in.failCreationAt = 0;
  return true;
}

DspResult CDspRecordDevice::TestCooperativeLevel() {
  const uint8_t loss = m_injections->loss;
  return Log(EDspRecordOp::TestCooperativeLevel,
             loss == 0 ? D3D_OK : loss == 1 ? D3DERR_DEVICELOST : D3DERR_DEVICENOTRESET);
}

DspResult CDspRecordDevice::Reset(SDspPresentParameters9* parameters) {
  SDspRecordInjections& in = *m_injections;
  if (!parameters || parameters->backBufferWidth == 0 || parameters->backBufferHeight == 0 ||
      DspFormatBitsPerPixel(parameters->backBufferFormat) == 0) {
    return Log(EDspRecordOp::Reset, D3DERR_INVALIDCALL);
  }
  if (in.loss == 1) return Log(EDspRecordOp::Reset, D3DERR_DEVICELOST);
  DspResult result = D3D_OK;
  if (in.nextResetResult != D3D_OK) {
    result = in.nextResetResult;
    in.nextResetResult = D3D_OK;
  } else if (m_inScene || CountDefaultPoolResources() != 0) {
    // Every default-pool object must be gone before a reset.
    result = D3DERR_INVALIDCALL;
  }
  if (DspFailed(result)) {
    // A failed reset leaves the device waiting for the next one.
    in.loss = 2;
    return Log(EDspRecordOp::Reset, result, CountDefaultPoolResources());
  }
  m_parameters = *parameters;
  MakeBackBuffer();
  ResetState();
  in.loss = 0;
  return Log(EDspRecordOp::Reset, D3D_OK, parameters->backBufferWidth, parameters->backBufferHeight,
             parameters->windowed ? 1u : 0u);
}

DspResult CDspRecordDevice::Present() {
  if (m_inScene) return Log(EDspRecordOp::Present, D3DERR_INVALIDCALL);
  if (m_injections->paced) {
    // As a vertical sync at 60 Hz would: headless game runs do not spin.
    using namespace std::chrono;
    const int64_t now = duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
    if (m_nextPresentNs > now) std::this_thread::sleep_for(nanoseconds(m_nextPresentNs - now));
    m_nextPresentNs = std::max(now, m_nextPresentNs) + 1000000000 / 60;
  }
  return Log(EDspRecordOp::Present, m_injections->loss != 0 ? D3DERR_DEVICELOST : D3D_OK);
}

DspResult CDspRecordDevice::GetDeviceCaps(SDspCaps9* caps) {
  if (!caps) return D3DERR_INVALIDCALL;
  *caps = m_injections->caps;
  return D3D_OK;
}

DspResult CDspRecordDevice::BeginScene() {
  if (m_inScene) return Log(EDspRecordOp::BeginScene, D3DERR_INVALIDCALL);
  m_inScene = true;
  return Log(EDspRecordOp::BeginScene, D3D_OK);
}

DspResult CDspRecordDevice::EndScene() {
  if (!m_inScene) return Log(EDspRecordOp::EndScene, D3DERR_INVALIDCALL);
  m_inScene = false;
  return Log(EDspRecordOp::EndScene, D3D_OK);
}

void CDspRecordDevice::SetGammaRamp(uint32_t swapChain, uint32_t flags, const SDspGammaRamp9* ramp) {
  if (ramp) m_gamma = *ramp;
  Log(EDspRecordOp::SetGammaRamp, D3D_OK, swapChain, flags);
}

void CDspRecordDevice::GetGammaRamp(uint32_t /*swapChain*/, SDspGammaRamp9* ramp) {
  if (ramp) *ramp = m_gamma;
}

bool CDspRecordDevice::ShowCursor(bool show) {
  const bool was = m_cursorShown;
  m_cursorShown = show;
  Log(EDspRecordOp::ShowCursor, D3D_OK, show ? 1u : 0u);
  return was;
}

void CDspRecordDevice::SetCursorPosition(int32_t x, int32_t y, uint32_t flags) {
  Log(EDspRecordOp::SetCursorPosition, D3D_OK, static_cast<uint32_t>(x), static_cast<uint32_t>(y), flags);
}

DspResult CDspRecordDevice::SetCursorProperties(uint32_t hotSpotX, uint32_t hotSpotY, IDspSurface9* image) {
  return Log(EDspRecordOp::SetCursorProperties, image ? D3D_OK : D3DERR_INVALIDCALL, hotSpotX, hotSpotY,
             IdOf(image));
}

uint32_t CDspRecordDevice::GetAvailableTextureMem() { return 256u << 20; }

DspResult CDspRecordDevice::EvictManagedResources() { return Log(EDspRecordOp::EvictManagedResources, D3D_OK); }

DspResult CDspRecordDevice::GetBackBuffer(uint32_t swapChain, uint32_t index, uint32_t /*type*/,
                                          IDspSurface9** surface) {
  if (!surface || swapChain != 0 || index != 0) return D3DERR_INVALIDCALL;
  auto* bb = static_cast<CRecSurface*>(m_backBuffer);
  bb->AddRef();
  *surface = bb;
  return D3D_OK;
}

DspResult CDspRecordDevice::GetRenderTarget(uint32_t index, IDspSurface9** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (index != 0) return D3DERR_NOTFOUND;
  auto* rt = static_cast<CRecSurface*>(FindResource(m_state.renderTargetId));
  if (!rt) return D3DERR_NOTFOUND;
  rt->AddRef();
  *surface = rt;
  return D3D_OK;
}

DspResult CDspRecordDevice::SetRenderTarget(uint32_t index, IDspSurface9* surface) {
  if (index != 0 || !surface || !(AsSurface(surface)->Usage() & D3DUSAGE_RENDERTARGET)) {
    return Log(EDspRecordOp::SetRenderTarget, D3DERR_INVALIDCALL, index, IdOf(surface));
  }
  m_state.renderTargetId = surface->GetId();
  const SImage& image = AsSurface(surface)->Image();
  // A new target brings a viewport over all of it.
  m_state.viewport = SDspViewport9{0, 0, image.width, image.height, 0.0f, 1.0f};
  return Log(EDspRecordOp::SetRenderTarget, D3D_OK, index, IdOf(surface));
}

DspResult CDspRecordDevice::GetDepthStencilSurface(IDspSurface9** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  auto* ds = static_cast<CRecSurface*>(FindResource(m_state.depthStencilId));
  if (!ds) return D3DERR_NOTFOUND;
  ds->AddRef();
  *surface = ds;
  return D3D_OK;
}

DspResult CDspRecordDevice::SetDepthStencilSurface(IDspSurface9* surface) {
  if (surface && !DspFormatIsDepth(AsSurface(surface)->Image().format)) {
    return Log(EDspRecordOp::SetDepthStencilSurface, D3DERR_INVALIDCALL, IdOf(surface));
  }
  m_state.depthStencilId = IdOf(surface);
  return Log(EDspRecordOp::SetDepthStencilSurface, D3D_OK, IdOf(surface));
}

DspResult CDspRecordDevice::Clear(uint32_t rectCount, const SDspRect9* rects, uint32_t flags, uint32_t color,
                                  float z, uint32_t stencil) {
  if ((rectCount != 0) != (rects != nullptr)) return Log(EDspRecordOp::Clear, D3DERR_INVALIDCALL, flags, color);
  const SDspViewport9& vp = m_state.viewport;
  const SDspRect9 viewRect{static_cast<int32_t>(vp.x), static_cast<int32_t>(vp.y),
                           static_cast<int32_t>(vp.x + vp.width), static_cast<int32_t>(vp.y + vp.height)};
  auto clearImage = [&](SImage& image, bool depth) {
    const uint32_t bpp = image.BytesPerPixel();
    if (bpp == 0) return;
    auto fill = [&](SDspRect9 r) {
      r.left = std::max({r.left, viewRect.left, 0});
      r.top = std::max({r.top, viewRect.top, 0});
      r.right = std::min({r.right, viewRect.right, static_cast<int32_t>(image.width)});
      r.bottom = std::min({r.bottom, viewRect.bottom, static_cast<int32_t>(image.height)});
      for (int32_t y = r.top; y < r.bottom; ++y) {
        uint8_t* row = image.bytes.data() + static_cast<size_t>(y) * image.pitch;
        for (int32_t x = r.left; x < r.right; ++x) {
          uint8_t* at = row + static_cast<size_t>(x) * bpp;
          if (depth) WriteDepth(image, at, z, stencil, flags);
          else WritePixel(image, at, color);
        }
      }
    };
    if (rectCount == 0) fill(viewRect);
    for (uint32_t i = 0; i < rectCount; ++i) fill(rects[i]);
  };
  // Counting only, clears stand for the hardware's work and write nothing.
  const bool write = !m_injections->countOnly;
  if ((flags & D3DCLEAR_TARGET) && write) {
    if (auto* rt = static_cast<CRecSurface*>(FindResource(m_state.renderTargetId))) clearImage(rt->Image(), false);
  }
  if (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) {
    auto* ds = static_cast<CRecSurface*>(FindResource(m_state.depthStencilId));
    if (!ds) return Log(EDspRecordOp::Clear, D3DERR_INVALIDCALL, flags, color);
    if (write) clearImage(ds->Image(), true);
  }
  uint32_t zBits = 0;
  std::memcpy(&zBits, &z, 4);
  return Log(EDspRecordOp::Clear, D3D_OK, flags, color, zBits, stencil);
}

DspResult CDspRecordDevice::SetViewport(const SDspViewport9* viewport) {
  if (!viewport) return Log(EDspRecordOp::SetViewport, D3DERR_INVALIDCALL);
  m_state.viewport = *viewport;
  return Log(EDspRecordOp::SetViewport, D3D_OK, viewport->x, viewport->y, viewport->width, viewport->height);
}

DspResult CDspRecordDevice::GetViewport(SDspViewport9* viewport) {
  if (!viewport) return D3DERR_INVALIDCALL;
  *viewport = m_state.viewport;
  return D3D_OK;
}

DspResult CDspRecordDevice::SetScissorRect(const SDspRect9* rect) {
  if (!rect) return Log(EDspRecordOp::SetScissorRect, D3DERR_INVALIDCALL);
  return Log(EDspRecordOp::SetScissorRect, D3D_OK, static_cast<uint32_t>(rect->left),
             static_cast<uint32_t>(rect->top), static_cast<uint32_t>(rect->right), static_cast<uint32_t>(rect->bottom));
}

DspResult CDspRecordDevice::SetClipPlane(uint32_t index, const float* plane) {
  return Log(EDspRecordOp::SetClipPlane, plane && index < 6 ? D3D_OK : D3DERR_INVALIDCALL, index);
}

DspResult CDspRecordDevice::StretchRect(IDspSurface9* source, const SDspRect9* sourceRect, IDspSurface9* dest,
                                        const SDspRect9* destRect, EDspD3DTextureFilter filter) {
  if (!source || !dest || source == dest) return Log(EDspRecordOp::StretchRect, D3DERR_INVALIDCALL);
  SImage& s = AsSurface(source)->Image();
  SImage& d = AsSurface(dest)->Image();
  const SDspRect9 sr = sourceRect ? *sourceRect
                                  : SDspRect9{0, 0, static_cast<int32_t>(s.width), static_cast<int32_t>(s.height)};
  const SDspRect9 dr = destRect ? *destRect
                                : SDspRect9{0, 0, static_cast<int32_t>(d.width), static_cast<int32_t>(d.height)};
  size_t unused = 0;
  if (!SameLayout(s.format, d.format) || DspFormatIsCompressed(s.format) || s.BytesPerPixel() == 0 ||
      !s.Address(&sr, unused) || !d.Address(&dr, unused)) {
    return Log(EDspRecordOp::StretchRect, D3DERR_INVALIDCALL, source->GetId(), dest->GetId());
  }
  // Counting only, copies stand for the hardware's work and write nothing.
  if (m_injections->countOnly) return Log(EDspRecordOp::StretchRect, D3D_OK, source->GetId(), dest->GetId(), filter);
  // Nearest sample at each target pixel's centre: the recorder copies, it does not filter.
  const uint32_t bpp = s.BytesPerPixel();
  const int64_t sw = sr.right - sr.left, sh = sr.bottom - sr.top, dw = dr.right - dr.left, dh = dr.bottom - dr.top;
  for (int64_t y = 0; y < dh; ++y) {
    const int64_t sy = sr.top + (2 * y + 1) * sh / (2 * dh);
    for (int64_t x = 0; x < dw; ++x) {
      const int64_t sx = sr.left + (2 * x + 1) * sw / (2 * dw);
      std::memcpy(d.bytes.data() + static_cast<size_t>(dr.top + y) * d.pitch + static_cast<size_t>(dr.left + x) * bpp,
                  s.bytes.data() + static_cast<size_t>(sy) * s.pitch + static_cast<size_t>(sx) * bpp, bpp);
    }
  }
  return Log(EDspRecordOp::StretchRect, D3D_OK, source->GetId(), dest->GetId(), filter);
}

DspResult CDspRecordDevice::GetRenderTargetData(IDspSurface9* renderTarget, IDspSurface9* dest) {
  if (!renderTarget || !dest) return Log(EDspRecordOp::GetRenderTargetData, D3DERR_INVALIDCALL);
  SImage& s = AsSurface(renderTarget)->Image();
  SImage& d = AsSurface(dest)->Image();
  if (AsSurface(dest)->Pool() != D3DPOOL_SYSTEMMEM || s.width != d.width || s.height != d.height ||
      !SameLayout(s.format, d.format)) {
    return Log(EDspRecordOp::GetRenderTargetData, D3DERR_INVALIDCALL, renderTarget->GetId(), dest->GetId());
  }
  d.bytes = s.bytes;
  return Log(EDspRecordOp::GetRenderTargetData, D3D_OK, renderTarget->GetId(), dest->GetId());
}

DspResult CDspRecordDevice::UpdateSurface(IDspSurface9* source, const SDspRect9* sourceRect, IDspSurface9* dest,
                                          const int32_t* destPoint) {
  if (!source || !dest) return Log(EDspRecordOp::UpdateSurface, D3DERR_INVALIDCALL);
  SImage& s = AsSurface(source)->Image();
  SImage& d = AsSurface(dest)->Image();
  const SDspRect9 sr = sourceRect ? *sourceRect
                                  : SDspRect9{0, 0, static_cast<int32_t>(s.width), static_cast<int32_t>(s.height)};
  const int32_t dx = destPoint ? destPoint[0] : 0, dy = destPoint ? destPoint[1] : 0;
  const SDspRect9 dr{dx, dy, dx + sr.right - sr.left, dy + sr.bottom - sr.top};
  size_t so = 0, dof = 0;
  if (AsSurface(source)->Pool() != D3DPOOL_SYSTEMMEM || AsSurface(dest)->Pool() != D3DPOOL_DEFAULT ||
      s.format != d.format || !s.Address(&sr, so) || !d.Address(&dr, dof)) {
    return Log(EDspRecordOp::UpdateSurface, D3DERR_INVALIDCALL, source->GetId(), dest->GetId());
  }
  const bool blocks = DspFormatIsCompressed(s.format);
  const uint32_t rows = blocks ? (static_cast<uint32_t>(sr.bottom - sr.top) + 3) / 4 : sr.bottom - sr.top;
  const uint32_t rowBytes = blocks ? (static_cast<uint32_t>(sr.right - sr.left) + 3) / 4 * DspFormatBlockBytes(s.format)
                                   : (sr.right - sr.left) * s.BytesPerPixel();
  for (uint32_t y = 0; y < rows; ++y) {
    std::memcpy(d.bytes.data() + dof + static_cast<size_t>(y) * d.pitch,
                s.bytes.data() + so + static_cast<size_t>(y) * s.pitch, rowBytes);
  }
  return Log(EDspRecordOp::UpdateSurface, D3D_OK, source->GetId(), dest->GetId());
}

DspResult CDspRecordDevice::UpdateTexture(IDspBaseTexture9* source, IDspBaseTexture9* dest) {
  CRecTextureBase* s = AsTextureBase(source);
  CRecTextureBase* d = AsTextureBase(dest);
  if (!s || !d || source->GetType() != dest->GetType() || s->m_surfaces.size() != d->m_surfaces.size()) {
    return Log(EDspRecordOp::UpdateTexture, D3DERR_INVALIDCALL, IdOf(source), IdOf(dest));
  }
  for (size_t i = 0; i < s->m_surfaces.size(); ++i) {
    SImage& a = s->m_surfaces[i]->Image();
    SImage& b = d->m_surfaces[i]->Image();
    if (a.format != b.format || a.bytes.size() != b.bytes.size()) {
      return Log(EDspRecordOp::UpdateTexture, D3DERR_INVALIDCALL, IdOf(source), IdOf(dest));
    }
    b.bytes = a.bytes;
  }
  return Log(EDspRecordOp::UpdateTexture, D3D_OK, IdOf(source), IdOf(dest));
}

DspResult CDspRecordDevice::ColorFill(IDspSurface9* surface, const SDspRect9* rect, uint32_t color) {
  if (!surface) return Log(EDspRecordOp::ColorFill, D3DERR_INVALIDCALL);
  SImage& image = AsSurface(surface)->Image();
  SDspRect9 r = rect ? *rect : SDspRect9{0, 0, static_cast<int32_t>(image.width), static_cast<int32_t>(image.height)};
  size_t unused = 0;
  if (DspFormatIsCompressed(image.format) || image.BytesPerPixel() == 0 || !image.Address(&r, unused)) {
    return Log(EDspRecordOp::ColorFill, D3DERR_INVALIDCALL, surface->GetId());
  }
  for (int32_t y = r.top; y < r.bottom; ++y) {
    for (int32_t x = r.left; x < r.right; ++x) {
      WritePixel(image, image.bytes.data() + static_cast<size_t>(y) * image.pitch + static_cast<size_t>(x) * image.BytesPerPixel(),
                 color);
    }
  }
  return Log(EDspRecordOp::ColorFill, D3D_OK, surface->GetId(), color);
}

namespace {

// Checks a texture request and finds its level count: 0 asks for the full chain.
DspResult CheckTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t& levels, EDspD3DFormat format,
                       uint32_t usage, EDspD3DPool pool, const SDspCaps9& caps) {
  if (width == 0 || height == 0 || depth == 0 || DspFormatBitsPerPixel(format) == 0) return D3DERR_INVALIDCALL;
  if (width > caps.maxTextureWidth || height > caps.maxTextureHeight) return D3DERR_INVALIDCALL;
  if ((usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL | D3DUSAGE_DYNAMIC)) && pool == D3DPOOL_MANAGED &&
      !(usage & D3DUSAGE_DYNAMIC)) {
    return D3DERR_INVALIDCALL;
  }
  const uint32_t full = DspFullMipCount(width, height, depth);
  if (levels == 0 || levels > full) levels = full;
  uint64_t total = 0;
  for (uint32_t l = 0; l < levels; ++l) {
    total += DspFormatLevelSize(format, DspMipExtent(width, l), DspMipExtent(height, l), DspMipExtent(depth, l));
  }
  return total > kMaxResourceBytes ? E_OUTOFMEMORY : D3D_OK;
}

}  // namespace

DspResult CDspRecordDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                          EDspD3DFormat format, EDspD3DPool pool, IDspTexture9** texture) {
  if (!texture) return Log(EDspRecordOp::CreateTexture, D3DERR_INVALIDCALL);
  *texture = nullptr;
  DspResult r = CheckTexture(width, height, 1, levels, format, usage, pool, m_injections->caps);
  if (r == D3D_OK && CreationFails()) r = D3DERR_OUTOFVIDEOMEMORY;
  if (r != D3D_OK) return Log(EDspRecordOp::CreateTexture, r, width, height, format);
  auto* t = new CRecTexture(this, pool);
  t->m_levels = levels;
  for (uint32_t l = 0; l < levels; ++l) {
    t->m_surfaces.push_back(
        new CRecSurface(this, format, DspMipExtent(width, l), DspMipExtent(height, l), usage, pool, false));
  }
  *texture = t;
  return Log(EDspRecordOp::CreateTexture, D3D_OK, width, height, format, t->GetId());
}

DspResult CDspRecordDevice::CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, EDspD3DFormat format,
                                              EDspD3DPool pool, IDspCubeTexture9** texture) {
  if (!texture) return Log(EDspRecordOp::CreateCubeTexture, D3DERR_INVALIDCALL);
  *texture = nullptr;
  DspResult r = CheckTexture(edge, edge, 6, levels, format, usage, pool, m_injections->caps);
  levels = std::min(levels, DspFullMipCount(edge, edge));
  if (r == D3D_OK && CreationFails()) r = D3DERR_OUTOFVIDEOMEMORY;
  if (r != D3D_OK) return Log(EDspRecordOp::CreateCubeTexture, r, edge, format);
  auto* t = new CRecCubeTexture(this, pool);
  t->m_levels = levels;
  t->m_faces = 6;
  for (uint32_t f = 0; f < 6; ++f) {
    for (uint32_t l = 0; l < levels; ++l) {
      t->m_surfaces.push_back(
          new CRecSurface(this, format, DspMipExtent(edge, l), DspMipExtent(edge, l), usage, pool, false));
    }
  }
  *texture = t;
  return Log(EDspRecordOp::CreateCubeTexture, D3D_OK, edge, format, levels, t->GetId());
}

DspResult CDspRecordDevice::CreateVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                                                uint32_t usage, EDspD3DFormat format, EDspD3DPool pool,
                                                IDspVolumeTexture9** texture) {
  if (!texture) return Log(EDspRecordOp::CreateVolumeTexture, D3DERR_INVALIDCALL);
  *texture = nullptr;
  DspResult r = CheckTexture(width, height, depth, levels, format, usage, pool, m_injections->caps);
  if (r == D3D_OK && (depth > m_injections->caps.maxVolumeExtent || (usage & D3DUSAGE_RENDERTARGET))) {
    r = D3DERR_INVALIDCALL;
  }
  if (r == D3D_OK && CreationFails()) r = D3DERR_OUTOFVIDEOMEMORY;
  if (r != D3D_OK) return Log(EDspRecordOp::CreateVolumeTexture, r, width, height, depth, format);
  auto* t = new CRecVolumeTexture(this, pool, usage);
  t->m_levels.resize(levels);
  for (uint32_t l = 0; l < levels; ++l) {
    t->m_levels[l].Allocate(format, DspMipExtent(width, l), DspMipExtent(height, l), DspMipExtent(depth, l));
  }
  *texture = t;
  return Log(EDspRecordOp::CreateVolumeTexture, D3D_OK, width, height, depth, t->GetId());
}

DspResult CDspRecordDevice::CreateVertexBuffer(uint32_t size, uint32_t usage, uint32_t /*fvf*/, EDspD3DPool pool,
                                               IDspVertexBuffer9** buffer) {
  if (!buffer) return Log(EDspRecordOp::CreateVertexBuffer, D3DERR_INVALIDCALL);
  *buffer = nullptr;
  DspResult r = size == 0 ? D3DERR_INVALIDCALL : size > kMaxResourceBytes ? E_OUTOFMEMORY : D3D_OK;
  if (r == D3D_OK && CreationFails()) r = D3DERR_OUTOFVIDEOMEMORY;
  if (r != D3D_OK) return Log(EDspRecordOp::CreateVertexBuffer, r, size, usage, pool);
  auto* b = new CRecBuffer<IDspVertexBuffer9>(this, pool, size, usage, D3DFMT_UNKNOWN);
  *buffer = b;
  return Log(EDspRecordOp::CreateVertexBuffer, D3D_OK, size, usage, pool, b->GetId());
}

DspResult CDspRecordDevice::CreateIndexBuffer(uint32_t size, uint32_t usage, EDspD3DFormat format, EDspD3DPool pool,
                                              IDspIndexBuffer9** buffer) {
  if (!buffer) return Log(EDspRecordOp::CreateIndexBuffer, D3DERR_INVALIDCALL);
  *buffer = nullptr;
  DspResult r = size == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32) ? D3DERR_INVALIDCALL
                : size > kMaxResourceBytes                                         ? E_OUTOFMEMORY
                                                                                   : D3D_OK;
  if (r == D3D_OK && CreationFails()) r = D3DERR_OUTOFVIDEOMEMORY;
  if (r != D3D_OK) return Log(EDspRecordOp::CreateIndexBuffer, r, size, usage, pool);
  auto* b = new CRecBuffer<IDspIndexBuffer9>(this, pool, size, usage, format);
  *buffer = b;
  return Log(EDspRecordOp::CreateIndexBuffer, D3D_OK, size, usage, pool, b->GetId());
}

DspResult CDspRecordDevice::CreateRenderTarget(uint32_t width, uint32_t height, EDspD3DFormat format,
                                               uint32_t /*multiSample*/, uint32_t /*quality*/, bool /*lockable*/,
                                               IDspSurface9** surface) {
  if (!surface) return Log(EDspRecordOp::CreateRenderTarget, D3DERR_INVALIDCALL);
  *surface = nullptr;
  uint32_t levels = 1;
  DspResult r = CheckTexture(width, height, 1, levels, format, 0, D3DPOOL_DEFAULT, m_injections->caps);
  if (r == D3D_OK && (DspFormatIsCompressed(format) || DspFormatIsDepth(format))) r = D3DERR_INVALIDCALL;
  if (r == D3D_OK && CreationFails()) r = D3DERR_OUTOFVIDEOMEMORY;
  if (r != D3D_OK) return Log(EDspRecordOp::CreateRenderTarget, r, width, height, format);
  auto* s = new CRecSurface(this, format, width, height, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, true);
  *surface = s;
  return Log(EDspRecordOp::CreateRenderTarget, D3D_OK, width, height, format, s->GetId());
}

DspResult CDspRecordDevice::CreateDepthStencilSurface(uint32_t width, uint32_t height, EDspD3DFormat format,
                                                      uint32_t /*multiSample*/, uint32_t /*quality*/,
                                                      bool /*discard*/, IDspSurface9** surface) {
  if (!surface) return Log(EDspRecordOp::CreateDepthStencilSurface, D3DERR_INVALIDCALL);
  *surface = nullptr;
  DspResult r = width == 0 || height == 0 || !DspFormatIsDepth(format) ? D3DERR_INVALIDCALL
                : DspFormatLevelSize(format, width, height) > kMaxResourceBytes ? E_OUTOFMEMORY
                                                                                 : D3D_OK;
  if (r == D3D_OK && CreationFails()) r = D3DERR_OUTOFVIDEOMEMORY;
  if (r != D3D_OK) return Log(EDspRecordOp::CreateDepthStencilSurface, r, width, height, format);
  auto* s = new CRecSurface(this, format, width, height, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, true);
  *surface = s;
  return Log(EDspRecordOp::CreateDepthStencilSurface, D3D_OK, width, height, format, s->GetId());
}

DspResult CDspRecordDevice::CreateOffscreenPlainSurface(uint32_t width, uint32_t height, EDspD3DFormat format,
                                                        EDspD3DPool pool, IDspSurface9** surface) {
  if (!surface) return Log(EDspRecordOp::CreateOffscreenPlainSurface, D3DERR_INVALIDCALL);
  *surface = nullptr;
  uint32_t levels = 1;
  DspResult r = pool == D3DPOOL_MANAGED ? D3DERR_INVALIDCALL
                                         : CheckTexture(width, height, 1, levels, format, 0, pool, m_injections->caps);
  if (r == D3D_OK && CreationFails()) r = D3DERR_OUTOFVIDEOMEMORY;
  if (r != D3D_OK) return Log(EDspRecordOp::CreateOffscreenPlainSurface, r, width, height, format);
  auto* s = new CRecSurface(this, format, width, height, 0, pool, true);
  *surface = s;
  return Log(EDspRecordOp::CreateOffscreenPlainSurface, D3D_OK, width, height, format, s->GetId());
}

DspResult CDspRecordDevice::CreateVertexDeclaration(const SDspVertexElement9* elements,
                                                    IDspVertexDeclaration9** declaration) {
  if (!declaration || !elements) return Log(EDspRecordOp::CreateVertexDeclaration, D3DERR_INVALIDCALL);
  *declaration = nullptr;
  // At most 64 elements before the end element, as the hardware allows.
  std::vector<SDspVertexElement9> list;
  for (size_t i = 0; i <= 64; ++i) {
    list.push_back(elements[i]);
    if (IsDeclEnd(elements[i])) {
      *declaration = new CRecDeclaration(std::move(list));
      return Log(EDspRecordOp::CreateVertexDeclaration, D3D_OK, static_cast<uint32_t>(i));
    }
  }
  return Log(EDspRecordOp::CreateVertexDeclaration, D3DERR_INVALIDCALL);
}

DspResult CDspRecordDevice::CreateVertexShader(const SDspProgramDesc& program, IDspVertexShader9** shader) {
  if (!shader || program.stage != EDspShaderStage::Vertex || program.family.empty()) {
    return Log(EDspRecordOp::CreateVertexShader, D3DERR_INVALIDCALL);
  }
  *shader = new CRecShader<IDspVertexShader9>(program);
  return Log(EDspRecordOp::CreateVertexShader, D3D_OK);
}

DspResult CDspRecordDevice::CreatePixelShader(const SDspProgramDesc& program, IDspPixelShader9** shader) {
  if (!shader || program.stage != EDspShaderStage::Pixel || program.family.empty()) {
    return Log(EDspRecordOp::CreatePixelShader, D3DERR_INVALIDCALL);
  }
  *shader = new CRecShader<IDspPixelShader9>(program);
  return Log(EDspRecordOp::CreatePixelShader, D3D_OK);
}

DspResult CDspRecordDevice::SetRenderState(uint32_t state, uint32_t value) {
  m_state.renderStates[state] = value;
  return Log(EDspRecordOp::SetRenderState, D3D_OK, state, value);
}

DspResult CDspRecordDevice::GetRenderState(uint32_t state, uint32_t* value) {
  if (!value) return D3DERR_INVALIDCALL;
  const auto it = m_state.renderStates.find(state);
  *value = it != m_state.renderStates.end() ? it->second : 0;
  return D3D_OK;
}

DspResult CDspRecordDevice::SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) {
  m_state.samplerStates[sampler][type] = value;
  return Log(EDspRecordOp::SetSamplerState, D3D_OK, sampler, type, value);
}

DspResult CDspRecordDevice::GetSamplerState(uint32_t sampler, uint32_t type, uint32_t* value) {
  if (!value) return D3DERR_INVALIDCALL;
  const auto s = m_state.samplerStates.find(sampler);
  *value = 0;
  if (s != m_state.samplerStates.end()) {
    const auto it = s->second.find(type);
    if (it != s->second.end()) *value = it->second;
  }
  return D3D_OK;
}

DspResult CDspRecordDevice::SetTexture(uint32_t stage, IDspBaseTexture9* texture) {
  if (texture) m_state.textures[stage] = texture->GetId();
  else m_state.textures.erase(stage);
  return Log(EDspRecordOp::SetTexture, D3D_OK, stage, IdOf(texture));
}

DspResult CDspRecordDevice::SetVertexShader(IDspVertexShader9* shader) {
  if (shader) m_state.vertexProgram = shader->GetProgram();
  else m_state.vertexProgram.reset();
  return Log(EDspRecordOp::SetVertexShader, D3D_OK, shader ? 1u : 0u);
}

DspResult CDspRecordDevice::SetPixelShader(IDspPixelShader9* shader) {
  if (shader) m_state.pixelProgram = shader->GetProgram();
  else m_state.pixelProgram.reset();
  return Log(EDspRecordOp::SetPixelShader, D3D_OK, shader ? 1u : 0u);
}

namespace {

// Registers of a bank: four values each, or one for the bool bank.
template <class T, size_t N>
void StoreRegisters(std::map<uint32_t, std::array<T, N>>& bank, uint32_t start, const T* data, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    std::array<T, N>& v = bank[start + i];
    std::copy(data + i * N, data + (i + 1) * N, v.begin());
  }
}

template <class T>
void StoreRegisters(std::map<uint32_t, T>& bank, uint32_t start, const T* data, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) bank[start + i] = data[i];
}

}  // namespace

template <class TBank, class T>
DspResult CDspRecordDevice::SetConstants(EDspRecordOp op, TBank& bank, uint32_t kind, uint32_t start, const T* data,
                                         uint32_t count) {
  if (!data) return Log(op, D3DERR_INVALIDCALL);
  // Only draws read the registers back, and counted draws keep no state.
  if (!m_injections->countOnly) StoreRegisters(bank, start, data, count);
  return Log(op, D3D_OK, kind, start, count);
}

DspResult CDspRecordDevice::SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count) {
  return SetConstants(EDspRecordOp::SetVertexShaderConstant, m_state.vertexConstants.floats, 0, start, data, count);
}

DspResult CDspRecordDevice::SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count) {
  return SetConstants(EDspRecordOp::SetPixelShaderConstant, m_state.pixelConstants.floats, 0, start, data, count);
}

DspResult CDspRecordDevice::SetVertexShaderConstantI(uint32_t start, const int32_t* data, uint32_t count) {
  return SetConstants(EDspRecordOp::SetVertexShaderConstant, m_state.vertexConstants.ints, 1, start, data, count);
}

DspResult CDspRecordDevice::SetPixelShaderConstantI(uint32_t start, const int32_t* data, uint32_t count) {
  return SetConstants(EDspRecordOp::SetPixelShaderConstant, m_state.pixelConstants.ints, 1, start, data, count);
}

DspResult CDspRecordDevice::SetVertexShaderConstantB(uint32_t start, const int32_t* data, uint32_t count) {
  return SetConstants(EDspRecordOp::SetVertexShaderConstant, m_state.vertexConstants.bools, 2, start, data, count);
}

DspResult CDspRecordDevice::SetPixelShaderConstantB(uint32_t start, const int32_t* data, uint32_t count) {
  return SetConstants(EDspRecordOp::SetPixelShaderConstant, m_state.pixelConstants.bools, 2, start, data, count);
}

DspResult CDspRecordDevice::SetVertexDeclaration(IDspVertexDeclaration9* declaration) {
  if (declaration) m_state.declaration = declaration->GetElements();
  else m_state.declaration.clear();
  return Log(EDspRecordOp::SetVertexDeclaration, D3D_OK, declaration ? 1u : 0u);
}

DspResult CDspRecordDevice::SetStreamSource(uint32_t stream, IDspVertexBuffer9* buffer, uint32_t offset,
                                            uint32_t stride) {
  if (stream >= m_injections->caps.maxStreams) return Log(EDspRecordOp::SetStreamSource, D3DERR_INVALIDCALL, stream);
  if (buffer) {
    SDspRecordStream& s = m_state.streams[stream];
    s.bufferId = buffer->GetId();
    s.offset = offset;
    s.stride = stride;
  } else {
    m_state.streams.erase(stream);
  }
  return Log(EDspRecordOp::SetStreamSource, D3D_OK, stream, IdOf(buffer), offset, stride);
}

DspResult CDspRecordDevice::SetStreamSourceFreq(uint32_t stream, uint32_t divider) {
  if (stream >= m_injections->caps.maxStreams) return Log(EDspRecordOp::SetStreamSourceFreq, D3DERR_INVALIDCALL);
  m_state.streams[stream].frequency = divider;
  return Log(EDspRecordOp::SetStreamSourceFreq, D3D_OK, stream, divider);
}

DspResult CDspRecordDevice::SetIndices(IDspIndexBuffer9* buffer) {
  m_state.indexBufferId = IdOf(buffer);
  return Log(EDspRecordOp::SetIndices, D3D_OK, IdOf(buffer));
}

DspResult CDspRecordDevice::RecordDraw(SDspRecordDraw draw) {
  // Draws belong inside a scene.
  const DspResult result = m_inScene && draw.primitiveCount > 0 ? D3D_OK : D3DERR_INVALIDCALL;
  if (!m_injections->countOnly && result == D3D_OK) {
    draw.state = m_state;
    m_draws.push_back(std::move(draw));
  }
  return result;
}

DspResult CDspRecordDevice::DrawPrimitive(EDspD3DPrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) {
  SDspRecordDraw d;
  d.op = EDspRecordOp::DrawPrimitive;
  d.type = type;
  d.startVertex = startVertex;
  d.primitiveCount = primitiveCount;
  return Log(EDspRecordOp::DrawPrimitive, RecordDraw(std::move(d)), type, startVertex, primitiveCount);
}

DspResult CDspRecordDevice::DrawIndexedPrimitive(EDspD3DPrimitiveType type, int32_t baseVertex, uint32_t minIndex,
                                                 uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount) {
  SDspRecordDraw d;
  d.op = EDspRecordOp::DrawIndexedPrimitive;
  d.type = type;
  d.baseVertex = baseVertex;
  d.minIndex = minIndex;
  d.vertexCount = vertexCount;
  d.startIndex = startIndex;
  d.primitiveCount = primitiveCount;
  const DspResult r = m_state.indexBufferId == 0 ? D3DERR_INVALIDCALL : RecordDraw(std::move(d));
  return Log(EDspRecordOp::DrawIndexedPrimitive, r, type, startIndex, primitiveCount, vertexCount);
}

DspResult CDspRecordDevice::DrawPrimitiveUP(EDspD3DPrimitiveType type, uint32_t primitiveCount, const void* data,
                                            uint32_t stride) {
  SDspRecordDraw d;
  d.op = EDspRecordOp::DrawPrimitiveUP;
  d.type = type;
  d.primitiveCount = primitiveCount;
  const DspResult r = data && stride ? RecordDraw(std::move(d)) : D3DERR_INVALIDCALL;
  return Log(EDspRecordOp::DrawPrimitiveUP, r, type, primitiveCount, stride);
}

DspResult CDspRecordDevice::DrawIndexedPrimitiveUP(EDspD3DPrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                                   uint32_t primitiveCount, const void* indices,
                                                   EDspD3DFormat indexFormat, const void* data, uint32_t stride) {
  SDspRecordDraw d;
  d.op = EDspRecordOp::DrawIndexedPrimitiveUP;
  d.type = type;
  d.minIndex = minIndex;
  d.vertexCount = vertexCount;
  d.primitiveCount = primitiveCount;
  const bool ok = indices && data && stride && (indexFormat == D3DFMT_INDEX16 || indexFormat == D3DFMT_INDEX32);
  return Log(EDspRecordOp::DrawIndexedPrimitiveUP, ok ? RecordDraw(std::move(d)) : D3DERR_INVALIDCALL, type,
             primitiveCount, vertexCount);
}

std::vector<uint8_t> CDspRecordDevice::ReadSurface(IDspSurface9* surface) const {
  if (!surface) return {};
  return AsSurface(surface)->Image().bytes;
}

std::vector<uint32_t> CDspRecordDevice::ReadBackBufferPixels() const {
  const SImage& image = static_cast<CRecSurface*>(m_backBuffer)->Image();
  std::vector<uint32_t> pixels;
  if (image.BytesPerPixel() != 4) return pixels;
  pixels.resize(static_cast<size_t>(image.width) * image.height);
  for (uint32_t y = 0; y < image.height; ++y) {
    std::memcpy(pixels.data() + static_cast<size_t>(y) * image.width,
                image.bytes.data() + static_cast<size_t>(y) * image.pitch, static_cast<size_t>(image.width) * 4);
  }
  return pixels;
}
