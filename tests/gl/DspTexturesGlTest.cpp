// Textures through the texture manager and meshes through a view, drawn by the
// OpenGL device: image files sampled texel by texel, sRGB reads, and the
// first whole path from a mesh to the pixels.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "dsp/DspDrawParams.h"
#include "dsp/DspDynamicMesh.h"
#include "dsp/DspImage.h"
#include "dsp/DspMaterial.h"
#include "dsp/DspMesh.h"
#include "dsp/DspRenderState.h"
#include "dsp/DspTexture.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/dx9/DspBaseTexturesDX9.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "platform/display/DspPixelFormat.h"
#include "platform/display/IDspDirect3D9.h"
#include "platform/display/gl/GlDirect3D9.h"
#include "support/DspTestDisplay.h"
#include "support/DspTestImages.h"
#include "content/TempFolder.h"

namespace {

// Probes: a screen quad (positions in pixels through c0) sampling stage 0 at
// the explicit level c0.x of the pixel bank; CUBE reads face c1.x with the
// quad's coordinates as the face's s and t. ALPHA shows the alpha as grey.
constexpr const char* kProbeFamily = R"(
#ifdef MB_VERTEX
in vec4 in_POSITION0;
in vec2 in_TEXCOORD0;
void vs_main() {
  gl_Position = vec4(in_POSITION0.x * c[0].x + c[0].z, in_POSITION0.y * c[0].y + c[0].w, 0.5, 1.0);
  T0 = vec4(in_TEXCOORD0, 0.0, 1.0);
}
#endif
#ifdef MB_PIXEL
#ifdef CUBE
uniform samplerCube s0;
vec4 Sample() {
  float s = T0.x * 2.0 - 1.0, t = T0.y * 2.0 - 1.0;
  int face = int(c[1].x);
  vec3 d = face == 0 ? vec3(1.0, -t, -s) : face == 1 ? vec3(-1.0, -t, s) : face == 2 ? vec3(s, 1.0, t)
         : face == 3 ? vec3(s, -1.0, -t) : face == 4 ? vec3(s, -t, 1.0) : vec3(-s, -t, -1.0);
  return textureLod(s0, d, c[0].x);
}
#else
uniform sampler2D s0;
vec4 Sample() { return textureLod(s0, T0.xy, c[0].x); }
#endif
vec4 ps_main() {
#ifdef ALPHA
  return vec4(Sample().aaa, 1.0);
#else
  return vec4(Sample().rgb, 1.0);
#endif
}
#endif
)";

// Meshes through a view: world rows c0-c2, the view's projection columns
// c3-c6; the colour is the texture coordinate.
constexpr const char* kMeshFamily = R"(
#ifdef MB_VERTEX
in vec4 in_POSITION0;
in vec2 in_TEXCOORD0;
void vs_main() {
  vec4 p = vec4(in_POSITION0.xyz, 1.0);
  vec4 w = vec4(dot(c[0], p), dot(c[1], p), dot(c[2], p), 1.0);
  gl_Position = vec4(dot(c[3], w), dot(c[4], w), dot(c[5], w), dot(c[6], w));
  T0 = vec4(in_TEXCOORD0, 0.0, 1.0);
}
#endif
#ifdef MB_PIXEL
vec4 ps_main() { return vec4(T0.xy, 0.5, 1.0); }
#endif
)";

struct SProbeVertex {
  float x, y, z;
  float u, v;
};

constexpr SDspVertexElement9 kProbeElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
    kDspDeclEnd,
};

constexpr uint32_t kTarget = 64;

// A display on OpenGL in a frame, its texture manager and render state, and a
// working folder for the files.
struct SGlTextureFixture {
  CTestDisplay display{EDspDeviceKind::Gl, kTarget, kTarget};
  CTestTempFolder folder;
  CTestWorkingFolder cwd{folder.Path()};
  CDspBaseTexturesDX9* textures = nullptr;
  CDspRenderStateDX9* state = nullptr;
  IDspDevice9* device = nullptr;
  bool inFrame = false;

