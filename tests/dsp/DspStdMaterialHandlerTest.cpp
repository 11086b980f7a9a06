/*
 * Draws with the material handlers on a recording device and checks what the draws leave behind:
 * render states, shader constants, and the family and defines of the bound programs. Apart from
 * the power-function test, the tests open a frame and a scene through SHandlerFixture, fill a
 * parameter block and the draw parameters, call Render and read the shared state object. Render
 * gives back a mask of vertex components, or 0 for a draw that is skipped. State carries over from
 * one draw to the next within a test, so the order of the draws is part of what several tests
 * check.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "dsp/DspDrawParams.h"
#include "dsp/DspStdMaterialHandlers.h"
#include "dsp/DspStdMaterials.h"
#include "dsp/DspTexturedMaterialHandler.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "platform/display/DspRecordDevice.h"
#include "support/DspTestRecordDisplay.h"

namespace {

// A frame with one back-buffer view on a device of the given models.
struct SHandlerFixture {
  // The view below is borrowed from this display. The destructor body runs before the members are
  // destroyed, so the display is still alive when the scene and the frame are closed.
  CTestRecordDisplay display;
  CDspView* view = nullptr;
  CDspRenderStateDX9* state = nullptr;
  SDspDrawParams params;
  // Shader models are written with the major version in the high byte and the minor in the low
  // one: 0x200 is 2.0 and 0x104 is 1.4. The pixel model also decides the colour space the tests
  // meet, linear at the default 2.0 and gamma at 1.4.
  explicit SHandlerFixture(uint32_t vertexModel = 0x200, uint32_t pixelModel = 0x200) {
    // The versions are set before the restart and the device creation, so both already run against
    // the requested models.
    display.Recorder().SetShaderVersions(vertexModel, pixelModel);
    display.RestartDisplay();
    EXPECT_TRUE(display.CreateDevice(800, 600));
    bool reset = false;
    display.Main().BeginFrame(reset);
    view = display.Main().CreateView("main", nullptr, 0);
    view->BeginScene(kDspPassColor);
    state = CDspRenderStateDX9::Get();
    // Neutral values: full opacity, and a colour scale of 1, since scales[2] multiplies the tint
    // in the textured draws (0.5 x 4 gives 2 in a later test).
    params.opacity = 1.0f;
    params.scales[2] = 1.0f;
  }
  // Closes in the reverse order of the constructor, the scene before the frame that holds it.
  ~SHandlerFixture() {
    view->EndScene();
    display.Main().EndFrame();
  }
  // Compares the whole define with its value, so "POINT_LIGHTS=2" does not match "POINT_LIGHTS=4".
  // With no vertex program bound the answer is false.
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
      // rfind with position 0 can match only at the start, so this drops the defines that begin
      // with MB_MODEL or REG_. The others follow the family in their stored order, as in
      // "StdMaterials STD COBWEB", which makes the order part of the expected strings.
      if (d.rfind("MB_MODEL", 0) != 0 && d.rfind("REG_", 0) != 0) name += " " + d;
    }
    return name;
  }
  // Starts from the enabled settings, so that apart from the two feature bits and the filter mode
  // everything stays as it was. It is called while the fixture's scene is open.
  void EnableShadows(int32_t filter) {
    SDspSettings s = display.Main().GetEnabledSettings();
    s.features |= 0xC;
    s.shadowFilterMode = filter;
    EXPECT_TRUE(display.Main().ApplySettings(s));
  }
};

// The lights are identical, so a test varies nothing but their number, from which the lit handlers
// pick their POINT_LIGHTS variant.
void AddLights(SDspDrawParams& p, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) p.AddPointLight(SDspPointLight{}, 0.35f);
}

}  // namespace

// Opacity has three outcomes here: at 0 nothing is drawn, below 1 the draw blends by a constant
// factor, and at 1 another pair of factors is set. Depth writing starts somewhere between 0.4 and
// 0.6, so a fairly opaque surface still fills the depth buffer.
TEST(DspStdMaterialHandler, StandardBlendsByOpacityAndCobwebByTint) {
  SHandlerFixture f;
  SDspStdMaterialBlock block;
  auto* standard = CDspStdMaterialHandler::Instance();
  struct Case {
    float o;
    uint32_t source, destination;
    bool depthWrite;
  };
  // The cases share one state object, so every draw has to set its own factors and depth write
  // again instead of relying on what the case before left.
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

  // The cobweb path takes its transparency from the pixel constant, not from the blend factor:
  // opacity 0.4 times tint alpha 0.5 gives the 0.2 expected in the last component of pixel c2. The
  // alpha test flag moves the comparison from 0x401 to 0x407.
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

  // Skinning adds 0xC to the component mask, 0x6E020813 becoming 0x6E02081F. The single-colour,
  // shadow-map and textured handlers show the same difference.
  f.params.skinned = 1;
  EXPECT_EQ(standard->Render(f.view, block, f.params), 0x6E02081Fu);
}

TEST(DspStdMaterialHandler, ShadowFilterModesPickTheirPrograms) {
  SHandlerFixture f;
  SDspStdMaterialBlock block;
  // Declared after the fixture and so destroyed before it, while the display still exists. The
  // draw parameters hold a plain pointer to the map, which has to outlive the draws.
  CDspStdTexture shadowMap(64, 64, 21, 1);
  f.params.shadowMap = &shadowMap;
  // One element off the diagonal checks the register and the row order together: row 1, column 2
  // must arrive in component 2 of c31, where a transposed matrix would put it in component 1 of
  // the next register.
  f.params.shadowMatrix[1][2] = 7.0f;
  struct Case {
    int32_t filter;
    const char* family;
  };
  for (const Case& c : {Case{0, "StdMaterials STD SHADOW"}, Case{1, "StdMaterials STD SHADOW IRREGULAR=16"},
                        Case{2, "StdMaterials STD SHADOW IRREGULAR=16"}}) {
    SCOPED_TRACE(c.filter);
    // Applied before the draw, because the handler picks its program from the filter mode in force
    // when it renders. Modes 1 and 2 end in the same program.
    f.EnableShadows(c.filter);
    EXPECT_NE(CDspStdMaterialHandler::Instance()->Render(f.view, block, f.params), 0u);
    EXPECT_EQ(f.PixelFamily(), c.family);
    // Shadow row 1 at the map's fourth entry: c10 + 21 in the unskinned variants.
    EXPECT_EQ(f.state->vertexConstants[31][2], 7.0f);
  }
}

// Three lights are more than either variant takes on this device: the skinned program is built for
// one light and the unskinned for two. On a 2.0 device the same three lights select the four-light
// program, as the next test shows.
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

  // The block's own alpha is enough to skip the draw, although the opacity in the draw parameters
  // is still 1.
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
  // The diffuse register is the same entry as in the skinned map, counted from c10 instead of c85:
  // 10 + 26 = 36. The stored 0.5 arrives squared, 0.5 x 0.5 = 0.25.
  EXPECT_EQ(f.state->vertexConstants[36][0], 0.25f);
  EXPECT_EQ(f.state->pixelConstants[5][0], 0.25f);
  // The block's alpha of 0.4 times the full opacity becomes the blend factor, and a draw this
  // transparent leaves depth alone.
  EXPECT_EQ(f.state->blendFactorColor[0], 0.4f);
  EXPECT_EQ(f.state->depthWrite, 0u);
}

TEST(DspStdMaterialHandler, MonoVertexColourAndFontStates) {
  SHandlerFixture f;
  // An unusual blend is set first and its factors are remembered, so that the check below can tell
  // a handler that keeps the factors from one that sets its own.
  f.state->SetBlendMode(kDspBlendMultiply);
  f.state->SetCull(0x701);
  const uint32_t source = f.state->sourceFactor, destination = f.state->destinationFactor;

  SDspMonoColorBlock mono;
  // Blend 769 leaves the factors of the previous draw in place; 770, used further down, blends by
  // the draw's opacity.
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

  // Set again because the mono draws came in between; the font draw must then leave it as it is.
  f.state->SetCull(0x701);
  SDspFontBlock font;
  EXPECT_EQ(CDspFontMaterialHandler::Instance()->Render(f.view, font, f.params), 0x66078017u);
  EXPECT_EQ(f.state->cull, 0x701u) << "text keeps the cull mode of the previous draw";
  // Half a pixel in clip space, where the 800 pixels of the width span 2 units: 0.5 x 2 / 800 =
  // 1/800 to the left, and likewise 1/600 up.
  EXPECT_FLOAT_EQ(f.state->vertexConstants[10][0], -1.0f / 800.0f);
  EXPECT_FLOAT_EQ(f.state->vertexConstants[10][1], 1.0f / 600.0f);
  EXPECT_EQ(f.state->depthComparison, 0x401u);

  SDspVertexColorBlock vertex;
  vertex.depth = 1;
  // The block's state is passed on as the cull mode, so 0x702 has to replace the 0x701 that the
  // text draw kept.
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
  // The cast selects the constructor that takes a texture pointer. A material without a texture
  // still draws, with the mask the handler gives for a plain block.
  CDspStdMaterial standard(static_cast<CDspTexture*>(nullptr), false);
  EXPECT_EQ(standard.Render(f.view, &f.params, nullptr, 0), 0x6E020813u);
  // The handlers are registered with the display main under their names.
  EXPECT_GE(CDspStdMaterialHandler::Instance()->GetId(), 0);
  EXPECT_EQ(CDspStdMaterialHandler::Instance()->GetName(), "Standard");
}

// The opacity limit includes 0.5: at 0.49 nothing is drawn, at 0.5 the flat shape is. The draw
// leaves depth writing off, so it does not disturb the depth of the scene.
TEST(DspPassMaterialHandler, FlatshadeByOpacityAndBehindTheDepth) {
  SHandlerFixture f;
  const float grey[3] = {0.5f, 0.5f, 0.5f};
  // The material's grey must not show up: c10 is expected to hold 1 and 0 in its first two
  // components, not 0.5.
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
  // The plane's direction (3, 0, 4) has length 5, so its unit form is (0.6, 0, 0.8). The plane
  // itself is uploaded as given, with its 9 undivided.
  camera.depthPlane[0] = 3.0f;
  camera.depthPlane[2] = 4.0f;
  camera.depthPlane[3] = 9.0f;
  camera.depthBias[1] = 0.25f;
  // No view is passed: what the pass uploads comes from the camera and the draw parameters.
  EXPECT_EQ(shadow->Render(nullptr, camera, f.params, 0.5f), 0x6E020813u);
  // Plane, unit direction and bias at their entries (c12, c11, c10).
  EXPECT_EQ(f.state->vertexConstants[12][3], 9.0f);
  EXPECT_FLOAT_EQ(f.state->vertexConstants[11][0], 0.6f);
  EXPECT_FLOAT_EQ(f.state->vertexConstants[11][2], 0.8f);
  EXPECT_EQ(f.state->vertexConstants[10][1], 0.25f);
  f.params.skinned = 1;
  EXPECT_EQ(shadow->Render(nullptr, camera, f.params, 0.5f), 0x6E02081Fu);
  // The skinned register map starts at c85 instead of c10, so the plane moves from c12 to c87, two
  // entries after the start in both.
  EXPECT_EQ(f.state->vertexConstants[87][3], 9.0f);
  // Put back, because the normals pass below expects the unskinned mask and the registers from
  // c10.
  f.params.skinned = 0;

  const float colour[4] = {1, 1, 1, 1};
  EXPECT_EQ(CDspStdRenderNormalsMaterialHandler::Instance()->Render(f.view, f.params, colour), 0x6E020813u);
  // Until a pass owner sets it, the output matrix maps n to 0.5 n + 0.5.
  EXPECT_EQ(f.state->vertexConstants[10][0], 0.5f);
  // Row 0 scales by 0.5 and adds 0.5 from its last component, so a normal component of -1 becomes
  // 0 and 1 stays 1, which fits an unsigned colour target.
  EXPECT_EQ(f.state->vertexConstants[10][3], 0.5f);
  EXPECT_EQ(f.state->vertexConstants[13][3], 1.0f);

  float v[4] = {3, 0, 4, 0};
  // The return value is the length before scaling, the root of 9 + 16. A vector as short as 1e-8
  // is left untouched, which avoids dividing by almost nothing.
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
  // The two biases are -1/16384 and -1/4096, powers of two that a float holds exactly, so they can
  // be compared without a tolerance.
  EXPECT_EQ(f.state->depthBias, -0.00006103515625f);
  EXPECT_EQ(f.state->slopeScaledDepthBias, -0.000244140625f);
  EXPECT_EQ(f.state->vertexConstants[10][2], 0.5f);
  // Mode 0 goes back to solid fill but does not clear the bias. Whatever is drawn next with this
  // state inherits it unless it sets its own.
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

TEST(DspTexturedMaterialHandler, DisplayModesPickTheirPrograms) {
  SHandlerFixture f;
  auto* textured = CDspTexturedMaterialHandler::Instance();
  EXPECT_EQ(textured->GetName(), "Textured");
  SDspTexturedBlock block;
  struct Case {
    uint32_t mode, blend;
    const char* program;  // empty: the pixel program bound before stays
    uint32_t components;
  };
  // In mode 1 the blend value picks the program, and 781 is the value that binds none. The rows
  // without 0x8000 in their mask are modes 7, 0x400 and 0x401.
  const Case cases[] = {
      {0, 770, "TX_MODULATE", 0x66028013},
      {1, 770, "TX_PREMULTIPLIED_PRE_FOG", 0x66028013},
      {1, 771, "TX_PREMULTIPLIED_PRE_FOG", 0x66028013},
      {1, 773, "TX_PREMULTIPLIED_PRE_FOG", 0x66028013},
      {1, 774, "TX_PREMULTIPLIED_PRE_FOG", 0x66028013},
      {1, 783, "TX_PREMULTIPLIED_PRE_FOG", 0x66028013},
      {1, 776, "TX_PREMULTIPLIED_POST_ALPHA", 0x66028013},
      {1, 780, "TX_PREMULTIPLIED", 0x66028013},
      {1, 782, "TX_INV_PREMULTIPLIED", 0x66028013},
      {1, 781, "", 0x66028013},
      {2, 770, "TX_INV_PREMULTIPLIED", 0x66028013},
      {3, 770, "TX_SHOW_BLUE", 0x66028013},
      {4, 770, "TX_SHOW_ALPHA", 0x66028013},
      {5, 770, "TX_INTERPOLATE_BLUE_ALPHA", 0x66028013},
      {6, 770, "TX_PLAIN", 0x66028013},
      {7, 770, "TX_SKY", 0x66020013},
      {8, 770, "TX_STARS", 0x66028013},
      {9, 770, "", 0x66028013},
      {10, 770, "TX_WARP_GRADIENT", 0x66028013},
      {11, 770, "TX_WARP", 0x66028013},
      {0x400, 770, "TX_ACCU_BLUR", 0x66020013},
      {0x401, 770, "TX_ACCU_BLUR TX_PREMULTIPLY_MEAN", 0x66020013},
      {0x402, 770, "TX_ACCU_RETURN", 0x66028013},
      {12, 770, "", 0x66028013},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.blend);
    // A program of another material first, to see whether the draw replaces it.
    CDspMonoColorMaterialHandler::Instance()->Render(f.view, SDspMonoColorBlock{}, f.params);
    block.displayMode = c.mode;
    block.blend = c.blend;
    EXPECT_EQ(textured->Render(f.view, block, f.params), c.components);
    // An empty name in the table means that the textured draw binds no pixel program, so the
    // mono-colour one drawn just before must still be there.
    EXPECT_EQ(f.PixelFamily(), *c.program ? std::string("StdMaterials TEXTURED ") + c.program
                                          : std::string("StdMaterials MONO_COLOR"));
    EXPECT_EQ(f.state->cull, 0x703u);
    // Pixel c0 and c1 stay the view's alpha-output pair (off: (0, 0, 0, 1), 0).
    EXPECT_EQ(f.state->pixelConstants[0][3], 1.0f);
    EXPECT_EQ(f.state->pixelConstants[1][0], 0.0f);
  }
  // A stored "Blend" draws premultiplied after its conversion.
  CDspTexturedMaterial material(static_cast<CDspTexture*>(nullptr));
  // This goes through the material, which owns its block. Once converted, the stored 779 draws
  // with the program that the table lists for mode 1 with blend 780.
  material.block.blend = 779;
  material.block.pendingConversion = true;
  EXPECT_EQ(material.Render(f.view, &f.params, nullptr, 0), 0x66028013u);
  EXPECT_EQ(f.PixelFamily(), "StdMaterials TEXTURED TX_PREMULTIPLIED");
  EXPECT_EQ(f.state->sourceFactor, 0x10Bu);
  EXPECT_EQ(f.state->destinationFactor, 0x106u);
}

TEST(DspTexturedMaterialHandler, VertexProgramsAndTheirParameters) {
  SHandlerFixture f;
  auto* textured = CDspTexturedMaterialHandler::Instance();
  SDspTexturedBlock block;
  // Colour and factor share one register: color1 fills the first three components of c10 and the
  // factor the fourth.
  block.color1[1] = 0.25f;
  block.factor = 0.75f;
  // Skinning is the only feature: the draw's point lights leave the key alone.
  AddLights(f.params, 3);
  f.params.skinned = 1;
  EXPECT_EQ(textured->Render(f.view, block, f.params), 0x6602801Fu);
  EXPECT_TRUE(f.VertexDefined("TX_VERTEX_COLOR"));
  EXPECT_TRUE(f.VertexDefined("SKINNED"));
  f.params.skinned = 0;
  // Without vertex colours the mask loses 0x8000, 0x66028013 becoming 0x66020013, and the colour
  // comes from the constant instead.
  block.useVertexColor = 0;
  EXPECT_EQ(textured->Render(f.view, block, f.params), 0x66020013u);
  EXPECT_TRUE(f.VertexDefined("TX_CONSTANT_COLOR"));
  for (const char* d : {"POINT_LIGHTS=1", "POINT_LIGHTS=2", "POINT_LIGHTS=4", "DIRECTIONAL"}) {
    EXPECT_FALSE(f.VertexDefined(d)) << d;
  }
  EXPECT_EQ(f.state->vertexConstants[10][1], 0.25f);
  EXPECT_EQ(f.state->vertexConstants[10][3], 0.75f);

  // Stars: the 17 gradient colours from c10, the star colour after them.
  CDspTexturedMaterialHandler::s_SkyGradient[16][2] = 0.5f;
  // Gradient entries 0 to 16 take c10 to c26, so the star colour lands in c27. The gradient is
  // static and outlives this test, which is why the changed entry is set back to 0 afterwards.
  block.displayMode = 8;
  textured->Render(f.view, block, f.params);
  EXPECT_TRUE(f.VertexDefined("TX_STARS"));
  EXPECT_EQ(f.state->vertexConstants[26][2], 0.5f);
  EXPECT_EQ(f.state->vertexConstants[27][1], 0.25f);
  EXPECT_EQ(f.state->vertexConstants[27][3], 0.75f);
  CDspTexturedMaterialHandler::s_SkyGradient[16][2] = 0.0f;

  // Sky: colour 1 with its alpha, colour 2 with 0, both textures.
  CDspStdTexture first(4, 4, 21, 0), second(4, 4, 21, 0);
  // The block keeps plain pointers, so both textures have to live until the last draw that uses
  // the block.
  block.texture = &first;
  block.secondTexture = &second;
  block.color2[0] = 0.5f;
  block.displayMode = 7;
  textured->Render(f.view, block, f.params);
  EXPECT_TRUE(f.VertexDefined("TX_SKY"));
  EXPECT_EQ(f.state->pixelConstants[2][1], 0.25f);
  EXPECT_EQ(f.state->pixelConstants[2][3], 0.75f);
  EXPECT_EQ(f.state->pixelConstants[3][0], 0.5f);
  EXPECT_EQ(f.state->pixelConstants[3][3], 0.0f);
  EXPECT_EQ(f.state->stages[0].texture, first.GetHandle());
  EXPECT_EQ(f.state->stages[1].texture, second.GetHandle());
}

TEST(DspTexturedMaterialHandler, AlphaDepthAndSrgbStates) {
  SHandlerFixture f;
  auto* textured = CDspTexturedMaterialHandler::Instance();
  SDspTexturedBlock block;
  textured->Render(f.view, block, f.params);
  EXPECT_EQ(f.state->alphaComparison, 0x401u);
  EXPECT_EQ(f.state->alphaReference, 0.0f);
  EXPECT_EQ(f.state->depthComparison, 0x408u);
  EXPECT_EQ(f.state->depthWrite, 1u);
  EXPECT_EQ(f.state->srgbWrite, 0x801u);

  // A reference above 0 switches the comparison from 0x401 to 0x409. Turning off depth writes
  // leaves the depth comparison alone; noDepthTest changes that one.
  block.alphaRef = 0.5f;
  block.disableDepthWrite = 1;
  textured->Render(f.view, block, f.params);
  EXPECT_EQ(f.state->alphaComparison, 0x409u);
  EXPECT_EQ(f.state->alphaReference, 0.5f);
  EXPECT_EQ(f.state->depthComparison, 0x408u);
  EXPECT_EQ(f.state->depthWrite, 0u);
  // With the view's alpha output on, the reference scales by its offset.
  f.view->alphaOutput = true;
  block.noDepthTest = 1;
  textured->Render(f.view, block, f.params);
  EXPECT_FLOAT_EQ(f.state->alphaReference, 0.5f * f.view->alphaOffset);
  EXPECT_EQ(f.state->depthComparison, 0x401u);
  f.view->alphaOutput = false;

  // The sky writes sRGB even from a texture without the flag; a texture with it always.
  CDspStdTexture plain(4, 4, 21, 0), srgb(4, 4, 21, kDspTexSrgb);
  block.texture = &plain;
  block.displayMode = 7;
  textured->Render(f.view, block, f.params);
  EXPECT_EQ(f.state->srgbWrite, 0x802u);
  // Back in mode 0 with the same texture, the sRGB write has to go off again, so the sky's setting
  // does not stick.
  block.displayMode = 0;
  textured->Render(f.view, block, f.params);
  EXPECT_EQ(f.state->srgbWrite, 0x801u);
  block.texture = &srgb;
  textured->Render(f.view, block, f.params);
  EXPECT_EQ(f.state->srgbWrite, 0x802u);
}

// In the linear colour space a fog colour D = f C under the tint 1 - f goes to
// gamma space and the colour scale to its square root, unless the texture
// holds sRGB already; the view's alpha output gives the add colour its alpha.
TEST(DspTexturedMaterialHandler, ColourSpaceAdjustmentAndAlphaOutput) {
  SHandlerFixture f;
  // The expected numbers hold only in the linear space, so the test stops here if the default
  // device does not give it.
  ASSERT_EQ(f.display.Main().GetColorSpace(), kDspColorSpaceLinear);
  auto* textured = CDspTexturedMaterialHandler::Instance();
  SDspTexturedBlock block;
  CDspStdTexture plain(4, 4, 21, 0), srgb(4, 4, 21, kDspTexSrgb);
  block.texture = &plain;
  // A tint of 0.5 means f = 0.5, and D = 0.2 then means C = 0.4. The result is f times C in gamma
  // space: 0.5 x 0.4^0.4545 is about 0.33, the same as 0.2^0.4545 x 0.5^0.5454.
  for (float& t : f.params.tint) t = 0.5f;
  for (float& d : f.params.secondColor) d = 0.2f;
  f.params.scales[2] = 4.0f;
  textured->Render(f.view, block, f.params);
  // Blend 770 at full opacity: the tint times the colour scale, the add colour as adjusted.
  const float adjusted = std::pow(0.2f, 0.4545f) * std::pow(0.5f, 0.5454f);
  EXPECT_NEAR(f.state->pixelConstants[3][0], adjusted, 1e-3f);
  // The colour scale 4 goes to its root 2, and 0.5 x 2 = 1. With the sRGB texture below nothing is
  // converted, so the tint becomes 0.5 x 4 = 2.
  EXPECT_NEAR(f.state->pixelConstants[2][0], 1.0f, 1e-6f);
  EXPECT_EQ(f.state->pixelConstants[3][3], 0.0f);
  block.texture = &srgb;
  f.view->alphaOutput = true;
  textured->Render(f.view, block, f.params);
  EXPECT_EQ(f.state->pixelConstants[3][0], 0.2f);
  EXPECT_EQ(f.state->pixelConstants[2][0], 2.0f);
  const float* w = f.view->alphaWeights;
  EXPECT_FLOAT_EQ(f.state->pixelConstants[3][3],
                  0.729f * (0.2f * (w[0] + w[1] + w[2]) * f.view->alphaScale + f.view->alphaOffset));
  f.view->alphaOutput = false;
}

TEST(DspTexturedMaterialHandler, NoAdjustmentInTheGammaColourSpace) {
  SHandlerFixture f(0x200, 0x104);
  ASSERT_EQ(f.display.Main().GetColorSpace(), kDspColorSpaceGamma);
  SDspTexturedBlock block;
  for (float& t : f.params.tint) t = 0.5f;
  for (float& d : f.params.secondColor) d = 0.2f;
  f.params.scales[2] = 4.0f;
  // The same tint, second colour and scale as in the linear test, but both arrive unconverted, 0.2
  // and 0.5 x 4 = 2, although the block has no sRGB texture.
  CDspTexturedMaterialHandler::Instance()->Render(f.view, block, f.params);
  EXPECT_EQ(f.state->pixelConstants[3][0], 0.2f);
  EXPECT_EQ(f.state->pixelConstants[2][0], 2.0f);
}

TEST(DspTexturedMaterialHandler, FastPowerFollowsPow) {
  for (float x : {1e-6f, 0.001f, 0.2f, 0.5f, 0.999f, 1.0f, 3.0f, 1000.0f}) {
    for (float y : {0.4545f, 0.5454f, 2.2f, -1.0f}) {
      const float want = std::pow(x, y);
      // The tolerance is relative, a thousandth of the result, because the results span many
      // magnitudes: 1e-6 to the power -1 is a million and may be off by 1000.
      EXPECT_NEAR(DspFastPow(x, y), want, want * 1e-3f) << x << "^" << y;
    }
  }
  EXPECT_EQ(DspFastPow(0.0f, 0.4545f), 0.0f);
  // A negative base gives 0, where std::pow would return NaN for a fractional exponent and pass it
  // on into the shader constants.
  EXPECT_EQ(DspFastPow(-0.5f, 0.4545f), 0.0f);
}
