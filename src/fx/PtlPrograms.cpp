/*
 * Describes the nineteen particle shader classes and owns one shared program object for each.
 * PtlClass builds the table once, in the order of EPtlProgram, with defines, variants and a
 * function that maps entries to registers for a lighting key and shader model; -1 marks an entry
 * the variant lacks. The CPtlPrograms constructor and PtlCreateProgram both pick classes from that
 * table by index, so enum, table and constructor have to change together. AddUser and RemoveUser
 * count uses and create or delete the shared set.
 */
#include "fx/PtlPrograms.h"

#include <string>
#include <vector>

#include "dsp/DspShaderTable.h"
#include "fx/PtlParticleSystem.h"
#include "fx/shaders/ShaderFamilies.h"

namespace {

constexpr EDspShaderStage kPtlPixel = EDspShaderStage::Pixel;
constexpr EDspShaderStage kPtlVertex = EDspShaderStage::Vertex;
constexpr int32_t kPtlLightBase = 10;

// Names go by position in the order of EPtlEmitterEntry, so a new enumerator needs a name at the
// same place.
const std::vector<const char*> kPtlEmitterNames = {
    "REG_WORLD_VIEW", "REG_PROJECTION", "REG_START_COLOR", "REG_COLOR_CHANGE", "REG_EMISSIVE_START",
    "REG_EMISSIVE_CHANGE", "REG_GEOMETRY", "REG_PLAYBACK", "REG_COLOR_RANDOM", "REG_PHASE_ROTATION", "REG_SIZE",
    "REG_FORCE_SPREAD", "REG_WEIGHT", "REG_FORCE", "REG_GRAVITY", "REG_SIZE_RANDOM", "REG_RADIANCE", "REG_SOFT",
    "REG_SCREEN", "REG_TRAIL", "REG_FRAMES", "", "REG_AMB", "REG_DIR", "REG_POINT", ""};
const std::vector<const char*> kPtlSatelliteNames = {
    "REG_WORLD_VIEW", "REG_PROJECTION", "REG_START_COLOR", "REG_END_COLOR", "REG_GEOMETRY", "REG_ORBIT",
    "REG_PLAYBACK", "REG_COLOR_RANDOM", "REG_LUMINANCE_RANDOM", "REG_SIZE", "REG_ROTATION", "REG_SINE_SIZE",
    "REG_WEIGHT", "REG_SOFT", "REG_SCREEN", "REG_RADIUS", "REG_SIZE_RANDOM", "REG_TRAIL", "REG_FRAMES"};
const std::vector<const char*> kPtlPixelNames = {"REG_MULTIPLIER", "REG_ADDEND", "", ""};

// Point lights from c10, then the ambient pair and the sun pair; the
// emitter's own constants from c40: world-view, projection, sixteen single
// registers, the screen mapping, the trail and the texture frames.
std::vector<int32_t> PtlMapEmitter(uint32_t key, uint32_t model, bool legacy) {
  const int32_t lights = static_cast<int32_t>(DspLightCount(key));
  // Each point light takes two registers: two lights fill c10 to c13, the ambient pair starts at
  // c14 and the sun pair at c16. All of it has to end below c40, which leaves room for 13 lights.
  const int32_t ambient = kPtlLightBase + 2 * lights;
  std::vector<int32_t> map(kPeEntryCount, -1);
  map[kPeWorldView] = 40;
  map[kPeProjection] = 43;
  // Entries from kPeStartColor to kPeSoft map by their distance, so a new one between them shifts
  // the rest and pushes kPeSoft from c62 onto the screen mapping at c63.
  for (uint32_t e = kPeStartColor; e <= kPeSoft; ++e) map[e] = 47 + static_cast<int32_t>(e - kPeStartColor);
  // Registers 49 and 50 stay free in the legacy format, so the other entries keep the same places
  // in both.
  if (legacy) map[kPeEmissiveStart] = map[kPeEmissiveChange] = -1;
  map[kPeScreen] = model == kDspModel20 ? 63 : -1;
  map[kPeTrail] = 67;
  map[kPeFrames] = 115;
  map[kPeAmbient] = ambient;
  map[kPeDirectional] = (key & kDspFeatureDirectional) ? ambient + 2 : -1;
  map[kPePoint] = lights ? kPtlLightBase : -1;
  map[kPeLightCount] = lights;
  return map;
}
std::vector<int32_t> PtlMapEmitterCurrent(uint32_t key, uint32_t model) { return PtlMapEmitter(key, model, false); }
std::vector<int32_t> PtlMapEmitterLegacy(uint32_t key, uint32_t model) { return PtlMapEmitter(key, model, true); }

std::vector<int32_t> PtlMapSatellite(uint32_t, uint32_t model) {
  // In the order of EPtlSatelliteEntry. The gaps are the room of wider entries: world-view has
  // three registers from c10, projection four from c13, and the 48 trail points run from c37 to
  // c84.
  std::vector<int32_t> map = {10, 13, 17, 18, 19, 20, 22, 23, 24, 25, 26, 28, 29, 30, 31, 35, 36, 37, 85};
  if (model != kDspModel20) map[kPsScreen] = -1;
  return map;
}

std::vector<int32_t> PtlMapPixel(uint32_t, uint32_t model) {
  // Constants and samplers are numbered apart, so below model 2.0 the value 0 serves both the
  // multiplier and the texture. Depth has a sampler in model 2.0 only.
  return model == kDspModel20 ? std::vector<int32_t>{2, 3, 0, 1} : std::vector<int32_t>{0, 1, 0, -1};
}
std::vector<int32_t> PtlMapPixelNoDepth(uint32_t key, uint32_t model) {
  std::vector<int32_t> map = PtlMapPixel(key, model);
  map[kPpDepth] = -1;
  return map;
}

std::vector<SDspVariantDef> PtlEmitterVariants() {
  std::vector<SDspVariantDef> v;
  for (uint32_t key : {0x00u, 0x02u, 0x04u, 0x06u, 0x0Cu, 0x0Eu, 0x1Cu, 0x1Eu, 0x3Cu, 0x3Eu}) {
    v.push_back({key, kDspModel11, key});
    v.push_back({key, kDspModel20, key});
  }
  return v;
}

const SDspShaderClassDef& PtlClass(uint32_t index) {
  static const std::vector<SDspShaderClassDef> kClasses = [] {
    const std::vector<SDspVariantDef> vs2 = {{0, kDspModel11, 0}, {0, kDspModel20, 0}};
    const std::vector<SDspVariantDef> ps3 = {{0, kDspModel11, 0}, {0, kDspModel14, 0}, {0, kDspModel20, 0}};
    std::vector<SDspShaderClassDef> classes;
    const auto lit = [&](const char* name, std::vector<const char*> defines, auto map) {
      classes.push_back({name, kShaderFamilyParticles, std::move(defines), kPtlVertex, 0x3E, PtlEmitterVariants(),
                         map, kPtlEmitterNames,
                         {0, kPeAmbient + 1, kPeDirectional + 1, kPePoint + 1, kPeLightCount + 1}});
    };
    lit("CShdVS_Emitter", {"EMITTER_VS"}, &PtlMapEmitterCurrent);
    lit("CShdVS_Emitter_Legacy", {"EMITTER_VS", "LEGACY"}, &PtlMapEmitterLegacy);
    classes.push_back({"CShdVS_Satellite", kShaderFamilyParticles, {"SATELLITE_VS"}, kPtlVertex, 0, vs2,
                       &PtlMapSatellite, kPtlSatelliteNames,
                       {0, 0, 0, 0, 0}});
    static const char* const kFamilies[4] = {"FAMILY_A", "FAMILY_B", "FAMILY_P", "FAMILY_M"};
    for (uint32_t i = 0; i < 16; ++i) {
      // The bits repeat PixelClassOf: i = 13 is family 1 with 4 and 8 set, giving FAMILY_B,
      // COLOR_TEX and SOFT under the name CShdPS_PBC_S.
      std::vector<const char*> defines = {kFamilies[i % 4]};
      if (i & 4) defines.push_back("COLOR_TEX");
      if (i & 8) defines.push_back("SOFT");
      classes.push_back({CPtlParticleSystem::PixelClassName(i), kShaderFamilyParticles, defines, kPtlPixel, 0, ps3,
                         (i & 8) ? &PtlMapPixel : &PtlMapPixelNoDepth, kPtlPixelNames,
                         {0, 0, 0, 0, 0}});
    }
    return classes;
  }();
  return kClasses[index];
}

CPtlPrograms* g_ptlPrograms = nullptr;
uint32_t g_ptlProgramUsers = 0;

}  // namespace

