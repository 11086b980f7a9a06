#pragma once
// The programs of the dynamic terrain decals ("TrnDecalDynamic"): one vertex
// class that lifts the shared grid onto the terrain and seven pixel classes,
// one per way of combining the decal texture with its colour.

#include <cstdint>
#include <memory>

#include "dsp/DspStdMaterialHandlers.h"
#include "trn/TrnDecalDynamicMaterial.h"

class CDspGeneratedPixelShader;
class CDspGeneratedShader;
class CDspGeneratedVertexShader;
class CDspView;
struct SDspDrawParams;

inline constexpr uint32_t kTrnDecalPixelClassCount = 7;
// The vertex class, then the pixel classes in ETrnDecalPixelShader order.
inline constexpr uint32_t kTrnDecalProgramCount = 1 + kTrnDecalPixelClassCount;

class CTrnDecalDynamicMaterialHandler final : public CDspHandlerSingleton<CTrnDecalDynamicMaterialHandler> {
 public:
  // Binds the programs of the material's shading, writes their parameters
  // and sets the states; the vertex components drawn, 0 for nothing.
  uint32_t Render(CDspView* view, CTrnDecalDynamicMaterial& material, const SDspDrawParams& params);
  ~CTrnDecalDynamicMaterialHandler() override;

 private:
  friend class CDspHandlerSingleton<CTrnDecalDynamicMaterialHandler>;
  CTrnDecalDynamicMaterialHandler();

  std::unique_ptr<CDspGeneratedVertexShader> m_vs;
  std::unique_ptr<CDspGeneratedPixelShader> m_ps[kTrnDecalPixelClassCount];
};

// Every program class, for tests that compile them all: made fresh, owned by
// the caller, in handler order.
void TrnCreateDecalDynamicPrograms(std::unique_ptr<CDspGeneratedShader>* out);
