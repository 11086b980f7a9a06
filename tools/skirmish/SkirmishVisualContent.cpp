#include "SkirmishVisualContent.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <string>

#include "SkirmishFixture.h"
#include "ToolTerrainTextures.h"
#include "base/BaseMemoryStream.h"
#include "dsp/DspMaterial.h"
#include "content/DrwResourceWriter.h"
#include "content/DspTestMaterials.h"
#include "content/DspTestSkeletons.h"
#include "content/FxTestFiles.h"
#include "content/MtlWaterParametersWriter.h"
#include "content/OBBTreeWriter.h"
#include "content/PlnDevVegetation.h"
#include "content/ResContentBuilder.h"
#include "content/ResGameDataWriter.h"
#include "content/TestBytes.h"
#include "content/VisTestTables.h"
#include "vis/base/VisContent.h"

namespace skirmish {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

// ---- images

// Rows from the top, A8R8G8B8.
struct SImage {
  uint32_t width = 0, height = 0;
  std::vector<uint32_t> argb;
  uint32_t& At(uint32_t x, uint32_t y) { return argb[size_t(y) * width + x]; }
};

SImage Image(uint32_t width, uint32_t height, uint32_t fill) {
  return SImage{width, height, std::vector<uint32_t>(size_t(width) * height, fill)};
}

std::string TgaBytes(const SImage& image) { return ToolTgaBytes(image.width, image.height, image.argb); }

std::string DdsBytes(const SImage& image) { return ToolDdsBytes(image.width, image.height, image.argb); }

// A grain from a fixed hash of the texel, so a rerun writes the same bytes.
int Grain(uint32_t x, uint32_t y, uint32_t seed, int spread) {
  uint32_t h = (x * 73856093u) ^ (y * 19349663u) ^ (seed * 83492791u);
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return int(h % uint32_t(2 * spread + 1)) - spread;
}

uint32_t Shade(uint32_t rgb, int by, uint32_t alpha = 0xFF) {
  uint32_t out = alpha << 24;
  for (int c = 0; c < 3; ++c) {
    const int v = std::clamp(int((rgb >> (16 - 8 * c)) & 0xFF) + by, 0, 255);
    out |= uint32_t(v) << (16 - 8 * c);
  }
  return out;
}

// ---- meshes

// Where a box takes its colour in the model's 4 x 4 texture atlas: the
// texture's cells, row by row from the top; the centre cells hold the
// owner's colour (the specular map's alpha is 0 there).
enum ECell : uint32_t { kCellMain = 0, kCellSecond = 1, kCellDark = 2, kCellSkin = 3, kCellTeam = 5 };

struct SBox {
  float x0, y0, z0, x1, y1, z1;
  ECell cell = kCellMain;
  uint8_t bone = 0;     // the joint map's entry (skinned bodies)
  float top = 1.0f;     // the top face's size against the bottom's (a roof or heap below 1)
  float ridge = 1.0f;   // the top face's depth against its width (a ridge roof near 0)
};

struct SMesh {
  CTestBytes geometry, skin;
  std::vector<uint16_t> indices;
  // The same corners for the pick shape, and the joint-map entry of each.
  std::vector<std::array<float, 4>> positions;
  std::vector<uint8_t> bones;
  uint16_t vertices = 0;
  float box[6] = {1e9f, 1e9f, 1e9f, -1e9f, -1e9f, -1e9f};
};

using Vec3 = std::array<float, 3>;

Vec3 Sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// One face of four corners, wound so that its front faces outwards.
void Face(SMesh& mesh, const std::array<Vec3, 4>& c, ECell cell, uint8_t bone) {
  Vec3 n = Cross(Sub(c[1], c[0]), Sub(c[2], c[0]));
  const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (length <= 0.0f) return;
  for (float& v : n) v /= length;
  const float u = (float(cell % 4) + 0.5f) / 4.0f, v = (float(cell / 4) + 0.5f) / 4.0f;
  for (const Vec3& p : c) {
    mesh.geometry.F32(p[0]).F32(p[1]).F32(p[2]).F32(n[0]).F32(n[1]).F32(n[2]).F32(u).F32(v);
    mesh.skin.U32(0x00FF0000).U8(bone).U8(bone).U8(bone).U8(bone);
    mesh.positions.push_back({p[0], p[1], p[2], 1.0f});
    mesh.bones.push_back(bone);
    for (int i = 0; i < 3; ++i) {
      mesh.box[i] = std::min(mesh.box[i], p[i]);
      mesh.box[3 + i] = std::max(mesh.box[3 + i], p[i]);
    }
  }
  for (uint16_t i : {0, 1, 2, 0, 2, 3}) mesh.indices.push_back(uint16_t(mesh.vertices + i));
  mesh.vertices = uint16_t(mesh.vertices + 4);
}

void AddBox(SMesh& mesh, const SBox& b) {
  const float cx = (b.x0 + b.x1) * 0.5f, cz = (b.z0 + b.z1) * 0.5f;
  const float hx = (b.x1 - b.x0) * 0.5f * b.top, hz = (b.z1 - b.z0) * 0.5f * b.top * b.ridge;
  // Bottom corners counter-clockwise seen from above, then the top's.
  const std::array<Vec3, 4> lo = {Vec3{b.x0, b.y0, b.z0}, Vec3{b.x0, b.y0, b.z1}, Vec3{b.x1, b.y0, b.z1},
                                  Vec3{b.x1, b.y0, b.z0}};
  const std::array<Vec3, 4> hi = {Vec3{cx - hx, b.y1, cz - hz}, Vec3{cx - hx, b.y1, cz + hz},
                                  Vec3{cx + hx, b.y1, cz + hz}, Vec3{cx + hx, b.y1, cz - hz}};
  for (int s = 0; s < 4; ++s) {
    const int t = (s + 1) % 4;
    Face(mesh, {lo[s], lo[t], hi[t], hi[s]}, b.cell, b.bone);
  }
  Face(mesh, {hi[0], hi[1], hi[2], hi[3]}, b.cell, b.bone);
  Face(mesh, {lo[0], lo[3], lo[2], lo[1]}, b.cell, b.bone);
}

SMesh BoxMesh(const std::vector<SBox>& boxes) {
  SMesh mesh;
  for (const SBox& b : boxes) AddBox(mesh, b);
  return mesh;
}

// The model's pick shape: the display's own triangles, so that a click's ray
// meets what is drawn. It is the "CGeoMesh" entry's own data (the first
// geometry mesh, which drawn nodes test rays against); the simulation reads
// only the named collision shapes below it.
std::string PickShape(const SMesh& mesh) { return WriteTestGeoMesh(mesh.indices, mesh.positions); }

// A mesh body of one sub-mesh whose material is the masked-colour
// diffuse-specular one over the model's atlas textures. `ownMask`: the
// material's own mask colour, which shows where no owner hands one (the
// material's default is magenta).
std::string MeshBody(const SMesh& mesh, bool skinned, const std::string& texture, const Vec3* ownMask = nullptr) {
  STestSubMesh sub;
  sub.vertexCount = mesh.vertices;
  sub.indices = mesh.indices;
  sub.streams = {STestSubMeshStream{0x20801, 32, {}}};
  sub.streams[0].bytes.assign(mesh.geometry.Bytes().begin(), mesh.geometry.Bytes().end());
  if (skinned) {
    sub.streams.push_back(STestSubMeshStream{0xC, 8, {}});
    sub.streams[1].bytes.assign(mesh.skin.Bytes().begin(), mesh.skin.Bytes().end());
  }
  std::copy(std::begin(mesh.box), std::end(mesh.box), sub.box);
  STestMaterialRecord material;
  material.textures = {SDspMaterialTexture{kDspKeyDiffuse, texture + "_diffuse.tga", 0.0f},
                       SDspMaterialTexture{kDspKeySpecular, texture + "_specular.tga", 0.0f}};
  if (ownMask) material.colors.push_back(SDspMaterialColor{kDspKeyCustom1, {(*ownMask)[0], (*ownMask)[1], (*ownMask)[2]}});
  STestMeshBody body;
  std::copy(std::begin(mesh.box), std::end(mesh.box), body.box);
  body.parts.push_back({sub, TestWriteMaterialRecord(material, kDspMtlDiffuseSpecularMaskedColor)});
  return TestWriteMeshBody(body);
}

// The atlas of a model: cells main, second, dark and skin on the top row,
// the owner's colour in the centre; the specular map is dim, its alpha 0
// only where the owner's colour shows.
void AtlasTextures(Files& files, const std::string& name, const std::array<uint32_t, 4>& colors, uint32_t seed) {
  constexpr uint32_t kSize = 32, kCell = kSize / 4;
  SImage diffuse = Image(kSize, kSize, 0xFFFFFFFF), specular = Image(kSize, kSize, 0xFF202020);
  for (uint32_t y = 0; y < kSize; ++y) {
    for (uint32_t x = 0; x < kSize; ++x) {
      const uint32_t cell = (y / kCell) * 4 + x / kCell;
      const int grain = Grain(x, y, seed, 10);
      if (cell < 4) {
        diffuse.At(x, y) = Shade(colors[cell], grain);
      } else {
        // The owner's colour multiplies a light grey.
        diffuse.At(x, y) = Shade(0xE0E0E0, grain / 2);
      }
      if (cell == kCellTeam || cell == 6 || cell == 9 || cell == 10) specular.At(x, y) = 0x00303030;
    }
  }
  files.emplace_back(name + "_diffuse.tga", TgaBytes(diffuse));
  files.emplace_back(name + "_specular.tga", TgaBytes(specular));
}

std::string LocatorEntry(const std::vector<std::pair<uint32_t, Vec3>>& locators) {
  resbuild::LocatorList list;
  for (const auto& [kind, at] : locators) list.locators.push_back({{1, 0, 0, 0, 1, 0, 0, 0, 1, at[0], at[1], at[2]}, kind});
  CBaseMemoryStreamOutput out;
  resbuild::Write(out, list);
  return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

std::string StaticModel(const std::vector<SBox>& boxes, const std::string& texture, const Vec3* ownMask = nullptr) {
  const SMesh mesh = BoxMesh(boxes);
  CTestDrwResourceWriter w;
  w.Add(0, "CDspMeshFile", MeshBody(mesh, false, texture, ownMask));
  w.Add(0, "CGeoMesh", PickShape(mesh));
  return w.Build();
}

// ---- figures

// The body's bones: the pelvis at the ground (a fall tips the whole body),
// the upper body at the waist, the hands and the rider's seat.
constexpr const char* kRoot = "root";
constexpr const char* kPelvis = "AFig_pelvis_sfk_tskel_a";
constexpr const char* kUpper = "upper";

struct SFigureLook {
  const char* name;
  float height;  // to the top of the head
  float width;   // half the shoulders' width
  float depth;   // half the body's depth
  std::array<uint32_t, 4> colors;  // main (legs, arms), second (part), dark (wreck), skin (head)
  // The part in the left hand (kind 8): half extents.
  Vec3 part;
};

// Worker: small and brown; melee: broad, steel and a shield; ranged: slim,
// green, a quiver; the creature: low, long and dark, on all fours.
const SFigureLook kLooks[] = {
    {kWorkerBody, 1.8f, 0.3f, 0.2f, {0x8A6A44, 0xB08850, 0x4A3A2A, 0xE0B090}, {0.12f, 0.15f, 0.1f}},
    {kMeleeBody, 2.3f, 0.44f, 0.28f, {0x8890A0, 0x707880, 0x404048, 0xD8A888}, {0.05f, 0.35f, 0.3f}},
    {kRangedBody, 2.2f, 0.32f, 0.2f, {0x3E7A3A, 0x7A5A30, 0x2A402A, 0xD8A888}, {0.06f, 0.3f, 0.06f}},
    {kCreatureBody, 1.4f, 0.4f, 1.0f, {0x5A3A2A, 0x3A2A20, 0x2A1A10, 0x7A4A3A}, {0.1f, 0.1f, 0.1f}},
};

// The elder: tall, slim, a deep blue robe and a staff as long as he is.
const SFigureLook kElderLook = {kElderBody, 2.1f, 0.3f, 0.24f, {0x34407A, 0x8A6A3A, 0x202438, 0xD8B090},
                                {0.04f, 0.95f, 0.04f}};
// Its atlas's seed, apart from the running ones: the files after it keep
// theirs.
constexpr uint32_t kElderSeed = 201;

bool IsCreature(const SFigureLook& look) { return std::string(look.name) == kCreatureBody; }

std::vector<SBox> FigureBoxes(const SFigureLook& l) {
  const float h = l.height, w = l.width, d = l.depth;
  if (IsCreature(l)) {
    // Legs on the pelvis, the body and head on the upper bone.
    return {{-w, 0, -d * 0.8f, -w * 0.4f, h * 0.45f, -d * 0.5f, kCellDark, 0},
            {w * 0.4f, 0, -d * 0.8f, w, h * 0.45f, -d * 0.5f, kCellDark, 0},
            {-w, 0, d * 0.5f, -w * 0.4f, h * 0.45f, d * 0.8f, kCellDark, 0},
            {w * 0.4f, 0, d * 0.5f, w, h * 0.45f, d * 0.8f, kCellDark, 0},
            {-w, h * 0.45f, -d, w, h * 0.85f, d, kCellMain, 1},
            {-w * 0.6f, h * 0.6f, d, w * 0.6f, h, d + 0.45f, kCellSkin, 1}};
  }
  const float legs = h * 0.45f, torso = h * 0.8f;
  return {{-w * 0.8f, 0, -d, -w * 0.1f, legs, d, kCellMain, 0},
          {w * 0.1f, 0, -d, w * 0.8f, legs, d, kCellMain, 0},
          {-w, legs, -d, w, torso, d, kCellTeam, 1},
          {-w - 0.12f, legs + 0.1f, -0.1f, -w, torso, 0.1f, kCellMain, 1},
          {w, legs + 0.1f, -0.1f, w + 0.12f, torso, 0.1f, kCellMain, 1},
          {-w * 0.5f, torso, -w * 0.5f, w * 0.5f, h, w * 0.5f, kCellSkin, 1}};
}

STestSkSkeleton FigureSkeleton(const SFigureLook& l) {
  const double waist = IsCreature(l) ? l.height * 0.45 : l.height * 0.45;
  const double hands = l.height * 0.55, side = l.width + 0.06;
  STestSkSkeleton skeleton;
  skeleton.bones = {{kRoot, -1},
                    {kPelvis, 0},
                    {kUpper, 1, TestSkTransform({1, 0, 0}, 0.0, {0, -waist, 0})},
                    {"hand_l", 2, TestSkTransform({1, 0, 0}, 0.0, {-side, -hands, 0})},
                    {"hand_r", 2, TestSkTransform({1, 0, 0}, 0.0, {side, -hands, 0})},
                    {"saddle", 1, TestSkTransform({1, 0, 0}, 0.0, {0, -l.height * 0.6, 0})}};
  return skeleton;
}

// A skinned model over a skeleton whose bones 1 and 2 the boxes follow
// (joint map entry 0 and 1).
std::string SkinnedModel(const std::vector<SBox>& boxes, const std::string& texture, const STestSkSkeleton& skeleton) {
  const SMesh mesh = BoxMesh(boxes);
  CTestDrwResourceWriter w;
  static constexpr uint32_t kJointBones[] = {1, 2};
  w.Add(0, "CDspMeshFile", MeshBody(mesh, true, texture));
  w.Add(0, "CDspJointMap", WriteTestJointMap({{1, 2}}));
  // The pick shape follows the same bones as the drawn body: each corner
  // wholly on its box's bone.
  w.Add(0, "CGeoMesh", PickShape(mesh));
  CTestBytes skin;
  skin.U32(1).U32(static_cast<uint32_t>(mesh.bones.size()));
  for (uint8_t bone : mesh.bones) skin.F32(1.0f).F32(0.0f).F32(0.0f).F32(0.0f).U32(kJointBones[bone]).U32(0).U32(0).U32(0);
  w.Add(0, "CSkSkinInfo", skin.Bytes());
  w.Add(0, "CSkSkeleton", TestWriteSkSkeleton(skeleton));
  return w.Build();
}

// Joint map entry 0 the pelvis, 1 the upper body.
std::string FigureBodyFile(const SFigureLook& l) { return SkinnedModel(FigureBoxes(l), l.name, FigureSkeleton(l)); }

// A clip of rotations: per bone, keys of (time, axis, angle).
struct SRotationKey {
  float time;
  Vec3 axis;
  float angle;
};
std::string Clip(float length, uint32_t mode, const std::vector<std::pair<const char*, std::vector<SRotationKey>>>& bones) {
  STestSkClip clip;
  clip.length = length;
  clip.addressMode = mode;
  clip.interpolation = 1;
  for (const auto& [bone, keys] : bones) {
    STestSkTrack track;
    track.kind = 1;
    track.hash = TestSkHash(bone);
    for (const SRotationKey& k : keys)
      track.keys.push_back(STestSkKey{k.time, TestSkQuaternion({k.axis[0], k.axis[1], k.axis[2]}, k.angle)});
    clip.tracks.push_back(track);
  }
  return TestWriteSkClip(clip);
}

constexpr Vec3 kSideways{0, 0, 1};
constexpr Vec3 kForwards{1, 0, 0};

// The clips by job (the cross-fade table's names, by position): idle
// breathes, walk and run sway, work and attacks swing the upper body
// forwards, a hit jerks it back, and a death tips the body over and stays.
struct SClipSpec {
  const char* name;
  std::vector<uint32_t> jobs;
  float distance;  // stride in metres; 0: none
  std::string bytes;
};

// The upper body swings back, then forwards, and returns (a blow, a shot).
std::string SwingClip(float length, float angle) {
  return Clip(length, 1,
              {{kUpper, {{0, kForwards, 0}, {length * 0.4f, kForwards, -angle * 0.4f}, {length * 0.6f, kForwards, angle},
                         {length, kForwards, 0}}}});
}

std::vector<SClipSpec> FigureClips() {
  const auto sway = [](float length, float angle) {
    return Clip(length, 1,
                {{kPelvis, {{0, kSideways, 0}, {length * 0.25f, kSideways, angle}, {length * 0.75f, kSideways, -angle},
                            {length, kSideways, 0}}},
                 {kUpper, {{0, kForwards, angle * 0.5f}, {length, kForwards, angle * 0.5f}}}});
  };
  return {
      {"idle", {0, 23}, 0.0f,
       Clip(2.0f, 1, {{kUpper, {{0, kForwards, 0}, {1.0f, kForwards, 0.06f}, {2.0f, kForwards, 0}}}})},
      {"walk", {1}, 1.6f, sway(0.8f, 0.2f)},
      {"run", {2}, 3.2f, sway(0.5f, 0.3f)},
      {"work", {4, 5, 6, 7, 27}, 0.0f, SwingClip(1.0f, 0.8f)},
      {"melee", {8, 26}, 0.0f, SwingClip(0.9f, 1.0f)},
      {"shoot", {10, 15, 16, 17, 18, 19, 20}, 0.0f, SwingClip(1.2f, 0.35f)},
      {"hit", {11}, 0.0f, Clip(0.4f, 1, {{kUpper, {{0, kForwards, 0}, {0.15f, kForwards, -0.5f}, {0.4f, kForwards, 0}}}})},
      {"die", {12, 13}, 0.0f,
       Clip(1.2f, 0, {{kPelvis, {{0, kForwards, 0}, {1.0f, kForwards, -1.5f}, {1.2f, kForwards, -1.55f}}},
                      {kUpper, {{0, kForwards, 0}, {1.2f, kForwards, 0.2f}}}})},
  };
}

// `seat`: the bone the "AttachedBody" link names (the rider's seat), and
// its height above it.
std::string AnimationSetFile(const std::string& body, const std::vector<SClipSpec>& clips,
                             const char* seat = "saddle", float seatHeight = 0.2f, bool shield = false) {
  std::string xml = "<?xml version=\"1.0\"?>\n<ams>\n  <attachment>\n";
  char line[256];
  const auto link = [&](const char* name, const char* bone, float y, float z) {
    std::snprintf(line, sizeof line,
                  "    <a name=\"%s\"><link bone=\"%s\" xOffset=\"0\" yOffset=\"%g\" zOffset=\"%g\"/></a>\n", name, bone,
                  double(y), double(z));
    xml += line;
  };
  link("HealthBar", kUpper, 1.6f, 0.0f);
  link("LeftHand", "hand_l", 0.0f, 0.1f);
  link("RightHand", "hand_r", 0.0f, 0.1f);
  link("AttachedBody", seat, seatHeight, 0.0f);
  // A shield on the left forearm, before the body.
  if (shield) link("Shield", "hand_l", 0.35f, 0.15f);
  xml += "  </attachment>\n";
  for (const SClipSpec& c : clips) {
    for (uint32_t job : c.jobs) {
      xml += "  <animation job=\"" + std::to_string(job) + "\"";
      if (c.distance > 0.0f) {
        std::snprintf(line, sizeof line, " distance=\"%g\"", double(c.distance));
        xml += line;
      }
      xml += "><variant weight=\"100\">" + body + "_" + c.name + ".ska</variant></animation>\n";
    }
  }
  return xml + "</ams>\n";
}

void FigureFiles(Files& files, const SFigureLook& l, uint32_t seed) {
  const std::string name = l.name;
  files.emplace_back(name + ".drs", FigureBodyFile(l));
  const Vec3& p = l.part;
  files.emplace_back(name + "_part.drs", StaticModel({{-p[0], -p[1], -p[2], p[0], p[1], p[2], kCellSecond}}, name));
  // The wreck: the body's colours flat on the ground.
  const float w = IsCreature(l) ? l.width : l.width + 0.1f, d = IsCreature(l) ? l.depth : l.height * 0.45f;
  files.emplace_back(name + "_wreck.drs", StaticModel({{-w, 0, -d, w, 0.25f, d, kCellDark, 0, 0.8f}}, name));
  AtlasTextures(files, name, l.colors, seed);
  const std::vector<SClipSpec> clips = FigureClips();
  files.emplace_back(name + ".ams", AnimationSetFile(name, clips));
  for (const SClipSpec& c : clips) files.emplace_back(name + "_" + c.name + ".ska", c.bytes);
}

// ---- the avatar: naked bodies of both sexes, and the heads' faces and hair

// The avatar's figures share the hero atlas and animation set; a head and
// its hair are skinned to the body's skeleton (the body's pose moves them).
struct SAvatarLook {
  SFigureLook figure;
  const char* body;  // the naked default body the avatar model opens
  bool female;
};
const SAvatarLook kAvatarLooks[] = {
    {{kAvatarFigure, 2.0f, 0.36f, 0.22f, {0x6A5A48, 0x8A7A60, 0x3A2A1A, 0xD8A888}, {0.1f, 0.1f, 0.1f}},
     "base/gfx/figures/hero/figure_hero_male_body_naked", false},
    {{kAvatarFigure, 1.85f, 0.3f, 0.2f, {0x6A5A48, 0x8A7A60, 0x3A2A1A, 0xD8A888}, {0.1f, 0.1f, 0.1f}},
     "base/gfx/figures/hero/figure_hero_female_body_naked", true},
};

// The head's box is the figure's last (skin, upper bone); the body has the rest.
std::vector<SBox> AvatarBodyBoxes(const SFigureLook& l) {
  std::vector<SBox> boxes = FigureBoxes(l);
  boxes.pop_back();
  return boxes;
}
SBox AvatarHeadBox(const SFigureLook& l) { return FigureBoxes(l).back(); }

// Hair: a cap over the head, long at the back on a female head.
std::vector<SBox> AvatarHairBoxes(const SFigureLook& l, bool female) {
  const SBox head = AvatarHeadBox(l);
  std::vector<SBox> hair = {{head.x0 - 0.02f, head.y1 - 0.06f, head.z0 - 0.02f, head.x1 + 0.02f, head.y1 + 0.06f,
                             head.z1 + 0.02f, kCellDark, 1}};
  if (female) hair.push_back({head.x0, head.y0 - 0.25f, head.z0 - 0.06f, head.x1, head.y1, head.z0, kCellDark, 1});
  return hair;
}

// The preview renderers' cameras and lights (base/data/portraitPositions.xml)
// for the avatar's race of both sexes. The button portraits frame head and
// shoulders: the camera looks at the middle between the chest and just over
// the head, from a little to the right and above, far enough that the
// frame's height holds that span (the preview's vertical scale is 2.37:
// half the span times 2.37 away, and a step back for the face). The equipment, selection and widget
// previews show the whole figure. The sun comes from the front left above
// over a cool sky and a warm ground; the selection previews light buildings
// with a warmer sun of their own.
std::string PortraitPositionsXml() {
  constexpr float kVerticalScale = 2.37f;
  // The face stands this much nearer than the look-at point: stepping back
  // by it keeps the head from filling the frame.
  constexpr float kNearFace = 0.4f;
  std::string xml = "<?xml version=\"1.0\"?>\n<portraitPositions>\n  <renderButton>\n";
  for (const SAvatarLook& a : kAvatarLooks) {
    const float shoulders = a.figure.height * 0.8f - 0.3f, top = a.figure.height + 0.15f;
    const float middle = (shoulders + top) * 0.5f, distance = (top - shoulders) * 0.5f * kVerticalScale + kNearFace;
    char line[256];
    std::snprintf(line, sizeof line,
                  "    <camera race=\"1\" isFemale=\"%s\" lookAtX=\"0\" lookAtY=\"%.3f\" lookAtZ=\"0\" camX=\"%.3f\" "
                  "camY=\"%.3f\" camZ=\"%.3f\"/>\n",
                  a.female ? "true" : "false", middle, distance * 0.25f, middle + distance * 0.08f, distance);
    xml += line;
  }
  return xml + R"(    <light type="directional" posX="-0.4" posY="-0.8" posZ="-0.6" colorRed="1.0" colorGreen="0.95" colorBlue="0.88"/>
    <light type="ambient" colorRed="0.40" colorGreen="0.42" colorBlue="0.48" colorGroundRed="0.18" colorGroundGreen="0.16" colorGroundBlue="0.14"/>
  </renderButton>
  <equipment>
    <camera race="1" isFemale="false" lookAtX="0" lookAtY="1.00" lookAtZ="0" camX="0.6" camY="1.30" camZ="3.4"/>
    <camera race="1" isFemale="true" lookAtX="0" lookAtY="0.95" lookAtZ="0" camX="0.6" camY="1.25" camZ="3.2"/>
    <light type="directional" posX="-0.5" posY="-0.7" posZ="-0.5" colorRed="1.0" colorGreen="0.96" colorBlue="0.9"/>
    <light type="ambient" colorRed="0.35" colorGreen="0.36" colorBlue="0.42" colorGroundRed="0.15" colorGroundGreen="0.14" colorGroundBlue="0.12"/>
    <light type="point" colorRed="0.6" colorGreen="0.6" colorBlue="0.7" posX="-1.5" posY="2.0" posZ="1.5" radius="6" radiance="1"/>
  </equipment>
  <selection>
    <camera race="1" isFemale="false" lookAtX="0" lookAtY="1.10" lookAtZ="0" camX="1.2" camY="1.60" camZ="3.8"/>
    <camera race="1" isFemale="true" lookAtX="0" lookAtY="1.05" lookAtZ="0" camX="1.2" camY="1.55" camZ="3.6"/>
    <light type="directional" posX="-0.5" posY="-0.8" posZ="-0.4" colorRed="1.0" colorGreen="0.95" colorBlue="0.9"/>
    <light type="ambient" colorRed="0.35" colorGreen="0.36" colorBlue="0.42" colorGroundRed="0.15" colorGroundGreen="0.14" colorGroundBlue="0.12"/>
    <selectionBuilding>
      <light type="directional" posX="-0.6" posY="-0.6" posZ="-0.5" colorRed="1.0" colorGreen="0.92" colorBlue="0.82"/>
      <light type="ambient" colorRed="0.30" colorGreen="0.32" colorBlue="0.38" colorGroundRed="0.12" colorGroundGreen="0.11" colorGroundBlue="0.10"/>
    </selectionBuilding>
  </selection>
  <previewWidget>
    <camera race="1" isFemale="false" lookAtX="0" lookAtY="1.00" lookAtZ="0" camX="0.5" camY="1.25" camZ="3.6"/>
    <camera race="1" isFemale="true" lookAtX="0" lookAtY="0.95" lookAtZ="0" camX="0.5" camY="1.20" camZ="3.4"/>
    <light type="directional" posX="-0.4" posY="-0.8" posZ="-0.5" colorRed="1.0" colorGreen="0.95" colorBlue="0.9"/>
    <light type="ambient" colorRed="0.38" colorGreen="0.38" colorBlue="0.44" colorGroundRed="0.16" colorGroundGreen="0.15" colorGroundBlue="0.13"/>
    <selectionBuilding>
      <light type="directional" posX="-0.6" posY="-0.6" posZ="-0.5" colorRed="1.0" colorGreen="0.92" colorBlue="0.82"/>
      <light type="ambient" colorRed="0.30" colorGreen="0.32" colorBlue="0.38" colorGroundRed="0.12" colorGroundGreen="0.11" colorGroundBlue="0.10"/>
    </selectionBuilding>
  </previewWidget>
</portraitPositions>
)";
}

void AvatarFiles(Files& files, uint32_t seed) {
  for (const SAvatarLook& a : kAvatarLooks) {
    const STestSkSkeleton skeleton = FigureSkeleton(a.figure);
    files.emplace_back(std::string(a.body) + ".drs", SkinnedModel(AvatarBodyBoxes(a.figure), kAvatarFigure, skeleton));
    files.emplace_back(AvatarHeadModelOf(a.female) + ".drs",
                       SkinnedModel({AvatarHeadBox(a.figure)}, kAvatarFigure, skeleton));
    files.emplace_back(AvatarHairModelOf(a.female) + ".drs",
                       SkinnedModel(AvatarHairBoxes(a.figure, a.female), kAvatarFigure, skeleton));
  }
  AtlasTextures(files, kAvatarFigure, kAvatarLooks[0].figure.colors, seed);
  const std::vector<SClipSpec> clips = FigureClips();
  files.emplace_back(std::string(kAvatarFigure) + ".ams", AnimationSetFile(kAvatarFigure, clips, "saddle", 0.2f, true));
  for (const SClipSpec& c : clips) files.emplace_back(std::string(kAvatarFigure) + "_" + c.name + ".ska", c.bytes);
}

// ---- the mount, the lever, the impostor and the building decal

// The horse: legs on its pelvis, body, neck, head and the saddle on its
// upper bone, which the riding clips move. No part takes the owner's
// colour: the mount model is drawn without one.
constexpr const char* kMountPelvis = "mount_pelvis";
constexpr const char* kMountUpper = "mount_upper";

std::vector<SBox> MountBoxes() {
  std::vector<SBox> boxes;
  for (float x : {-0.3f, 0.15f})
    for (float z : {-0.7f, 0.5f}) boxes.push_back({x, 0, z, x + 0.15f, 0.85f, z + 0.18f, kCellDark, 0});
  boxes.push_back({-0.32f, 0.8f, -0.85f, 0.32f, 1.3f, 0.85f, kCellMain, 1});
  boxes.push_back({-0.12f, 1.1f, 0.65f, 0.12f, 1.75f, 0.95f, kCellMain, 1});
  boxes.push_back({-0.13f, 1.5f, 0.85f, 0.13f, 1.78f, 1.4f, kCellSecond, 1});
  boxes.push_back({-0.06f, 0.7f, -1.0f, 0.06f, 1.25f, -0.85f, kCellDark, 1});
  boxes.push_back({-0.34f, 1.3f, -0.35f, 0.34f, 1.38f, 0.25f, kCellSecond, 1});
  return boxes;
}

STestSkSkeleton MountSkeleton() {
  STestSkSkeleton skeleton;
  skeleton.bones = {{kRoot, -1},
                    {kMountPelvis, 0},
                    {kMountUpper, 1, TestSkTransform({1, 0, 0}, 0.0, {0, -0.8, 0})},
                    {"saddle", 2, TestSkTransform({1, 0, 0}, 0.0, {0, -1.38, 0})}};
  return skeleton;
}

// The rider's clips: the horse breathes, walks and gallops (its body
// rocking forwards), the rider's upper body swings for blows and shots;
// a death tips both over.
std::vector<SClipSpec> RidingClips() {
  const auto gait = [](float length, float angle) {
    return Clip(length, 1,
                {{kMountUpper, {{0, kForwards, 0}, {length * 0.25f, kForwards, angle}, {length * 0.75f, kForwards, -angle},
                                {length, kForwards, 0}}},
                 {kUpper, {{0, kForwards, angle}, {length, kForwards, angle}}}});
  };
  return {
      {"idle", {0, 23}, 0.0f,
       Clip(2.0f, 1, {{kMountUpper, {{0, kForwards, 0}, {1.0f, kForwards, 0.03f}, {2.0f, kForwards, 0}}}})},
      {"walk", {1}, 2.4f, gait(1.0f, 0.05f)},
      {"run", {2}, 6.0f, gait(0.6f, 0.12f)},
      {"melee", {8, 26}, 0.0f, SwingClip(0.9f, 0.8f)},
      {"shoot", {10, 15, 16, 17, 18, 19, 20}, 0.0f, SwingClip(1.2f, 0.3f)},
      {"hit", {11}, 0.0f, Clip(0.4f, 1, {{kUpper, {{0, kForwards, 0}, {0.15f, kForwards, -0.4f}, {0.4f, kForwards, 0}}}})},
      {"die", {12, 13}, 0.0f,
       Clip(1.2f, 0, {{kMountPelvis, {{0, kSideways, 0}, {1.0f, kSideways, 1.4f}, {1.2f, kSideways, 1.5f}}}})},
  };
}

// The lever: a stone block and a handle on its pivot 0.6 m up, which the
// 2-s clip turns from one side (off) to the other (on).
constexpr const char* kLeverHandle = "lever_handle";

void LeverFiles(Files& files, uint32_t seed) {
  STestSkSkeleton skeleton;
  skeleton.bones = {{kRoot, -1},
                    {"lever_base", 0},
                    {kLeverHandle, 1, TestSkTransform({1, 0, 0}, 0.0, {0, -0.6, 0})}};
  files.emplace_back(std::string(kLeverModel) + ".drs",
                     SkinnedModel({{-0.45f, 0, -0.3f, 0.45f, 0.6f, 0.3f, kCellDark, 0, 0.85f},
                                   {-0.05f, 0.55f, -0.05f, 0.05f, 1.55f, 0.05f, kCellMain, 1},
                                   {-0.11f, 1.5f, -0.11f, 0.11f, 1.72f, 0.11f, kCellSecond, 1}},
                                  kLeverModel, skeleton));
  AtlasTextures(files, kLeverModel, {0x7A5A3A, 0x9098A0, 0x606468, 0xC0A060}, seed);
  files.emplace_back(std::string(kLeverClip) + ".ska",
                     Clip(2.0f, 0, {{kLeverHandle, {{0, kSideways, 0.7f}, {2.0f, kSideways, -0.7f}}}}));
}

// The impostor's pair: a mound of stones on the lower edge of the layers'
// square (their centre stands at the ground). The colour map's alpha is the
// depth a texel reaches: 0 in the middle (every layer shows it), rising to
// the rim (only the front layers); the parameter map holds the mound's
// normal for the lighting's two bands, stored as (p + 4) / 8.
void ImpostorFiles(Files& files, uint32_t seed) {
  constexpr uint32_t kSize = 64;
  SImage color = Image(kSize, kSize, 0xFF000000), parameters = Image(kSize, kSize, 0xFF808080);
  const auto encode = [](float p) { return uint32_t(std::clamp((p + 4.0f) / 8.0f * 255.0f + 0.5f, 0.0f, 255.0f)); };
  for (uint32_t y = 0; y < kSize; ++y) {
    for (uint32_t x = 0; x < kSize; ++x) {
      const float dx = (float(x) + 0.5f) / kSize * 2.0f - 1.0f;
      const float dy = 1.0f - (float(y) + 0.5f) / (kSize / 2);  // 0 at the ground, 1 at the top
      const float r = std::sqrt(dx * dx + dy * dy) / 0.9f;
      const int grain = Grain(x, y, seed, 14);
      if (dy < 0.0f || r >= 1.0f) {
        color.At(x, y) = 0xFF000000 | Shade(0x6A665E, grain);
        continue;
      }
      const uint32_t depth = uint32_t(r * 0.9f * 255.0f);
      color.At(x, y) = (depth << 24) | (Shade(0x8A8478, grain) & 0xFFFFFF);
      const float nz = std::sqrt(std::max(0.0f, 1.0f - r * r));
      parameters.At(x, y) = (encode(1.2f) << 24) | (encode(dx / 0.9f) << 16) | (encode(dy / 0.9f) << 8) | encode(nz);
    }
  }
  files.emplace_back(std::string(kImpostorName) + "_color_depth.dds", DdsBytes(color));
  files.emplace_back(std::string(kImpostorName) + "_sh4.dds", DdsBytes(parameters));
}

// The building decal: a 10 m square of trodden earth around the 6 m
// footprint, its corners in the mesh's records (P0, P1 along u, P2 along
// v); the colour fades out towards the square's rim. The second texture's
// alpha is the ambient light it takes.
void BuildingDecalFiles(Files& files, uint32_t seed) {
  constexpr uint32_t kSize = 64;
  SImage diffuse = Image(kSize, kSize, 0), second = Image(kSize, kSize, 0xFF101010);
  for (uint32_t y = 0; y < kSize; ++y) {
    for (uint32_t x = 0; x < kSize; ++x) {
      const float u = std::fabs((float(x) + 0.5f) / kSize * 2.0f - 1.0f);
      const float v = std::fabs((float(y) + 0.5f) / kSize * 2.0f - 1.0f);
      const float edge = std::clamp((1.0f - std::max(u, v)) / 0.15f, 0.0f, 1.0f);
      const uint32_t alpha = uint32_t(edge * (0.8f + 0.2f * float(Grain(x, y, seed, 10) + 10) / 20.0f) * 255.0f);
      diffuse.At(x, y) = (alpha << 24) | (Shade(0x6A5436, Grain(x, y, seed + 1, 12)) & 0xFFFFFF);
    }
  }
  files.emplace_back(std::string(kBuildingDecal) + "_diffuse.tga", TgaBytes(diffuse));
  files.emplace_back(std::string(kBuildingDecal) + "_second.tga", TgaBytes(second));
  const SMesh mesh = BoxMesh({{-0.5f, 0, -0.5f, 0.5f, 0.1f, 0.5f, kCellMain}});
  STestSubMesh sub;
  sub.vertexCount = mesh.vertices;
  sub.indices = mesh.indices;
  sub.streams = {STestSubMeshStream{0x20801, 32, {}}};
  sub.streams[0].bytes.assign(mesh.geometry.Bytes().begin(), mesh.geometry.Bytes().end());
  std::copy(std::begin(mesh.box), std::end(mesh.box), sub.box);
  STestMaterialRecord material;
  material.textures = {SDspMaterialTexture{kDspKeyDiffuse, std::string(kBuildingDecal) + "_diffuse.tga", 0.0f},
                       SDspMaterialTexture{kDspKeySpecular, std::string(kBuildingDecal) + "_second.tga", 0.0f}};
  STestMeshBody body;
  std::copy(std::begin(mesh.box), std::end(mesh.box), body.box);
  body.parts.push_back({sub, TestWriteMaterialRecord(material, kDspMtlDiffuseSpecularMaskedColor)});
  const float records[12] = {-5, 0, -5, 1, 5, 0, -5, 1, -5, 0, 5, 1};
  std::copy(std::begin(records), std::end(records), body.records);
  CTestDrwResourceWriter w;
  w.Add(0, "CDspMeshFile", TestWriteMeshBody(body));
  files.emplace_back(std::string(kBuildingDecal) + ".drs", w.Build());
}

// The mount and its riding set, the mount table naming the set for the
// mount item, the lever, the impostor pair and the decal, each atlas and
// texture from a seed of its own.
void TwinFiles(Files& files) {
  files.emplace_back(std::string(kMountModel) + ".drs", SkinnedModel(MountBoxes(), kMountModel, MountSkeleton()));
  AtlasTextures(files, kMountModel, {0x6A4A30, 0x4A3424, 0x2A1E14, 0x8A6A4A}, 201);
  const std::vector<SClipSpec> riding = RidingClips();
  // The rider sits with the hips on the saddle: the body's feet hang 0.9 m
  // below it, beside the horse's flanks.
  files.emplace_back(std::string(kRidingSet) + ".ams", AnimationSetFile(kRidingSet, riding, "saddle", -0.9f));
  for (const SClipSpec& c : riding) files.emplace_back(std::string(kRidingSet) + "_" + c.name + ".ska", c.bytes);
  files.emplace_back(std::string(viscontent::kAttachmentAnimationSets).substr(2),  // without "./"
                     "<?xml version=\"1.0\"?>\n<Mounts>\n  <Animationsets ItemID=\"" + std::to_string(kMountItem) +
                         "\" Animation=\"" + kRidingSet + "\"/>\n</Mounts>\n");
  LeverFiles(files, 202);
  // The hand items: a sword (grip, guard and blade along the hand bone) and
  // a round-cornered shield, in the lever's atlas.
  files.emplace_back(std::string(kSwordModel) + ".drs",
                     StaticModel({{-0.03f, -0.12f, -0.03f, 0.03f, 0.08f, 0.03f, kCellMain},
                                  {-0.14f, 0.08f, -0.03f, 0.14f, 0.13f, 0.03f, kCellDark},
                                  {-0.04f, 0.13f, -0.015f, 0.04f, 0.95f, 0.015f, kCellSecond, 0, 0.3f}},
                                 kLeverModel));
  files.emplace_back(std::string(kShieldModel) + ".drs",
                     StaticModel({{-0.3f, -0.35f, -0.03f, 0.3f, 0.35f, 0.03f, kCellMain},
                                  {-0.08f, -0.08f, 0.03f, 0.08f, 0.08f, 0.07f, kCellSecond}},
                                 kLeverModel));
  ImpostorFiles(files, 203);
  BuildingDecalFiles(files, 204);
}

// ---- buildings, deposits, the arrow

std::vector<SBox> BuildingBoxes(float half, EBuildingLook look) {
  const float h = half;
  switch (look) {
    case EBuildingLook::kHall:
      // Low timber walls under a long ridge roof, a wide door.
      return {{-h, 0, -h, h, 0.3f, h, kCellDark},
              {-h + 0.2f, 0.3f, -h + 0.2f, h - 0.2f, 2.2f, h - 0.2f, kCellSecond},
              {-h * 0.4f, 0.3f, -h + 0.15f, h * 0.4f, 1.9f, -h + 0.25f, kCellDark},
              {-h - 0.3f, 2.2f, -h - 0.3f, h + 0.3f, 4.6f, h + 0.3f, kCellTeam, 0, 1.0f, 0.02f}};
    case EBuildingLook::kTower:
      // A stone tower with a band and a pointed cap of the owner's colour.
      return {{-h * 0.8f, 0, -h * 0.8f, h * 0.8f, 0.3f, h * 0.8f, kCellDark},
              {-h * 0.6f, 0.3f, -h * 0.6f, h * 0.6f, 6.5f, h * 0.6f, kCellMain, 0, 0.85f},
              {-h * 0.6f, 6.5f, -h * 0.6f, h * 0.6f, 7.2f, h * 0.6f, kCellTeam},
              {-h * 0.65f, 7.2f, -h * 0.65f, h * 0.65f, 9.5f, h * 0.65f, kCellTeam, 0, 0.05f}};
    case EBuildingLook::kKeep:
      // Tall walls, a hipped roof and two corner turrets.
      return {{-h, 0, -h, h, 0.3f, h, kCellDark},
              {-h + 0.2f, 0.3f, -h + 0.2f, h - 0.2f, 3.4f, h - 0.2f, kCellMain},
              {-h * 0.3f, 0.3f, -h + 0.15f, h * 0.3f, 2.3f, -h + 0.25f, kCellDark},
              {-h - 0.3f, 3.4f, -h - 0.3f, h + 0.3f, 6.2f, h + 0.3f, kCellTeam, 0, 0.5f, 0.05f},
              {-h - 0.4f, 0.0f, h - 1.2f, -h + 0.8f, 5.0f, h + 0.4f, kCellMain},
              {h - 0.8f, 0.0f, h - 1.2f, h + 0.4f, 5.0f, h + 0.4f, kCellMain},
              {-h - 0.5f, 5.0f, h - 1.3f, -h + 0.9f, 6.4f, h + 0.5f, kCellTeam, 0, 0.05f},
              {h - 0.9f, 5.0f, h - 1.3f, h + 0.5f, 6.4f, h + 0.5f, kCellTeam, 0, 0.05f}};
    case EBuildingLook::kHouse:
      break;
  }
  // Pale walls, a hipped roof, a door (on the side towards -z) and a chimney.
  return {{-h, 0, -h, h, 0.3f, h, kCellDark},
          {-h + 0.2f, 0.3f, -h + 0.2f, h - 0.2f, 2.6f, h - 0.2f, kCellMain},
          {-h * 0.25f, 0.3f, -h + 0.15f, h * 0.25f, 1.9f, -h + 0.25f, kCellDark},
          {-h - 0.3f, 2.6f, -h - 0.3f, h + 0.3f, 5.0f, h + 0.3f, kCellTeam, 0, 0.6f, 0.03f},
          {h * 0.4f, 3.4f, -h * 0.5f, h * 0.65f, 5.6f, -h * 0.25f, kCellSecond}};
}

std::vector<SBox> HeapBoxes(float size) {
  const float s = size;
  return {{-s, 0, -s, s, s * 0.9f, s, kCellMain, 0, 0.45f},
          {s * 0.3f, 0, -s * 1.2f, s * 1.3f, s * 0.6f, -s * 0.2f, kCellSecond, 0, 0.5f},
          {-s * 1.25f, 0, s * 0.1f, -s * 0.35f, s * 0.5f, s * 1.1f, kCellDark, 0, 0.55f}};
}

struct SDepositLook {
  uint32_t id;
  const char* name;
  std::array<uint32_t, 4> colors;
};
const SDepositLook kDeposits[] = {
    {kStoneDeposit, "base/gfx/objects/skirmish_deposit_stone", {0x8C8A84, 0x76746E, 0x5A5854, 0x9C9A94}},
    {kSilverDeposit, "base/gfx/objects/skirmish_deposit_silver", {0xB8C4D0, 0x8894A0, 0x606870, 0xD0D8E0}},
    {kVerdinDeposit, "base/gfx/objects/skirmish_deposit_verdin", {0x3AA070, 0x2A7A54, 0x1E5A3C, 0x50C088}},
};
std::string StageModel(const char* deposit, uint32_t stage) {
  return std::string(deposit) + "_" + std::to_string(stage);
}

// ---- goods in a worker's hand, flags

// The goods a worker carries home, in its left hand: a block of stone, an
// iron bar and a verdin crystal.
constexpr const char* kGoodsTexture = "base/gfx/figures/fraction_1/good_human_worker";
void GoodFiles(Files& files, uint32_t seed) {
  files.emplace_back("base/gfx/figures/fraction_1/good_human_worker_stone.drs",
                     StaticModel({{-0.14f, -0.12f, -0.12f, 0.14f, 0.12f, 0.12f, kCellMain, 0, 0.85f}}, kGoodsTexture));
  files.emplace_back("base/gfx/figures/fraction_1/good_human_worker_iron.drs",
                     StaticModel({{-0.18f, -0.06f, -0.08f, 0.18f, 0.06f, 0.08f, kCellSecond, 0, 0.8f}}, kGoodsTexture));
  files.emplace_back("base/gfx/figures/fraction_1/good_human_worker_verdin.drs",
                     StaticModel({{-0.09f, -0.16f, -0.09f, 0.09f, 0.16f, 0.09f, kCellSkin, 0, 0.3f}}, kGoodsTexture));
  AtlasTextures(files, kGoodsTexture, {0x8C8A84, 0x5A5E66, 0x3A3A3A, 0x3AA070}, seed);
}

// A flag: a pole (bone 1) and a cloth of the owner's colour (bone 2) that
// turns about the pole; its clip waves the cloth to and fro and loops.
constexpr const char* kFlagTexture = "base/gfx/objects/prop/object_prop_misc_flag";
constexpr const char* kFlagPole = "flag_pole";
constexpr const char* kFlagCloth = "flag_cloth";
struct SFlagLook {
  const char* mesh;
  const char* clip;
  float pole;                 // height
  float width, height;        // of the cloth, hanging from the pole's top
  ECell poleCell;
  float length, swing;        // of the clip (seconds), the cloth's turn (radians)
};
// The way point a short pole; the banners of the three fractions tall poles
// of their own wood and cloths of their own cut.
const SFlagLook kFlags[] = {
    {"base/gfx/objects/prop/object_prop_misc_flag_waypoint.drs",
     "base/gfx/objects/prop/object_prop_misc_flag_waypoint_animation.ska", 1.6f, 0.6f, 0.4f, kCellMain, 1.2f, 0.35f},
    {"base/gfx/objects/prop/object_prop_misc_realm_flag_pc.drs",
     "base/gfx/objects/prop/object_prop_misc_realm_flag_animation.ska", 3.0f, 0.9f, 1.2f, kCellMain, 2.0f, 0.25f},
    {"base/gfx/objects/prop/object_prop_misc_clan_flag_pc.drs",
     "base/gfx/objects/prop/object_prop_misc_clan_flag_animation.ska", 3.0f, 1.2f, 0.7f, kCellDark, 1.6f, 0.3f},
    {"base/gfx/objects/prop/object_prop_misc_pact_flag_pc.drs",
     "base/gfx/objects/prop/object_prop_misc_pact_flag_animation.ska", 3.0f, 0.7f, 1.4f, kCellSecond, 2.4f, 0.2f},
};

void FlagFiles(Files& files, uint32_t seed) {
  constexpr Vec3 kUpwards{0, 1, 0};
  for (const SFlagLook& f : kFlags) {
    const float p = 0.04f, top = f.pole;
    STestSkSkeleton skeleton;
    skeleton.bones = {{kRoot, -1}, {kFlagPole, 0}, {kFlagCloth, 1, TestSkTransform({1, 0, 0}, 0.0, {0, -top, 0})}};
    files.emplace_back(f.mesh, SkinnedModel({{-p, 0, -p, p, top + 0.1f, p, f.poleCell, 0},
                                             {-0.08f, top + 0.1f, -0.08f, 0.08f, top + 0.25f, 0.08f, kCellSkin, 0, 0.2f},
                                             {p, top - f.height, -0.01f, p + f.width, top, 0.01f, kCellTeam, 1}},
                                            kFlagTexture, skeleton));
    const float l = f.length, a = f.swing;
    files.emplace_back(f.clip, Clip(l, 1,
                                    {{kFlagCloth, {{0, kUpwards, 0}, {l * 0.25f, kUpwards, a}, {l * 0.75f, kUpwards, -a},
                                                   {l, kUpwards, 0}}}}));
  }
  AtlasTextures(files, kFlagTexture, {0x8A6A44, 0x9098A0, 0x4A3A2A, 0xD8B040}, seed);
}

std::string Effect() {
  CTestFxEffectFile effect;
  effect.Element("Effect", {{"embedded", "1"}}).End();
  return effect.Xml();
}

// A building's selection ring (its radius) and health bar (its width), in metres.
constexpr float kBuildingSelectionRing = 4.5f;
constexpr float kBuildingHealthBarWidth = 5.0f;

// The soft glow every effect draws, tinted by its colour track.
constexpr const char* kGlowTexture = "base/gfx/effects/skirmish_glow.tga";

using SGlow = STestFxGlow;

std::string GlowEffect(const std::vector<SGlow>& glows, float length) {
  return TestWriteFxGlowEffect(glows, length, kGlowTexture);
}

// The glow: white, its alpha falling off from the centre.
std::string GlowTexture() {
  constexpr uint32_t kSize = 64;
  SImage image = Image(kSize, kSize, 0);
  for (uint32_t y = 0; y < kSize; ++y) {
    for (uint32_t x = 0; x < kSize; ++x) {
      const float dx = (float(x) + 0.5f) / kSize * 2 - 1, dy = (float(y) + 0.5f) / kSize * 2 - 1;
      const float r = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
      const float a = (1.0f - r) * (1.0f - r);
      const uint32_t v = uint32_t(a * 255.0f + 0.5f);
      image.At(x, y) = (v << 24) | (v << 16) | (v << 8) | v;
    }
  }
  return TgaBytes(image);
}

// Flame particles: a soft round spot, brightest in its middle.
constexpr const char* kParticleTexture = "base/gfx/effects/skirmish_particle.tga";

std::string ParticleTexture() {
  constexpr uint32_t kSize = 32;
  SImage image = Image(kSize, kSize, 0);
  for (uint32_t y = 0; y < kSize; ++y) {
    for (uint32_t x = 0; x < kSize; ++x) {
      const float dx = (float(x) + 0.5f) / kSize * 2 - 1, dy = (float(y) + 0.5f) / kSize * 2 - 1;
      const float r = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
      const uint32_t v = uint32_t((1.0f - r * r) * 255.0f + 0.5f);
      image.At(x, y) = (v << 24) | (v << 16) | (v << 8) | v;
    }
  }
  return TgaBytes(image);
}

// Rising particles over an effect's glows: how many, their colours from
// birth to death, their sizes, the lift and speed, and the emitter's box.
struct SSkirmishParticles {
  const char* name;
  float count;
  float startColor[3], endColor[3];
  float startAlpha, startSize, endSize;
  float force, speed;
  float geometry[3];
};

// A particle element ("Emitter" or "Satellite") of `p` added after the
// elements of an effect (a whole effect, "<Effect ...>" elements "</Effect>"):
// an emitter lifts its particles by the force, a satellite circles its
// centre at `radius` with the speed as its turn rate.
std::string WithParticles(const std::string& effect, const char* type, const SSkirmishParticles& p,
                          float radius = 0.0f) {
  CTestFxEffectFile element;
  element.Element(type, {{"resource", kParticleTexture}, {"name", p.name}})
      .Track("Particles", {{0.0f, p.count}})
      .Track("Particle Texture Division", {{0.0f, 0.0f}})
      .Track("Particle BlendMode", {{0.0f, 1.0f}})
      .TrackVector("Start Color", {{0.0f, p.startColor[0], p.startColor[1], p.startColor[2]}})
      .TrackVector("End Color", {{0.0f, p.endColor[0], p.endColor[1], p.endColor[2]}})
      .Track("Start Alpha ", {{0.0f, p.startAlpha}})
      .Track("End Alpha", {{0.0f, 0.0f}})
      .Track("Start Size ", {{0.0f, p.startSize}})
      .Track("End Size", {{0.0f, p.endSize}});
  if (std::string(type) == "Satellite") {
    element.Track("Radius", {{0.0f, radius}})
        .Track("Rotation Speed", {{0.0f, p.speed}})
        .TrackVector("Sine Size", {{0.0f, p.geometry[0], p.geometry[1], p.geometry[2]}});
  } else {
    element.Track("Force", {{0.0f, p.force}})
        .TrackVector("Force Direction", {{0.0f, 0.0f, 0.0f, 1.0f}})
        .TrackVector("Force Variance", {{0.0f, 0.2f, 0.2f, 0.2f}})
        .TrackVector("Emitter Geometry", {{0.0f, p.geometry[0], p.geometry[1], p.geometry[2]}})
        .Track("Speed Factor", {{0.0f, p.speed}});
  }
  element.End();
  const std::string particles = element.Xml();
  const std::string close = "</Effect>";
  const size_t body = particles.find('>') + 1;
  return effect.substr(0, effect.size() - close.size()) + particles.substr(body);
}

std::string WithEmitter(const std::string& glows, const SSkirmishParticles& p) {
  return WithParticles(glows, "Emitter", p);
}

// Flames that fade from yellow-orange to a dark red as they climb; green
// sparks where an order goes; pale blue motes where a figure appears.
constexpr SSkirmishParticles kFlames{"flames", 40, {1.0f, 0.6f, 0.15f}, {0.6f, 0.1f, 0.0f}, 0.9f, 0.6f, 1.4f,
                                     2.0f, 0.8f, {1.0f, 1.0f, 0.3f}};
constexpr SSkirmishParticles kGotoSparks{"sparks", 16, {0.5f, 1.0f, 0.5f}, {0.1f, 0.6f, 0.1f}, 0.9f, 0.25f, 0.1f,
                                         1.5f, 0.5f, {0.6f, 0.6f, 0.1f}};
// A spell's aura: violet motes rising from its glow, pale sparks circling it.
constexpr SSkirmishParticles kSpellMotes{"motes", 40, {0.8f, 0.5f, 1.0f}, {0.3f, 0.1f, 0.8f}, 0.8f, 0.3f, 0.05f,
                                         1.5f, 0.6f, {0.8f, 0.8f, 0.2f}};
constexpr SSkirmishParticles kSpellSparks{"sparks", 24, {0.9f, 0.8f, 1.0f}, {0.5f, 0.3f, 1.0f}, 1.0f, 0.25f, 0.15f,
                                          0.0f, 1.0f, {0.5f, 0.5f, 0.5f}};
constexpr SSkirmishParticles kSpawnMotes{"motes", 30, {0.7f, 0.85f, 1.0f}, {0.3f, 0.5f, 1.0f}, 0.8f, 0.4f, 0.1f,
                                         2.5f, 0.8f, {0.8f, 0.8f, 0.2f}};

std::string ForwardSlashes(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

resbuild::Model Entry(uint8_t kind, const std::string& file, uint32_t value = 0) {
  resbuild::Model m;
  m.value = value;
  m.kind = kind;
  m.fileName = file;
  return m;
}

const char kTeamColors[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<teamColors>
  <colors>
    <playerColors num="8" emissive="0.0">
      <color colorRTS="0xFF2F6FD8" colorRPG="0xFF3C7BE0"/>
      <color colorRTS="0xFFD83030" colorRPG="0xFFE04040"/>
      <color colorRTS="0xFF30A040" colorRPG="0xFF40B050"/>
      <color colorRTS="0xFFE0C020" colorRPG="0xFFE8CC30"/>
      <color colorRTS="0xFF9040C0" colorRPG="0xFFA050D0"/>
      <color colorRTS="0xFFE07820" colorRPG="0xFFE88830"/>
      <color colorRTS="0xFF30B8C0" colorRPG="0xFF40C8D0"/>
      <color colorRTS="0xFFD8D8D8" colorRPG="0xFFE8E8E8"/>
    </playerColors>
    <digitColors>
      <color type="0" value="0xFFFF4040"/>
      <color type="1" value="0xFF40FF40"/>
      <color type="2" value="0xFFFFD040"/>
      <color type="3" value="0xFF60A0FF"/>
    </digitColors>
  </colors>
</teamColors>
)";

// The fog path starts about 89 m out: the ground under the iso camera stays
// clear. The sea lies below the maps' lowest ground (0 m): the default level
// of 5 m would drown their plains. Two cloud layers drift slowly high over
// the map: large thin ones above, smaller denser ones below, one puff of
// the cloud texture's four each.
const char kLitConfig[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<litConfig>
  <atmosphere fogCoordinate0="-1600" fogCoordinate1="0" fogCoordinate2="0.2"/>
  <world oceanHeight="-2" oceanColorParameters="Ocean1" oceanWaveParameters="Ocean1" oceanReflects="1"/>
  <clouds ambientInfluence="0">
    <layer avgNumClouds="40" velocity_x="4" velocity_z="1" displaySize_min="200" displaySize_max="360"
           displayHeight_min="170" displayHeight_max="220" simulationHeight_min="3000" simulationHeight_max="4000">
      <texture name="base/gfx/sky/skirmish_clouds.tga" density="4" min_u="0" min_v="0" max_u="0.5" max_v="0.5"/>
      <texture name="base/gfx/sky/skirmish_clouds.tga" density="4" min_u="0.5" min_v="0" max_u="1" max_v="0.5"/>
    </layer>
    <layer avgNumClouds="60" velocity_x="6" velocity_z="2" displaySize_min="120" displaySize_max="220"
           displayHeight_min="110" displayHeight_max="150" simulationHeight_min="1500" simulationHeight_max="2000">
      <texture name="base/gfx/sky/skirmish_clouds.tga" density="6" min_u="0" min_v="0.5" max_u="0.5" max_v="1"/>
      <texture name="base/gfx/sky/skirmish_clouds.tga" density="6" min_u="0.5" min_v="0.5" max_u="1" max_v="1"/>
    </layer>
  </clouds>
</litConfig>
)";

constexpr const char* kCloudTexture = "base/gfx/sky/skirmish_clouds.tga";

// Four cloud puffs in the quarters of one texture: white, a little grey
// underneath, their alpha the density, a few soft lumps each.
std::string CloudTexture() {
  constexpr uint32_t kSize = 128, kHalf = kSize / 2;
  SImage image = Image(kSize, kSize, 0x00FFFFFF);
  for (uint32_t q = 0; q < 4; ++q) {
    const uint32_t ox = (q % 2) * kHalf, oy = (q / 2) * kHalf;
    for (uint32_t y = 0; y < kHalf; ++y) {
      for (uint32_t x = 0; x < kHalf; ++x) {
        const float u = (float(x) + 0.5f) / kHalf * 2 - 1, v = (float(y) + 0.5f) / kHalf * 2 - 1;
        float density = 0.0f;
        for (uint32_t lump = 0; lump < 5; ++lump) {
          const float a = float(lump * 2 + q) * 1.2566371f;
          const float r = lump == 0 ? 0.0f : 0.38f + 0.05f * float((lump + q) % 3);
          const float dx = u - r * std::cos(a), dy = v - r * 0.6f * std::sin(a);
          const float size = lump == 0 ? 0.45f : 0.3f;
          density = std::max(density, 1.0f - (dx * dx + dy * dy) / (size * size));
        }
        density = std::clamp(density + float(Grain(x, y, q + 7, 6)) / 255.0f, 0.0f, 1.0f);
        const uint32_t alpha = uint32_t(density * density * 255.0f + 0.5f);
        const uint32_t shade = uint32_t(255.0f - 130.0f * std::clamp(v * 0.5f + 0.5f, 0.0f, 1.0f) + 0.5f);
        image.At(ox + x, oy + y) = (alpha << 24) | (shade << 16) | (shade << 8) | shade;
      }
    }
  }
  return TgaBytes(image);
}

constexpr const char* kLavaTexture = "base/gfx/water/skirmish_lava.tga";

// Lava: dark red crust with glowing veins, tileable.
std::string LavaTexture() {
  constexpr uint32_t kSize = 64;
  SImage image = Image(kSize, kSize, 0);
  constexpr float kTau = 6.2831853f;
  for (uint32_t y = 0; y < kSize; ++y) {
    for (uint32_t x = 0; x < kSize; ++x) {
      const float u = float(x) / kSize * kTau, v = float(y) / kSize * kTau;
      const float vein = 0.5f + 0.25f * std::sin(3 * u + std::sin(2 * v)) + 0.25f * std::sin(2 * v + std::cos(3 * u));
      const auto r = uint32_t(90 + 160 * vein), g = uint32_t(20 + 90 * vein * vein), b = uint32_t(10 + 20 * vein);
      image.At(x, y) = (uint32_t(vein * 255.0f) << 24) | (r << 16) | (g << 8) | b;
    }
  }
  return TgaBytes(image);
}

// A splash ring where a figure wades, fading as it spreads.
std::string SplashEffect(const char* texture) {
  CTestFxEffectFile effect(TestFxAttributes{{"length", "1.0"}});
  effect.Element("WaterDecal", {{"resource", texture}})
      .Track("Alpha", {{0.0f, 0.8f}, {1.0f, 0.0f}}, "TimeElapsed", "Clamp", 1.0f)
      .Track("Size", {{0.0f, 0.6f}, {1.0f, 1.6f}}, "TimeElapsed", "Clamp", 1.0f)
      .End();
  return effect.Xml();
}

// ---- the water scene's effect props

constexpr const char* kEffectStreamTexture = "base/gfx/objects/skirmish_effect_stream.tga";
constexpr const char* kEffectStoneTexture = "base/gfx/objects/skirmish_effect_stone.tga";
constexpr const char* kEffectParameterTexture = "base/gfx/objects/skirmish_effect_parameters.tga";
constexpr const char* kEffectPropNames[kEffectPropCount] = {"fog",  "sh4",       "rushwater", "glass",
                                                            "lava", "blackhole", "rushwater2"};

// Foam over blue water, in bands that wave across the map: tileable.
std::string EffectStreamTexture() {
  constexpr uint32_t kSize = 64;
  SImage image = Image(kSize, kSize, 0);
  constexpr float kTau = 6.2831853f;
  for (uint32_t y = 0; y < kSize; ++y) {
    for (uint32_t x = 0; x < kSize; ++x) {
      const float u = float(x) / kSize * kTau, v = float(y) / kSize * kTau;
      const float foam = std::clamp(0.5f + 0.5f * std::sin(4 * v + std::sin(u)), 0.0f, 1.0f);
      const auto r = uint32_t(60 + 180 * foam * foam), g = uint32_t(110 + 130 * foam * foam);
      const auto b = uint32_t(170 + 80 * foam);
      image.At(x, y) = (uint32_t(140 + 100 * foam) << 24) | (r << 16) | (g << 8) | b;
    }
  }
  return TgaBytes(image);
}

std::string EffectStoneTexture() {
  constexpr uint32_t kSize = 32;
  SImage image = Image(kSize, kSize, 0);
  for (uint32_t y = 0; y < kSize; ++y)
    for (uint32_t x = 0; x < kSize; ++x) image.At(x, y) = Shade(0x9A968C, Grain(x, y, 77, 14));
  return TgaBytes(image);
}

STestMaterialRecord EffectPropMaterial(uint32_t index, uint16_t& code) {
  STestMaterialRecord m;
  const auto scalar = [](float v) { return SDspMaterialScalar{0, std::bit_cast<uint32_t>(v)}; };
  const auto texture = [](uint32_t key, const char* file) { return SDspMaterialTexture{key, file, 0.0f}; };
  switch (index) {
    case 0:  // a bank of mist over the shore
      code = kDspMtlVolumetricFog;
      m.colors = {{0, {0.8f, 0.85f, 0.9f}}};
      m.scalars = {scalar(0.6f), scalar(0.4f)};
      break;
    case 1:  // a standing stone lit by its coefficients
      code = kDspMtlSH4;
      m.textures = {texture(kDspKeyDiffuse, kEffectStoneTexture), texture(kDspKeyCustom1, kEffectParameterTexture)};
      break;
    case 2:  // a fall of rushing water
      code = kDspMtlRushwater;
      m.textures = {texture(kDspKeyCustom1, kEffectStreamTexture), texture(kDspKeyCustom2, kEffectStreamTexture)};
      m.colors = {{0, {0.6f, 0.8f, 0.9f}}};
      m.scalars = {scalar(1.33f), scalar(0.3f), scalar(0.2f), scalar(0.6f), scalar(0.5f), scalar(0.3f)};
      break;
    case 3:  // a block of glass
      code = kDspMtlReflectRefract;
      m.textures = {texture(kDspKeyCustom1, kEffectStreamTexture), texture(kDspKeyCustom2, kEffectStoneTexture)};
      m.scalars = {scalar(1.5f), scalar(0.6f)};
      break;
    case 4:  // a glowing rock
      code = kDspMtlLava;
      m.textures = {texture(kDspKeyDiffuse, kLavaTexture), texture(kDspKeySpecular, kLavaTexture)};
      m.colors = {{0, {0.3f, 0.05f, 0.02f}}, {0, {1.0f, 0.6f, 0.2f}}};
      m.scalars = {scalar(2.0f), scalar(20.0f), scalar(0.5f), scalar(0.2f), scalar(2.0f), scalar(0.05f),
                   scalar(0.02f), scalar(0.25f)};
      break;
    case 5:  // a dark sphere that warps what lies behind it
      code = kDspMtlBlackHole;
      m.parameterVersion = 1;
      m.textures = {texture(kDspKeyDiffuse, kEffectStoneTexture)};
      m.scalars = {scalar(2.0f), scalar(0.5f), scalar(0.8f), scalar(3.0f), scalar(1.0f)};
      break;
    default:  // a second fall, drawn in the water's own passes
      code = kDspMtlRushwater2;
      m.textures = {texture(kDspKeyCustom1, kEffectStreamTexture)};
      m.scalars = {scalar(0.4f), scalar(0.25f)};
      break;
  }
  return m;
}

// The prop's shape: the fog a wide low volume, the falls thin upright
// slabs, the rest blocks of about a metre and a half.
std::vector<SBox> EffectPropBoxes(uint32_t index) {
  switch (index) {
    case 0:
      return {{-2.5f, 0.0f, -2.5f, 2.5f, 1.5f, 2.5f}};
    case 2:
    case 6:
      return {{-1.5f, 0.0f, -0.15f, 1.5f, 3.5f, 0.15f}};
    case 5:
      return {{-0.8f, 1.0f, -0.8f, 0.8f, 2.6f, 0.8f, kCellMain, 0, 0.6f}};
    default:
      return {{-0.8f, 0.0f, -0.8f, 0.8f, 2.2f, 0.8f, kCellMain, 0, 0.8f}};
  }
}

// The box mesh in the vertex format its material reads (positions,
// normals and texture coordinates as floats or as shorts scaled to the
// box, a white vertex colour, a point size of 1), and its pick shape.
std::string EffectPropModel(uint32_t index) {
  const SMesh mesh = BoxMesh(EffectPropBoxes(index));
  static const uint32_t kFormats[kEffectPropCount] = {0x20801,  0x20008002, 0x8028001, 0x8024001,
                                                       0x20801,  0x20008801, 0x2800C001};
  const uint32_t format = kFormats[index % kEffectPropCount];
  float centre[3], half[3];
  for (int i = 0; i < 3; ++i) {
    centre[i] = (mesh.box[i] + mesh.box[3 + i]) * 0.5f;
    half[i] = std::max(1e-3f, (mesh.box[3 + i] - mesh.box[i]) * 0.5f);
  }
  const auto toShort = [](float v) {
    return static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)));
  };
  const std::string& geometry = mesh.geometry.Bytes();
  CTestBytes vertices;
  for (uint32_t v = 0; v < mesh.vertices; ++v) {
    float f[8];  // position, normal, texture coordinate as the box mesh wrote them
    for (int i = 0; i < 8; ++i) {
      uint32_t bits = 0;
      for (int b = 0; b < 4; ++b)
        bits |= uint32_t(uint8_t(geometry[size_t(v) * 32 + size_t(i) * 4 + size_t(b)])) << (8 * b);
      f[i] = std::bit_cast<float>(bits);
    }
    if (format & 0x2) {  // positions as shorts over the box
      for (int i = 0; i < 3; ++i) vertices.U16(toShort((f[i] - centre[i]) / half[i]));
      vertices.U16(toShort(1.0f));
    } else {
      vertices.F32(f[0]).F32(f[1]).F32(f[2]);
    }
    if (format & 0x800) vertices.F32(f[3]).F32(f[4]).F32(f[5]);
    if (format & 0x8000000) vertices.U16(toShort(f[3])).U16(toShort(f[4])).U16(toShort(f[5])).U16(0);
    if (format & 0x4000) vertices.F32(1.0f);
    if (format & 0x8000) vertices.U32(0xFFFFFFFF);
    if (format & 0x20000) vertices.F32(f[6]).F32(f[7]);
    if (format & 0x20000000) vertices.U16(toShort(f[6])).U16(toShort(f[7]));
  }
  STestSubMesh sub;
  sub.vertexCount = mesh.vertices;
  sub.indices = mesh.indices;
  const std::string& bytes = vertices.Bytes();
  sub.streams = {STestSubMeshStream{format, static_cast<uint32_t>(bytes.size() / mesh.vertices), {}}};
  sub.streams[0].bytes.assign(bytes.begin(), bytes.end());
  std::copy(std::begin(mesh.box), std::end(mesh.box), sub.box);
  uint16_t code = 0;
  const STestMaterialRecord material = EffectPropMaterial(index, code);
  STestMeshBody body;
  std::copy(std::begin(mesh.box), std::end(mesh.box), body.box);
  body.parts.push_back({sub, TestWriteMaterialRecord(material, code)});
  CTestDrwResourceWriter w;
  w.Add(0, "CDspMeshFile", TestWriteMeshBody(body));
  w.Add(0, "CGeoMesh", PickShape(mesh));
  return w.Build();
}

}  // namespace

