#pragma once
// The handlers of the standard materials: "Standard" (textured, lit,
// optionally shadowed or in cobweb mode), "SingleColor" (lit colour with
// highlights), "MonoColor", "VertexColor" and "Font". Each binds its
// programs, writes their parameters at the registers of the bound variant's
// map and sets the render states, and answers the vertex components its
// programs read (0: nothing is drawn).

#include <cstdint>
#include <memory>

#include "dsp/DspMaterialHandler.h"
#include "dsp/DspView.h"

class CDspView;
class CDspTexture;
class CDspGeneratedShader;
class CDspGeneratedPixelShader;
class CDspGeneratedVertexShader;
class CDspMaterialDynamicData;
struct SDspDrawParams;
struct SDspStdMaterialBlock;
struct SDspSingleColorBlock;
struct SDspMonoColorBlock;
struct SDspVertexColorBlock;
struct SDspFontBlock;

// The singleton pattern of the handlers: made on first use, registered with
// the display main by name, gone with DestroyInstance.
template <class T>
class CDspHandlerSingleton : public CDspMaterialHandler {
 public:
  static T* Instance() {
    if (!s_instance) s_instance = new T();
    return s_instance;
  }
  static bool HasInstance() { return s_instance != nullptr; }
  void DestroyInstance() override {
    if (s_instance == this) s_instance = nullptr;
    delete this;
  }

 protected:
  explicit CDspHandlerSingleton(const char* name) : CDspMaterialHandler(name) {}
  ~CDspHandlerSingleton() override {
    if (s_instance == this) s_instance = nullptr;
  }

 private:
  static inline T* s_instance = nullptr;
};

class CDspStdMaterialHandler final : public CDspHandlerSingleton<CDspStdMaterialHandler> {
 public:
  uint32_t Render(CDspView* view, const SDspStdMaterialBlock& block, const SDspDrawParams& params);
  ~CDspStdMaterialHandler() override;

 private:
  friend class CDspHandlerSingleton<CDspStdMaterialHandler>;
  CDspStdMaterialHandler();
  std::unique_ptr<CDspGeneratedVertexShader> m_vs;
  std::unique_ptr<CDspGeneratedPixelShader> m_ps, m_psShadow1x1, m_psShadowIrregular, m_psCobweb,
      m_psShadow1x1Cobweb, m_psShadowIrregularCobweb;
};

class CDspSingleColorMaterialHandler final : public CDspHandlerSingleton<CDspSingleColorMaterialHandler> {
 public:
  uint32_t Render(CDspView* view, const SDspSingleColorBlock& block, const SDspDrawParams& params);
  ~CDspSingleColorMaterialHandler() override;

 private:
  friend class CDspHandlerSingleton<CDspSingleColorMaterialHandler>;
  CDspSingleColorMaterialHandler();
  std::unique_ptr<CDspGeneratedPixelShader> m_ps, m_psShadow1x1, m_psShadow2x2, m_psShadowIrregular;
  std::unique_ptr<CDspGeneratedVertexShader> m_vs;
};

class CDspMonoColorMaterialHandler final : public CDspHandlerSingleton<CDspMonoColorMaterialHandler> {
 public:
  uint32_t Render(CDspView* view, const SDspMonoColorBlock& block, const SDspDrawParams& params);
  ~CDspMonoColorMaterialHandler() override;

 private:
  friend class CDspHandlerSingleton<CDspMonoColorMaterialHandler>;
  CDspMonoColorMaterialHandler();
  std::unique_ptr<CDspGeneratedPixelShader> m_ps;
  std::unique_ptr<CDspGeneratedVertexShader> m_vs;
};

class CDspVertexColorMaterialHandler final : public CDspHandlerSingleton<CDspVertexColorMaterialHandler> {
 public:
  uint32_t Render(CDspView* view, const SDspVertexColorBlock& block, const SDspDrawParams& params);
  ~CDspVertexColorMaterialHandler() override;

 private:
  friend class CDspHandlerSingleton<CDspVertexColorMaterialHandler>;
  CDspVertexColorMaterialHandler();
  std::unique_ptr<CDspGeneratedPixelShader> m_ps;
  std::unique_ptr<CDspGeneratedVertexShader> m_vs;
};

