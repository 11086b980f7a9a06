/*
 * Reads a post effect from XML into parameters and techniques made of passes, then plays a chosen
 * technique through the shader manager and the render state. Parse checks the text strictly and
 * throws a runtime_error naming the file and mostly the line, so a returned effect is complete.
 * CreatePrograms makes the shaders; drawing then runs SetTechnique, Begin, BeginPass and EndPass
 * for each pass, and End. Begin copies the render state that passes may change and End puts it
 * back, while parameter values are only stored until BeginPass or CommitChanges sends them.
 */
#include "dsp/dx9/DspPostEffect.h"

#include <tinyxml.h>

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <stdexcept>

#include "base/FsFile.h"
#include "base/XmlNestingDepth.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "dsp/dx9/DspShadersDX9.h"

namespace {

constexpr size_t kMaxProgramBytes = 64 * 1024;

[[noreturn]] void EffectError(const std::string& name, const std::string& what) {
  throw std::runtime_error(name + ": " + what);
}

// Strict numbers: the whole text must be the number ("0x" for hexadecimal).
bool EffectUnsigned(std::string_view text, uint32_t& out) {
  int base = 10;
  // std::from_chars takes no "0x" itself, so the prefix is cut off: "0x501" is read as 501 in base
  // 16, which is 1281. A bare "0x" stays decimal and fails at the x.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, base);
  // Checking the end pointer turns down "12a" or a trailing blank. A minus sign and values above
  // 32 bits fail through the error code.
  return ec == std::errc() && end == text.data() + text.size();
}

bool EffectFloat(std::string_view text, float& out) {
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// Items separated by blanks or commas.
std::vector<std::string_view> EffectItems(std::string_view text) {
  // The items are views into the caller's text, which has to outlive them. Runs of separators
  // count as one, so "1, 2" and "1,,2" both give two items.
  std::vector<std::string_view> items;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == ',' || text[i] == '\t')) ++i;
    const size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != ',' && text[i] != '\t') ++i;
    if (i > start) items.push_back(text.substr(start, i - start));
  }
  return items;
}

// The attributes of one element, each checked against the ones it may have.
class CEffectElement {
 public:
  // Attribute names are checked on construction, so making a temporary with an empty list is
  // enough to refuse all attributes. The element and file name are held by reference and must
  // outlive the object.
  CEffectElement(const TiXmlElement& e, const std::string& file, std::initializer_list<const char*> allowed)
      : m_e(e), m_file(file) {
    for (const TiXmlAttribute* a = e.FirstAttribute(); a; a = a->Next()) {
      const bool known = std::any_of(allowed.begin(), allowed.end(), [&](const char* n) { return a->NameTStr() == n; });
      if (!known) Fail("unknown attribute \"" + a->NameTStr() + "\"");
    }
  }
  [[noreturn]] void Fail(const std::string& what) const {
    EffectError(m_file, "line " + std::to_string(m_e.Row()) + ", <" + m_e.ValueStr() + ">: " + what);
  }
  const std::string* Find(const char* key) const { return m_e.Attribute(std::string(key)); }
  std::string Text(const char* key) const {
    const std::string* v = Find(key);
    // An attribute that is present but empty counts as missing.
    if (!v || v->empty()) Fail(std::string("\"") + key + "\" missing");
    return *v;
  }
  uint32_t Code(const char* key, uint32_t low, uint32_t high) const {
    uint32_t v = 0;
    // Both bounds are inclusive.
    if (!EffectUnsigned(Text(key), v) || v < low || v > high) Fail(std::string("\"") + key + "\" out of range");
    return v;
  }
  float Float(const char* key, float fallback) const {
    const std::string* v = Find(key);
    // The fallback covers only an absent attribute; one that is present but malformed is an error.
    if (!v) return fallback;
    float f = 0.0f;
    if (!EffectFloat(*v, f)) Fail(std::string("\"") + key + "\" is no number");
    return f;
  }
  void Codes(const char* key, uint32_t low, uint32_t high, uint32_t out[3]) const {
    const std::string text = Text(key);
    const std::vector<std::string_view> items = EffectItems(text);
    if (items.size() != 3) Fail(std::string("\"") + key + "\" needs three codes");
    for (size_t i = 0; i < 3; ++i) {
      if (!EffectUnsigned(items[i], out[i]) || out[i] < low || out[i] > high) {
        Fail(std::string("\"") + key + "\" out of range");
      }
    }
  }

