/*
 * Checks the particle code from the bottom up: the position history, the playback and blend
 * lookups, the shared mesh, the shader constants of emitter and satellite, and finally the draws a
 * recording device receives. Setters store values, ApplyChanges brings primitive count, bounds and
 * trail up to date, and BuildConstants turns the settings into registers. Nodes share one mesh
 * that is counted by its users, and the tests that touch it create a CTestDrwFrame first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/GeoTransform.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspVertices.h"
#include "dsp/drw/DrwRenderList.h"
#include "fx/PtlEmitter.h"
#include "fx/PtlEmitterNode.h"
#include "fx/PtlMesh.h"
#include "fx/PtlSatellite.h"
#include "fx/PtlTrailHistory.h"
#include "platform/display/DspRecordDevice.h"
#include "support/DspTestDrwScene.h"

namespace {

// A 3x3 identity, pushed with each position so that no rotation enters the expected values.
constexpr float kIdentity9[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Puts four little-endian bytes together by shifts, so the result does not depend on the host's
// byte order, and copies the bits with memcpy because p may be unaligned. The bytes 00 00 00 3f
// give 0x3f000000, which is 0.5. Four bytes must be readable at p.
float ReadFloat(const uint8_t* p) {
  const uint32_t bits = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  float f = 0.0f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Writes bytes in memory order with the high digit first, so a stored 0.5 reads as 0000003f.
std::string Hex(const uint8_t* data, size_t size) {
  static const char* const kDigits = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    out += kDigits[data[i] >> 4];
    out += kDigits[data[i] & 15];
  }
  return out;
}

}  // namespace

TEST(PtlTrailHistory, StepLimitRingOrderAndStaleRefill) {
  CPtlTrailHistory trail(48, 0.00005f);
  EXPECT_EQ(trail.GetStep(), 0.00005f);  // the constructor keeps it
  // The setter raises the step to its lower limit of 0.0001, unlike the constructor.
  trail.SetStep(0.00005f);
  EXPECT_EQ(trail.GetStep(), 0.0001f);

  // 50 pushes of one sample each: the 48 newest, newest first.
  CPtlTrailHistory ring(48, 0.5f);
  for (int i = 1; i <= 50; ++i) {
    const float p[3] = {float(i), 0, 0};
    // Pushes lie exactly one step apart, from 0 to 24.5 seconds. The last two of the 50 overwrite
    // the samples 1 and 2.
    ring.Push(p, kIdentity9, 0.5f * float(i - 1));
  }
  float out[48][4];
  ring.CopyPositions(&out[0][0], 48);
  for (int k = 0; k < 48; ++k) {
    SCOPED_TRACE(k);
    // Entry 0 is the newest, 50, and entry 47 the oldest one kept, 3.
    EXPECT_EQ(out[k][0], float(50 - k));
    EXPECT_EQ(out[k][3], 1.0f);
  }
  // The same time again adds nothing: the newest sample already lies past it.
  const float again[3] = {99, 0, 0};
  ring.Push(again, kIdentity9, 0.5f * 49);
  ring.CopyPositions(&out[0][0], 1);
  EXPECT_EQ(out[0][0], 50.0f);

  // A jump past the duration refills every entry; the same time then adds one.
  const float far[3] = {7, 8, 9};
  ring.Push(far, kIdentity9, 1000.0f);
  EXPECT_EQ(ring.GetNewestTime(), 1000.0f);
  float xyz[48][3];
  // This variant packs three floats per entry, without the fourth component of 1.
  ring.CopyPositionsXYZ(&xyz[0][0], 48);
  for (const auto& p : xyz) EXPECT_EQ(p[2], 9.0f);
  const uint32_t before = ring.GetNewestIndex();
  ring.Push(again, kIdentity9, 1000.0f);
  // The index wraps at the ring's 48 entries, hence the modulo.
  EXPECT_EQ(ring.GetNewestIndex(), (before + 1) % 48);
}

TEST(PtlParticleSystem, PlaybackCurveAndPixelClasses) {
  struct SCurve {
    int32_t mode;
    float x, y;
  };
  for (const SCurve& c : {SCurve{2, 1.5f, 0.5f}, SCurve{0, 2.25f, 0.25f}, SCurve{4, 0.5f, 1.0f},
                          SCurve{1, 0.25f, 0.75f}, SCurve{42, 3.5f, 3.5f}}) {
    SCOPED_TRACE(c.mode);
    // Mode 0 repeats, so 2.25 gives 0.25, and mode 1 runs backwards, so 0.25 gives 0.75. The
    // unknown mode 42 hands its input back unchanged.
    EXPECT_NEAR(CPtlParticleSystem::EvaluatePlaybackCurve(c.mode, c.x), c.y, 1e-6f);
  }
  struct SClass {
    int32_t mode;
    bool color, soft;
    const char* name;
  };
  // The blend mode selects the letter after the first P, a colour texture adds C and soft
  // particles add _S: mode 4 with both gives CShdPS_PPC_S.
  for (const SClass& c : {SClass{1, false, false, "CShdPS_PA"}, SClass{7, true, false, "CShdPS_PAC"},
                          SClass{6, false, true, "CShdPS_PM_S"}, SClass{4, true, true, "CShdPS_PPC_S"},
                          SClass{5, true, false, "CShdPS_PBC"}}) {
    SCOPED_TRACE(c.name);
    const int32_t index = CPtlParticleSystem::PixelClassOf(c.mode, c.color, c.soft);
    // This has to stop the test on -1, because the cast below would turn it into a huge index.
    ASSERT_GE(index, 0);
    EXPECT_STREQ(CPtlParticleSystem::PixelClassName(uint32_t(index)), c.name);
  }
  EXPECT_EQ(CPtlParticleSystem::PixelClassOf(0, true, false), -1);
  EXPECT_EQ(CPtlParticleSystem::BlendCodeOf(6), 782u);
  for (int32_t mode : {0, 8, -3, 1000}) {
    SCOPED_TRACE(mode);
    int32_t m = mode;
    // The mode is changed in place and the result tells whether it was replaced. The cases include
    // 0 and 8, the neighbours of the range 1 to 7.
    EXPECT_TRUE(CPtlParticleSystem::SanitiseBlendMode(m));
    EXPECT_EQ(m, 5);
  }
}

TEST(PtlMesh, SharedMeshIsFilledFromTheSeedAndLivesWithItsUsers) {
  CTestDrwFrame frame;
  EXPECT_EQ(CPtlMesh::GetShared(), nullptr);
  CPtlMesh* mesh = CPtlMesh::AcquireShared();
  // This call counts as a second user, which is why two releases are needed at the end.
  EXPECT_EQ(CPtlMesh::AcquireShared(), mesh);
  // 1024 particles with four vertices of 56 bytes make 229376 bytes. Six 16-bit indices per
  // particle make 12288, and two triangles per particle make 2048 primitives.
  EXPECT_EQ(mesh->GetVertices(0)->GetByteSize(), 229376u);
  EXPECT_EQ(mesh->GetIndices()->GetByteSize(), 12288u);
  EXPECT_EQ(mesh->GetPrimitiveCount(), 2048u);
  // Drawing fewer particles uses a prefix of the triangles, so their order must stay that of the
  // particles.
  EXPECT_FALSE(mesh->GetIndices()->GetState() & CDspIndices::kReordered);

  std::vector<uint8_t> first;
  {
    const uint8_t* data = nullptr;
    ASSERT_TRUE(mesh->GetVertices(0)->LockAll(data));
    // The bytes are copied while the buffer is locked; the pointer must not be used after Unlock.
    first.assign(data, data + 229376);
    mesh->GetVertices(0)->Unlock();
  }
  // The first particle, pinned: P and N unit vectors, K per corner, UV and
  // the corner offsets, T shared.
  const uint8_t* v = first.data();
  const float p[3] = {ReadFloat(v), ReadFloat(v + 4), ReadFloat(v + 8)};
  EXPECT_NEAR(p[0] * p[0] + p[1] * p[1] + p[2] * p[2], 1.0f, 1e-5f);
  // The first particle's four vertices, worked out from the seed by hand.
  const std::string kFirstParticle =
      "7394463f73e7eabed0dfddbe1052153fbe284ebfcc4bd93d5514ff5c0000000000000000000000bf0000003f3d4383be58abbabe35cf5f3f"
      "7394463f73e7eabed0dfddbe1052153fbe284ebfcc4bd93dffce12250000803f000000000000003f0000003f3d4383be58abbabe35cf5f3f"
      "7394463f73e7eabed0dfddbe1052153fbe284ebfcc4bd93db631ff70000000000000803f000000bf000000bf3d4383be58abbabe35cf5f3f"
      "7394463f73e7eabed0dfddbe1052153fbe284ebfcc4bd93d11ff8bd90000803f0000803f0000003f000000bf3d4383be58abbabe35cf5f3f";
  EXPECT_EQ(Hex(v, 224), kFirstParticle);
  // Each row holds U, V and then the corner offset, which is U - 0.5 and 0.5 - V: corner 1 with UV
  // (1, 0) sits at (0.5, 0.5).
  const float corners[4][4] = {{0, 0, -0.5f, 0.5f}, {1, 0, 0.5f, 0.5f}, {0, 1, -0.5f, -0.5f}, {1, 1, 0.5f, -0.5f}};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    // A vertex takes 56 bytes: P at 0, N at 12, K at 24, UV at 28, the offset at 36 and T at 44.
    const uint8_t* corner = v + 56 * k;
    EXPECT_EQ(std::memcmp(corner, v, 24), 0);            // P and N shared
    EXPECT_EQ(std::memcmp(corner + 44, v + 44, 12), 0);  // T shared
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ReadFloat(corner + 28 + 4 * i), corners[k][i]);
    const uint8_t* k4 = corner + 24;
    // The four K bytes are scaled so that the largest is 255.
    EXPECT_EQ(*std::max_element(k4, k4 + 4), 255);
  }
  const float t[3] = {ReadFloat(v + 44), ReadFloat(v + 48), ReadFloat(v + 52)};
  EXPECT_TRUE(t[0] >= -0.5f && t[0] < 0.5f && t[1] >= -1.0f && t[1] < 1.0f && t[2] >= 0.0f && t[2] < 1.0f);

  // A second fill writes the same bytes; the writer is what the fill writes.
  std::vector<uint8_t> again(229376);
  // The target must hold 1024 times 224 bytes. Equal output shows that the writer starts from the
  // same seed on every call.
  CPtlMesh::WriteParticles(again.data(), 1024);
  EXPECT_EQ(again, first);

  CPtlMesh::ReleaseShared();
  // One user is left after the first release, so the mesh survives. The second release ends it,
  // and the old pointer must not be followed from then on.
  EXPECT_EQ(CPtlMesh::GetShared(), mesh);
  CPtlMesh::ReleaseShared();
  EXPECT_EQ(CPtlMesh::GetShared(), nullptr);
  EXPECT_EQ(CPtlMesh::GetSharedUsers(), 0u);
}

TEST(PtlEmitter, DefaultsChangesAndBounds) {
  CPtlEmitter emitter("std_particles.dds", nullptr);
  const SPtlEmitterParameters& p = emitter.GetParameters();
  EXPECT_EQ(emitter.GetPrimitiveCount(), 500);
  EXPECT_EQ(emitter.IsLegacy(), 1u);
  EXPECT_EQ(p.startColor[1], 1.0f);
  EXPECT_EQ(p.endColor[2], 1.0f);
  EXPECT_EQ(p.endAlpha, 0.5f);
  EXPECT_EQ(emitter.GetChangeFlags(), 0u);
  EXPECT_EQ(emitter.GetTypeId(), 0xFF01);
  EXPECT_EQ(emitter.priorities[0], 5376u);

  // Just the lower and upper x of the box are kept for the comparison; the zeros are fillers.
  const float before[6] = {emitter.GetBounds()[0], 0, 0, emitter.GetBounds()[3], 0, 0};
  emitter.SetEndSize(3.0f);
  EXPECT_EQ(emitter.GetChangeFlags(), 0u);  // the end size does not reach the box
  emitter.SetStartSize(1.381f);
  EXPECT_EQ(emitter.GetChangeFlags(), 4u);
  emitter.ApplyChanges();
  // The larger start size moves both ends outwards by the same 0.6, and the box is read after
  // ApplyChanges has handled the flag.
  EXPECT_NEAR(emitter.GetBounds()[0], before[0] - 0.6f, 1e-5f);
  EXPECT_NEAR(emitter.GetBounds()[3], before[3] + 0.6f, 1e-5f);

  emitter.SetParticleCount(40);
  emitter.SetTrailLength(2.0f);
  emitter.ApplyChanges();
  // Each particle is a quad of two triangles, so 40 particles give 80 primitives.
  EXPECT_EQ(emitter.GetPrimitiveCount(), 80);
  ASSERT_NE(emitter.GetTrail(), nullptr);
  // The step is a thousandth of the trail length: 2 gives 0.002.
  EXPECT_FLOAT_EQ(emitter.GetTrail()->GetStep(), 0.002f);
  // A length this close to zero counts as no trail, and the next ApplyChanges drops the history,
  // so a pointer from GetTrail must not be kept across it.
  emitter.SetTrailLength(0.0000009f);
  emitter.ApplyChanges();
  EXPECT_EQ(emitter.GetTrail(), nullptr);
  emitter.SetHardness(0.0f);
  // A hardness of 0 is not kept but reads back as 5. The reference p sees it without being fetched
  // again.
  EXPECT_EQ(p.hardness, 5.0f);
}

TEST(PtlEmitter, RadianceGravityAndTrailConstants) {
  CPtlEmitter emitter("std_particles.dds", nullptr);
  // The lone 1 off the diagonal, in row 2 and column 3, makes a swap of rows and columns visible
  // in the registers.
  const float projection[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 1}, {0, 0, 0, 0}};
  SPtlEmitterConstants c;
  const float down[3] = {0, -1, 0};
  emitter.SetGravity(down);
  struct SCase {
    float force, gravityY;
  };
  // Force scales the gravity but counts as at least 1: 0.5 leaves -1, while 2 doubles it to -2.
  for (const SCase& s : {SCase{0.5f, -1.0f}, SCase{2.0f, -2.0f}}) {
    SCOPED_TRACE(s.force);
    emitter.SetForce(s.force);
    emitter.BuildConstants(c, CGeoTransform(), CGeoTransform(), projection, 1.0f, 1.0f);
    EXPECT_EQ(c.gravity[1], s.gravityY);
  }
  // Legacy without radiance: 2^ln 2 on the colour; the current format adds
  // the emissive colour at 2^0.
  EXPECT_EQ(c.radiance[0], 0.6931472f);
  EXPECT_EQ(c.radiance[1], 0.0f);
  EXPECT_NEAR(std::exp2(c.radiance[0]), 1.617f, 0.001f);
  emitter.SetLegacy(0);
  emitter.BuildConstants(c, CGeoTransform(), CGeoTransform(), projection, 1.0f, 1.0f);
  EXPECT_EQ(c.radiance[0], 0.0f);
  // Projection registers hold the matrix's columns.
  EXPECT_EQ(c.projection[3][2], 1.0f);
  EXPECT_EQ(c.projection[2][3], 0.0f);
  // Without a trail the trail points are zero.
  for (const auto& point : c.trail) EXPECT_EQ(point[3], 0.0f);

  // With a trail, the points are the past positions in the emitter's frame;
  // the current position is pushed after them.
  emitter.SetTrailLength(100.0f);  // a step of 0.1 s
  emitter.ApplyChanges();
  CGeoTransform world;
  world.translation = CGeoVector3(5, 0, 0);
  emitter.SetTime(0.0f);
  // At this point the history holds nothing but its initial zeros. The call reads them first and
  // then stores (5, 0, 0) for time 0.
  emitter.BuildConstants(c, world, world, projection, 1.0f, 1.0f);
  EXPECT_EQ(c.trail[0][0], -5.0f);  // the history's zero position, 5 units behind
  world.translation = CGeoVector3(6, 0, 0);
  emitter.SetTime(0.1f);
  emitter.BuildConstants(c, world, world, projection, 1.0f, 1.0f);
  // The stored x of 5 seen from an emitter at 6 is -1. The fourth component is 1 for a real trail
  // point and 0 without a trail.
  EXPECT_EQ(c.trail[0][0], -1.0f);
  EXPECT_EQ(c.trail[0][3], 1.0f);
}

TEST(PtlSatellite, OrbitRotationAndDeferredTrail) {
  CPtlSatellite satellite("std_particles.dds", nullptr);
  EXPECT_EQ(satellite.GetPrimitiveCount(), 300);
  EXPECT_EQ(satellite.GetTypeId(), 0xFF02);
  const float projection[4][4] = {};
  SPtlSatelliteConstants plus, minus;
  satellite.SetTime(0.7f);
  satellite.SetRotationSpeed(2.0f);
  satellite.BuildConstants(plus, CGeoTransform(), CGeoTransform(), projection);
  satellite.SetRotationSpeed(-2.0f);
  satellite.BuildConstants(minus, CGeoTransform(), CGeoTransform(), projection);
  // Both builds use the same time, so equal bytes mean that the sign of the rotation speed has no
  // effect.
  EXPECT_EQ(std::memcmp(plus.rotation, minus.rotation, sizeof plus.rotation), 0);
  // Default orbit: phases 0, 1/4, 1/2 at one turn a second, so a particle of
  // age a sits at (sin 2πa, cos 2πa, -sin 2πa) times radius and pulse.
  EXPECT_EQ(plus.orbit[0][1], 0.25f);
  EXPECT_EQ(plus.orbit[0][2], 0.5f);
  // One turn a second is stored as 2π radians. At an age of 0.25 the formula above gives (1, 0,
  // -1) before scaling.
  EXPECT_FLOAT_EQ(plus.orbit[1][0], 6.2831853f);
  EXPECT_EQ(plus.radius[0], 2.0f);

  // "Trail Length" alone waits for the next change of the count or a frame.
  satellite.SetTrailLength(5.0f);
  satellite.ApplyChanges(1);
  EXPECT_EQ(satellite.GetTrail(), nullptr);
  satellite.SetParticleCount(20);
  satellite.ApplyChanges(1);
  EXPECT_NE(satellite.GetTrail(), nullptr);
  EXPECT_EQ(satellite.GetPrimitiveCount(), 40);
}

TEST(PtlEmitterNode, DrawsAPrefixOrTheWholeMeshAndSharesIt) {
  CTestDrwFrame frame;
  // Collects one node into a fresh list and reports its primitive count, -1 if the item carries no
  // data of its own, or -2 if the list does not hold exactly one item. The count has to be checked
  // before item 0 is read.
  const auto drawn = [&](CDrwNode& node) -> int32_t {
    CDrwRenderList list(frame.view);
    list.Begin(nullptr, 1);
    list.AddNode(&node);
    list.Finish(1000.0f);
    if (list.GetItems().GetCount() != 1) return -2;
    const SDrwRenderItem& item = list.GetItems()[0];
    return item.data ? item.data->primitiveCount : -1;
  };
  // Held by pointer so that it can be destroyed while the second node still uses the mesh.
  auto first = std::make_unique<CPtlEmitterNode>(0, "std_particles.dds", nullptr, nullptr);
  CPtlSatelliteNode second(100, "std_particles.dds", nullptr, nullptr);
  EXPECT_EQ(first->GetMesh(), second.GetMesh());
  EXPECT_EQ(CPtlMesh::GetSharedUsers(), 2u);
  EXPECT_TRUE(first->GetBounds().IsValid(kDrwBoundsDrawn));

  struct SCase {
    int32_t particles;
    int32_t drawn;  // -1: the whole mesh, -2: nothing
  };
  // 100 particles draw 200 triangles. From 1024 on, the mesh's capacity, the whole mesh is drawn,
  // and a count of zero or less adds no item.
  for (const SCase& c : {SCase{100, 200}, SCase{1500, -1}, SCase{1024, -1}, SCase{-5, -2}, SCase{0, -2}}) {
    SCOPED_TRACE(c.particles);
    first->GetEmitter().SetParticleCount(c.particles);
    first->GetEmitter().ApplyChanges();
    EXPECT_EQ(drawn(*first), c.drawn);
  }
  // The satellite's count comes from its constructor at the next change.
  second.GetSatellite().ApplyChanges(1);
  EXPECT_EQ(drawn(second), 200);

  CPtlMesh* mesh = first->GetMesh();
  first.reset();
  EXPECT_EQ(second.GetMesh(), mesh);
  EXPECT_EQ(CPtlMesh::GetSharedUsers(), 1u);
}

TEST(PtlEmitterNode, ADrawBindsTheProgramsAndUploadsTheSettings) {
  CTestDrwFrame frame;
  CPtlEmitterNode node(0, "std_particles.dds", nullptr, nullptr);
  CGeoTransform ahead;
  ahead.translation = CGeoVector3(0, 0, 5);
  node.SetLocalTransform(ahead);
  CPtlEmitter& emitter = node.GetEmitter();
  emitter.SetParticleCount(100);
  emitter.SetBlendMode(1);
  emitter.ApplyChanges();
  CDrwRenderList list(frame.view);
  list.Begin(nullptr, 1);
  list.AddNode(&node);
  list.Finish(1000.0f);
  // The device may already have recorded draws, so the test compares against this count and not
  // against zero.
  const size_t before = frame.display.Device()->GetDraws().size();
  ASSERT_EQ(list.GetItems().GetCount(), 1u);
  list.RenderAll();
  const auto& draws = frame.display.Device()->GetDraws();
  ASSERT_EQ(draws.size(), before + 1);
  const SDspRecordDraw& draw = draws.back();
  EXPECT_EQ(draw.primitiveCount, 200u);
  // Both programs are dereferenced below, so the test has to stop here if one is missing.
  ASSERT_TRUE(draw.state.vertexProgram && draw.state.pixelProgram);
  const auto has = [](const SDspProgramDesc& p, const std::string& d) {
    return std::find(p.defines.begin(), p.defines.end(), d) != p.defines.end();
  };
  EXPECT_TRUE(has(*draw.state.vertexProgram, "LEGACY"));
  // A texture that is not alpha-only: the colour-texture class of "add".
  EXPECT_TRUE(has(*draw.state.pixelProgram, "FAMILY_A"));
  EXPECT_TRUE(has(*draw.state.pixelProgram, "COLOR_TEX"));
  EXPECT_FALSE(has(*draw.state.pixelProgram, "SOFT"));
  const auto start = draw.GetVertexConstant(47);
  ASSERT_TRUE(start.has_value());
  // Register 47 holds the start colour (1, 1, 0) with the start alpha of 1 as fourth component.
  EXPECT_EQ(*start, (std::array<float, 4>{1, 1, 0, 1}));
  EXPECT_EQ(draw.GetRenderState(D3DRS_ZWRITEENABLE), 0u);
  // 1 is D3DCULL_NONE, so a particle shows from both sides. With depth writes off, particles do
  // not hide what is drawn after them.
  EXPECT_EQ(draw.GetRenderState(D3DRS_CULLMODE), 1u);
}
