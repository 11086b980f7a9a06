/*
 * Builds the display core's materials, from arguments or from a stored record, and passes their
 * draws on. Construction fills a small parameter block and the sorting priority; Render hands that
 * block, with the view, draw parameters, dynamic data and pass index, to the handler set picked by
 * Handlers() and returns its answer. The textured material alone does more at draw time: it first
 * converts a pending blend code. Textures loaded here belong to the material that loaded them,
 * those passed in stay the caller's, and a flag in the block tells the destructors which case
 * holds.
 */
#include "dsp/DspStdMaterials.h"

#include <bit>

#include "dsp/DspTexture.h"

namespace {

// Shared by all the materials and looked up at draw time, so a change here also reaches materials
// that already exist.
IDspStdMaterialHandlers* g_handlers = nullptr;

IDspStdMaterialHandlers* Handlers() { return g_handlers ? g_handlers : DspDefaultStdMaterialHandlers(); }

constexpr uint32_t kBlendDisable = 770;
// Doubles as the offset from stored blend codes to current ones: a stored 1 becomes 770.
constexpr uint32_t kBlendLeave = 769;

// Descriptions take scalar values as raw 32-bit words, so a float goes in by its bits: 1.0f is
// 0x3F800000.
uint32_t FloatBits(float f) { return std::bit_cast<uint32_t>(f); }

void Scale(float out[3], const float in[3], float factor) {
  for (int i = 0; i < 3; ++i) out[i] = in[i] * factor;
}

}  // namespace

CDspTexture* DspLoadMaterialTexture(const std::string& name, float detail, uint32_t flags);

namespace {

// The record's 'dffs' texture, loaded for the material to own; null without one.
CDspTexture* LoadDiffuse(const CDspMaterial& m, uint32_t flags) {
  // GetTexture fills both locals, and the conditional evaluates it before the load reads them.
  std::string name;
  float detail = 0.0f;
  return m.GetTexture(kDspKeyDiffuse, name, detail) ? DspLoadMaterialTexture(name, detail, flags) : nullptr;
}

}  // namespace

// Null brings the default handlers back. The object must stay alive until it is replaced here,
// since draws call through the stored pointer.
void DspSetStdMaterialHandlers(IDspStdMaterialHandlers* handlers) { g_handlers = handlers; }

// The result is never null, even when loading failed, so a caller tests IsValid() rather than the
// pointer, and deletes the object in either case. Without a manager or a valid handle the sampler
// states are left alone.
CDspTexture* DspLoadMaterialTexture(const std::string& name, float detail, uint32_t flags) {
  auto* texture = new CDspStdTexture(name, detail, flags);
  CDspBaseTextures* manager = CDspBaseTextures::Get();
  if (manager && texture->IsValid()) {
    manager->SetUseOwnSamplerStates(texture->GetHandle(), true);
    manager->SetSamplerState(texture->GetHandle(), 2561, 0x603);
    manager->SetSamplerState(texture->GetHandle(), 2565, 0x501);
  }
  return texture;
}

// ---- standard

CDspStdMaterial::CDspStdMaterial(CDspTexture* texture_, bool alphaTest) : CDspMaterial(kPriorityOpaque) {
  // ownsTexture keeps its default of false, so the caller must keep the texture alive as long as
  // this material draws with it.
  block.texture = texture_;
  block.alphaTest = alphaTest ? 1 : 0;
  // The base class's own texture pointer is set only for alpha-tested materials; it is a second
  // reference to the same object and carries no ownership.
  if (alphaTest) texture = texture_;
}

CDspStdMaterial::CDspStdMaterial(const std::string& fileName, bool alphaTest)
    : CDspMaterial(alphaTest ? kPriorityAlphaTest : kPriorityOpaque) {
  block.texture = DspLoadMaterialTexture(fileName, 0.0f, 512);
  // Set without a check because the loader hands back an object even for a failed load, and that
  // object must be deleted too.
  block.ownsTexture = true;
  block.alphaTest = alphaTest ? 1 : 0;
  if (alphaTest) texture = block.texture;
}

