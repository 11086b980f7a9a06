/*
 * Covers the emitter and satellite particle nodes: how parameter ids become particle settings, how
 * an aiming link scales a translation, and how the loader treats odd or unusable values. Tests on
 * a bare node call ApplyFloat, ApplyVector or SetParameter and read the result back from the
 * particle object inside it. Loader tests build a CFxNodeMaster prototype from an effect file and
 * inspect its children; where track values have to be played, they copy the prototype and call
 * UpdateTree on the copy. Tests that read the shared log clear it just before loading.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/DbgLogger.h"
#include "base/GeoTransform.h"
#include "dsp/drw/DrwNode.h"
#include "fx/FxContext.h"
#include "fx/FxNodeEmitter.h"
#include "fx/FxNodeLink.h"
#include "fx/FxNodeMaster.h"
#include "fx/FxTrack.h"
#include "fx/PtlEmitter.h"
#include "fx/PtlMesh.h"
#include "fx/PtlSatellite.h"
#include "content/FxTestFiles.h"
#include "content/TempFolder.h"

namespace {

// The effect a particle node hangs from: its link reads the effect's context.
class CParticleTestParent : public CFxNode, public CDrwNode {
 public:
  // The context goes in as a pointer, so it has to stay alive as long as this parent. The test
  // declares context, parent and node in that order, and locals are destroyed in reverse.
  explicit CParticleTestParent(SFxContext* context) : CFxNode(context), CDrwNode(nullptr, nullptr) {}
};

}  // namespace

TEST(FxNodeEmitter, TileOffsetsFollowTheDivision) {
  CFxNodeEmitter emitter(nullptr, 0, "std_particles.dds", nullptr, nullptr);
  const auto frame = [&](int f) { return emitter.GetEmitter().GetParameters().frames[f]; };
  struct SCase {
    float division;  // < 0: the construction grid of 8 x 8
    float shape;
    uint32_t id;
    float u, v, size;
  };
  // The division is an exponent of two giving the tiles per side. Shape 10 on the 8 x 8 grid is
  // column 2, row 1, so (0.25, 0.125); after division 2 the grid is 4 x 4 and the same shape is
  // column 2, row 2, so (0.5, 0.5). The row does not wrap: with a single tile, shape 3 gives v =
  // 3. The node keeps its division between cases, so the construction grid has to be tested first.
  for (const SCase& c : {SCase{-1, 10, 24, 0.25f, 0.125f, 0.125f}, SCase{2, 10, 24, 0.5f, 0.5f, 0.25f},
                         SCase{2, 5, 41, 0.25f, 0.25f, 0.25f}, SCase{0, 3, 42, 0.0f, 3.0f, 1.0f},
                         SCase{-7, 1, 24, 0.0f, 1.0f, 1.0f}}) {
    SCOPED_TRACE(c.division);
    // Exactly -1 means that no division is applied. The -7 case does reach the node, where it ends
    // up as one tile per side.
    if (c.division != -1) emitter.ApplyFloat(52, c.division);  // a negative division is clamped to 0
    emitter.ApplyFloat(c.id, c.shape);
    // Ids 24, 41 and 42 write texture frames 0, 1 and 2.
    const float* f = frame(c.id == 24 ? 0 : c.id == 41 ? 1 : 2);
    EXPECT_EQ(f[0], c.u);
    EXPECT_EQ(f[1], c.v);
    EXPECT_EQ(f[2], c.size);
    EXPECT_EQ(f[3], c.size);
  }
}

TEST(FxNodeEmitter, ConversionsAndTheFormatVersion) {
  CFxNodeEmitter node(nullptr, 0, "std_particles.dds", nullptr, nullptr);
  CPtlEmitter& e = node.GetEmitter();
  // The switch turns on strictly above 0.5, so 0.5 itself is still off.
  node.ApplyFloat(23, 0.5f);
  EXPECT_EQ(e.GetParameters().useLighting, 0);
  node.ApplyFloat(23, 0.51f);
  EXPECT_EQ(e.GetParameters().useLighting, 1);
  // Counts and modes drop their fraction instead of rounding: 99.7 gives 99 particles and 2.9
  // gives mode 2.
  node.ApplyFloat(36, 99.7f);
  EXPECT_EQ(e.GetParameters().particleCount, 99);
  node.ApplyFloat(34, 2.9f);
  EXPECT_EQ(e.GetParameters().playbackMode, 2);

  // Blend modes outside 1-7 draw as 5 (the file's loader says so).
  for (float mode : {0.0f, 9.0f, 3.0f}) node.ApplyFloat(22, mode);
  // The last mode applied was the valid 3, which shows that the fallback for 0 and 9 does not
  // stick.
  EXPECT_EQ(e.GetParameters().blendMode, 3);
  node.ApplyFloat(22, -1.0f);
  EXPECT_EQ(e.GetParameters().blendMode, 5);

  SFxStaticParameter version;
  version.id = kFxStaticFXVersion;
  for (float value : {0.0f, 1.0f}) {
    SCOPED_TRACE(value);
    version.value[0] = value;
    node.SetParameter(version);
    // The legacy flag is the inverse of the version: version 0 sets it and version 1 clears it.
    EXPECT_EQ(e.IsLegacy(), value == 0.0f ? 1u : 0u);
    // Overwritten with a value that was never set, so the check below fails if GetParameter leaves
    // the field untouched.
    version.value[0] = -5.0f;
    node.GetParameter(version);
    EXPECT_EQ(version.value[0], value);
  }
  SFxNodeDescription description;
  node.DescribeParameters(description);
  EXPECT_EQ(description.typeName, "Emitter");
  EXPECT_EQ(description.parameters.size(), 42u);
  ASSERT_EQ(description.staticParameters.size(), 1u);
  EXPECT_EQ(description.staticParameters[0].name, "FXVersion");
}

TEST(FxNodeEmitter, TranslateIsScaledByAnAimingLink) {
  SFxContext context;
  CParticleTestParent parent(&context);
  CDrwNode destination(nullptr, nullptr);
  CGeoTransform there;
  there.translation = CGeoVector3(4.2f, 0, 5.6f);  // 7 units away
  destination.SetLocalTransform(there);
  context.destinationNode = &destination;
  CFxNodeEmitter node(&context, 0, "std_particles.dds", nullptr,
                      new CFxNodeLink(&parent, "", kFxLinkAim, "", "", "", ""));
  auto* translate = new CFxTrackVector3(0);
  translate->SetKey(0.0f, CGeoVector3(0, 0, 1));
  // Two equal keys keep the vector constant, so the result does not depend on the time at which
  // the track is read.
  translate->SetKey(1.0f, CGeoVector3(0, 0, 1));
  node.AddTrack(translate);
  node.Update(nullptr);
  // The distance is sqrt(4.2 * 4.2 + 5.6 * 5.6) = 7, and the track's z of 1 is multiplied by it. A
  // track value of 1 thus means the whole way to the destination.
  EXPECT_NEAR(node.GetPendingLocal().translation.z, 7.0f, 1e-5f);
  // Aiming turns local z towards the destination, direction (0.6, 0, 0.8). Seven units along it
  // end at (4.2, 0, 5.6), the destination itself.
  EXPECT_NEAR(node.GetWorldTransform().translation.x, 4.2f, 1e-4f);
  EXPECT_NEAR(node.GetWorldTransform().translation.z, 5.6f, 1e-4f);
}

TEST(FxNodeSatellite, ChangesApplyAfterEveryFloatAndOrbitColumns) {
  CFxNodeSatellite node(nullptr, 40, "std_particles.dds", nullptr, nullptr);
  CPtlSatellite& s = node.GetSatellite();
  EXPECT_EQ(s.GetParameters().particleCount, 40);
  node.ApplyFloat(1000, 0.0f);  // an id it ignores still applies the constructor's count
  // Two primitives are counted for each particle, so 40 particles give 80.
  EXPECT_EQ(s.GetPrimitiveCount(), 80);
  node.ApplyFloat(37, 3.0f);  // the trail length alone raises no flag
  EXPECT_EQ(s.GetTrail(), nullptr);
  node.ApplyFloat(24, 9.0f);  // a texture frame raises it
  // The trail length set earlier takes effect here, together with the frame change. Code that
  // changes the length alone cannot expect a trail right away.
  EXPECT_NE(s.GetTrail(), nullptr);
  // Shape 9 on the 8 x 8 construction grid is column 1, row 1, so both offsets are 1 / 8.
  EXPECT_EQ(s.GetParameters().frames[0][0], 0.125f);
  EXPECT_EQ(s.GetParameters().frames[0][1], 0.125f);

  node.ApplyVector(48, {0.1f, 0.2f, 0.3f});
  node.ApplyVector(49, {2, 3, 4});
  // A vector fills a column, not a row: id 48 writes column 0 and id 49 column 1, while the first
  // index picks the component. The y of the first vector is therefore at [1][0] and the z of the
  // second at [2][1].
  EXPECT_EQ(s.GetParameters().orbit[1][0], 0.2f);
  EXPECT_EQ(s.GetParameters().orbit[2][1], 4.0f);
  SFxNodeDescription description;
  node.DescribeParameters(description);
  EXPECT_EQ(description.typeName, "Satellite");
  EXPECT_EQ(description.parameters.size(), 33u);
  EXPECT_TRUE(description.staticParameters.empty());
}

TEST(FxNodeEmitter, LoaderBuildsParticleElements) {
  CTestTempFolder folder;
  CTestFxEffectFile fx;
  fx.Element("Emitter", {{"resource", "EmitterEmpty.fxe"}, {"name", "fire"}})
      .Track("Particles", {{0.0f, 60.0f}})
      .Track("Particle Texture Division", {{0.0f, 2.0f}})
      .Track("Shape", {{0.0f, 5.0f}})
      .End()
      .Element("Satellite", {{"resource", "spark.dds"}, {"particles", "30"}})
      .Track("Radius", {{0.0f, 4.0f}})
      .End()
      .Element("Satellite", {{"resource", "spark.dds"}})
      .End();
  folder.WriteFile("a.xml", fx.Xml());
  CFxNodeMaster effect(folder / "a.xml", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(effect.GetChildren().GetCount(), 3u);
  auto* emitter = dynamic_cast<CFxNodeEmitter*>(effect.GetChildren()[0]);
  auto* satellite = dynamic_cast<CFxNodeSatellite*>(effect.GetChildren()[1]);
  ASSERT_NE(emitter, nullptr);
  ASSERT_NE(satellite, nullptr);
  EXPECT_EQ(emitter->GetName(), "fire");
  // No such file beside the effect: the folder is put in front of the name.
  EXPECT_EQ(emitter->GetResourceName(), folder / "std_particles.dds");
  // The resource name in the file is not kept: the emitter gets the standard particle texture in
  // its place, and node and particle settings must agree on the resulting path.
  EXPECT_EQ(emitter->GetEmitter().GetSettings().textureName, folder / "std_particles.dds");
  // The track values are already in the parameters after loading; no UpdateTree has run on this
  // effect.
  EXPECT_EQ(emitter->GetEmitter().GetParameters().particleCount, 60);
  // The shape is placed on the division's 4 x 4 grid.
  EXPECT_EQ(emitter->GetEmitter().GetParameters().frames[0][0], 0.25f);
  EXPECT_EQ(emitter->GetEmitter().GetParameters().frames[0][1], 0.25f);
  // The count comes from the element's "particles" attribute, not from a track.
  EXPECT_EQ(satellite->GetSatellite().GetParameters().particleCount, 30);
  EXPECT_EQ(satellite->GetSatellite().GetParameters().radius, 4.0f);
  // A satellite that names no count starts with a full swarm.
  auto* unnamed = dynamic_cast<CFxNodeSatellite*>(effect.GetChildren()[2]);
  ASSERT_NE(unnamed, nullptr);
  EXPECT_EQ(unnamed->GetSatellite().GetParameters().particleCount, 2000);

  // Copies share the one particle mesh and keep the settings.
  const uint32_t users = CPtlMesh::GetSharedUsers();
  std::unique_ptr<CDrwNode> copy(emitter->Clone(CDrwNode::OwnContext()));
  auto* typed = dynamic_cast<CFxNodeEmitter*>(copy.get());
  ASSERT_NE(typed, nullptr);
  // The user count was taken before cloning, so exactly one more user is expected, whatever other
  // live nodes already hold.
  EXPECT_EQ(CPtlMesh::GetSharedUsers(), users + 1);
  EXPECT_EQ(typed->GetEmitter().GetParameters().particleCount, 60);
  // Tiles per side, 2 to the power of the division 2. The copy needs it to place later shapes on
  // the same grid.
  EXPECT_EQ(typed->GetTiles().count, 4u);
}

// A blend mode past the table is said once for each file that carries one,
// however many of its nodes and keys do; a nested file says its own.
TEST(FxNodeEmitter, ABadBlendModeIsSaidOncePerFile) {
  CTestTempFolder folder;
  CTestFxEffectFile inner;
  inner.Element("Emitter", {{"resource", "spark.dds"}}).Track("Particle BlendMode", {{0.0f, 9.0f}}).End();
  folder.WriteFile("b.xml", inner.Xml());
  CTestFxEffectFile outer;
  outer.Element("Emitter", {{"resource", "spark.dds"}})
      .Track("Particle BlendMode", {{0.0f, 0.0f}, {1.0f, 12.0f}})
      .End()
      .Element("Satellite", {{"resource", "spark.dds"}})
      .Track("Particle BlendMode", {{0.0f, -1.0f}})
      .End()
      .Element("Emitter", {{"resource", "spark.dds"}})
      .Track("Particle BlendMode", {{0.0f, 3.0f}})
      .End()
      .Element("Effect", {{"file", "b.xml"}})
      .End();
  folder.WriteFile("a.xml", outer.Xml());
  CDbgLogger* log = CDbgLogger::Instance();
  // The logger is one shared instance, so lines from earlier tests would be counted too without
  // this.
  log->ClearHistory();
  CFxNodeMaster effect(folder / "a.xml", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(effect.GetChildren().GetCount(), 4u);
  std::vector<std::string> said;
  for (size_t i = 0; i < log->GetHistoryCount(); ++i) {
    if (log->GetHistoryLine(i).find("Particle BlendMode") != std::string::npos) said.push_back(log->GetHistoryLine(i));
  }
  // The outer file has three bad keys, 0, 12 and -1, spread over two nodes, yet adds one line. The
  // nested file adds the other, and mode 3 adds none.
  ASSERT_EQ(said.size(), 2u);
  // The order follows the loading: the bad keys of a.xml come before the element that pulls in
  // b.xml.
  EXPECT_NE(said[0].find("a.xml"), std::string::npos) << said[0];
  EXPECT_NE(said[1].find("b.xml"), std::string::npos) << said[1];
  // The nodes draw such modes as 5 whatever the key.
  CFxNodeMaster copy(effect, nullptr, nullptr);
  // Plays the tracks, which is what hands the satellite its mode of -1.
  copy.UpdateTree(nullptr, 0);
  auto* satellite = dynamic_cast<CFxNodeSatellite*>(copy.GetChildren()[1]);
  ASSERT_NE(satellite, nullptr);
  EXPECT_EQ(satellite->GetSatellite().GetParameters().blendMode, 5);
}

// An effect file may not ask for values that are no finite numbers or for
// more particles than an i32 primitive count holds: the track, value or
// element that carries one is refused with an error line naming it, and the
// rest of the file loads.
TEST(FxNodeEmitter, NonFiniteValuesAndHugeParticleCountsAreRefused) {
  CTestTempFolder folder;
  CTestFxEffectFile fx;
  fx.Element("Emitter", {{"resource", "spark.dds"}})
      .Track("Particles", {{0.0f, 60.0f}, {1.0f, 2.0e9f}})
      .Track("Particle Texture Division", {{0.0f, INFINITY}})
      .Track("Shape", {{0.0f, 5.0f}})
      .TrackVector("Force Gravity", {{0.0f, 0.0f, NAN, 0.0f}})
      .End()
      .Element("Satellite", {{"resource", "spark.dds"}, {"particles", "2000000000"}})
      .End()
      .Element("Emitter", {{"resource", "spark.dds"}})
      .Static("FXVersion", "nan")
      .Track("Particles", {{0.0f, -70.0f}})
      .End();
  folder.WriteFile("a.xml", fx.Xml());
  CDbgLogger* log = CDbgLogger::Instance();
  // Cleared right before the load so that the count of refusals below belongs to this file alone.
  log->ClearHistory();
  CFxNodeMaster prototype(folder / "a.xml", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  std::vector<std::string> said;
  for (size_t i = 0; i < log->GetHistoryCount(); ++i) {
    if (log->GetHistoryLine(i).find("skipped") != std::string::npos) said.push_back(log->GetHistoryLine(i));
  }
  // One line for each refusal. The particle counts of 2e9 are refused because two primitives per
  // particle would make 4e9, above the int32_t limit of 2147483647.
  ASSERT_EQ(said.size(), 5u);
  for (const char* what : {"\"Particles\"", "\"Particle Texture Division\"", "\"Force Gravity\"",
                           "\"particles\" of the Satellite", "\"FXVersion\""}) {
    // The search is case-sensitive and includes the quotes, so the "Particles" track and the
    // "particles" attribute cannot stand in for each other.
    EXPECT_TRUE(std::any_of(said.begin(), said.end(), [&](const std::string& line) {
      return line.find(what) != std::string::npos && line.find("a.xml") != std::string::npos;
    })) << what;
  }
  CFxNodeMaster copy(prototype, nullptr, nullptr);
  for (int frame = 0; frame < 3; ++frame) copy.UpdateTree(nullptr, static_cast<uint64_t>(frame));
  // The satellite is dropped as a whole because its bad count sits on the element itself. That
  // moves the second emitter from index 2 to index 1.
  ASSERT_EQ(copy.GetChildren().GetCount(), 2u);
  auto* first = dynamic_cast<CFxNodeEmitter*>(copy.GetChildren()[0]);
  auto* second = dynamic_cast<CFxNodeEmitter*>(copy.GetChildren()[1]);
  ASSERT_TRUE(first && second);
  // One bad key discards the entire track, including its valid first key of 60.
  EXPECT_TRUE(first->GetTracks(36, false).empty());
  // With the infinite division refused, the construction grid of 8 tiles per side remains.
  EXPECT_EQ(first->GetTiles().count, 8u);
  // A negative count is finite and small enough, so it is not refused and reaches the parameters
  // unchanged.
  EXPECT_EQ(second->GetEmitter().GetParameters().particleCount, -70);
}

// Conversions of track values to integers saturate: keys interpolate, so a
// value out of an integer's range or no number at all can reach them.
TEST(FxNodeEmitter, TrackValuesConvertToIntegersSaturating) {
  // A plain cast of a NaN or an out-of-range float is undefined behaviour in C++, so these cases
  // need a defined result: NaN becomes 0 and the rest stop at the nearest limit.
  EXPECT_EQ(FxTruncate<int32_t>(NAN), 0);
  EXPECT_EQ(FxTruncate<int32_t>(INFINITY), INT32_MAX);
  EXPECT_EQ(FxTruncate<int32_t>(-INFINITY), INT32_MIN);
  EXPECT_EQ(FxTruncate<int32_t>(3.0e9f), INT32_MAX);
  EXPECT_EQ(FxTruncate<int32_t>(-2147483648.0f), INT32_MIN);
  // The largest float below 2^31. Floats are 128 apart here, so the next one is 2^31 itself, which
  // no longer fits; this value must still pass through exactly.
  EXPECT_EQ(FxTruncate<int32_t>(2147483520.0f), 2147483520);
  EXPECT_EQ(FxTruncate<int32_t>(-2.5f), -2);
  // Truncation goes towards zero and floor goes down, so the two differ for negative fractions: -2
  // against -3.
  EXPECT_EQ(FxFloor<int32_t>(-2.5f), -3);
  EXPECT_EQ(FxTruncate<int64_t>(1.0e19f), INT64_MAX);
}

TEST(FxNodeEmitter, TheFuzzSeedsBadValuesLoadCopyAndUpdateSafely) {
  // Negative counts, a blend mode past the table, a negative division.
  std::ifstream in(std::string(MB2_FUZZ_DIR) + "/seeds/FxEffectFileFuzz/particles.bin", std::ios::binary);
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration.
  const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that cannot be opened reads as an empty string, so a missing seed stops the test here.
  ASSERT_FALSE(xml.empty());
  CTestTempFolder folder;
  folder.WriteFile("a.xml", xml);
  CFxNodeMaster prototype(folder / "a.xml", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  CFxNodeMaster copy(prototype, nullptr, nullptr);
  for (int frame = 0; frame < 3; ++frame) copy.UpdateTree(nullptr, static_cast<uint64_t>(frame));
  ASSERT_EQ(copy.GetChildren().GetCount(), 2u);
  auto* emitter = dynamic_cast<CFxNodeEmitter*>(copy.GetChildren()[0]);
  auto* satellite = dynamic_cast<CFxNodeSatellite*>(copy.GetChildren()[1]);
  // A failed cast gives null, so this has to be fatal before the pointers are used below.
  ASSERT_TRUE(emitter && satellite);
  EXPECT_EQ(emitter->GetEmitter().IsLegacy(), 1u);
  EXPECT_EQ(emitter->GetEmitter().GetParameters().blendMode, 5);
  // The negative division is clamped to 0, and 2 to the power of 0 leaves one tile per side.
  EXPECT_EQ(emitter->GetTiles().count, 1u);
  EXPECT_LE(satellite->GetSatellite().GetPrimitiveCount(), 0);  // drawn as nothing
}
