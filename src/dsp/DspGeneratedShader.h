#pragma once
// Shader program families: each class holds a fixed table of variants (one
// program for several shader models and, for vertex programs, for several
// lighting and skinning feature keys) and a register map per variant that
// says where the handler passes each class parameter. The variant for the
// device is picked on first use, its shader object created lazily, and bound
// only when it differs from the bound one.

#include <cstdint>
#include <string>

#include "platform/display/DspDevice9Types.h"

struct SDspDrawParams;

// One entry of a class's variant table. The program is a GLSL family with
// its defines where the original carried shader tokens.
struct SDspShaderVariant {
  uint32_t featureKey = 0;  // always 0 for pixel programs
  uint32_t model = 0;       // 0x101, 0x104 or 0x200
  const SDspProgramDesc* program = nullptr;
};

// A class's register map: signed entries, per class in a fixed order; -1
// means the variant does not use the parameter.
using SDspShaderRegisterMap = int32_t;

// Feature bits of vertex programs (the point-light bits are a thermometer code).
enum EDspShaderFeature : uint32_t {
  kDspFeatureSkinned = 0x01,
  kDspFeatureDirectional = 0x02,
  kDspFeaturePointX1 = 0x04,
  kDspFeaturePointX2 = 0x0C,
  kDspFeaturePointX4 = 0x1C,
  kDspFeaturePointX8 = 0x3C,
  kDspFeatureShadowmap = 0x40,
};

class CDspGeneratedShader {
 public:
  enum EStage : uint32_t { kVertex = 0, kPixel = 1, kTexture = 2 };

  CDspGeneratedShader(const char* name, uint32_t stage, uint32_t variantCount, uint32_t slotCount,
                      uint32_t featureMask);
  virtual ~CDspGeneratedShader();
  CDspGeneratedShader(const CDspGeneratedShader&) = delete;
  CDspGeneratedShader& operator=(const CDspGeneratedShader&) = delete;

  // Releases every created shader object; the next activation creates it again.
  virtual void ReleaseVariants();
  virtual void GetVariant(uint32_t index, SDspShaderVariant& out) const = 0;
  // The register map of a variant; null for classes without parameters.
  virtual const SDspShaderRegisterMap* GetVariantData(uint32_t /*index*/) const { return nullptr; }

  // The variant of `key` with the highest model the device has for this
  // stage (the later of equals); false (map untouched) when none qualifies.
  bool SelectVariant(uint32_t key, SDspShaderVariant& variant, const SDspShaderRegisterMap*& map) const;

  // The map of the variant bound last; null while none was found for the device.
  const SDspShaderRegisterMap* GetCurrentMap() const { return m_currentMap; }
  // A map entry of the current variant, -1 without a map.
  int32_t Register(uint32_t entry) const { return m_currentMap ? m_currentMap[entry] : -1; }
  // True when the class has a program for the device; otherwise the first
  // call logs it once for the class and answers false.
  bool HasProgram();
  const char* GetName() const { return m_name; }
  uint32_t GetVariantCount() const { return m_variantCount; }

 protected:
  // Creates the slot's object when it has none, makes its map current and
  // binds it. False when no variant qualifies (the current map stays).
  bool ActivateSlot(uint32_t slot, uint32_t key);

  struct SSlot {
    int32_t handle = -1;
    const SDspShaderRegisterMap* map = nullptr;
    bool selected = false;
  };
  const char* m_name;
  const SDspShaderRegisterMap* m_currentMap = nullptr;
  SSlot* m_slots;
  uint32_t m_variantCount;
  uint32_t m_stage;
  uint32_t m_slotCount;
  uint32_t m_featureMask;
  bool m_missingLogged = false;
};

class CDspGeneratedPixelShader : public CDspGeneratedShader {
 public:
  CDspGeneratedPixelShader(const char* name, uint32_t variantCount);
  // Selects (once), creates and binds the program; false when the device has
  // no variant of it.
  bool Activate();
};

class CDspGeneratedVertexShader : public CDspGeneratedShader {
 public:
  static constexpr uint32_t kKeyCount = 128;
  static constexpr uint32_t kSlotCount = 30;

  CDspGeneratedVertexShader(const char* name, uint32_t variantCount, uint32_t featureMask);

  // Chooses the key of the draw (skinning, directional light, the light class
  // for at most `maxLights` point lights), binds its variant, uploads the bone
  // palette and the lighting constants. Answers 0x0C for a skinned variant,
  // else 0.
  uint32_t Activate(const SDspDrawParams& params, uint32_t maxLights);
  // Binds the featureless variant (key 0), as a pixel program is bound.
  bool ActivatePlain();
  void UploadBonePalette(const SDspDrawParams& params) const;

  virtual int32_t GetBonePaletteRegister() const { return 0; }
  virtual int32_t GetAmbientRegister() const { return 0; }
  virtual int32_t GetDirectionalLightRegister() const { return 0; }
  virtual int32_t GetPointLightRegister() const { return 0; }
  virtual int32_t GetPointLightCount() const { return 0; }

  uint32_t GetCurrentKey() const { return m_currentKey; }

  static bool IsValidFeatureKey(uint32_t key);
  // The slot of a key, -1 for an invalid one.
  static int32_t GetFeatureKeySlot(uint32_t key);
  // Names of the feature-name table whose bits are all in the mask, each
  // followed by a blank; the bits of a named entry are taken out first.
  static void GetFeatureNames(uint32_t mask, std::string& out);

 private:
  void UploadLighting(const SDspDrawParams& params, uint32_t key) const;
  uint32_t m_currentKey = 0;
};

// destination = factor x source, four values.
void ScaleVector4(float destination[4], float factor, const float source[4]);
