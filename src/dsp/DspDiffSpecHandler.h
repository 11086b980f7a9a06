#pragma once
// The handlers of the diffuse-specular materials, one per member, each with
// its five program classes (main pixel program in models 1.1, 1.4 and 2.0,
// three shadow-map pixel programs in 2.0, the 2x2 one never selected, and
// the lit vertex program of twenty variants). The colour pass follows the
// standard material's draw: opacity, shadow selection, blend, alpha test,
// depth, cull and sRGB writes.

#include <cstdint>
#include <memory>

#include "dsp/DspStdMaterialHandlers.h"

class CDspGeneratedPixelShader;
class CDspGeneratedVertexShader;
class CDspMaterialDynamicData;
struct SMtlDiffSpecFields;

enum class EMtlDiffSpecFamily : uint32_t { kDS, kDSAO, kDSAOV, kDSMC };

// One member's programs and the draw the four handlers share.
class CMtlDiffSpecPrograms {
 public:
  explicit CMtlDiffSpecPrograms(EMtlDiffSpecFamily family);
  ~CMtlDiffSpecPrograms();
  CMtlDiffSpecPrograms(const CMtlDiffSpecPrograms&) = delete;
  CMtlDiffSpecPrograms& operator=(const CMtlDiffSpecPrograms&) = delete;
  // The vertex components the programs read; 0 when nothing is drawn.
  uint32_t Render(CDspView* view, const SMtlDiffSpecFields& fields, const SDspDrawParams& params,
                  CDspMaterialDynamicData* data);

 private:
  EMtlDiffSpecFamily m_family;
  std::unique_ptr<CDspGeneratedVertexShader> m_vs;
  std::unique_ptr<CDspGeneratedPixelShader> m_ps, m_psShadow1x1, m_psShadow2x2, m_psShadowIrregular;
};

#define MTL_DIFF_SPEC_HANDLER(Class, Name, Family)                                               \
  class Class final : public CDspHandlerSingleton<Class> {                                       \
   public:                                                                                       \
    uint32_t Render(CDspView* view, const SMtlDiffSpecFields& fields, const SDspDrawParams& params, \
                    CDspMaterialDynamicData* data) {                                             \
      return m_programs.Render(view, fields, params, data);                                      \
    }                                                                                            \
                                                                                                 \
   private:                                                                                      \
    friend class CDspHandlerSingleton<Class>;                                                    \
    Class() : CDspHandlerSingleton(Name), m_programs(Family) {}                                  \
    CMtlDiffSpecPrograms m_programs;                                                             \
  }

MTL_DIFF_SPEC_HANDLER(CMtlDiffuseSpecularHandler, "Diffuse Specular", EMtlDiffSpecFamily::kDS);
MTL_DIFF_SPEC_HANDLER(CMtlDiffuseSpecularAmbientOcclusionHandler, "Diffuse Specular Ambient Occlusion",
                      EMtlDiffSpecFamily::kDSAO);
MTL_DIFF_SPEC_HANDLER(CMtlDiffuseSpecularAmbientOcclusionPerVertexHandler, "MtlHyaline", EMtlDiffSpecFamily::kDSAOV);
MTL_DIFF_SPEC_HANDLER(CMtlDiffuseSpecularMaskedColorHandler, "Diffuse Specular w/ Masked Color",
                      EMtlDiffSpecFamily::kDSMC);
#undef MTL_DIFF_SPEC_HANDLER

// Every program class of the four handlers (the 2x2 ones with empty tables
// left out), for tests that compile them all: made fresh, owned by the caller.
void MtlCreateDiffSpecPrograms(std::unique_ptr<CDspGeneratedShader>* out, uint32_t& count);
inline constexpr uint32_t kMtlDiffSpecProgramCount = 16;
