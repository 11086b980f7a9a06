/*
 * Generates the model, skeleton, clip and animation-set files of the test units in memory and
 * writes them below a folder. WriteUnitContent drives it all, while the Unit...File functions
 * return the bytes of one file and touch no disk. The files refer to each other by name and by
 * index: clips find their bone by the hash of its name, the set names the clip files, and the
 * joint map points into the skeleton's bone order. A change to one of these has to be carried to
 * the others.
 */
#include "support/VisTestUnit.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "content/DrwResourceWriter.h"
#include "dsp/DspMaterial.h"
#include "content/DspTestMaterials.h"
#include "content/DspTestSkeletons.h"
#include "content/GdTestUnitModels.h"
#include "content/TestBytes.h"

namespace vistest {

namespace {

// Names may hold subfolders, such as units/box_idle.ska, so the parent folders are made first. An
// existing file is replaced, and a file that cannot be opened throws.
void Write(const std::string& root, const std::string& name, const std::string& bytes) {
  const std::filesystem::path path = std::filesystem::path(root) / name;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path.string());
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A box column of `half` width, `height` high, in two segments skinned to
// palette entries 0 and 1 when `skinned`.
STestSubMesh Column(float half, float height, bool skinned) {
  STestSubMesh mesh;
  CTestBytes geometry, skin;
  std::vector<uint16_t> indices;
  const float h = half;
  // Each row is the bottom edge of one side as x and z of its left end, then x and z of its right
  // end; the normals below use the same order of sides.
  const float sides[4][4] = {{-h, -h, h, -h}, {h, -h, h, h}, {h, h, -h, h}, {-h, h, -h, -h}};
  const float normals[4][3] = {{0, 0, -1}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}};
  uint16_t vertex = 0;
  for (int segment = 0; segment < 2; ++segment) {
    for (int side = 0; side < 4; ++side) {
      for (int corner = 0; corner < 4; ++corner) {
        // Corners run bottom left, bottom right, top right, top left.
        const bool right = corner == 1 || corner == 2, top = corner >= 2;
        const float x = right ? sides[side][2] : sides[side][0], z = right ? sides[side][3] : sides[side][1];
        // Each segment covers half the height: with a height of 2 the first spans 0 to 1 and the
        // second 1 to 2.
        const float y = (static_cast<float>(segment) + (top ? 1.0f : 0.0f)) * height * 0.5f;
        // Position, normal and texture coordinate make 8 floats, the 32 bytes given as the size of
        // the first stream below. Adding a value here means changing that number too.
        geometry.F32(x).F32(y).F32(z);
        for (float n : normals[side]) geometry.F32(n);
        geometry.F32(right ? 1.0f : 0.0f).F32(y / height);
        // All four index bytes hold the segment number, so the vertex follows that single palette
        // entry whichever index the weights select. This makes 8 bytes per vertex, as the second
        // stream states.
        skin.U32(0x00FF0000).U8(uint8_t(segment)).U8(uint8_t(segment)).U8(uint8_t(segment)).U8(uint8_t(segment));
      }
      // Both triangles wind so that the cross product of their edges points along the side's
      // normal. Sides share no vertices, which keeps the normals flat: 2 segments of 4 sides give
      // 32 vertices and 48 indices.
      for (uint16_t i : {0, 3, 2, 0, 2, 1}) indices.push_back(static_cast<uint16_t>(vertex + i));
      vertex += 4;
    }
  }
  mesh.vertexCount = vertex;
  mesh.indices = indices;
  mesh.streams = {STestSubMeshStream{0x20801, 32, {}}};
  mesh.streams[0].bytes.assign(geometry.Bytes().begin(), geometry.Bytes().end());
  // The skin stream is left out for rigid parts, whose files carry no skeleton or joint map.
  if (skinned) {
    mesh.streams.push_back(STestSubMeshStream{0xC, 8, {}});
    mesh.streams[1].bytes.assign(skin.Bytes().begin(), skin.Bytes().end());
  }
  const float box[6] = {-h, 0, -h, h, height, h};
  std::copy(std::begin(box), std::end(box), mesh.box);
  return mesh;
}

std::string MeshBody(float half, float height, bool skinned, bool textured) {
  STestMeshBody body;
  const float box[6] = {-half, 0, -half, half, height, half};
  std::copy(std::begin(box), std::end(box), body.box);
  STestMaterialRecord material;
  uint16_t code = 0;
  // Textures and material code are set together; an untextured body keeps an empty texture list
  // and code 0.
  if (textured) {
    material.textures = {{kDspKeyDiffuse, kUnitDiffuseTexture, 0.0f}, {kDspKeySpecular, kUnitSpecularTexture, 0.0f}};
    code = kDspMtlDiffuseSpecularMaskedColor;
  }
  body.parts.push_back({Column(half, height, skinned), TestWriteMaterialRecord(material, code)});
  return TestWriteMeshBody(body);
}

STestSkSkeleton Skeleton() {
  STestSkSkeleton skeleton;
  // The number after a name is the parent's index in this list, so inserting a bone shifts the
  // parents here and the joint map in UnitBodyFile. The hands hang from entry 2, the upper bone,
  // and move with it; the saddle hangs from the pelvis and stays put when the upper bone bends.
  skeleton.bones = {{kBoneRoot, -1},
                    {kBonePelvis, 0, TestSkTransform({1, 0, 0}, 0.0, {0, -0.8, 0})},
                    {kBoneUpper, 1, TestSkTransform({1, 0, 0}, 0.0, {0, -1.0, 0})},
                    {kBoneHandLeft, 2, TestSkTransform({1, 0, 0}, 0.0, {0.4, -1.4, 0})},
                    {kBoneHandRight, 2, TestSkTransform({1, 0, 0}, 0.0, {-0.4, -1.4, 0})},
                    {kBoneSaddle, 1, TestSkTransform({1, 0, 0}, 0.0, {0, -1.2, 0})}};
  return skeleton;
}

}  // namespace

