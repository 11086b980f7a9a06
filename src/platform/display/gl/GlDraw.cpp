// The OpenGL device's pipeline state and draws: render and sampler states,
// constant banks, programs and vertex attributes.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>

#include "platform/display/gl/GlDevice.h"

// Records pipeline state in setters and turns it into GL calls when a draw arrives. The four
// public draw calls end in Draw, which finds the program, uploads inline vertices, points the
// attributes at their streams and then applies targets, render states, textures, the device block
// and the constant banks before it issues the GL draw. Dirty flags spare unchanged states,
// textures and constants, so a new input to one of those steps needs a setter that raises the
// matching flag. Small tables translate Direct3D numbers into GL enums.
std::string GlProgramPairName(const SDspProgramDesc& vertex, const SDspProgramDesc& pixel);

namespace {

// Some render and sampler states carry a float in an integer word: 0x3F800000 is 1.0. An ordinary
// conversion would give 1065353216.
float AsFloat(uint32_t bits) { return std::bit_cast<float>(bits); }

// Covers the codes 1 to 8. No GL comparison has the value 0, so 0 is free to mean unknown, and the
// callers then leave the previous function in place.
GLenum Compare(uint32_t f) {
  static constexpr GLenum k[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
  return f >= 1 && f <= 8 ? k[f - 1] : 0;
}

// GL_ZERO is 0, so a factor or operation outside the tables answers this
// instead.
constexpr GLenum kGlNone = GL_INVALID_ENUM;

// Numbers without an entry, 12 and 13 among them, fall through to kGlNone, on which the caller
// skips the factor call as a whole.
GLenum BlendFactor(uint32_t b) {
  switch (b) {
    case 1: return GL_ZERO;
    case 2: return GL_ONE;
    case 3: return GL_SRC_COLOR;
    case 4: return GL_ONE_MINUS_SRC_COLOR;
    case 5: return GL_SRC_ALPHA;
    case 6: return GL_ONE_MINUS_SRC_ALPHA;
    case 7: return GL_DST_ALPHA;
    case 8: return GL_ONE_MINUS_DST_ALPHA;
    case 9: return GL_DST_COLOR;
    case 10: return GL_ONE_MINUS_DST_COLOR;
    case 11: return GL_SRC_ALPHA_SATURATE;
    case 14: return GL_CONSTANT_COLOR;
    case 15: return GL_ONE_MINUS_CONSTANT_COLOR;
    default: return kGlNone;
  }
}

// Zero can mark an unknown code here, as none of the five GL equations has that value. With GL_MIN
// and GL_MAX the blend factors have no effect.
GLenum BlendOp(uint32_t op) {
  static constexpr GLenum k[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
  return op >= 1 && op <= 5 ? k[op - 1] : 0;
}

// GL_ZERO is a real answer, so 0 cannot mark an unknown code. Codes 4 and 5 stop at the limits
// while 7 and 8 wrap: 255 in an 8-bit stencil stays 255 under 4 and becomes 0 under 7.
GLenum StencilOp(uint32_t op) {
  static constexpr GLenum k[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
  return op >= 1 && op <= 8 ? k[op - 1] : kGlNone;
}

GLenum Address(uint32_t a) {
  switch (a) {
    case 1: return GL_REPEAT;
    case 2: return GL_MIRRORED_REPEAT;
    case 3: return GL_CLAMP_TO_EDGE;
    case 4: return GL_CLAMP_TO_BORDER;
    case 5: return GL_MIRROR_CLAMP_TO_EDGE;
    // An unknown mode becomes repeat instead of a marker, because SamplerFor hands the answer to
    // GL without a check.
    default: return GL_REPEAT;
  }
}

// Also works out how many vertices, or indices for an indexed draw, the primitives take. Ten
// triangles need 30 as a list and 12 as a strip or fan; ten lines need 20 as a list and 11 as a
// strip.
GLenum Primitive(EDspD3DPrimitiveType type, uint32_t primitives, uint32_t* vertices) {
  switch (type) {
    case D3DPT_POINTLIST: *vertices = primitives; return GL_POINTS;
    case D3DPT_LINELIST: *vertices = primitives * 2; return GL_LINES;
    case D3DPT_LINESTRIP: *vertices = primitives + 1; return GL_LINE_STRIP;
    case D3DPT_TRIANGLELIST: *vertices = primitives * 3; return GL_TRIANGLES;
    case D3DPT_TRIANGLESTRIP: *vertices = primitives + 2; return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN: *vertices = primitives + 2; return GL_TRIANGLE_FAN;
  }
  *vertices = 0;
  return 0;
}

// Builds the name a vertex program gives its input: usage 5 with index 3 becomes in_TEXCOORD3. The
// order of the table is the numbering of the usages, so entries cannot be moved.
std::string InputName(const SDspVertexElement9& e) {
  static constexpr const char* kUsage[] = {"POSITION",   "BLENDWEIGHT", "BLENDINDICES", "NORMAL", "PSIZE",
                                           "TEXCOORD",   "TANGENT",     "BINORMAL",     "TESSFACTOR",
                                           "POSITIONT",  "COLOR",       "FOG",          "DEPTH", "SAMPLE"};
  // A usage past the table gives an empty name; no input has one, so the location lookup fails and
  // the element is skipped.
  if (e.usage >= std::size(kUsage)) return {};
  return std::string("in_") + kUsage[e.usage] + std::to_string(e.usageIndex);
}

struct SAttribute {
  // Either a component count from 1 to 4 or GL_BGRA, which GL accepts in its place.
  GLint size;
  GLenum type;
  bool normalized;
};
// Says how GL must read each element type. GlKnownDeclType and BindAttributes share it, so a type
// added here is accepted and bound alike.
bool AttributeOf(uint8_t type, SAttribute* out) {
  switch (type) {
    case D3DDECLTYPE_FLOAT1: *out = {1, GL_FLOAT, false}; return true;
    case D3DDECLTYPE_FLOAT2: *out = {2, GL_FLOAT, false}; return true;
    case D3DDECLTYPE_FLOAT3: *out = {3, GL_FLOAT, false}; return true;
    case D3DDECLTYPE_FLOAT4: *out = {4, GL_FLOAT, false}; return true;
    // The colour word 0xAARRGGBB: its bytes B, G, R, A read as a BGRA attribute.
    case D3DDECLTYPE_D3DCOLOR: *out = {GL_BGRA, GL_UNSIGNED_BYTE, true}; return true;
    // Not normalised: a byte of 200 reaches the program as 200.0, where UBYTE4N would give about
    // 0.784.
    case D3DDECLTYPE_UBYTE4: *out = {4, GL_UNSIGNED_BYTE, false}; return true;
    // Plain integers converted to float, as Direct3D 9 reads them.
    case D3DDECLTYPE_SHORT2: *out = {2, GL_SHORT, false}; return true;
    case D3DDECLTYPE_SHORT4: *out = {4, GL_SHORT, false}; return true;
    case D3DDECLTYPE_UBYTE4N: *out = {4, GL_UNSIGNED_BYTE, true}; return true;
    // Normalised: 32767 arrives as 1.0, where SHORT2 would deliver 32767.0.
    case D3DDECLTYPE_SHORT2N: *out = {2, GL_SHORT, true}; return true;
    case D3DDECLTYPE_SHORT4N: *out = {4, GL_SHORT, true}; return true;
    default: return false;
  }
}

// Depth-bias units of a depth format: Direct3D 9 gives the bias as a depth
// difference, glPolygonOffset in steps of the smallest resolvable one.
float DepthBiasScale(EDspD3DFormat format) {
  // A bias of 0.001 becomes about 65.5 units on a 16-bit surface and about 16777 on a 24-bit one.
  switch (format) {
    case D3DFMT_D16: return 65535.0f;
    case D3DFMT_D24X8:
    case D3DFMT_D24S8: return 16777215.0f;
    // 32-bit float depth: the step depends on the depth; 2^-24 holds from 0.5
    // to 1, where perspective puts most of a scene.
    case D3DFMT_D32: return 16777216.0f;
    default: return 16777215.0f;
  }
}

}  // namespace

bool GlKnownDeclType(uint8_t type) {
  SAttribute a;
  // The description is thrown away; only whether the table has the type matters.
  return AttributeOf(type, &a);
}

// Codes outside the tables are dropped: GL would refuse them anyway.
DspResult CGlDevice::SetRenderState(uint32_t state, uint32_t value) {
  if (state >= m_renderStates.size()) return D3DERR_INVALIDCALL;
  // Setting the same value again leaves the flags down, so a caller that repeats its states costs
  // no GL work at the next draw.
  if (m_renderStates[state] != value) {
    m_renderStates[state] = value;
    m_renderStatesDirty = true;
    // The core profile has no fixed alpha test, so these values travel to the programs in the
    // device block. The clip switch needs both flags, since it is also a GL enable.
    if (state == kRsAlphaTestEnable || state == kRsAlphaFunc || state == kRsAlphaRef || state == kRsClipPlaneEnable) {
      m_deviceBlockDirty = true;
    }
  }
  return D3D_OK;
}

DspResult CGlDevice::GetRenderState(uint32_t state, uint32_t* value) {
  if (!value || state >= m_renderStates.size()) return D3DERR_INVALIDCALL;
  *value = m_renderStates[state];
  return D3D_OK;
}

DspResult CGlDevice::SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) {
  if (sampler >= m_samplerStates.size() || type >= m_samplerStates[0].size()) return D3DERR_INVALIDCALL;
  if (m_samplerStates[sampler][type] != value) {
    m_samplerStates[sampler][type] = value;
    // A change on one sampler makes the next draw go over all the stages, because there is one
    // flag for them together.
    m_texturesDirty = true;
  }
  return D3D_OK;
}

DspResult CGlDevice::GetSamplerState(uint32_t sampler, uint32_t type, uint32_t* value) {
  if (!value || sampler >= m_samplerStates.size() || type >= m_samplerStates[0].size()) return D3DERR_INVALIDCALL;
  *value = m_samplerStates[sampler][type];
  return D3D_OK;
}

DspResult CGlDevice::SetTexture(uint32_t stage, IDspBaseTexture9* texture) {
  if (stage >= m_textures.size()) return D3DERR_INVALIDCALL;
  // The base pointer may come from any of the three texture interfaces, and dynamic_cast finds the
  // object behind each. An object of another class is refused, while null unbinds the stage.
  auto* t = texture ? dynamic_cast<CGlTexture*>(texture) : nullptr;
  if (texture && !t) return D3DERR_INVALIDCALL;
  m_textures[stage] = t;
  m_texturesDirty = true;
  return D3D_OK;
}

DspResult CGlDevice::SetVertexShader(IDspVertexShader9* shader) {
  // No flag is needed: the pair is looked up from these pointers at each draw. With null here,
  // draws still return D3D_OK but put nothing on the target.
  m_vertexShader = shader ? dynamic_cast<CGlShader*>(shader) : nullptr;
  return D3D_OK;
}

DspResult CGlDevice::SetPixelShader(IDspPixelShader9* shader) {
  m_pixelShader = shader ? dynamic_cast<CGlShader*>(shader) : nullptr;
  return D3D_OK;
}

namespace {
template <class T>
bool RangeFits(uint32_t start, uint32_t count, uint32_t size, const T* data) {
  // Compares count with the room left rather than adding, since start + count could wrap. For
  // start 250 and count 10 of 256, 10 is more than the 6 left and is refused; start 256 with count
  // 0 fits. Null data is refused even for count 0.
  return data && start <= size && count <= size - start;
}
}  // namespace

DspResult CGlDevice::SBank::Set(uint32_t start, const float* data, uint32_t count) {
  if (!RangeFits(start, count, 256, data)) return D3DERR_INVALIDCALL;
  // A register is four floats, 16 bytes: register 10 begins at float 40.
  std::memcpy(floats.data() + start * 4, data, static_cast<size_t>(count) * 16);
  // Writing 4 registers from 10 gives 14. A later write lower down keeps 14, or the upper
  // registers would drop out of the upload.
  highest = std::max(highest, start + count);
  dirty = true;
  return D3D_OK;
}

DspResult CGlDevice::SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count) {
  return m_banks[0].Set(start, data, count);
}

DspResult CGlDevice::SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count) {
  return m_banks[1].Set(start, data, count);
}

