/*
 * Creates, shares, locks, copies and saves textures by integer handle, so callers need no device
 * types. A CDspTexture is built from a name, a stream, a format and size, or an existing handle,
 * and keeps handle, description and flags side by side. The classes derived from it add no fields
 * or overrides: they only settle the kind, flags or detail passed to the base constructor. Pixel
 * buffers go through the same manager with calls of their own.
 */
#pragma once
// Textures as the game sees them: a small object holding a handle into the
// one texture manager of the display device and a snapshot of the texture's
// description. The manager interface is device independent; the back end
// implements it (CDspBaseTexturesDX9) and publishes it through Get().

#include <cstdint>
#include <string>

class CBaseStreamInput;
class CBaseStreamOutput;

// Compare these for equality, not as bits: the volume kind 3 contains the bit of the 2D kind 2.
enum EDspTextureKind : uint32_t {
  kDspTextureNone = 0,
  kDspTexture2D = 2,
  kDspTextureVolume = 3,
  kDspTextureCube = 4,
  kDspPixelBuffer = 1024,
};

// Bits to be combined. Several classes below write them as hex literals (0x9 is dynamic plus
// default pool, 0x28 default pool plus render target), so a value changed here must be changed
// there too.
enum EDspTextureFlags : uint32_t {
  kDspTexDynamic = 0x1,
  kDspTexWriteOnly = 0x2,
  kDspTexSystemMemory = 0x4,
  kDspTexDefaultPool = 0x8,
  kDspTexRenderTarget = 0x20,
  kDspTexAutoMipmaps = 0x40,
  kDspTexSingleLevel = 0x80,
  kDspTexPointMipmaps = 0x100,
  // Read back through GetFlags() by the textured material handler: with it set, the handler skips
  // its own gamma conversion and turns sRGB write on.
  kDspTexSrgb = 0x200,
  kDspTexNotRecreated = 0x400,
};

enum EDspImageFileFormat : uint32_t {
  kDspImageBmp = 0,
  kDspImageJpg = 1,
  kDspImageTga = 2,
  kDspImagePng = 3,
  kDspImagePpm = 4,
  kDspImageDds = 5,
  kDspImageDib = 6,
  kDspImageHdr = 7,
  kDspImagePfm = 8,
};

// Lock modes: bit 1 read, bit 2 write, bit 4 do not wait.
inline constexpr uint32_t kDspLockRead = 1;
inline constexpr uint32_t kDspLockWrite = 2;
inline constexpr uint32_t kDspLockNoWait = 4;
inline constexpr uint32_t kDspLockDefault = 3072;

// Sampler codes of a texture's own states.
inline constexpr uint32_t kDspSamplerFilters = 2561;
inline constexpr uint32_t kDspSamplerMinFilter = 2562;
inline constexpr uint32_t kDspSamplerMagFilter = 2563;
inline constexpr uint32_t kDspSamplerMipFilter = 2564;
inline constexpr uint32_t kDspSamplerAddress = 2565;
inline constexpr uint32_t kDspSamplerAddressU = 2566;
inline constexpr uint32_t kDspSamplerAddressV = 2567;
inline constexpr uint32_t kDspSamplerAddressW = 2568;
inline constexpr uint32_t kDspSamplerAnisotropy = 2569;
inline constexpr uint32_t kDspSamplerLodBias = 2570;
inline constexpr uint32_t kDspSamplerBorderColor = 2571;
inline constexpr uint32_t kDspSamplerProjected = 2572;
inline constexpr uint32_t kDspSamplerSrgb = 2688;

struct SDspTextureInfo {
  uint32_t width = 0;
  uint32_t height = 0;
  // A size worked out as width x height x bitsPerPixel / 8 comes to 0 for those formats, so they
  // need block arithmetic instead.
  uint16_t bitsPerPixel = 0;  // 0 for block-compressed formats
  uint16_t mipLevels = 0;
  uint32_t requestedFormat = 0;  // EDspPixelFormat
  uint32_t kind = 0;             // EDspTextureKind
  uint32_t actualFormat = 0;     // EDspPixelFormat of the created object
};

struct SDspLockedRect {
  uint32_t format = 0;  // the requested EDspPixelFormat
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t pitch = 0;
  uint8_t* data = nullptr;
};

