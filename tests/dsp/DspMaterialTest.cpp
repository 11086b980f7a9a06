/*
 * Feeds material records made by TestWriteMaterialRecord through CDspMaterial::CreateFromStream
 * and checks the fields, draw priorities and exceptions that come out; some tests build materials
 * straight from their constructors instead. Drawing is observed without a device:
 * SRecordingHandlers registers itself as the handler object, the Render methods of a material call
 * into it, and the test compares what it stored or returned. That registration is shared state, so
 * the recorder has to be alive during each draw it is meant to see. The last test covers the
 * descriptions and names kept for type codes and keys.
 */
#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <string>

#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspStdMaterials.h"
#include "content/DspTestMaterials.h"
#include "content/TestBytes.h"

namespace {

// If CreateFromStream throws, the store to consumed is never reached and the caller's variable
// keeps its old value. A null result does report the position, which lets a test see how far the
// reader got before giving up.
std::unique_ptr<CDspMaterial> Read(const std::string& bytes, uint32_t* consumed = nullptr) {
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  auto m = CDspMaterial::CreateFromStream(in);
  if (consumed) *consumed = in.Tell();
  return m;
}

// Records what the materials hand to their handlers.
struct SRecordingHandlers final : IDspStdMaterialHandlers, IDspPassHandlers {
  // One object fills both slots through its two interfaces. The destructor writes null and does
  // not restore an earlier handler, so two recorders must not overlap: when the inner one dies,
  // the outer one is unregistered too.
  SRecordingHandlers() {
    DspSetStdMaterialHandlers(this);
    DspSetPassHandlers(this);
  }
  ~SRecordingHandlers() override {
    DspSetStdMaterialHandlers(nullptr);
    DspSetPassHandlers(nullptr);
  }
  uint32_t RenderStandard(CDspView*, const SDspStdMaterialBlock&, const SDspDrawParams*, CDspMaterialDynamicData*,
                          uint32_t) override {
    // The material handlers return 1 and the pass handlers return 0x801 or 0x803, so the value
    // that comes back from a Render call tells which group it went through.
    return 1;
  }
  uint32_t RenderSingleColor(CDspView*, const SDspSingleColorBlock&, const SDspDrawParams*, CDspMaterialDynamicData*,
                             uint32_t) override {
    return 1;
  }
  uint32_t RenderMonoColor(CDspView*, const SDspMonoColorBlock&, const SDspDrawParams*, CDspMaterialDynamicData*,
                           uint32_t) override {
    return 1;
  }
  uint32_t RenderVertexColor(CDspView*, const SDspVertexColorBlock&, const SDspDrawParams*, CDspMaterialDynamicData*,
                             uint32_t) override {
    return 1;
  }
  uint32_t RenderTextured(CDspView*, const SDspTexturedBlock& b, const SDspDrawParams*, CDspMaterialDynamicData*,
                          uint32_t) override {
    // Taken at the moment of the draw, so these hold the block as it stands after any conversion
    // by the material.
    texturedBlend = b.blend;
    texturedMode = b.displayMode;
    return 1;
  }
  uint32_t RenderFont(CDspView*, const SDspFontBlock&, const SDspDrawParams*, CDspMaterialDynamicData*,
                      uint32_t) override {
    return 1;
  }
  uint32_t RenderDebug(CDspView*, const SDspDebugBlock&, const SDspDrawParams*, CDspMaterialDynamicData*,
                       uint32_t) override {
    return 1;
  }
  uint32_t Shadowmap(CDspView*, const SDspDrawParams*, CDspTexture*, float) override { return 0x801; }
  uint32_t Flatshade(CDspView*, const SDspDrawParams*, const float value[4], CDspTexture*, float) override {
    // The four floats are copied because the test reads them after the call has returned, when the
    // array behind the pointer may be gone.
    for (int i = 0; i < 4; ++i) flat[i] = value[i];
    return 0x801;
  }
  uint32_t Normals(CDspView*, const SDspDrawParams*, const float*) override { return 0x803; }