std::string EffectPropModelOf(uint32_t index) {
  return std::string("base/gfx/objects/skirmish_effect_") + kEffectPropNames[index % kEffectPropCount];
}

namespace {
resbuild::ModelList FigureModelsOf(const char* body) {
  return {Entry(5, body), Entry(8, std::string(body) + "_part"), Entry(52, kBloodEffect),
          Entry(24, std::string(body) + "_wreck")};
}
}  // namespace

void WearFigureBody(resbuild::UnitBase& unit, const char* body) {
  unit.models = FigureModelsOf(body);
  unit.texts[0] = body;
}

void AddVisualRecords(resbuild::GameData& data) {
  const auto figure = [](const char* body, bool arrow) {
    resbuild::ModelList models = FigureModelsOf(body);
    if (arrow) models.push_back(Entry(16, kArrowModel));
    return models;
  };
  for (resbuild::UnitRTS& u : data.unitsRTS) {
    const uint32_t id = u.base.id;
    const char* body = id == kWorker ? kWorkerBody : (id == kRanged || id == kAdept) ? kRangedBody : kMeleeBody;
    if (id != kWorker && id != kMelee && id != kRanged && id != kAdept && id != kRider) continue;
    u.base.models = figure(body, id == kRanged || id == kAdept);
    u.base.texts[0] = body;
    u.base.texts[3] = UnitIconOf(id);
  }
  for (resbuild::UnitNPC& u : data.unitsNPC) {
    if (u.base.id != kCreature) continue;
    u.base.models = figure(kCreatureBody, false);
    u.base.texts[0] = kCreatureBody;
  }
  for (resbuild::BuildingRTS& b : data.buildingsRTS) {
    if (b.fraction != kFaction) continue;
    // Every building lies on its ground decal of trodden earth.
    b.base.models.push_back(Entry(3, kConstructionSite));
    b.base.models.push_back(Entry(2, kBuildingDecal));
    // A selected building's ring (twice this across) and health bar frame
    // the 6 m square that every building model stands on.
    b.base.selectionRing = kBuildingSelectionRing;
    b.base.healthBarWidth = kBuildingHealthBarWidth;
  }
  for (uint32_t n = 0; n < kEffectPropCount; ++n) {
    resbuild::Object prop;
    prop.id = kEffectPropFirst + n;
    prop.models = {Entry(1, EffectPropModelOf(n))};
    data.objects.push_back(prop);
  }
  for (resbuild::Resource& r : data.resources) {
    for (const SDepositLook& d : kDeposits) {
      if (d.id != r.id) continue;
      r.models = {Entry(1, StageModel(d.name, 0))};
      for (uint8_t s = 0; s < 4; ++s) r.models.push_back(Entry(uint8_t(19 + s), StageModel(d.name, s)));
    }
  }
}

