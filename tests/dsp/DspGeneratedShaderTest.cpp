/*
 * Checks how generated shader classes choose a variant for the device and the draw, and what
 * lighting constants they write. Small test classes serve variants from a table whose programs
 * carry their key and model in their name, so the bound program reveals the choice. Activate picks
 * the variant, and the register map of that variant then decides where the lights go. The vertex
 * constants are filled with a marker value first, so registers that were not written can be
 * recognised.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dsp/DspDrawParams.h"
#include "dsp/DspGeneratedShader.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "platform/display/DspRecordDevice.h"
#include "support/DspTestRecordDisplay.h"

namespace {

// A display whose device reports the given vertex and pixel models.
struct SShaderFixture {
  CTestRecordDisplay display;
  CDspRenderStateDX9* state = nullptr;
  SShaderFixture(uint32_t vertexModel, uint32_t pixelModel) {
    display.Recorder().SetShaderVersions(vertexModel, pixelModel);
    display.RestartDisplay();
    EXPECT_TRUE(display.CreateDevice(800, 600)) << display.LogText();
    state = CDspRenderStateDX9::Get();
    // The draws here never produce -7, so a register that still holds it was not written.
    for (auto& reg : state->vertexConstants) std::fill(std::begin(reg), std::end(reg), -7.0f);
  }
  const float* C(int32_t reg) const { return state->vertexConstants[reg]; }
  // The first define is the program's name, as STable gives each program exactly one.
  std::string VertexDefines() const {
    const auto& p = display.Device()->GetState().vertexProgram;
    return p ? p->defines.front() : "";
  }
  std::string PixelDefines() const {
    const auto& p = display.Device()->GetState().pixelProgram;
    return p ? p->defines.front() : "";
  }
};

// Programs named by their key and model, so that the bound one tells which
// variant was taken.
struct STable {
  // The variants hold pointers into programs. Reserving the space and filling programs completely
  // before the second loop keeps those pointers valid. A copy of the table would still point into
  // the original.
  std::vector<SDspShaderVariant> variants;
  std::vector<SDspProgramDesc> programs;
  STable(EDspShaderStage stage, const std::vector<std::pair<uint32_t, uint32_t>>& keysAndModels) {
    programs.reserve(keysAndModels.size());
    for (size_t i = 0; i < keysAndModels.size(); ++i) {
      const auto [key, model] = keysAndModels[i];
      // Key 6 at model 0x200 in place 2 becomes "6/512#2", with the model in decimal. The place
      // tells apart entries with the same key and model.
      const std::string name = std::to_string(key) + "/" + std::to_string(model) + "#" + std::to_string(i);
      programs.push_back({"Test", stage, {name}, {}});
    }
    for (size_t i = 0; i < keysAndModels.size(); ++i) {
      variants.push_back({keysAndModels[i].first, keysAndModels[i].second, &programs[i]});
    }
  }
};

// Register map: palette, ambient, directional, point lights, light count.
constexpr int32_t kPlainMap[5] = {-1, 10, 12, 14, 8};
constexpr int32_t kSkinnedMap[5] = {10, 85, 87, 89, 8};

class CTestVertexShader final : public CDspGeneratedVertexShader {
 public:
  CTestVertexShader(const STable& table, uint32_t mask)
      : CDspGeneratedVertexShader("CShdVS_Test", static_cast<uint32_t>(table.variants.size()), mask),
        m_table(table) {}
  void GetVariant(uint32_t i, SDspShaderVariant& out) const override { out = m_table.variants[i]; }
  const SDspShaderRegisterMap* GetVariantData(uint32_t i) const override {
    // Bit 0 of the key marks a skinned variant, whose bone palette starts at c10 and moves the
    // lighting up to c85.
    return (m_table.variants[i].featureKey & 1) ? kSkinnedMap : kPlainMap;
  }
  // Register(n) looks up entry n of the map in use, so these answers change with the variant that
  // was activated.
  int32_t GetBonePaletteRegister() const override { return Register(0); }
  int32_t GetAmbientRegister() const override { return Register(1); }
  int32_t GetDirectionalLightRegister() const override { return Register(2); }
  int32_t GetPointLightRegister() const override { return Register(3); }
  int32_t GetPointLightCount() const override { return Register(4); }

 private:
  // Held by reference, so the table must outlive the shader.
  const STable& m_table;
};

class CTestPixelShader final : public CDspGeneratedPixelShader {
 public:
  explicit CTestPixelShader(const STable& table)
      : CDspGeneratedPixelShader("CShdPS_Test", static_cast<uint32_t>(table.variants.size())), m_table(table) {}
  void GetVariant(uint32_t i, SDspShaderVariant& out) const override { out = m_table.variants[i]; }

 private:
  const STable& m_table;
};

// Every key of the full lighting family at 2.0, and the plain key at 1.1.
std::vector<std::pair<uint32_t, uint32_t>> FullFamily() {
  std::vector<std::pair<uint32_t, uint32_t>> keys = {{0, 0x101}};
  for (uint32_t skinned : {0u, 1u}) {
    // The light bits pile up: 0x04 for one light, 0x0C for two, 0x1C for four and 0x3C for eight.
    // With the plain key in front, key 6 is at place 2.
    for (uint32_t light : {0u, 0x04u, 0x0Cu, 0x1Cu, 0x3Cu}) keys.push_back({skinned | 2 | light, 0x200});
  }
  return keys;
}

SDspDrawParams LitParams(uint32_t pointLights) {
  SDspDrawParams p;
  // Four triples: direction, light colour, ambient from above and ambient from below. Most values
  // are squares, so their roots are easy to check by hand.
  const float dir[12] = {0, 1, 0, 0.64f, 0.36f, 0.16f, 0.25f, 0.25f, 0.25f, 0.09f, 0.09f, 0.09f};
  std::copy(std::begin(dir), std::end(dir), p.directional);
  for (uint32_t k = 0; k < pointLights; ++k) {
    SDspPointLight light;
    // Red grows by 0.1 per light and x counts the lights, so each slot can be matched to its
    // light. A range of 2 gives 1 / range^2 = 0.25.
    light.color[0] = 0.1f * float(k + 1);
    light.position[0] = float(k);
    light.range = 2.0f;
    p.AddPointLight(light, 0.35f);
  }
  p.scales[0] = 1.0f;
  p.scales[1] = 1.0f;
  p.flag = 1;
  return p;
}

}  // namespace

TEST(DspGeneratedShader, ModelsPerStageAndSquareRootLighting) {
  // The vertex and pixel models differ, so each stage must go by its own. Colours arrive as square
  // roots with this pixel model; the tests with pixel model 2.0 find them unchanged.
  SShaderFixture f(0x200, 0x104);
  const STable pixels(EDspShaderStage::Pixel, {{0, 0x101}, {0, 0x200}, {0, 0x104}});
  CTestPixelShader ps(pixels);
  ASSERT_TRUE(ps.Activate());
  // Model 1.4 is 0x104, or 260: the highest in the table that the device can run, although 2.0 is
  // listed before it.
  EXPECT_EQ(f.PixelDefines(), "0/260#2");

  const STable vertices(EDspShaderStage::Vertex, FullFamily());
  CTestVertexShader vs(vertices, 0x3F);
  const SDspDrawParams p = LitParams(1);
  EXPECT_EQ(vs.Activate(p, 8), 0u);
  EXPECT_EQ(vs.GetCurrentKey(), 0x06u);
  EXPECT_EQ(f.VertexDefines(), "6/512#2");
  // Ambient from sqrt(0.25) above and sqrt(0.09) below: 0.4 and 0.1.
  EXPECT_FLOAT_EQ(f.C(10)[0], 0.4f);
  EXPECT_FLOAT_EQ(f.C(11)[0], 0.1f);
  EXPECT_EQ(f.C(12)[1], 1.0f);
  // Directional: sqrt(L + A) - sqrt(A) = sqrt(0.89) - 0.5.
  EXPECT_FLOAT_EQ(f.C(13)[0], std::sqrt(0.89f) - 0.5f);
  // The point light's colour as its square root, its position and 1 / range^2 unchanged.
  EXPECT_FLOAT_EQ(f.C(15)[0], std::sqrt(p.pointLights[0].color[0]));
  EXPECT_FLOAT_EQ(f.C(14)[3], 0.25f);
  EXPECT_EQ(f.C(15)[3], 0.0f);
}

TEST(DspGeneratedShader, LightClassesSkinningAndTheLaterOfEqualVariants) {
  SShaderFixture f(0x200, 0x200);
  const STable full(EDspShaderStage::Vertex, FullFamily());
  CTestVertexShader all(full, 0x3F);
  // The mask drops the bits above two lights, so a three-light draw that would use key 0x1E ends
  // at 0x0E.
  CTestVertexShader upToTwo(full, 0x0F);
  struct Case {
    CTestVertexShader* shader;
    uint32_t lights;
    uint32_t key;
    // Four slots end at c21, two at c17 and eight at c29. Without point lights it is c13, the
    // directional colour.
    int32_t lastWritten;  // the colour register of the last light slot filled
  };
  for (const Case& c : {Case{&all, 3, 0x1E, 21}, Case{&upToTwo, 3, 0x0E, 17}, Case{&all, 8, 0x3E, 29},
                        Case{&all, 1, 0x06, 15}, Case{&upToTwo, 0, 0x02, 13}}) {
    SCOPED_TRACE(c.lights);
    // The cases share one set of registers, so the marker is put back before each; only the first
    // component is looked at.
    for (auto& reg : f.state->vertexConstants) reg[0] = -7.0f;
    SDspDrawParams p = LitParams(c.lights);
    EXPECT_EQ(c.shader->Activate(p, 8), 0u);
    EXPECT_EQ(c.shader->GetCurrentKey(), c.key);
    EXPECT_NE(f.C(c.lastWritten)[0], -7.0f);
    // The next register must be untouched, which shows that writing stops with the slots of the
    // chosen key.
    EXPECT_EQ(f.C(c.lastWritten + 1)[0], -7.0f);
  }
  // With a 3-light draw the fourth slot carries the draw's fourth record (zero).
  SDspDrawParams three = LitParams(3);
  all.Activate(three, 8);
  EXPECT_EQ(f.C(21)[0], 0.0f);
  // Slot 2 has its colour at 15 + 2 * 2 = 19, and the value is not a square root here.
  EXPECT_EQ(f.C(19)[0], three.pointLights[2].color[0]);

  SDspDrawParams skinned = LitParams(0);
  skinned.skinned = 0;
  EXPECT_EQ(all.Activate(skinned, 8), 0u);
  EXPECT_EQ(all.GetCurrentKey(), 0x02u);
  skinned.skinned = 1;
  // A skinned draw returns extra bits, where an unskinned one returns 0.
  EXPECT_EQ(all.Activate(skinned, 8), 0x0Cu);
  EXPECT_EQ(all.GetCurrentKey(), 0x03u);
  // The ambient register has moved from 10 to 85 with the skinned variant's map.
  EXPECT_EQ(all.GetAmbientRegister(), 85);

  // Entries 0 and 2 are equal in key and model; the later one is bound.
  const STable twins(EDspShaderStage::Pixel, {{0, 0x200}, {0, 0x101}, {0, 0x200}});
  CTestPixelShader ps(twins);
  ASSERT_TRUE(ps.Activate());
  EXPECT_EQ(f.PixelDefines(), "0/512#2");
}

TEST(DspGeneratedShader, IntensityFactorOfPointLights) {
  SShaderFixture f(0x200, 0x200);
  const STable full(EDspShaderStage::Vertex, FullFamily());
  CTestVertexShader vs(full, 0x3F);
  SDspDrawParams p = LitParams(1);
  // A colour of 1 leaves the bare intensity factor in the register.
  p.pointLights[0].color[0] = 1.0f;
  p.scales[0] = 0.5f;
  p.scales[1] = 2.0f;
  // With the flag at 0 the factor is scales[1] * scales[0]^0.35, that is 2 * 0.7846 = 1.569. The
  // exponent is the number LitParams passes with each light. With the flag at 1 the colour goes
  // through unscaled.
  p.flag = 0;
  vs.Activate(p, 8);
  EXPECT_NEAR(f.C(15)[0], 2.0 * std::pow(0.5, 0.35), 1e-5);
  EXPECT_NEAR(f.C(15)[0], 1.569, 1e-3);
  p.flag = 1;
  vs.Activate(p, 8);
  EXPECT_FLOAT_EQ(f.C(15)[0], 1.0f);
}

TEST(DspGeneratedShader, ProgramsWithoutAVariantForTheDeviceBindNothing) {
  SShaderFixture f(0x200, 0x104);
  const STable only20(EDspShaderStage::Pixel, {{0, 0x200}});
  CTestPixelShader ps(only20);
  EXPECT_FALSE(ps.Activate());
  EXPECT_EQ(ps.GetCurrentMap(), nullptr);
  EXPECT_FALSE(ps.HasProgram());
  // Asked twice on purpose of the count below: the failure is logged once, not on each call.
  EXPECT_FALSE(ps.HasProgram());
  EXPECT_EQ(f.display.CountLogLines("CShdPS_Test: no program for this device"), 1u);
  // The device has no pixel program at all, so the failed Activate left nothing bound.
  EXPECT_FALSE(f.display.Device()->GetState().pixelProgram.has_value());

  // A table without variants has to fail in the same way, with no entry to fall back on.
  const STable none(EDspShaderStage::Pixel, {});
  CTestPixelShader empty(none);
  EXPECT_FALSE(empty.Activate());
}

TEST(DspGeneratedShader, FeatureKeysAndTheirNames) {
  struct Case {
    uint32_t key;
    int32_t slot;
  };
  // Slots go in groups of five light levels: none, 1, 2, 4, 8. The directional bit 0x02 adds 5,
  // 0x40 adds 5 more, and skinning adds 15, so 0x43 is 5 + 5 + 15 = 25 and 0x7F is four further,
  // 29. Keys that break the nesting give -1: 0x40 needs 0x02, and 0x08 needs 0x04.
  for (const Case& c : {Case{0, 0}, Case{0x3C, 4}, Case{0x02, 5}, Case{0x42, 10}, Case{0x01, 15}, Case{0x43, 25},
                        Case{0x7F, 29}, Case{0x40, -1}, Case{0x08, -1}, Case{200, -1}}) {
    EXPECT_EQ(CDspGeneratedVertexShader::GetFeatureKeySlot(c.key), c.slot) << c.key;
  }
  EXPECT_FALSE(CDspGeneratedVertexShader::IsValidFeatureKey(0x41));
  // The old text must be gone afterwards: the names replace the string and are not appended to it.
  std::string names = "old";
  CDspGeneratedVertexShader::GetFeatureNames(0x3F, names);
  EXPECT_EQ(names, "skinned directional_light point_light_x8 ");
  CDspGeneratedVertexShader::GetFeatureNames(0x0F, names);
  EXPECT_EQ(names, "skinned directional_light point_light_x2 ");
  const float v[4] = {1, -2, 3, 0.5f};
  float out[4];
  ScaleVector4(out, 2.0f, v);
  EXPECT_EQ(out[1], -4.0f);
  EXPECT_EQ(out[3], 1.0f);
}

// A lit class whose register map lacks the ambient, directional or point-light
// entry (-1), or that names none at all (the base answers 0), lights nothing
// in c0-c9: the view's world transform and camera there stay as they were.
TEST(DspGeneratedShader, AClassLackingALightingEntryLeavesTheWorldTransformAlone) {
  SShaderFixture f(0x200, 0x200);
  const STable full(EDspShaderStage::Vertex, FullFamily());
  // Serves one map for every variant. With entries off, the three getters fall back to the base
  // class, although the map itself has the registers.
  class CMapShader final : public CDspGeneratedVertexShader {
   public:
    CMapShader(const STable& table, const int32_t* map, bool entries)
        : CDspGeneratedVertexShader("CShdVS_Test", static_cast<uint32_t>(table.variants.size()), 0x3F),
          m_table(table), m_map(map), m_entries(entries) {}
    void GetVariant(uint32_t i, SDspShaderVariant& out) const override { out = m_table.variants[i]; }
    const SDspShaderRegisterMap* GetVariantData(uint32_t) const override { return m_map; }
    int32_t GetAmbientRegister() const override {
      return m_entries ? Register(1) : CDspGeneratedVertexShader::GetAmbientRegister();
    }
    int32_t GetDirectionalLightRegister() const override {
      return m_entries ? Register(2) : CDspGeneratedVertexShader::GetDirectionalLightRegister();
    }
    int32_t GetPointLightRegister() const override {
      return m_entries ? Register(3) : CDspGeneratedVertexShader::GetPointLightRegister();
    }

   private:
    const STable& m_table;
    // Points into the case being run, which lives as long as the loop.
    const int32_t* m_map;
    bool m_entries;
  };
  struct Case {
    const char* name;
    int32_t map[5];
    bool entries;
    // Proves that the rest of the lighting still works: a missing entry may silence its own light
    // but not the others.
    int32_t written;  // a register the class does have, written; -1 for none
  };
  for (const Case& c : {Case{"no ambient", {-1, -1, 12, 14, 8}, true, 12},
                        Case{"no directional", {-1, 10, -1, 14, 8}, true, 10},
                        Case{"no point lights", {-1, 10, 12, -1, 8}, true, 11},
                        Case{"no entries at all", {-1, 10, 12, 14, 8}, false, -1}}) {
    SCOPED_TRACE(c.name);
    for (auto& reg : f.state->vertexConstants) std::fill(std::begin(reg), std::end(reg), -7.0f);
    CMapShader shader(full, c.map, c.entries);
    shader.Activate(LitParams(3), 8);
    // A map is in use, so a variant was found, and untouched registers do not simply mean that
    // Activate gave up.
    ASSERT_NE(shader.GetCurrentMap(), nullptr);
    // Two-register writes make both wrong starts visible: from 0 they would cover c0 and c1, and
    // from -1 the second one would land in c0.
    for (int32_t reg = 0; reg < 10; ++reg) EXPECT_EQ(f.C(reg)[0], -7.0f) << "c" << reg;
    if (c.written >= 0) {
      EXPECT_NE(f.C(c.written)[0], -7.0f);
    }
  }
}
