#pragma once
// The recording device: our device interface over plain memory. It is the
// test oracle of the display core and the device of headless runs without
// OpenGL. Resources live in memory with real locks; clears and surface copies
// write that memory (so captures show what clears and copies made); draws
// rasterise nothing but are logged with the whole pipeline state they would
// use. Tests inject failures and capabilities through the Direct3D object.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/IDspDirect3D9.h"

class CDspRecordDevice;

// The logged operations.
enum class EDspRecordOp : uint16_t {
  TestCooperativeLevel,
  Reset,
  Present,
  BeginScene,
  EndScene,
  SetGammaRamp,
  ShowCursor,
  SetCursorPosition,
  SetCursorProperties,
  EvictManagedResources,
  SetRenderTarget,
  SetDepthStencilSurface,
  Clear,
  SetViewport,
  SetScissorRect,
  SetClipPlane,
  StretchRect,
  GetRenderTargetData,
  UpdateSurface,
  UpdateTexture,
  ColorFill,
  CreateTexture,
  CreateCubeTexture,
  CreateVolumeTexture,
  CreateVertexBuffer,
  CreateIndexBuffer,
  CreateRenderTarget,
  CreateDepthStencilSurface,
  CreateOffscreenPlainSurface,
  CreateVertexDeclaration,
  CreateVertexShader,
  CreatePixelShader,
  SetRenderState,
  SetSamplerState,
  SetTexture,
  SetVertexShader,
  SetPixelShader,
  SetVertexShaderConstant,
  SetPixelShaderConstant,
  SetVertexDeclaration,
  SetStreamSource,
  SetStreamSourceFreq,
  SetIndices,
  DrawPrimitive,
  DrawIndexedPrimitive,
  DrawPrimitiveUP,
  DrawIndexedPrimitiveUP,
  Count
};

// One logged call: the operation, its result and up to four of its arguments
// (numbers as given; objects by their ids, 0 for none).
struct SDspRecordCall {
  EDspRecordOp op = EDspRecordOp::Count;
  DspResult result = D3D_OK;
  std::array<uint32_t, 4> args{};
};

// One constant bank (vertex or pixel): every register written so far.
struct SDspRecordConstants {
  std::map<uint32_t, std::array<float, 4>> floats;
  std::map<uint32_t, std::array<int32_t, 4>> ints;
  std::map<uint32_t, int32_t> bools;
};

struct SDspRecordStream {
  uint32_t bufferId = 0;
  uint32_t offset = 0;
  uint32_t stride = 0;
  uint32_t frequency = 1;
  bool operator==(const SDspRecordStream&) const = default;
};

// The pipeline state a draw runs with.
struct SDspRecordState {
  std::optional<SDspProgramDesc> vertexProgram;
  std::optional<SDspProgramDesc> pixelProgram;
  SDspRecordConstants vertexConstants;
  SDspRecordConstants pixelConstants;
  std::map<uint32_t, uint32_t> textures;                          // stage -> texture id
  std::map<uint32_t, std::map<uint32_t, uint32_t>> samplerStates;  // stage -> state -> value
  std::map<uint32_t, uint32_t> renderStates;
  std::vector<SDspVertexElement9> declaration;  // with its end element; empty: none
  std::map<uint32_t, SDspRecordStream> streams;
  uint32_t indexBufferId = 0;
  uint32_t renderTargetId = 0;
  uint32_t depthStencilId = 0;
  SDspViewport9 viewport;
};

struct SDspRecordDraw {
  EDspRecordOp op = EDspRecordOp::DrawPrimitive;
  EDspD3DPrimitiveType type = D3DPT_TRIANGLELIST;
  uint32_t primitiveCount = 0;
  uint32_t startVertex = 0;  // non-indexed draws
  int32_t baseVertex = 0;    // indexed draws
  uint32_t minIndex = 0;
  uint32_t vertexCount = 0;
  uint32_t startIndex = 0;
  SDspRecordState state;
  // Queries of the draw's state.
  uint32_t GetTexture(uint32_t stage) const;
  uint32_t GetSamplerState(uint32_t stage, uint32_t type) const;
  std::optional<uint32_t> GetRenderState(uint32_t state) const;
  std::optional<std::array<float, 4>> GetVertexConstant(uint32_t reg) const;
  std::optional<std::array<float, 4>> GetPixelConstant(uint32_t reg) const;
};

