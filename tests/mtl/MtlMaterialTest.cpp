/*
 * Checks the effect materials as a group and one by one: reading from a record or a whole model
 * file, the constants and state a render sets, and the cases in which nothing is drawn. The tests
 * write a record to bytes, let the factory create the material from its effect code, and render it
 * through the fixture, where a result of 0 means no draw. Casts to a concrete material rely on
 * that code having picked the class. The last test sends the same kind of records through the mesh
 * reader, which treats a short one differently from the factory.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "base/BaseMemoryStream.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspSceneContext.h"
#include "dsp/DspStdMaterials.h"
#include "dsp/DspTexture.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "mtl/MtlBlackHole.h"
#include "mtl/MtlLava.h"
#include "mtl/MtlReflectRefract.h"
#include "mtl/MtlRegister.h"
#include "mtl/MtlRushwater.h"
#include "mtl/MtlSH4.h"
#include "mtl/MtlVolumetricFog.h"
#include "platform/display/DspRecordDevice.h"
#include "support/DspTestImages.h"
#include "content/DspTestMaterials.h"
#include "support/DspTestRecordDisplay.h"
#include "content/TempFolder.h"
#include "mtl/MtlTestFixture.h"
#include "dsp/DrwResource.h"
#include "dsp/DspMeshFile.h"
#include "content/DrwResourceWriter.h"
#include "support/DspTestEffectRecords.h"


TEST(MtlMaterial, TheFactoryReadsEachEffectCodeWithItsPriorityAndDescription) {
  SMtlFixture f;
  struct SCase {
    uint16_t code;
    uint32_t priority;
    const char* name;
    uint32_t vertexFormat;
    bool draws;
  } cases[] = {
      {kDspMtlVolumetricFog, 5376, "VolumetricFog", 0x20801, false},
      {kDspMtlSH4, 2048, "SH4", 0x20008002, true},
      {kDspMtlRushwater, 6144, "Rushwater", 0x8028001, true},
      {kDspMtlReflectRefract, 6144, "Reflect-Refract", 0x8024001, true},
      {kDspMtlLava, 1024, "Diff/Spec Lava", 0x20801, true},
      {kDspMtlBlackHole, 5120, "Black Hole", 0x20008801, true},
      {kDspMtlRushwater2, 4096, "Rushwater2", 0x2800C001, true},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    STestMaterialRecord record;
    // One record serves all seven codes, so it carries a map under both texture keys and leaves
    // each effect to take what it uses.
    record.textures = {{kDspKeyDiffuse, f.Map(), 0.0f}, {kDspKeyCustom1, f.Map(), 0.0f}};
    record.colors = {{0, {0.5f, 0.5f, 0.5f}}};
    record.scalars = {MtlScalar(1.5f), MtlScalar(0.5f)};
    const auto m = f.Read(c.code, record);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetTypeId(), c.code);
    EXPECT_EQ(m->priorities[0], c.priority);
    // Rushwater2 alone has a second priority of its own, 4096 + 256 = 4352; the others repeat the
    // first.
    EXPECT_EQ(m->priorities[1], c.code == kDspMtlRushwater2 ? 4352u : c.priority);
    CDspMaterialDesc d;
    m->DescribeParameters(d);
    EXPECT_EQ(d.name, c.name);
    EXPECT_EQ(d.vertexFormat, c.vertexFormat);
    // Only whether something was drawn is compared here, as the codes differ by effect. The fog is
    // the one that draws nothing, because its feature bit is off.
    EXPECT_EQ(m->Render(f.view, &f.params, nullptr, 0) != 0, c.draws);
  }
}

TEST(MtlMaterial, AShortRecordIsRefusedWhole) {
  SMtlFixture f;
  STestMaterialRecord record;
  record.textures = {{kDspKeyCustom1, f.Map(), 0.0f}};
  std::string bytes = TestWriteMaterialRecord(record, kDspMtlRushwater);
  // Three bytes short, so the reader runs out inside the last entries, after most of the record
  // was read well. The exception must still leave no half-filled material behind for the caller.
  bytes.resize(bytes.size() - 3);
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  EXPECT_THROW(CDspMaterial::CreateFromStream(in), CBaseStreamException);
}

TEST(MtlVolumetricFog, DrawsNothingWithoutTheFeatureAndFlatByItsSize) {
  SMtlFixture f;
  STestMaterialRecord record;
  record.textures = {{kDspKeyDiffuse, f.Map(), 0.0f}};
  record.colors = {{0, {0.2f, 0.4f, 0.6f}}};
  record.scalars = {MtlScalar(1.0f), MtlScalar(9.0f)};
  auto m = f.Read(kDspMtlVolumetricFog, record);
  auto& fog = static_cast<CMtlVolumetricFog&>(*m);
  ASSERT_NE(fog.densityMap, nullptr);
  EXPECT_EQ(fog.influence, 9.0f);
  // The display never enables bit 10.
  EXPECT_EQ(f.display.Main().GetEnabledSettings().features & 0x400, 0u);
  EXPECT_EQ(fog.Render(f.view, &f.params, nullptr, 0), 0u);
  EXPECT_EQ(fog.RenderDepth(f.view, &f.params, nullptr), 0u);
  EXPECT_EQ(fog.RenderToShadowmap(f.view, &f.params, nullptr), 0u);
  // The three refused calls above must return before they make the shared handler.
  EXPECT_FALSE(CMtlVolumetricFogHandler::HasInstance());

  const float centre[3] = {0, 0, 0}, half[3] = {1, 0, 0};
  // The bounds have to be set before the flat render, since its alpha depends on the size of the
  // mesh.
  fog.SetMeshBounds(centre, half);
  EXPECT_NE(fog.RenderFlat(f.view, &f.params, nullptr, 0), 0u);
  // 1 - e^-1.5 is about 0.7769. The second check repeats it as a plain number, so that a slip in
  // the formula itself would show; the colour goes through unchanged, green staying 0.4.
  EXPECT_NEAR(fog.flat->block.color[3], 1.0f - std::exp(-1.5f), 1e-6);
  EXPECT_NEAR(fog.flat->block.color[3], 0.777f, 1e-3);
  EXPECT_EQ(fog.flat->block.color[1], 0.4f);
  f.params.opacity = 0.0f;
  EXPECT_EQ(fog.RenderFlat(f.view, &f.params, nullptr, 0), 0u);

  // A record without entries keeps the defaults.
  auto plain = f.Read(kDspMtlVolumetricFog, STestMaterialRecord{});
  // The record above also gave 1.0, but this one has no entries at all, so here the value comes
  // from the material itself.
  EXPECT_EQ(static_cast<CMtlVolumetricFog&>(*plain).extinction, 1.0f);
  EXPECT_EQ(static_cast<CMtlVolumetricFog&>(*plain).densityMap, nullptr);
}

TEST(MtlSH4, PositionsMapThroughTheBoxAndMissingMapsUnbind) {
  SMtlFixture f;
  STestMaterialRecord record;
  record.textures = {{kDspKeyDiffuse, f.Map(), 0.0f}};
  auto m = f.Read(kDspMtlSH4, record);
  const float centre[3] = {1, 1, 1}, half[3] = {2, 4, 8};
  m->SetMeshBounds(centre, half);
  EXPECT_EQ(m->texture, static_cast<CMtlSH4&>(*m).colorMap);
  EXPECT_EQ(m->Render(f.view, &f.params, nullptr, 0), 0x66028013u);
  const auto scale = f.Vertex(10), offset = f.Vertex(11);
  const float stored[4] = {32767, -32767, 0, 1};
  float p[4];
  // Does what the vertex program does with a packed position: the scale is the half size over
  // 32767 and the offset is the centre. So x = 32767 becomes 2 + 1 = 3, y = -32767 becomes -4 + 1
  // = -3, z = 0 lands on the centre 1, and w keeps its 1.
  for (int i = 0; i < 4; ++i) p[i] = stored[i] * scale[i] + offset[i];
  EXPECT_NEAR(p[0], 3.0f, 1e-5);
  EXPECT_NEAR(p[1], -3.0f, 1e-5);
  EXPECT_NEAR(p[2], 1.0f, 1e-5);
  EXPECT_NEAR(p[3], 1.0f, 1e-5);
  // No 'cst1': the parameter sampler (s1) is unbound.
  EXPECT_EQ(f.state->stages[1].texture, -1);
  EXPECT_EQ(f.state->alphaComparison, 0x409u);
  // Sun straight above the object: its coefficients point up; band 0 term.
  EXPECT_NEAR(f.Pixel(6)[1], 0.48860252f, 1e-6);
  EXPECT_EQ(f.Pixel(6)[3], 0.5641906f);
  EXPECT_EQ(f.Pixel(5)[3], 0.2880948f);

  // No scene context, or no opacity: nothing.
  f.params.scene = nullptr;
  EXPECT_EQ(m->Render(f.view, &f.params, nullptr, 0), 0u);
  // The scene is put back first, so that the next refusal can come from the opacity alone.
  f.params.scene = &f.scene;
  f.params.opacity = 0.0f;
  EXPECT_EQ(m->Render(f.view, &f.params, nullptr, 0), 0u);
}

TEST(MtlRushwater, FresnelFactorsFollowTheIndexOfRefraction) {
  SMtlFixture f;
  struct SCase {
    float index;
    // At an index of 1 light passes straight through and both factors vanish; at 1.5 the second is
    // a tenth of the first.
    float x, y;
  } cases[] = {{1.5f, 0.874126f, 0.0874126f}, {1.0f, 0.0f, 0.0f}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.index);
    STestMaterialRecord record;
    record.scalars = {MtlScalar(c.index)};
    auto m = f.Read(kDspMtlRushwater, record);
    EXPECT_EQ(m->Render(f.view, &f.params, nullptr, 0), 0x6E028813u);
    EXPECT_NEAR(f.Pixel(11)[0], c.x, 1e-6);
    EXPECT_NEAR(f.Pixel(11)[1], c.y, 1e-6);
    EXPECT_EQ(f.PixelClass(), "Rushwater");
  }
  // The defaults stand where the record has fewer entries; thresholds.
  auto plain = f.Read(kDspMtlRushwater, STestMaterialRecord{});
  // The empty record leaves every field at its default, and the render below still draws with
  // them.
  const auto& r = static_cast<const CMtlRushwater&>(*plain);
  EXPECT_EQ(r.speed2, -0.141f);
  EXPECT_EQ(r.tint[1], 0.0f);
  plain->Render(f.view, &f.params, nullptr, 0);
  EXPECT_NEAR(f.Pixel(9)[0], 1.98f, 1e-6);
  EXPECT_NEAR(f.Pixel(9)[1], -0.01f, 1e-6);
  EXPECT_EQ(f.state->sourceFactor, 0x305u);
  EXPECT_EQ(f.state->destinationFactor, 0x306u);
  // No scene context: nothing.
  f.params.scene = nullptr;
  EXPECT_EQ(plain->Render(f.view, &f.params, nullptr, 0), 0u);
}

TEST(MtlRushwater, BelowModelTwoNothingIsDrawn) {
  SMtlFixture f(0x104);
  auto m = f.Read(kDspMtlRushwater, STestMaterialRecord{});
  // The material is still read under this shader model; only the render refuses. Lava, in
  // contrast, falls back to two simpler passes there.
  EXPECT_EQ(m->Render(f.view, &f.params, nullptr, 0), 0u);
}

TEST(MtlReflectRefract, ScalarsByPositionGiveRefractionAndReflectivity) {
  SMtlFixture f;
  struct SCase {
    std::vector<float> scalars;
    // The refraction is the index minus 1: 1.33 gives 0.33, and a record without entries gives 0.
    // For the reflectivity a second entry of 0 differs from a missing one: 1.33 alone gives 0.33,
    // the same as its refraction, while 1.5 followed by 0 gives 1/3 and not 0.5.
    float k, r;
  } cases[] = {
      {{1.33f}, 0.33f, 0.33f},
      {{1.5f, 0.0f}, 0.5f, 1.0f / 3.0f},
      {{1.5f, 0.6f}, 0.5f, 0.2f},
      {{}, 0.0f, 0.0f},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.scalars.size());
    STestMaterialRecord record;
    for (float v : c.scalars) record.scalars.push_back(MtlScalar(v));
    auto m = f.Read(kDspMtlReflectRefract, record);
    const auto& rr = static_cast<const CMtlReflectRefract&>(*m);
    EXPECT_NEAR(rr.refraction, c.k, 1e-6);
    EXPECT_NEAR(rr.reflectivity, c.r, 1e-6);
  }
  STestMaterialRecord record;
  record.scalars = {MtlScalar(1.5f), MtlScalar(0.6f)};
  auto m = f.Read(kDspMtlReflectRefract, record);
  f.params.skinned = 0;
  EXPECT_EQ(m->Render(f.view, &f.params, nullptr, 0), 0x6E024813u);
  // Fresnel coefficients of the unskinned sun-lit model-2.0 variant at c20.
  EXPECT_NEAR(f.Vertex(20)[0], 0.87413f, 1e-5);
  EXPECT_NEAR(f.Vertex(20)[1], 0.03497f, 1e-5);
  EXPECT_EQ(f.PixelClass(), "ReflectRefract RR_PS");

  struct SBlend {
    float o;
    uint32_t operation;
    bool depthWrite;
  };
  // Blending and depth writing switch separately: at 0.7 the surface is blended and still writes
  // depth, at 0.3 it is blended without, and at 1.0 it is opaque.
  for (const SBlend& b : {SBlend{0.7f, 0x203, true}, SBlend{0.3f, 0x203, false}, SBlend{1.0f, 0x202, true}}) {
    SCOPED_TRACE(b.o);
    f.params.opacity = b.o;
    m->Render(f.view, &f.params, nullptr, 0);
    EXPECT_EQ(f.state->blendOperation, b.operation);
    if (b.o < 1.0f) {
      EXPECT_EQ(f.state->blendFactorColor[0], b.o);
    }
    EXPECT_EQ(f.state->depthWrite != 0, b.depthWrite);
    EXPECT_EQ(f.state->srgbWrite, 0x802u);
  }
  // NaN compares false with everything, so a test for opacity at or below zero would let it
  // through; the render has to refuse whatever is not above zero.
  for (float o : {0.0f, std::numeric_limits<float>::quiet_NaN()}) {
    f.params.opacity = o;
    EXPECT_EQ(m->Render(f.view, &f.params, nullptr, 0), 0u);
  }
  // Shadow modes 0-2 draw the one-tap program.
  CDspStdTexture shadowMap(64, 64, 21, 1);
  f.params.opacity = 1.0f;
  f.params.shadowMap = &shadowMap;
  SDspSettings s = f.display.Main().GetEnabledSettings();
  s.features |= 0xC;
  // The two ends of the range of modes that share this program. The settings are applied again for
  // each mode, as the render reads the display's and not this copy.
  for (int32_t filter : {0, 2}) {
    s.shadowFilterMode = filter;
    f.display.Main().ApplySettings(s);
    m->Render(f.view, &f.params, nullptr, 0);
    EXPECT_EQ(f.PixelClass(), "ReflectRefract RR_PS SHADOW");
    EXPECT_EQ(f.state->stages[0].texture, shadowMap.GetHandle());
  }
}

TEST(MtlMaterial, AModelFileCarriesEveryEffectCodeAndAShortRecordEndsIt) {
  SMtlFixture f;
  const uint16_t codes[7] = {kDspMtlBlackHole,     kDspMtlLava,     kDspMtlRushwater2,   kDspMtlReflectRefract,
                             kDspMtlRushwater,     kDspMtlSH4,      kDspMtlVolumetricFog};
  // In step with codes: entry i is the first priority expected for code i.
  const uint32_t priorities[7] = {5120, 1024, 4096, 6144, 6144, 2048, 5376};
  STestEffectParameters p;
  p.colors = {{1, 1, 1}, {1, 0.5f, 0}};
  p.scalars = {1.5f, 0.5f, 1, 0, 0, 0, 0.01f, 0.25f};
  STestMeshBody body;
  // All parts share one set of parameters, so the pairs read back differ by effect code alone and
  // must come in the order written.
  for (uint16_t code : codes) body.parts.push_back({STestSubMesh{}, TestWriteMaterialRecord(TestEffectRecord(p), code)});
  CTestDrwChunkWriter w;
  w.Add("mesh", TestWriteMeshBody(body), 1);
  const std::string file = w.Build();
  CBaseMemoryStreamInput in(file.data(), static_cast<uint32_t>(file.size()), false);
  // The resource is constructed on a stream already past the first four bytes of the file; the
  // second file below is read the same way.
  in.Seek(4);
  CDrwResource resource(in, 1);
  ASSERT_NE(resource.GetMeshFile(), nullptr);
  const auto& pairs = resource.GetMeshFile()->GetPairs();
  ASSERT_EQ(pairs.size(), 7u);
  for (size_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(codes[i]);
    ASSERT_NE(pairs[i].material, nullptr);
    EXPECT_EQ(pairs[i].material->GetTypeId(), codes[i]);
    EXPECT_EQ(pairs[i].material->priorities[0], priorities[i]);
  }

  // A record cut short ends the body there: the pairs before it stay.
  STestMeshBody cut;
  cut.parts.push_back({STestSubMesh{}, TestWriteMaterialRecord(TestEffectRecord(p), kDspMtlLava)});
  std::string shortRecord = TestWriteMaterialRecord(TestEffectRecord(p), kDspMtlSH4);
  // Twelve bytes are too few for the record. Given to the factory directly, a short record throws;
  // inside a mesh body the error must not reach the caller.
  shortRecord.resize(12);
  cut.parts.push_back({STestSubMesh{}, shortRecord});
  CTestDrwChunkWriter w2;
  w2.Add("mesh", TestWriteMeshBody(cut), 1);
  const std::string file2 = w2.Build();
  CBaseMemoryStreamInput in2(file2.data(), static_cast<uint32_t>(file2.size()), false);
  in2.Seek(4);
  CDrwResource shortened(in2, 1);
  ASSERT_NE(shortened.GetMeshFile(), nullptr);
  // Only the lava part before the cut is left, and the mesh file exists in spite of it.
  EXPECT_EQ(shortened.GetMeshFile()->GetPairs().size(), 1u);
}
