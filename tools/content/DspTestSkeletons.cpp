/*
 * Writes clips and skeletons as bytes and computes, by plain and slow means, the pose that a tree
 * of clips should give. The evaluator walks the nodes recursively with a stack of channel buffers:
 * leaves push sampled buffers, and inner nodes merge the top two. The buffer left at the end
 * replaces parts of the bind pose, and bones are then chained from parent to child into world and
 * skinning matrices. Matrices act on row vectors, so in a product the left one applies first.
 */
#include "content/DspTestSkeletons.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>

namespace {

// Low byte first, whatever the host's byte order.
void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutFloat(std::string& out, float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  Put32(out, v);
}
void PutString(std::string& out, const std::string& s) {
  Put32(out, static_cast<uint32_t>(s.size()));
  out += s;
}

}  // namespace

// The reflected CRC-32 polynomial, but starting from 0 and without the final inversion, so results
// differ from the usual CRC-32 and an empty name gives 0. The inner loop computes the table entry
// for one byte on the spot.
uint32_t TestSkHash(std::string_view name) {
  uint32_t crc = 0;
  for (unsigned char byte : name) {
    uint32_t entry = (crc ^ byte) & 0xFF;
    for (int k = 0; k < 8; ++k) entry = (entry & 1) ? (entry >> 1) ^ 0xEDB88320u : entry >> 1;
    crc = (crc >> 8) ^ entry;
  }
  return crc;
}

std::string TestWriteSkClip(const STestSkClip& clip) {
  std::string out;
  Put32(out, clip.magic);
  Put32(out, clip.version);
  Put32(out, static_cast<uint32_t>(clip.tracks.size()));
  std::vector<STestSkKey> keys;
  for (const STestSkTrack& t : clip.tracks) {
    // The keys of the tracks are pooled, and the pool's size before this track's keys join it is
    // its first index: tracks with 2 and 3 keys start at 0 and 2. An override changes the header
    // only, never the pool.
    Put32(out, t.firstKey >= 0 ? static_cast<uint32_t>(t.firstKey) : static_cast<uint32_t>(keys.size()));
    Put32(out, t.keyCount >= 0 ? static_cast<uint32_t>(t.keyCount) : static_cast<uint32_t>(t.keys.size()));
    Put32(out, t.kind);
    Put32(out, t.hash);
    keys.insert(keys.end(), t.keys.begin(), t.keys.end());
  }
  Put32(out, static_cast<uint32_t>(keys.size()));
  // The times of the whole pool come first, then the value and tangent of one key after another.
  for (const STestSkKey& k : keys) PutFloat(out, k.time);
  for (const STestSkKey& k : keys) {
    for (float v : k.value) PutFloat(out, v);
    for (float v : k.tangent) PutFloat(out, v);
  }
  if (clip.version >= 2) PutFloat(out, clip.length);
  if (clip.version >= 3) Put32(out, clip.addressMode);
  if (clip.version >= 4) {
    Put32(out, clip.interpolation);
    Put32(out, clip.frameCount);
  }
  if (clip.version >= 5) {
    Put32(out, static_cast<uint32_t>(clip.exampleIds.size()));
    for (uint32_t id : clip.exampleIds) Put32(out, id);
  }
  if (clip.version >= 6) {
    Put32(out, static_cast<uint32_t>(clip.extra.size()));
    for (const auto& e : clip.extra) {
      Put32(out, e[0]);
      Put32(out, e[1]);
    }
    PutString(out, clip.name);
  }
  return out;
}

