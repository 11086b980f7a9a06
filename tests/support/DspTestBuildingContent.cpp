/*
 * Builds small resource files in memory and writes them into a test's temporary folder under the
 * names the building tests use. Each model starts as a mesh body with one sub-mesh and one
 * single-colour material, then gains optional collision, skin and locator resources before the
 * resource writer turns it into one string. Skinned models and the clip belong together through
 * the bone name "bone1". DspTestWriteBuildingContent lays down the whole set with effects that
 * have an empty root; DspTestWriteBuildingFire then replaces one of those with a glowing one, so
 * it has to run second.
 */
#include "support/DspTestBuildingContent.h"

#include "base/BaseMemoryStream.h"
#include "dsp/DspMaterial.h"
#include <algorithm>
#include <cmath>

#include "content/DrwResourceWriter.h"
#include "support/DspTestImages.h"
#include "content/DspTestMaterials.h"
#include "content/DspTestSkeletons.h"
#include "content/FxTestFiles.h"
#include "content/GdTestBuildingModels.h"
#include "content/OBBTreeWriter.h"
#include "content/PlnTestTrees.h"
#include "content/ResContentBuilder.h"
#include "content/TempFolder.h"
#include "content/TestBytes.h"

namespace {

// Every vertex on bone 1.
std::string SkinRecords(uint32_t count) {
  CTestBytes b;
  b.U32(1).U32(count);
  for (uint32_t i = 0; i < count; ++i) {
    // Four weights, then four bone indices, 32 bytes a vertex. The first slot has the full weight,
    // so the zero indices after it contribute nothing.
    b.F32(1.0f).F32(0.0f).F32(0.0f).F32(0.0f);
    b.U32(1).U32(0).U32(0).U32(0);
  }
  return b.Bytes();
}

// The four sides and the top of a 1 x 1 box `height` high standing on the
// origin: position, normal and texture coordinates per vertex.
STestSubMesh BoxSides(float height) {
  // Corners are not shared between faces, since each face needs its own normal: 5 faces give 20
  // vertices and 30 indices. There is no bottom face.
  STestSubMesh mesh;
  CTestBytes geometry;
  std::vector<uint16_t> indices;
  const float h = 0.5f;
  // Each face: four corners counter-clockwise seen from outside, its normal.
  const float faces[5][4][3] = {{{-h, 0, -h}, {-h, height, -h}, {h, height, -h}, {h, 0, -h}},
                                {{h, 0, -h}, {h, height, -h}, {h, height, h}, {h, 0, h}},
                                {{h, 0, h}, {h, height, h}, {-h, height, h}, {-h, 0, h}},
                                {{-h, 0, h}, {-h, height, h}, {-h, height, -h}, {-h, 0, -h}},
                                {{-h, height, -h}, {-h, height, h}, {h, height, h}, {h, height, -h}}};
  const float normals[5][3] = {{0, 0, -1}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 1, 0}};
  uint16_t vertex = 0;
  for (int face = 0; face < 5; ++face) {
    for (int corner = 0; corner < 4; ++corner) {
      for (float v : faces[face][corner]) geometry.F32(v);
      for (float n : normals[face]) geometry.F32(n);
      // Corners 0 to 3 get (0,0), (0,1), (1,1) and (1,0), so on the four sides the second
      // coordinate is 0 at the ground and 1 at the top edge.
      geometry.F32(corner >= 2 ? 1.0f : 0.0f).F32(corner == 1 || corner == 2 ? 1.0f : 0.0f);
    }
    // Two triangles per face, offset by the vertices already written: the second face uses 4, 5, 6
    // and 4, 6, 7.
    for (uint16_t i : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<uint16_t>(vertex + i));
    vertex += 4;
  }
  mesh.vertexCount = vertex;
  mesh.indices = indices;
  // The stride of 32 is the eight floats written per vertex (3 + 3 + 2); it must change along with
  // the loop above.
  mesh.streams = {STestSubMeshStream{0x20801, 32, {}}};
  mesh.streams[0].bytes.assign(geometry.Bytes().begin(), geometry.Bytes().end());
  return mesh;
}

