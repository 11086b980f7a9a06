#pragma once
// The display main's back end over our device interface: it finds the
// adapters and their modes, creates the device for the display parameters the
// application frame asks for, decides the colour space by an sRGB test,
// creates the device-wide objects, brackets every frame, survives lost devices
// and display changes by resets, and reports failed device calls in the
// "Fatal DX9 Error" box.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dsp/DspBaseMain.h"
#include "dsp/dx9/DspDeviceObjects.h"
#include "platform/display/DspDevice9Types.h"

class IDspDirect3D9;
class IDspDevice9;
class IDspSurface9;
class CDspTexture;
class CDspPostEffect;
class CDspTexturedMaterial;
class CDspView;
template <class V>
class CDspStreamMesh;
struct SDspVertex_XYZ_Tex1;

// The display main's post effects, in the order they load.
// A vertex of the post effects' screen quad: position with rhw, diffuse
// colour, one texture coordinate (28 bytes, as the device reads them).
struct SDspScreenVertex {
  float x, y, z, rhw;
  uint32_t colour;
  float u, v;
};
static_assert(sizeof(SDspScreenVertex) == 28);

enum class EDspPostEffect : uint32_t {
  DepthOfField,       // "shader/dof.fx", "RenderNoLight1" with "gTime"
  DownFilter,         // "shader/DownFilter.fx", "DownSample"
  UpFilter,           // "shader/UpFilter.fx", "UpSample"
  HorizontalBlur,     // "shader/HBlur.fx", "HorzTech"
  VerticalBlur,       // "shader/VBlur.fx", "VertTech"
  DepthOfFieldCombine,// "shader/DOFCombine.fx", "DOFtech"
  BlackWhite,         // "shader/BW.fx", "RenderBlackWhite"
  EdgeDetect,         // "shader/EdgeDetect.fx", "EdgeTech"
  EdgeDetectCombine,  // "shader/EdgeDetectCombine.fx", "EdgeTechCombine"
  Count
};
inline constexpr uint32_t kDspPostEffectCount = static_cast<uint32_t>(EDspPostEffect::Count);

class CDspAdapterDX9 {
 public:
  CDspAdapterDX9(uint32_t ordinal, const SDspAdapterIdentifier9& identifier);

  // Fills the mode lists of display formats 2 and 3 with the first depth
  // format that passes both checks.
  void EnumerateModes(IDspDirect3D9* d3d);
  // The highest refresh rate not above the limit (0: none) among the modes of
  // exactly that size; null for no mode or a code other than 2 and 3.
  const SDspDisplayMode* FindMode(uint32_t formatCode, uint32_t width, uint32_t height, uint32_t limit) const;

  const SDspAdapterIdentifier9& GetIdentifier() const { return m_identifier; }
  const SDspAdapterInfo& GetInfo() const { return m_info; }
  const std::vector<SDspDisplayMode>& GetModes(uint32_t formatCode) const;

 private:
  uint32_t m_ordinal;
  SDspAdapterIdentifier9 m_identifier;
  std::vector<SDspDisplayMode> m_modes[2];
  SDspAdapterInfo m_info;
};

// Where a picture of that size lands letter-boxed on a target of the other.
SDspRect9 DspLetterBox(uint32_t width, uint32_t height, uint32_t targetWidth, uint32_t targetHeight);

class CDspBaseMainDX9 : public CDspBaseMain {
 public:
  static constexpr uint32_t kViewCapacity = 512;
  static constexpr uint32_t kShaderCapacity = 1000;
  static constexpr uint32_t kDeclarationCapacity = 200;

  // Takes a reference on the Direct3D object (null: no adapters, no device).
  CDspBaseMainDX9(plat::CWindow* window, uint32_t shaderVersionLimit, IDspDirect3D9* d3d);
  ~CDspBaseMainDX9() override;