  bool Start() {
    if (!display.CreateDevice(kTarget, kTarget) || !display.Started()) return false;
    textures = CDspBaseTexturesDX9::Get();
    state = CDspRenderStateDX9::Get();
    device = display.Main().GetDevice();
    bool reset = false;
    inFrame = display.Main().BeginFrame(reset);
    return textures && state && device && inFrame;
  }
  ~SGlTextureFixture() {
    if (inFrame) display.Main().EndFrame();
  }
};

// The probe programs over a fixture's device.
class CProbe {
 public:
  CProbe(SGlTextureFixture& f, bool cube, bool alpha) : m_f(f) {
    std::vector<std::string> pixel;
    if (cube) pixel.push_back("CUBE");
    if (alpha) pixel.push_back("ALPHA");
    IDspDevice9* d = f.device;
    d->CreateVertexDeclaration(kProbeElements, &m_declaration);
    d->CreateVertexShader({"GlTestTextureProbe", EDspShaderStage::Vertex, {}, kProbeFamily}, &m_vs);
    d->CreatePixelShader({"GlTestTextureProbe", EDspShaderStage::Pixel, std::move(pixel), kProbeFamily}, &m_ps);
  }
  ~CProbe() {
    DspSafeRelease(m_declaration);
    DspSafeRelease(m_vs);
    DspSafeRelease(m_ps);
  }
  // Level `level` (face `face` of a cube) drawn texel for texel into the
  // top-left corner; the A8R8G8B8 texels read back (alpha 255, or the
  // texture's alpha as grey for the ALPHA probe).
  std::vector<uint32_t> Read(int32_t handle, uint32_t level, uint32_t face, uint32_t width, uint32_t height) {
    IDspDevice9* d = m_f.device;
    CDspRenderStateDX9& s = *m_f.state;
    const float screen[4] = {2.0f / kTarget, -2.0f / kTarget, -1.0f, 1.0f};
    const float select[8] = {static_cast<float>(level), 0, 0, 0, static_cast<float>(face), 0, 0, 0};
    s.SetVertexConstants(0, screen, 1);
    s.SetPixelConstants(0, select, 2);
    s.SetTexture(0, handle);
    s.SetFilter(0, 0x602, 0x602, 0x602);
    s.SetAddress(0, 0x502, 0x502, 0x502);
    s.SetCull(0x701);
    s.SetDepth(kDspCompareOff, false);
    s.Commit();
    d->SetVertexDeclaration(m_declaration);
    d->SetVertexShader(m_vs);
    d->SetPixelShader(m_ps);
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    const float x1 = static_cast<float>(width) - 0.5f, y1 = static_cast<float>(height) - 0.5f;
    const SProbeVertex v[6] = {{-0.5f, -0.5f, 0.5f, 0, 0}, {x1, -0.5f, 0.5f, 1, 0}, {-0.5f, y1, 0.5f, 0, 1},
                               {x1, -0.5f, 0.5f, 1, 0},    {x1, y1, 0.5f, 1, 1},    {-0.5f, y1, 0.5f, 0, 1}};
    d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(SProbeVertex));
    const CTestImage image = m_f.display.Capture();
    std::vector<uint32_t> out;
    for (uint32_t y = 0; y < height; ++y) {
      for (uint32_t x = 0; x < width; ++x) {
        const auto p = image.At(x, y);
        out.push_back(0xFF000000u | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]);
      }
    }
    return out;
  }

 private:
  SGlTextureFixture& m_f;
  IDspVertexDeclaration9* m_declaration = nullptr;
  IDspVertexShader9* m_vs = nullptr;
  IDspPixelShader9* m_ps = nullptr;
};

