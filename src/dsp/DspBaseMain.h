#pragma once
// The one display main of the process: the device-independent face of the
// renderer through which the application frame, the visual main, the
// interface and the material handlers reach the graphics device. It keeps the
// display settings, counts frames and registers the material handlers; the
// back end over our device interface (`CDspBaseMainDX9`) implements the slots.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/HwDatabase.h"
#include "dsp/DspHandleTable.h"
#include "dsp/DspSettings.h"

class CDspMaterialHandler;
class CDspTexture;
class CDspView;
class CDspRecordDirect3D9;
class IDspDirect3D9;
namespace plat {
class CWindow;
}

// The identity of a graphics adapter, as the hardware check reads it.
using SDspAdapterInfo = SHwAdapterInfo;

struct SDspDisplayMode {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t bitsPerPixel = 0;
  uint32_t refreshRate = 0;
  uint32_t depthStencilFormat = 0;  // an engine pixel-format code, 0: none found
};

// What the device offers the options, fixed when it is created from its
// pixel shader version after the "MaxShader" limit.
struct SDspFeatureLimits {
  uint32_t features = 0;  // bit 2 shadows, 7 auto exposure, 8 sky, 9 grass
  uint32_t shaderVersion = 0;  // major x 256 + minor
  uint32_t qualityLevel = 0;
  uint32_t shadowFilterMode = 0;
  uint32_t waterQuality = 0;  // the highest
};

// Whether the in-game drawing may take its shader-model-2 path; true at
// start, the options turn it off with the 1.1 shader limit.
extern bool g_UseShaderModel2;

// An image read back from the device (slot 30): rows of `pitch` bytes.
struct SDspImage {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t format = 0;  // engine pixel-format code
  uint32_t pitch = 0;
  std::vector<uint8_t> bytes;
};

// The device the back end draws with.
enum class EDspDeviceKind : uint32_t { Gl, Record };

struct SDspDeviceChoice {
  EDspDeviceKind kind = EDspDeviceKind::Gl;
  // Record kind: the recorder to draw with (a reference is taken), so that a
  // test can inject and query; null makes a fresh one.
  CDspRecordDirect3D9* recorder = nullptr;
  // Presents wait for the next 60th of a second, as a vertical sync would
  // (headless game runs, so that they do not spin).
  bool paced = false;
  // Gl kind: opens the OpenGL device's Direct3D object on the window (one
  // reference for the caller), or gives null and the reason. Programs that
  // link the OpenGL device fill it in; without it OpenGL cannot start.
  IDspDirect3D9* (*openGl)(plat::CWindow* window, std::string* reason) = nullptr;
};

class CDspBaseMain {
 public:
  static constexpr uint32_t kHandlerCapacity = 100;

  CDspBaseMain(const CDspBaseMain&) = delete;
  CDspBaseMain& operator=(const CDspBaseMain&) = delete;

