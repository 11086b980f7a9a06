/*
 * Lays down pure abstract interfaces through which rendering code drives a device without knowing
 * which one it has. Control starts at IDspDirect3D9, which answers questions about adapters and
 * formats and creates an IDspDevice9; that device creates the textures, buffers, surfaces,
 * declarations and shaders. Created objects are then bound with the Set calls, the bindings stay
 * until changed, and the draw calls use whatever is bound at that moment. Resource contents go in
 * through a lock, a write and the matching unlock. Failures come back as a DspResult, and new
 * objects come back through the last pointer argument.
 */
#pragma once
// Our device interface in the shape of Direct3D 9: the display core's back end
// is written against it, and the devices behind it (the recorder now, OpenGL
// later) implement it. Objects are reference counted: every creation hands out
// one reference that the caller gives back with Release.

#include <cstdint>

#include "platform/display/DspDevice9Types.h"

// The destructor is protected, so deleting through an interface pointer does not compile: a holder
// can end an object's life only by giving its reference back.
class IDspUnknown9 {
 public:
  virtual uint32_t AddRef() = 0;
  // Returns the references that remain. The OpenGL objects delete themselves when the count
  // reaches 0, so the pointer must not be used after a call that may have given back the last one.
  virtual uint32_t Release() = 0;

 protected:
  virtual ~IDspUnknown9() = default;
};

// Vertex declarations and shaders derive from IDspUnknown9 directly, so they offer neither a
// resource type nor an id through their interfaces.
class IDspResource9 : public IDspUnknown9 {
 public:
  virtual EDspD3DResourceType GetType() const = 0;
  // A number unique among the device's objects (recorder queries, logs).
  virtual uint32_t GetId() const = 0;
};

class IDspSurface9 : public IDspResource9 {
 public:
  virtual DspResult GetDesc(SDspSurfaceDesc9* desc) = 0;
  // Null rectangle: the whole surface. A locked surface cannot be locked again.
  virtual DspResult LockRect(SDspLockedRect9* locked, const SDspRect9* rect, uint32_t flags) = 0;
  // Ends the access that LockRect opened; the pointer and pitch it gave must not be used
  // afterwards. For a destination surface the OpenGL device relies on this pair to carry the
  // written rows to the texture.
  virtual DspResult UnlockRect() = 0;
};

// The common type that SetTexture and UpdateTexture take, so one sampler stage can hold a flat,
// cube or volume texture without separate calls.
class IDspBaseTexture9 : public IDspResource9 {
 public:
  virtual uint32_t GetLevelCount() = 0;
};

class IDspTexture9 : public IDspBaseTexture9 {
 public:
  virtual DspResult GetLevelDesc(uint32_t level, SDspSurfaceDesc9* desc) = 0;
  virtual DspResult GetSurfaceLevel(uint32_t level, IDspSurface9** surface) = 0;
  virtual DspResult LockRect(uint32_t level, SDspLockedRect9* locked, const SDspRect9* rect, uint32_t flags) = 0;
  virtual DspResult UnlockRect(uint32_t level) = 0;
};

// Images are addressed by face and level together. Faces are square, which is why
// CreateCubeTexture takes one edge length instead of a width and a height.
class IDspCubeTexture9 : public IDspBaseTexture9 {
 public:
  virtual DspResult GetLevelDesc(uint32_t level, SDspSurfaceDesc9* desc) = 0;
  virtual DspResult GetCubeMapSurface(EDspD3DCubeFace face, uint32_t level, IDspSurface9** surface) = 0;
  virtual DspResult LockRect(EDspD3DCubeFace face, uint32_t level, SDspLockedRect9* locked, const SDspRect9* rect,
                             uint32_t flags) = 0;
  virtual DspResult UnlockRect(EDspD3DCubeFace face, uint32_t level) = 0;
};