class CDspFontMaterialHandler final : public CDspHandlerSingleton<CDspFontMaterialHandler> {
 public:
  uint32_t Render(CDspView* view, const SDspFontBlock& block, const SDspDrawParams& params);
  ~CDspFontMaterialHandler() override;

 private:
  friend class CDspHandlerSingleton<CDspFontMaterialHandler>;
  CDspFontMaterialHandler();
  std::unique_ptr<CDspGeneratedPixelShader> m_ps;
  std::unique_ptr<CDspGeneratedVertexShader> m_vs;
};

// Every program class of the standard handlers, for tests that compile them
// all: made fresh, owned by the caller.
void DspCreateStdPrograms(std::unique_ptr<CDspGeneratedShader>* out, uint32_t& count);
inline constexpr uint32_t kDspStdProgramCount = 34;

// What the shadow-map and depth passes draw with: the light's depth plane
// (direction and offset) and the depth-bias pair, set by the pass's owner.
// Depth into the light's shadow map (and the scene-depth pass).
class CDspStdRenderToShadowmapMaterialHandler final
    : public CDspHandlerSingleton<CDspStdRenderToShadowmapMaterialHandler> {
 public:
  uint32_t Render(const CDspTexture* mask, const SDspShadowCamera& camera, const SDspDrawParams& params,
                  float alphaRef);
  // Binds the pixel program alone (the display main's shadow-map binding);
  // false when the device has none.
  bool BindPixelProgram(const CDspTexture* mask, float alphaRef);
  ~CDspStdRenderToShadowmapMaterialHandler() override;

 private:
  friend class CDspHandlerSingleton<CDspStdRenderToShadowmapMaterialHandler>;
  CDspStdRenderToShadowmapMaterialHandler();
  std::unique_ptr<CDspGeneratedPixelShader> m_ps, m_psMask;
  std::unique_ptr<CDspGeneratedVertexShader> m_vs, m_vsMask;
};

// A flat colour where the surface lies behind nearer geometry.
class CDspFlatshadeMaterialHandler final : public CDspHandlerSingleton<CDspFlatshadeMaterialHandler> {
 public:
  uint32_t Render(const CDspTexture* mask, const SDspDrawParams& params, const float color[4], float alphaRef);
  ~CDspFlatshadeMaterialHandler() override;

 private:
  friend class CDspHandlerSingleton<CDspFlatshadeMaterialHandler>;
  CDspFlatshadeMaterialHandler();
  std::unique_ptr<CDspGeneratedPixelShader> m_ps, m_psMask;
  std::unique_ptr<CDspGeneratedVertexShader> m_vs;
};

// View-space normals as colours. Until a pass owner sets the output matrix,
// it maps n to 0.5 x n + 0.5.
class CDspStdRenderNormalsMaterialHandler final : public CDspHandlerSingleton<CDspStdRenderNormalsMaterialHandler> {
 public:
  uint32_t Render(CDspView* view, const SDspDrawParams& params, const float color[4]);
  ~CDspStdRenderNormalsMaterialHandler() override;
  float outputMatrix[4][4] = {{0.5f, 0, 0, 0.5f}, {0, 0.5f, 0, 0.5f}, {0, 0, 0.5f, 0.5f}, {0, 0, 0, 1}};

 private:
  friend class CDspHandlerSingleton<CDspStdRenderNormalsMaterialHandler>;
  CDspStdRenderNormalsMaterialHandler();
  std::unique_ptr<CDspGeneratedPixelShader> m_ps;
  std::unique_ptr<CDspGeneratedVertexShader> m_vs;
};

struct SDspDebugBlock;

// The debug material's visualisations by mode.
class CDspDebugMaterialHandler final : public CDspHandlerSingleton<CDspDebugMaterialHandler> {
 public:
  static constexpr uint32_t kPairs = 6;
  uint32_t Render(CDspView* view, const SDspDebugBlock& block, const SDspDrawParams& params);
  ~CDspDebugMaterialHandler() override;

 private:
  friend class CDspHandlerSingleton<CDspDebugMaterialHandler>;
  CDspDebugMaterialHandler();
  std::unique_ptr<CDspGeneratedPixelShader> m_ps[kPairs];
  std::unique_ptr<CDspGeneratedVertexShader> m_vs[kPairs];
};

// The length of the 4-vector; divides it by the length when above 1.1920929e-7.
float NormalizeVector4(float v[4]);
