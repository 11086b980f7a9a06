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

class CDspView;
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
inline constexpr uint32_t kDspStdProgramCount = 17;