std::string TestWriteSkSkeleton(const STestSkSkeleton& skeleton) {
  // Name records: one per bone, sorted by hash unless asked otherwise.
  std::vector<uint32_t> order(skeleton.bones.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  if (skeleton.sortNames) {
    // A stable sort keeps bones with equal hashes in bone order, so the output is the same on each
    // run.
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
      return TestSkHash(skeleton.bones[a].name) < TestSkHash(skeleton.bones[b].name);
    });
  }
  // The inverse of `order`: if the records hold bones {2, 0, 1}, bone 0 is in record 1, bone 1 in
  // record 2 and bone 2 in record 0, giving {1, 2, 0}.
  std::vector<uint32_t> recordOf(order.size());
  for (uint32_t r = 0; r < order.size(); ++r) recordOf[order[r]] = r;

  std::string out;
  Put32(out, 0x6C656B73);  // not interpreted
  Put32(out, skeleton.version);
  Put32(out, static_cast<uint32_t>(skeleton.bones.size()));
  for (uint32_t b = 0; b < skeleton.bones.size(); ++b) {
    const STestSkBone& bone = skeleton.bones[b];
    const TestSkMatrix& m = bone.inverseBind;
    // Both layouts take 16 words per bone. Version 1 puts the two indices first, then 4 rows of 3
    // floats and two zero words.
    if (skeleton.version == 1) {
      Put32(out, recordOf[b]);
      Put32(out, static_cast<uint32_t>(bone.parent));
      for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) PutFloat(out, static_cast<float>(m[r][c]));
      }
      Put32(out, 0);
      Put32(out, 0);
    } else {
      for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
          // The fourth column of an affine matrix is constant, so its first two cells carry the
          // parent and the name record's index; the other two keep 0 and 1.
          if (c == 3 && r == 0) {
            Put32(out, static_cast<uint32_t>(bone.parent));
          } else if (c == 3 && r == 1) {
            Put32(out, recordOf[b]);
          } else {
            PutFloat(out, static_cast<float>(c == 3 ? (r == 3 ? 1.0 : 0.0) : m[r][c]));
          }
        }
      }
    }
  }
  Put32(out, static_cast<uint32_t>(order.size() + skeleton.extraNames.size()));
  for (uint32_t b : order) {
    Put32(out, TestSkHash(skeleton.bones[b].name));
    Put32(out, b);
    PutString(out, skeleton.bones[b].name);
    // A bone's record ends with 1 and one value, an extra record with 0 and no value.
    Put32(out, 1);
    Put32(out, b * 7);
  }
  for (const std::string& name : skeleton.extraNames) {
    Put32(out, TestSkHash(name));
    Put32(out, 0);
    PutString(out, name);
    Put32(out, 0);
  }
  if (skeleton.version >= 3) {
    for (const auto& row : skeleton.root) {
      for (double v : row) PutFloat(out, static_cast<float>(v));
    }
  }
  return out;
}

TestSkMatrix TestSkIdentity() {
  TestSkMatrix m{};
  for (int i = 0; i < 4; ++i) m[i][i] = 1.0;
  return m;
}

// Affine product: the fourth columns of the inputs are not read but taken as 0, 0, 0, 1. Only row
// 3, the translation, picks up b's translation.
TestSkMatrix TestSkMultiply(const TestSkMatrix& a, const TestSkMatrix& b) {
  TestSkMatrix r{};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 3; ++j) {
      r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + (i == 3 ? b[3][j] : 0.0);
    }
  }
  r[3][3] = 1.0;
  return r;
}

// Needs an invertible 3 x 3 part and, like the product, ignores the fourth column.
TestSkMatrix TestSkInverse(const TestSkMatrix& m) {
  // Gauss-Jordan on the 3 x 3 part; the translation follows.
  double a[3][6] = {};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) a[i][j] = m[i][j];
    a[i][3 + i] = 1.0;
  }
  for (int c = 0; c < 3; ++c) {
    // Taking the largest entry as pivot avoids dividing by a zero on the diagonal, which a quarter
    // turn about z has in its first column.
    int pivot = c;
    for (int r = c + 1; r < 3; ++r) {
      if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
    }
    std::swap(a[c], a[pivot]);
    // Copied first, since the loop overwrites a[c][c] while still dividing by it.
    const double p = a[c][c];
    for (double& v : a[c]) v /= p;
    for (int r = 0; r < 3; ++r) {
      if (r == c) continue;
      const double f = a[r][c];
      for (int k = 0; k < 6; ++k) a[r][k] -= f * a[c][k];
    }
  }
  TestSkMatrix r{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r[i][j] = a[i][3 + j];
  }
  // The translation is undone in the inverse's axes: -t times the inverted 3 x 3 part. With no
  // rotation, (1, 2, 3) becomes (-1, -2, -3).
  for (int j = 0; j < 3; ++j) r[3][j] = -(m[3][0] * r[0][j] + m[3][1] * r[1][j] + m[3][2] * r[2][j]);
  r[3][3] = 1.0;
  return r;
}

std::array<float, 4> TestSkQuaternion(std::array<double, 3> axis, double angle) {
  const double s = std::sin(angle / 2);
  return {static_cast<float>(axis[0] * s), static_cast<float>(axis[1] * s), static_cast<float>(axis[2] * s),
          static_cast<float>(std::cos(angle / 2))};
}

