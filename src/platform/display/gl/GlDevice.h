/*
 * Presents a Direct3D 9 shaped device while holding its state in plain C++ members and sending it
 * to OpenGL late. The setters of CGlDevice store values and raise dirty flags, and its private
 * Apply, Bind and Upload methods bring the context up to date when a draw asks for it. CGlImage
 * and CGlBuffer hold the GL names and the CPU copies; surfaces and textures are reference-counted
 * handles over images. Linked programs, sampler objects and attribute locations are kept in maps
 * under ids or state values. Bindings are bare pointers, so a resource has to be taken out of them
 * before it goes away.
 */
#pragma once
// Internal classes of the OpenGL device: the Direct3D object, the device and
// its resources. Only the device's own files include this.

#include <SDL.h>
#include <epoxy/gl.h>

#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/display/IDspDirect3D9.h"
#include "platform/display/gl/GlDirect3D9.h"
#include "platform/display/gl/GlFormats.h"

class CGlDevice;
class CGlDirect3D9;

// The segment read-out of MB2_GL_SEGMENT_TIMES (see CGlDevice).
struct SGlSegmentTimes {
  uint32_t every = 0, frames = 0, sequence = 0, draws = 0;
  std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
  double lastCpuMs = 0.0;  // the process's processor time: the rasteriser's threads count, the load does not
  std::string current = "start";
  // The zero defaults let the maps below open a new name's total just by indexing it.
  struct SSum {
    double ms = 0.0;
    double cpuMs = 0.0;
    uint64_t draws = 0;
    uint64_t samples = 0;
  };
  // The maps sort their names by text, so any other order has to be kept in a list beside them.
  std::vector<std::string> order;
  std::map<std::string, SSum> sums;
  // MB2_GL_DRAW_TIMES as well: each draw finished on its own, its time by
  // program pair and target.
  bool perDraw = false;
  std::chrono::steady_clock::time_point drawStart;
  GLuint query = 0;
  std::map<std::string, SSum> programs;
};

// Render-state numbers the device turns into GL state (D3DRENDERSTATETYPE).
enum : uint32_t {
  // The numbers are used directly as indexes into m_renderStates, whose 256 slots leave room for
  // the highest one here, 209.
  kRsZEnable = 7,
  kRsFillMode = 8,
  kRsZWriteEnable = 14,
  kRsAlphaTestEnable = 15,
  kRsSrcBlend = 19,
  kRsDestBlend = 20,
  kRsCullMode = 22,
  kRsZFunc = 23,
  // Only the low eight bits count at a draw; they are divided by 255, so 128 becomes about 0.502.
  kRsAlphaRef = 24,
  kRsAlphaFunc = 25,
  kRsAlphaBlendEnable = 27,
  kRsStencilEnable = 52,
  kRsStencilFail = 53,
  kRsStencilZFail = 54,
  kRsStencilPass = 55,
  kRsStencilFunc = 56,
  kRsStencilRef = 57,
  kRsStencilMask = 58,
  kRsStencilWriteMask = 59,
  // A bit per plane, of which the device reads bit 0 alone: a value of 2 leaves clipping off.
  kRsClipPlaneEnable = 152,
  // Bits 1, 2, 4 and 8 admit red, green, blue and alpha, so 7 writes the colour and leaves the
  // alpha as it was.
  kRsColorWriteEnable = 168,
  kRsBlendOp = 171,
  kRsScissorTestEnable = 174,
  // The stored word is the bit pattern of a float, as it is for kRsDepthBias; it must be
  // reinterpreted, not converted.
  kRsSlopeScaleDepthBias = 175,
  kRsBlendFactor = 193,
  kRsSrgbWriteEnable = 194,
  kRsDepthBias = 195,
  // While this is zero the three alpha states below are ignored and alpha blends with the colour
  // factors and operation.
  kRsSeparateAlphaBlendEnable = 206,
  kRsSrcBlendAlpha = 207,
  kRsDestBlendAlpha = 208,
  kRsBlendOpAlpha = 209,
};

// Sampler-state numbers (D3DSAMPLERSTATETYPE), 1..13.
enum : uint32_t {
  // These index a row of m_samplerStates directly, which is why a row has 14 slots for numbers
  // that start at 1.
  kSsAddressU = 1,
  kSsAddressV = 2,
  kSsAddressW = 3,
  // One 0xAARRGGBB word, split into four floats when the sampler object is made.
  kSsBorderColor = 4,
  kSsMagFilter = 5,
  kSsMinFilter = 6,
  kSsMipFilter = 7,
  // A float kept as its bit pattern.
  kSsMipLodBias = 8,
  kSsMaxMipLevel = 9,
  kSsMaxAnisotropy = 10,
  kSsSrgbTexture = 11,
};