  // No case expects mode 99, so a handler that was never called cannot pass for one that received
  // mode 0.
  uint32_t texturedBlend = 0, texturedMode = 99;
  float flat[4] = {};
};

// Fills every list whatever the form, so differences between forms come from what a form carries
// and not from the input. The flags are 0, which means that a 1 read back was not taken from this
// record.
STestMaterialRecord FullRecord(uint32_t form) {
  STestMaterialRecord r;
  r.form = form;
  r.flags = 0;
  r.parameterVersion = 7;
  r.textures = {{kDspKeyDiffuse, "wall.dds", 0.25f}, {kDspKeySpecular, "spec.dds", 0}};
  r.colors = {{kDspKeyDiffuse, {0.5f, 0.25f, 1.0f}}};
  r.scalars = {{kDspKeyCustom1, std::bit_cast<uint32_t>(0.75f)}};
  r.words = {779, 3};
  r.strings = {"one", ""};
  return r;
}

}  // namespace

TEST(DspMaterialRecord, EveryFormReadsItsListsAndFlags) {
  struct Case {
    uint32_t form;
    uint32_t flags;  // as read
    int32_t version;
    size_t words, strings;
  };
  // Each form adds one thing to the form before it: 0xFADED002 the words, 0xFADED003 the strings,
  // 0xFADED004 the parameter version and 0xFADED005 the flags. What a form does not carry gets a
  // default: version -1, empty lists and, for the first four, flags of 1. Form 0 has none of the
  // extras and reads with flags 0.
  for (const Case& c : {Case{0xFADED001, 1, -1, 0, 0}, Case{0xFADED002, 1, -1, 2, 0}, Case{0xFADED003, 1, -1, 2, 2},
                        Case{0xFADED004, 1, 7, 2, 2}, Case{0xFADED005, 0, 7, 2, 2}, Case{0, 0, -1, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << std::hex << c.form);
    uint32_t consumed = 0;
    // The type code has to stay mono-colour, because the static_cast at the end of the loop does
    // not check the type.
    const std::string bytes = TestWriteMaterialRecord(FullRecord(c.form), kDspMtlMonoColor);
    auto m = Read(bytes, &consumed);
    ASSERT_NE(m, nullptr);
    // The reader must stop exactly at the end of the record. One byte too few or too many would
    // shift everything that follows it in a longer stream.
    EXPECT_EQ(consumed, bytes.size());
    EXPECT_EQ(m->flags, c.flags);
    EXPECT_EQ(m->parameterVersion, c.version);
    EXPECT_EQ(m->words.size(), c.words);
    EXPECT_EQ(m->strings.size(), c.strings);
    std::string name;
    float detail = 0;
    ASSERT_TRUE(m->GetTexture(kDspKeyDiffuse, name, detail));
    // The old form keeps the zero byte as the name's last character.
    EXPECT_EQ(name, c.form == 0 ? std::string("wall.dds", 9) : std::string("wall.dds"));
    EXPECT_EQ(detail, 0.25f);
    uint32_t value = 0;
    ASSERT_TRUE(m->GetScalar(kDspKeyCustom1, value));
    EXPECT_EQ(std::bit_cast<float>(value), 0.75f);
    // The 9s are markers: a failed lookup must return false and also leave the caller's array as
    // it was.
    float rgb[3] = {9, 9, 9};
    EXPECT_FALSE(m->GetColor(kDspKeySpecular, rgb));
    EXPECT_EQ(rgb[0], 9.0f);
    // The mono-colour material took its colour from the record.
    EXPECT_EQ(static_cast<CDspMonoColorMaterial&>(*m).block.color[1], 0.25f);
  }

  STestMaterialRecord old;
  old.form = 0;
  old.textures = {{kDspKeyDiffuse, "abcde", 0}};
  auto m = Read(TestWriteMaterialRecord(old, kDspMtlVertexColor));
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->textures.size(), 1u);
  // Five letters and the zero byte make six characters, so such a name does not compare equal to a
  // plain "abcde".
  EXPECT_EQ(m->textures[0].name.size(), 6u);
  EXPECT_EQ(m->textures[0].name.back(), '\0');
}