namespace {

// The rotation matrix (row vectors) of a quaternion, normalised.
TestSkMatrix FromQuaternion(const std::array<double, 4>& q, const std::array<double, 3>& t) {
  // A quaternion of length 0 falls back to no rotation. Blends hand in unnormalised sums, so the
  // division by the length is needed.
  double len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  double x = 0, y = 0, z = 0, w = 1;
  if (len > 0) x = q[0] / len, y = q[1] / len, z = q[2] / len, w = q[3] / len;
  TestSkMatrix m = TestSkIdentity();
  // Applied to row vectors, these signs make a quarter turn about z take (1, 0, 0) to (0, -1, 0).
  m[0] = {1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w), 0};
  m[1] = {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w), 0};
  m[2] = {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y), 0};
  m[3] = {t[0], t[1], t[2], 1};
  return m;
}

}  // namespace

// Repeats the half-angle formula in doubles, as TestSkQuaternion would round to float.
TestSkMatrix TestSkTransform(std::array<double, 3> axis, double angle, std::array<double, 3> translation) {
  const double s = std::sin(angle / 2);
  return FromQuaternion({axis[0] * s, axis[1] * s, axis[2] * s, std::cos(angle / 2)}, translation);
}

STestSkSkeleton TestSkTreeSkeleton(uint32_t count) {
  STestSkSkeleton skeleton;
  std::vector<TestSkMatrix> world(count);
  for (uint32_t b = 0; b < count; ++b) {
    STestSkBone bone;
    bone.name = "bone" + std::to_string(b);
    // Bones 1 and 2 hang from bone 0, bones 3 and 4 from bone 1. A parent's index is below its
    // child's, so world[parent] is ready when it is read.
    bone.parent = b == 0 ? -1 : static_cast<int32_t>((b - 1) / 2);
    const double angle = 0.1 + 0.07 * b;
    // The length of the axis (1, 2 or -2, 3), used to make it a unit vector.
    const double n = std::sqrt(1.0 + 4.0 + 9.0);
    const TestSkMatrix local = TestSkTransform({1 / n, ((b & 1) ? 2 : -2) / n, 3 / n}, angle,
                                               {0.1 * (b % 3), 0.25, -0.05 * (b % 4)});
    world[b] = bone.parent < 0 ? local : TestSkMultiply(local, world[static_cast<uint32_t>(bone.parent)]);
    bone.inverseBind = TestSkInverse(world[b]);
    skeleton.bones.push_back(bone);
  }
  return skeleton;
}

// ---------------------------------------------------------------------------
// Reference evaluation