// A texture image of any kind (2D, cube, volume), a render target or a depth
// surface. Pools as Direct3D 9 keeps them: managed and dynamic images keep a
// CPU copy that locks work on (unlock uploads the locked rows); system-memory
// images live on the CPU only; other default-pool images on the GPU only
// (a lock reads the level back first).
class CGlImage {
 public:
  CGlImage(CGlDevice* device, GLenum target, EDspD3DFormat format, EDspD3DPool pool, uint32_t usage, uint32_t width,
           uint32_t height, uint32_t depth, uint32_t levels);
  ~CGlImage();
  // A constructor cannot return a failure, so whoever makes an image has to ask this before using
  // it. The flag starts out false.
  bool Valid() const { return m_valid; }
  bool OnGpu() const { return m_name != 0; }
  // An image without a GL name counts as shadowed whatever its pool, so the answer can change once
  // m_name is set. Code that relies on it has to know whether the texture has been created yet.
  bool HasShadow() const { return m_pool == D3DPOOL_MANAGED || (m_usage & D3DUSAGE_DYNAMIC) || !OnGpu(); }

  // Two-dimensional and volume images count as one face, so that face-major indexing works for the
  // three kinds alike.
  uint32_t Faces() const { return m_target == GL_TEXTURE_CUBE_MAP ? 6 : 1; }
  uint32_t Width(uint32_t level) const;
  uint32_t Height(uint32_t level) const;
  uint32_t Depth(uint32_t level) const;
  uint32_t Pitch(uint32_t level) const;
  uint32_t RowCount(uint32_t level) const;
  uint64_t LevelBytes(uint32_t level) const;

  DspResult Lock(uint32_t face, uint32_t level, const SDspBox9* box, uint32_t flags, SDspLockedBox9* out);
  DspResult Unlock(uint32_t face, uint32_t level);
  // Uploads a whole level from memory laid out in the format's pitch.
  void Upload(uint32_t face, uint32_t level, const uint8_t* data, uint32_t rowFrom, uint32_t rowTo);
  // Reads a level of a GPU image into memory of the format's pitch.
  void Download(uint32_t face, uint32_t level, uint8_t* data);
  // The index is face * m_levels + level: with 5 levels, level 3 of face 2 is entry 13. Nothing
  // checks the range, and the reference goes stale if the outer vector is resized.
  std::vector<uint8_t>& Shadow(uint32_t face, uint32_t level) { return m_shadow[face * m_levels + level]; }

  CGlDevice* m_device;
  GLenum m_target;
  // The draw path asks this entry whether a depth surface has stencil bits before it turns the
  // stencil test on.
  const SGlFormat* m_gl;
  EDspD3DFormat m_format;
  EDspD3DPool m_pool;
  uint32_t m_usage;
  uint32_t m_width, m_height, m_depth, m_levels;
  // Zero means there is no GL object; OnGpu and, through it, HasShadow rest on that.
  GLuint m_name = 0;
  bool m_valid = false;

 private:
  GLenum FaceTarget(uint32_t face) const;
  std::vector<std::vector<uint8_t>> m_shadow;  // face-major, then level
  // The locked range is remembered per face and level, because Unlock is given no rectangle and
  // must know which rows to upload.
  struct SLock {
    bool locked = false;
    uint32_t rowFrom = 0, rowTo = 0, sliceFrom = 0, sliceTo = 0;
    bool readOnly = false;
    bool temporary = false;  // a read-back of a GPU-only level
  };
  std::vector<SLock> m_locks;
};

// Reference counts: objects hold one reference on their device; surfaces
// that belong to a container (texture levels, the back buffer) count on it.
class CGlSurface final : public IDspSurface9 {
 public:
  // Own image (render targets, depth surfaces, plain surfaces).
  CGlSurface(CGlDevice* device, std::unique_ptr<CGlImage> image, uint32_t id);
  // A face and level of a container's image.
  CGlSurface(IDspUnknown9* container, CGlImage* image, uint32_t face, uint32_t level, uint32_t id);
  ~CGlSurface() override;
  uint32_t AddRef() override;
  uint32_t Release() override;
  EDspD3DResourceType GetType() const override { return D3DRTYPE_SURFACE; }
  uint32_t GetId() const override { return m_id; }
  DspResult GetDesc(SDspSurfaceDesc9* desc) override;
  DspResult LockRect(SDspLockedRect9* locked, const SDspRect9* rect, uint32_t flags) override;
  DspResult UnlockRect() override;