std::string AvatarHeadModelOf(bool female) {
  return std::string(kAvatarFigure) + (female ? "_female_head" : "_male_head");
}
std::string AvatarHairModelOf(bool female) {
  return std::string(kAvatarFigure) + (female ? "_female_hair" : "_male_hair");
}

void AddAvatarRecords(resbuild::GameData& data) {
  for (resbuild::Head& head : data.heads) {
    if (!head.models.empty()) continue;
    head.animationSet = kAvatarFigure;
    head.models = {Entry(6, AvatarHeadModelOf(head.female != 0)), Entry(12, AvatarHairModelOf(head.female != 0))};
  }
  for (resbuild::UnitAvatar& avatar : data.avatars) {
    if (!avatar.base.models.empty()) continue;
    avatar.base.models = {Entry(52, kBloodEffect)};
    avatar.base.texts[0] = kAvatarFigure;
  }
}

void AddTwinRecords(resbuild::GameData& data) {
  resbuild::ItemEquipment mount;
  mount.id = kMountItem;
  mount.equipmentType = 11;
  mount.level = 1;
  for (uint8_t female : {0, 1}) {
    resbuild::Model m = Entry(55, kMountModel);
    m.flags = female;
    mount.models.push_back(m);
  }
  data.equipment.push_back(mount);
  resbuild::ItemEquipment sword;
  sword.id = kSwordItem;
  sword.equipmentType = 5;
  sword.level = 1;
  resbuild::Attack blow;
  blow.fightDuration = 1000;
  blow.weaponType = 1;
  blow.damage = {{1, 4.0f, 8.0f}};
  sword.attacks.attacks = {blow};
  sword.models = {Entry(8, kSwordModel)};
  data.equipment.push_back(sword);
  resbuild::ItemEquipment shield;
  shield.id = kShieldItem;
  shield.equipmentType = 8;
  shield.level = 1;
  shield.models = {Entry(10, kShieldModel)};
  data.equipment.push_back(shield);
  resbuild::Object lever;
  lever.id = kLeverObject;
  lever.objectFlags = 0x01;  // a switch
  resbuild::Model handle = Entry(1, kLeverModel);
  handle.second = kLeverClip;
  lever.models = {handle, Entry(54, kLeverSound)};
  data.objects.push_back(lever);
}

