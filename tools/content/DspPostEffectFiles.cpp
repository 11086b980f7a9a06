/*
 * Builds a set of full-screen post effects in memory and writes them as XML files for tests.
 * Screen assembles one effect from its parameters and a pixel program, adding the shared vertex
 * program and fixed render states. TestStandardPostEffects lists the effects by path,
 * TestWritePostEffect turns one into text, and TestStagePostEffects puts the texts below a folder.
 * Stage and register numbers tie the parameter lists to the s and c[] names in the GLSL, so the
 * two have to change together.
 */
#include "content/DspPostEffectFiles.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// Works in one pass over the input, so the ampersands it inserts are not escaped again: a<b&c
// becomes a&lt;b&amp;c. Apostrophes can stay as they are because attribute values are written in
// double quotes.
std::string PostEffectEscape(const std::string& text) {
  std::string out;
  for (char ch : text) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += ch;
    }
  }
  return out;
}

// Only attribute values are escaped. Element names and keys go in as given and have to be valid
// XML names already.
void PostEffectElement(std::string& out, const char* indent, const STestPostEffectElement& e) {
  out += indent;
  out += "<" + e.name;
  for (const auto& [key, value] : e.attributes) out += " " + key + "=\"" + PostEffectEscape(value) + "\"";
  out += "/>\n";
}

// Programs go in as CDATA: GLSL has '<' and '&' but never the end marker.
void PostEffectProgram(std::string& out, const char* element, const std::string& source) {
  out += std::string("      <") + element + "><![CDATA[" + source + "]]></" + element + ">\n";
}

// Screen quads arrive pre-transformed (pixel positions with Direct3D's
// centres on integers); the clip position follows the viewport's size.
constexpr const char* kQuadVertexProgram = R"(in vec4 in_POSITIONT0;
in vec4 in_COLOR0;
in vec4 in_TEXCOORD0;
void vs_main() {
  gl_Position = vec4(in_POSITIONT0.x * 2.0 * mbScreen.x - 1.0, 1.0 - in_POSITIONT0.y * 2.0 * mbScreen.y, 0.0, 1.0);
  C0 = in_COLOR0;
  T0 = in_TEXCOORD0;
}
)";

// Returns the texel unchanged, alpha included; T0 is the texture coordinate the vertex program
// passes on.
constexpr const char* kCopyProgram = R"(uniform sampler2D s0;
vec4 ps_main() { return texture(s0, T0.xy); }
)";

// A 4 x 4 box: four bilinear taps one texel off the centre.
constexpr const char* kDownProgram = R"(uniform sampler2D s0;
vec4 ps_main() {
  vec2 t = 1.0 / vec2(textureSize(s0, 0));
  return 0.25 * (texture(s0, T0.xy + vec2(-t.x, -t.y)) + texture(s0, T0.xy + vec2(t.x, -t.y)) +
                 texture(s0, T0.xy + vec2(-t.x, t.y)) + texture(s0, T0.xy + vec2(t.x, t.y)));
}
)";

// A 3 x 3 tent: four bilinear taps half a texel off the centre.
constexpr const char* kUpProgram = R"(uniform sampler2D s0;
vec4 ps_main() {
  vec2 t = 0.5 / vec2(textureSize(s0, 0));
  return 0.25 * (texture(s0, T0.xy + vec2(-t.x, -t.y)) + texture(s0, T0.xy + vec2(t.x, -t.y)) +
                 texture(s0, T0.xy + vec2(-t.x, t.y)) + texture(s0, T0.xy + vec2(t.x, t.y)));
}
)";

// Nine binomial taps (1 8 28 56 70 56 28 8 1) / 256, "pixelWidth" apart.
std::string BlurProgram(const char* direction) {
  // The direction is GLSL source pasted in as the step between taps, so it has to be a vec2
  // expression. The centre tap counts once and the other weights twice, 70 + 2 * (56 + 28 + 8 + 1)
  // = 256, so the division leaves an even area at its own brightness.
  return std::string(R"(uniform sampler2D s0;
const float kWeights[5] = float[5](70.0, 56.0, 28.0, 8.0, 1.0);
vec4 ps_main() {
  vec2 step = )") + direction + R"(;
  vec4 sum = kWeights[0] * texture(s0, T0.xy);
  for (int i = 1; i < 5; ++i) {
    sum += kWeights[i] * (texture(s0, T0.xy + float(i) * step) + texture(s0, T0.xy - float(i) * step));
  }
  return sum / 256.0;
}
)";
}

// The sharp picture where the depth meets the focal distance, the blurred one
// away from it. Depths are linear over the depth pass's range: 650 in a
// dialogue (g_depthtex), 1000 in a cut scene (g_depthtex1).
constexpr const char* kDofCombineProgram = R"(uniform sampler2D s0;
uniform sampler2D s1;
uniform sampler2D s2;
uniform sampler2D s3;
vec4 ps_main() {
  bool cutScene = c[3].x != 0.0;
  float depth = cutScene ? texture(s3, T0.xy).r * c[8].x : texture(s2, T0.xy).r * c[7].x;
  float focal = cutScene ? c[6].x : (c[2].x != 0.0 ? c[4].x : c[5].x);
  float blur = clamp(abs(depth - focal) / c[9].x, 0.0, 1.0);
  return mix(texture(s0, T0.xy), texture(s1, T0.xy), blur);
}
)";

