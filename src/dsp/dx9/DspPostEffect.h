#pragma once
// A full-screen post effect read from our XML effect files: named texture,
// float and bool parameters, and techniques of passes with render states and
// GLSL 330 programs. The visual main picks a technique, begins it, runs its
// passes around its screen quads and ends it; parameter values stay in the
// effect between runs. Textures go to the sampler stage "s<stage>", floats
// and bools (1 or 0) to all four components of their pixel constant.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dsp/DspRenderState.h"

class CDspPostEffect {
 public:
  enum class EParameterKind : uint8_t { Texture, Float, Bool };
  struct SParameter {
    std::string name;
    EParameterKind kind = EParameterKind::Float;
    uint32_t slot = 0;     // stage of a texture, pixel constant of the others
    float value = 0.0f;    // floats and bools
    int32_t texture = -1;  // texture-manager handle of a texture
  };
  struct SSampler {
    uint32_t stage = 0;
    uint32_t filter[3] = {0x603, 0x603, 0x601};
    uint32_t address[3] = {0x502, 0x502, 0x502};
    float border[4] = {0, 0, 0, 0};
  };
  // States a pass sets; those it leaves out stay as they are.
  struct SPass {
    std::string name;
    int64_t blendMode = -1;
    int64_t depthCompare = -1;
    bool depthWrite = false;
    int64_t cull = -1;
    int64_t alphaCompare = -1;
    float alphaReference = 0.0f;
    int64_t colorWriteMask = -1;
    int64_t srgbWrite = -1;
    std::vector<SSampler> samplers;
    std::string vertexProgram;
    std::string pixelProgram;
    int32_t vertexShader = -1;  // shader-table handles
    int32_t pixelShader = -1;
  };
  struct STechnique {
    std::string name;
    std::vector<SPass> passes;
  };

  // Limits of a file: the reader refuses anything beyond them.
  static constexpr uint32_t kMaxFileBytes = 1u << 20;
  static constexpr uint32_t kMaxParameters = 64;
  static constexpr uint32_t kMaxTechniques = 16;
  static constexpr uint32_t kMaxPasses = 16;
  // Pixel constants c0 and c1 are the view's alpha-output pair.
  static constexpr uint32_t kFirstRegister = 2;

  // Reads an effect from its text; `name` only names it in errors. Throws
  // std::runtime_error "<name>: <what is wrong>" for anything malformed.
  static std::unique_ptr<CDspPostEffect> Parse(std::string_view text, const std::string& name);
  // Reads a loose file below the working folder (never a pak entry); a file
  // that cannot be read throws as the file system does.
  static std::unique_ptr<CDspPostEffect> Load(const std::string& path);

  ~CDspPostEffect();
  CDspPostEffect(const CDspPostEffect&) = delete;
  CDspPostEffect& operator=(const CDspPostEffect&) = delete;

  // Makes the passes' programs in the display main's shader table; false
  // (and none kept) when one cannot be made.
  bool CreatePrograms();
  void ReleasePrograms();

  // Handles: indices, -1 for none.
  int32_t GetTechniqueByName(std::string_view name) const;
  int32_t GetParameterByName(std::string_view name) const;
  // False for a handle of none or one of the wrong kind.
  bool SetTechnique(int32_t technique);
  bool SetTexture(int32_t parameter, int32_t textureHandle);
  bool SetFloat(int32_t parameter, float value);
  bool SetBool(int32_t parameter, bool value);
  bool SetTexture(std::string_view name, int32_t textureHandle) { return SetTexture(GetParameterByName(name), textureHandle); }
  bool SetFloat(std::string_view name, float value) { return SetFloat(GetParameterByName(name), value); }
  bool SetBool(std::string_view name, bool value) { return SetBool(GetParameterByName(name), value); }

  // Begin saves the render states the passes may change and answers the
  // technique's pass count; End gives them back. BeginPass binds the pass's
  // programs, states and every parameter and commits them; values set inside
  // a pass reach the device with CommitChanges.
  bool Begin(uint32_t* passes);
  bool BeginPass(uint32_t pass);
  void CommitChanges();
  void EndPass();
  void End();

  const std::vector<SParameter>& GetParameters() const { return m_parameters; }
  const std::vector<STechnique>& GetTechniques() const { return m_techniques; }

 private:
  CDspPostEffect() = default;
  void ApplyParameters();
  // The parameter of that handle and kind, else null.
  SParameter* Parameter(int32_t parameter, EParameterKind kind);

  std::vector<SParameter> m_parameters;
  std::vector<STechnique> m_techniques;
  int32_t m_technique = -1;
  int32_t m_pass = -1;
  bool m_begun = false;
  // The states Begin saved.
  struct SSaved {
    uint32_t blend[8];
    float blendFactor[4];
    uint32_t colorWriteMask, srgbWrite, alphaComparison, depthComparison, depthWrite, cull;
    float alphaReference;
    SDspSamplerStage stages[kDspStageCount];
  } m_saved = {};
};