std::string Effect() {
  CTestFxEffectFile effect;
  effect.Element("Effect", {{"embedded", "1"}}).End();
  return effect.Xml();
}

}  // namespace

// Only the mesh body, its material and a CGeoMesh are always written. The CGeoMesh is a single
// upright triangle as wide and high as the box, not the box itself.
std::string DspTestBoxModel(float height, const std::vector<STestModelLocator>& locators, bool skinned,
                            const std::array<float, 3>& colour, float collisionHalf) {
  STestMeshBody body;
  const float box[6] = {-0.5f, 0.0f, -0.5f, 0.5f, height, 0.5f};
  for (int i = 0; i < 6; ++i) body.box[i] = box[i];
  // A skinned model gets an empty sub-mesh with no vertices or indices, but still the bounds of
  // the full box.
  STestSubMesh sub = skinned ? STestSubMesh{} : BoxSides(height);
  for (int i = 0; i < 6; ++i) sub.box[i] = box[i];
  STestMaterialRecord material;
  // Specular is a quarter of the diffuse colour, so 0.4 becomes 0.1.
  material.colors = {{kDspKeyDiffuse, {colour[0], colour[1], colour[2]}},
                     {kDspKeySpecular, {colour[0] * 0.25f, colour[1] * 0.25f, colour[2] * 0.25f}}};
  body.parts.push_back({sub, TestWriteMaterialRecord(material, kDspMtlSingleColor)});
  CTestDrwResourceWriter w;
  w.Add(0, "CDspMeshFile", TestWriteMeshBody(body));
  const int geometry =
      w.Add(0, "CGeoMesh", WriteTestGeoMesh({0, 1, 2}, {{-0.5f, 0, 0, 1}, {0.5f, 0, 0, 1}, {0, height, 0, 1}}));
  // Zero or less leaves out both the shape and its tree. The shape is a flat square at ground
  // level, while the tree's box rises to the full height; both may reach beyond the drawn box,
  // whose half width is 0.5.
  if (collisionHalf > 0.0f) {
    const float c = collisionHalf;
    // Added under the CGeoMesh through the index its own Add returned, so that resource has to be
    // written first.
    w.Add(geometry, "collisionShape",
          WriteTestGeoMesh({0, 1, 2, 0, 2, 3}, {{-c, 0, -c, 1}, {c, 0, -c, 1}, {c, 0, c, 1}, {-c, 0, c, 1}}));
    const int tree = w.Add(0, "CGeoOBBTree");
    w.Add(tree, "collisionShape", WriteTestOBBTree(1, {STestOBBNode::Box(-c, 0, -c, c, height, c)}));
  }
  if (skinned) {
    STestSkSkeleton skeleton;
    // bone1 is the child of the root bone0. The three skin records match the three vertices of the
    // CGeoMesh triangle and hang on bone1.
    skeleton.bones = {{"bone0", -1}, {"bone1", 0}};
    w.Add(0, "CSkSkinInfo", SkinRecords(3));
    w.Add(0, "CDspJointMap", WriteTestJointMap({{0, 1}}));
    w.Add(0, "CSkSkeleton", TestWriteSkSkeleton(skeleton));
  }
  if (!locators.empty()) {
    // Each locator is an unrotated transform: nine values of an identity matrix, then the
    // position. An empty list writes no locator resource at all.
    resbuild::LocatorList list;
    for (const STestModelLocator& l : locators)
      list.locators.push_back({{1, 0, 0, 0, 1, 0, 0, 0, 1, l.at[0], l.at[1], l.at[2]}, l.kind});
    CBaseMemoryStreamOutput out;
    resbuild::Write(out, list);
    w.Add(0, "CGdLocatorList", std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize()));
  }
  return w.Build();
}