// Program kPsFirst + 9 is table entry 12, the pixel class with index 9. The index is not checked,
// so program has to be below kCount.
std::unique_ptr<CDspGeneratedShader> PtlCreateProgram(EPtlProgram program) {
  const auto index = static_cast<uint32_t>(program);
  if (index < static_cast<uint32_t>(EPtlProgram::kPsFirst)) {
    return std::make_unique<CDspTableVertexShader>(PtlClass(index));
  }
  return std::make_unique<CDspTablePixelShader>(PtlClass(index));
}

CPtlPrograms::CPtlPrograms()
    : m_emitter(std::make_unique<CDspTableVertexShader>(PtlClass(0))),
      m_emitterLegacy(std::make_unique<CDspTableVertexShader>(PtlClass(1))),
      m_satellite(std::make_unique<CDspTableVertexShader>(PtlClass(2))) {
  for (uint32_t i = 0; i < 16; ++i) m_pixel[i] = std::make_unique<CDspTablePixelShader>(PtlClass(3 + i));
}

// Defined here because the header only declares the program classes, and unique_ptr needs the full
// type to delete them.
CPtlPrograms::~CPtlPrograms() = default;

// Only the compiled variants go; the program objects stay, so references from Pixel remain valid.
void CPtlPrograms::ReleasePixelVariants() {
  for (auto& ps : m_pixel) ps->ReleaseVariants();
}

void CPtlPrograms::AddUser() {
  if (g_ptlProgramUsers++ == 0) g_ptlPrograms = new CPtlPrograms();
}

void CPtlPrograms::RemoveUser() {
  if (g_ptlProgramUsers == 0) return;
  if (--g_ptlProgramUsers == 0) {
    delete g_ptlPrograms;
    g_ptlPrograms = nullptr;
  }
}

CPtlPrograms* CPtlPrograms::Get() { return g_ptlPrograms; }