// Locks use a box instead of a rectangle, since a level has depth as well. The OpenGL device
// refuses these textures as render or depth targets.
class IDspVolumeTexture9 : public IDspBaseTexture9 {
 public:
  virtual DspResult GetLevelDesc(uint32_t level, SDspVolumeDesc9* desc) = 0;
  virtual DspResult LockBox(uint32_t level, SDspLockedBox9* locked, const SDspBox9* box, uint32_t flags) = 0;
  virtual DspResult UnlockBox(uint32_t level) = 0;
};

class IDspVertexBuffer9 : public IDspResource9 {
 public:
  virtual DspResult GetDesc(SDspBufferDesc9* desc) = 0;
  // Offset and size 0: the whole buffer.
  virtual DspResult Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) = 0;
  virtual DspResult Unlock() = 0;
};

class IDspIndexBuffer9 : public IDspResource9 {
 public:
  virtual DspResult GetDesc(SDspBufferDesc9* desc) = 0;
  virtual DspResult Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) = 0;
  virtual DspResult Unlock() = 0;
};

// Describes how vertex data is laid out over the streams. The list given to
// CreateVertexDeclaration must finish with the end element, as no count is passed; the OpenGL
// device accepts up to 64 elements before it.
class IDspVertexDeclaration9 : public IDspUnknown9 {
 public:
  // The elements up to and including the end element.
  virtual const std::vector<SDspVertexElement9>& GetElements() const = 0;
};

class IDspShader9 : public IDspUnknown9 {
 public:
  virtual const SDspProgramDesc& GetProgram() const = 0;
};
// The two empty types exist for the type checker: a pixel shader handed to SetVertexShader fails
// to compile instead of failing at run time.
class IDspVertexShader9 : public IDspShader9 {};
class IDspPixelShader9 : public IDspShader9 {};

class IDspDevice9 : public IDspUnknown9 {
 public:
  // Presentation and device state.
  virtual DspResult TestCooperativeLevel() = 0;
  // The parameters go both ways. The OpenGL device fills in a back buffer size or format that was
  // left open and writes the result back, so read them again after success.
  virtual DspResult Reset(SDspPresentParameters9* parameters) = 0;
  virtual DspResult Present() = 0;
  virtual DspResult GetDeviceCaps(SDspCaps9* caps) = 0;
  virtual DspResult BeginScene() = 0;
  virtual DspResult EndScene() = 0;
  virtual void SetGammaRamp(uint32_t swapChain, uint32_t flags, const SDspGammaRamp9* ramp) = 0;
  virtual void GetGammaRamp(uint32_t swapChain, SDspGammaRamp9* ramp) = 0;
  // Returns whether the cursor was visible before the call, not whether the call worked.
  virtual bool ShowCursor(bool show) = 0;
  virtual void SetCursorPosition(int32_t x, int32_t y, uint32_t flags) = 0;
  virtual DspResult SetCursorProperties(uint32_t hotSpotX, uint32_t hotSpotY, IDspSurface9* image) = 0;
  virtual uint32_t GetAvailableTextureMem() = 0;
  virtual DspResult EvictManagedResources() = 0;

  // Targets.
  virtual DspResult GetBackBuffer(uint32_t swapChain, uint32_t index, uint32_t type, IDspSurface9** surface) = 0;
  // On success the OpenGL device adds a reference that the caller must release. An empty slot
  // gives D3DERR_NOTFOUND and a null surface.
  virtual DspResult GetRenderTarget(uint32_t index, IDspSurface9** surface) = 0;
  // Binding takes no reference in the OpenGL device, so a bound surface can still go away; its
  // bindings are then cleared. Slot 0 cannot be emptied, slots 1 to 3 can.
  virtual DspResult SetRenderTarget(uint32_t index, IDspSurface9* surface) = 0;
  virtual DspResult GetDepthStencilSurface(IDspSurface9** surface) = 0;
  virtual DspResult SetDepthStencilSurface(IDspSurface9* surface) = 0;
  // With rectCount 0 the whole viewport is cleared. The colour is packed with alpha in the top
  // byte, then red, green and blue.
  virtual DspResult Clear(uint32_t rectCount, const SDspRect9* rects, uint32_t flags, uint32_t color, float z,
                          uint32_t stencil) = 0;
  virtual DspResult SetViewport(const SDspViewport9* viewport) = 0;
  virtual DspResult GetViewport(SDspViewport9* viewport) = 0;
  virtual DspResult SetScissorRect(const SDspRect9* rect) = 0;
  virtual DspResult SetClipPlane(uint32_t index, const float* plane) = 0;