CDspStdMaterial::CDspStdMaterial(CBaseStreamInput& stream) : CDspMaterial(stream, kPriorityOpaque) {
  // Replaces the block's default of 1, 0, 1 with white. This has to come before the two GetColor
  // calls, or it would wipe out the record's colours.
  for (int i = 0; i < 3; ++i) block.diffuse[i] = block.specular[i] = 1.0f;
  GetColor(kDspKeyDiffuse, block.diffuse);
  GetColor(kDspKeySpecular, block.specular);
  block.texture = LoadDiffuse(*this, 512);
  block.ownsTexture = block.texture != nullptr;
  block.alphaTest = (flags & kFlagAlphaTest) ? 1 : 0;
  block.cobweb = (flags & kFlagCustom1) ? 1 : 0;
  if (block.alphaTest) texture = block.texture;
  // The base was built as opaque because the flags are only known once it has read the record.
  // Cobweb wins over alpha test: with both flags set the material sorts as blended, though
  // block.alphaTest stays 1.
  SetPriority(block.cobweb ? kPriorityBlended : block.alphaTest ? kPriorityAlphaTest : kPriorityOpaque);
}

CDspStdMaterial::~CDspStdMaterial() {
  if (block.ownsTexture) delete block.texture;
}

uint32_t CDspStdMaterial::Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                                 uint32_t passIndex) {
  return Handlers()->RenderStandard(view, block, params, data, passIndex);
}

void CDspStdMaterial::DescribeParameters(CDspMaterialDesc& d) { DspDescribeStdMaterial(d, kDspMtlStandard); }

// ---- single colour

CDspSingleColorMaterial::CDspSingleColorMaterial(const float color[3], uint8_t mode)
    : CDspSingleColorMaterial(color, 1.0f, mode) {}

// The colour is split 80 to 20 between the two block colours, so they add up to the input: a
// channel of 0.5 gives 0.4 and 0.1. An alpha below 1 moves the material to the blended priority;
// exactly 1 stays opaque.
CDspSingleColorMaterial::CDspSingleColorMaterial(const float color[3], float alpha, uint8_t mode)
    : CDspMaterial(alpha < 1.0f ? kPriorityBlended : kPriorityOpaque) {
  block.mode = mode;
  Scale(block.diffuse, color, 0.8f);
  Scale(block.second, color, 0.2f);
  block.alpha = alpha;
}

CDspSingleColorMaterial::CDspSingleColorMaterial(CBaseStreamInput& stream) : CDspMaterial(stream, kPriorityOpaque) {
  // Unlike the block's defaults, which are black, a record starts from 1, 0, 1 in both colours
  // before its own are read.
  for (float* c : {block.diffuse, block.second}) {
    c[0] = 1.0f;
    c[1] = 0.0f;
    c[2] = 1.0f;
  }
  GetColor(kDspKeyDiffuse, block.diffuse);
  GetColor(kDspKeySpecular, block.second);
  uint32_t alpha = 0;
  // The scalar arrives as the bit pattern of a float, so it is reinterpreted, not converted:
  // 0x3F800000 must give 1.0, where a numeric conversion would give 1065353216. Without the
  // scalar, alpha keeps its default of 1.
  if (GetScalar(kDspKeyCustom1, alpha)) block.alpha = std::bit_cast<float>(alpha);
}

uint32_t CDspSingleColorMaterial::Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                                         uint32_t passIndex) {
  return Handlers()->RenderSingleColor(view, block, params, data, passIndex);
}

void CDspSingleColorMaterial::DescribeParameters(CDspMaterialDesc& d) {
  DspDescribeStdMaterial(d, kDspMtlSingleColor);
}

// ---- mono colour

CDspMonoColorMaterial::CDspMonoColorMaterial(const float color[3], uint32_t mode) : CDspMaterial(kPriorityOpaque) {
  block.mode = mode;
  for (int i = 0; i < 3; ++i) block.color[i] = color[i];
  // The input has three components only; the fourth is fixed at 1.
  block.color[3] = 1.0f;
}

CDspMonoColorMaterial::CDspMonoColorMaterial(CBaseStreamInput& stream) : CDspMaterial(stream, kPriorityOpaque) {
  GetColor(kDspKeyDiffuse, block.color);
  block.color[3] = 1.0f;
}

uint32_t CDspMonoColorMaterial::Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                                       uint32_t passIndex) {
  return Handlers()->RenderMonoColor(view, block, params, data, passIndex);
}

void CDspMonoColorMaterial::DescribeParameters(CDspMaterialDesc& d) { DspDescribeStdMaterial(d, kDspMtlMonoColor); }

// ---- vertex colour

CDspVertexColorMaterial::CDspVertexColorMaterial(uint32_t depth, uint32_t blend) : CDspMaterial(kPriorityOpaque) {
  block.depth = depth;
  block.blend = blend;
}

// Nothing is taken from the record into the block, which keeps its defaults: depth 0 and blend
// 770.
CDspVertexColorMaterial::CDspVertexColorMaterial(CBaseStreamInput& stream)
    : CDspMaterial(stream, kPriorityOpaque) {}

