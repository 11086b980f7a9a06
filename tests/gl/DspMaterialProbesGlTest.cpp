// Probes of the material handlers on llvmpipe: a pixel of a drawn quad
// against the formula of its lighting, shadow, alpha test or blend (within 2
// of 255).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "dsp/DspBaseMain.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspMesh.h"
#include "dsp/DspRenderState.h"
#include "dsp/DspStdMaterialHandlers.h"
#include "dsp/DspStdMaterials.h"
#include "dsp/DspTexture.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "platform/display/DspPixelFormat.h"
#include "support/DspTestRenderScene.h"

// Named apart: the GL test files share one unity source.
namespace material_probes {

float SrgbEncode(float linear) {
  return linear <= 0.0031308f ? 12.92f * linear : 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
}

int Byte(float v) { return static_cast<int>(std::lround(255.0f * std::clamp(v, 0.0f, 1.0f))); }

// A texture of one colour (A8R8G8B8), `width` x 1 texels from `texels`.
std::unique_ptr<CDspStdTexture> Texture(std::initializer_list<uint32_t> texels) {
  auto texture = std::make_unique<CDspStdTexture>(static_cast<uint32_t>(texels.size()), 1, kDspPfA8R8G8B8, 0);
  SDspLockedRect locked;
  if (!texture->Lock(locked)) return texture;
  std::copy(texels.begin(), texels.end(), reinterpret_cast<uint32_t*>(locked.data));
  texture->Unlock();
  return texture;
}

// A square of half size `half` at depth z facing the camera, both windings so
// that the cull mode cannot hide it; texture coordinates 0-1 across.
std::unique_ptr<CDspStdMesh> Quad(float half, float z) {
  auto mesh = std::make_unique<CDspStdMesh>(4, 12, false);
  CDspStdMesh::SVertex* v = nullptr;
  if (!mesh->LockVertices(v)) return mesh;
  const float corners[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
  for (int i = 0; i < 4; ++i) {
    v[i] = {{corners[i][0] * half, corners[i][1] * half, z},
            {0, 0, -1},
            {(corners[i][0] + 1) * 0.5f, (1 - corners[i][1]) * 0.5f}};
  }
  mesh->UnlockVertices();
  uint16_t* indices = nullptr;
  if (!mesh->LockIndices16(indices)) return mesh;
  const uint16_t quad[12] = {0, 1, 2, 2, 1, 3, 0, 2, 1, 2, 3, 1};
  std::copy(std::begin(quad), std::end(quad), indices);
  mesh->UnlockIndices();
  return mesh;
}

// An orthographic camera at z = -10 looking along +z over [-1, 1] x [-1, 1].
void FullView(CTestRenderScene& scene) {
  CGeoTransform camera;
  camera.translation = {0, 0, -10};
  scene.SetOrthoCamera(camera, 1.0f);
}

void ExpectPixel(const CTestImage& image, uint32_t x, uint32_t y, const float expected[3], bool encode,
                 const std::string& log) {
  const auto pixel = image.At(x, y);
  for (int c = 0; c < 3; ++c) {
    const float e = encode ? SrgbEncode(expected[c]) : expected[c];
    EXPECT_NEAR(pixel[c], Byte(e), 2) << "channel " << c << " at " << x << ", " << y << "\n" << log;
  }
}

}  // namespace material_probes

// A small white quad at z = 1 through "Standard", lit by one directional and
// three point lights. On the model-2.0 path the programs light in linear
// space and write sRGB. Under a 0x104 limit the colour space is gamma and
// every colour constant is a square root, summed as such: the directional
// term is sqrt(L + above) - sqrt(above), and the model-1.1 programs of the
// x4 key light the first two point lights only (attenuation (1 - r^2/R^2)^2).
// The quad is small (about six pixels) so that its corners are lit as its centre.
TEST(DspMaterialProbes, StandardQuadOnTheLinearAndSquareRootPaths) {
  using material_probes::ExpectPixel;
  struct SLight {
    float colour[3], position[3];
  };
  const SLight lights[3] = {{{0.5f, 0, 0}, {0, 0, 0}}, {{0, 0.5f, 0}, {0, 0, -1}}, {{0, 0, 0.5f}, {1, 0, 0}}};
  const float light[3] = {0.3f, 0.2f, 0.1f};
  struct Case {
    uint32_t limit;
    uint16_t pixelModel;
    EDspColorSpace space;
  };
  for (const Case& c : {Case{0, 0x200, kDspColorSpaceLinear}, Case{0x104, 0x104, kDspColorSpaceGamma}}) {
    SCOPED_TRACE(c.limit);
    CTestRenderScene scene(EDspDeviceKind::Gl, 64, 64, c.limit);
    MB2_SKIP_WITHOUT_GL(scene);
    EXPECT_EQ(scene.Display().Main().GetPixelShaderVersion(), c.pixelModel);
    EXPECT_EQ(scene.Display().Main().GetColorSpace(), c.space);
    scene.SetCamera(CGeoTransform(), 2.0f);
    const float toLight[3] = {0, 0, -1}, ambient[3] = {0.1f, 0.1f, 0.1f};
    scene.SetDirectionalLight(toLight, light, ambient, ambient);
    SDspDrawParams& params = scene.Params();
    params.flag = 1;
    for (const SLight& l : lights) {
      SDspPointLight p;
      std::copy(std::begin(l.colour), std::end(l.colour), p.color);
      std::copy(std::begin(l.position), std::end(l.position), p.position);
      p.range = 2.0f;
      params.AddPointLight(p, 0.35f);
    }
    auto white = material_probes::Texture({0xFFFFFFFFu});
    CDspStdMaterial material(white.get(), false);
    auto quad = material_probes::Quad(0.05f, 1.0f);
    const float black[3] = {0, 0, 0};
    const CTestImage image = scene.Draw(*quad, material, CGeoTransform(), black);

    // The lights' colours as the draw holds them (linear).
    const SDspPointLightRecord* p = params.pointLights;
    float expected[3];
    if (c.limit == 0) {
      // The first light one unit off, 1 / R^2 = 0.25: (1 - 0.25) / (1 + 31 x 0.25);
      // the second at its range; the third at sqrt(2) under 45 degrees.
      const float a1 = 0.75f / 8.75f, a3 = 0.5f / 16.5f * std::sqrt(0.5f);
      for (int i = 0; i < 3; ++i) expected[i] = 0.1f + light[i] + a1 * p[0].color[i] + a3 * p[2].color[i];
    } else {
      const float r = std::sqrt(0.1f);
      for (int i = 0; i < 3; ++i) {
        expected[i] = r + (std::sqrt(light[i] + 0.1f) - r) + 0.5625f * std::sqrt(p[0].color[i]);
      }
    }
    ExpectPixel(image, 32, 32, expected, c.limit == 0, scene.Display().LogText());
  }
}

// "Standard" with alpha test: GREATEREQUAL 0.5 on the texture's alpha (the
// model-2.0 alpha through the view's alpha-output pair). The reference
// reaches the device as a byte, trunc(0.5 x 255) = 127, so 126 / 255 is cut
// and 127 / 255 drawn.
TEST(DspMaterialProbes, AlphaTestAtOneHalf) {
  CTestRenderScene scene(EDspDeviceKind::Gl, 16, 16);
  MB2_SKIP_WITHOUT_GL(scene);
  material_probes::FullView(scene);
  auto quad = material_probes::Quad(2.0f, 1.0f);
  const float black[3] = {0, 0, 0};
  for (const auto& [texel, drawn] : {std::pair{0x7EFFFFFFu, false}, std::pair{0x7FFFFFFFu, true}}) {
    SCOPED_TRACE(texel >> 24);
    auto texture = material_probes::Texture({texel});
    CDspStdMaterial material(texture.get(), true);
    const CTestImage image = scene.Draw(*quad, material, CGeoTransform(), black);
    // Ambient 0.2 and the directional light of the scene's default, at least.
    if (drawn) {
      EXPECT_GT(image.At(8, 8)[0], 100) << scene.Display().LogText();
    } else {
      EXPECT_TRUE(AllPixelsAre(image, {0, 0, 0, 255}));
    }
  }
}

namespace material_probes {

// Draws through the shadow-map pass alone.
class CShadowPassMaterial final : public CDspMaterial {
 public:
  explicit CShadowPassMaterial(const SDspShadowCamera& camera) : CDspMaterial(kPriorityOpaque), m_camera(camera) {}
  uint32_t Render(CDspView*, const SDspDrawParams* params, CDspMaterialDynamicData*, uint32_t) override {
    return params ? CDspStdRenderToShadowmapMaterialHandler::Instance()->Render(nullptr, m_camera, *params, 0.5f) : 0;
  }
  uint16_t GetTypeId() const override { return 0; }