std::string DspTestClip(float length, uint32_t mode) {
  STestSkClip clip;
  clip.length = length;
  clip.addressMode = mode;
  STestSkTrack track;
  // The track finds its bone by the hash of the name, so it must stay equal to the name in the
  // skeleton of DspTestBoxModel.
  track.hash = TestSkHash("bone1");
  // The key times stay 0 and 1 whatever length is passed.
  track.keys = {STestSkKey{0.0f, {0, 0, 0, 0}}, STestSkKey{1.0f, {0, 1, 0, 0}}};
  clip.tracks.push_back(track);
  return TestWriteSkClip(clip);
}

namespace {

// A ground decal: a 4 x 4 square centred under its owner (corner records
// P0, P1 at the end of u, P2 at the end of v).
std::string DspTestDecalModel() {
  STestMeshBody body;
  STestSubMesh sub = BoxSides(0.1f);
  STestMaterialRecord material;
  material.colors = {{kDspKeyDiffuse, {0.4f, 0.3f, 0.2f}}};
  body.parts.push_back({sub, TestWriteMaterialRecord(material, kDspMtlSingleColor)});
  // P1 - P0 is (4, 0, 0) and P2 - P0 is (0, 0, 4): the 4 x 4 size comes from these records, not
  // from the 1 x 1 box used as the mesh.
  const float records[12] = {-2, 0, -2, 1, 2, 0, -2, 1, -2, 0, 2, 1};
  std::copy(std::begin(records), std::end(records), body.records);
  CTestDrwResourceWriter w;
  w.Add(0, "CDspMeshFile", TestWriteMeshBody(body));
  return w.Build();
}

}  // namespace

void DspTestWriteBuildingContent(const CTestTempFolder& folder) {
  using namespace gdtest;
  // Eighteen locators of five kinds. Kinds 8, 9 and 17 occur more than once, each time at
  // different positions, so that a mix-up between them can be noticed.
  std::vector<STestModelLocator> hall;
  for (int i = 0; i < 12; ++i) hall.push_back({8, {static_cast<float>(i), 1, 0}});
  hall.push_back({10, {0, 5, 0}});
  hall.push_back({17, {2, 3, 0}});
  hall.push_back({17, {-2, 3, 0}});
  hall.push_back({18, {1, 2, 1}});
  hall.push_back({9, {3, 4, 0}});
  hall.push_back({9, {-3, 4, 0}});
  const auto drs = [&](const std::string& name, const std::string& content) { folder.WriteFile(name + ".drs", content); };
  drs(kVisHallModel, DspTestBoxModel(4.0f, hall));
  drs(kVisHallRoof, DspTestBoxModel(4.0f));
  drs(kVisHallTower, DspTestBoxModel(4.0f));
  drs(kVisHallSpire, DspTestBoxModel(2.0f));
  drs(kVisHallSite, DspTestBoxModel(1.0f, {}, false, {0.55f, 0.4f, 0.25f}));
  // This model and the next are skinned, so they have the bone1 that the clip written below moves.
  drs(kVisHallMill, DspTestBoxModel(2.0f, {}, true));
  drs(kVisHallFlag, DspTestBoxModel(1.0f, {}, true));
  drs(kVisDecal, DspTestDecalModel());
  drs(kVisLever8, DspTestBoxModel(8.0f));
  drs(kVisLever9, DspTestBoxModel(9.0f));
  drs(kVisArrow, DspTestBoxModel(0.2f));
  drs(kVisPropModel, DspTestBoxModel(2.0f));
  drs(kVisPropView, DspTestBoxModel(3.0f));
  // A collision half size of 2 gives a 4 x 4 footprint around a box only 1 x 1 wide.
  drs(kVisCoverModel, DspTestBoxModel(2.2f, {{0x10000, {1.0f, 0.5f, -1.1f}}}, false, {0.5f, 0.5f, 0.5f}, 2.0f));
  const std::array<float, 3> grey{0.55f, 0.55f, 0.6f};
  drs(kVisRock, DspTestBoxModel(1.0f, {}, false, grey));
  // The stage number is appended to the name, and the height grows with it from 1 for stage 0 to 4
  // for stage 3, which makes the stages tell apart by size.
  for (int s = 0; s < 4; ++s)
    drs(kVisRockStage + std::to_string(s), DspTestBoxModel(1.0f + static_cast<float>(s), {}, false, grey));
  folder.WriteFile(std::string(kVisSpin) + ".ska", DspTestClip(2.0f));
  // Written in lower case: the record's "vis/Oak" finds it all the same.
  const std::vector<uint8_t> tree = WriteTreeFile(PlnTestBroadleaf());
  folder.WriteFile("vis/oak.spt", std::string(tree.begin(), tree.end()));
  // These names are used as they are, without an added extension, unlike those passed to drs.
  for (const char* effect : {kVisHallEffect, kVisNightLight, kVisTorch, kVisGate, kVisWispEffect})
    folder.WriteFile(effect, Effect());
  for (const char* effect : {"base/gfx/effects/Effect_Building_Fire.xml", "base/gfx/effects/Effect_Building_Dust.xml",
                             "base/gfx/effects/Effect_Misc_ArrowTrail_Sound.xml",
                             "base/gfx/effects/Effect_Misc_BoltTrail_Sound.xml",
                             "base/gfx/effects/Effect_Loot_Unit.xml"})
    folder.WriteFile(effect, Effect());
}