namespace {

using Slot = std::optional<std::array<double, 4>>;

// Two slots per bone: 2 * b for translation, 2 * b + 1 for rotation. An empty slot means that
// nothing wrote the channel. Slots outside `first` and `count` are empty, but those inside may be
// empty too.
struct SBuffer {
  std::vector<Slot> slots;
  double weight = 1.0;
  uint32_t first = 0, count = 0;
};

double Address(const STestSkClip& clip, double t) {
  if (clip.addressMode == 0) return std::clamp(t, 0.0, 1.0);
  // Keeps the fraction with its sign: 1.25 gives 0.25, 1.0 gives 0, and -0.25 stays -0.25.
  return t - std::trunc(t);
}

// A track's value at an addressed time, from the keys directly.
std::array<double, 4> SampleTrack(const STestSkClip& clip, const STestSkTrack& track, double t) {
  const auto& keys = track.keys;
  const int n = static_cast<int>(keys.size());
  std::array<double, 4> out{};
  if (n == 0) return out;
  int k = -1;
  // Finds the last key at or before t, or -1 if t precedes them. Keys must be in ascending time;
  // of keys at the same time the last one counts.
  for (int i = 0; i < n; ++i) {
    if (keys[i].time <= t) k = i;
  }
  auto constant = [&](int i) {
    for (int c = 0; c < 4; ++c) {
      // Interpolation 2 goes on along the tangent outside the keys: value 2 with tangent 4 gives 3
      // at 0.25 past the key.
      out[c] = keys[i].value[c] + (clip.interpolation == 2 ? keys[i].tangent[c] * (t - keys[i].time) : 0.0);
    }
    return out;
  };
  int p, r;
  double s, e;
  if (clip.addressMode == 0) {
    if (k < 0) return constant(0);
    if (k == n - 1) return constant(n - 1);
    p = k, r = k + 1, s = keys[p].time, e = keys[r].time;
  } else if (k < 0) {
    // Before the first key, the segment starts at the last key moved back one period: with keys at
    // 0.25 and 0.75 and t = 0.1 it runs from -0.25 to 0.25, so u = 0.7.
    p = n - 1, r = 0, s = keys[n - 1].time - 1.0, e = keys[0].time;
  } else if (k == n - 1) {
    // After the last key, the first one is moved forward instead: at t = 0.9 the same keys give
    // 0.75 to 1.25 and u = 0.3.
    p = n - 1, r = 0, s = keys[n - 1].time, e = keys[0].time + 1.0;
  } else {
    p = k, r = k + 1, s = keys[p].time, e = keys[r].time;
  }
  const double g = e - s;
  const double u = g > 0 ? (t - s) / g : 0.0;
  for (int c = 0; c < 4; ++c) {
    const double v0 = keys[p].value[c], v1 = keys[r].value[c];
    switch (clip.interpolation) {
      case 0: out[c] = v0; break;
      case 1: out[c] = v0 + (v1 - v0) * u; break;
      default: {
        // Cubic Hermite. Tangents are per unit of time, so they are scaled by the segment's length
        // to match u, which runs from 0 to 1.
        const double m0 = g * keys[p].tangent[c], m1 = g * keys[r].tangent[c];
        const double u2 = u * u, u3 = u2 * u;
        out[c] = (2 * u3 - 3 * u2 + 1) * v0 + (u3 - 2 * u2 + u) * m0 + (-2 * u3 + 3 * u2) * v1 + (u3 - u2) * m1;
        break;
      }
    }
  }
  return out;
}

// A track with this hash drives no bone; its first component is the clip's weight.
constexpr uint32_t kWeightHash = 0x16C2CE77;

// Evaluate keeps one rule that its callers rely on: true means exactly one more buffer on the
// stack, false means the stack is as before. The skeleton and nodes are held by reference and must
// outlive the object.
class CReference {
 public:
  CReference(const STestSkSkeleton& skeleton, const std::vector<STestSkNode>& nodes)
      : m_skeleton(skeleton), m_nodes(nodes) {
    for (uint32_t b = 0; b < skeleton.bones.size(); ++b) m_boneOf[TestSkHash(skeleton.bones[b].name)] = b;
  }

  // A clip's channels on the skeleton: slot of each track, or -1.
  std::vector<int> Slots(const STestSkClip& clip) const {
    std::vector<int> slots;
    for (const STestSkTrack& t : clip.tracks) {
      auto it = m_boneOf.find(t.hash);
      // Bone 3 owns slots 6 and 7; a kind other than 0 counts as rotation.
      slots.push_back(t.hash == kWeightHash || it == m_boneOf.end() ? -1
                                                                     : static_cast<int>(2 * it->second + (t.kind ? 1 : 0)));
    }
    return slots;
  }

  // Writes the clip's bone channels (slots shifted by -offset) and answers its weight.
  double Sample(const STestSkClip& clip, double time, std::vector<Slot>& out, int offset) const {
    const double t = Address(clip, time);
    const std::vector<int> slots = Slots(clip);
    double weight = 1.0;
    for (size_t j = 0; j < clip.tracks.size(); ++j) {
      // Without a weight track the weight stays 1. `out` must reach from `offset` to the clip's
      // highest slot.
      if (clip.tracks[j].hash == kWeightHash) weight = SampleTrack(clip, clip.tracks[j], t)[0];
      if (slots[j] >= 0) out[static_cast<size_t>(slots[j] - offset)] = SampleTrack(clip, clip.tracks[j], t);
    }
    return weight;
  }

  bool Evaluate(int index, std::vector<SBuffer>& stack) const {
    if (index < 0) return false;
    const STestSkNode& node = m_nodes[static_cast<size_t>(index)];
    const size_t slotCount = 2 * m_skeleton.bones.size();
    switch (node.kind) {
      case 0:
      case 5: {
        const bool l = Evaluate(node.left, stack), r = Evaluate(node.right, stack);
        // The right result is dropped when both sides give one, so it counts only if the left side
        // has none.
        if (l && r) stack.pop_back();
        return l || r;
      }
      case 2:
        return Evaluate(node.left, stack);
      case 3: {
        const bool l = Evaluate(node.left, stack), r = Evaluate(node.right, stack);
        // With a single result there is nothing to blend, and it passes through unchanged whatever
        // the parameter.
        if (l && r) Blend(stack, node.parameter);
        return l || r;
      }
      case 1: {
        if (!node.clip) return false;
        const std::vector<int> slots = Slots(*node.clip);
        int lo = INT32_MAX, hi = -1;
        for (int s : slots) {
          if (s >= 0) lo = std::min(lo, s), hi = std::max(hi, s);
        }
        // A clip that matches no bone pushes nothing, so a parent node treats it as absent.
        if (hi < 0) return false;
        SBuffer b;
        b.slots.resize(slotCount);
        b.weight = Sample(*node.clip, node.parameter, b.slots, 0);
        b.first = static_cast<uint32_t>(lo);
        b.count = static_cast<uint32_t>(hi - lo + 1);
        stack.push_back(b);
        return true;
      }
      case 4:
        return PoseBlend(node, stack);
      default:
        return false;
    }
  }