  // Copies between surfaces.
  virtual DspResult StretchRect(IDspSurface9* source, const SDspRect9* sourceRect, IDspSurface9* dest,
                                const SDspRect9* destRect, EDspD3DTextureFilter filter) = 0;
  // Reads back from the device into system memory; UpdateSurface goes the other way. The OpenGL
  // device wants equal size and format on both sides, since nothing is scaled or converted.
  virtual DspResult GetRenderTargetData(IDspSurface9* renderTarget, IDspSurface9* dest) = 0;
  // destPoint is two integers, x then y; null places the copy at 0, 0.
  virtual DspResult UpdateSurface(IDspSurface9* source, const SDspRect9* sourceRect, IDspSurface9* dest,
                                  const int32_t* destPoint) = 0;
  virtual DspResult UpdateTexture(IDspBaseTexture9* source, IDspBaseTexture9* dest) = 0;
  virtual DspResult ColorFill(IDspSurface9* surface, const SDspRect9* rect, uint32_t color) = 0;

  // Resources.
  virtual DspResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                  EDspD3DFormat format, EDspD3DPool pool, IDspTexture9** texture) = 0;
  virtual DspResult CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, EDspD3DFormat format,
                                      EDspD3DPool pool, IDspCubeTexture9** texture) = 0;
  virtual DspResult CreateVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                                        uint32_t usage, EDspD3DFormat format, EDspD3DPool pool,
                                        IDspVolumeTexture9** texture) = 0;
  virtual DspResult CreateVertexBuffer(uint32_t size, uint32_t usage, uint32_t fvf, EDspD3DPool pool,
                                       IDspVertexBuffer9** buffer) = 0;
  virtual DspResult CreateIndexBuffer(uint32_t size, uint32_t usage, EDspD3DFormat format, EDspD3DPool pool,
                                      IDspIndexBuffer9** buffer) = 0;
  virtual DspResult CreateRenderTarget(uint32_t width, uint32_t height, EDspD3DFormat format,
                                       uint32_t multiSample, uint32_t quality, bool lockable,
                                       IDspSurface9** surface) = 0;
  virtual DspResult CreateDepthStencilSurface(uint32_t width, uint32_t height, EDspD3DFormat format,
                                              uint32_t multiSample, uint32_t quality, bool discard,
                                              IDspSurface9** surface) = 0;
  virtual DspResult CreateOffscreenPlainSurface(uint32_t width, uint32_t height, EDspD3DFormat format,
                                                EDspD3DPool pool, IDspSurface9** surface) = 0;
  virtual DspResult CreateVertexDeclaration(const SDspVertexElement9* elements,
                                            IDspVertexDeclaration9** declaration) = 0;
  virtual DspResult CreateVertexShader(const SDspProgramDesc& program, IDspVertexShader9** shader) = 0;
  virtual DspResult CreatePixelShader(const SDspProgramDesc& program, IDspPixelShader9** shader) = 0;

  // Pipeline state.
  virtual DspResult SetRenderState(uint32_t state, uint32_t value) = 0;
  virtual DspResult GetRenderState(uint32_t state, uint32_t* value) = 0;
  virtual DspResult SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) = 0;
  virtual DspResult GetSamplerState(uint32_t sampler, uint32_t type, uint32_t* value) = 0;
  virtual DspResult SetTexture(uint32_t stage, IDspBaseTexture9* texture) = 0;
  virtual DspResult SetVertexShader(IDspVertexShader9* shader) = 0;
  virtual DspResult SetPixelShader(IDspPixelShader9* shader) = 0;
  // Counts and start are in registers of four floats: a count of 3 reads 12 floats from data.
  virtual DspResult SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t vector4fCount) = 0;
  virtual DspResult SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t vector4fCount) = 0;
  virtual DspResult SetVertexShaderConstantI(uint32_t start, const int32_t* data, uint32_t vector4iCount) = 0;
  virtual DspResult SetPixelShaderConstantI(uint32_t start, const int32_t* data, uint32_t vector4iCount) = 0;
  // Takes one 32-bit integer for each boolean, so here the count is also the number of elements
  // read.
  virtual DspResult SetVertexShaderConstantB(uint32_t start, const int32_t* data, uint32_t boolCount) = 0;
  virtual DspResult SetPixelShaderConstantB(uint32_t start, const int32_t* data, uint32_t boolCount) = 0;
  virtual DspResult SetVertexDeclaration(IDspVertexDeclaration9* declaration) = 0;
  virtual DspResult SetStreamSource(uint32_t stream, IDspVertexBuffer9* buffer, uint32_t offset,
                                    uint32_t stride) = 0;
  virtual DspResult SetStreamSourceFreq(uint32_t stream, uint32_t divider) = 0;
  virtual DspResult SetIndices(IDspIndexBuffer9* buffer) = 0;

  // Draws.
  virtual DspResult DrawPrimitive(EDspD3DPrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) = 0;
  // baseVertex is added to every index and may be negative: indices 0, 1, 2 with baseVertex 100
  // fetch vertices 100, 101, 102. minIndex and vertexCount give the range the indices stay in,
  // before that addition. Two triangles of a triangle list use six indices from startIndex on.
  virtual DspResult DrawIndexedPrimitive(EDspD3DPrimitiveType type, int32_t baseVertex, uint32_t minIndex,
                                         uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount) = 0;
  // The UP forms draw from the caller's own memory instead of bound buffers, with stride as the
  // distance in bytes between vertices.
  virtual DspResult DrawPrimitiveUP(EDspD3DPrimitiveType type, uint32_t primitiveCount, const void* data,
                                    uint32_t stride) = 0;
  virtual DspResult DrawIndexedPrimitiveUP(EDspD3DPrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                           uint32_t primitiveCount, const void* indices, EDspD3DFormat indexFormat,
                                           const void* data, uint32_t stride) = 0;
};

