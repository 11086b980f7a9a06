#pragma once
// The base of every material: what a mesh draw needs of it (per pass code,
// the vertex elements it wants of the mesh; 0: not drawn in that pass), the
// parameter lists read from mesh files, passes and their sort priorities, and
// the factory that reads materials from mesh files by their type code.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CBaseStreamInput;
class CDspTexture;
class CDspView;
class CDspMaterialDesc;
struct SDspDrawParams;

// Per-instance data a material may carry for one drawn object; derived
// classes give the slots and values their meaning.
class CDspMaterialDynamicData {
 public:
  CDspMaterialDynamicData() = default;
  CDspMaterialDynamicData(uint32_t slotCount, uint32_t valueCount);
  virtual ~CDspMaterialDynamicData() = default;

  // Slots of four floats (not initialised) and 32-bit values (zeroed).
  std::unique_ptr<float[]> slots;
  std::vector<uint32_t> values;
  uint32_t slotCount = 0;
  // Primitives to draw in place of the mesh's own count; -1: the mesh's.
  int32_t primitiveCount = -1;
  // The flat-shade value of the flat-shade and normals passes.
  float flatshade[4] = {1.0f, 0.0f, 1.0f, 1.0f};
};

// Four-character parameter keys, high byte first.
constexpr uint32_t DspKey(const char (&s)[5]) {
  return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
         uint32_t(uint8_t(s[3]));
}
inline constexpr uint32_t kDspKeyDiffuse = DspKey("dffs");
inline constexpr uint32_t kDspKeySpecular = DspKey("spcl");
inline constexpr uint32_t kDspKeyCustom1 = DspKey("cst1");
inline constexpr uint32_t kDspKeyCustom2 = DspKey("cst2");

// The 16-bit type codes of the material classes.
enum EDspMaterialType : uint16_t {
  kDspMtlActionButton = 0x6162,
  kDspMtlBlackHole = 0x6268,
  kDspMtlDiffuseSpecularMaskedColor = 0x6426,
  kDspMtlDiffuseSpecularAmbientOcclusion = 0x6461,
  kDspMtlDebug = 0x6462,
  kDspMtlDiffuseSpecular = 0x6470,
  kDspMtlDiffuseSpecularAmbientOcclusionPerVertex = 0x6476,
  kDspMtlLava = 0x6C76,
  kDspMtlRushwater2 = 0x7232,
  kDspMtlReflectRefract = 0x7272,
  kDspMtlRushwater = 0x7277,
  kDspMtlSH4 = 0x7334,
  kDspMtlStandard = 0x7364,
  kDspMtlWaterDecal = 0x7764,
  kDspMtlWater = 0x7774,
  kDspMtlBranch = 0xF001,
  kDspMtlFrond = 0xF002,
  kDspMtlLeaf = 0xF003,
  kDspMtlSingleColor = 0xF8F0,
  kDspMtlMonoColor = 0xF8F1,
  kDspMtlVertexColor = 0xF8F2,
  kDspMtlTextured = 0xF8F3,
  kDspMtlFont = 0xF8F5,
  kDspMtlVolumetricFog = 0xFF00,
  kDspMtlEmitter = 0xFF01,
  kDspMtlSatellite = 0xFF02,
  kDspMtlDecalDynamic = 0xFF03,
  kDspMtlGrass = 0xFF04,
};

struct SDspMaterialTexture {
  uint32_t key = 0;
  std::string name;
  float detail = 0.0f;
};
struct SDspMaterialColor {
  uint32_t key = 0;
  float rgb[3] = {0, 0, 0};
};
struct SDspMaterialScalar {
  uint32_t key = 0;
  uint32_t value = 0;  // a float or an integer by key
  float AsFloat() const;
};

class CDspMaterial {
 public:
  static constexpr uint32_t kFlagAlphaTest = 1;
  static constexpr uint32_t kFlagCustom1 = 0x10000;
  static constexpr uint32_t kFlagCustom2 = 0x20000;
  static constexpr uint32_t kPriorityOpaque = 1024;
  static constexpr uint32_t kPriorityAlphaTest = 2048;
  static constexpr uint32_t kPriorityBlended = 5120;
  // Old-form texture names: bytes up to a zero byte, never more than this.
  static constexpr uint32_t kMaxOldFormName = 1024;

  CDspMaterial() : CDspMaterial(kPriorityOpaque) {}
  explicit CDspMaterial(uint32_t priority);
  // Reads the material record, then sets the priorities. Throws
  // CBaseStreamException for a record that cannot be read whole (a count or a
  // name past the bytes left); the rest of its stream is then unusable.
  CDspMaterial(CBaseStreamInput& stream, uint32_t priority);
  virtual ~CDspMaterial();
  CDspMaterial(const CDspMaterial&) = delete;
  CDspMaterial& operator=(const CDspMaterial&) = delete;

