#pragma once
// Skeletal animation fixtures: skeleton records (versions 1-3) and ".ska"
// clips (versions 1-6) written field by field, skeletons built from bind
// transforms, and a reference evaluator in double precision that follows
// the clip, tree and pose rules independently of the code under test.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using TestSkMatrix = std::array<std::array<double, 4>, 4>;  // rows, applied to row vectors
TestSkMatrix TestSkIdentity();

struct STestSkKey {
  float time = 0.0f;
  std::array<float, 4> value{0, 0, 0, 0};
  std::array<float, 4> tangent{0, 0, 0, 0};
};

struct STestSkTrack {
  uint32_t kind = 0;  // 0 translation, 1 rotation
  uint32_t hash = 0;
  std::vector<STestSkKey> keys;
  int64_t firstKey = -1;  // -1: where the writer puts the keys
  int64_t keyCount = -1;  // -1: keys.size()
};

struct STestSkClip {
  uint32_t magic = 0xA7148107;
  uint32_t version = 6;
  float length = 1.0f;
  uint32_t addressMode = 1;
  uint32_t interpolation = 2;
  uint32_t frameCount = 0;
  std::vector<uint32_t> exampleIds;
  std::vector<std::array<uint32_t, 2>> extra;
  std::string name;
  std::vector<STestSkTrack> tracks;
};

// The file's bytes (fields a version lacks are not written).
std::string TestWriteSkClip(const STestSkClip& clip);

struct STestSkBone {
  std::string name;
  int32_t parent = -1;
  TestSkMatrix inverseBind = TestSkIdentity();  // model space to bone space
};

struct STestSkSkeleton {
  uint32_t version = 3;
  std::vector<STestSkBone> bones;
  TestSkMatrix root = TestSkIdentity();
  bool sortNames = true;                 // name records by ascending hash
  std::vector<std::string> extraNames;   // records after the bones' ones, naming bone 0
};

// The skeleton record (the body of a skeleton chunk).
std::string TestWriteSkSkeleton(const STestSkSkeleton& skeleton);

// The bone-name checksum, computed here from its definition.
uint32_t TestSkHash(std::string_view name);
TestSkMatrix TestSkMultiply(const TestSkMatrix& a, const TestSkMatrix& b);
TestSkMatrix TestSkInverse(const TestSkMatrix& m);
// A rotation of `angle` about a unit axis, then a translation.
TestSkMatrix TestSkTransform(std::array<double, 3> axis, double angle, std::array<double, 3> translation);
// The quaternion (x, y, z, w) of a rotation about a unit axis.
std::array<float, 4> TestSkQuaternion(std::array<double, 3> axis, double angle);

// `count` bones "bone0".."boneN", bone b's parent (b - 1) / 2, each with a
// bind transform relative to its parent varying with b.
STestSkSkeleton TestSkTreeSkeleton(uint32_t count);

// Tree nodes by index (-1: none), kinds as the pose's.
struct STestSkNode {
  uint32_t kind = 0;
  const STestSkClip* clip = nullptr;
  const STestSkClip* second = nullptr;
  int left = -1, right = -1;
  double parameter = 0.0;
};

struct STestSkPose {
  std::vector<TestSkMatrix> world;     // bone count + 1: the root, then each bone
  std::vector<TestSkMatrix> skinning;  // inverse bind x world
};

// The pose of the tree rooted at nodes[root] (-1: no tree).
STestSkPose TestSkReferencePose(const STestSkSkeleton& skeleton, const std::vector<STestSkNode>& nodes, int root);