void AddForestRecords(resbuild::GameData& data) {
  const char* species[3] = {"conifer", "broadleaf", "bush"};
  for (int i = 0; i < 3; ++i) {
    resbuild::Object tree;
    tree.id = kTreeObjects[i];
    tree.models = {Entry(13, std::string(kPlnDevTreeFolder) + species[i])};
    data.objects.push_back(tree);
  }
}

EBuildingLook BuildingLookOf(uint16_t type) {
  switch (type) {
    case kHeadquarters:
      return EBuildingLook::kKeep;
    case kTower:
      return EBuildingLook::kTower;
    case kBarracks:
    case kStable:
    case kShrine:
      return EBuildingLook::kHall;
    default:
      return EBuildingLook::kHouse;
  }
}

std::string BuildingModelOf(uint16_t type) {
  static const char* const kSuffix[] = {"", "_hall", "_tower", "_keep"};
  return std::string(kBuildingModel) + kSuffix[static_cast<int>(BuildingLookOf(type))];
}

std::string BuildingIconOf(uint16_t type) {
  return "base/gfx/ui/icon/buildings/icon_building_" + std::to_string(type) + "_up.tga";
}

std::string UnitIconOf(uint32_t unit) {
  return "base/gfx/ui/icon/units/icon_unit_" + std::to_string(unit) + "_up.tga";
}