  // The same pointer serves owned and contained surfaces, so callers need not know which kind they
  // hold.
  CGlImage* Image() const { return m_image; }
  uint32_t Face() const { return m_face; }
  uint32_t Level() const { return m_level; }
  // The size is that of the surface's own level, not of the whole image: a surface on a lower
  // level is smaller than its texture.
  uint32_t Width() const { return m_image->Width(m_level); }
  uint32_t Height() const { return m_image->Height(m_level); }

 private:
  CGlDevice* m_device = nullptr;          // own surfaces
  IDspUnknown9* m_container = nullptr;    // contained surfaces
  // Empty for a contained surface, whose image belongs to the container. It is declared before
  // m_image, so it is initialised first and an initialiser of m_image may read it.
  std::unique_ptr<CGlImage> m_owned;
  CGlImage* m_image;
  uint32_t m_face = 0, m_level = 0;
  uint32_t m_id;
  uint32_t m_refs = 1;
};

// One class stands behind the three texture interfaces, and m_type tells which of them the object
// was made as. The overloads differ by argument types: the LockRect and UnlockRect that take a
// face are the cube ones, and the level description is chosen by the kind of descriptor passed.
class CGlTexture final : public IDspTexture9, public IDspCubeTexture9, public IDspVolumeTexture9 {
 public:
  CGlTexture(CGlDevice* device, std::unique_ptr<CGlImage> image, EDspD3DResourceType type, uint32_t id);
  ~CGlTexture() override;
  uint32_t AddRef() override;
  uint32_t Release() override;
  EDspD3DResourceType GetType() const override { return m_type; }
  uint32_t GetId() const override { return m_id; }
  uint32_t GetLevelCount() override { return m_image->m_levels; }
  DspResult GetLevelDesc(uint32_t level, SDspSurfaceDesc9* desc) override;
  DspResult GetSurfaceLevel(uint32_t level, IDspSurface9** surface) override;
  DspResult LockRect(uint32_t level, SDspLockedRect9* locked, const SDspRect9* rect, uint32_t flags) override;
  DspResult UnlockRect(uint32_t level) override;
  DspResult GetCubeMapSurface(EDspD3DCubeFace face, uint32_t level, IDspSurface9** surface) override;
  DspResult LockRect(EDspD3DCubeFace face, uint32_t level, SDspLockedRect9* locked, const SDspRect9* rect,
                     uint32_t flags) override;
  DspResult UnlockRect(EDspD3DCubeFace face, uint32_t level) override;
  DspResult GetLevelDesc(uint32_t level, SDspVolumeDesc9* desc) override;
  DspResult LockBox(uint32_t level, SDspLockedBox9* locked, const SDspBox9* box, uint32_t flags) override;
  DspResult UnlockBox(uint32_t level) override;

  CGlImage* Image() const { return m_image.get(); }
  // Goes through IDspTexture9 to name one fixed path to the base, whichever kind of texture this
  // is. SetTexture finds the way back with dynamic_cast, so it takes the base pointer from the
  // other interfaces as well.
  IDspBaseTexture9* Base() { return static_cast<IDspTexture9*>(this); }

 private:
  DspResult Surface(uint32_t face, uint32_t level, IDspSurface9** surface);
  CGlDevice* m_device;
  // Declared before m_surfaces, so it is destroyed after them: the surfaces keep plain pointers
  // into this image.
  std::unique_ptr<CGlImage> m_image;
  EDspD3DResourceType m_type;
  uint32_t m_id;
  uint32_t m_refs = 1;
  std::vector<std::unique_ptr<CGlSurface>> m_surfaces;  // made on demand, face-major
};