  uint32_t GetAdapterCount() override;
  const SDspAdapterInfo& GetAdapterInfo(uint32_t adapter) override;
  const std::vector<SDspDisplayMode>& GetDisplayModes(int32_t adapter, uint32_t formatCode) override;
  const std::string& GetAdapterDescription(std::string& out, uint32_t adapter) override;
  int32_t SelectAdapter(uint32_t adapter) override;
  uint32_t FindRefreshRate(uint32_t formatCode, uint32_t width, uint32_t height, uint32_t limit) override;
  bool CreateDevice(uint32_t formatCode, uint32_t width, uint32_t height, uint32_t refreshLimit,
                    uint32_t fullscreen) override;
  bool CreateDeviceAnyRefresh(uint32_t formatCode, uint32_t width, uint32_t height, uint32_t fullscreen) override;
  void SetGamma(float gamma) override;
  CDspView* CreateViewRect(const std::string& name, int32_t x, int32_t y, int32_t width, int32_t height,
                           CDspTexture* target, uint32_t face) override;
  CDspView* CreateView(const std::string& name, CDspTexture* target, uint32_t face) override;
  bool GetVertexDeclaration(const uint32_t* wanted, const uint32_t* formats, uint32_t streamCount,
                            int32_t& handle) override;
  void SetCursorImageByHandle(const int32_t& textureHandle, int32_t hotX, int32_t hotY) override;
  void SetCursorImage(CDspTexture* texture, int32_t hotX, int32_t hotY) override;
  void RestoreCursor() override;
  void ShowCursor(bool show) override;
  bool IsCursorShown() override;
  void SetCursorPosition(int32_t x, int32_t y) override;
  void ClipCursor(int32_t x, int32_t y, int32_t width, int32_t height, bool whole) override;
  bool BeginFrame(bool& reset) override;
  bool EndFrame() override;
  void ClearDepth() override;
  void ClearColor(const float rgb[3], float alpha) override;
  void GetBackBufferSize(uint32_t& width, uint32_t& height) override;
  int32_t RunPostProcedure(const std::string& name) override;
  void ToggleFullscreen() override;
  void ResizeBackBuffer() override;
  void ResetDevice() override;
  uint32_t GetShaderModel() override;
  bool BindShadowmapPixelShader(CDspTexture* mask, float alphaRef) override;
  SDspImage& CaptureBackBuffer(SDspImage& out) override;
  void CopyBackBuffer(CDspTexture* target) override;
  void CopyRenderTarget(CDspTexture* target) override;
  bool CopyCubeFace(CDspTexture* source, CDspTexture* target, uint32_t face) override;
  bool PresentImage(const uint8_t* bgra, uint32_t pitch, uint32_t width, uint32_t height) override;

  // Shows "(name) 'operation'" in the "Fatal DX9 Error" box (and logs it); the
  // caller goes on.
  static void ReportError(DspResult result, const char* operation);
  // The back end while one exists, else null.
  static CDspBaseMainDX9* Get() { return s_instance; }
  // Names the shader table that vertex declaration handles belong to: it
  // changes with every device made, in any back end of the process, so a
  // handle kept with an older value names another table's layout.
  uint64_t GetDeclarationGeneration() const { return m_declarationGeneration; }

  IDspDirect3D9* GetDirect3D() const { return m_d3d; }
  IDspDevice9* GetDevice() const { return m_device; }
  IDspSurface9* GetDepthSurface() const { return m_depthSurface; }
  const SDspPresentParameters9& GetPresentParameters() const { return m_presentParameters; }
  const SDspDisplayMode& GetDisplayMode() const { return m_mode; }
  uint32_t GetDisplayFormatCode() const { return m_formatCode; }
  // The back buffer's own format: X8R8G8B8 modes draw into A8R8G8B8, whose
  // alpha the glow reads.
  uint32_t GetBackBufferFormatCode() const;
  bool IsFullscreen() const { return m_fullscreen != 0; }
  bool IsDeviceValid() const { return m_deviceValid != 0; }
  uint16_t GetVertexShaderVersion() const { return m_vertexShaderVersion; }
  uint16_t GetPixelShaderVersion() const { return m_pixelShaderVersion; }
  uint16_t GetTextureShaderVersion() const { return m_textureShaderVersion; }
  uint32_t GetTotalStageCount() const { return m_totalStages; }
  uint32_t GetFirstRunStageCount() const { return m_firstRunStages; }
  CDspHandleTable<CDspView*>& GetViews() { return m_views; }
  // The views between BeginScene and EndScene, the one drawn into last.
  std::vector<CDspView*>& GetActiveViews() { return m_activeViews; }

  // Puts a slot in the place of one device-wide object; the old one comes back.
  std::unique_ptr<IDspDeviceObjectSlot> ReplaceDeviceObjectSlot(EDspDeviceObject object,
                                                                std::unique_ptr<IDspDeviceObjectSlot> slot);

  // The depth-stencil surface of the frame: at least 1024 x 1024.
  void CreateDepthSurface();
  void ReleaseDepthSurface();
  // Before and after a reset.
  void ReleaseDeviceResources();
  // Through the post effects' device-object slot.
  void ReleasePostEffects();
  void RestoreDeviceResources();

  // Reads the nine effect files below the working folder and makes their
  // programs. A file that is missing or malformed is logged with its reason
  // and that effect stays absent (the chains that need it do not run); the
  // first load that misses any shows one box naming them.
  void LoadPostEffects();
  void DestroyPostEffects();
  // The effect, or null while it is absent.
  CDspPostEffect* GetPostEffect(EDspPostEffect effect) const;
  // The technique looked up at load, -1 while the effect is absent.
  int32_t GetPostEffectTechnique(EDspPostEffect effect) const;
  // "gTime" of the depth-of-field effect, -1 when absent.
  int32_t GetPostEffectTimeParameter() const { return m_postEffectTime; }
  // The effect's texture parameter of that name takes the texture-manager
  // handle; false when the effect or the parameter is absent.
  bool SetPostEffectTexture(EDspPostEffect effect, int32_t textureHandle, const std::string& name);
  // One pre-transformed screen quad (a strip of two triangles) with the
  // bound programs; false without a device.
  bool DrawScreenQuad(const SDspScreenVertex quad[4]);

