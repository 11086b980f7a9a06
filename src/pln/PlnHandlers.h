#pragma once
// The draws of the three plant materials ("Plants_Branch", "Plants_Frond",
// "Plants_Leaf"): six programs each (main, 1x1, 2x2 and irregular shadow
// pixel programs, the colour and the shadow-map vertex programs), the colour
// pass with the wind (and for leaves the billboard table and the leaf-angle
// matrices) and the shadow-map pass.

#include <cstdint>
#include <memory>

#include "dsp/DspStdMaterialHandlers.h"

class CDspGeneratedPixelShader;
class CDspGeneratedShader;
class CDspGeneratedVertexShader;
class CDspTexture;
class CDspView;
class CPlnLeafMaterial;
class CPlnMaterialDynamicData;
struct SDspDrawParams;

enum class EPlnPart : uint32_t { kBranch, kFrond, kLeaf };
inline constexpr uint32_t kPlnProgramsPerPart = 6;

class CPlnPrograms {
 public:
  explicit CPlnPrograms(EPlnPart part);
  ~CPlnPrograms();
  // `leaf` for the leaf draws only; 0 when nothing is drawn.
  uint32_t Render(CDspView* view, const SDspDrawParams& params, const CPlnMaterialDynamicData* data,
                  CDspTexture* texture, const CPlnLeafMaterial* leaf);
  uint32_t RenderToShadowmap(const SDspShadowCamera& camera, const SDspDrawParams& params,
                             const CPlnMaterialDynamicData* data, CDspTexture* texture,
                             const CPlnLeafMaterial* leaf);

 private:
  void SetMatrices(CDspGeneratedVertexShader& vs, const CPlnMaterialDynamicData* data, const CPlnLeafMaterial* leaf,
                   uint32_t windEntry);
  EPlnPart m_part;
  std::unique_ptr<CDspGeneratedPixelShader> m_ps, m_ps1x1, m_ps2x2, m_psIrregular;
  std::unique_ptr<CDspGeneratedVertexShader> m_vs, m_vsRtsm;
};

class CPlnBranchMaterialHandler final : public CDspHandlerSingleton<CPlnBranchMaterialHandler> {
 public:
  CPlnPrograms programs{EPlnPart::kBranch};

 private:
  friend class CDspHandlerSingleton<CPlnBranchMaterialHandler>;
  CPlnBranchMaterialHandler() : CDspHandlerSingleton("Plants_Branch") {}
};

class CPlnFrondMaterialHandler final : public CDspHandlerSingleton<CPlnFrondMaterialHandler> {
 public:
  CPlnPrograms programs{EPlnPart::kFrond};

 private:
  friend class CDspHandlerSingleton<CPlnFrondMaterialHandler>;
  CPlnFrondMaterialHandler() : CDspHandlerSingleton("Plants_Frond") {}
};

class CPlnLeafMaterialHandler final : public CDspHandlerSingleton<CPlnLeafMaterialHandler> {
 public:
  CPlnPrograms programs{EPlnPart::kLeaf};

 private:
  friend class CDspHandlerSingleton<CPlnLeafMaterialHandler>;
  CPlnLeafMaterialHandler() : CDspHandlerSingleton("Plants_Leaf") {}
};

// Every program class (the three parts' six, then the two billboard classes),
// for tests that compile them all: made fresh, owned by the caller.
inline constexpr uint32_t kPlnProgramCount = 3 * kPlnProgramsPerPart + 2;
void PlnCreatePrograms(std::unique_ptr<CDspGeneratedShader>* out);
// The programs of the camera-facing billboard quads.
void PlnCreateBillboardPrograms(std::unique_ptr<CDspGeneratedPixelShader>& pixel,
                                std::unique_ptr<CDspGeneratedVertexShader>& vertex);