// Vertex and index buffers share one class; m_target and m_type keep them apart. The draw code
// reaches either by dynamic_cast from the interface it was given.
class CGlBuffer final : public IDspVertexBuffer9, public IDspIndexBuffer9 {
 public:
  CGlBuffer(CGlDevice* device, GLenum target, uint32_t size, uint32_t usage, EDspD3DFormat format, EDspD3DPool pool,
            uint32_t id);
  ~CGlBuffer() override;
  uint32_t AddRef() override;
  uint32_t Release() override;
  EDspD3DResourceType GetType() const override { return m_type; }
  uint32_t GetId() const override { return m_id; }
  DspResult GetDesc(SDspBufferDesc9* desc) override;
  DspResult Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) override;
  DspResult Unlock() override;

  // Zero sends the draw code to Shadow() instead, so a buffer without a GL object must hold its
  // bytes there.
  GLuint Name() const { return m_name; }
  // An indexed draw takes the index size from this: D3DFMT_INDEX32 means 4 bytes, anything else 2.
  EDspD3DFormat Format() const { return m_format; }
  // System-memory buffers have no GL object; draws upload their bytes.
  const std::vector<uint8_t>& Shadow() const { return m_shadow; }

 private:
  CGlDevice* m_device;
  GLenum m_target;
  EDspD3DResourceType m_type;
  uint32_t m_size, m_usage;
  EDspD3DFormat m_format;
  EDspD3DPool m_pool;
  uint32_t m_id;
  uint32_t m_refs = 1;
  GLuint m_name = 0;
  std::vector<uint8_t> m_shadow;  // managed and system-memory buffers
  bool m_locked = false;
  bool m_mapped = false;
  uint32_t m_lockOffset = 0, m_lockSize = 0;
};

// Holds its own element list for as long as it lives. The list is expected to carry its end
// marker, since BindAttributes stops at it.
class CGlDeclaration final : public IDspVertexDeclaration9 {
 public:
  CGlDeclaration(CGlDevice* device, std::vector<SDspVertexElement9> elements, uint32_t id);
  ~CGlDeclaration() override;
  uint32_t AddRef() override;
  uint32_t Release() override;
  const std::vector<SDspVertexElement9>& GetElements() const override { return m_elements; }
  // The key under which each program remembers its attribute locations. An id is used rather than
  // the address, because a later declaration may be allocated at the same address.
  uint32_t Id() const { return m_id; }

 private:
  CGlDevice* m_device;
  std::vector<SDspVertexElement9> m_elements;
  uint32_t m_id;
  uint32_t m_refs = 1;
};

// One class for both stages; the program description tells what is to be compiled. Its id is half
// of the key of the linked pairs.
class CGlShader final : public IDspVertexShader9, public IDspPixelShader9 {
 public:
  CGlShader(CGlDevice* device, const SDspProgramDesc& program, uint32_t id);
  ~CGlShader() override;
  uint32_t AddRef() override;
  uint32_t Release() override;
  const SDspProgramDesc& GetProgram() const override { return m_program; }
  uint32_t Id() const { return m_id; }
  // Compiles at the first use; 0 when the source is missing or does not compile.
  GLuint Compiled();

 private:
  CGlDevice* m_device;
  SDspProgramDesc m_program;
  uint32_t m_id;
  uint32_t m_refs = 1;
  GLuint m_name = 0;
  // Tells a shader that failed to compile from one that was never asked for, since m_name is 0 in
  // both cases.
  bool m_tried = false;
};

// The one adapter and the window's context stand behind this object, and a device keeps a pointer
// to it for logging and extension queries.
class CGlDirect3D9 final : public IDspDirect3D9 {
 public:
  CGlDirect3D9(SDL_Window* window, SDL_GLContext context, const SDspGlOptions& options);
  uint32_t AddRef() override { return ++m_refs; }
  uint32_t Release() override;
  uint32_t GetAdapterCount() override { return 1; }
  DspResult GetAdapterIdentifier(uint32_t adapter, uint32_t flags, SDspAdapterIdentifier9* identifier) override;
  uint32_t GetAdapterModeCount(uint32_t adapter, EDspD3DFormat format) override;
  DspResult EnumAdapterModes(uint32_t adapter, EDspD3DFormat format, uint32_t mode, SDspD3DDisplayMode* out) override;
  DspResult GetAdapterDisplayMode(uint32_t adapter, SDspD3DDisplayMode* out) override;
  DspResult CheckDeviceFormat(uint32_t adapter, EDspD3DDevType type, EDspD3DFormat adapterFormat, uint32_t usage,
                              EDspD3DResourceType resourceType, EDspD3DFormat checkFormat) override;
  DspResult CheckDepthStencilMatch(uint32_t adapter, EDspD3DDevType type, EDspD3DFormat adapterFormat,
                                   EDspD3DFormat renderTargetFormat, EDspD3DFormat depthFormat) override;
  DspResult GetDeviceCaps(uint32_t adapter, EDspD3DDevType type, SDspCaps9* caps) override;
  DspResult CreateDevice(uint32_t adapter, EDspD3DDevType type, void* window, uint32_t behaviorFlags,
                         SDspPresentParameters9* parameters, IDspDevice9** device) override;