// Texels equal within `tolerance` per channel, on the channels compared:
// colour (alpha forced) or alpha (as grey).
::testing::AssertionResult TexelsMatch(const std::vector<uint32_t>& actual, const std::vector<uint32_t>& expected,
                                       bool alpha, int tolerance = 1) {
  if (actual.size() != expected.size()) {
    return ::testing::AssertionFailure() << actual.size() << " texels read, " << expected.size() << " expected";
  }
  for (size_t i = 0; i < actual.size(); ++i) {
    const uint32_t e = alpha ? (expected[i] >> 24) * 0x010101u : expected[i] & 0xFFFFFFu;
    for (int shift : {0, 8, 16}) {
      const int a = static_cast<int>((actual[i] >> shift) & 0xFF), b = static_cast<int>((e >> shift) & 0xFF);
      if (std::abs(a - b) > tolerance) {
        char text[64];
        std::snprintf(text, sizeof(text), "texel %zu: %06X for %06X", i, actual[i] & 0xFFFFFFu, e);
        return ::testing::AssertionFailure() << text;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The file's texels: the writer's for plain formats, the CPU decoder's for
// DXT (decoding the file as loaded).
std::vector<uint32_t> FileTexels(const STestDdsSpec& spec, const std::string& bytes, uint32_t face, uint32_t level) {
  if (!DspFormatIsCompressed(spec.format)) return TestExpectedLevel(spec, face, level);
  SDspImageData image;
  std::string error;
  if (!CDspImageCodecs::Instance().Load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image, error)) {
    return {};
  }
  std::vector<uint32_t> out;
  DspDecodeDxt(image.format, image.Surface(face, level).data(), DspMipExtent(image.width, level),
               DspMipExtent(image.height, level), out);
  return out;
}

STestDdsSpec Spec(EDspD3DFormat format, uint32_t width, uint32_t height, uint32_t levels, bool cube = false) {
  STestDdsSpec s;
  s.format = format;
  s.width = width;
  s.height = height;
  s.levels = levels;
  s.cube = cube;
  return s;
}

// Position and texture coordinate of a quad corner in world units.
struct SCorner {
  float x, y, u, v;
};
constexpr SCorner kQuad[6] = {{0, 32, 0, 0}, {32, 32, 1, 0}, {0, 0, 0, 1}, {32, 32, 1, 0}, {32, 0, 1, 1}, {0, 0, 0, 1}};

// Sets the mesh family's programs on draw; answers a fixed element mask.
class CGlProbeMaterial final : public CDspMaterial {
 public:
  CGlProbeMaterial(IDspDevice9* device, uint32_t mask) : m_device(device), m_mask(mask) {
    device->CreateVertexShader({"GlTestMesh", EDspShaderStage::Vertex, {}, kMeshFamily}, &m_vs);
    device->CreatePixelShader({"GlTestMesh", EDspShaderStage::Pixel, {}, kMeshFamily}, &m_ps);
  }
  ~CGlProbeMaterial() override {
    DspSafeRelease(m_vs);
    DspSafeRelease(m_ps);
  }
  uint32_t Render(CDspView*, const SDspDrawParams*, CDspMaterialDynamicData*, uint32_t) override {
    m_device->SetVertexShader(m_vs);
    m_device->SetPixelShader(m_ps);
    return m_mask;
  }
  uint32_t RenderToShadowmap(CDspView*, const SDspDrawParams*, CDspMaterialDynamicData*) override { return 0; }
  uint32_t RenderDepth(CDspView*, const SDspDrawParams*, CDspMaterialDynamicData*) override { return 0; }
  uint32_t RenderFlatshade(CDspView*, const SDspDrawParams*, CDspMaterialDynamicData*) override { return 0; }
  uint32_t RenderFlatshade2(CDspView*, const SDspDrawParams*, CDspMaterialDynamicData*) override { return 0; }
  uint32_t RenderNormals(CDspView*, const SDspDrawParams*, CDspMaterialDynamicData*) override { return 0; }
  uint16_t GetTypeId() const override { return 0; }

 private:
  IDspDevice9* m_device;
  uint32_t m_mask;
  IDspVertexShader9* m_vs = nullptr;
  IDspPixelShader9* m_ps = nullptr;
};

// The quad covers world x and y 0..32 of an orthographic view of -32..32:
// the top-right quarter of the target, u rising to the right and v downwards.
void ExpectQuadPixels(const CTestImage& image) {
  for (uint32_t y : {2u, 15u, 29u}) {
    for (uint32_t x : {34u, 47u, 61u}) {
      const float u = (static_cast<float>(x) + 0.5f - 32.0f) / 32.0f;
      const float v = (static_cast<float>(y) + 0.5f) / 32.0f;
      const auto channel = [](float f) { return static_cast<uint8_t>(std::lround(f * 255.0f)); };
      EXPECT_TRUE(PixelIs(image, x, y, {channel(u), channel(v), 128, 255}, 2)) << x << ", " << y;
    }
  }
  // Outside, the clear colour (the back buffer's alpha is undefined).
  for (auto [x, y] : {std::array<uint32_t, 2>{30, 2}, {34, 33}, {5, 40}, {61, 61}}) {
    const auto p = image.At(x, y);
    EXPECT_TRUE(p[0] == 0 && p[1] == 0 && p[2] == 0) << x << ", " << y;
  }
}

}  // namespace

TEST(DspTexturesGl, ImageFilesSampleAsTheirTexelsAtEveryLevelAndFace) {
  SGlTextureFixture f;
  const bool started = f.Start();
  MB2_SKIP_WITHOUT_GL(f.display);
  ASSERT_TRUE(started);
  struct Case {
    const char* name;
    STestDdsSpec spec;
  };
  const Case cases[] = {
      {"dxt1", Spec(D3DFMT_DXT1, 16, 16, 1)},
      {"dxt3", Spec(D3DFMT_DXT3, 16, 8, 1)},
      {"dxt5", Spec(D3DFMT_DXT5, 8, 16, 1)},
      {"argb", Spec(D3DFMT_A8R8G8B8, 16, 8, 1)},
      {"grey", Spec(D3DFMT_L8, 8, 8, 1)},
      {"cube", Spec(D3DFMT_A8R8G8B8, 8, 8, 2, true)},
      {"chain", Spec(D3DFMT_A8R8G8B8, 16, 16, 5)},
      {"dxtchain", Spec(D3DFMT_DXT5, 16, 16, 5)},
  };
  CProbe colour(f, false, false), alpha(f, false, true), cubeColour(f, true, false), cubeAlpha(f, true, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = TestWriteDds(c.spec);
    f.folder.WriteFile(std::string(c.name) + ".dds", bytes);
    const int32_t handle = f.textures->LoadTexture(c.name, 0, 0.0f);
    ASSERT_GE(handle, 0);
    // A single plain level gets its chain on the CPU.
    ASSERT_GE(f.textures->PeekTextureInfo(handle)->mipLevels, c.spec.levels);
    for (uint32_t face = 0; face < (c.spec.cube ? 6u : 1u); ++face) {
      for (uint32_t level = 0; level < c.spec.levels; ++level) {
        SCOPED_TRACE(testing::Message() << "face " << face << ", level " << level);
        const uint32_t w = DspMipExtent(c.spec.width, level), h = DspMipExtent(c.spec.height, level);
        const std::vector<uint32_t> expected = FileTexels(c.spec, bytes, face, level);
        CProbe& rgb = c.spec.cube ? cubeColour : colour;
        CProbe& a = c.spec.cube ? cubeAlpha : alpha;
        EXPECT_TRUE(TexelsMatch(rgb.Read(handle, level, face, w, h), expected, false));
        // llvmpipe interpolates DXT4/5 alpha up to 2 away from the exact sevenths.
        const int alphaTolerance = c.spec.format == D3DFMT_DXT5 ? 2 : 1;
        EXPECT_TRUE(TexelsMatch(a.Read(handle, level, face, w, h), expected, true, alphaTolerance));
      }
    }
    f.textures->ReleaseTexture(handle);
  }
}

TEST(DspTexturesGl, SrgbReadsDecodeWithTheFlagOrTheSamplerCodeOnly) {
  SGlTextureFixture f;
  const bool started = f.Start();
  MB2_SKIP_WITHOUT_GL(f.display);
  ASSERT_TRUE(started);
  STestDdsSpec grey = Spec(D3DFMT_A8R8G8B8, 4, 4, 1);
  grey.pixels = [](uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { return 0xFF808080u; };
  for (const char* name : {"plain", "flagged", "coded"}) f.folder.WriteFile(std::string(name) + ".dds", TestWriteDds(grey));
  const int32_t plain = f.textures->LoadTexture("plain", 0, 0.0f);
  const int32_t flagged = f.textures->LoadTexture("flagged", kDspTexSrgb, 0.0f);
  const int32_t coded = f.textures->LoadTexture("coded", 0, 0.0f);
  ASSERT_TRUE(plain >= 0 && flagged >= 0 && coded >= 0);
  f.textures->SetSamplerState(coded, kDspSamplerSrgb, 1);
  CProbe probe(f, false, false);
  struct Case {
    int32_t handle;
    uint32_t expected;
  };
  for (const Case& c : {Case{plain, 0x808080u}, Case{flagged, 0x373737u}, Case{coded, 0x373737u}, Case{plain, 0x808080u}}) {
    SCOPED_TRACE(c.handle);
    EXPECT_TRUE(TexelsMatch(probe.Read(c.handle, 0, 0, 4, 4), std::vector<uint32_t>(16, c.expected), false));
  }
}

TEST(DspMeshesGl, AStdMeshAndAStreamMeshQuadLandOnTheirPixelsThroughAView) {
  SGlTextureFixture f;
  const bool started = f.Start();
  MB2_SKIP_WITHOUT_GL(f.display);
  ASSERT_TRUE(started);
  CDspView* view = f.display.Main().CreateView("main", nullptr, 0);
  ASSERT_NE(view, nullptr);
  CGeoTransform camera;
  camera.translation = {0, 0, -10};
  view->SetOrthoCamera(camera, 32.0f, 32.0f);
  SDspDrawParams params;

  CDspStdMesh std(6, 0, false);
  CDspStdMesh::SVertex* vertices = nullptr;
  ASSERT_TRUE(std.LockVertices(vertices));
  for (int i = 0; i < 6; ++i) vertices[i] = {{kQuad[i].x, kQuad[i].y, 0}, {0, 0, -1}, {kQuad[i].u, kQuad[i].v}};
  std.UnlockVertices();
  CDspStreamMesh<SDspVertex_XYZ_Tex1> stream;
  for (const SCorner& c : kQuad) {
    SDspVertex_XYZ_Tex1 v;
    v.position[0] = c.x;
    v.position[1] = c.y;
    v.uv[0] = c.u;
    v.uv[1] = c.v;
    stream.vertices.Add(v);
  }
  struct Case {
    const char* name;
    CDspMesh* mesh;
    uint32_t mask;
  };
  for (const Case& c : {Case{"std", &std, 0x20801}, Case{"stream", &stream, SDspVertex_XYZ_Tex1::kFormat}}) {
    SCOPED_TRACE(c.name);
    CGlProbeMaterial material(f.device, c.mask);
    f.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    ASSERT_TRUE(view->BeginScene(kDspPassColor));
    view->SetWorldTransform(CGeoTransform());
    f.state->SetCull(0x701);
    f.state->SetDepth(kDspCompareOff, false);
    EXPECT_TRUE(c.mesh->Render(view, &params, &material, nullptr, 0));
    view->EndScene();
    ExpectQuadPixels(f.display.Capture());
  }
  view->Release();
}