std::string UnitBodyFile(bool textured) {
  CTestDrwResourceWriter w;
  w.Add(0, "CDspMeshFile", MeshBody(0.3f, 2.0f, true, textured));
  // Two crossed quads through the column, for a click on the figure.
  w.Add(0, "CGeoMesh", WriteTestGeoMesh({0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7},
                                        {{-0.3f, 0, 0, 1}, {0.3f, 0, 0, 1}, {0.3f, 2, 0, 1}, {-0.3f, 2, 0, 1},
                                         {0, 0, -0.3f, 1}, {0, 0, 0.3f, 1}, {0, 2, 0.3f, 1}, {0, 2, -0.3f, 1}}));
  // Palette entry 0 is bone 0, the root, and entry 1 is bone 2, the upper bone. A bend of the
  // upper bone therefore moves the column's upper segment and leaves the lower one standing.
  w.Add(0, "CDspJointMap", WriteTestJointMap({{0, 2}}));
  w.Add(0, "CSkSkeleton", TestWriteSkSkeleton(Skeleton()));
  return w.Build();
}

std::string UnitPartFile(float half, bool textured) {
  CTestDrwResourceWriter w;
  // The height is twice the half width, so a part is a cube: 0.05 gives edges of 0.1.
  w.Add(0, "CDspMeshFile", MeshBody(half, half * 2.0f, false, textured));
  return w.Build();
}

std::string UnitClipFile(float length, float bend) {
  STestSkClip clip;
  clip.length = length;
  clip.interpolation = 1;
  STestSkTrack r;
  r.kind = 1;
  r.hash = TestSkHash(kBoneUpper);
  // Two keys turn the bone about the z axis, from no rotation at the start to the full bend at the
  // clip's end.
  r.keys = {STestSkKey{0.0f, TestSkQuaternion({0, 0, 1}, 0.0)}, STestSkKey{length, TestSkQuaternion({0, 0, 1}, bend)}};
  clip.tracks.push_back(r);
  return TestWriteSkClip(clip);
}

std::string UnitAnimationSetFile(const SVisTestUnitOptions& options) {
  std::ostringstream out;
  out << "<?xml version=\"1.0\"?>\n<ams>\n";
  // The HealthBar link is written first because it is expected as link 0.
  if (options.links) {
    out << "  <attachment>\n"
        << "    <a name=\"HealthBar\"><link bone=\"" << kBoneUpper << "\" xOffset=\"0\" yOffset=\"" << kOverlayHeight
        << "\" zOffset=\"0\"/></a>\n"
        << "    <a name=\"LeftHand\"><link bone=\"" << kBoneHandLeft << "\" xOffset=\"0\" yOffset=\"0\" zOffset=\"0.1\"/></a>\n"
        << "    <a name=\"RightHand\"><link bone=\"" << kBoneHandRight
        << "\" xOffset=\"0\" yOffset=\"0\" zOffset=\"0.1\"/></a>\n"
        << "    <a name=\"Shield\"><link bone=\"" << kBoneUpper << "\" xOffset=\"0\" yOffset=\"0\" zOffset=\"0.3\"/></a>\n"
        << "    <a name=\"AttachedBody\"><link bone=\"" << kBoneSaddle << "\" xOffset=\"0\" yOffset=\"0.2\" zOffset=\"0\"/></a>\n"
        << "  </attachment>\n";
  }
  struct SClip {
    int job;
    const char* name;
    float distance;
  };
  // A negative distance means the attribute is left out, as for the clips that do not travel.
  const SClip clips[] = {{0, "idle", -1.0f}, {1, "walk", 2.0f}, {2, "run", 4.0f}, {8, "melee", -1.0f},
                         {12, "die", -1.0f}};
  for (const SClip& c : clips) {
    if (c.job == 0 && !options.idle) continue;
    out << "  <animation job=\"" << c.job << "\"";
    if (c.distance > 0.0f) out << " distance=\"" << c.distance << "\"";
    // The names must match the clip table in WriteUnitContent, or the set refers to files that are
    // not written.
    out << "><variant weight=\"100\">units/box_" << c.name << ".ska</variant></animation>\n";
  }
  out << "</ams>\n";
  return out.str();
}

void WriteUnitContent(const std::string& root, const SVisTestUnitOptions& options) {
  const bool t = options.textured;
  Write(root, std::string(gdtest::kUnitBody) + ".drs", UnitBodyFile(t));
  Write(root, std::string(gdtest::kUnitRider) + ".drs", UnitBodyFile(t));
  Write(root, std::string(gdtest::kUnitSword) + ".drs", UnitPartFile(0.05f, t));
  Write(root, std::string(gdtest::kUnitShield) + ".drs", UnitPartFile(0.2f, t));
  Write(root, std::string(gdtest::kUnitWreck) + ".drs", UnitPartFile(0.5f, t));
  Write(root, std::string(gdtest::kUnitAnimationSet) + ".ams", UnitAnimationSetFile(options));
  const struct {
    const char* name;
    float length, bend;
  } clips[] = {{"idle", 2.0f, 0.1f}, {"walk", 1.0f, 0.4f}, {"run", 0.6f, 0.6f}, {"melee", 1.0f, 1.2f},
               {"die", 1.5f, 1.5f}};
  // Every clip file is written whatever the options say; without idle, only the set's entry for it
  // is missing.
  for (const auto& c : clips) Write(root, std::string("units/box_") + c.name + ".ska", UnitClipFile(c.length, c.bend));
}

}  // namespace vistest