  const std::string& MissingExtension() const { return m_missing; }
  uint32_t PaceHz() const { return m_options.paceHz; }
  // A null callback means that nobody shows the cursor; the call is then dropped without an error.
  void HandCursor(const SDspGlCursor& cursor) const {
    if (m_options.cursor) m_options.cursor(cursor);
  }
  bool HasExtension(const char* name) const;
  void Log(const char* module, const std::string& text) const;
  SDL_Window* Window() const { return m_window; }
  SDL_GLContext Context() const { return m_context; }
  // m_device is a plain pointer without a reference, so it has to be cleared when the device ends
  // or it would dangle.
  void OnDeviceGone() { m_device = nullptr; }

 private:
  // Private, so that outside code ends the object through Release and cannot place one on the
  // stack.
  ~CGlDirect3D9() override;
  void ListModes();

  uint32_t m_refs = 1;
  SDL_Window* m_window;
  SDL_GLContext m_context;
  SDspGlOptions m_options;
  std::vector<std::string> m_extensions;
  std::string m_missing;
  SDspAdapterIdentifier9 m_identifier;
  std::vector<SDspD3DDisplayMode> m_modes;
  SDspD3DDisplayMode m_desktop;
  CGlDevice* m_device = nullptr;
  GLint m_maxTextureSize = 4096;
};

// True for the declaration types the device reads.
bool GlKnownDeclType(uint8_t type);

// A linked (vertex, pixel) pair with the attribute locations of each
// declaration it has drawn with.
struct SGlProgram {
  GLuint name = 0;
  // A failed pair stays in the map with this set, so that it is built and logged once and not
  // again at each draw.
  bool failed = false;
  std::map<uint32_t, std::vector<GLint>> locations;  // declaration id -> location per element
};

// The setters keep what they are given and the draws act on it, so the order in which a caller
// sets states before a draw does not matter. What matters is that each value read at a draw has a
// setter that raises the flag guarding it.
class CGlDevice final : public IDspDevice9 {
 public:
  CGlDevice(CGlDirect3D9* owner, const SDspPresentParameters9& parameters);
  bool Start(std::string* error);