 private:
  const TiXmlElement& m_e;
  const std::string& m_file;
};

std::string EffectProgramText(const TiXmlElement& e, const std::string& file) {
  // TinyXML returns text here only when the element's first child is text, so a program that
  // begins with a nested element or an XML comment is reported as empty.
  const char* text = e.GetText();
  const std::string source = text ? text : "";
  if (source.find_first_not_of(" \t\r\n") == std::string::npos) {
    EffectError(file, "line " + std::to_string(e.Row()) + ", <" + e.ValueStr() + "> is empty");
  }
  if (source.size() > kMaxProgramBytes) EffectError(file, "a program is longer than 64 KiB");
  return source;
}

CDspPostEffect::SPass ReadEffectPass(const TiXmlElement& pe, const std::string& file) {
  CEffectElement pass(pe, file, {"Name"});
  CDspPostEffect::SPass p;
  if (const std::string* n = pass.Find("Name")) p.name = *n;
  // Every element kind may appear once in a pass, except Sampler, which may repeat as long as each
  // one names a different stage.
  std::vector<std::string> seen;
  for (const TiXmlElement* e = pe.FirstChildElement(); e; e = e->NextSiblingElement()) {
    const std::string& kind = e->ValueStr();
    if (kind != "Sampler") {
      if (std::find(seen.begin(), seen.end(), kind) != seen.end()) pass.Fail("<" + kind + "> twice");
      seen.push_back(kind);
    }
    if (kind == "Blend") {
      // The bounds are 0x300 to 0x30F in hexadecimal, 16 codes.
      p.blendMode = CEffectElement(*e, file, {"Mode"}).Code("Mode", 768, 783);
    } else if (kind == "Depth") {
      CEffectElement s(*e, file, {"Compare", "Write"});
      p.depthCompare = s.Code("Compare", 0x401, 0x409);
      p.depthWrite = s.Code("Write", 0, 1) != 0;
    } else if (kind == "Cull") {
      p.cull = CEffectElement(*e, file, {"Mode"}).Code("Mode", 0x701, 0x703);
    } else if (kind == "AlphaTest") {
      CEffectElement s(*e, file, {"Compare", "Reference"});
      p.alphaCompare = s.Code("Compare", 0x401, 0x409);
      p.alphaReference = s.Float("Reference", 0.0f);
      // Written as a negated range test so that "nan", which std::from_chars accepts, is refused
      // too; a test for below 0 or above 1 would let it through.
      if (!(p.alphaReference >= 0.0f && p.alphaReference <= 1.0f)) s.Fail("\"Reference\" outside 0 to 1");
    } else if (kind == "ColorWrite") {
      p.colorWriteMask = CEffectElement(*e, file, {"Mask"}).Code("Mask", 0x900, 0x90F);
    } else if (kind == "SrgbWrite") {
      p.srgbWrite = CEffectElement(*e, file, {"Value"}).Code("Value", 0x801, 0x802);
    } else if (kind == "Sampler") {
      CEffectElement s(*e, file, {"Stage", "Filter", "Address", "Border"});
      CDspPostEffect::SSampler sampler;
      sampler.stage = s.Code("Stage", 0, kDspStageCount - 1);
      for (const CDspPostEffect::SSampler& other : p.samplers) {
        if (other.stage == sampler.stage) s.Fail("stage " + std::to_string(sampler.stage) + " twice");
      }
      // Filter, Address and Border are optional, and what is left out keeps the default of the
      // sampler structure.
      if (s.Find("Filter")) s.Codes("Filter", 0x601, 0x603, sampler.filter);
      if (s.Find("Address")) s.Codes("Address", 0x501, 0x505, sampler.address);
      if (const std::string* border = s.Find("Border")) {
        const std::vector<std::string_view> items = EffectItems(*border);
        if (items.size() != 4) s.Fail("\"Border\" needs four numbers");
        for (size_t i = 0; i < 4; ++i) {
          if (!EffectFloat(items[i], sampler.border[i])) s.Fail("\"Border\" is no colour");
        }
      }
      p.samplers.push_back(sampler);
    } else if (kind == "VertexProgram") {
      CEffectElement(*e, file, {});
      p.vertexProgram = EffectProgramText(*e, file);
    } else if (kind == "PixelProgram") {
      CEffectElement(*e, file, {});
      p.pixelProgram = EffectProgramText(*e, file);
    } else {
      pass.Fail("unknown element <" + kind + ">");
    }
  }
  // Blank programs were refused while reading, so an empty string here means that the element
  // itself is absent.
  if (p.vertexProgram.empty() || p.pixelProgram.empty()) pass.Fail("a pass needs a vertex and a pixel program");
  return p;
}

}  // namespace

