#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "dsp/DspDrawParams.h"
#include "dsp/DspStdMaterialHandlers.h"
#include "dsp/DspStdMaterials.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "platform/display/DspRecordDevice.h"
#include "support/DspTestRecordDisplay.h"

namespace {

// A frame with one back-buffer view on a device of the given models.
struct SHandlerFixture {
  CTestRecordDisplay display;
  CDspView* view = nullptr;
  CDspRenderStateDX9* state = nullptr;
  SDspDrawParams params;
  explicit SHandlerFixture(uint32_t vertexModel = 0x200, uint32_t pixelModel = 0x200) {
    display.Recorder().SetShaderVersions(vertexModel, pixelModel);
    display.RestartDisplay();
    EXPECT_TRUE(display.CreateDevice(800, 600));
    bool reset = false;
    display.Main().BeginFrame(reset);
    view = display.Main().CreateView("main", nullptr, 0);
    view->BeginScene(kDspPassColor);
    state = CDspRenderStateDX9::Get();
    params.opacity = 1.0f;
    params.scales[2] = 1.0f;
  }
  ~SHandlerFixture() {
    view->EndScene();
    display.Main().EndFrame();
  }
  bool VertexDefined(const std::string& define) const {
    const auto& p = display.Device()->GetState().vertexProgram;
    return p && std::find(p->defines.begin(), p->defines.end(), define) != p->defines.end();
  }
  // The family and the defines that tell the class within it.
  std::string PixelFamily() const {
    const auto& p = display.Device()->GetState().pixelProgram;
    if (!p) return "";
    std::string name = p->family;
    for (const std::string& d : p->defines) {
      if (d.rfind("MB_MODEL", 0) != 0 && d.rfind("REG_", 0) != 0) name += " " + d;
    }
    return name;
  }
  void EnableShadows(int32_t filter) {
    SDspSettings s = display.Main().GetEnabledSettings();
    s.features |= 0xC;
    s.shadowFilterMode = filter;
    EXPECT_TRUE(display.Main().ApplySettings(s));
  }
};

void AddLights(SDspDrawParams& p, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) p.AddPointLight(SDspPointLight{}, 0.35f);
}

}  // namespace

TEST(DspStdMaterialHandler, StandardBlendsByOpacityAndCobwebByTint) {
  SHandlerFixture f;
  SDspStdMaterialBlock block;
  auto* standard = CDspStdMaterialHandler::Instance();
  struct Case {
    float o;
    uint32_t source, destination;
    bool depthWrite;
  };
  for (const Case& c : {Case{0.4f, 0x30B, 0x30C, false}, Case{0.6f, 0x30B, 0x30C, true}, Case{1.0f, 0x101, 0x102, true}}) {
    SCOPED_TRACE(c.o);
    f.params.opacity = c.o;
    EXPECT_EQ(standard->Render(f.view, block, f.params), 0x6E020813u);
    EXPECT_EQ(f.state->sourceFactor, c.source);
    EXPECT_EQ(f.state->destinationFactor, c.destination);
    EXPECT_EQ(f.state->depthWrite != 0, c.depthWrite);
    if (c.o < 1) {
      EXPECT_EQ(f.state->blendFactorColor[0], c.o);
    }
    EXPECT_EQ(f.state->alphaComparison, 0x401u);
  }
  f.params.opacity = 0.0f;
  EXPECT_EQ(standard->Render(f.view, block, f.params), 0u);

  block.cobweb = 1;
  block.alphaTest = 1;
  f.params.opacity = 0.4f;
  f.params.tint[3] = 0.5f;
  EXPECT_EQ(standard->Render(f.view, block, f.params), 0x6E020813u);
  EXPECT_EQ(f.state->blendOperation, 0x203u);
  EXPECT_EQ(f.state->sourceFactor, 0x10Bu);
  EXPECT_EQ(f.state->destinationFactor, 0x106u);
  EXPECT_EQ(f.state->blendFactorColor[3], 0.0f);
  EXPECT_EQ(f.state->depthWrite, 0u);
  EXPECT_FLOAT_EQ(f.state->pixelConstants[2][3], 0.2f);
  EXPECT_EQ(f.state->alphaComparison, 0x407u);
  EXPECT_EQ(f.state->alphaReference, 0.5f);
  EXPECT_EQ(f.PixelFamily(), "StdMaterials STD COBWEB");

  f.params.skinned = 1;
  EXPECT_EQ(standard->Render(f.view, block, f.params), 0x6E02081Fu);
}

TEST(DspStdMaterialHandler, ShadowFilterModesPickTheirPrograms) {
  SHandlerFixture f;
  SDspStdMaterialBlock block;
  CDspStdTexture shadowMap(64, 64, 21, 1);
  f.params.shadowMap = &shadowMap;
  f.params.shadowMatrix[1][2] = 7.0f;
  struct Case {
    int32_t filter;
    const char* family;
  };
  for (const Case& c : {Case{0, "StdMaterials STD SHADOW"}, Case{1, "StdMaterials STD SHADOW IRREGULAR=16"},
                        Case{2, "StdMaterials STD SHADOW IRREGULAR=16"}}) {
    SCOPED_TRACE(c.filter);
    f.EnableShadows(c.filter);
    EXPECT_NE(CDspStdMaterialHandler::Instance()->Render(f.view, block, f.params), 0u);
    EXPECT_EQ(f.PixelFamily(), c.family);
    // Shadow row 1 at the map's fourth entry: c10 + 21 in the unskinned variants.
    EXPECT_EQ(f.state->vertexConstants[31][2], 7.0f);
  }
}