  // Slots in their order.
  virtual uint32_t GetAdapterCount() = 0;
  virtual const SDspAdapterInfo& GetAdapterInfo(uint32_t adapter) = 0;
  virtual const std::vector<SDspDisplayMode>& GetDisplayModes(int32_t adapter, uint32_t formatCode) = 0;
  virtual const std::string& GetAdapterDescription(std::string& out, uint32_t adapter) = 0;
  virtual int32_t SelectAdapter(uint32_t adapter) = 0;
  virtual uint32_t FindRefreshRate(uint32_t formatCode, uint32_t width, uint32_t height, uint32_t limit) = 0;
  virtual bool CreateDevice(uint32_t formatCode, uint32_t width, uint32_t height, uint32_t refreshLimit,
                            uint32_t fullscreen) = 0;
  // The refresh rate of the current adapter's mode of that size and display
  // format (the highest, or the highest not above a non-zero limit); 0: none.
  uint32_t GetRefreshRate(uint32_t formatCode, uint32_t width, uint32_t height, uint32_t limit) {
    return FindRefreshRate(formatCode, width, height, limit);
  }
  virtual bool CreateDeviceAnyRefresh(uint32_t formatCode, uint32_t width, uint32_t height, uint32_t fullscreen) = 0;
  virtual void SetGamma(float gamma) = 0;
  virtual CDspView* CreateViewRect(const std::string& name, int32_t x, int32_t y, int32_t width, int32_t height,
                                   CDspTexture* target, uint32_t face) = 0;
  virtual CDspView* CreateView(const std::string& name, CDspTexture* target, uint32_t face) = 0;
  virtual bool GetVertexDeclaration(const uint32_t* wanted, const uint32_t* formats, uint32_t streamCount,
                                    int32_t& handle) = 0;
  virtual void SetCursorImageByHandle(const int32_t& textureHandle, int32_t hotX, int32_t hotY) = 0;
  virtual void SetCursorImage(CDspTexture* texture, int32_t hotX, int32_t hotY) = 0;
  virtual void RestoreCursor() = 0;
  virtual void ShowCursor(bool show) = 0;
  virtual bool IsCursorShown() = 0;
  virtual void SetCursorPosition(int32_t x, int32_t y) = 0;
  virtual void ClipCursor(int32_t x, int32_t y, int32_t width, int32_t height, bool whole) = 0;
  // False: draw nothing this frame. `reset` tells that the device was reset.
  virtual bool BeginFrame(bool& reset) = 0;
  // Counts the frame (before presenting); false when the device was lost.
  virtual bool EndFrame();
  virtual void ClearDepth() = 0;
  virtual void ClearColor(const float rgb[3], float alpha) = 0;
  virtual void GetBackBufferSize(uint32_t& width, uint32_t& height) = 0;
  virtual int32_t RunPostProcedure(const std::string& name) = 0;
  virtual void ToggleFullscreen() = 0;
  virtual void ResizeBackBuffer() = 0;
  virtual void ResetDevice() = 0;
  virtual uint32_t GetShaderModel() = 0;
  virtual bool BindShadowmapPixelShader(CDspTexture* mask, float alphaRef) = 0;
  virtual SDspImage& CaptureBackBuffer(SDspImage& out) = 0;
  virtual void CopyBackBuffer(CDspTexture* target) = 0;
  virtual void CopyRenderTarget(CDspTexture* target) = 0;
  // Face `face` of one cube target into the same face of another of its size
  // and format, byte for byte; false when either is missing.
  virtual bool CopyCubeFace(CDspTexture* source, CDspTexture* target, uint32_t face) = 0;
  virtual bool ApplySettings(const SDspSettings& request);
  virtual ~CDspBaseMain();
  // Deletes the display main.
  virtual void Release();
  // A whole frame of its own: the picture (BGRA rows, top first) drawn
  // letter-boxed on black over the back buffer, then presented. For a video
  // that owns the window while the interface draws nothing; false when
  // nothing could be shown.
  virtual bool PresentImage(const uint8_t* bgra, uint32_t pitch, uint32_t width, uint32_t height);

  // Handlers register from their constructors; the display main destroys the
  // ones still registered at shutdown.
  bool RegisterHandler(CDspMaterialHandler* handler, int32_t& id);
  void UnregisterHandler(int32_t id);
  CDspHandleTable<CDspMaterialHandler*>& GetHandlers() { return m_handlers; }

  uint64_t GetFrameCounter() const { return m_frameCounter; }
  // Device resets so far: each one leaves dynamic textures recreated empty.
  uint32_t GetDeviceResets() const { return m_deviceResets; }
  const SDspSettings& GetEnabledSettings() const { return m_enabled; }
  const SDspSettings& GetSupportedSettings() const { return m_supported; }
  const SDspFeatureLimits& GetFeatureLimits() const { return m_featureLimits; }
  EDspColorSpace GetColorSpace() const { return m_colorSpace; }
  uint32_t GetShaderVersionLimit() const { return m_shaderVersionLimit; }
  float GetGamma() const { return m_gamma; }
  const float* GetAccumulationRect() const { return m_accumulationRect; }

 protected:
  explicit CDspBaseMain(uint32_t shaderVersionLimit);
  // Destroys every registered handler through its slot 0.
  void DestroyHandlers();

  CDspHandleTable<CDspMaterialHandler*> m_handlers{kHandlerCapacity};
  bool m_cursorShown = true;
  SDspSettings m_enabled;
  uint32_t m_shaderVersionLimit;
  EDspColorSpace m_colorSpace = kDspColorSpaceGamma;
  float m_accumulationRect[4] = {0, 0, 0, 0};
  SDspSettings m_supported;
  SDspFeatureLimits m_featureLimits;
  float m_gamma = 1.0f;
  uint64_t m_frameCounter = 0;
  uint32_t m_deviceResets = 0;
};

// The display factory. Kind 0 creates the back end over our device interface
// (the device as chosen); other kinds create nothing, and nothing is created
// while a display main exists. True when one exists afterwards.
bool CreateDisplayDriver(uint32_t kind, plat::CWindow* window, uint32_t maxShader,
                         const SDspDeviceChoice& device = {});
// Releases the display main and clears the accessor.
void DestroyDisplayDriver();
// The display main, or null.
CDspBaseMain* GetDisplayDriver();