TEST(DspMaterialRecord, BadRecordsAreRefusedWholeAndUnknownCodesGiveNull) {
  uint32_t consumed = 0;
  EXPECT_EQ(Read(TestWriteMaterialRecord(FullRecord(0xFADED005), kDspMtlWater), &consumed), nullptr);
  // The two bytes are the type code. With an unknown code the body is not skipped, so the stream
  // is left standing at the start of it.
  EXPECT_EQ(consumed, 2u);
  // Known to the factory but not built here: nothing, until its class registers.
  EXPECT_EQ(Read(TestWriteMaterialRecord(FullRecord(0xFADED005), kDspMtlLava)), nullptr);
  EXPECT_FALSE(CDspMaterial::RegisterCreator(kDspMtlWater, nullptr));

  // Counts past the bytes left, a truncated list, an old-form name without a zero byte.
  std::string huge = TestWriteMaterialRecord(STestMaterialRecord{}, kDspMtlStandard);
  // The count sits at offset 14, after the two-byte type code and twelve more bytes. The patched
  // value claims 268,435,456 textures, far more than the bytes that follow could hold.
  CTestBytes::PatchU32(huge, 2 + 12, 0x10000000);  // texture count
  std::string truncated = TestWriteMaterialRecord(FullRecord(0xFADED003), kDspMtlStandard);
  truncated.resize(truncated.size() - 3);
  STestMaterialRecord old;
  old.form = 0;
  std::string endless = TestWriteMaterialRecord(old, kDspMtlStandard);
  endless[2 + 4] = 1;  // one texture: key, then name bytes that never end
  endless.append(4, 'k');
  endless.append(CDspMaterial::kMaxOldFormName + 8, 'x');
  // Damaged data has to end in an exception, unlike an unknown type code, which gives a null
  // pointer. A caller therefore never receives a half-filled material.
  for (const std::string* bytes : {&huge, &truncated, &endless}) {
    EXPECT_THROW(Read(*bytes), CBaseStreamException);
  }
}

TEST(DspStdMaterials, ConstructorsSetBlocksAndPriorities) {
  const float orange[3] = {1.0f, 0.5f, 0.0f};
  // Alpha 0.5 gives priority 5120, while the opaque material further down gets 1024. The colour is
  // split into 0.8 for diffuse and 0.2 for second: the green of 0.5 becomes 0.4 and 0.1, which add
  // up to the input again.
  CDspSingleColorMaterial single(orange, 0.5f, 0);
  EXPECT_EQ(single.priorities[0], 5120u);
  EXPECT_EQ(single.priorities[3], 5120u);
  EXPECT_FLOAT_EQ(single.block.diffuse[0], 0.8f);
  EXPECT_FLOAT_EQ(single.block.diffuse[1], 0.4f);
  EXPECT_FLOAT_EQ(single.block.second[0], 0.2f);
  EXPECT_FLOAT_EQ(single.block.second[1], 0.1f);
  EXPECT_EQ(single.block.diffuse[2], 0.0f);
  EXPECT_EQ(CDspSingleColorMaterial(orange, 1).priorities[0], 1024u);

  struct Case {
    uint32_t flags;
    uint32_t priority;
  };
  // Bit 0 turns on the alpha test and bit 16 cobweb. Cobweb decides the priority when both are
  // set: 0x10001 gives 5120, not the 2048 of the alpha test alone.
  for (const Case& c : {Case{0, 1024}, Case{1, 2048}, Case{0x10001, 5120}, Case{0x10000, 5120}}) {
    STestMaterialRecord r;
    r.flags = c.flags;
    auto m = Read(TestWriteMaterialRecord(r, kDspMtlStandard));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->priorities[0], c.priority) << c.flags;
    const auto& b = static_cast<CDspStdMaterial&>(*m).block;
    EXPECT_EQ(b.alphaTest, c.flags & 1);
    EXPECT_EQ(b.cobweb, (c.flags >> 16) & 1);
    // The record has no colour, so this is the default.
    EXPECT_EQ(b.diffuse[1], 1.0f);
  }

  // The single-colour record: alpha from 'cst1', defaults magenta.
  STestMaterialRecord r;
  r.scalars = {{kDspKeyCustom1, std::bit_cast<uint32_t>(0.3f)}};
  auto m = Read(TestWriteMaterialRecord(r, kDspMtlSingleColor));
  const auto& sb = static_cast<CDspSingleColorMaterial&>(*m).block;
  // Exact comparison works here because the float travels through the record as its raw bits.
  EXPECT_EQ(sb.alpha, 0.3f);
  EXPECT_EQ(sb.diffuse[0], 1.0f);
  EXPECT_EQ(sb.diffuse[1], 0.0f);
  EXPECT_EQ(sb.mode, 0u);
}