void DspTestWriteBuildingFire(const CTestTempFolder& folder) {
  const std::string glow = "base/gfx/effects/test_glow.tga";
  STestTgaSpec texture;
  texture.width = texture.height = 32;
  // White, falling off from the centre; premultiplied, as the glows add
  // their colour.
  texture.pixels = [](uint32_t, uint32_t, uint32_t x, uint32_t y, uint32_t) {
    const float dx = (static_cast<float>(x) + 0.5f) / 16.0f - 1.0f, dy = (static_cast<float>(y) + 0.5f) / 16.0f - 1.0f;
    // Distance from the centre, 1 at the middle of an edge. Without the limit the squared falloff
    // would rise again towards the corners: the corner pixel, at about 1.37, would get 35 instead
    // of 0.
    const float r = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
    // Squared falloff, rounded to the nearest integer: pixel (15, 15) lies about 0.044 from the
    // centre and gets 233.
    const auto a = static_cast<uint32_t>((1.0f - r) * (1.0f - r) * 255.0f + 0.5f);
    return (a << 24) | (a << 16) | (a << 8) | a;
  };
  folder.WriteFile(glow, TestWriteTga(texture));
  // The first and last keys hold the same values, so a repeat starts where it ended. The ember
  // below does likewise, but its middle key moves the opposite way: 0.7 up to 0.8 while the flame
  // goes from 1.3 down to 1.1.
  const STestFxGlow flame{{1.0f, 0.45f, 0.1f}, {{0, 1.3f, 1.9f, 1}, {0.5f, 1.1f, 2.3f, 1}, {1, 1.3f, 1.9f, 1}}, 0.9f,
                          0.6f, false};
  const STestFxGlow ember{{1.0f, 0.8f, 0.3f}, {{0, 0.7f, 0.9f, 1}, {0.5f, 0.8f, 0.7f, 1}, {1, 0.7f, 0.9f, 1}}, 0.5f,
                          0.4f, false};
  // Same path as the empty effect from DspTestWriteBuildingContent; run the other way round, that
  // one would overwrite the glows.
  folder.WriteFile("base/gfx/effects/Effect_Building_Fire.xml", TestWriteFxGlowEffect({flame, ember}, 0.0f, glow));
}
