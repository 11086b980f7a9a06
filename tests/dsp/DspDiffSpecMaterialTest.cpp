/*
 * Takes the four diffuse/specular materials from a serialised record through the factory to a
 * draw, and checks the fields read, the render states set and the programs bound. The fixture
 * keeps a scene open, and its draw parameters are shared by successive renders, so a value set for
 * one draw stays until it is changed. Results are read from the render state and from the
 * recording device. The last test looks at the program classes and their register maps directly,
 * then at the material handlers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "dsp/DspDiffSpecHandler.h"
#include "dsp/DspDiffSpecMaterials.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspGeneratedShader.h"
#include "dsp/DspTexture.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/dx9/DspBaseTexturesDX9.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "platform/display/DspRecordDevice.h"
#include "support/DspTestImages.h"
#include "content/DspTestMaterials.h"
#include "support/DspTestRecordDisplay.h"
#include "content/TempFolder.h"

namespace {

// A frame with one back-buffer view, a folder of texture files, and
// materials read from records as a mesh file holds them.
struct SDiffSpecFixture {
  // Materials and textures that a test declares after the fixture are destroyed before it, while
  // the scene and the device are still there.
  CTestRecordDisplay display;
  CDspView* view = nullptr;
  CDspRenderStateDX9* state = nullptr;
  CTestTempFolder folder;
  SDspDrawParams params;
  explicit SDiffSpecFixture(uint32_t vertexModel = 0x200, uint32_t pixelModel = 0x200) {
    // The shader versions are set before the restart and the device creation, so that the device
    // used by the test reports them.
    display.Recorder().SetShaderVersions(vertexModel, pixelModel);
    display.RestartDisplay();
    EXPECT_TRUE(display.CreateDevice(800, 600));
    bool reset = false;
    display.Main().BeginFrame(reset);
    view = display.Main().CreateView("main", nullptr, 0);
    view->BeginScene(kDspPassColor);
    state = CDspRenderStateDX9::Get();
    for (const char* name : {"diffuse.dds", "specular.dds"}) folder.WriteFile(name, TestWriteDds(STestDdsSpec{}));
  }
  ~SDiffSpecFixture() {
    view->EndScene();
    display.Main().EndFrame();
  }
  // Writes the record to bytes and has the factory read them back, so the type code picks the
  // class just as it does for a stored material. The record is taken by value: adding the two maps
  // leaves the caller's copy alone. With maps off and no textures of its own, a record gives null
  // texture fields.
  std::unique_ptr<CDspMaterial> Read(uint16_t code, STestMaterialRecord record, bool maps = true) {
    if (maps) {
      record.textures.push_back({kDspKeyDiffuse, folder / "diffuse.dds", 0.0f});
      record.textures.push_back({kDspKeySpecular, folder / "specular.dds", 0.0f});
    }
    const std::string bytes = TestWriteMaterialRecord(record, code);
    CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    return CDspMaterial::CreateFromStream(in);
  }
  // Names the bound pixel program by its family and feature defines, such as "DiffSpec DS_PS AO
  // SHADOW", or gives an empty string when none is bound. The defines keep the program's order, so
  // the expected strings must follow it.
  std::string PixelClass() const {
    const auto& p = display.Device()->GetState().pixelProgram;
    if (!p) return "";
    std::string name = p->family;
    for (const std::string& d : p->defines) {
      // rfind from position 0 tests for a prefix. Model and register defines are left out, so the
      // name does not depend on them.
      if (d.rfind("MB_MODEL", 0) != 0 && d.rfind("REG_", 0) != 0) name += " " + d;
    }
    return name;
  }
  // Starts from the enabled settings and adds feature bits, so whatever else is switched on stays
  // on. Can be called again to change just the filter.
  void EnableShadows(int32_t filter) {
    SDspSettings s = display.Main().GetEnabledSettings();
    s.features |= 0xC;
    s.shadowFilterMode = filter;
    display.Main().ApplySettings(s);
  }
  std::array<float, 4> Pixel(uint32_t reg) const {
    return {state->pixelConstants[reg][0], state->pixelConstants[reg][1], state->pixelConstants[reg][2],
            state->pixelConstants[reg][3]};
  }
};

}  // namespace

TEST(DspDiffSpecMaterial, TheFactoryReadsEachMemberWithItsMapsPriorityAndDescription) {
  SDiffSpecFixture f;
  struct SCase {
    uint16_t code;
    const char* description;
    uint32_t vertexFormat;
  } cases[] = {
      {kDspMtlDiffuseSpecular, "Diff/Spec", 0x20801},
      {kDspMtlDiffuseSpecularAmbientOcclusion, "Diff/Spec AO", 0x20801},
      {kDspMtlDiffuseSpecularAmbientOcclusionPerVertex, "Diff/Spec AO per Vtx", 0x8028001},
      {kDspMtlDiffuseSpecularMaskedColor, "Diff/Spec PC", 0x20801},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.description);
    // The first two forms give alpha testing and a priority of 2048 in slot 0, the last gives
    // neither. Slot 1 stays at 1024 throughout.
    for (uint32_t form : {0xFADED001u, 0xFADED004u, 0xFADED005u}) {
      STestMaterialRecord record;
      record.form = form;
      const auto m = f.Read(c.code, record);
      ASSERT_NE(m, nullptr);
      EXPECT_EQ(m->GetTypeId(), c.code);
      // The older forms are alpha-tested.
      const bool tested = form != 0xFADED005u;
      EXPECT_EQ(m->priorities[0], tested ? 2048u : 1024u) << std::hex << form;
      EXPECT_EQ(m->priorities[1], 1024u);
      // The cast is unchecked and relies on the four codes in the table creating classes derived
      // from this base.
      const auto& fields = static_cast<const CMtlDiffuseSpecularBase&>(*m).GetFields();
      EXPECT_EQ(fields.alphaTest, tested ? 1u : 0u);
      // Stops the test on null, as the diffuse texture is dereferenced just below.
      ASSERT_NE(fields.diffuse, nullptr);
      EXPECT_EQ(m->texture, fields.diffuse);
      EXPECT_EQ(m->texture2, fields.specular);
      EXPECT_TRUE(fields.diffuse->IsValid());
    }
    // The description comes from the type code alone, without a material object.
    CDspMaterialDesc d;
    ASSERT_TRUE(CDspMaterial::DescribeType(d, c.code));
    EXPECT_EQ(d.name, c.description);
    EXPECT_EQ(d.vertexFormat, c.vertexFormat);
    ASSERT_EQ(d.textures.size(), 2u);
    EXPECT_EQ(d.textures[0].name, "Diffuse Map [M]");
    EXPECT_EQ(d.flags.back().name, "Enable Alpha Test");
  }
  CDspMaterialDesc masked;
  CDspMaterial::DescribeType(masked, kDspMtlDiffuseSpecularMaskedColor);
  ASSERT_EQ(masked.scalars.size(), 2u);
  // Scalars are kept as raw 32-bit words, so the float is compared by its bits: 128.0f is
  // 0x43000000.
  EXPECT_EQ(masked.scalars[0].value, std::bit_cast<uint32_t>(128.0f));
  EXPECT_EQ(masked.colors[0].name, "default Masked Color");

  // Scalars and colour of the record; defaults without them.
  STestMaterialRecord record;
  record.scalars = {{kDspKeySpecular, std::bit_cast<uint32_t>(32.0f)}, {kDspKeyCustom1, std::bit_cast<uint32_t>(0.5f)}};
  record.colors = {{kDspKeyCustom1, {0.25f, 0.5f, 0.75f}}};
  const auto pc = f.Read(kDspMtlDiffuseSpecularMaskedColor, record, false);
  const auto& fields = static_cast<const CMtlDiffuseSpecularBase&>(*pc).GetFields();
  EXPECT_EQ(fields.specularPower, 32.0f);
  EXPECT_EQ(fields.translucency, 0.5f);
  EXPECT_EQ(fields.maskColor[2], 0.75f);
  EXPECT_EQ(fields.diffuse, nullptr);
  // A plain material whose record has no scalars falls back to a specular power of 16.
  const auto plain = f.Read(kDspMtlDiffuseSpecular, STestMaterialRecord{}, false);
  EXPECT_EQ(static_cast<const CMtlDiffuseSpecularBase&>(*plain).GetFields().specularPower, 16.0f);
}

TEST(DspDiffSpecMaterial, OnlyThePlainMemberKeepsTheStatesOfAKnownTexture) {
  SDiffSpecFixture f;
  CDspBaseTexturesDX9* textures = CDspBaseTexturesDX9::Get();
  const auto first = f.Read(kDspMtlDiffuseSpecular, STestMaterialRecord{});
  const int32_t handle = static_cast<const CMtlDiffuseSpecularBase&>(*first).GetFields().diffuse->GetHandle();
  // This pointer follows the live table entry, while marked and changed below are copies of it at
  // two moments. The later comparisons need both kinds.
  const SDspTextureEntry* entry = textures->GetEntry(handle);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->useOwnStates, 1u);
  const SDspTextureEntry marked = *entry;
  // The owner changes the states; a second plain material leaves them.
  textures->SetSamplerState(handle, 2561, 0x601);
  textures->SetSamplerState(handle, 2565, 0x503);
  const SDspTextureEntry changed = *textures->GetEntry(handle);
  // At least one of the two state arrays must really differ from the marked ones; otherwise the
  // comparisons that follow would pass whatever the materials did.
  EXPECT_FALSE(std::equal(std::begin(changed.filter), std::end(changed.filter), std::begin(marked.filter)) &&
               std::equal(std::begin(changed.address), std::end(changed.address), std::begin(marked.address)));
  // Names the same file as the first material, so it meets a texture that is already loaded, and
  // the owner's states must survive.
  const auto second = f.Read(kDspMtlDiffuseSpecular, STestMaterialRecord{});
  EXPECT_TRUE(std::equal(std::begin(entry->filter), std::end(entry->filter), std::begin(changed.filter)));
  EXPECT_TRUE(std::equal(std::begin(entry->address), std::end(entry->address), std::begin(changed.address)));
  // The other members always mark.
  const auto ao = f.Read(kDspMtlDiffuseSpecularAmbientOcclusion, STestMaterialRecord{});
  EXPECT_TRUE(std::equal(std::begin(entry->filter), std::end(entry->filter), std::begin(marked.filter)));
  EXPECT_TRUE(std::equal(std::begin(entry->address), std::end(entry->address), std::begin(marked.address)));
}

TEST(DspDiffSpecMaterial, OpacityBlendsAndDecidesDepthWrites) {
  SDiffSpecFixture f;
  const auto m = f.Read(kDspMtlDiffuseSpecular, STestMaterialRecord{});
  struct SCase {
    float o;
    uint32_t source, destination;
    bool depthWrite;
  };
  // Depth writes begin at exactly 0.5, so 0.49 and 0.5 lie on either side of the limit. The blend
  // factors change separately: both partial opacities share one pair and full opacity uses
  // another.
  for (const SCase& c : {SCase{0.49f, 0x30B, 0x30C, false}, SCase{0.5f, 0x30B, 0x30C, true},
                         SCase{1.0f, 0x101, 0x102, true}}) {
    SCOPED_TRACE(c.o);
    f.params.opacity = c.o;
    EXPECT_EQ(m->Render(f.view, &f.params, nullptr, 0), 0x6E020813u);
    EXPECT_EQ(f.state->sourceFactor, c.source);
    EXPECT_EQ(f.state->destinationFactor, c.destination);
    EXPECT_EQ(f.state->depthWrite != 0, c.depthWrite);
    EXPECT_EQ(f.state->depthComparison, 0x408u);
    // The opacity itself is handed to the blend stage as the constant blend colour.
    EXPECT_EQ(f.state->blendFactorColor[1], c.o);
    EXPECT_EQ(f.state->alphaComparison, 0x401u);
    EXPECT_EQ(f.state->cull, 0x703u);
    EXPECT_EQ(f.state->srgbWrite, 0x802u);
  }
  EXPECT_EQ(f.PixelClass(), "DiffSpec DS_PS");
  // Tint (scaled by the third factor), add colour and both maps.
  f.params.tint[0] = 0.5f;
  f.params.scales[2] = 0.5f;
  f.params.secondColor[1] = 0.25f;
  m->Render(f.view, &f.params, nullptr, 0);
  EXPECT_EQ(f.Pixel(2), (std::array<float, 4>{0.25f, 0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(f.Pixel(3)[1], 0.25f);
  const auto& fields = static_cast<const CMtlDiffuseSpecularBase&>(*m).GetFields();
  EXPECT_EQ(f.state->stages[0].texture, fields.diffuse->GetHandle());
  EXPECT_EQ(f.state->stages[1].texture, fields.specular->GetHandle());

  // Nothing is drawn at these opacities and the result is 0. NaN compares false with everything,
  // so a test written as opacity <= 0 would let it through; only a test for opacity > 0 turns away
  // all three.
  for (float o : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    f.params.opacity = o;
    EXPECT_EQ(m->Render(f.view, &f.params, nullptr, 0), 0u);
  }
  // Alpha-tested, skinned, per-vertex occlusion.
  STestMaterialRecord tested;
  // Flag 1 in the record switches on the alpha test, which shows below as another comparison and a
  // reference of 0.5.
  tested.flags = 1;
  const auto aov = f.Read(kDspMtlDiffuseSpecularAmbientOcclusionPerVertex, tested);
  // The loop above left NaN here, which would make Render return 0.
  f.params.opacity = 1.0f;
  f.params.skinned = 1;
  // This is 0x6E020813 from the plain draw with the bits 0x800C added.
  EXPECT_EQ(aov->Render(f.view, &f.params, nullptr, 0), 0x6E02881Fu);
  EXPECT_EQ(f.state->alphaComparison, 0x407u);
  EXPECT_EQ(f.state->alphaReference, 0.5f);
}

TEST(DspDiffSpecMaterial, TheMaskColourComesFromTheDataOrTheMaterial) {
  SDiffSpecFixture f;
  f.params.opacity = 1.0f;
  const auto plain = f.Read(kDspMtlDiffuseSpecularMaskedColor, STestMaterialRecord{});
  EXPECT_EQ(plain->Render(f.view, &f.params, nullptr, 0), 0x6E020813u);
  EXPECT_EQ(f.PixelClass(), "DiffSpec DS_PS MASKED");
  // With no dynamic data and no colour in the record, the mask is the material's default.
  EXPECT_EQ(f.Pixel(4), (std::array<float, 4>{1, 0, 1, 0}));

  const float player[4] = {0.2f, 0.4f, 0.6f, 0.3f};
  CMtlDiffuseSpecularMaskedColorRuntimeData data(player);
  plain->Render(f.view, &f.params, &data, 0);
  EXPECT_EQ(f.Pixel(4), (std::array<float, 4>{0.2f, 0.4f, 0.6f, 0.3f}));
  // Data of the base type carries no mask and gives zeros, unlike a null pointer, which gives the
  // material's own colour.
  CDspMaterialDynamicData empty;
  plain->Render(f.view, &f.params, &empty, 0);
  EXPECT_EQ(f.Pixel(4), (std::array<float, 4>{0, 0, 0, 0}));

  float mask[4];
  // Red comes from the third byte and blue from the lowest: 0x33 is 51, and 51 / 255 = 0.2. The
  // fourth value is the argument 0.25, not the top byte 0xFF.
  CMtlDiffuseSpecularMaskedColorRuntimeData::PlayerMaskColor(0xFF3366FF, 0.25f, mask);
  EXPECT_FLOAT_EQ(mask[0], 0x33 / 255.0f);
  EXPECT_FLOAT_EQ(mask[2], 1.0f);
  EXPECT_EQ(mask[3], 0.25f);

  // With a shadow map the mask moves to c4 of the shadow programs' own layout.
  CDspStdTexture shadowMap(64, 64, 21, 1);
  // The parameters hold just the address, so the texture must outlive the last Render that uses
  // them.
  f.params.shadowMap = &shadowMap;
  f.EnableShadows(0);
  plain->Render(f.view, &f.params, &data, 0);
  EXPECT_EQ(f.PixelClass(), "DiffSpec DS_PS MASKED SHADOW");
  EXPECT_EQ(f.Pixel(4), (std::array<float, 4>{0.2f, 0.4f, 0.6f, 0.3f}));
  // Stage 0 belongs to the shadow map here; in a draw without shadows it holds the diffuse map.
  EXPECT_EQ(f.state->stages[0].texture, shadowMap.GetHandle());
}

TEST(DspDiffSpecMaterial, ShadowFilterModesPickTheirPrograms) {
  SDiffSpecFixture f;
  f.params.opacity = 1.0f;
  CDspStdTexture shadowMap(64, 64, 21, 1);
  f.params.shadowMap = &shadowMap;
  // A single odd value in row 1, column 2, so that the row can be recognised among the vertex
  // constants.
  f.params.shadowMatrix[1][2] = 7.0f;
  // One material serves the whole loop, so the program has to be chosen at each Render from the
  // current settings and not once at creation.
  const auto m = f.Read(kDspMtlDiffuseSpecularAmbientOcclusion, STestMaterialRecord{});
  struct SCase {
    int32_t filter;
    const char* program;
  };
  for (const SCase& c : {SCase{0, "DiffSpec DS_PS AO SHADOW"}, SCase{1, "DiffSpec DS_PS AO SHADOW IRREGULAR=12"},
                         SCase{2, "DiffSpec DS_PS AO SHADOW IRREGULAR=12"}}) {
    SCOPED_TRACE(c.filter);
    f.EnableShadows(c.filter);
    EXPECT_EQ(m->Render(f.view, &f.params, nullptr, 0), 0x6E020813u);
    EXPECT_EQ(f.PixelClass(), c.program);
    // Row 1 of the shadow matrix at the unskinned, unlit variant's c15.
    EXPECT_EQ(f.state->vertexConstants[15][2], 7.0f);
  }
}

TEST(DspDiffSpecMaterial, ProgramClassesAndTheirRegisterMaps) {
  SDiffSpecFixture f;
  // The test owns the classes; MtlCreateDiffSpecPrograms fills the slots and reports how many it
  // used.
  std::unique_ptr<CDspGeneratedShader> classes[kMtlDiffSpecProgramCount];
  uint32_t count = 0;
  MtlCreateDiffSpecPrograms(classes, count);
  ASSERT_EQ(count, kMtlDiffSpecProgramCount);
  // Gives a borrowed pointer into classes, or null for an unknown name.
  const auto find = [&](const std::string& name) -> CDspGeneratedShader* {
    for (uint32_t i = 0; i < count; ++i) {
      if (classes[i]->GetName() == name) return classes[i].get();
    }
    return nullptr;
  };
  struct SMap {
    // A row names a class, the index of one of its variants and the register map expected there.
    // An entry of -1 stands for an input that the variant has no register for.
    const char* name;
    uint32_t variant;
    std::vector<int32_t> entries;
  } maps[] = {
      {"CShdVS_DS", 0, {-1, -1, -1, -1, -1, -1, 12, 10, 0}},               // key 0x02, model 1.1
      {"CShdVS_DSMC", 1, {-1, -1, 16, 15, 14, 17, 12, 10, 0}},             // key 0x02, model 2.0
      {"CShdVS_DSAOV", 19, {85, 10, 107, 106, 105, 108, 103, 101, 8}},      // key 0x3F, model 2.0
      {"CShdPS_DSAO", 1, {-1, -1, 0, 1, 1, 0}},                            // model 1.4
      {"CShdPS_DS_ShadowmapIrregular", 0, {1, 0, 2, 3, 1, 0, 2}},
      {"CShdPS_DSMC", 2, {1, 0, 4, 2, 3, 0, 1}},
      {"CShdPS_DSMC_Shadowmap1x1", 0, {4, 1, 0, 2, 3, 1, 0, 2}},
  };
  for (const SMap& m : maps) {
    SCOPED_TRACE(m.name);
    CDspGeneratedShader* c = find(m.name);
    ASSERT_NE(c, nullptr);
    const SDspShaderRegisterMap* map = c->GetVariantData(m.variant);
    ASSERT_NE(map, nullptr);
    // The map is a bare pointer without a length, so the number of expected entries decides how
    // far it is read.
    for (size_t i = 0; i < m.entries.size(); ++i) EXPECT_EQ(map[i], m.entries[i]) << i;
  }
  EXPECT_EQ(find("CShdVS_DS")->GetVariantCount(), 20u);
  EXPECT_EQ(find("CShdPS_DSAOV")->GetVariantCount(), 3u);
  EXPECT_EQ(find("CShdPS_DSMC_ShadowmapIrregular")->GetVariantCount(), 1u);
  // Model-1.1 eight-light variants draw with the two-light program.
  SDspShaderVariant eight;
  find("CShdVS_DS")->GetVariant(16, eight);
  // The key still asks for eight lights; only the program behind it is the smaller one. Code that
  // goes by the key alone cannot tell.
  EXPECT_EQ(eight.featureKey, 0x3Eu);
  EXPECT_NE(std::find(eight.program->defines.begin(), eight.program->defines.end(), "POINT_LIGHTS=2"),
            eight.program->defines.end());

  // The handlers register by name and go with DestroyInstance.
  const std::string names[4] = {CMtlDiffuseSpecularHandler::Instance()->GetName(),
                                CMtlDiffuseSpecularAmbientOcclusionHandler::Instance()->GetName(),
                                CMtlDiffuseSpecularAmbientOcclusionPerVertexHandler::Instance()->GetName(),
                                CMtlDiffuseSpecularMaskedColorHandler::Instance()->GetName()};
  // Handler names are separate from the material descriptions: this one belongs to the member
  // described as "Diff/Spec AO per Vtx".
  EXPECT_EQ(names[2], "MtlHyaline");
  EXPECT_EQ(names[3], "Diffuse Specular w/ Masked Color");
  EXPECT_GE(CMtlDiffuseSpecularHandler::Instance()->GetId(), 0);
  CMtlDiffuseSpecularHandler::Instance()->DestroyInstance();
  EXPECT_FALSE(CMtlDiffuseSpecularHandler::HasInstance());
}