  // The colour pass and every pass code without an operation of its own.
  virtual uint32_t Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                          uint32_t passIndex) = 0;
  // Pass 2. The shadow-map, depth, flat-shade and normals defaults draw
  // through the pass handlers; without them (none registered) nothing is drawn.
  virtual uint32_t RenderToShadowmap(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data);
  // Pass 64.
  virtual uint32_t RenderDepth(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data);
  // Pass 32: nothing below opacity 0.5.
  virtual uint32_t RenderFlatshade(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data);
  // Pass 80.
  virtual uint32_t RenderFlatshade2(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data);
  // Pass 96.
  virtual uint32_t RenderNormals(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data);
  virtual uint16_t GetTypeId() const = 0;
  virtual void DescribeParameters(CDspMaterialDesc& /*description*/) {}

  // The first entry with the key; false (outputs unchanged) when none.
  bool GetTexture(uint32_t key, std::string& name, float& detail) const;
  bool GetColor(uint32_t key, float rgb[3]) const;
  bool GetScalar(uint32_t key, uint32_t& value) const;

  // Reads a u16 type code and the material of that class; null for a code no
  // class reads (its two bytes are consumed). Record errors propagate as
  // CBaseStreamException.
  static std::unique_ptr<CDspMaterial> CreateFromStream(CBaseStreamInput& stream);
  // The stream constructor of a class the display core does not build itself
  // (the effect materials); codes the factory does not know are refused.
  using FCreator = std::unique_ptr<CDspMaterial> (*)(CBaseStreamInput& stream);
  static bool RegisterCreator(uint16_t code, FCreator creator);
  // Fills a description for one of the factory's codes; false for another code.
  static bool DescribeType(CDspMaterialDesc& description, uint16_t code);

  // The sub-mesh's box: centre (x, y, z, 1) and half extent (x, y, z, 0).
  void SetMeshBounds(const float centre[3], const float halfExtent[3]);

  uint32_t flags = 0;
  std::vector<SDspMaterialTexture> textures;
  std::vector<SDspMaterialColor> colors;
  std::vector<SDspMaterialScalar> scalars;
  std::vector<uint32_t> words;
  std::vector<std::string> strings;
  CDspTexture* texture = nullptr;  // for alpha testing; not owned by the base
  CDspTexture* texture2 = nullptr;
  uint32_t priorities[4];
  int32_t reserved[4] = {-1, -1, -1, -1};
  uint32_t passCount = 1;
  float alphaRef = 0.5f;
  int32_t parameterVersion = -1;
  float meshHalfExtent[4] = {1, 1, 1, 1};
  float meshCentre[4] = {0, 0, 0, 0};

 protected:
  void SetPriority(uint32_t priority);

 private:
  void ReadRecord(CBaseStreamInput& stream);
};

// The editor description of a material type.
class CDspMaterialDesc {
 public:
  struct SNamedKey {
    std::string name;
    uint32_t key = 0;
  };
  struct SScalar {
    std::string name;
    uint32_t key = 0;
    uint32_t minimum = 0, value = 0, maximum = 0;
  };
  struct SOption {
    std::string name;
    uint32_t value = 0;
  };
  struct SChoice {
    std::string name;
    uint32_t values[3] = {0, 0, 0};
    std::vector<SOption> options;
  };
  struct SFlag {
    std::string name;
    uint32_t bit = 0;
    uint32_t value = 0;
  };
  struct SData {
    std::string name;
    void* pointer = nullptr;
  };

  void AddParameter(const std::string& name, uint32_t key) { textures.push_back({name, key}); }
  void AddColor(const std::string& name, uint32_t key) { colors.push_back({name, key}); }
  void AddScalar(const std::string& name, uint32_t key, uint32_t minimum, uint32_t value, uint32_t maximum) {
    scalars.push_back({name, key, minimum, value, maximum});
  }
  void AddChoice(const std::string& name, uint32_t a, uint32_t b, uint32_t c) {
    choices.push_back({name, {a, b, c}, {}});
  }
  // Appends to the last choice; ignored without one.
  void AddOption(const std::string& name, uint32_t value) {
    if (!choices.empty()) choices.back().options.push_back({name, value});
  }
  void AddFlag(const std::string& name, uint32_t bit, uint32_t value) { flags.push_back({name, bit, value}); }
  void AddAlphaTestFlag() { AddFlag("Enable Alpha Test", 1, 0); }
  void AddData(const std::string& name, void* pointer) { data.push_back({name, pointer}); }

  std::string name;
  uint32_t flag = 0;
  uint32_t vertexFormat = 0;
  uint32_t reserved = 0;
  std::vector<SNamedKey> textures;
  std::vector<SNamedKey> colors;
  std::vector<SScalar> scalars;
  std::vector<SChoice> choices;
  std::vector<SFlag> flags;
  std::vector<SData> data;
  uint8_t bytes[2] = {0, 0};
  uint32_t reserved2 = 0;
};

// The pass handlers behind the base's default pass operations (shadow map and
// depth, flat shade, normals). Each answers the element mask of its draw.
class IDspPassHandlers {
 public:
  virtual ~IDspPassHandlers() = default;
  virtual uint32_t Shadowmap(CDspView* view, const SDspDrawParams* params, CDspTexture* alphaTexture,
                             float alphaRef) = 0;
  virtual uint32_t Flatshade(CDspView* view, const SDspDrawParams* params, const float value[4],
                             CDspTexture* alphaTexture, float alphaRef) = 0;
  virtual uint32_t Normals(CDspView* view, const SDspDrawParams* params, const float value[4]) = 0;
};
// The pass handlers of the display core unless others are installed (not
// owned; tests record through this).
void DspSetPassHandlers(IDspPassHandlers* handlers);
IDspPassHandlers* DspGetPassHandlers();
IDspPassHandlers* DspDefaultPassHandlers();

// The names of parameter keys and flag bits ("Invalid" for an unknown key).
const char* DspMaterialTextureName(uint32_t key);
const char* DspMaterialScalarName(uint32_t key);