  // Merges the top buffer into the one below, which keeps its own weight. The factor is scaled by
  // the top buffer's weight: 0.5 with weight 0.5 blends by 0.25.
  static void Blend(std::vector<SBuffer>& stack, double f) {
    SBuffer b = stack.back();
    stack.pop_back();
    SBuffer& a = stack.back();
    const double w = f * b.weight;
    const uint32_t end = b.first + b.count;
    for (uint32_t s = b.first; s < end; ++s) {
      const bool inA = s >= a.first && s < a.first + a.count;
      if (!inA) {
        a.slots[s] = b.slots[s];
        continue;
      }
      if (!b.slots[s]) continue;
      if (!a.slots[s]) {
        a.slots[s] = b.slots[s];
        continue;
      }
      auto& x = *a.slots[s];
      const auto& y = *b.slots[s];
      if (s % 2 == 0) {
        for (int c = 0; c < 3; ++c) x[c] = (1 - w) * x[c] + w * y[c];
        x[3] = 1.0;
      } else {
        const double dot = x[0] * y[0] + x[1] * y[1] + x[2] * y[2] + x[3] * y[3];
        // q and -q are the same rotation, so the second is negated when the two point apart. The
        // sum is normalised only when it becomes a matrix.
        for (int c = 0; c < 4; ++c) x[c] = (1 - w) * x[c] + (dot > 0 ? w : -w) * y[c];
      }
    }
    const uint32_t first = std::min(a.first, b.first);
    // The count is set before `first`, as it still needs the old start. Ranges 2-3 and 6-7 join to
    // 2-7, and the gap stays empty.
    a.count = std::max(a.first + a.count, end) - first;
    a.first = first;
  }

  // `clip` holds example poses as frames, and `second` holds their weights over time. The result
  // is the weighted mean of the examples, pushed as one buffer.
  bool PoseBlend(const STestSkNode& node, std::vector<SBuffer>& stack) const {
    if (!node.clip || !node.second || node.clip->exampleIds.empty()) return false;
    const STestSkClip& examples = *node.clip;
    const std::vector<int> slots = Slots(examples);
    int lo = INT32_MAX, hi = -1;
    for (int s : slots) {
      if (s >= 0) lo = std::min(lo, s), hi = std::max(hi, s);
    }
    if (hi < 0) return false;
    const uint32_t range = static_cast<uint32_t>(hi - lo + 1);
    const uint32_t frames = examples.frameCount;
    // A looping clip spreads its frames over the whole period, so 4 frames lie at 0, 0.25, 0.5 and
    // 0.75; otherwise the last one lies at 1.
    const double spacing = examples.addressMode == 1 ? frames : frames - 1.0;
    struct SExample {
      std::vector<Slot> slots;
      double value;
      uint32_t weightIndex;
    };
    std::vector<SExample> list;
    for (uint32_t i = 0; i < node.second->tracks.size(); ++i) {
      for (uint32_t j = 0; j < 4; ++j) {
        // A weight track's hash is not a name here but four packed ids, low byte first: 0x04030201
        // assigns ids 1 to 4 to components 0 to 3.
        const uint32_t id = (node.second->tracks[i].hash >> (8 * j)) & 0xFF;
        for (uint32_t k = 0; k < frames; ++k) {
          // Frames beyond the id list count as id 0. The first frame with the id is taken, and an
          // id without a frame is skipped.
          if ((k < examples.exampleIds.size() ? examples.exampleIds[k] : 0) != id) continue;
          SExample e;
          // Filled with zeros because the sum below reads each slot in the range, even those
          // without a track.
          e.slots.assign(range, std::array<double, 4>{0, 0, 0, 0});
          e.value = Sample(examples, spacing > 0 ? k / spacing : 0.0, e.slots, lo);
          // Track and component in one number: track 1, component 2 gives 6, split again by / 4
          // and % 4.
          e.weightIndex = 4 * i + j;
          list.push_back(e);
          break;
        }
      }
    }
    if (list.empty()) return false;
    SBuffer b;
    b.slots.resize(2 * m_skeleton.bones.size());
    b.first = static_cast<uint32_t>(lo);
    b.count = range;
    const STestSkClip& weights = *node.second;
    const double t = Address(weights, node.parameter);
    double sum = 0;
    std::vector<double> w;
    for (const SExample& e : list) {
      w.push_back(SampleTrack(weights, weights.tracks[e.weightIndex / 4], t)[e.weightIndex % 4]);
      sum += w.back();
    }
    b.weight = 0;
    // Weights 1 and 3 become 0.25 and 0.75. If they sum to 0, the buffer is still pushed, but with
    // empty slots and weight 0, so the bind pose shows through.
    if (sum != 0) {
      for (uint32_t s = 0; s < range; ++s) b.slots[lo + s] = std::array<double, 4>{0, 0, 0, 0};
      for (size_t e = 0; e < list.size(); ++e) {
        const double we = w[e] / sum;
        for (uint32_t s = 0; s < range; ++s) {
          for (int c = 0; c < 4; ++c) (*b.slots[lo + s])[c] += we * (*list[e].slots[s])[c];
        }
        b.weight += we * list[e].value;
      }
    }
    stack.push_back(b);
    return true;
  }