class CDspBaseTextures {
 public:
  virtual ~CDspBaseTextures();
  virtual int32_t AddRefTexture(int32_t handle, SDspTextureInfo& info) = 0;
  // The order differs from the CDspTexture constructor, which takes the kind first and the flags
  // before the size. All five are uint32_t, so swapped arguments still compile.
  virtual int32_t CreateTexture(uint32_t format, uint32_t width, uint32_t height, uint32_t flags, uint32_t kind) = 0;
  virtual int32_t LoadTextureFromStream(CBaseStreamInput& stream, uint32_t size, uint32_t flags, float detail) = 0;
  virtual int32_t LoadTexture(const std::string& name, uint32_t flags, float detail) = 0;
  virtual int32_t FindTexture(const std::string& name) = 0;
  virtual void ReleaseTexture(int32_t handle) = 0;
  virtual bool LockTexture(int32_t handle, SDspLockedRect& out, uint32_t mode) = 0;
  // Takes no handle, unlike UnlockPixelBuffer, so the call cannot say which of two locked textures
  // is meant: finish one lock before starting the next.
  virtual void UnlockTexture() = 0;
  virtual bool CopyTexture(int32_t source, int32_t destination, uint32_t x, uint32_t y, uint32_t level) = 0;
  virtual void SaveTextureToStream(int32_t handle, uint32_t format, CBaseStreamOutput& out, bool writeSize) = 0;
  virtual const SDspTextureInfo* PeekTextureInfo(int32_t handle) = 0;
  virtual bool GetTextureInfo(int32_t handle, SDspTextureInfo& info) = 0;
  virtual bool GetTextureName(int32_t handle, std::string& name) = 0;
  virtual uint32_t GetTextureCount() = 0;
  virtual void ReloadAllTextures() = 0;
  virtual void SetSamplerColor(int32_t handle, uint32_t code, const float color[4]) = 0;
  virtual void SetSamplerExtra(int32_t handle, uint32_t code, uint32_t value) = 0;
  virtual void SetSamplerFloat(int32_t handle, uint32_t code, float value) = 0;
  virtual void SetSamplerState(int32_t handle, uint32_t code, uint32_t value) = 0;
  virtual void SetUseOwnSamplerStates(int32_t handle, bool use) = 0;
  virtual int32_t LoadPixelBuffer(const std::string& name) = 0;
  virtual int32_t CreatePixelBuffer(uint32_t width, uint32_t height, uint32_t format) = 0;
  virtual int32_t AddRefPixelBuffer(int32_t handle) = 0;
  virtual void ReleasePixelBuffer(int32_t handle) = 0;
  virtual uint8_t* LockPixelBuffer(int32_t handle, uint32_t mode) = 0;
  virtual void UnlockPixelBuffer(int32_t handle) = 0;
  virtual void SavePixelBufferToFile(int32_t handle, const std::string& path, uint32_t format) = 0;
  virtual void CopyPixelBufferToTexture(int32_t buffer, int32_t texture, uint32_t x, uint32_t y) = 0;

  // Folder 0 or 1, prefixed to file names literally (so it ends with a separator).
  void SetSearchPath(const std::string& folder, uint32_t index);
  // Only the lowest bit of index counts, so 2 reads folder 0, 3 reads folder 1, and the array is
  // not overrun.
  const std::string& GetSearchPath(uint32_t index) const { return m_searchPaths[index & 1]; }

  // The manager of the display device, or null.
  static CDspBaseTextures* Get() { return s_instance; }

 protected:
  CDspBaseTextures() = default;
  // Stores the bare pointer and takes no ownership; publishing null withdraws the manager from
  // Get().
  static void Publish(CDspBaseTextures* manager) { s_instance = manager; }

 private:
  std::string m_searchPaths[2];
  static CDspBaseTextures* s_instance;
};

class CDspTexture {
 public:
  // By name: loaded (or shared) through the manager.
  CDspTexture(const std::string& name, uint32_t flags, float detail);
  // From a stream: a u32 byte count, then the image file's bytes.
  CDspTexture(CBaseStreamInput& stream, uint32_t flags, float detail);
  // Empty; the depth is not passed on (volumes are made height deep).
  CDspTexture(uint32_t kind, uint32_t format, uint32_t flags, uint32_t width, uint32_t height, uint32_t depth);
  // Shares another texture's handle; flags 0.
  explicit CDspTexture(int32_t handle);
  virtual ~CDspTexture();
  // A member-wise copy would duplicate m_handle without a call to the manager, so a second owner
  // is made through the handle constructor instead.
  CDspTexture(const CDspTexture&) = delete;
  CDspTexture& operator=(const CDspTexture&) = delete;

  bool Lock(SDspLockedRect& out) { return Lock(out, kDspLockDefault); }
  bool Lock(SDspLockedRect& out, uint32_t mode);
  void Unlock();
  bool CopyTo(CDspTexture& destination, uint32_t x, uint32_t y, uint32_t level);
  void SaveToStream(CBaseStreamOutput& out, uint32_t format, bool writeSize);
  void SaveToFile(const std::string& path, uint32_t format, bool writeSize);