// Integer and boolean registers are kept for the queries of the interface;
// our GLSL programs take their switches as feature keys instead.
DspResult CGlDevice::SetVertexShaderConstantI(uint32_t start, const int32_t* data, uint32_t count) {
  if (!RangeFits(start, count, 16, data)) return D3DERR_INVALIDCALL;
  // count is in registers of four integers, so register 3 begins at entry 12.
  std::copy(data, data + count * 4, m_intConstants[0].begin() + start * 4);
  return D3D_OK;
}

DspResult CGlDevice::SetPixelShaderConstantI(uint32_t start, const int32_t* data, uint32_t count) {
  if (!RangeFits(start, count, 16, data)) return D3DERR_INVALIDCALL;
  std::copy(data, data + count * 4, m_intConstants[1].begin() + start * 4);
  return D3D_OK;
}

DspResult CGlDevice::SetVertexShaderConstantB(uint32_t start, const int32_t* data, uint32_t count) {
  if (!RangeFits(start, count, 16, data)) return D3DERR_INVALIDCALL;
  // A boolean register is a single integer, so start and count are used without a factor of four.
  std::copy(data, data + count, m_boolConstants[0].begin() + start);
  return D3D_OK;
}

DspResult CGlDevice::SetPixelShaderConstantB(uint32_t start, const int32_t* data, uint32_t count) {
  if (!RangeFits(start, count, 16, data)) return D3DERR_INVALIDCALL;
  std::copy(data, data + count, m_boolConstants[1].begin() + start);
  return D3D_OK;
}

