/*
 * Builds materials from the records of mesh files and supplies their default render passes.
 * CreateFromStream reads a two-byte code, finds it in a table shared by the whole process and
 * calls the creator stored there; the stream constructor of CDspMaterial then fills the lists
 * through ReadRecord. The passes draw nothing themselves but forward to the current pass handlers,
 * and return 0 when there are none. A creator that comes through RegisterCreator has to be in
 * place before a record with its code is read.
 */
#include "dsp/DspMaterial.h"

#include <cstring>

#include "base/BaseStream.h"
#include "dsp/DspDiffSpecMaterials.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspStdMaterials.h"

namespace {

constexpr uint32_t kFormV1 = 0xFADED001;
constexpr uint32_t kFormV2 = 0xFADED002;
constexpr uint32_t kFormV3 = 0xFADED003;
constexpr uint32_t kFormV4 = 0xFADED004;
constexpr uint32_t kFormV5 = 0xFADED005;

// The codes mesh files may store, with the stream constructors the display
// core has; the effect materials register theirs.
struct SCreator {
  uint16_t code;
  CDspMaterial::FCreator create;
};

// Turns a material's stream constructor into a plain function whose address fits the table. An
// exception from a damaged record passes through to the caller.
template <class T>
std::unique_ptr<CDspMaterial> Create(CBaseStreamInput& stream) {
  return std::make_unique<T>(stream);
}

// A null creator marks a code that is known but cannot be loaded until RegisterCreator fills it
// in, which is why the table is not const. DescribeType accepts such a code already.
SCreator g_creators[] = {
    {kDspMtlBlackHole, nullptr},
    {kDspMtlDiffuseSpecularMaskedColor, &Create<CMtlDiffuseSpecularMaskedColor>},
    {kDspMtlDiffuseSpecularAmbientOcclusion, &Create<CMtlDiffuseSpecularAmbientOcclusion>},
    {kDspMtlDiffuseSpecular, &Create<CMtlDiffuseSpecular>},
    {kDspMtlDiffuseSpecularAmbientOcclusionPerVertex, &Create<CMtlDiffuseSpecularAmbientOcclusionPerVertex>},
    {kDspMtlLava, nullptr},
    {kDspMtlRushwater2, nullptr},
    {kDspMtlReflectRefract, nullptr},
    {kDspMtlRushwater, nullptr},
    {kDspMtlSH4, nullptr},
    {kDspMtlStandard, &Create<CDspStdMaterial>},
    {kDspMtlSingleColor, &Create<CDspSingleColorMaterial>},
    {kDspMtlMonoColor, &Create<CDspMonoColorMaterial>},
    {kDspMtlVertexColor, &Create<CDspVertexColorMaterial>},
    {kDspMtlTextured, &Create<CDspTexturedMaterial>},
    {kDspMtlVolumetricFog, nullptr},
};

SCreator* FindCreator(uint16_t code) {
  for (SCreator& c : g_creators) {
    if (c.code == code) return &c;
  }
  return nullptr;
}

void ReadVersionedLists(CBaseStreamInput& in, CDspMaterial& m) {
  // Smallest stored entry of each list, so that a count is refused before
  // the list grows: key + length + detail, key + three floats, key + value.
  uint32_t n = StreamReadCount(in, 12);
  m.textures.resize(n);
  for (SDspMaterialTexture& t : m.textures) {
    t.key = StreamRead<uint32_t>(in);
    StreamReadString(in, t.name);
    t.detail = StreamRead<float>(in);
  }
  n = StreamReadCount(in, 16);
  m.colors.resize(n);
  for (SDspMaterialColor& c : m.colors) {
    c.key = StreamRead<uint32_t>(in);
    for (float& f : c.rgb) f = StreamRead<float>(in);
  }
  n = StreamReadCount(in, 8);
  m.scalars.resize(n);
  for (SDspMaterialScalar& s : m.scalars) {
    s.key = StreamRead<uint32_t>(in);
    s.value = StreamRead<uint32_t>(in);
  }
}

// The old form stores its counts in one byte, so a list has at most 255 entries. The check uses
// the smallest possible entry: 3 textures need at least 3 * 9 = 27 bytes left in the stream.
uint32_t ReadByteCount(CBaseStreamInput& in, uint32_t elementSize) {
  const uint32_t n = StreamRead<uint8_t>(in);
  StreamCheckRemaining(in, uint64_t{n} * elementSize);
  return n;
}

// Old-form name: bytes up to and including a zero byte, which stays the
// name's last character. Bounded, so that a record without a zero byte ends.
std::string ReadZeroTerminated(CBaseStreamInput& in) {
  std::string name;
  for (;;) {
    // Tested before the next byte is read, so the limit includes the zero byte. "abc" comes back
    // with size 4, and comparing it with a plain "abc" as std::string fails.
    if (name.size() >= CDspMaterial::kMaxOldFormName) {
      throw CBaseStreamException(2, "Material record: texture name without end");
    }
    const char c = static_cast<char>(StreamRead<uint8_t>(in));
    name.push_back(c);
    if (c == '\0') return name;
  }
}

void ReadOldLists(CBaseStreamInput& in, CDspMaterial& m) {
  // key, at least the zero byte, detail offset
  m.textures.resize(ReadByteCount(in, 9));
  for (SDspMaterialTexture& t : m.textures) {
    t.key = StreamRead<uint32_t>(in);
    t.name = ReadZeroTerminated(in);
    t.detail = StreamRead<float>(in);
  }
  m.colors.resize(ReadByteCount(in, 16));
  for (SDspMaterialColor& c : m.colors) {
    c.key = StreamRead<uint32_t>(in);
    for (float& f : c.rgb) f = StreamRead<float>(in);
  }
  m.scalars.resize(ReadByteCount(in, 8));
  for (SDspMaterialScalar& s : m.scalars) {
    s.key = StreamRead<uint32_t>(in);
    s.value = StreamRead<uint32_t>(in);
  }
}

}  // namespace