TEST(DspStdMaterialHandler, SingleColorOnAModel14DeviceLightsOnceWhenSkinned) {
  SHandlerFixture f(0x200, 0x104);
  SDspSingleColorBlock block;
  block.diffuse[0] = 0.5f;
  AddLights(f.params, 3);
  auto* single = CDspSingleColorMaterialHandler::Instance();
  f.params.skinned = 1;
  EXPECT_EQ(single->Render(f.view, block, f.params), 0x0E00081Fu);
  EXPECT_TRUE(f.VertexDefined("POINT_LIGHTS=1"));
  EXPECT_TRUE(f.VertexDefined("SKINNED"));
  // Colours as stored on the square-root path: the diffuse register of the
  // skinned map is c85 + 26.
  EXPECT_EQ(f.state->vertexConstants[111][0], 0.5f);
  f.params.skinned = 0;
  single->Render(f.view, block, f.params);
  EXPECT_TRUE(f.VertexDefined("POINT_LIGHTS=2"));

  block.alpha = 0.0f;
  EXPECT_EQ(single->Render(f.view, block, f.params), 0u);
}

TEST(DspStdMaterialHandler, SingleColorSquaresItsColoursOnTheLinearPath) {
  SHandlerFixture f;
  SDspSingleColorBlock block;
  block.diffuse[0] = 0.5f;
  block.alpha = 0.4f;
  AddLights(f.params, 3);
  EXPECT_EQ(CDspSingleColorMaterialHandler::Instance()->Render(f.view, block, f.params), 0x0E000813u);
  EXPECT_TRUE(f.VertexDefined("POINT_LIGHTS=4"));
  EXPECT_EQ(f.state->vertexConstants[36][0], 0.25f);
  EXPECT_EQ(f.state->pixelConstants[5][0], 0.25f);
  EXPECT_EQ(f.state->blendFactorColor[0], 0.4f);
  EXPECT_EQ(f.state->depthWrite, 0u);
}

TEST(DspStdMaterialHandler, MonoVertexColourAndFontStates) {
  SHandlerFixture f;
  f.state->SetBlendMode(kDspBlendMultiply);
  f.state->SetCull(0x701);
  const uint32_t source = f.state->sourceFactor, destination = f.state->destinationFactor;

  SDspMonoColorBlock mono;
  mono.blend = 769;
  mono.color[1] = 0.25f;
  EXPECT_EQ(CDspMonoColorMaterialHandler::Instance()->Render(f.view, mono, f.params), 0x06000013u);
  EXPECT_EQ(f.state->sourceFactor, source);
  EXPECT_EQ(f.state->destinationFactor, destination);
  EXPECT_EQ(f.state->vertexConstants[10][1], 0.25f);
  EXPECT_EQ(f.state->srgbWrite, 0x801u);
  mono.blend = 770;
  f.params.opacity = 0.3f;
  CDspMonoColorMaterialHandler::Instance()->Render(f.view, mono, f.params);
  EXPECT_EQ(f.state->blendFactorColor[2], 0.3f);
  EXPECT_EQ(f.state->depthWrite, 0u);

  f.state->SetCull(0x701);
  SDspFontBlock font;
  EXPECT_EQ(CDspFontMaterialHandler::Instance()->Render(f.view, font, f.params), 0x66078017u);
  EXPECT_EQ(f.state->cull, 0x701u) << "text keeps the cull mode of the previous draw";
  EXPECT_FLOAT_EQ(f.state->vertexConstants[10][0], -1.0f / 800.0f);
  EXPECT_FLOAT_EQ(f.state->vertexConstants[10][1], 1.0f / 600.0f);
  EXPECT_EQ(f.state->depthComparison, 0x401u);

  SDspVertexColorBlock vertex;
  vertex.depth = 1;
  vertex.state = 0x702;
  vertex.extra = 1;
  EXPECT_EQ(CDspVertexColorMaterialHandler::Instance()->Render(f.view, vertex, f.params), 0x06008013u);
  EXPECT_EQ(f.state->cull, 0x702u);
  EXPECT_EQ(f.state->depthComparison, 0x401u);
  EXPECT_EQ(f.state->lastPixel, 1u);
}