 private:
  const STestSkSkeleton& m_skeleton;
  const std::vector<STestSkNode>& m_nodes;
  std::map<uint32_t, uint32_t> m_boneOf;
};

// The matrix as stored in the record (floats).
TestSkMatrix Stored(const TestSkMatrix& m) {
  // Rounds to float as the skeleton writer does, so that the reference starts from the values a
  // reader of the record gets.
  TestSkMatrix r = TestSkIdentity();
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 3; ++j) r[i][j] = static_cast<float>(m[i][j]);
  }
  return r;
}

}  // namespace

STestSkPose TestSkReferencePose(const STestSkSkeleton& skeleton, const std::vector<STestSkNode>& nodes, int root) {
  const size_t count = skeleton.bones.size();
  STestSkPose pose;
  pose.world.assign(count + 1, Stored(skeleton.version >= 3 ? skeleton.root : TestSkIdentity()));
  pose.skinning.assign(count, TestSkIdentity());
  CReference reference(skeleton, nodes);
  std::vector<SBuffer> stack;
  if (!reference.Evaluate(root, stack)) {
    // With no animation the bones take their bind transforms, the root matrix is not applied to
    // them, and skinning stays at identity.
    for (size_t b = 0; b < count; ++b) pose.world[b + 1] = TestSkInverse(Stored(skeleton.bones[b].inverseBind));
    return pose;
  }
  const std::vector<Slot>& slots = stack.back().slots;
  // Stands in for a parent's inverse bind on parentless bones; it cancels the root matrix applied
  // later, so an unanimated bone stays at its bind place.
  const TestSkMatrix rootInverse = TestSkInverse(pose.world[0]);
  for (size_t b = 0; b < count; ++b) {
    const int parent = skeleton.bones[b].parent;
    const TestSkMatrix bone = Stored(skeleton.bones[b].inverseBind);
    // Parts no leaf wrote keep the bind pose relative to the parent.
    TestSkMatrix local = TestSkMultiply(
        TestSkInverse(bone), parent >= 0 ? Stored(skeleton.bones[static_cast<size_t>(parent)].inverseBind) : rootInverse);
    // Rotation and translation are replaced separately, so a bone with only a rotation track keeps
    // its bind offset.
    if (slots[2 * b + 1]) {
      const TestSkMatrix r = FromQuaternion(*slots[2 * b + 1], {0, 0, 0});
      for (int i = 0; i < 3; ++i) local[i] = r[i];
    }
    if (slots[2 * b]) {
      for (int j = 0; j < 3; ++j) local[3][j] = (*slots[2 * b])[j];
    }
    // world[0] is the root, so parent -1 lands there. Parents must come before their children, or
    // this would read an entry not yet computed.
    pose.world[b + 1] = TestSkMultiply(local, pose.world[static_cast<size_t>(parent + 1)]);
    pose.skinning[b] = TestSkMultiply(bone, pose.world[b + 1]);
  }
  return pose;
}