std::string UpgradeIconOf(uint16_t upgrade) {
  return "base/gfx/ui/icon/upgrades/icon_upgrade_" + std::to_string(upgrade) + "_up.tga";
}

std::string BuildingModelFile(float half, float work, float shoot, EBuildingLook look) {
  const float h = half;
  const std::string mesh = WriteTestGeoMesh({0, 1, 2, 0, 2, 3, 0, 1, 4},
                                            {{-h, 0, -h, 1}, {h, 0, -h, 1}, {h, 0, h, 1}, {-h, 0, h, 1}, {0, 3, -h, 1}});
  CTestDrwResourceWriter w;
  const SMesh body = BoxMesh(BuildingBoxes(h, look));
  const int shapes = w.Add(0, "CGeoMesh", PickShape(body));
  w.Add(shapes, "collisionShape", mesh);
  const int tree = w.Add(0, "CGeoOBBTree");
  w.Add(tree, "collisionShape", WriteTestOBBTree(1, {STestOBBNode::Box(-h, 0, -h, h, 3, h)}));
  const float roof = look == EBuildingLook::kTower ? 7.0f : 3.4f;
  w.Add(0, "CGdLocatorList", LocatorEntry({{4, {work, 0, 0}},
                                           {4, {-work, 0, 0}},
                                           {7, {0, 0, shoot}},
                                           {8, {h * 0.5f, roof, h * 0.5f}},
                                           {8, {-h * 0.5f, roof, -h * 0.5f}},
                                           {8, {h * 0.5f, roof, -h * 0.5f}},
                                           {8, {-h * 0.5f, roof, h * 0.5f}},
                                           {10, {0, look == EBuildingLook::kTower ? 10.5f : 6.5f, 0}}}));
  w.Add(0, "CDspMeshFile", MeshBody(body, false, kBuildingModel));
  return w.Build();
}