DspResult CGlDevice::SetVertexDeclaration(IDspVertexDeclaration9* declaration) {
  // Without a declaration the inputs have no description, and Draw returns D3DERR_INVALIDCALL.
  m_declaration = declaration ? dynamic_cast<CGlDeclaration*>(declaration) : nullptr;
  return D3D_OK;
}

DspResult CGlDevice::SetStreamSource(uint32_t stream, IDspVertexBuffer9* buffer, uint32_t offset, uint32_t stride) {
  if (stream >= 16) return D3DERR_INVALIDCALL;
  // Streams carry no dirty flag because BindAttributes reads them at each draw. The offset, in
  // bytes, is added there to that of each element.
  m_streams[stream].buffer = buffer ? dynamic_cast<CGlBuffer*>(buffer) : nullptr;
  m_streams[stream].offset = offset;
  m_streams[stream].stride = stride;
  return D3D_OK;
}

DspResult CGlDevice::SetStreamSourceFreq(uint32_t stream, uint32_t divider) {
  // The word holds flags as well as a count, so it is checked by a helper that also knows the
  // stream, not against a simple range.
  if (stream >= 16 || !DspValidStreamFrequency(stream, divider)) return D3DERR_INVALIDCALL;
  m_streams[stream].frequency = divider;
  return D3D_OK;
}

DspResult CGlDevice::SetIndices(IDspIndexBuffer9* buffer) {
  // The index size is taken from the buffer's format at the draw, so nothing more is stored here.
  m_indices = buffer ? dynamic_cast<CGlBuffer*>(buffer) : nullptr;
  return D3D_OK;
}

