/*
 * Builds the four diffuse-specular materials from a stream and passes their draws on. The base
 * constructor lets CDspMaterial read the record, then looks up both maps in it; the derived
 * constructors add the scalars and colour their member uses. Render hands the collected fields to
 * the member's handler singleton, which does the drawing. The type code from GetTypeId picks the
 * editor description, whose defaults match the fallbacks used when reading.
 */
#include "dsp/DspDiffSpecMaterials.h"

#include <bit>

#include "dsp/DspDiffSpecHandler.h"
#include "dsp/DspTexture.h"

namespace {

// Diffuse and specular maps are read as sRGB.
constexpr uint32_t kTextureSrgb = 0x200;
constexpr uint32_t kSamplerFilter = 2561, kSamplerAddress = 2565;
constexpr uint32_t kFilterLinear = 0x603, kAddressWrap = 0x501;

// The texture of a key, null without one. `markKnown` false keeps the states
// of a texture the manager held before.
CDspTexture* LoadMap(const CDspMaterial& m, uint32_t key, bool markKnown) {
  // The name is looked up before the texture is constructed, so `known` describes what the manager
  // held earlier and cannot be affected by this load.
  std::string name;
  float detail = 0.0f;
  if (!m.GetTexture(key, name, detail)) return nullptr;
  CDspBaseTextures* manager = CDspBaseTextures::Get();
  const bool known = manager && manager->FindTexture(name) >= 0;
  auto* texture = new CDspStdTexture(name, detail, kTextureSrgb);
  // The plain material passes false, so a map loaded earlier keeps its filter and address states;
  // the other three pass true and overwrite them. A first load gets the states either way.
  if (manager && texture->IsValid() && (markKnown || !known)) {
    manager->SetUseOwnSamplerStates(texture->GetHandle(), true);
    manager->SetSamplerState(texture->GetHandle(), kSamplerFilter, kFilterLinear);
    manager->SetSamplerState(texture->GetHandle(), kSamplerAddress, kAddressWrap);
  }
  // An invalid texture is returned too, so a non-null map does not prove that loading worked. The
  // caller owns the result.
  return texture;
}

// Scalars are stored as raw 32-bit patterns and are reinterpreted, not converted: 0x41800000 comes
// back as 16.0.
float ScalarOr(const CDspMaterial& m, uint32_t key, float otherwise) {
  uint32_t v = 0;
  return m.GetScalar(key, v) ? std::bit_cast<float>(v) : otherwise;
}

}  // namespace

// CDspMaterial has to be constructed first, because LoadMap searches the entries read from the
// stream.
CMtlDiffuseSpecularBase::CMtlDiffuseSpecularBase(CBaseStreamInput& stream, bool markKnown)
    : CDspMaterial(stream, kPriorityOpaque) {
  m_fields.diffuse = LoadMap(*this, kDspKeyDiffuse, markKnown);
  m_fields.specular = LoadMap(*this, kDspKeySpecular, markKnown);
  // The base's alpha-test texture is the diffuse map, its second the specular map.
  texture = m_fields.diffuse;
  // Both base pointers are aliases; ownership stays with m_fields, which the destructor frees.
  texture2 = m_fields.specular;
  m_fields.alphaTest = flags & kFlagAlphaTest;
  // Replaces the opaque priority given to the base, which was chosen before the flags had been
  // read.
  priorities[0] = m_fields.alphaTest ? kPriorityAlphaTest : kPriorityOpaque;
}

CMtlDiffuseSpecularBase::~CMtlDiffuseSpecularBase() {
  delete m_fields.diffuse;
  delete m_fields.specular;
}

CMtlDiffuseSpecular::CMtlDiffuseSpecular(CBaseStreamInput& stream) : CMtlDiffuseSpecularBase(stream, false) {
  // The specular key serves both a map and a scalar; the getter called decides which kind is
  // looked up.
  m_fields.specularPower = ScalarOr(*this, kDspKeySpecular, 16.0f);
  // Nothing draws with it; without the scalar it stays 0.
  m_fields.translucency = ScalarOr(*this, kDspKeyCustom1, 0.0f);
}

uint32_t CMtlDiffuseSpecular::Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                                     uint32_t) {
  // Null parameters give 0, the same answer as a handler that drew nothing, because the handler
  // takes them by reference.
  return params ? CMtlDiffuseSpecularHandler::Instance()->Render(view, m_fields, *params, data) : 0;
}

void CMtlDiffuseSpecular::DescribeParameters(CDspMaterialDesc& d) { MtlDescribeDiffSpecMaterial(d, GetTypeId()); }

// No scalars are read here, so specular power and translucency keep the struct's defaults of 16
// and 0.
CMtlDiffuseSpecularAmbientOcclusion::CMtlDiffuseSpecularAmbientOcclusion(CBaseStreamInput& stream)
    : CMtlDiffuseSpecularBase(stream, true) {}

uint32_t CMtlDiffuseSpecularAmbientOcclusion::Render(CDspView* view, const SDspDrawParams* params,
                                                     CDspMaterialDynamicData* data, uint32_t) {
  return params ? CMtlDiffuseSpecularAmbientOcclusionHandler::Instance()->Render(view, m_fields, *params, data) : 0;
}

void CMtlDiffuseSpecularAmbientOcclusion::DescribeParameters(CDspMaterialDesc& d) {
  MtlDescribeDiffSpecMaterial(d, GetTypeId());
}

CMtlDiffuseSpecularAmbientOcclusionPerVertex::CMtlDiffuseSpecularAmbientOcclusionPerVertex(CBaseStreamInput& stream)
    : CMtlDiffuseSpecularBase(stream, true) {}