uint32_t CDspVertexColorMaterial::Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                                         uint32_t passIndex) {
  return Handlers()->RenderVertexColor(view, block, params, data, passIndex);
}

void CDspVertexColorMaterial::DescribeParameters(CDspMaterialDesc& d) {
  DspDescribeStdMaterial(d, kDspMtlVertexColor);
}

// ---- textured

CDspTexturedMaterial::CDspTexturedMaterial(const std::string& fileName) : CDspMaterial(kPriorityOpaque) {
  block.texture = DspLoadMaterialTexture(fileName, 0.0f, 0);
  block.ownsTexture = true;
}

CDspTexturedMaterial::CDspTexturedMaterial(CDspTexture* texture_) : CDspMaterial(kPriorityOpaque) {
  block.texture = texture_;
}

CDspTexturedMaterial::CDspTexturedMaterial(CBaseStreamInput& stream) : CDspMaterial(stream, kPriorityOpaque) {
  // A record without words keeps the default blend (and so the opaque priority).
  if (!words.empty()) block.blend = words[0];
  SetPriority(block.blend == kBlendDisable ? kPriorityOpaque : kPriorityBlended);
  block.texture = LoadDiffuse(*this, 0);
  block.ownsTexture = block.texture != nullptr;
  block.disableDepthWrite = (flags & kFlagCustom2) ? 1 : 0;
  block.useVertexColor = (flags & kFlagCustom1) ? 1 : 0;
  // Glow comes from the record only for parameter version 1 with at least one scalar; otherwise it
  // stays 0.
  if (parameterVersion == 1 && !scalars.empty()) block.glow = scalars[0].AsFloat();
  // Must follow SetPriority, because SetAlphaTest looks at the current priority and only moves an
  // opaque one. With blend 770 and the flag set the material ends as alpha-tested; with blend 771
  // it stays blended and just gets the reference 0.5.
  SetAlphaTest((flags & kFlagAlphaTest) ? 0.5f : 0.0f);
  block.pendingConversion = true;
}

CDspTexturedMaterial::~CDspTexturedMaterial() {
  if (block.ownsTexture) delete block.texture;
}

// The priority of pass 0 is overwritten whatever it was, so a caller that wants both settings
// calls SetAlphaTest after this. The code itself may still change at the next draw, when Render
// converts it.
void CDspTexturedMaterial::SetBlendMode(uint32_t mode) {
  block.blend = mode;
  priorities[0] = mode == 770 ? kPriorityOpaque : kPriorityBlended;
  block.pendingConversion = true;
}

void CDspTexturedMaterial::CopySettings(const CDspTexturedMaterial& source) {
  // Without this exit a self-copy would delete its own texture and then keep the dangling pointer.
  if (&source == this) return;
  // Has to happen before the block is overwritten below, which would lose the only owning pointer.
  if (block.ownsTexture) delete block.texture;
  texture = source.texture;
  texture2 = source.texture2;
  flags = source.flags;
  for (int i = 0; i < 4; ++i) priorities[i] = source.priorities[i];
  passCount = source.passCount;
  alphaRef = source.alphaRef;
  // The source still owns its texture; a stored blend code not yet converted
  // stays due for conversion on this material's first draw.
  block = source.block;
  // Two owners would delete the texture twice. The source, or whoever owns its texture, must
  // therefore outlive the draws of this copy.
  block.ownsTexture = false;
}

void CDspTexturedMaterial::SetAlphaTest(float reference) {
  // The reference is stored in any case, but only opaque and alpha-tested priorities trade places;
  // a blended material keeps sorting as blended.
  block.alphaRef = reference;
  if (reference > 0.0f && priorities[0] == kPriorityOpaque) {
    priorities[0] = kPriorityAlphaTest;
  } else if (reference == 0.0f && priorities[0] == kPriorityAlphaTest) {
    priorities[0] = kPriorityOpaque;
  }
}

// No CompareKey24 key predicate stands beside the setters the effect tracks
// call: nothing sorts records by a bare 32-bit key through a shared predicate. The
// sorts that order by a key (an effect node's tracks by parameter id, the
// render list's draw keys, the terrain's texture combinations by use) each
// carry their own comparison, so such a predicate would have no caller.

