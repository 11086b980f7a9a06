// Post-effect files from outside data: the reader either refuses a file with
// a runtime error naming it, or answers an effect whose every technique has
// passes with both programs and whose parameters sit on the stages and
// registers a pass may use.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "FuzzSeeds.h"
#include "content/DspPostEffectFiles.h"
#include "dsp/DspRenderState.h"
#include "dsp/dx9/DspPostEffect.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  FuzzSeedList seeds;
  for (const auto& [path, text] : TestStandardPostEffectFiles()) seeds.emplace_back(path.substr(path.find('/') + 1), text);
  FuzzWriteSeeds(*argc, *argv, seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const auto effect = CDspPostEffect::Parse(text, "fuzz.fx");
    if (effect->GetTechniques().empty()) std::abort();
    for (const CDspPostEffect::STechnique& t : effect->GetTechniques()) {
      if (t.passes.empty() || effect->GetTechniqueByName(t.name) < 0) std::abort();
      for (const CDspPostEffect::SPass& p : t.passes) {
        if (p.vertexProgram.empty() || p.pixelProgram.empty()) std::abort();
        for (const CDspPostEffect::SSampler& s : p.samplers) {
          if (s.stage >= kDspStageCount) std::abort();
        }
      }
    }
    for (const CDspPostEffect::SParameter& p : effect->GetParameters()) {
      const bool texture = p.kind == CDspPostEffect::EParameterKind::Texture;
      if (texture ? p.slot >= kDspStageCount : (p.slot < CDspPostEffect::kFirstRegister || p.slot >= kDspConstantRegisters)) {
        std::abort();
      }
    }
  } catch (const std::runtime_error& e) {
    if (std::string_view(e.what()).rfind("fuzz.fx: ", 0) != 0) std::abort();
  }
  return 0;
}