TEST(DspStdMaterialHandler, MaterialsDrawThroughTheirHandlers) {
  SHandlerFixture f;
  const float red[3] = {1, 0, 0};
  CDspMonoColorMaterial mono(red, 0);
  EXPECT_EQ(mono.Render(f.view, &f.params, nullptr, 0), 0x06000013u);
  CDspStdMaterial standard(static_cast<CDspTexture*>(nullptr), false);
  EXPECT_EQ(standard.Render(f.view, &f.params, nullptr, 0), 0x6E020813u);
  // The handlers are registered with the display main under their names.
  EXPECT_GE(CDspStdMaterialHandler::Instance()->GetId(), 0);
  EXPECT_EQ(CDspStdMaterialHandler::Instance()->GetName(), "Standard");
}

TEST(DspPassMaterialHandler, FlatshadeByOpacityAndBehindTheDepth) {
  SHandlerFixture f;
  const float grey[3] = {0.5f, 0.5f, 0.5f};
  CDspMonoColorMaterial material(grey, 0);
  f.params.opacity = 0.49f;
  EXPECT_EQ(material.RenderFlatshade(f.view, &f.params, nullptr), 0u);
  f.params.opacity = 0.5f;
  EXPECT_EQ(material.RenderFlatshade(f.view, &f.params, nullptr), 0x6E020813u);
  EXPECT_EQ(f.state->depthComparison, 0x409u);
  EXPECT_EQ(f.state->depthWrite, 0u);
  EXPECT_EQ(f.state->sourceFactor, 0x10Bu);
  // Without dynamic data the colour is (1, 0, 1, 1), at the colour entry (c10).
  EXPECT_EQ(f.state->vertexConstants[10][0], 1.0f);
  EXPECT_EQ(f.state->vertexConstants[10][1], 0.0f);
  EXPECT_EQ(f.state->alphaComparison, 0x401u);
}

TEST(DspPassMaterialHandler, ShadowMapDepthAndNormalsPasses) {
  SHandlerFixture f;
  auto* shadow = CDspStdRenderToShadowmapMaterialHandler::Instance();
  SDspShadowCamera camera;
  camera.depthPlane[0] = 3.0f;
  camera.depthPlane[2] = 4.0f;
  camera.depthPlane[3] = 9.0f;
  camera.depthBias[1] = 0.25f;
  EXPECT_EQ(shadow->Render(nullptr, camera, f.params, 0.5f), 0x6E020813u);
  // Plane, unit direction and bias at their entries (c12, c11, c10).
  EXPECT_EQ(f.state->vertexConstants[12][3], 9.0f);
  EXPECT_FLOAT_EQ(f.state->vertexConstants[11][0], 0.6f);
  EXPECT_FLOAT_EQ(f.state->vertexConstants[11][2], 0.8f);
  EXPECT_EQ(f.state->vertexConstants[10][1], 0.25f);
  f.params.skinned = 1;
  EXPECT_EQ(shadow->Render(nullptr, camera, f.params, 0.5f), 0x6E02081Fu);
  EXPECT_EQ(f.state->vertexConstants[87][3], 9.0f);
  f.params.skinned = 0;

  const float colour[4] = {1, 1, 1, 1};
  EXPECT_EQ(CDspStdRenderNormalsMaterialHandler::Instance()->Render(f.view, f.params, colour), 0x6E020813u);
  // Until a pass owner sets it, the output matrix maps n to 0.5 n + 0.5.
  EXPECT_EQ(f.state->vertexConstants[10][0], 0.5f);
  EXPECT_EQ(f.state->vertexConstants[10][3], 0.5f);
  EXPECT_EQ(f.state->vertexConstants[13][3], 1.0f);

  float v[4] = {3, 0, 4, 0};
  EXPECT_EQ(NormalizeVector4(v), 5.0f);
  EXPECT_FLOAT_EQ(v[2], 0.8f);
  float tiny[4] = {1e-8f, 0, 0, 0};
  NormalizeVector4(tiny);
  EXPECT_EQ(tiny[0], 1e-8f);
}

TEST(DspPassMaterialHandler, DebugWireframeKeepsItsBiasIntoTheNextSolidDraw) {
  SHandlerFixture f;
  CDspDebugMaterial wire;
  EXPECT_EQ(wire.Render(f.view, &f.params, nullptr, 0), 0x06000013u);
  EXPECT_EQ(f.state->fill, 0xB02u);
  EXPECT_EQ(f.state->depthBias, -0.00006103515625f);
  EXPECT_EQ(f.state->slopeScaledDepthBias, -0.000244140625f);
  EXPECT_EQ(f.state->vertexConstants[10][2], 0.5f);
  wire.block.mode = 0;
  EXPECT_EQ(wire.Render(f.view, &f.params, nullptr, 0), 0x0E008813u);
  EXPECT_EQ(f.state->fill, 0xB01u);
  EXPECT_EQ(f.state->depthBias, -0.00006103515625f);
  struct Case {
    uint32_t mode, components;
  };
  for (const Case& c : {Case{1, 0x66020013}, Case{2, 0x0E008813}, Case{4, 0x0600001B}, Case{5, 0x06000017},
                        Case{9, 0x06000013}}) {
    wire.block.mode = c.mode;
    EXPECT_EQ(wire.Render(f.view, &f.params, nullptr, 0), c.components) << c.mode;
    EXPECT_EQ(f.state->fill, 0xB01u);
  }
}