std::unique_ptr<CDspPostEffect> CDspPostEffect::Parse(std::string_view text, const std::string& name) {
  if (text.size() > kMaxFileBytes) EffectError(name, "longer than 1 MiB");
  // TinyXML reads up to the first zero byte, so a zero inside the text would silently cut off the
  // rest of the effect.
  if (text.find('\0') != std::string_view::npos) EffectError(name, "not a text file");
  // Zeros past the end keep the parser's look-ahead (UTF-8 lead bytes) in
  // the buffer; too deep a nesting would overflow its stack.
  std::vector<char> copy(text.size() + kXmlParsePadding, '\0');
  std::copy(text.begin(), text.end(), copy.begin());
  if (XmlNestingDepth(copy.data(), text.size(), kXmlMaxDepth) > kXmlMaxDepth) EffectError(name, "nested too deeply");
  TiXmlDocument doc;
  doc.Parse(copy.data(), nullptr, TIXML_ENCODING_UNKNOWN);
  if (doc.Error()) EffectError(name, std::string("not XML (") + doc.ErrorDesc() + ", line " + std::to_string(doc.ErrorRow()) + ")");
  const TiXmlElement* root = doc.RootElement();
  if (!root || root->ValueStr() != "PostEffect") EffectError(name, "the root element is not <PostEffect>");
  CEffectElement(*root, name, {});

  // Owned from the start, so an error thrown further down frees the half-built effect. Names and
  // programs are copied into it, and it needs nothing from the document after the return.
  std::unique_ptr<CDspPostEffect> effect(new CDspPostEffect());
  for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
    const std::string& kind = e->ValueStr();
    if (kind == "Texture" || kind == "Float" || kind == "Bool") {
      const bool texture = kind == "Texture";
      CEffectElement p(*e, name, texture ? std::initializer_list<const char*>{"Name", "Stage"}
                                         : std::initializer_list<const char*>{"Name", "Register", "Value"});
      if (effect->m_parameters.size() >= kMaxParameters) p.Fail("more than 64 parameters");
      SParameter parameter;
      parameter.name = p.Text("Name");
      parameter.kind = texture ? EParameterKind::Texture : kind == "Float" ? EParameterKind::Float : EParameterKind::Bool;
      // The slot is a sampler stage for a texture and a pixel constant register for Float and
      // Bool, which share one range of registers.
      parameter.slot = texture ? p.Code("Stage", 0, kDspStageCount - 1)
                               : p.Code("Register", kFirstRegister, kDspConstantRegisters - 1);
      parameter.value = texture ? 0.0f : p.Float("Value", 0.0f);
      // Any number other than 0 becomes 1, the same two values that SetBool stores.
      if (parameter.kind == EParameterKind::Bool) parameter.value = parameter.value != 0.0f ? 1.0f : 0.0f;
      for (const SParameter& other : effect->m_parameters) {
        if (other.name == parameter.name) p.Fail("parameter \"" + parameter.name + "\" twice");
        // Names are unique over all parameters, slots only within their own space: a Texture on
        // stage 9 does not clash with a Float in register 9, but a Float and a Bool in one
        // register do.
        if ((other.kind == EParameterKind::Texture) == texture && other.slot == parameter.slot) {
          p.Fail(std::string(texture ? "stage " : "register ") + std::to_string(parameter.slot) + " twice");
        }
      }
      effect->m_parameters.push_back(std::move(parameter));
    } else if (kind == "Technique") {
      CEffectElement t(*e, name, {"Name"});
      if (effect->m_techniques.size() >= kMaxTechniques) t.Fail("more than 16 techniques");
      STechnique technique;
      technique.name = t.Text("Name");
      // The technique is not in the list yet, so any match is an earlier one of the same name.
      if (effect->GetTechniqueByName(technique.name) >= 0) t.Fail("technique \"" + technique.name + "\" twice");
      for (const TiXmlElement* pe = e->FirstChildElement(); pe; pe = pe->NextSiblingElement()) {
        if (pe->ValueStr() != "Pass") t.Fail("unknown element <" + pe->ValueStr() + ">");
        if (technique.passes.size() >= kMaxPasses) t.Fail("more than 16 passes");
        technique.passes.push_back(ReadEffectPass(*pe, name));
      }
      if (technique.passes.empty()) t.Fail("a technique without passes");
      effect->m_techniques.push_back(std::move(technique));
    } else {
      CEffectElement(*root, name, {}).Fail("unknown element <" + kind + ">");
    }
  }
  // Parameters are optional, but without a technique there would be nothing for Begin to play.
  if (effect->m_techniques.empty()) EffectError(name, "no technique");
  return effect;
}

