/*
 * Checks the render state cache: which writes mark a group as changed, what Commit then sends to
 * the device, and how blend modes turn into stored factors and colours. Tests on the plain cache
 * look at its change marks directly. Device tests start from a committed cache and an empty call
 * log, write through the cache, commit, and read the recorded calls or the device's resulting
 * state. A commit clears the marks, so the log has to be emptied between steps for a count to mean
 * one commit.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "dsp/DspRenderState.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/dx9/DspBaseTexturesDX9.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "platform/display/DspPixelFormat.h"
#include "platform/display/DspRecordDevice.h"
#include "support/DspTestRecordDisplay.h"

namespace {

// Returns copies in call order, so the result stays valid after the log is cleared.
std::vector<SDspRecordCall> CallsOf(const CDspRecordDevice& device, EDspRecordOp op) {
  std::vector<SDspRecordCall> out;
  for (const SDspRecordCall& c : device.GetCalls()) {
    if (c.op == op) out.push_back(c);
  }
  return out;
}

// The render states set since the log was cleared (last value wins).
std::map<uint32_t, uint32_t> StatesSet(const CDspRecordDevice& device) {
  std::map<uint32_t, uint32_t> out;
  for (const SDspRecordCall& c : CallsOf(device, EDspRecordOp::SetRenderState)) out[c.args[0]] = c.args[1];
  return out;
}

// A display with a device, its cache committed once so that nothing is pending.
struct SCommitFixture {
  // Owns the device; the two pointers below are borrowed from it and end with it.
  CTestRecordDisplay display;
  CDspRenderStateDX9* state = nullptr;
  CDspRecordDevice* device = nullptr;
  // The argument sets the shader version of the display, as in 0x200 or 0x104, on which the sRGB
  // write depends.
  explicit SCommitFixture(uint32_t shader = 0) : display(shader) {
    display.CreateDevice(800, 600);
    state = CDspRenderStateDX9::Get();
    device = display.Device();
    // A new cache has its groups marked as changed. Sending them now and then dropping the log
    // leaves just the calls that a test causes itself.
    state->Commit();
    device->ClearLog();
  }
};

}  // namespace

TEST(DspRenderState, WritesMarkOnlyRealChanges) {
  CDspRenderState s;
  // One bit per stage: all 16 start as changed, so that the first commit would set up each of
  // them.
  EXPECT_EQ(s.changedStages, 0xFFFFu);
  EXPECT_EQ(s.stages[3].filter[2], 0x601u);
  s.blendChanged = s.testChanged = s.rasterChanged = 0;
  s.changedStages = 0;

  // These calls write the values a new cache already holds, so no mark may appear.
  s.SetAlphaTest(kDspCompareOff, 0.0f);
  s.SetCull(0x703);
  const float ones[4] = {1, 1, 1, 1};
  s.SetBlendFactorColor(ones);
  s.SetTexture(2, -1);
  s.SetAddress(1, 0x501, 0x501, 0x501);
  s.SetBlendMode(kDspBlendLeave);  // stores nothing
  EXPECT_EQ(s.testChanged, 0u);
  EXPECT_EQ(s.blendChanged, 0u);
  EXPECT_EQ(s.changedStages, 0u);

  s.SetAddress(1, 0x501, 0x501, 0x502);
  // Stage 1 is bit 1. One differing address code out of three is enough to mark it.
  EXPECT_EQ(s.changedStages, 0x2u);
  EXPECT_EQ(s.stages[1].address[2], 0x502u);
  // Differs from the stored colour in alpha alone.
  const float half[4] = {1, 1, 1, 0.5f};
  s.SetBlendFactorColor(half);
  EXPECT_EQ(s.blendChanged, 1u);
  s.SetCull(0x702);
  // Culling has no mark of its own here; it belongs to the test group.
  EXPECT_EQ(s.testChanged, 1u);

  // Constants widen one range from the lowest register written.
  const float v[8] = {};
  s.SetVertexConstants(12, v, 1);
  // The range is half open and starts at 0 although just register 12 was written; its end is 12 +
  // 1 = 13.
  EXPECT_EQ(s.vertexFirst, 0u);
  EXPECT_EQ(s.vertexEnd, 13u);
  // 255 + 2 would end at 257, past the 256 registers.
  s.SetVertexConstants(255, v, 2);  // clipped to the bank
  EXPECT_EQ(s.vertexEnd, 256u);

  // The stage count describes the device rather than a state, so Reset has to keep it while the
  // others return to their defaults.
  s.totalStageCount = 8;
  s.Reset();
  EXPECT_EQ(s.totalStageCount, 8u);
  EXPECT_EQ(s.blendOperation, kDspBlendOpOff);
  EXPECT_EQ(s.depthComparison, kDspCompareLessEqual);
}

TEST(DspRenderStateDX9, CommitSendsOnlyChangedGroupsAndOneConstantRange) {
  SCommitFixture f;
  f.state->Commit();
  EXPECT_TRUE(f.device->GetCalls().empty());  // nothing written, nothing sent

  const float c[4] = {1, 2, 3, 4};
  f.state->SetVertexConstants(12, c, 1);
  f.state->Commit();
  const auto calls = CallsOf(*f.device, EDspRecordOp::SetVertexShaderConstant);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].args[1], 0u);   // first register
  EXPECT_EQ(calls[0].args[2], 13u);  // c0-c12
  // The constants are the whole commit: no other group goes along.
  EXPECT_EQ(f.device->GetCalls().size(), 1u);

  f.device->ClearLog();
  f.state->Commit();
  EXPECT_TRUE(f.device->GetCalls().empty());
}

TEST(DspRenderStateDX9, BlendAndTestGroupsTranslateTheirCodes) {
  SCommitFixture f(0x200);
  // Operation 0x201 leaves blending alone: only the mask and sRGB write go.
  f.state->SetBlend(kDspBlendOpLeave, 0x101, 0x101);
  f.state->SetColorWriteMask(0x907);
  f.state->Commit();
  // Comparing the whole map also proves that no blend enable or factor was sent.
  EXPECT_EQ(StatesSet(*f.device),
            (std::map<uint32_t, uint32_t>{{D3DRS_COLORWRITEENABLE, 7}, {D3DRS_SRGBWRITEENABLE, 0}}));

  f.device->ClearLog();
  f.state->SetBlendMode(kDspBlendAlpha);
  f.state->SetSrgbWrite(0x802);
  f.state->SetAlphaTest(0x406, 0.5f);
  // Asks for depth writes with the comparison off; D3DRS_ZWRITEENABLE still comes out as 0 below.
  f.state->SetDepth(kDspCompareOff, true);
  f.state->Commit();
  const auto states = StatesSet(*f.device);
  EXPECT_EQ(states.at(D3DRS_ALPHABLENDENABLE), 1u);
  EXPECT_EQ(states.at(D3DRS_SRCBLEND), 5u);   // source alpha
  EXPECT_EQ(states.at(D3DRS_DESTBLEND), 6u);  // inverse source alpha
  EXPECT_EQ(states.at(D3DRS_BLENDOP), 1u);    // add
  EXPECT_EQ(states.at(D3DRS_SRGBWRITEENABLE), 1u);
  EXPECT_EQ(states.at(D3DRS_ALPHATESTENABLE), 1u);
  EXPECT_EQ(states.at(D3DRS_ALPHAFUNC), 2u);  // less
  // 0.5 * 255 = 127.5, cut to 127.
  EXPECT_EQ(states.at(D3DRS_ALPHAREF), 127u);
  EXPECT_EQ(states.at(D3DRS_ZENABLE), 0u);
  EXPECT_EQ(states.at(D3DRS_ZWRITEENABLE), 0u);
  // Culling was not touched here but goes out with its group, at the default.
  EXPECT_EQ(states.at(D3DRS_CULLMODE), 3u);

  // Without pixel shader 2.0 the sRGB write stays off.
  SCommitFixture old(0x104);
  old.state->SetSrgbWrite(0x802);
  old.state->Commit();
  EXPECT_EQ(StatesSet(*old.device).at(D3DRS_SRGBWRITEENABLE), 0u);
}

TEST(DspRenderStateDX9, StagesBindTexturesWithTheirFiltersAndSamplerSettersRebindAll) {
  SCommitFixture f(0x200);
  CDspBaseTexturesDX9* textures = CDspBaseTexturesDX9::Get();
  ASSERT_NE(textures, nullptr);
  const int32_t handle = textures->CreateTexture(kDspPfA8R8G8B8, 8, 8, 0, 2);
  ASSERT_GE(handle, 0);
  struct Case {
    uint32_t anisotropy;
    uint32_t filter;
  };
  // The filter code 0x603 depends on the limit: with 4 it becomes anisotropic (3), with 1 linear
  // (2).
  for (const Case& c : {Case{4, 3}, Case{1, 2}}) {
    SCOPED_TRACE(c.anisotropy);
    f.device->ClearLog();
    f.state->SetTexture(0, handle);
    f.state->SetFilter(0, 0x603, 0x603, 0x603);
    f.state->SetMaxAnisotropy(0, c.anisotropy);
    f.state->Commit();
    for (uint32_t type : {D3DSAMP_MINFILTER, D3DSAMP_MAGFILTER, D3DSAMP_MIPFILTER}) {
      EXPECT_EQ(f.device->GetState().samplerStates.at(0).at(type), c.filter);
    }
    // Three setters on one stage still lead to a single bind.
    EXPECT_EQ(CallsOf(*f.device, EDspRecordOp::SetTexture).size(), 1u);
    // Unbinds the texture so that the next round's SetTexture is a real change again.
    f.state->SetTexture(0, -1);
    f.state->Commit();
  }

  // Flag 0x200 or the texture's own sRGB flag read as sRGB.
  f.state->SetTexture(1, handle);
  f.state->Commit();
  EXPECT_EQ(f.device->GetState().samplerStates.at(1).at(D3DSAMP_SRGBTEXTURE), 0u);
  f.device->ClearLog();
  // Goes to the texture and not through the cache, so the cache cannot tell which stages use it;
  // hence the rebind of all stages.
  textures->SetSamplerState(handle, kDspSamplerSrgb, 1);
  f.state->Commit();
  EXPECT_EQ(f.device->GetState().samplerStates.at(1).at(D3DSAMP_SRGBTEXTURE), 1u);
  // The setter made every stage of the device count as changed.
  EXPECT_EQ(CallsOf(*f.device, EDspRecordOp::SetTexture).size(), CDspBaseMainDX9::Get()->GetTotalStageCount());
  f.device->ClearLog();
  f.state->Commit();
  EXPECT_TRUE(CallsOf(*f.device, EDspRecordOp::SetTexture).empty());
}

TEST(DspRenderState, SetupBlendFollowsTheModeTable) {
  struct Case {
    uint32_t mode;
    float x;
    uint32_t operation, source, destination, separate;
    std::array<float, 4> factor;  // the blend-factor colour after the call
    std::array<float, 4> t, d;    // the two colours after the call
    bool result;
  };
  // T = (0.4, 0.8, 0.2, 1), D = (0.1, 0.2, 0.3, 0.5), b = 0.5, c = 2: L = 0.5.
  const Case cases[] = {
      {770, 1.0f, 0x202, 0, 0, 0, {1, 1, 1, 1}, {0.8f, 1.6f, 0.4f, 0.5f}, {0.1f, 0.2f, 0.3f, 0.5f}, true},
      {770, 0.5f, 0x203, 0x10B, 0x10C, 0, {0.5f, 0.5f, 0.5f, 0.5f}, {0.8f, 1.6f, 0.4f, 0.5f}, {0.1f, 0.2f, 0.3f, 0.5f}, true},
      {771, 0.5f, 0x203, 0x10B, 0x102, 0, {0.5f, 0.5f, 0.5f, 0.125f}, {0.8f, 1.6f, 0.4f, 2}, {0, 0, 0, 0}, true},
      {773, 0.5f, 0x203, 0x10B, 0x104, 1, {0.5f, 1.0f, 0.5f, 0.125f}, {1, 1, 1, 1}, {0, 0, 0, 0}, true},
      {774, 0.5f, 0x205, 0x10B, 0x102, 0, {0.5f, 0.5f, 0.5f, 0.125f}, {0.4f, 0.8f, 0.2f, 1}, {0, 0, 0, 0}, true},
      {776, 0.5f, 0x203, 0x10B, 0x104, 0, {0.1f, 0.2f, 0.3f, 0.5f}, {-0.5f, -0.5f, -0.5f, -0.25f}, {0.5f, 0.5f, 0.5f, 0.5f}, true},
      {780, 0.5f, 0x203, 0x10B, 0x106, 0, {1, 1, 1, 0.75f}, {0.8f, 1.6f, 0.4f, 0.5f}, {0.1f, 0.2f, 0.3f, 0}, true},
      {782, 0.5f, 0x206, 0x302, 0x302, 0, {1, 1, 1, 1}, {0.4f, 0.8f, 0.2f, 0.25f}, {0.3f, 0.6f, 0.4f, 0.75f}, false},
      {783, 0.5f, 0x207, 0x302, 0x302, 0, {1, 1, 1, 1}, {0.4f, 0.8f, 0.2f, 0.125f}, {0.1f, 0.2f, 0.3f, 0}, false},
      {779, 0.5f, 0x202, 0x101, 0x101, 0, {1, 1, 1, 1}, {0.4f, 0.8f, 0.2f, 1}, {0.1f, 0.2f, 0.3f, 0.5f}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    CDspRenderState s;
    s.blendChanged = 0;
    // Built anew per case, because SetupBlend changes both colours in place.
    float t[4] = {0.4f, 0.8f, 0.2f, 1.0f};
    float d[4] = {0.1f, 0.2f, 0.3f, 0.5f};
    EXPECT_EQ(s.SetupBlend(c.mode, c.x, 0.5f, 2.0f, t, d), c.result);
    EXPECT_EQ(s.blendOperation, c.operation);
    EXPECT_EQ(s.sourceFactor, c.source);
    EXPECT_EQ(s.destinationFactor, c.destination);
    EXPECT_EQ(s.separateAlpha, c.separate);
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(s.blendFactorColor[i], c.factor[i], 1e-6f) << i;
      EXPECT_NEAR(t[i], c.t[i], 1e-6f) << i;
      EXPECT_NEAR(d[i], c.d[i], 1e-6f) << i;
    }
    // Only a mode that changed something marks the group (779 changes nothing here).
    EXPECT_EQ(s.blendChanged, c.mode == 779 ? 0u : 1u);
  }
}

TEST(DspRenderState, PackColorTruncatesAndSaturates) {
  const float c[4] = {1.5f, 0.5f, -1.0f, 1.0f};
  // Alpha is the top byte, then red, green, blue: 1.5 is held at FF, 127.5 is cut to 7F, and -1
  // becomes 00.
  EXPECT_EQ(PackColor(c), 0xFFFF7F00u);
  float s[4] = {1, 2, 3, 4};
  // Scales alpha too and does not clamp: 4 * 0.5 = 2.
  ScaleColor(s, 0.5f);
  EXPECT_EQ(s[3], 2.0f);
}

TEST(DspRenderStateDX9, FramesResetTheCacheAndClearsCommitFirst) {
  SCommitFixture f;
  f.state->SetCull(0x701);
  f.state->Commit();
  bool reset = false;
  ASSERT_TRUE(f.display.Main().BeginFrame(reset));
  // Starting a frame drops the committed 0x701 for the default and marks the group, so the next
  // commit sends it to the device.
  EXPECT_EQ(f.state->cull, 0x703u);
  EXPECT_EQ(f.state->testChanged, 1u);
  f.device->ClearLog();
  f.state->SetCull(0x702);
  // The cull change is still pending here. It has to reach the device before the clear, which must
  // be the last call in the log.
  f.display.Main().ClearDepth();
  const auto& calls = f.device->GetCalls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().op, EDspRecordOp::Clear);
  EXPECT_EQ(StatesSet(*f.device).at(D3DRS_CULLMODE), 2u);
  f.display.Main().EndFrame();
}