// Four floats per slot: 3 slots allocate 12 floats, and 0 slots leave the pointer null. The floats
// are not initialised and must be written before they are read, while the values start at zero.
CDspMaterialDynamicData::CDspMaterialDynamicData(uint32_t slotCount_, uint32_t valueCount)
    : slots(slotCount_ ? new float[size_t{slotCount_} * 4] : nullptr), values(valueCount, 0u), slotCount(slotCount_) {}

// Reinterprets the stored bits instead of converting the number: 0x3F800000 gives 1.0f. The copy
// avoids the undefined behaviour of reading an integer through a float pointer.
float SDspMaterialScalar::AsFloat() const {
  float f;
  std::memcpy(&f, &value, 4);
  return f;
}

CDspMaterial::CDspMaterial(uint32_t priority) { SetPriority(priority); }

CDspMaterial::CDspMaterial(CBaseStreamInput& stream, uint32_t priority) {
  SetPriority(priority);
  try {
    ReadRecord(stream);
  } catch (...) {
    // A record that cannot be read whole leaves nothing of itself behind.
    textures.clear();
    colors.clear();
    scalars.clear();
    words.clear();
    strings.clear();
    throw;
  }
}

CDspMaterial::~CDspMaterial() = default;

void CDspMaterial::SetPriority(uint32_t priority) {
  for (uint32_t& p : priorities) p = priority;
}

// The first word decides the layout. Inside the range of form marks it is a version, and each
// later form adds fields: 0xFADED003 has words and strings but no parameter version, and gets the
// alpha test flag set. Outside the range, the word is already the flags of an old-form record,
// which are kept as stored. The read order is the file's order and cannot be changed.
void CDspMaterial::ReadRecord(CBaseStreamInput& in) {
  const uint32_t form = StreamRead<uint32_t>(in);
  if (form < kFormV1 || form > kFormV5) {
    flags = form;
    ReadOldLists(in, *this);
    return;
  }
  if (form >= kFormV4) parameterVersion = StreamRead<int32_t>(in);
  flags = StreamRead<uint32_t>(in);
  ReadVersionedLists(in, *this);
  if (form >= kFormV2) {
    words.resize(StreamReadCount(in, 4));
    for (uint32_t& w : words) w = StreamRead<uint32_t>(in);
  }
  if (form >= kFormV3) {
    // An empty string still stores its four-byte length, so 4 is the smallest entry.
    strings.resize(StreamReadCount(in, 4));
    for (std::string& s : strings) StreamReadString(in, s);
  }
  // The early versioned forms always test alpha; the last one keeps the stored flags.
  if (form != kFormV5) flags |= kFlagAlphaTest;
}

void CDspMaterial::SetMeshBounds(const float centre[3], const float halfExtent[3]) {
  for (int i = 0; i < 3; ++i) {
    meshCentre[i] = centre[i];
    meshHalfExtent[i] = halfExtent[i];
  }
  // With w = 1 the centre transforms as a point and takes up a matrix's translation; with w = 0
  // the half extent is a direction and does not.
  meshCentre[3] = 1.0f;
  meshHalfExtent[3] = 0.0f;
}

// Passes the texture on whatever the flags say, unlike RenderFlatshade, which hands it over only
// when the alpha test flag is set.
uint32_t CDspMaterial::RenderToShadowmap(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData*) {
  IDspPassHandlers* h = DspGetPassHandlers();
  return h ? h->Shadowmap(view, params, texture, alphaRef) : 0;
}