// The three weights add up to 1, so white stays white, and pure green becomes a grey of 0.587.
// Alpha passes through.
constexpr const char* kBlackWhiteProgram = R"(uniform sampler2D s0;
vec4 ps_main() {
  vec4 colour = texture(s0, T0.xy);
  float grey = dot(colour.rgb, vec3(0.299, 0.587, 0.114));
  return vec4(grey, grey, grey, colour.a);
}
)";

// Sobel over the normals: white where they turn.
constexpr const char* kEdgeProgram = R"(uniform sampler2D s0;
vec4 ps_main() {
  vec2 t = 1.0 / vec2(textureSize(s0, 0));
  vec3 n[9];
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) n[y * 3 + x] = texture(s0, T0.xy + vec2(float(x - 1), float(y - 1)) * t).rgb;
  vec3 gx = (n[2] + 2.0 * n[5] + n[8]) - (n[0] + 2.0 * n[3] + n[6]);
  vec3 gy = (n[6] + 2.0 * n[7] + n[8]) - (n[0] + 2.0 * n[1] + n[2]);
  float edge = clamp(length(gx) + length(gy), 0.0, 1.0);
  return vec4(edge, edge, edge, 1.0);
}
)";

// The blurred edges as a warm outline over the picture, fading with depth.
constexpr const char* kEdgeCombineProgram = R"(uniform sampler2D s0;
uniform sampler2D s1;
uniform sampler2D s2;
vec4 ps_main() {
  vec4 original = texture(s1, T0.xy);
  float edge = clamp(2.0 * texture(s2, T0.xy).r, 0.0, 1.0) * (1.0 - texture(s0, T0.xy).r);
  return vec4(mix(original.rgb, vec3(1.0, 0.85, 0.4), edge), original.a);
}
)";

// The order of the attributes matters: Screen takes the stage from the second one.
STestPostEffectElement Texture(const char* name, int stage) {
  return {"Texture", {{"Name", name}, {"Stage", std::to_string(stage)}}};
}
// The kind becomes the element's name, and the register is the index under which the programs read
// the value: register 2 is c[2].
STestPostEffectElement Value(const char* kind, const char* name, int reg, const char* value = "0") {
  return {kind, {{"Name", name}, {"Register", std::to_string(reg)}, {"Value", value}}};
}

// A full-screen pass: no blending, no depth, no culling; each stage clamped,
// filtered as given.
STestPostEffect Screen(const char* technique, std::vector<STestPostEffectElement> parameters, std::string program,
                       const char* filter = "0x603") {
  STestPostEffectPass pass;
  pass.name = "P0";
  pass.states = {{"Blend", {{"Mode", "770"}}},
                 {"Depth", {{"Compare", "0x401"}, {"Write", "0"}}},
                 {"Cull", {{"Mode", "0x701"}}},
                 {"AlphaTest", {{"Compare", "0x401"}, {"Reference", "0"}}},
                 {"ColorWrite", {{"Mask", "0x90F"}}},
                 {"SrgbWrite", {{"Value", "0x801"}}}};
  // Each texture gets a sampler state for its own stage; other parameters have no stage and are
  // skipped. The default filter gives "0x603 0x603 0x601".
  for (const STestPostEffectElement& p : parameters) {
    if (p.name != "Texture") continue;
    pass.states.push_back({"Sampler",
                           {{"Stage", p.attributes[1].second},
                            {"Filter", std::string(filter) + " " + filter + " 0x601"},
                            {"Address", "0x502 0x502 0x502"}}});
  }
  pass.vertexProgram = kQuadVertexProgram;
  pass.pixelProgram = std::move(program);
  // The parameters are moved out only here, after the loop above has read them.
  return {std::move(parameters), {{technique, {pass}}}};
}

}  // namespace

// Parameters come first, then each technique with its passes, and within a pass the states before
// the two programs. Everything keeps the order of its vector, so equal effects give equal text,
// which the comparison when staging relies on.
std::string TestWritePostEffect(const STestPostEffect& effect) {
  std::string out = "<?xml version=\"1.0\"?>\n<PostEffect>\n";
  for (const STestPostEffectElement& p : effect.parameters) PostEffectElement(out, "  ", p);
  for (const STestPostEffectTechnique& t : effect.techniques) {
    out += "  <Technique Name=\"" + PostEffectEscape(t.name) + "\">\n";
    for (const STestPostEffectPass& p : t.passes) {
      out += "    <Pass Name=\"" + PostEffectEscape(p.name) + "\">\n";
      for (const STestPostEffectElement& s : p.states) PostEffectElement(out, "      ", s);
      PostEffectProgram(out, "VertexProgram", p.vertexProgram);
      PostEffectProgram(out, "PixelProgram", p.pixelProgram);
      out += "    </Pass>\n";
    }
    out += "  </Technique>\n";
  }
  return out + "</PostEffect>\n";
}