// ---------------------------------------------------------------------------
// State application at a draw

bool CGlDevice::ClipPlaneOn() const { return (m_renderStates[kRsClipPlaneEnable] & 1) != 0; }

void CGlDevice::UpdateDeviceBlock() {
  if (!m_deviceBlockDirty) return;
  m_deviceBlockDirty = false;
  // Three groups of four floats, which must match the layout of the MbDevice block: viewport and
  // clip switch, clip plane, alpha test. Entries not set below go up as 0.
  float block[12] = {};
  // The reciprocal of the size: 1280 gives 0.00078125. An empty viewport gives 0 instead of a
  // division by zero.
  block[0] = m_viewport.width ? 1.0f / static_cast<float>(m_viewport.width) : 0.0f;
  block[1] = m_viewport.height ? 1.0f / static_cast<float>(m_viewport.height) : 0.0f;
  block[2] = ClipPlaneOn() ? 1.0f : 0.0f;
  std::copy(m_clipPlane, m_clipPlane + 4, block + 4);
  // With the test off, entry 8 stays 0, a number that no comparison has. An unknown function gives
  // the same 0.
  if (m_renderStates[kRsAlphaTestEnable]) {
    const uint32_t f = m_renderStates[kRsAlphaFunc];
    block[8] = f >= 1 && f <= 8 ? static_cast<float>(f) : 0.0f;
    block[9] = static_cast<float>(m_renderStates[kRsAlphaRef] & 0xFF) / 255.0f;
  }
  glBindBuffer(GL_UNIFORM_BUFFER, m_deviceUbo);
  glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(block), block);
}

void CGlDevice::UploadConstants() {
  for (SBank& bank : m_banks) {
    // A bank that was never written is passed over with its flag still up, so its first write is
    // sent as usual.
    if (!bank.dirty || bank.highest == 0) continue;
    bank.dirty = false;
    glBindBuffer(GL_UNIFORM_BUFFER, bank.ubo);
    // One upload from register 0 to the highest written: with highest at 14 it is 224 bytes.
    // Registers above that keep whatever the buffer holds.
    glBufferSubData(GL_UNIFORM_BUFFER, 0, static_cast<GLsizeiptr>(bank.highest) * 16, bank.floats.data());
  }
}