  uint32_t AddRef() override { return ++m_refs; }
  uint32_t Release() override;
  // The device is never reported as lost, so a caller that polls this goes straight on rendering.
  DspResult TestCooperativeLevel() override { return D3D_OK; }
  DspResult Reset(SDspPresentParameters9* parameters) override;
  DspResult Present() override;
  DspResult GetDeviceCaps(SDspCaps9* caps) override;
  // Scenes need no bracket in OpenGL; draws are accepted outside BeginScene and EndScene as well.
  DspResult BeginScene() override { return D3D_OK; }
  DspResult EndScene() override { return D3D_OK; }
  void SetGammaRamp(uint32_t swapChain, uint32_t flags, const SDspGammaRamp9* ramp) override;
  void GetGammaRamp(uint32_t swapChain, SDspGammaRamp9* ramp) override;
  bool ShowCursor(bool show) override;
  void SetCursorPosition(int32_t x, int32_t y, uint32_t flags) override;
  DspResult SetCursorProperties(uint32_t hotSpotX, uint32_t hotSpotY, IDspSurface9* image) override;
  // A fixed answer of 512 MiB, 536870912 bytes; it does not fall as textures are made.
  uint32_t GetAvailableTextureMem() override { return 512u << 20; }
  // Nothing is evicted here and the call still succeeds.
  DspResult EvictManagedResources() override { return D3D_OK; }
  DspResult GetBackBuffer(uint32_t swapChain, uint32_t index, uint32_t type, IDspSurface9** surface) override;
  DspResult GetRenderTarget(uint32_t index, IDspSurface9** surface) override;
  DspResult SetRenderTarget(uint32_t index, IDspSurface9* surface) override;
  DspResult GetDepthStencilSurface(IDspSurface9** surface) override;
  DspResult SetDepthStencilSurface(IDspSurface9* surface) override;
  DspResult Clear(uint32_t rectCount, const SDspRect9* rects, uint32_t flags, uint32_t color, float z,
                  uint32_t stencil) override;
  DspResult SetViewport(const SDspViewport9* viewport) override;
  DspResult GetViewport(SDspViewport9* viewport) override;
  DspResult SetScissorRect(const SDspRect9* rect) override;
  DspResult SetClipPlane(uint32_t index, const float* plane) override;
  DspResult StretchRect(IDspSurface9* source, const SDspRect9* sourceRect, IDspSurface9* dest,
                        const SDspRect9* destRect, EDspD3DTextureFilter filter) override;
  DspResult GetRenderTargetData(IDspSurface9* renderTarget, IDspSurface9* dest) override;
  DspResult UpdateSurface(IDspSurface9* source, const SDspRect9* sourceRect, IDspSurface9* dest,
                          const int32_t* destPoint) override;
  DspResult UpdateTexture(IDspBaseTexture9* source, IDspBaseTexture9* dest) override;
  DspResult ColorFill(IDspSurface9* surface, const SDspRect9* rect, uint32_t color) override;
  DspResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, EDspD3DFormat format,
                          EDspD3DPool pool, IDspTexture9** texture) override;
  DspResult CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, EDspD3DFormat format,
                              EDspD3DPool pool, IDspCubeTexture9** texture) override;
  DspResult CreateVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels, uint32_t usage,
                                EDspD3DFormat format, EDspD3DPool pool, IDspVolumeTexture9** texture) override;
  DspResult CreateVertexBuffer(uint32_t size, uint32_t usage, uint32_t fvf, EDspD3DPool pool,
                               IDspVertexBuffer9** buffer) override;
  DspResult CreateIndexBuffer(uint32_t size, uint32_t usage, EDspD3DFormat format, EDspD3DPool pool,
                              IDspIndexBuffer9** buffer) override;
  DspResult CreateRenderTarget(uint32_t width, uint32_t height, EDspD3DFormat format, uint32_t multiSample,
                               uint32_t quality, bool lockable, IDspSurface9** surface) override;
  DspResult CreateDepthStencilSurface(uint32_t width, uint32_t height, EDspD3DFormat format, uint32_t multiSample,
                                      uint32_t quality, bool discard, IDspSurface9** surface) override;
  DspResult CreateOffscreenPlainSurface(uint32_t width, uint32_t height, EDspD3DFormat format, EDspD3DPool pool,
                                        IDspSurface9** surface) override;
  DspResult CreateVertexDeclaration(const SDspVertexElement9* elements,
                                    IDspVertexDeclaration9** declaration) override;
  DspResult CreateVertexShader(const SDspProgramDesc& program, IDspVertexShader9** shader) override;
  DspResult CreatePixelShader(const SDspProgramDesc& program, IDspPixelShader9** shader) override;
  DspResult SetRenderState(uint32_t state, uint32_t value) override;
  DspResult GetRenderState(uint32_t state, uint32_t* value) override;
  DspResult SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) override;
  DspResult GetSamplerState(uint32_t sampler, uint32_t type, uint32_t* value) override;
  DspResult SetTexture(uint32_t stage, IDspBaseTexture9* texture) override;
  DspResult SetVertexShader(IDspVertexShader9* shader) override;
  DspResult SetPixelShader(IDspPixelShader9* shader) override;
  DspResult SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count) override;
  DspResult SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count) override;
  DspResult SetVertexShaderConstantI(uint32_t start, const int32_t* data, uint32_t count) override;
  DspResult SetPixelShaderConstantI(uint32_t start, const int32_t* data, uint32_t count) override;
  DspResult SetVertexShaderConstantB(uint32_t start, const int32_t* data, uint32_t count) override;
  DspResult SetPixelShaderConstantB(uint32_t start, const int32_t* data, uint32_t count) override;
  DspResult SetVertexDeclaration(IDspVertexDeclaration9* declaration) override;
  DspResult SetStreamSource(uint32_t stream, IDspVertexBuffer9* buffer, uint32_t offset, uint32_t stride) override;
  DspResult SetStreamSourceFreq(uint32_t stream, uint32_t divider) override;
  DspResult SetIndices(IDspIndexBuffer9* buffer) override;
  DspResult DrawPrimitive(EDspD3DPrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) override;
  DspResult DrawIndexedPrimitive(EDspD3DPrimitiveType type, int32_t baseVertex, uint32_t minIndex,
                                 uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount) override;
  DspResult DrawPrimitiveUP(EDspD3DPrimitiveType type, uint32_t primitiveCount, const void* data,
                            uint32_t stride) override;
  DspResult DrawIndexedPrimitiveUP(EDspD3DPrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                   uint32_t primitiveCount, const void* indices, EDspD3DFormat indexFormat,
                                   const void* data, uint32_t stride) override;

  // Used by the resources.
  uint32_t NextId() { return m_nextId++; }
  void MakeCurrent();
  void Log(const char* module, const std::string& text) const { m_owner->Log(module, text); }
  // Binds a surface to the read or draw framebuffer of copies.
  void BindCopyFramebuffer(GLenum target, CGlSurface* surface);
  void ForgetTexture(const CGlTexture* texture);
  void ForgetSurface(const CGlSurface* surface);
  void ForgetBuffer(const CGlBuffer* buffer);
  void ForgetDeclaration(const CGlDeclaration* declaration);
  void ForgetShader(const CGlShader* shader);

  bool m_keepPresented = false;
  std::vector<uint8_t> m_presented;
  uint32_t m_presentedWidth = 0, m_presentedHeight = 0;

  // MB2_GL_SEGMENT_TIMES=N (a developer's read-out, off by default): every N
  // frames, each render-target segment's wall time with a glFinish between
  // segments, and its draws, to stderr; with MB2_GL_DRAW_TIMES each draw's
  // time and pixels by program pair as well.
  std::unique_ptr<SGlSegmentTimes> m_segmentTimes;
  void MarkSegment(const CGlSurface* target, const char* what);
  // Draw calls this in pairs, with false just before the GL call and with true once it is over.
  void MarkDraw(bool finished);
  void EndSegmentFrame();

 private:
  ~CGlDevice() override;
  bool MakeBackBuffer();
  void ResetStates();
  DspResult CreateImageSurface(uint32_t width, uint32_t height, EDspD3DFormat format, EDspD3DPool pool,
                               uint32_t usage, IDspSurface9** surface);
  DspResult CreateTextureOf(GLenum target, EDspD3DResourceType type, uint32_t width, uint32_t height, uint32_t depth,
                            uint32_t levels, uint32_t usage, EDspD3DFormat format, EDspD3DPool pool,
                            IDspBaseTexture9** texture);
  void BindTargets();
  // Sends the whole set again when its flag is up, not single states. It also reads the viewport,
  // the scissor and the bound depth surface, so a change to one of those must raise
  // m_renderStatesDirty too.
  void ApplyRenderStates();
  void ApplyTextures();
  void UploadConstants();
  // Null when a shader is missing or the pair does not build. The pointer goes into m_programs,
  // whose entries stay in place while others are added.
  SGlProgram* CurrentProgram();
  // Runs at each draw without a dirty flag, since streams, offsets and inline data change from
  // draw to draw. False means that a stream the program reads has no buffer.
  bool BindAttributes(SGlProgram& program, const uint8_t* upData, uint32_t upStride, bool instanced);
  // The one way to the GL draw calls. With upData the vertices come from memory and the streams
  // are not read; with indexData the indices do and m_indices is not read. first is a vertex for
  // plain draws and an index for indexed ones.
  DspResult Draw(EDspD3DPrimitiveType type, uint32_t primitiveCount, bool indexed, const void* indexData,
                 uint32_t indexSize, uint32_t first, int32_t baseVertex, const void* upData, uint32_t upStride,
                 uint32_t upVertexCount);
  GLuint SamplerFor(uint32_t stage, bool cube3d);
  void UpdateDeviceBlock();
  bool ClipPlaneOn() const;

  uint32_t m_refs = 1;
  CGlDirect3D9* m_owner;
  SDspPresentParameters9 m_parameters;
  // One counter for the whole device, starting at 1. Ids are map keys for programs and attribute
  // locations, so a number must not come back while an old entry may still carry it.
  uint32_t m_nextId = 1;

  // Bindings hold no references (the owners unbind nothing before they
  // release): objects going away clear the bindings that name them.
  std::unique_ptr<CGlImage> m_backBufferImage;
  CGlSurface* m_backBuffer = nullptr;  // owned; its references count on the device
  CGlSurface* m_targets[4] = {};
  // May be null; depth and stencil tests are then switched off whatever the render states say.
  CGlSurface* m_depth = nullptr;
  bool m_targetsDirty = true;
  GLuint m_drawFbo = 0, m_readFbo = 0, m_copyFbo = 0;

  // Stores unknown states too, so that GetRenderState returns what was set even where a draw makes
  // no use of it.
  std::array<uint32_t, 256> m_renderStates{};
  bool m_renderStatesDirty = true;
  // Sixteen samplers with 14 slots each, read by SamplerFor when it builds a key.
  std::array<std::array<uint32_t, 14>, 16> m_samplerStates{};
  std::array<CGlTexture*, 16> m_textures{};
  // Shared by the texture bindings and the sampler states, because both are applied in the same
  // pass over the stages.
  bool m_texturesDirty = true;
  // The key is made of the states that go into the sampler object, so stages with equal states
  // share one object. The map grows with each new combination.
  std::map<std::array<uint32_t, 10>, GLuint> m_samplers;

  SDspViewport9 m_viewport;
  // Kept as edges; the draw turns it into an origin and a size, as GL wants it.
  SDspRect9 m_scissor;
  // The one clip plane there is. It goes to the programs with the device block, so a change has to
  // raise m_deviceBlockDirty.
  float m_clipPlane[4] = {0, 0, 0, 0};

  // Constant banks: vertex 0, pixel 1. Each uploads registers 0 to the
  // highest written, once per draw that follows a change.
  struct SBank {
    // 256 registers of four floats, 4096 bytes in all, zero until written.
    std::array<float, 256 * 4> floats{};
    // The end of the upload. Set only raises it, so a gap below the highest write goes up as well:
    // after writing register 10 alone, 11 registers are sent.
    uint32_t highest = 0;  // registers 0 .. highest-1 were written
    bool dirty = true;
    // The linked programs expect the vertex bank at uniform binding 0 and the pixel bank at
    // binding 1.
    GLuint ubo = 0;
    DspResult Set(uint32_t start, const float* data, uint32_t count);
  };
  SBank m_banks[2];
  // Four integers per register, first index 0 for vertex and 1 for pixel, as in m_banks.
  std::array<int32_t, 16 * 4> m_intConstants[2]{};
  // One integer per register here, not four.
  std::array<int32_t, 16> m_boolConstants[2]{};
  GLuint m_deviceUbo = 0;
  // Separate from m_renderStatesDirty because the block is uniform data, not GL state. The
  // viewport size, the clip plane, its switch and the alpha test feed it.
  bool m_deviceBlockDirty = true;

  CGlShader* m_vertexShader = nullptr;
  CGlShader* m_pixelShader = nullptr;
  CGlDeclaration* m_declaration = nullptr;
  struct SStream {
    CGlBuffer* buffer = nullptr;
    // offset and stride are in bytes. frequency packs a flag and a count into one word; the
    // default 1 carries no flag and means no instancing.
    uint32_t offset = 0, stride = 0, frequency = 1;
  };
  SStream m_streams[16];
  CGlBuffer* m_indices = nullptr;
  // The key is the vertex shader's id first, then the pixel shader's. The map owns the link
  // results, so alternating between two pairs costs lookups, not links.
  std::map<std::pair<uint32_t, uint32_t>, SGlProgram> m_programs;

  GLuint m_vao = 0;
  // Scratch buffers for data that has no GL buffer of its own: inline vertices and indices, and
  // the bytes of system-memory buffers.
  GLuint m_upVertexBuffer = 0, m_upIndexBuffer = 0;
  // A bit per attribute location, mirroring what is enabled in m_vao. Enabling an array elsewhere
  // while m_vao is bound would make this wrong, and later draws would skip a needed change.
  uint32_t m_enabledAttributes = 0;
  // The divisors last given to GL, kept so that a plain draw after an instanced one puts them back
  // to 0 and other draws make no call.
  std::array<uint32_t, 16> m_attributeDivisors{};

  SDspGammaRamp9 m_gamma;
  GLuint m_gammaTexture = 0;
  bool m_gammaDirty = true;
  bool m_gammaKeepsBytes = false;
  bool m_windowHasAlpha = true;
  GLuint m_presentProgram = 0;
  GLuint m_presentSampler = 0;

  SDspGlCursor m_cursor;
  int64_t m_nextPresentNs = 0;
};