std::vector<std::pair<std::string, STestPostEffect>> TestStandardPostEffects() {
  std::vector<std::pair<std::string, STestPostEffect>> files;
  // The plain picture pass copies texel for texel: point sampling.
  files.emplace_back("shader/dof.fx", Screen("RenderNoLight1",
                                             {Texture("g_texture", 0), Texture("g_depthtex", 1),
                                              Value("Float", "gTime", 2)},
                                             kCopyProgram, "0x602"));
  // This effect and the next keep the default filter, as their programs count on bilinear taps:
  // each of the four taps here averages 2 x 2 texels to cover the 4 x 4 box, where point sampling
  // would read just 4 of the 16.
  files.emplace_back("shader/DownFilter.fx", Screen("DownSample", {Texture("g_texture", 0)}, kDownProgram));
  files.emplace_back("shader/UpFilter.fx", Screen("UpSample", {Texture("g_UPtexture", 0)}, kUpProgram));
  // The horizontal and vertical blurs differ only in the axis of the step. Run one after the
  // other, two passes of 9 taps give the result of a 9 x 9 kernel with 81.
  files.emplace_back("shader/HBlur.fx", Screen("HorzTech", {Texture("g_Horztexture", 0), Value("Float", "pixelWidth", 2)},
                                               BlurProgram("vec2(c[2].x, 0.0)")));
  files.emplace_back("shader/VBlur.fx", Screen("VertTech", {Texture("g_Verttexture", 0), Value("Float", "pixelWidth", 2)},
                                               BlurProgram("vec2(0.0, c[2].x)")));
  // The registers match the c[] indices in the program. CS_flag picks the cut scene's depth, range
  // and focal distance; otherwise flag picks Avatar_FocalDist over NPC_FocalDist. With a depth
  // sample of 0.5 in a dialogue the depth is 325, and a focal distance of 250 gives |325 - 250| /
  // 150 = 0.5, an even mix of sharp and blurred. FocusSpread is a divisor and has to stay above
  // zero.
  files.emplace_back("shader/DOFCombine.fx",
                     Screen("DOFtech",
                            {Texture("g_Original", 0), Texture("g_DSblurred", 1), Texture("g_depthtex", 2),
                             Texture("g_depthtex1", 3), Value("Bool", "flag", 2), Value("Bool", "CS_flag", 3),
                             Value("Float", "Avatar_FocalDist", 4), Value("Float", "NPC_FocalDist", 5),
                             Value("Float", "CutScene_fd", 6), Value("Float", "DialogueDepthRange", 7, "650"),
                             Value("Float", "CutSceneDepthRange", 8, "1000"), Value("Float", "FocusSpread", 9, "150")},
                            kDofCombineProgram));
  files.emplace_back("shader/BW.fx", Screen("RenderBlackWhite", {Texture("g_DSblurred", 0)}, kBlackWhiteProgram));
  // Where all nine normals are equal both gradients cancel out and the result is black.
  files.emplace_back("shader/EdgeDetect.fx", Screen("EdgeTech", {Texture("g_normaltex", 0)}, kEdgeProgram));
  // The stages follow the program's samplers: depth in s0, picture in s1, blurred edges in s2. A
  // blurred edge of 0.5 doubles to full strength, and a depth of 0.25 then leaves 0.75 of the
  // outline colour.
  files.emplace_back("shader/EdgeDetectCombine.fx",
                     Screen("EdgeTechCombine",
                            {Texture("g_DepthAll", 0), Texture("g_Original", 1), Texture("g_DSblurred", 2)},
                            kEdgeCombineProgram));
  return files;
}

std::vector<std::pair<std::string, std::string>> TestStandardPostEffectFiles() {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& [path, effect] : TestStandardPostEffects()) files.emplace_back(path, TestWritePostEffect(effect));
  return files;
}

void TestStagePostEffects(const std::string& folder) {
  for (const auto& [path, text] : TestStandardPostEffectFiles()) {
    const std::filesystem::path target = std::filesystem::path(folder) / path;
    {
      // A file that already holds this text is left untouched. One that is missing or differs
      // falls through and is written; the block closes the reader before that.
      std::ifstream in(target, std::ios::binary);
      std::ostringstream held;
      if (in) held << in.rdbuf();
      if (in && held.str() == text) continue;
    }
    std::filesystem::create_directories(target.parent_path());
    // The text goes to a neighbouring file first, so a reader of the target does not meet a
    // half-written one. The process id keeps test processes that stage the same folder at once
    // from sharing that file.
    const std::filesystem::path aside = target.string() + "." + std::to_string(::getpid()) + ".tmp";
    {
      std::ofstream out(aside, std::ios::binary | std::ios::trunc);
      out << text;
      if (!out) throw std::runtime_error("cannot write " + aside.string());
    }
    // The block above has closed the stream by now, so its buffered text is flushed before the
    // rename. Both names lie in one folder, and an existing target is replaced.
    std::filesystem::rename(aside, target);
  }
}