std::unique_ptr<CDspPostEffect> CDspPostEffect::Load(const std::string& path) {
  CFsFileInputReal file(path);
  // Checked before the buffer is allocated; it also guarantees that the size fits the 32-bit count
  // given to Read.
  if (file.GetSize() > kMaxFileBytes) EffectError(path, "longer than 1 MiB");
  std::string text(file.GetSize(), '\0');
  if (!text.empty()) file.Read(text.data(), static_cast<uint32_t>(text.size()));
  return Parse(text, path);
}

CDspPostEffect::~CDspPostEffect() {
  // An effect destroyed between Begin and End still puts the saved render state back.
  if (m_begun) End();
  ReleasePrograms();
}

// All or nothing: when one program fails, those made before it are released and false is returned.
// The handles are written over without a release, so ReleasePrograms has to come before a second
// call.
bool CDspPostEffect::CreatePrograms() {
  CDspShadersDX9* shaders = CDspShadersDX9::Get();
  if (!shaders) return false;
  for (STechnique& t : m_techniques) {
    for (uint32_t i = 0; i < t.passes.size(); ++i) {
      SPass& p = t.passes[i];
      // The family names the technique; the pass index tells passes apart.
      SDspProgramDesc program{t.name, EDspShaderStage::Vertex, {"MB_PASS=" + std::to_string(i)}, p.vertexProgram};
      // Both programs of a pass see its index as a define: those of the second pass are built with
      // MB_PASS=1.
      const bool vertex = shaders->CreateVertexShader(p.vertexShader, program);
      program.stage = EDspShaderStage::Pixel;
      program.source = p.pixelProgram;
      const bool pixel = vertex && shaders->CreatePixelShader(p.pixelShader, program);
      if (!vertex || !pixel) {
        // Failed or skipped programs get -1 first, so that ReleasePrograms passes over them and
        // releases only what was really made.
        if (!vertex) p.vertexShader = -1;
        if (!pixel) p.pixelShader = -1;
        ReleasePrograms();
        return false;
      }
    }
  }
  return true;
}

void CDspPostEffect::ReleasePrograms() {
  CDspShadersDX9* shaders = CDspShadersDX9::Get();
  for (STechnique& t : m_techniques) {
    for (SPass& p : t.passes) {
      if (shaders && p.vertexShader >= 0) shaders->ReleaseShader(p.vertexShader);
      if (shaders && p.pixelShader >= 0) shaders->ReleaseShader(p.pixelShader);
      // Handles are reset even when the shader manager is gone, so a repeated call finds nothing
      // left to release.
      p.vertexShader = p.pixelShader = -1;
    }
  }
}