 private:
  SDspShadowCamera m_camera;
};

}  // namespace material_probes

// The shadow-map pass writes the depth along the light's plane (plus its
// bias) as the colour, into the back buffer and into a map through a view of
// its own; a receiver through "Standard" with the 1 x 1 shadow program loses
// its directional term where the map holds the nearer caster.
TEST(DspMaterialProbes, ShadowMapDepthAndReceiver) {
  using material_probes::ExpectPixel;
  CTestRenderScene scene(EDspDeviceKind::Gl, 64, 64);
  MB2_SKIP_WITHOUT_GL(scene);
  material_probes::FullView(scene);
  const float black[3] = {0, 0, 0};
  auto quad = material_probes::Quad(2.0f, 1.0f);
  // The quad at z = 1; the light's plane puts it at depth z.
  for (const auto& [z, bias] : {std::pair{0.25f, 0.0f}, std::pair{0.5f, 0.125f}}) {
    SCOPED_TRACE(z);
    SDspShadowCamera camera;
    camera.depthPlane[3] = z - 1.0f;
    camera.depthBias[0] = bias;
    material_probes::CShadowPassMaterial pass(camera);
    const float depth[3] = {z + bias, z + bias, z + bias};
    ExpectPixel(scene.Draw(*quad, pass, CGeoTransform(), black), 32, 32, depth, false, scene.Display().LogText());
  }

  // The caster covers the left half of the light's view at depth 0.25; the
  // map starts cleared to 1 (nothing). The map's texels follow the view's x.
  CDspStdTexture map(64, 64, kDspPfA8R8G8B8, kDspTexRenderTarget);
  CDspView* light = scene.Display().Main().CreateView("light", &map, 0);
  ASSERT_NE(light, nullptr);
  SDspShadowCamera camera;
  camera.depthPlane[3] = 0.25f - 1.0f;
  material_probes::CShadowPassMaterial pass(camera);
  auto caster = material_probes::Quad(1.0f, 1.0f);
  CGeoTransform left;
  left.translation = {-1.0f, 0, 0};
  const float white[3] = {1, 1, 1};
  scene.Draw(*caster, pass, left, white, nullptr, light);
  light->Release();

  SDspSettings settings = scene.Display().Main().GetEnabledSettings();
  settings.features |= 0xC;
  settings.shadowFilterMode = 0;
  ASSERT_TRUE(scene.Display().Main().ApplySettings(settings));
  // The receiver lies at 0.5 in the light's depth, its x and y where the
  // light's view had them.
  auto whiteTexture = material_probes::Texture({0xFFFFFFFFu});
  SDspDrawParams& params = scene.Params();
  params.shadowMap = &map;
  const float rows[4][4] = {{0.5f, 0, 0, 0.5f}, {0, -0.5f, 0, 0.5f}, {0, 0, 0, 0.5f}, {0, 0, 0, 1}};
  std::copy(&rows[0][0], &rows[0][0] + 16, &params.shadowMatrix[0][0]);
  const float toLight[3] = {0, 0, -1}, colour[3] = {0.5f, 0.5f, 0.5f}, ambient[3] = {0.1f, 0.1f, 0.1f};
  scene.SetDirectionalLight(toLight, colour, ambient, ambient);
  CDspStdMaterial receiver(whiteTexture.get(), false);
  const CTestImage image = scene.Draw(*quad, receiver, CGeoTransform(), black);
  const float shadowed[3] = {0.1f, 0.1f, 0.1f}, lit[3] = {0.6f, 0.6f, 0.6f};
  ExpectPixel(image, 16, 32, shadowed, true, scene.Display().LogText());
  ExpectPixel(image, 48, 32, lit, true, scene.Display().LogText());
  params.shadowMap = nullptr;
}

namespace material_probes {

using Colour = std::array<float, 4>;

// The textured pixel programs of display modes 0-6 (mode 1 by the blend code).
Colour Program(uint32_t mode, uint32_t blend, const Colour& tex, const Colour& v, const Colour& t, const Colour& d) {
  Colour out{}, p{};
  for (int i = 0; i < 4; ++i) p[i] = tex[i] * v[i];
  auto modulate = [&](const Colour& s) {
    Colour r{};
    for (int i = 0; i < 4; ++i) r[i] = s[i] * t[i] + d[i];
    return r;
  };
  switch (mode) {
    case 0: return modulate(p);
    case 1:
      if (blend == 780) {
        out = modulate(p);
        for (int i = 0; i < 3; ++i) out[i] *= out[3];
        return out;
      }
      if (blend == 776) {
        out = modulate(p);
        for (float& x : out) x *= p[3];
        return out;
      }
      if (blend == 782) break;
      for (int i = 0; i < 3; ++i) p[i] *= p[3];
      return modulate(p);
    case 3:
    case 4:
      for (int i = 0; i < 4; ++i) out[i] = (mode == 3 ? tex[2] : tex[3]) * v[i];
      return modulate(out);
    case 5: {
      const float a = tex[2] + (tex[3] - tex[2]) * v[3];
      for (int i = 0; i < 4; ++i) out[i] = a * v[i];
      return modulate(out);
    }
    case 6: return tex;
    default: break;
  }
  // Mode 2 and mode 1 under 782: inverse premultiplied.
  out = modulate(p);
  for (float& x : out) x = x * p[3] + (1 - p[3]);
  return out;
}

// A blend factor by its code: zero, one, source colour, its inverse, source
// alpha, its inverse, destination colour, its inverse, destination alpha,
// its inverse, the blend factor, its inverse.
float Factor(uint32_t code, int channel, const Colour& source, const Colour& destination, const float* factor) {
  switch (code & 0xFF) {
    case 1: return 0;
    case 2: return 1;
    case 3: return source[channel];
    case 4: return 1 - source[channel];
    case 5: return source[3];
    case 6: return 1 - source[3];
    case 7: return destination[channel];
    case 8: return 1 - destination[channel];
    case 9: return destination[3];
    case 10: return 1 - destination[3];
    case 11: return factor[channel];
    case 12: return 1 - factor[channel];
    default: ADD_FAILURE() << "blend factor " << code; return 0;
  }
}

Colour Blend(const CDspRenderState& s, Colour source, const Colour& destination) {
  for (float& x : source) x = std::clamp(x, 0.0f, 1.0f);
  if (s.blendOperation == kDspBlendOpOff) return source;
  Colour out{};
  for (int i = 0; i < 3; ++i) {
    const float a = source[i] * Factor(s.sourceFactor, i, source, destination, s.blendFactorColor);
    const float b = destination[i] * Factor(s.destinationFactor, i, source, destination, s.blendFactorColor);
    switch (s.blendOperation) {
      case kDspBlendOpAdd: out[i] = a + b; break;
      case kDspBlendOpSubtract: out[i] = a - b; break;
      case kDspBlendOpRevSubtract: out[i] = b - a; break;
      case kDspBlendOpMin: out[i] = std::min(source[i], destination[i]); break;
      case kDspBlendOpMax: out[i] = std::max(source[i], destination[i]); break;
      default: ADD_FAILURE() << "blend operation " << s.blendOperation; break;
    }
  }
  return out;
}

}  // namespace material_probes

// A full-view quad through "Textured" in display modes 0-6 under each blend
// code the blend set-up handles, over a coloured background: the pixel
// against the mode's program and the blend state the draw left (its tint,
// add colour and factors), the vertex colour the material's colour 1.
TEST(DspMaterialProbes, TexturedModesUnderTheBlendCodes) {
  using material_probes::Colour;
  CTestRenderScene scene(EDspDeviceKind::Gl, 16, 16);
  MB2_SKIP_WITHOUT_GL(scene);
  material_probes::FullView(scene);
  // Colour (0.8, 0.4, 0.2), alpha 0.6.
  auto texture = material_probes::Texture({0x99CC6633u});
  const Colour tex = {0xCC / 255.0f, 0x66 / 255.0f, 0x33 / 255.0f, 0x99 / 255.0f};
  auto quad = material_probes::Quad(2.0f, 1.0f);
  SDspDrawParams& params = scene.Params();
  const float tint[4] = {0.9f, 0.8f, 0.7f, 1.0f}, second[4] = {0.1f, 0.05f, 0.0f, 0.0f};
  std::copy(std::begin(tint), std::end(tint), params.tint);
  std::copy(std::begin(second), std::end(second), params.secondColor);
  params.opacity = 0.7f;
  const float background[3] = {0.3f, 0.4f, 0.5f};
  // The background as the target holds it.
  CDspTexturedMaterial none(texture.get());
  params.opacity = 0.0f;
  const auto held = scene.Draw(*quad, none, CGeoTransform(), background).At(8, 8);
  params.opacity = 0.7f;
  const Colour destination = {held[0] / 255.0f, held[1] / 255.0f, held[2] / 255.0f, 1.0f};

  for (uint32_t mode = 0; mode <= 6; ++mode) {
    for (uint32_t blend : {770u, 771u, 773u, 774u, 776u, 780u, 782u, 783u}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << ", blend " << blend);
      CDspTexturedMaterial material(texture.get());
      material.block.useVertexColor = 0;
      material.block.color1[0] = 0.9f;
      material.block.factor = 0.8f;
      material.block.displayMode = mode;
      material.block.blend = blend;
      CDspRenderState state;
      const CTestImage image = scene.Draw(*quad, material, CGeoTransform(), background, &state);
      Colour t, d, v;
      std::copy(state.pixelConstants[2], state.pixelConstants[2] + 4, t.begin());
      std::copy(state.pixelConstants[3], state.pixelConstants[3] + 4, d.begin());
      std::copy(state.vertexConstants[10], state.vertexConstants[10] + 4, v.begin());
      const Colour expected =
          material_probes::Blend(state, material_probes::Program(mode, blend, tex, v, t, d), destination);
      const auto pixel = image.At(8, 8);
      for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(pixel[c], material_probes::Byte(expected[c]), 2) << "channel " << c;
      }
    }
  }
}