  int32_t GetHandle() const { return m_handle; }
  const SDspTextureInfo& GetInfo() const { return m_info; }
  uint32_t GetFlags() const { return m_flags; }
  bool IsValid() const { return m_handle != -1; }

 protected:
  int32_t m_handle = -1;
  SDspTextureInfo m_info;
  // Belongs to this object, not to the handle: an object that shares a texture has 0 here even
  // where the first one was made with kDspTexSrgb.
  uint32_t m_flags = 0;
};

class CDspStdTexture : public CDspTexture {
 public:
  // Detail comes before flags here and after them in the base class. The two types convert to each
  // other implicitly, so a swap compiles and passes wrong values.
  CDspStdTexture(const std::string& name, float detail, uint32_t flags) : CDspTexture(name, flags, detail) {}
  CDspStdTexture(CBaseStreamInput& stream, float detail, uint32_t flags) : CDspTexture(stream, flags, detail) {}
  CDspStdTexture(uint32_t width, uint32_t height, uint32_t format, uint32_t flags)
      : CDspTexture(kDspTexture2D, format, flags, width, height, 1) {}
};

class CDspDynamicTexture : public CDspTexture {
 public:
  CDspDynamicTexture(uint32_t kind, uint32_t format, uint32_t flags, uint32_t width, uint32_t height, uint32_t depth)
      : CDspTexture(kind, format, flags, width, height, depth) {}
  // Each choice adds its bits independently: dynamic with autoMipmaps gives 0x9 | 0x40 = 0x49.
  // Dynamic brings the default pool along because Direct3D 9 has no dynamic textures in its
  // managed pool.
  CDspDynamicTexture(uint32_t width, uint32_t height, uint32_t format, bool dynamic, bool systemMemory, uint32_t kind,
                     bool autoMipmaps)
      : CDspTexture(kind, format,
                    (dynamic ? 0x9u : 0u) | (systemMemory ? 0x4u : 0u) | (autoMipmaps ? 0x40u : 0u), width,
                    height, 1) {}
};

class CDspRendertargetTexture : public CDspTexture {
 public:
  // The flags are added, not or-ed, so extraFlags must leave out 0x8 and 0x20: 0x40 gives 0x68,
  // but 0x20 would carry into 0x48 and lose the render target bit.
  CDspRendertargetTexture(uint32_t width, uint32_t height, uint32_t format, uint32_t extraFlags)
      : CDspTexture(kDspTexture2D, format, extraFlags + 0x28, width, height, 1) {}
};

class CDspStdSysMemTexture : public CDspTexture {
 public:
  CDspStdSysMemTexture(uint32_t width, uint32_t height, uint32_t format)
      : CDspTexture(kDspTexture2D, format, kDspTexSystemMemory, width, height, 1) {}
  // Never reduced, whatever the detail bias.
  explicit CDspStdSysMemTexture(CBaseStreamInput& stream) : CDspTexture(stream, kDspTexSystemMemory, 256.0f) {}
};

class CDspStdCubeTexture : public CDspTexture {
 public:
  CDspStdCubeTexture(const std::string& name, float detail, uint32_t flags) : CDspTexture(name, flags, detail) {}
  explicit CDspStdCubeTexture(const CDspTexture& shared) : CDspTexture(shared.GetHandle()) {}
};

class CDspStdBumpTexture : public CDspTexture {
 public:
  explicit CDspStdBumpTexture(const std::string& name) : CDspTexture(name, 0, 0.0f) {}
};

class CDspStdReadTexture : public CDspTexture {
 public:
  CDspStdReadTexture(const std::string& name, float detail) : CDspTexture(name, 0, detail) {}
};

class CDspRendertargetCubeTexture : public CDspTexture {
 public:
  // The common part 0x28 is render target plus default pool, the pool Direct3D 9 requires for
  // render targets; 0x68 adds automatic mipmaps.
  CDspRendertargetCubeTexture(uint32_t edge, uint32_t height, uint32_t format, bool autoMipmaps)
      : CDspTexture(kDspTextureCube, format, autoMipmaps ? 0x68u : 0x28u, edge, height, 1) {}
};

class CDspVolumeTexture : public CDspTexture {
 public:
  // Depth goes no further than the base constructor: a request for 64 x 32 x 16 makes a volume 32
  // deep, so pass a depth equal to the height.
  CDspVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t format)
      : CDspTexture(kDspTextureVolume, format, kDspTexAutoMipmaps, width, height, depth) {}
};