class IDspDirect3D9 : public IDspUnknown9 {
 public:
  virtual uint32_t GetAdapterCount() = 0;
  virtual DspResult GetAdapterIdentifier(uint32_t adapter, uint32_t flags, SDspAdapterIdentifier9* identifier) = 0;
  virtual uint32_t GetAdapterModeCount(uint32_t adapter, EDspD3DFormat format) = 0;
  // mode counts from 0 up to, but not including, GetAdapterModeCount for the same adapter and
  // format.
  virtual DspResult EnumAdapterModes(uint32_t adapter, EDspD3DFormat format, uint32_t mode,
                                     SDspD3DDisplayMode* out) = 0;
  virtual DspResult GetAdapterDisplayMode(uint32_t adapter, SDspD3DDisplayMode* out) = 0;
  virtual DspResult CheckDeviceFormat(uint32_t adapter, EDspD3DDevType type, EDspD3DFormat adapterFormat,
                                      uint32_t usage, EDspD3DResourceType resourceType,
                                      EDspD3DFormat checkFormat) = 0;
  virtual DspResult CheckDepthStencilMatch(uint32_t adapter, EDspD3DDevType type, EDspD3DFormat adapterFormat,
                                           EDspD3DFormat renderTargetFormat, EDspD3DFormat depthFormat) = 0;
  virtual DspResult GetDeviceCaps(uint32_t adapter, EDspD3DDevType type, SDspCaps9* caps) = 0;
  virtual DspResult CreateDevice(uint32_t adapter, EDspD3DDevType type, void* window, uint32_t behaviorFlags,
                                 SDspPresentParameters9* parameters, IDspDevice9** device) = 0;
};

// Gives a reference back and clears the pointer.
template <class T>
inline void DspSafeRelease(T*& object) {
  // The pointer is taken by reference and nulled, so a second call on the same variable does
  // nothing. Other copies of the pointer are left as they are.
  if (object) {
    object->Release();
    object = nullptr;
  }
}