void CGlDevice::ApplyRenderStates() {
  // The flag covers the viewport, scissor and depth surface as well as the states. Code that
  // changes these GL settings for its own use, such as a clear or a copy, has to raise it again or
  // the next draw runs with the wrong ones.
  if (!m_renderStatesDirty) return;
  m_renderStatesDirty = false;
  const auto& rs = m_renderStates;
  glViewport(static_cast<GLint>(m_viewport.x), static_cast<GLint>(m_viewport.y),
             static_cast<GLsizei>(m_viewport.width), static_cast<GLsizei>(m_viewport.height));
  glDepthRange(m_viewport.minZ, m_viewport.maxZ);
  if (rs[kRsScissorTestEnable]) {
    glEnable(GL_SCISSOR_TEST);
    // GL rejects a negative size, and inverted edges would give one: left 100 and right 40 become
    // width 0, which draws nothing.
    glScissor(m_scissor.left, m_scissor.top, std::max(m_scissor.right - m_scissor.left, 0),
              std::max(m_scissor.bottom - m_scissor.top, 0));
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
  // Depth and stencil.
  if (rs[kRsZEnable] && m_depth) {
    glEnable(GL_DEPTH_TEST);
    // An unknown function leaves the one set before.
    if (const GLenum f = Compare(rs[kRsZFunc])) glDepthFunc(f);
    // Set only with the test on; GL writes no depth while the test is disabled, whatever the mask
    // says.
    glDepthMask(rs[kRsZWriteEnable] ? GL_TRUE : GL_FALSE);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  // The order of the checks matters: m_depth may be null, and a format without stencil bits has
  // nothing to test.
  if (rs[kRsStencilEnable] && m_depth && m_depth->Image()->m_gl->stencil) {
    glEnable(GL_STENCIL_TEST);
    if (const GLenum f = Compare(rs[kRsStencilFunc])) {
      glStencilFunc(f, static_cast<GLint>(rs[kRsStencilRef] & 0xFF), rs[kRsStencilMask]);
    }
    const GLenum fail = StencilOp(rs[kRsStencilFail]), zfail = StencilOp(rs[kRsStencilZFail]),
                 pass = StencilOp(rs[kRsStencilPass]);
    // The three operations go to GL in one call, so one unknown code leaves all three as they
    // were.
    if (fail != kGlNone && zfail != kGlNone && pass != kGlNone) glStencilOp(fail, zfail, pass);
    glStencilMask(rs[kRsStencilWriteMask]);
  } else {
    glDisable(GL_STENCIL_TEST);
  }
  // Culling: Direct3D names the winding to cull; with the upper-left clip
  // origin GL sees the windings as Direct3D's screen shows them.
  switch (rs[kRsCullMode]) {
    case 1:
      glDisable(GL_CULL_FACE);
      break;
    case 2:  // cull clockwise: counter-clockwise faces are the front
      glEnable(GL_CULL_FACE);
      glFrontFace(GL_CCW);
      glCullFace(GL_BACK);
      break;
    case 3:  // cull counter-clockwise
      glEnable(GL_CULL_FACE);
      glFrontFace(GL_CW);
      glCullFace(GL_BACK);
      break;
    // An unknown mode leaves the culling of earlier draws in force.
    default:
      break;
  }
  switch (rs[kRsFillMode]) {
    case 1: glPolygonMode(GL_FRONT_AND_BACK, GL_POINT); break;
    case 2: glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); break;
    case 3: glPolygonMode(GL_FRONT_AND_BACK, GL_FILL); break;
    default: break;
  }
  const float bias = AsFloat(rs[kRsDepthBias]), slope = AsFloat(rs[kRsSlopeScaleDepthBias]);
  if (bias != 0.0f || slope != 0.0f) {
    glEnable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_POLYGON_OFFSET_LINE);
    // The slope passes as it is, as GL scales it itself. A bias of -0.0001 on a 24-bit surface
    // becomes about -1678 units, nearer to the viewer under the usual depth order. Without a depth
    // surface a 24-bit format stands in, so that there is a scale to use.
    glPolygonOffset(slope, bias * DepthBiasScale(m_depth ? m_depth->Image()->m_format : D3DFMT_D24S8));
  } else {
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_POLYGON_OFFSET_LINE);
  }
  // Blending.
  if (rs[kRsAlphaBlendEnable]) {
    glEnable(GL_BLEND);
    const GLenum src = BlendFactor(rs[kRsSrcBlend]), dst = BlendFactor(rs[kRsDestBlend]);
    const GLenum op = BlendOp(rs[kRsBlendOp]);
    // Alpha starts as a copy of the colour setting, so that one separate call serves both cases.
    GLenum srcA = src, dstA = dst, opA = op;
    if (rs[kRsSeparateAlphaBlendEnable]) {
      srcA = BlendFactor(rs[kRsSrcBlendAlpha]);
      dstA = BlendFactor(rs[kRsDestBlendAlpha]);
      opA = BlendOp(rs[kRsBlendOpAlpha]);
    }
    // One unknown factor holds back the whole call; the factors and the equation are checked
    // apart, so a bad factor does not block a good operation.
    if (src != kGlNone && dst != kGlNone && srcA != kGlNone && dstA != kGlNone) {
      glBlendFuncSeparate(src, dst, srcA, dstA);
    }
    if (op && opA) glBlendEquationSeparate(op, opA);
    const uint32_t f = rs[kRsBlendFactor];
    // The word is 0xAARRGGBB and GL wants red first: 0x80FF0000 gives 1, 0, 0 and an alpha of
    // about 0.502.
    glBlendColor(static_cast<float>((f >> 16) & 0xFF) / 255.0f, static_cast<float>((f >> 8) & 0xFF) / 255.0f,
                 static_cast<float>(f & 0xFF) / 255.0f, static_cast<float>(f >> 24) / 255.0f);
  } else {
    glDisable(GL_BLEND);
  }
  const uint32_t mask = rs[kRsColorWriteEnable];
  glColorMask((mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
  if (rs[kRsSrgbWriteEnable]) {
    // It takes effect on targets with an sRGB format; on others GL writes the values unchanged.
    glEnable(GL_FRAMEBUFFER_SRGB);
  } else {
    glDisable(GL_FRAMEBUFFER_SRGB);
  }
  if (ClipPlaneOn()) {
    // With the switch off, GL ignores the clip distance a vertex program writes, so one program
    // serves both cases.
    glEnable(GL_CLIP_DISTANCE0);
  } else {
    glDisable(GL_CLIP_DISTANCE0);
  }
}

// Sampler objects by their state, so that a stage's sRGB read and filters
// cost a bind, not a round of parameters.
GLuint CGlDevice::SamplerFor(uint32_t stage, bool) {
  const auto& s = m_samplerStates[stage];
  // What is set on the sampler below has to come from this key, or two stages with different
  // values would share one object. The sRGB switch is reduced to 0 or 1, so that other nonzero
  // values do not make duplicates.
  const std::array<uint32_t, 10> key{s[kSsAddressU], s[kSsAddressV],  s[kSsAddressW],     s[kSsBorderColor],
                                     s[kSsMagFilter], s[kSsMinFilter], s[kSsMipFilter],     s[kSsMipLodBias],
                                     s[kSsMaxAnisotropy], s[kSsSrgbTexture] ? 1u : 0u};
  auto it = m_samplers.find(key);
  if (it != m_samplers.end()) return it->second;
  GLuint sampler = 0;
  glGenSamplers(1, &sampler);
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, static_cast<GLint>(Address(key[0])));
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, static_cast<GLint>(Address(key[1])));
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, static_cast<GLint>(Address(key[2])));
  const uint32_t b = key[3];
  const float border[4] = {static_cast<float>((b >> 16) & 0xFF) / 255.0f, static_cast<float>((b >> 8) & 0xFF) / 255.0f,
                           static_cast<float>(b & 0xFF) / 255.0f, static_cast<float>(b >> 24) / 255.0f};
  glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
  // Filter 1 is point sampling, 2 linear and 3 anisotropic; the last is treated as linear here and
  // refined by the anisotropy setting.
  const bool magLinear = key[4] >= 2, minLinear = key[5] >= 2;
  glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
  // GL joins the minifying and mip filters in one value. Min filter 2 with mip filter 1 gives
  // GL_LINEAR_MIPMAP_NEAREST; mip filter 0 keeps to the base level.
  GLenum min = minLinear ? GL_LINEAR : GL_NEAREST;
  if (key[6] == 1) min = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  if (key[6] >= 2) min = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(min));
  glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, AsFloat(key[7]));
  const bool anisotropic = key[4] == 3 || key[5] == 3;
  // The parameter exists only with the extension, so without it the sampler stays linear. GL
  // refuses a value below 1, hence the lower bound.
  if (anisotropic && m_owner->HasExtension("GL_EXT_texture_filter_anisotropic")) {
    glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, static_cast<float>(std::max(key[8], 1u)));
  }
  // Decoding is chosen in the sampler, so the same sRGB texture can be read decoded on one stage
  // and raw on another.
  glSamplerParameteri(sampler, GL_TEXTURE_SRGB_DECODE_EXT, key[9] ? GL_DECODE_EXT : GL_SKIP_DECODE_EXT);
  m_samplers.emplace(key, sampler);
  return sampler;
}