std::vector<std::pair<std::string, std::string>> VisualContentFiles() {
  Files files;
  uint32_t seed = 1;
  for (const SFigureLook& look : kLooks) FigureFiles(files, look, seed++);
  // A seed of its own: the atlases after it keep theirs (and the pictures
  // drawn of them).
  AvatarFiles(files, 101);
  FigureFiles(files, kElderLook, kElderSeed);
  TwinFiles(files);
  files.emplace_back(kPortraitPositions, PortraitPositionsXml());

  // Buildings: walls of pale stone, the owner's roof, a wooden door and chimney.
  AtlasTextures(files, kBuildingModel, {0xC8B89A, 0x8A5A3A, 0x6A4A30, 0xA09080}, seed++);
  files.emplace_back(std::string(kConstructionSite) + ".drs",
                     StaticModel({{-3.0f, 0, -3.0f, 3.0f, 0.3f, 3.0f, kCellDark},
                                  {-2.8f, 0.3f, -2.8f, -2.5f, 2.4f, -2.5f, kCellSecond},
                                  {2.5f, 0.3f, -2.8f, 2.8f, 2.4f, -2.5f, kCellSecond},
                                  {-2.8f, 0.3f, 2.5f, -2.5f, 2.4f, 2.8f, kCellSecond},
                                  {2.5f, 0.3f, 2.5f, 2.8f, 2.4f, 2.8f, kCellSecond},
                                  {-2.8f, 2.2f, -2.8f, 2.8f, 2.45f, 2.8f, kCellMain, 0, 1.0f, 0.05f}},
                                 kConstructionSite));
  AtlasTextures(files, kConstructionSite, {0xB08850, 0x8A6A44, 0x5A4A3A, 0xC0A070}, seed++);

  // Deposits: a heap that shrinks stage by stage.
  for (const SDepositLook& d : kDeposits) {
    for (uint32_t s = 0; s < 4; ++s)
      files.emplace_back(StageModel(d.name, s) + ".drs", StaticModel(HeapBoxes(1.6f - 0.3f * float(s)), d.name));
    AtlasTextures(files, d.name, d.colors, seed++);
  }

  // The arrow along its flight (z), with a pale head.
  files.emplace_back(std::string(kArrowModel) + ".drs",
                     StaticModel({{-0.03f, -0.03f, -0.45f, 0.03f, 0.03f, 0.35f, kCellMain},
                                  {-0.06f, -0.06f, 0.35f, 0.06f, 0.06f, 0.5f, kCellSecond, 0, 0.1f}},
                                 kArrowModel));
  AtlasTextures(files, kArrowModel, {0x8A6A44, 0xC8C8C8, 0x4A3A2A, 0xE0E0E0}, seed++);
  GoodFiles(files, seed++);
  FlagFiles(files, seed++);

  // Worker tools in the hand: an axe, a pick and a sickle of wood and iron.
  std::vector<STestWorkerFaction> factions;
  const char* tools[] = {"base/gfx/units/skirmish_tool_axe", "base/gfx/units/skirmish_tool_pick",
                         "base/gfx/units/skirmish_tool_sickle"};
  for (const char* tool : tools)
    files.emplace_back(std::string(tool) + ".drs", StaticModel({{-0.03f, -0.35f, -0.03f, 0.03f, 0.35f, 0.03f, kCellMain},
                                                                {-0.12f, 0.25f, -0.03f, 0.12f, 0.38f, 0.03f, kCellSecond}},
                                                               kArrowModel));
  for (uint32_t f = 0; f < viscontent::kWorkerFactions; ++f) {
    STestWorkerFaction faction{std::to_string(f), {}};
    for (uint32_t t = 0; t < 3; ++t) faction.tools.push_back({std::to_string(t + 1), std::string(tools[t]) + ".drs"});
    factions.push_back(faction);
  }
  files.emplace_back(ForwardSlashes(viscontent::kWorkerTools), VisTestWorkerToolsXml(factions));
  files.emplace_back(ForwardSlashes(viscontent::kTeamColors), kTeamColors);
  files.emplace_back(ForwardSlashes(viscontent::kCrossFadeTable),
                     VisTestCrossFadeXml({{"kVisJobIdle", "0.2", "kVisJobWalk kVisJobRun"},
                                          {"kVisJobWalk", "0.2", "kVisJobIdle kVisJobRun"},
                                          {"kVisJobRun", "0.2", "kVisJobIdle kVisJobWalk"},
                                          {"kVisJobHitTargetMelee", "0.1", "kVisJobIdle kVisJobDie"}}));
  files.emplace_back("base/data/litConfig.xml", kLitConfig);
  files.emplace_back(kCloudTexture, CloudTexture());
  // The water looks ("default" and "Ocean1", one lava) and the wading splash.
  files.emplace_back(viscontent::kWaterParameters, TestWriteWaterParameters(TestStandardWaterSets(kLavaTexture)));
  files.emplace_back(kLavaTexture, LavaTexture());
  files.emplace_back(viscontent::kSplash, SplashEffect(kGlowTexture));
  // The water scene's props, one for each effect material.
  for (uint32_t n = 0; n < kEffectPropCount; ++n) files.emplace_back(EffectPropModelOf(n) + ".drs", EffectPropModel(n));
  files.emplace_back(kEffectStreamTexture, EffectStreamTexture());
  files.emplace_back(kEffectStoneTexture, EffectStoneTexture());
  files.emplace_back(kEffectParameterTexture, TgaBytes(Image(4, 4, 0xFF808080)));

  // Effects the visuals start by name: flames on a burning building, a red
  // burst where a blow lands, a pale flash where a figure appears, a green
  // one where an order goes, a puff of dust; the rest start nothing visible.
  files.emplace_back(kGlowTexture, GlowTexture());
  const SGlow flame{{1.0f, 0.45f, 0.1f}, {{0, 1.3f, 1.9f, 1}, {0.5f, 1.1f, 2.3f, 1}, {1, 1.3f, 1.9f, 1}}, 0.9f, 0.6f, false};
  const SGlow ember{{1.0f, 0.8f, 0.3f}, {{0, 0.7f, 0.9f, 1}, {0.5f, 0.8f, 0.7f, 1}, {1, 0.7f, 0.9f, 1}}, 0.5f, 0.4f, false};
  files.emplace_back("base/gfx/effects/Effect_Building_Fire.xml", WithEmitter(GlowEffect({flame, ember}, 0.0f), kFlames));
  files.emplace_back(kParticleTexture, ParticleTexture());
  const SGlow blood{{0.8f, 0.05f, 0.05f}, {{0, 0.5f, 0.5f, 1}, {1, 1.1f, 1.1f, 1}}, 1.2f, 0.5f, true};
  for (const char* effect : {kBloodEffect, "base/gfx/effects/Effect_Blood_Hit.xml",
                             "base/gfx/effects/Effect_Blood_Hit_Direction.xml"})
    files.emplace_back(effect, GlowEffect({blood}, 0.5f));
  files.emplace_back(
      "base/gfx/effects/Effect_Spawn_Unit.xml",
      WithEmitter(GlowEffect({{{0.6f, 0.8f, 1.0f}, {{0, 0.5f, 3.0f, 1}, {1, 2.0f, 3.5f, 1}}, 1.2f, 1.0f, true}}, 1.0f),
                  kSpawnMotes));
  // A golden rise about an avatar that reaches a new level.
  files.emplace_back(
      "base/gfx/effects/Effect_Misc_Levelup.xml",
      WithEmitter(GlowEffect({{{1.0f, 0.8f, 0.25f}, {{0, 0.6f, 2.5f, 1}, {1, 1.8f, 4.0f, 1}}, 1.5f, 1.0f, true}}, 1.5f),
                  kSpawnMotes));
  files.emplace_back(
      "base/gfx/effects/Effect_Misc_Goto.xml",
      WithEmitter(GlowEffect({{{0.3f, 1.0f, 0.3f}, {{0, 1.5f, 1.5f, 1}, {1, 0.3f, 0.3f, 1}}, 0.2f, 0.6f, true}}, 0.6f),
                  kGotoSparks));
  files.emplace_back(kSpellEffect,
                     WithParticles(WithEmitter(GlowEffect({{{0.6f, 0.3f, 1.0f},
                                                             {{0, 1.2f, 1.2f, 1}, {0.5f, 1.5f, 1.5f, 1}, {1, 1.2f, 1.2f, 1}},
                                                             0.8f, 1.0f, false}},
                                                           0.0f),
                                               kSpellMotes),
                                   "Satellite", kSpellSparks, 1.2f));
  const SGlow dust{{0.5f, 0.4f, 0.3f}, {{0, 1.0f, 0.8f, 1}, {1, 2.5f, 1.6f, 1}}, 0.6f, 1.0f, true, 0.6f};
  files.emplace_back("base/gfx/effects/Effect_Building_Dust.xml", GlowEffect({dust}, 1.0f));
  files.emplace_back("base/gfx/effects/Effect_Misc_Walkdust.xml", GlowEffect({dust}, 1.0f));
  for (const char* effect :
       {"base/gfx/effects/Effect_Absorbed_Hit.xml", "base/gfx/effects/Effect_Misc_ArrowTrail_Sound.xml",
        "base/gfx/effects/Effect_Misc_BoltTrail_Sound.xml", "base/gfx/effects/Effect_Loot_Unit.xml",
        "base/gfx/effects/Effect_Misc_FlyingDeath.xml", "base/gfx/effects/Effect_Catapult_Destruction.xml",
        "base/gfx/effects/Effect_Dummy.xml", "base/gfx/effects/Effect_Misc_Resist.xml"})
    files.emplace_back(effect, Effect());

  // The building dummy and the grid markers: small boxes.
  files.emplace_back(std::string(viscontent::kBuildingDummy) + ".drs",
                     StaticModel({{-1, 0, -1, 1, 2, 1, kCellMain}}, kConstructionSite));
  // The markers over figures that talk, trade or want attention, and the
  // loot chest. A figure tints its marker in its owner's colour; levers and
  // objects have none, so each marker carries a colour of its own.
  const std::pair<const char*, Vec3> markers[] = {{"base/gfx/selection/selection_action", {1.0f, 0.78f, 0.2f}},
                                                  {"base/gfx/selection/selection_attention", {0.95f, 0.3f, 0.2f}},
                                                  {"base/gfx/selection/selection_merchant", {0.3f, 0.85f, 0.35f}},
                                                  {"base/gfx/selection/selection_question", {0.35f, 0.6f, 1.0f}}};
  for (const auto& [marker, colour] : markers)
    files.emplace_back(std::string(marker) + ".drs", StaticModel({{-0.2f, 0, -0.2f, 0.2f, 0.6f, 0.2f, kCellTeam}},
                                                                 kConstructionSite, &colour));
  files.emplace_back("base/gfx/objects/prop/object_prop_treasure_chest_loot.drs",
                     StaticModel({{-0.5f, 0, -0.35f, 0.5f, 0.6f, 0.35f, kCellMain}}, kConstructionSite));
  for (const char* marker : {"base/gfx/objects/editor_dummy_blockbit", "base/gfx/objects/editor_dummy_blockbit_blue",
                             "base/gfx/objects/editor_dummy_heightfield"})
    files.emplace_back(std::string(marker) + ".drs", StaticModel({{-0.5f, 0, -0.5f, 0.5f, 0.1f, 0.5f, kCellTeam}},
                                                                 kConstructionSite));

  for (auto& file : ToolGroundTextureFiles()) files.push_back(std::move(file));

  // Selection decals: a ring, fading outwards; the health bar a shaded strip.
  const auto ring = [](uint32_t rgb) {
    constexpr uint32_t kSize = 64;
    SImage image = Image(kSize, kSize, 0);
    for (uint32_t y = 0; y < kSize; ++y) {
      for (uint32_t x = 0; x < kSize; ++x) {
        const float dx = (float(x) + 0.5f) / kSize * 2 - 1, dy = (float(y) + 0.5f) / kSize * 2 - 1;
        const float r = std::sqrt(dx * dx + dy * dy);
        const float a = std::clamp(1.0f - std::fabs(r - 0.85f) / 0.1f, 0.0f, 1.0f);
        image.At(x, y) = (uint32_t(a * 255.0f + 0.5f) << 24) | rgb;
      }
    }
    return image;
  };
  for (int size = 0; size <= 8; ++size) {
    files.emplace_back(ForwardSlashes(viscontent::kDecalSizePrefix) + std::to_string(size) + ".dds",
                       DdsBytes(ring(0xFFFFFF)));
  }
  files.emplace_back(ForwardSlashes(viscontent::kDecalAvatar), DdsBytes(ring(0xFFE080)));
  files.emplace_back(ForwardSlashes(viscontent::kDecalHero), DdsBytes(ring(0xFFC040)));
  SImage bar = Image(64, 8, 0xFFFFFFFF);
  for (uint32_t y = 0; y < bar.height; ++y)
    for (uint32_t x = 0; x < bar.width; ++x) bar.At(x, y) = Shade(0xFFFFFF, -int(y) * 12);
  files.emplace_back(ForwardSlashes(viscontent::kHealthBar), TgaBytes(bar));
  // The trees and the grass blade texture.
  for (auto& file : PlnDevVegetationFiles()) files.push_back(std::move(file));
  return files;
}
}  // namespace skirmish