  // The glow's accumulation chain, on devices with pixel model 2.0: six
  // render-target levels halving from at least 1024 x 1024, and the "Accu"
  // view that draws into them. Each step answers 1 when it drew, else 0.
  static constexpr uint32_t kAccuLevels = 6;
  // Feature bit of the glow in the display settings.
  static constexpr uint32_t kGlowFeature = 0x20;
  void CreateAccumulationTargets();
  void ReleaseAccumulationTargets();
  // The active view's image into level 0 (and, the first time, every level
  // cleared to transparent black).
  int32_t AccuLoad();
  // Level 0 halved down the levels through the four-tap blur.
  int32_t AccuBlur();
  // The levels added back up to level 0 with falling weights.
  int32_t AccuSuperposition();
  // Level 0 drawn over the active view with the textured material's mode
  // and blend code.
  int32_t AccuReturn(uint32_t mode, uint32_t blend);
  // Level 0, null without the chain.
  CDspTexture* GetAccumulationTexture() const { return m_accuLevels[0].get(); }
  uint32_t GetAccumulationWidth(uint32_t level) const { return m_accuSize[level][0]; }
  uint32_t GetAccumulationHeight(uint32_t level) const { return m_accuSize[level][1]; }
  // Left, top, right, bottom of the level's loaded image in texture coordinates.
  const float* GetAccumulationLevelRect(uint32_t level) const { return m_accuRects[level]; }
  CDspView* GetAccuView() const { return m_accuView; }

 private:
  void Shutdown();
  void FillPresentParameters(bool fullscreen);
  // Release, reset with the present parameters, (clip the cursor,) restore;
  // false when the reset failed.
  bool ResetWithParameters(const char* operation, bool clipCursor = false);
  void ReleaseDevice();
  CDspView* AddView(CDspView* view);
  // A whole-surface copy onto level 0 of the texture.
  void CopySurfaceTo(IDspSurface9* source, CDspTexture* target, const char* operation);
  // One quad of a blur or superposition step from level `source` into
  // level `target`, with the blend group the step sets.
  void AccuLevelPass(uint32_t source, uint32_t target, CDspTexturedMaterial& material,
                     CDspStreamMesh<SDspVertex_XYZ_Tex1>& mesh, uint32_t operation, uint32_t sourceFactor,
                     uint32_t destinationFactor, const float* factorColor);
  // The active view while it draws and the chain exists, null otherwise.
  CDspView* ActiveDrawingView() const;
  void Walk(const EDspDeviceObject* order, size_t count, void (IDspDeviceObjectSlot::*phase)(CDspBaseMainDX9&));

  plat::CWindow* m_window;
  IDspDirect3D9* m_d3d = nullptr;
  IDspDevice9* m_device = nullptr;
  SDspCaps9 m_caps;
  SDspPresentParameters9 m_presentParameters;
  std::vector<std::unique_ptr<CDspAdapterDX9>> m_adapters;
  uint32_t m_adapter = 0;
  uint32_t m_fullscreen = 0;
  uint32_t m_deviceValid = 0;
  SDspDisplayMode m_mode;
  uint32_t m_formatCode = 2;
  CDspHandleTable<CDspView*> m_views{kViewCapacity};
  std::vector<CDspView*> m_activeViews;
  uint16_t m_vertexShaderVersion = 0;
  uint16_t m_pixelShaderVersion = 0;
  uint16_t m_textureShaderVersion = 0x101;
  uint32_t m_totalStages = 0;
  uint32_t m_firstRunStages = 0;
  IDspSurface9* m_depthSurface = nullptr;
  struct SDeclarationEntry {
    uint32_t key[8];
    int32_t handle;
  };
  std::vector<SDeclarationEntry> m_declarationCache;
  uint64_t m_declarationGeneration = 0;
  std::array<std::unique_ptr<IDspDeviceObjectSlot>, kDspDeviceObjectCount> m_slots;
  // A failed reset is reported once until a reset works again.
  bool m_resetFailureReported = false;
  std::unique_ptr<CDspTexture> m_accuLevels[kAccuLevels];
  uint32_t m_accuSize[kAccuLevels][2] = {};
  float m_accuRects[kAccuLevels][4] = {};
  CDspView* m_accuView = nullptr;
  bool m_accuViewUsed = false;
  std::unique_ptr<CDspPostEffect> m_postEffects[kDspPostEffectCount];
  int32_t m_postEffectTechniques[kDspPostEffectCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
  int32_t m_postEffectTime = -1;
  // Missing effects are shown once; a reset that misses them again only logs.
  bool m_postEffectFailureShown = false;
  int32_t m_screenQuadDeclaration = -1;  // in the shader table of the device
  static CDspBaseMainDX9* s_instance;
};