void CGlDevice::ApplyTextures() {
  if (!m_texturesDirty) return;
  m_texturesDirty = false;
  for (uint32_t stage = 0; stage < m_textures.size(); ++stage) {
    // glBindTexture and glTexParameteri act on the active unit, so this has to come first;
    // glBindSampler takes the unit as an argument.
    glActiveTexture(GL_TEXTURE0 + stage);
    CGlTexture* t = m_textures[stage];
    if (!t) {
      glBindTexture(GL_TEXTURE_2D, 0);
      glBindSampler(stage, 0);
      continue;
    }
    CGlImage* image = t->Image();
    glBindTexture(image->m_target, image->m_name);
    // GL's default maximum level is 1000, which would make a texture with fewer levels than a full
    // chain incomplete under a mip filter. With 4 levels this sets 3; a count of 0 is treated as
    // 1.
    glTexParameteri(image->m_target, GL_TEXTURE_MAX_LEVEL,
                    static_cast<GLint>(std::max<uint32_t>(image->m_levels, 1) - 1));
    glBindSampler(stage, SamplerFor(stage, image->m_target != GL_TEXTURE_2D));
  }
  // Leaves unit 0 active, so that a later bind outside this loop does not land on stage 15.
  glActiveTexture(GL_TEXTURE0);
}

SGlProgram* CGlDevice::CurrentProgram() {
  if (!m_vertexShader || !m_pixelShader) return nullptr;
  // One lookup both finds a known pair and makes an empty entry for a new one. Shader ids form the
  // key, since an address could be used again by a later shader.
  auto [it, added] = m_programs.try_emplace({m_vertexShader->Id(), m_pixelShader->Id()});
  SGlProgram& p = it->second;
  // A known pair returns here; a failed one gives null again without another attempt or another
  // log line.
  if (!added) return p.failed ? nullptr : &p;
  const GLuint vs = m_vertexShader->Compiled();
  const GLuint ps = m_pixelShader->Compiled();
  if (!vs || !ps) {
    p.failed = true;
    return nullptr;
  }
  p.name = glCreateProgram();
  glAttachShader(p.name, vs);
  glAttachShader(p.name, ps);
  glLinkProgram(p.name);
  // The linked program no longer needs the shaders, and while attached a deleted shader would stay
  // alive with the program.
  glDetachShader(p.name, vs);
  glDetachShader(p.name, ps);
  GLint ok = 0;
  glGetProgramiv(p.name, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetProgramiv(p.name, GL_INFO_LOG_LENGTH, &length);
    // At least one character, since a driver may report a length of 0. The c_str below cuts the
    // text at its terminating zero.
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetProgramInfoLog(p.name, length, nullptr, log.data());
    Log("Display", "Programs " + GlProgramPairName(m_vertexShader->GetProgram(), m_pixelShader->GetProgram()) +
                       " do not link: " + log.c_str());
    glDeleteProgram(p.name);
    p.name = 0;
    p.failed = true;
    return nullptr;
  }
  // GLSL 3.30 cannot state a block's binding in the source, so the blocks are found by name. One
  // that a program does not use has no index and is passed over.
  const struct {
    const char* name;
    GLuint binding;
  } blocks[] = {{"MbVertexBank", 0}, {"MbPixelBank", 1}, {"MbDevice", 2}};
  for (const auto& b : blocks) {
    const GLuint index = glGetUniformBlockIndex(p.name, b.name);
    if (index != GL_INVALID_INDEX) glUniformBlockBinding(p.name, index, b.binding);
  }
  // glUniform1i writes to the program in use, so this must come before the loop.
  glUseProgram(p.name);
  for (GLint stage = 0; stage < 16; ++stage) {
    char sampler[16];
    std::snprintf(sampler, sizeof(sampler), "s%u", static_cast<unsigned>(stage));
    const GLint location = glGetUniformLocation(p.name, sampler);
    // Ties s0 to unit 0, s1 to unit 1 and so on. The values stay with the program, so this is done
    // once per link.
    if (location >= 0) glUniform1i(location, stage);
  }
  return &p;
}