uint32_t CDspTexturedMaterial::Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                                      uint32_t passIndex) {
  if (block.pendingConversion) {
    // Stored blend codes predate premultiplied alpha: blend and add of
    // premultiplied colours are their own modes now.
    if (block.blend < 768) block.blend += kBlendLeave;
    // Compared after the offset was added, so stored and current codes meet here. A stored 10
    // becomes 779 and then 780, a stored 3 becomes 772 and then 771, both with display mode 1. A
    // stored 2 becomes 771 directly and leaves the display mode as it was.
    if (block.blend == 779) {
      block.blend = 780;
      block.displayMode = 1;
    } else if (block.blend == 772) {
      block.blend = 771;
      block.displayMode = 1;
    }
    // The converted codes, 780 and 771, match neither branch and lie above 768, so converting
    // again would not alter them. SetBlendMode raises the flag anew.
    block.pendingConversion = false;
  }
  return Handlers()->RenderTextured(view, block, params, data, passIndex);
}

void CDspTexturedMaterial::DescribeParameters(CDspMaterialDesc& d) { DspDescribeStdMaterial(d, kDspMtlTextured); }

// ---- font and debug

CDspFontMaterial::CDspFontMaterial(CDspTexture* glyphs) : CDspMaterial(kPriorityOpaque) { block.glyphs = glyphs; }

uint32_t CDspFontMaterial::Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                                  uint32_t passIndex) {
  return Handlers()->RenderFont(view, block, params, data, passIndex);
}

CDspDebugMaterial::CDspDebugMaterial() : CDspMaterial(kPriorityOpaque) {}

uint32_t CDspDebugMaterial::Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                                   uint32_t passIndex) {
  return Handlers()->RenderDebug(view, block, params, data, passIndex);
}

void CDspDebugMaterial::DescribeParameters(CDspMaterialDesc& d) { DspDescribeStdMaterial(d, kDspMtlDebug); }

// Works from the type code alone, so no material object is needed. A code without a case leaves
// the description untouched.
void DspDescribeStdMaterial(CDspMaterialDesc& d, uint16_t code) {
  switch (code) {
    case kDspMtlStandard:
      d.name = "Standard Diffuse";
      d.vertexFormat = 0x20801;
      d.AddParameter("Diffuse Map [M]", kDspKeyDiffuse);
      d.AddAlphaTestFlag();
      // The custom flags have a meaning per material type: this bit is cobweb mode here and vertex
      // colour in the textured material.
      d.AddFlag("Enable cobweb mode", CDspMaterial::kFlagCustom1, 0);
      break;
    case kDspMtlSingleColor:
      d.name = "Single Color";
      d.vertexFormat = 0x801;
      d.AddColor("Diffuse", kDspKeyDiffuse);
      d.AddColor("Specular", kDspKeySpecular);
      // The same key under which the stream constructor looks up alpha.
      d.AddScalar("Alpha", kDspKeyCustom1, 0, 0, 0);
      break;
    case kDspMtlMonoColor:
      d.name = "Mono Color";
      d.vertexFormat = 0x1;
      d.AddColor("Color", kDspKeyDiffuse);
      break;
    case kDspMtlVertexColor:
      d.name = "Vertex Color";
      d.vertexFormat = 0x28001;
      break;
    case kDspMtlTextured:
      d.name = "Textured";
      d.flag = 1;
      d.vertexFormat = 0x28001;
      d.AddParameter("Texture", kDspKeyDiffuse);
      d.AddScalar("Glow alpha", kDspKeyCustom1, 0, FloatBits(1.0f), 0);
      // AddOption names no choice, so the options must directly follow the AddChoice they belong
      // to.
      d.AddChoice("Blend Mode", 0, 0, 0);
      // The first entry spells out its pair type so that the list's element type can be deduced.
      // The values are current codes, yet 779 is still turned into 780 with display mode 1 at the
      // first draw.
      for (const auto& [name, value] : {std::pair<const char*, uint32_t>{"Disable", 770},
                                        {"Add", 771},
                                        {"Add soft", 773},
                                        {"Blend", 779},
                                        {"Max", 783},
                                        {"Min", 782},
                                        {"Multiply", 776},
                                        {"Subtract", 774}}) {
        d.AddOption(name, value);
      }
      d.AddChoice("Display Mode", 0, 0, 0);
      d.AddOption("default", 0);
      d.AddOption("premultiply", 1);
      d.AddAlphaTestFlag();
      d.AddFlag("Use Vertex Color", CDspMaterial::kFlagCustom1, 0);
      d.AddFlag("Disable depth write", CDspMaterial::kFlagCustom2, 0);
      break;
    case kDspMtlDebug:
      d.name = "Debug";
      break;
    default:
      break;
  }
}