TEST(DspStdMaterials, TexturedRecordsConvertOnTheFirstDraw) {
  SRecordingHandlers handlers;
  struct Case {
    std::vector<uint32_t> words;
    uint32_t flags;
    uint32_t priority;
    uint32_t blend, mode;
  };
  // The first word is a blend code that the first draw may rewrite: 779 arrives as 780 with mode
  // 1, and 2 arrives as 771, while 770 and 776 pass unchanged. An empty list behaves like 770. The
  // priority is already fixed after reading, and blending outranks the alpha test: 776 with flag 1
  // gives 5120, but 770 with flag 1 gives 2048.
  for (const Case& c : {Case{{779}, 0, 5120, 780, 1}, Case{{772, 1}, 0, 5120, 771, 1}, Case{{2}, 0, 5120, 771, 0},
                        Case{{770}, 1, 2048, 770, 0}, Case{{}, 0, 1024, 770, 0}, Case{{776}, 1, 5120, 776, 0}}) {
    SCOPED_TRACE(c.words.empty() ? 0u : c.words[0]);
    STestMaterialRecord r;
    r.words = c.words;
    r.flags = c.flags;
    r.parameterVersion = 1;  // glow from the first scalar, which is missing: 0
    auto m = Read(TestWriteMaterialRecord(r, kDspMtlTextured));
    ASSERT_NE(m, nullptr);
    auto& t = static_cast<CDspTexturedMaterial&>(*m);
    EXPECT_EQ(t.priorities[0], c.priority);
    EXPECT_EQ(t.block.glow, 0.0f);
    EXPECT_EQ(t.block.alphaRef, c.flags ? 0.5f : 0.0f);
    SDspDrawParams params;
    // A null view is enough because the recorder ignores it. The 1 is the handler's own return
    // value, passed back by Render.
    EXPECT_EQ(t.Render(nullptr, &params, nullptr, 0), 1u);
    EXPECT_EQ(handlers.texturedBlend, c.blend);
    EXPECT_EQ(handlers.texturedMode, c.mode);
    // Once only.
    t.block.blend = 779;
    // The first case turned 779 into 780, so a second conversion would show up as 780 here.
    t.Render(nullptr, &params, nullptr, 0);
    EXPECT_EQ(handlers.texturedBlend, 779u);
  }

  // The typed null selects the constructor that takes a texture.
  CDspTexturedMaterial quad(static_cast<CDspTexture*>(nullptr));
  quad.SetAlphaTest(0.5f);
  EXPECT_EQ(quad.priorities[0], 2048u);
  // A reference value of 0 switches the test off again, and the priority is worked out anew on
  // each call: 2048 with the test, 1024 without.
  quad.SetAlphaTest(0.0f);
  EXPECT_EQ(quad.priorities[0], 1024u);
  STestMaterialRecord blended;
  blended.words = {779};
  auto m = Read(TestWriteMaterialRecord(blended, kDspMtlTextured));
  // For a blended material the alpha test must not lower the priority, so 5120 stays.
  static_cast<CDspTexturedMaterial&>(*m).SetAlphaTest(0.5f);
  EXPECT_EQ(m->priorities[0], 5120u);
}

