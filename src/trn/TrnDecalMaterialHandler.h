#pragma once
// The programs of the static terrain decals ("TrnDecal"): one vertex class
// that places the decal's terrain mesh and three pixel classes (plain, and
// with the dynamic shadow map sampled once or at eight irregular taps).

#include <cstdint>
#include <memory>

#include "dsp/DspStdMaterialHandlers.h"

class CDspGeneratedPixelShader;
class CDspGeneratedShader;
class CDspGeneratedVertexShader;
class CDspView;
class CTrnDecalMaterial;
struct SDspDrawParams;

// The vertex class, then the plain, 1x1 and irregular pixel classes.
inline constexpr uint32_t kTrnStaticDecalProgramCount = 4;

class CTrnDecalMaterialHandler final : public CDspHandlerSingleton<CTrnDecalMaterialHandler> {
 public:
  uint32_t Render(CDspView* view, CTrnDecalMaterial& material, const SDspDrawParams& params);
  ~CTrnDecalMaterialHandler() override;

 private:
  friend class CDspHandlerSingleton<CTrnDecalMaterialHandler>;
  CTrnDecalMaterialHandler();

  std::unique_ptr<CDspGeneratedVertexShader> m_vs;
  std::unique_ptr<CDspGeneratedPixelShader> m_ps[kTrnStaticDecalProgramCount - 1];
};

// Every program class, fresh and owned by the caller, in handler order (for
// tests that compile them all).
void TrnCreateStaticDecalPrograms(std::unique_ptr<CDspGeneratedShader>* out);