// Points the program's inputs at the streams. Locations come from the
// program's named inputs, found once per (declaration, program).
// An instanced draw steps the attributes of instance-data streams once per
// their count of instances (the attribute divisor); all others per vertex.
bool CGlDevice::BindAttributes(SGlProgram& program, const uint8_t* upData, uint32_t upStride, bool instanced) {
  const std::vector<SDspVertexElement9>& elements = m_declaration->GetElements();
  auto [it, added] = program.locations.try_emplace(m_declaration->Id());
  std::vector<GLint>& locations = it->second;
  if (added) {
    for (const SDspVertexElement9& e : elements) {
      // The end marker gets a -1 as well, so that the list stays as long as the elements and both
      // can be read with one index.
      locations.push_back(IsDeclEnd(e) ? -1 : glGetAttribLocation(program.name, InputName(e).c_str()));
    }
  }
  uint32_t enabled = 0;
  std::array<uint32_t, 16> divisors{};
  for (size_t i = 0; i < elements.size(); ++i) {
    const SDspVertexElement9& e = elements[i];
    const GLint location = locations[i];
    if (IsDeclEnd(e)) break;
    // An element the program does not read has location -1 and costs nothing, so one declaration
    // can serve programs with fewer inputs. 16 is the limit of the bit mask loop and the divisor
    // array.
    if (location < 0 || location >= 16) continue;
    SAttribute a;
    if (!AttributeOf(e.type, &a)) continue;
    uintptr_t base = 0;
    GLsizei stride = 0;
    if (upData) {
      // Inline vertices are a single stream, so elements of other streams stay disabled.
      if (e.stream != 0) continue;
      // Draw has already put the vertices into this buffer; here it is only bound for the pointer
      // call.
      glBindBuffer(GL_ARRAY_BUFFER, m_upVertexBuffer);
      stride = static_cast<GLsizei>(upStride);
    } else {
      const SStream& s = m_streams[e.stream];
      // Leaves before the enable bits and divisors are touched, so the records of them still match
      // the vertex array. The pointers already set do no harm, as the next draw sets its own
      // again.
      if (!s.buffer) return false;
      if (s.buffer->Name()) {
        glBindBuffer(GL_ARRAY_BUFFER, s.buffer->Name());
      } else {
        // A system-memory buffer: its bytes go up with the draw.
        glBindBuffer(GL_ARRAY_BUFFER, m_upVertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.buffer->Shadow().size()), s.buffer->Shadow().data(),
                     GL_STREAM_DRAW);
      }
      base = s.offset;
      stride = static_cast<GLsizei>(s.stride);
      if (instanced && (s.frequency & D3DSTREAMSOURCE_INSTANCEDATA)) {
        // The count is what remains of the word without its flags. With a count of 1 the attribute
        // moves on at each instance; a divisor of 0 means per vertex.
        divisors[static_cast<size_t>(location)] = s.frequency & kDspStreamFrequencyCount;
      }
    }
    const auto l = static_cast<GLuint>(location);
    const bool integerAsFloat = !a.normalized && a.type != GL_FLOAT;
    // GL ties the attribute to the buffer bound to GL_ARRAY_BUFFER at this moment, so the bind
    // above must come first. The last argument is a byte offset into that buffer, not an address.
    glVertexAttribPointer(l, a.size, a.type, a.normalized && !integerAsFloat ? GL_TRUE : GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + e.offset));
    enabled |= 1u << l;
  }
  // Compares with what the vertex array already has and changes only the differences. Disabling
  // matters too: an array left on from an earlier draw could read past the end of its old buffer.
  for (uint32_t l = 0; l < 16; ++l) {
    const uint32_t bit = 1u << l;
    if ((enabled & bit) && !(m_enabledAttributes & bit)) glEnableVertexAttribArray(l);
    if (!(enabled & bit) && (m_enabledAttributes & bit)) glDisableVertexAttribArray(l);
    if (divisors[l] != m_attributeDivisors[l]) {
      glVertexAttribDivisor(l, divisors[l]);
      m_attributeDivisors[l] = divisors[l];
    }
  }
  m_enabledAttributes = enabled;
  return true;
}