struct SDspRecordAdapter {
  SDspAdapterIdentifier9 identifier;
  // Modes of every format; each format's list is enumerated in this order.
  std::vector<SDspD3DDisplayMode> modes;
};

// The adapter a recorder has unless a test gives others: "Recording device",
// with the usual sizes at 60 Hz in X8R8G8B8 and R5G6B5.
SDspRecordAdapter DspDefaultRecordAdapter();

// What a test injects; shared by the Direct3D object and its devices.
struct SDspRecordInjections {
  std::vector<SDspRecordAdapter> adapters;
  SDspCaps9 caps;
  DspResult createDeviceResult = D3D_OK;  // a failure refuses every device creation
  DspResult nextResetResult = D3D_OK;     // a failure is answered once, by the next Reset
  std::vector<std::pair<uint32_t, EDspD3DFormat>> failingFormats;  // (usage, format) of CheckDeviceFormat
  uint64_t failCreationAt = 0;   // the n-th resource creation from the injection fails (0: none)
  uint64_t creationCounter = 0;  // creations since the injection
  bool paced = false;            // Present waits for the next 60th of a second
  // Calls are counted, not logged; draws keep no state (nor are shader
  // constants kept for them); clears and copies write nothing.
  bool countOnly = false;
  uint8_t loss = 0;              // 0 none, 1 lost, 2 lost and resettable
};

class CDspRecordDirect3D9 final : public IDspDirect3D9 {
 public:
  // One reference for the creator.
  static CDspRecordDirect3D9* Create();

  uint32_t AddRef() override;
  uint32_t Release() override;
  uint32_t GetAdapterCount() override;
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

  // Injections.
  SDspRecordInjections& Injections() { return *m_injections; }
  void SetAdapters(std::vector<SDspRecordAdapter> adapters) { m_injections->adapters = std::move(adapters); }
  // Refuses device creation with the result (D3D_OK accepts again).
  void RefuseDeviceCreation(DspResult result = D3DERR_NOTAVAILABLE) { m_injections->createDeviceResult = result; }
  // Shader versions in the form 0xMMmm.
  void SetShaderVersions(uint32_t vertex, uint32_t pixel);
  void FailCheckDeviceFormat(uint32_t usage, EDspD3DFormat format);
  // The n-th resource creation from now fails with D3DERR_OUTOFVIDEOMEMORY (1: the next).
  void FailResourceCreation(uint64_t n);
  void SetPaced(bool paced) { m_injections->paced = paced; }
  void SetCountOnly(bool countOnly) { m_injections->countOnly = countOnly; }
  // The device lost from now: TestCooperativeLevel and Present answer
  // D3DERR_DEVICELOST until it becomes resettable.
  void LoseDevice();
  // A lost device can be reset: TestCooperativeLevel answers D3DERR_DEVICENOTRESET.
  void MakeResettable();
  // The next Reset fails with the result (the device stays as it was).
  void FailNextReset(DspResult result) { m_injections->nextResetResult = result; }

  // The device created last while it lives, else null (no reference).
  CDspRecordDevice* GetDevice() const { return m_device; }
  void OnDeviceDestroyed(CDspRecordDevice* device);

 private:
  CDspRecordDirect3D9();
  ~CDspRecordDirect3D9() override = default;

  uint32_t m_refs = 1;
  std::shared_ptr<SDspRecordInjections> m_injections;
  CDspRecordDevice* m_device = nullptr;
};

class CDspRecordResource;

class CDspRecordDevice final : public IDspDevice9 {
 public:
  CDspRecordDevice(CDspRecordDirect3D9* owner, std::shared_ptr<SDspRecordInjections> injections,
                   const SDspPresentParameters9& parameters, uint32_t adapter);