uint32_t CDspMaterial::RenderDepth(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data) {
  return RenderToShadowmap(view, params, data);
}

uint32_t CDspMaterial::RenderFlatshade(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data) {
  // An opacity of exactly 0.5 is still drawn; 0.49 returns 0 before the handlers are looked up.
  if (!params || params->opacity < 0.5f) return 0;
  IDspPassHandlers* h = DspGetPassHandlers();
  if (!h) return 0;
  static constexpr float kNoData[4] = {1.0f, 0.0f, 1.0f, 1.0f};
  return h->Flatshade(view, params, data ? data->flatshade : kNoData, (flags & kFlagAlphaTest) ? texture : nullptr,
                      alphaRef);
}

uint32_t CDspMaterial::RenderFlatshade2(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data) {
  // The qualified name selects this class's version, so an override of RenderFlatshade in a
  // derived class does not affect this pass.
  return CDspMaterial::RenderFlatshade(view, params, data);
}

uint32_t CDspMaterial::RenderNormals(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data) {
  IDspPassHandlers* h = DspGetPassHandlers();
  static constexpr float kNoData[4] = {1.0f, 0.0f, 1.0f, 1.0f};
  return h ? h->Normals(view, params, data ? data->flatshade : kNoData) : 0;
}

namespace {
IDspPassHandlers* g_passHandlers = nullptr;
}  // namespace

// Keeps the bare pointer without taking ownership, so the handlers must outlive their use here.
// Passing null brings the default handlers back.
void DspSetPassHandlers(IDspPassHandlers* handlers) { g_passHandlers = handlers; }
IDspPassHandlers* DspGetPassHandlers() { return g_passHandlers ? g_passHandlers : DspDefaultPassHandlers(); }

// The first entry with the key wins if a record holds duplicates. When none matches, name and
// detail keep the caller's values; GetColor and GetScalar work the same way.
bool CDspMaterial::GetTexture(uint32_t key, std::string& name, float& detail) const {
  for (const SDspMaterialTexture& t : textures) {
    if (t.key == key) {
      name = t.name;
      detail = t.detail;
      return true;
    }
  }
  return false;
}

bool CDspMaterial::GetColor(uint32_t key, float rgb[3]) const {
  for (const SDspMaterialColor& c : colors) {
    if (c.key == key) {
      for (int i = 0; i < 3; ++i) rgb[i] = c.rgb[i];
      return true;
    }
  }
  return false;
}

bool CDspMaterial::GetScalar(uint32_t key, uint32_t& value) const {
  for (const SDspMaterialScalar& s : scalars) {
    if (s.key == key) {
      value = s.value;
      return true;
    }
  }
  return false;
}

// Null means an unknown code or one without a creator. The stream then stands just after the
// two-byte code, with the rest of the record unread. Damaged data throws instead.
std::unique_ptr<CDspMaterial> CDspMaterial::CreateFromStream(CBaseStreamInput& stream) {
  const uint16_t code = StreamRead<uint16_t>(stream);
  const SCreator* c = FindCreator(code);
  if (!c || !c->create) return nullptr;
  return c->create(stream);
}

// Replaces the creator of a code already in the table and refuses other codes; the table does not
// grow. A null creator makes the code unloadable again.
bool CDspMaterial::RegisterCreator(uint16_t code, FCreator creator) {
  SCreator* c = FindCreator(code);
  if (!c) return false;
  c->create = creator;
  return true;
}

// The standard materials are asked only when the diffuse-specular ones do not know the code. True
// says that the code is in the table, not that a description was found.
bool CDspMaterial::DescribeType(CDspMaterialDesc& description, uint16_t code) {
  if (!FindCreator(code)) return false;
  if (!MtlDescribeDiffSpecMaterial(description, code)) DspDescribeStdMaterial(description, code);
  return true;
}

const char* DspMaterialTextureName(uint32_t key) {
  switch (key) {
    case DspKey("dffs"): return "Diffuse";
    case DspKey("spcl"): return "Specular";
    case DspKey("nrms"): return "Normals";
    case DspKey("rflc"): return "Reflection";
    case DspKey("brns"): return "Brightness";
    case DspKey("envt"): return "Environment";
    case DspKey("emsv"): return "Emissive";
    case DspKey("cst1"): return "Custom1";
    case DspKey("cst2"): return "Custom2";
    default: return "Invalid";
  }
}

// Scalars have their own names because a key can occur in both lists: "spcl" is "Specular" as a
// texture but "Specular Factor" here.
const char* DspMaterialScalarName(uint32_t key) {
  switch (key) {
    case DspKey("spcl"): return "Specular Factor";
    case DspKey("cst1"): return "Custom1";
    case DspKey("cst2"): return "Custom2";
    default: return "Invalid";
  }
}