DspResult CGlDevice::Draw(EDspD3DPrimitiveType type, uint32_t primitiveCount, bool indexed, const void* indexData,
                          uint32_t indexSize, uint32_t first, int32_t baseVertex, const void* upData,
                          uint32_t upStride, uint32_t upVertexCount) {
  uint32_t count = 0;
  const GLenum mode = Primitive(type, primitiveCount, &count);
  if (!mode || primitiveCount == 0) return D3DERR_INVALIDCALL;
  // BindAttributes reads the declaration without a check, so it must be present from here on.
  if (!m_declaration) return D3DERR_INVALIDCALL;
  MakeCurrent();
  SGlProgram* program = CurrentProgram();
  // A program that does not build was logged; its draws are skipped.
  if (!program) return D3D_OK;
  glUseProgram(program->name);
  glBindVertexArray(m_vao);
  if (upData) {
    glBindBuffer(GL_ARRAY_BUFFER, m_upVertexBuffer);
    // New storage at each call lets the driver keep the old contents for draws still under way
    // instead of waiting for them.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(upVertexCount) * upStride, upData, GL_STREAM_DRAW);
  }
  // Direct3D 9 repeats only indexed draws from buffers, by the geometry
  // stream's count.
  const uint32_t instances = indexed && !upData && (m_streams[0].frequency & D3DSTREAMSOURCE_INDEXEDDATA)
                                 ? m_streams[0].frequency & kDspStreamFrequencyCount
                                 : 0;
  // Comes before the states are applied, so a refused draw leaves their dirty flags up for the
  // next one. A word with the indexed-data flag and a count of 12 gives 12 instances; without the
  // flag the result is 0 and the draw is not instanced.
  if (!BindAttributes(*program, static_cast<const uint8_t*>(upData), upStride, instances > 0)) {
    return D3DERR_INVALIDCALL;
  }
  BindTargets();
  ApplyRenderStates();
  ApplyTextures();
  UpdateDeviceBlock();
  UploadConstants();
  // The destructor runs on both returns below, so the closing mark follows the GL call on either
  // path.
  struct SAfterDraw {
    CGlDevice* device;
    ~SAfterDraw() {
      if (device->m_segmentTimes) device->MarkDraw(true);
    }
  } afterDraw{this};
  if (m_segmentTimes) {
    ++m_segmentTimes->draws;
    MarkDraw(false);
  }
  if (!indexed) {
    glDrawArrays(mode, static_cast<GLint>(first), static_cast<GLsizei>(count));
    return D3D_OK;
  }
  const GLenum indexType = indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
  // GL wants bytes: start index 6 is offset 12 with 16-bit indices and 24 with 32-bit ones.
  uintptr_t offset = static_cast<uintptr_t>(first) * indexSize;
  if (indexData) {
    // The index buffer binding belongs to the vertex array object, so it must be made after m_vao
    // is bound above.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_upIndexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(count) * indexSize, indexData, GL_STREAM_DRAW);
    // Inline indices are uploaded from their first one, so the draw starts at the front of the
    // buffer.
    offset = 0;
  } else if (m_indices->Name()) {
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indices->Name());
  } else {
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_upIndexBuffer);
    // The whole buffer goes up, not just the range drawn, so the offset worked out from the start
    // index still holds.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_indices->Shadow().size()),
                 m_indices->Shadow().data(), GL_STREAM_DRAW);
  }
  if (instances > 0) {
    glDrawElementsInstancedBaseVertex(mode, static_cast<GLsizei>(count), indexType,
                                      reinterpret_cast<const void*>(offset), static_cast<GLsizei>(instances),
                                      baseVertex);
  } else {
    // The base vertex is added to each index after it is read, so it may be negative as long as
    // the sums are not.
    glDrawElementsBaseVertex(mode, static_cast<GLsizei>(count), indexType, reinterpret_cast<const void*>(offset),
                             baseVertex);
  }
  return D3D_OK;
}

DspResult CGlDevice::DrawPrimitive(EDspD3DPrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) {
  return Draw(type, primitiveCount, false, nullptr, 0, startVertex, 0, nullptr, 0, 0);
}

// The vertex range the caller states is not used; GL reads what the indices point at.
DspResult CGlDevice::DrawIndexedPrimitive(EDspD3DPrimitiveType type, int32_t baseVertex, uint32_t, uint32_t,
                                          uint32_t startIndex, uint32_t primitiveCount) {
  // Checked here because the index size is read from the buffer in the next statement.
  if (!m_indices) return D3DERR_INVALIDCALL;
  return Draw(type, primitiveCount, true, nullptr, m_indices->Format() == D3DFMT_INDEX32 ? 4 : 2, startIndex,
              baseVertex, nullptr, 0, 0);
}

DspResult CGlDevice::DrawPrimitiveUP(EDspD3DPrimitiveType type, uint32_t primitiveCount, const void* data,
                                     uint32_t stride) {
  uint32_t count = 0;
  // Called for the vertex count alone, which decides how many bytes are copied from the caller: 4
  // triangles of a strip at 24 bytes a vertex are 6 vertices, 144 bytes.
  Primitive(type, primitiveCount, &count);
  if (!data || stride == 0) return D3DERR_INVALIDCALL;
  return Draw(type, primitiveCount, false, nullptr, 0, 0, 0, data, stride, count);
}

DspResult CGlDevice::DrawIndexedPrimitiveUP(EDspD3DPrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                            uint32_t primitiveCount, const void* indices, EDspD3DFormat indexFormat,
                                            const void* data, uint32_t stride) {
  // The index format is checked because it comes from the caller here and not from a buffer.
  if (!data || !indices || stride == 0 || (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32)) {
    return D3DERR_INVALIDCALL;
  }
  // Indices count from the start of data, not from minIndex, so the vertices below it are uploaded
  // too: minIndex 4 with 8 vertices sends 12. Otherwise the indices would have to be shifted.
  return Draw(type, primitiveCount, true, indices, indexFormat == D3DFMT_INDEX32 ? 4 : 2, 0, 0, data, stride,
              minIndex + vertexCount);
}