  uint32_t AddRef() override;
  uint32_t Release() override;
  DspResult TestCooperativeLevel() override;
  DspResult Reset(SDspPresentParameters9* parameters) override;
  DspResult Present() override;
  DspResult GetDeviceCaps(SDspCaps9* caps) override;
  DspResult BeginScene() override;
  DspResult EndScene() override;
  void SetGammaRamp(uint32_t swapChain, uint32_t flags, const SDspGammaRamp9* ramp) override;
  void GetGammaRamp(uint32_t swapChain, SDspGammaRamp9* ramp) override;
  bool ShowCursor(bool show) override;
  void SetCursorPosition(int32_t x, int32_t y, uint32_t flags) override;
  DspResult SetCursorProperties(uint32_t hotSpotX, uint32_t hotSpotY, IDspSurface9* image) override;
  uint32_t GetAvailableTextureMem() override;
  DspResult EvictManagedResources() override;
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

  // Queries.
  const std::vector<SDspRecordCall>& GetCalls() const { return m_calls; }
  // Calls of an operation, counted also in count-only mode.
  uint64_t CountCalls(EDspRecordOp op) const { return m_counts[static_cast<size_t>(op)]; }
  const std::vector<SDspRecordDraw>& GetDraws() const { return m_draws; }
  const SDspRecordState& GetState() const { return m_state; }
  const SDspPresentParameters9& GetPresentParameters() const { return m_parameters; }
  const SDspGammaRamp9& GetGamma() const { return m_gamma; }
  bool IsCursorShown() const { return m_cursorShown; }
  // Forgets the log and the draws (the counts stay).
  void ClearLog();
  // The bytes of a surface, rows of its pitch (empty for none).
  std::vector<uint8_t> ReadSurface(IDspSurface9* surface) const;
  // The back buffer's 32-bit pixels, row by row (for A8R8G8B8 and X8R8G8B8).
  std::vector<uint32_t> ReadBackBufferPixels() const;
  // Live objects of the default pool that the application made (they must be
  // released before a Reset).
  uint32_t CountDefaultPoolResources() const;
  uint32_t CountLiveResources() const { return static_cast<uint32_t>(m_resources.size()); }

  // Resource bookkeeping (called by the resources).
  uint32_t RegisterResource(CDspRecordResource* resource);
  void UnregisterResource(uint32_t id);
  CDspRecordResource* FindResource(uint32_t id) const;

 private:
  ~CDspRecordDevice() override;
  DspResult Log(EDspRecordOp op, DspResult result, uint32_t a0 = 0, uint32_t a1 = 0, uint32_t a2 = 0,
                uint32_t a3 = 0);
  // Counts a creation; the injected one fails.
  bool CreationFails();
  void MakeBackBuffer();
  void ResetState();
  DspResult RecordDraw(SDspRecordDraw draw);
  // kind: 0 float, 1 int, 2 bool registers.
  template <class TBank, class T>
  DspResult SetConstants(EDspRecordOp op, TBank& bank, uint32_t kind, uint32_t start, const T* data, uint32_t count);

  uint32_t m_refs = 1;
  CDspRecordDirect3D9* m_owner;
  std::shared_ptr<SDspRecordInjections> m_injections;
  SDspPresentParameters9 m_parameters;
  uint32_t m_nextId = 1;
  std::map<uint32_t, CDspRecordResource*> m_resources;
  CDspRecordResource* m_backBuffer = nullptr;  // owned: the device's own surface
  SDspRecordState m_state;
  SDspGammaRamp9 m_gamma;
  std::vector<SDspRecordCall> m_calls;
  std::array<uint64_t, static_cast<size_t>(EDspRecordOp::Count)> m_counts{};
  std::vector<SDspRecordDraw> m_draws;
  bool m_inScene = false;
  bool m_cursorShown = true;
  int64_t m_nextPresentNs = 0;
  friend class CDspRecordDirect3D9;
};