TEST(DspMaterial, DefaultPassesGoToThePassHandlers) {
  const float grey[3] = {0.5f, 0.5f, 0.5f};
  CDspMonoColorMaterial m(grey, 0);
  SDspDrawParams params;
  params.opacity = 0.5f;
  EXPECT_EQ(m.RenderFlatshade(nullptr, &params, nullptr), 0u) << "without handlers nothing is drawn";
  // The recorder has to be created after the call above, which would otherwise have returned
  // 0x801.
  SRecordingHandlers handlers;
  EXPECT_EQ(m.RenderFlatshade(nullptr, &params, nullptr), 0x801u);
  // Without dynamic data the pass gets 1.0, not the material's own grey of 0.5.
  EXPECT_EQ(handlers.flat[0], 1.0f);
  EXPECT_EQ(handlers.flat[2], 1.0f);
  CDspMaterialDynamicData data(2, 3);
  // Dynamic data replaces that default, and its value slots start at zero.
  data.flatshade[0] = 0.25f;
  EXPECT_EQ(m.RenderFlatshade2(nullptr, &params, &data), 0x801u);
  EXPECT_EQ(handlers.flat[0], 0.25f);
  EXPECT_EQ(data.values.size(), 3u);
  EXPECT_EQ(data.values[2], 0u);
  // Opacity 0.5 still drew and 0.49 does not, so the limit itself counts as opaque enough. Depth
  // and normals, called below with the same parameters, are drawn regardless.
  params.opacity = 0.49f;
  EXPECT_EQ(m.RenderFlatshade(nullptr, &params, nullptr), 0u);
  EXPECT_EQ(m.RenderDepth(nullptr, &params, nullptr), 0x801u);
  EXPECT_EQ(m.RenderNormals(nullptr, &params, nullptr), 0x803u);
}

TEST(DspMaterial, DescriptionsOfTheFactoryCodes) {
  CDspMaterialDesc textured;
  ASSERT_TRUE(CDspMaterial::DescribeType(textured, kDspMtlTextured));
  EXPECT_EQ(textured.name, "Textured");
  EXPECT_EQ(textured.flag, 1u);
  ASSERT_EQ(textured.choices.size(), 2u);
  EXPECT_EQ(textured.choices[0].options.size(), 8u);
  EXPECT_EQ(textured.choices[0].options[3].name, "Blend");
  // This is the same code that textured records store as their first word, so the described
  // choices and the conversion on the first draw have to agree on it.
  EXPECT_EQ(textured.choices[0].options[3].value, 779u);
  ASSERT_EQ(textured.flags.size(), 3u);
  EXPECT_EQ(textured.flags[0].name, "Enable Alpha Test");
  // Scalar defaults are described as raw float bits, the way records store them.
  EXPECT_EQ(textured.scalars[0].value, std::bit_cast<uint32_t>(1.0f));

  CDspMaterialDesc standard;
  ASSERT_TRUE(CDspMaterial::DescribeType(standard, kDspMtlStandard));
  EXPECT_EQ(standard.vertexFormat, 0x20801u);
  // The bit that a standard record reads back as cobweb.
  EXPECT_EQ(standard.flags[1].bit, 0x10000u);
  CDspMaterialDesc none;
  // A type code can exist without a description; the call then returns false.
  EXPECT_FALSE(CDspMaterial::DescribeType(none, kDspMtlFont));
  EXPECT_STREQ(DspMaterialTextureName(DspKey("envt")), "Environment");
  // A key that names no scalar yields a fixed text, not a null pointer.
  EXPECT_STREQ(DspMaterialScalarName(kDspKeyDiffuse), "Invalid");
}