int32_t CDspPostEffect::GetTechniqueByName(std::string_view name) const {
  for (size_t i = 0; i < m_techniques.size(); ++i) {
    if (m_techniques[i].name == name) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t CDspPostEffect::GetParameterByName(std::string_view name) const {
  for (size_t i = 0; i < m_parameters.size(); ++i) {
    if (m_parameters[i].name == name) return static_cast<int32_t>(i);
  }
  return -1;
}

bool CDspPostEffect::SetTechnique(int32_t technique) {
  // The technique cannot change between Begin and End, because the pass count handed out by Begin
  // and the index checks in BeginPass belong to it.
  if (technique < 0 || technique >= static_cast<int32_t>(m_techniques.size()) || m_begun) return false;
  m_technique = technique;
  return true;
}

CDspPostEffect::SParameter* CDspPostEffect::Parameter(int32_t parameter, EParameterKind kind) {
  if (parameter < 0 || parameter >= static_cast<int32_t>(m_parameters.size())) return nullptr;
  SParameter& p = m_parameters[static_cast<size_t>(parameter)];
  // A valid index of another kind also gives null, which makes SetFloat on a Bool or Texture
  // parameter return false and change nothing.
  return p.kind == kind ? &p : nullptr;
}

bool CDspPostEffect::SetTexture(int32_t parameter, int32_t textureHandle) {
  SParameter* p = Parameter(parameter, EParameterKind::Texture);
  // The handle is only stored here. During an open pass it reaches the render state with the next
  // CommitChanges.
  if (p) p->texture = textureHandle;
  return p != nullptr;
}

bool CDspPostEffect::SetFloat(int32_t parameter, float value) {
  SParameter* p = Parameter(parameter, EParameterKind::Float);
  if (p) p->value = value;
  return p != nullptr;
}

bool CDspPostEffect::SetBool(int32_t parameter, bool value) {
  SParameter* p = Parameter(parameter, EParameterKind::Bool);
  if (p) p->value = value ? 1.0f : 0.0f;
  return p != nullptr;
}

bool CDspPostEffect::Begin(uint32_t* passes) {
  // Calls do not nest: a second Begin would save state already changed by the passes, and End
  // could no longer bring back the first one.
  if (m_begun || m_technique < 0) return false;
  if (CDspRenderStateDX9* s = CDspRenderStateDX9::Get()) {
    // The values are filled in by position, and End reads the blend list by index: 0 to 2 are the
    // operation and factors, 3 to 6 the separate alpha settings, and the last 0 only fills the
    // eighth place. The empty braces for the stages are overwritten by the copy below.
    m_saved = {{s->blendOperation, s->sourceFactor, s->destinationFactor, s->separateAlpha, s->alphaBlendOperation,
                s->sourceAlphaFactor, s->destinationAlphaFactor, 0},
               {s->blendFactorColor[0], s->blendFactorColor[1], s->blendFactorColor[2], s->blendFactorColor[3]},
               s->colorWriteMask,
               s->srgbWrite,
               s->alphaComparison,
               s->depthComparison,
               s->depthWrite,
               s->cull,
               s->alphaReference,
               {}};
    std::copy(std::begin(s->stages), std::end(s->stages), std::begin(m_saved.stages));
  }
  m_begun = true;
  if (passes) *passes = static_cast<uint32_t>(m_techniques[static_cast<size_t>(m_technique)].passes.size());
  return true;
}

void CDspPostEffect::ApplyParameters() {
  CDspRenderStateDX9* s = CDspRenderStateDX9::Get();
  if (!s) return;
  for (const SParameter& p : m_parameters) {
    if (p.kind == EParameterKind::Texture) {
      s->SetTexture(p.slot, p.texture);
    } else {
      // The value goes into all four components, so 0.5 arrives as (0.5, 0.5, 0.5, 0.5) and the
      // program may read any of them. Only pixel constants are set; a vertex program does not
      // receive parameters this way.
      const float v[4] = {p.value, p.value, p.value, p.value};
      s->SetPixelConstants(p.slot, v, 1);
    }
  }
}

bool CDspPostEffect::BeginPass(uint32_t pass) {
  // A pass that is still open has to be closed with EndPass before the next one can begin.
  if (!m_begun || m_pass >= 0) return false;
  const STechnique& t = m_techniques[static_cast<size_t>(m_technique)];
  if (pass >= t.passes.size()) return false;
  m_pass = static_cast<int32_t>(pass);
  const SPass& p = t.passes[pass];
  if (CDspShadersDX9* shaders = CDspShadersDX9::Get()) {
    shaders->BindVertexShader(p.vertexShader);
    shaders->BindPixelShader(p.pixelShader);
  }
  CDspRenderStateDX9* s = CDspRenderStateDX9::Get();
  // Without a render state the pass still counts as open, so EndPass and End are called as usual.
  if (!s) return true;
  // A negative code means that the pass does not name this state, which then keeps its current
  // value. That may come from an earlier pass: if pass 0 sets Blend and pass 1 does not, pass 1
  // draws with the blending of pass 0.
  if (p.blendMode >= 0) s->SetBlendMode(static_cast<uint32_t>(p.blendMode));
  if (p.depthCompare >= 0) s->SetDepth(static_cast<uint32_t>(p.depthCompare), p.depthWrite);
  if (p.cull >= 0) s->SetCull(static_cast<uint32_t>(p.cull));
  if (p.alphaCompare >= 0) s->SetAlphaTest(static_cast<uint32_t>(p.alphaCompare), p.alphaReference);
  if (p.colorWriteMask >= 0) s->SetColorWriteMask(static_cast<uint32_t>(p.colorWriteMask));
  if (p.srgbWrite >= 0) s->SetSrgbWrite(static_cast<uint32_t>(p.srgbWrite));
  // Filter, address and border are all set for a listed stage, so a Sampler that names only
  // Address also puts the default filter and border on its stage.
  for (const SSampler& sampler : p.samplers) {
    s->SetFilter(sampler.stage, sampler.filter[0], sampler.filter[1], sampler.filter[2]);
    s->SetAddress(sampler.stage, sampler.address[0], sampler.address[1], sampler.address[2]);
    s->SetBorderColor(sampler.stage, sampler.border);
  }
  ApplyParameters();
  // Comes last so that the states, samplers and parameters set above go out together.
  s->Commit();
  return true;
}

void CDspPostEffect::CommitChanges() {
  // Outside a pass nothing is sent; the stored values go out with the next BeginPass.
  if (m_pass < 0) return;
  ApplyParameters();
  if (CDspRenderStateDX9* s = CDspRenderStateDX9::Get()) s->Commit();
}

// Puts no render state back; that waits for End, so the states of one pass carry over into the
// next.
void CDspPostEffect::EndPass() { m_pass = -1; }

void CDspPostEffect::End() {
  // Without a matching Begin there is no saved state to write back, so the call does nothing.
  if (!m_begun) return;
  m_begun = false;
  m_pass = -1;
  CDspRenderStateDX9* s = CDspRenderStateDX9::Get();
  if (!s) return;
  s->SetBlend(m_saved.blend[0], m_saved.blend[1], m_saved.blend[2]);
  s->SetSeparateAlpha(m_saved.blend[3] != 0, m_saved.blend[4], m_saved.blend[5], m_saved.blend[6]);
  s->SetBlendFactorColor(m_saved.blendFactor);
  s->SetColorWriteMask(m_saved.colorWriteMask);
  s->SetSrgbWrite(m_saved.srgbWrite);
  s->SetAlphaTest(m_saved.alphaComparison, m_saved.alphaReference);
  s->SetDepth(m_saved.depthComparison, m_saved.depthWrite != 0);
  s->SetCull(m_saved.cull);
  // Every stage is restored, not only those with a Sampler element, because texture parameters may
  // have replaced the texture on any of them.
  for (uint32_t i = 0; i < kDspStageCount; ++i) {
    const SDspSamplerStage& st = m_saved.stages[i];
    s->SetTexture(i, st.texture);
    s->SetFilter(i, st.filter[0], st.filter[1], st.filter[2]);
    s->SetAddress(i, st.address[0], st.address[1], st.address[2]);
    s->SetMaxAnisotropy(i, st.maxAnisotropy);
    s->SetBorderColor(i, st.borderColor);
  }
}