uint32_t CMtlDiffuseSpecularAmbientOcclusionPerVertex::Render(CDspView* view, const SDspDrawParams* params,
                                                              CDspMaterialDynamicData* data, uint32_t) {
  return params ? CMtlDiffuseSpecularAmbientOcclusionPerVertexHandler::Instance()->Render(view, m_fields, *params,
                                                                                            data)
                : 0;
}

void CMtlDiffuseSpecularAmbientOcclusionPerVertex::DescribeParameters(CDspMaterialDesc& d) {
  MtlDescribeDiffSpecMaterial(d, GetTypeId());
}

CMtlDiffuseSpecularMaskedColor::CMtlDiffuseSpecularMaskedColor(CBaseStreamInput& stream)
    : CMtlDiffuseSpecularBase(stream, true) {
  // These reads repeat those of the plain material and add the mask colour, which shares
  // kDspKeyCustom1 with the translucency scalar.
  m_fields.specularPower = ScalarOr(*this, kDspKeySpecular, 16.0f);
  GetColor(kDspKeyCustom1, m_fields.maskColor);
  m_fields.translucency = ScalarOr(*this, kDspKeyCustom1, 0.0f);
}

uint32_t CMtlDiffuseSpecularMaskedColor::Render(CDspView* view, const SDspDrawParams* params,
                                                CDspMaterialDynamicData* data, uint32_t) {
  return params ? CMtlDiffuseSpecularMaskedColorHandler::Instance()->Render(view, m_fields, *params, data) : 0;
}

void CMtlDiffuseSpecularMaskedColor::DescribeParameters(CDspMaterialDesc& d) {
  MtlDescribeDiffSpecMaterial(d, GetTypeId());
}

// ---------------------------------------------------------------------------

CMtlDiffuseSpecularMaskedColorRuntimeData::CMtlDiffuseSpecularMaskedColorRuntimeData(const float rgba[4])
    : CDspMaterialDynamicData(1, 0) {
  // The base is built with its one value slot before this call writes the four floats of that
  // slot.
  SetMaskColor(rgba);
}

void CMtlDiffuseSpecularMaskedColorRuntimeData::SetMaskColor(const float rgba[4]) {
  for (int i = 0; i < 4; ++i) slots[i] = rgba[i];
}

void CMtlDiffuseSpecularMaskedColorRuntimeData::PlayerMaskColor(uint32_t rgb, float emissive, float (&out)[4]) {
  // The factor is 1/255 and the top byte is ignored: 0xFF8000 gives about 1.0, 0.502 and 0. The
  // emissive value goes through unscaled and unclamped.
  out[0] = static_cast<float>((rgb >> 16) & 0xFF) * 0.003921569f;
  out[1] = static_cast<float>((rgb >> 8) & 0xFF) * 0.003921569f;
  out[2] = static_cast<float>(rgb & 0xFF) * 0.003921569f;
  out[3] = emissive;
}

// ---------------------------------------------------------------------------

bool MtlDescribeDiffSpecMaterial(CDspMaterialDesc& d, uint16_t code) {
  // Limits and defaults are passed as float bit patterns, the form ScalarOr reads back. Integer 0
  // is also the pattern of 0.0f.
  const uint32_t one = std::bit_cast<uint32_t>(1.0f), zero = 0, max = std::bit_cast<uint32_t>(128.0f),
                 sixteen = std::bit_cast<uint32_t>(16.0f);
  // A code outside the four returns false with the description untouched.
  switch (code) {
    case kDspMtlDiffuseSpecular:
      d.name = "Diff/Spec";
      d.vertexFormat = 0x20801;
      d.AddParameter("Diffuse Map [M]", kDspKeyDiffuse);
      d.AddParameter("Specular Map", kDspKeySpecular);
      d.AddScalar("Specular Power", kDspKeySpecular, zero, max, sixteen);
      d.AddScalar("Translucency", kDspKeyCustom1, zero, one, zero);
      d.AddAlphaTestFlag();
      return true;
    case kDspMtlDiffuseSpecularAmbientOcclusion:
      d.name = "Diff/Spec AO";
      d.vertexFormat = 0x20801;
      d.AddParameter("Diffuse Map [M]", kDspKeyDiffuse);
      d.AddParameter("Specular Map [AO]", kDspKeySpecular);
      d.AddAlphaTestFlag();
      return true;
    case kDspMtlDiffuseSpecularAmbientOcclusionPerVertex:
      d.name = "Diff/Spec AO per Vtx";
      d.AddParameter("Diffuse Map [M]", kDspKeyDiffuse);
      d.AddParameter("Specular Map [AO]", kDspKeySpecular);
      d.AddAlphaTestFlag();
      // The other members use 0x20801; this one drops bit 0x800 and adds 0x8000 and 0x8000000.
      d.vertexFormat = 0x8028001;
      return true;
    case kDspMtlDiffuseSpecularMaskedColor:
      d.name = "Diff/Spec PC";
      d.vertexFormat = 0x20801;
      d.AddParameter("Diffuse Map [M]", kDspKeyDiffuse);
      d.AddParameter("Specular Map [PC]", kDspKeySpecular);
      d.AddColor("default Masked Color", kDspKeyCustom1);
      d.AddScalar("Specular Power", kDspKeySpecular, zero, max, sixteen);
      d.AddScalar("Translucency", kDspKeyCustom1, zero, one, zero);
      d.AddAlphaTestFlag();
      return true;
    default:
      return false;
  }
}
