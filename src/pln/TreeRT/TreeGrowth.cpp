/*
 * Grows a tree recursively from its level table into branch strips, frond points and leaves.
 * TreeGrowBranch lays cross-sections along one branch, sends each to the strip container or the
 * frond engine, then places children on the finished sections; the last level in the table is not
 * grown as branches but turned into leaves by TreePlaceLeafCluster. The growth state passed along
 * holds the containers, counters and leaf lists that the whole recursion shares. One random
 * generator feeds most choices, so the order and number of draws are part of the tree's shape.
 * Exceeded size limits are thrown as runtime errors.
 */
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "pln/TreeRT/BranchNode.h"
#include "pln/TreeRT/FrondEngine.h"
#include "pln/TreeRT/LeafReducer.h"
#include "pln/TreeRT/StripGeometry.h"
#include "pln/TreeRT/TreeLighting.h"
#include "pln/TreeRT/TreeRTContext.h"
#include "pln/TreeRT/TreeRecords.h"

namespace {
constexpr float kGrowPi = 3.14159265f;
// Bounds the children tried, not those kept: the counter sits in the shared growth state and so
// runs across the whole recursion.
constexpr size_t kGrowMaxAttempts = size_t{1} << 17;
constexpr size_t kGrowMaxLeaves = 65535;
constexpr int kGrowMaxFlares = 64;

// The product is built in a local array first, so `out` may be the same matrix as `a` or `b`;
// several callers rely on this.
void GrowMultiply(const float a[9], const float b[9], float out[9]) {
  float r[9];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r[3 * i + j] = a[3 * i] * b[j] + a[3 * i + 1] * b[3 + j] + a[3 * i + 2] * b[6 + j];
  }
  std::copy(r, r + 9, out);
}

// The rotation of row vectors about a unit axis (degrees).
void GrowAxisAngle(const STreeVec3& axis, float degrees, float out[9]) {
  // The axis must have unit length. For axis (0, 1, 0) and 60 degrees the first row of `out` is
  // (0.5, 0, -0.866), which is where the row vector (1, 0, 0) ends up.
  const float a = degrees * kTreeDegToRad;
  const float c = std::cos(a), s = std::sin(a), t = 1.0f - c;
  const float x = axis.x, y = axis.y, z = axis.z;
  const float m[9] = {t * x * x + c,     t * x * y - s * z, t * x * z + s * y, t * x * y + s * z, t * y * y + c,
                      t * y * z - s * x, t * x * z - s * y, t * y * z + s * x, t * z * z + c};
  // Transposed: v' = v x out.
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) out[3 * i + j] = m[3 * j + i];
  }
}

// Multiplies on the left, so the turn happens in the orientation's own frame. With x = 90 and y =
// 0 the new direction is the old third row negated.
void GrowBend(float x, float y, float orientation[9]) {
  const float cx = std::cos(x * kTreeDegToRad), sx = std::sin(x * kTreeDegToRad);
  const float cy = std::cos(y * kTreeDegToRad), sy = std::sin(y * kTreeDegToRad);
  const float b[9] = {cx * cy, cx * sy, -sx, -sy, cy, 0.0f, sx * cy, sx * sy, cx};
  GrowMultiply(b, orientation, orientation);
}

// Row 0 of an orientation is the branch direction; rows 1 and 2 span the plane of the
// cross-section.
STreeVec3 GrowRow(const float m[9], int row) { return {m[3 * row], m[3 * row + 1], m[3 * row + 2]}; }

// The parent's direction in the parent's own frame.
STreeVec3 GrowLocal(const float frame[9], const STreeVec3& d) {
  // Dotting with the rows multiplies by the transpose, which undoes the frame only while its rows
  // are orthonormal.
  return {d.Dot(GrowRow(frame, 0)), d.Dot(GrowRow(frame, 1)), d.Dot(GrowRow(frame, 2))};
}

// The roll is applied before the parent matrix, so its axis has to be expressed in the parent's
// frame first.
void GrowRoll(const float parent[9], const STreeVec3& parentDirection, float roll, float out[9]) {
  float r[9];
  GrowAxisAngle(GrowLocal(parent, parentDirection).Normalized(), roll, r);
  GrowMultiply(r, parent, out);
}

// Bends the orientation toward gravity by the strength, profile and angle.
void GrowGravity(float orientation[9], float profile, float strength) {
  const STreeVec3 direction = GrowRow(orientation, 0);
  const STreeVec3 gravity{0.0f, 0.0f, -1.0f};
  // 0 degrees is straight down, 90 level and 180 straight up. The clamp keeps rounding from
  // pushing the dot product outside the domain of acos, which would give NaN.
  const float angle = std::acos(std::clamp(direction.Normalized().Dot(gravity), -1.0f, 1.0f)) / kTreeDegToRad;
  // Full effect on a level branch, fading to none on a vertical one.
  const float factor = 1.0f - std::fabs(90.0f - angle) / 90.0f;
  const STreeVec3 axis = direction.Cross(gravity);
  // A vertical direction has no cross product with gravity and so no axis to turn about; the
  // orientation is left as it was.
  if (axis.Length() <= 0.0f) return;
  float r[9];
  // A profile of 0.5 is neutral. For a positive strength, lower values turn the branch down and
  // higher ones turn it up: a level branch with profile 1 and strength 0.5 gets -45 degrees, which
  // lifts it.
  GrowAxisAngle(axis.Normalized(), (profile - 0.5f) * 2.0f * -1.0f * factor * angle * strength, r);
  // Multiplied on the right, unlike in GrowBend, because this axis is in world space.
  GrowMultiply(orientation, r, orientation);
}

// The shared generator is handed to the spline, so moving one of these calls past another draw can
// change the whole tree.
float GrowSpline(STreeGrowth& g, const CBranchLevel& level, int slot, float x) {
  return level.splines[static_cast<size_t>(slot)].Evaluate(x, g.context->Random());
}

float GrowBendDraw(STreeGrowth& g, const CBranchLevel& level, float x) {
  return level.splines[CBranchLevel::kBend].EvaluateVariance(x, g.context->Random());
}

// Uses the flare generator instead of the shape generator. The start angle is drawn once, then
// each flare draws angle, half-width, length and scale in that order.
void GrowAddFlares(STreeGrowth& g, CBranchNode& node, const CBranchLevel& level) {
  if (level.flareCount <= 0) return;
  if (level.flareCount > kGrowMaxFlares) throw std::runtime_error("too many flares");
  CTreeFlareRandom& flares = g.context->FlareRandom();
  auto rnd = [&flares] { return static_cast<float>(flares.Next()) / 32767.0f; };
  auto between = [&rnd](float value, float variance) {
    const float lo = value - variance, hi = value + variance;
    return lo + rnd() * (hi - lo);
  };
  const int f = level.flareCount;
  const float d = 2.0f * kGrowPi / static_cast<float>(f);
  const float start = rnd() * 2.0f * kGrowPi;
  for (int i = 0; i < f; ++i) {
    SFlare flare;
    // Spacing 1 puts the flares at even steps and lower values let them stray. With 4 flares and
    // spacing 0.5, flare 2 lands between 90 and 180 degrees past the start.
    flare.angle = static_cast<float>(i) * (d * level.flareSpacing + rnd() * (d - d * level.flareSpacing)) + start;
    if (flare.angle > 2.0f * kGrowPi) flare.angle -= 2.0f * kGrowPi;
    flare.halfWidth = between(level.flareHalfWidth, level.flareHalfWidthVariance) * kTreeDegToRad;
    flare.angularExponent = level.flareAngularExponent;
    flare.length = between(level.flareLength, level.flareLengthVariance);
    flare.lengthExponent = level.flareLengthExponent;
    flare.scale = between(level.flareScale, level.flareScaleVariance);
    node.flares.push_back(flare);
  }
}

struct SGrowRepeat {
  float s = 1.0f, t = 1.0f, twist = 0.0f;
};

// Adds ring + 1 vertices: the last one repeats the first position at a full turn but carries the
// far end of the texture, which closes the seam. A ring of 6 gives 7 vertices.
void GrowBuildRing(STreeGrowth& g, const CBranchNode& node, const SCrossSection& section, float q, int ring,
                   const SGrowRepeat& repeat, float offset, int windGroup) {
  CStripGeometry& c = *g.container;
  // Checked before the first vertex is added, so a ring is never left half written.
  if (c.vertexCount + static_cast<uint32_t>(ring) + 1 > CStripGeometry::kMaxVertices) {
    throw std::runtime_error("branch vertices exceed 65535");
  }
  const STreeVec3 row2 = GrowRow(section.orientation, 1), row3 = GrowRow(section.orientation, 2);
  for (int k = 0; k <= ring; ++k) {
    const float sk = ring > 0 ? static_cast<float>(k) / static_cast<float>(ring) : 0.0f;
    c.AddTexCoord(sk * repeat.s + q * repeat.twist, (q + offset) * repeat.t, -1);
    const float angle = sk * 2.0f * kGrowPi;
    const STreeVec3 radial = row3 * std::sin(angle) + row2 * std::cos(angle);
    // The radial direction a quarter turn further on, so it points around the ring.
    const STreeVec3 binormal = row3 * std::sin(kGrowPi / 2 + angle) + row2 * std::cos(kGrowPi / 2 + angle);
    const STreeVec3 tangent = binormal.Cross(radial);
    // Flares widen the radius in proportion: radius 2 with a contribution of 0.5 gives 3.
    c.AddPosition(section.position + radial * (section.radius * (1.0f + TreeFlareContribution(node, angle, q))));
    c.AddBinormal(binormal);
    c.AddTangent(tangent);
    if (c.hasWind) c.AddWind(section.windWeight, static_cast<uint8_t>(windGroup));
    ++c.vertexCount;
  }
}

// Must run when all rings of the branch are in the container and before its children add theirs.
// It reads neighbouring rings by a fixed stride of ring + 1 from firstVertex, and appends one
// normal or colour per vertex in the same order as the positions.
void GrowComputeNormals(STreeGrowth& g, const CBranchNode& node) {
  CStripGeometry& c = *g.container;
  const int ring = node.ringVertices;
  const int rings = static_cast<int>(node.crossSections.size());
  const size_t base = static_cast<size_t>(node.firstVertex);
  auto at = [&](int r, int i) { return c.GetPosition(base + static_cast<size_t>(r * (ring + 1) + i)); };
  for (int r = 0; r < rings; ++r) {
    for (int i = 0; i <= ring; ++i) {
      STreeVec3 normal;
      if (ring > 0) {
        // The seam vertices 0 and `ring` share a position, so the neighbour search steps over the
        // twin. With a ring of 6 both use vertices 5 and 1 and get the same normal.
        const int previous = i == 0 ? ring - 1 : i - 1;
        const int next = i == ring ? 1 : i + 1;
        const STreeVec3 around = (at(r, std::min(next, ring)) - at(r, previous)).Normalized();
        // At the first and last ring the clamps turn the central difference into a one-sided one.
        const STreeVec3 along = (at(std::min(r + 1, rings - 1), i) - at(std::max(r - 1, 0), i)).Normalized();
        normal = around.Cross(along);
      }
      if (g.lighting->branchMethod == 1) {
        // The ring's own vertex is lit.
        const auto colour = LightVertex(*g.context, *g.lighting, kTreeMaterialBranch, normal, at(r, i));
        c.AddColor(colour[0], colour[1], colour[2]);
      } else {
        c.AddNormal(normal);
      }
    }
  }
}

// Picks a texture entry, drops the leaf if it sits too close to others, then derives dimming,
// normal and colour. A dropped leaf returns early and so uses fewer random draws than a kept one.
void GrowCreateLeaf(STreeGrowth& g, CBranchNode* node, const STreeVec3& position, float rel, const float orientation[9],
                    const STreeVec3& hint, float windWeight, int windGroup) {
  const CLeafSettings& s = *g.leafSettings;
  CTreeRandom& random = g.context->Random();
  int entry = -1;
  bool flagged = false;
  if (!g.flaggedEntries.empty()) {
    const float t = (s.ancestorLevels == 0 && node) ? node->positionOnParent : rel;
    // The probability is drawn only for positions past the threshold, so the threshold also
    // affects how many numbers are consumed.
    flagged = t > s.flaggedThreshold && random.Range(0.0f, 1.0f) <= s.flaggedProbability;
  }
  if (flagged) {
    const uint32_t draw = static_cast<uint32_t>(TreeTruncToInt(random.Range(0.0f, 100000.0f)));
    entry = g.flaggedEntries[draw % g.flaggedEntries.size()];
  } else {
    if (g.plainEntries.empty()) return;
    const uint32_t draw = static_cast<uint32_t>(TreeTruncToInt(random.Range(0.0f, 1000000.0f)));
    entry = g.plainEntries[draw % g.plainEntries.size()];
  }
  // Each texture owns two consecutive entries, 2i and 2i + 1; entry 5 therefore means texture 2.
  const CLeafTexture& texture = s.textures[static_cast<size_t>(entry / 2)];
  if (s.collisionMode == 1 || s.collisionMode == 2) {
    // Half the edge of a cube around the new leaf: size 2 by 1 with scale 0.5 gives 1. Another
    // leaf blocks it only when it is closer than this on all three axes.
    const float half = std::max(texture.size.x, texture.size.y) * s.collisionScale;
    auto inside = [&](const CBillboardLeaf& other) {
      const STreeVec3 d = other.position - position;
      return std::fabs(d.x) < half && std::fabs(d.y) < half && std::fabs(d.z) < half;
    };
    // The full list length is counted up front, even if the loop below stops at an early hit.
    TreeCountLeafTests(g.leafTests, s.collisionMode == 1 ? g.sameBranch.size() : g.leaves->size());
    if (s.collisionMode == 1) {
      for (const CBillboardLeaf* other : g.sameBranch) {
        if (inside(*other)) return;
      }
    } else {
      for (const auto& other : *g.leaves) {
        if (inside(*other)) return;
      }
    }
  }
  if (g.leaves->size() >= kGrowMaxLeaves) throw std::runtime_error("leaves exceed 65535");
  float f = rel;
  const CBranchNode* walk = node;
  // Multiplies in the positions of the ancestors. With ancestorLevels 2, rel 0.5 and a branch at
  // 0.8 on its parent, f is 0.4; with 0 or 1 it stays at rel.
  for (int i = 1; i < s.ancestorLevels && walk; ++i, walk = walk->parent) f *= walk->positionOnParent;
  // Strength 0 means no dimming and 1 uses f directly. For f = 0.4 and strength 0.5 the result is
  // 0.7, stored as 178.
  const float dim = s.dimming ? f + (1.0f - s.dimmingStrength) * (1.0f - f) : 1.0f;
  // At least one group, since the count is the divisor of the modulo below.
  const int groups = std::max(s.rockingGroups, 1);
  const int group = static_cast<int>(static_cast<uint32_t>(TreeTruncToInt(random.Range(0.0f, 10000.0f))) %
                                     static_cast<uint32_t>(groups));
  auto leaf = std::make_unique<CBillboardLeaf>(position, TreeTruncToInt(dim * 255.0f), group, windWeight, windGroup);
  leaf->cardType = static_cast<uint8_t>(entry);
  const STreeVec3 e = GrowRow(orientation, 0).Normalized();
  // Blends from the hint toward the leaf's own direction by the texture's colour variation; a
  // direction of nearly zero length leaves the hint alone.
  STreeVec3 normal = TreeFastSqrt(e.Dot(e)) < 0.0001f ? hint : hint + (e - hint) * texture.colourVariation;
  normal = normal.Normalized();
  if (s.dimming && g.lighting->leafMethod == 0) {
    // Leaves with a low f have their normals tipped downward: strength 1 and f = 0.25 take 1.5 off
    // z before normalizing.
    normal.z -= 2.0f * s.dimmingStrength * (1.0f - f);
    normal = normal.Normalized();
  }
  leaf->normal = normal;
  // A zero or vertical normal has no tangent of its own: (1, 0, 0) stands in.
  STreeVec3 tangent = STreeVec3{0.0f, 0.0f, 1.0f}.Cross(normal);
  tangent = tangent.Length() > 1e-6f ? tangent.Normalized() : STreeVec3{1.0f, 0.0f, 0.0f};
  leaf->tangent = tangent;
  leaf->binormal = tangent.Cross(normal).Normalized();
  // A single draw shifts all three channels alike.
  const float variation = random.Range(-texture.colourVariation, texture.colourVariation);
  leaf->SetColor(texture.colour + STreeVec3{variation, variation, variation}, true);
  // A borrowed pointer: the leaf itself is owned by g.leaves and stays put when that list grows.
  // It is stored before the move empties `leaf`.
  if (s.collisionMode == 1) g.sameBranch.push_back(leaf.get());
  g.leaves->push_back(std::move(leaf));
}
}  // namespace

// Sums the flares that reach this angle and height. For half-width 30 degrees, offset 20, length
// 0.4, q 0.1, exponents 1 and scale 0.5 the share is 1/3 * 0.75 * 0.5 = 0.125.
float TreeFlareContribution(const CBranchNode& node, float angle, float q) {
  float sum = 0.0f;
  for (const SFlare& f : node.flares) {
    float delta = std::fabs(angle - f.angle);
    // Takes the short way round the circle: 350 and 10 degrees are 20 apart, not 340.
    if (delta > kGrowPi) delta = 2.0f * kGrowPi - delta;
    if (delta <= f.halfWidth && f.length - q > 0.0f && f.halfWidth > 0.0f) {
      sum += std::pow(1.0f - delta / f.halfWidth, f.angularExponent) *
             std::pow((f.length - q) / f.length, f.lengthExponent) * f.scale;
    }
  }
  return sum;
}

// Expects section distances in rising order. With sections at 0, 1 and 3, distance 2 gives segment
// 1 and fraction 0.5; a segment of zero length gives fraction 0.
void TreeFindSegment(const CBranchNode& node, float distance, int& segment, float& fraction) {
  const auto& cs = node.crossSections;
  segment = 0;
  for (size_t i = 1; i < cs.size(); ++i) {
    if (cs[i].distance > distance) {
      segment = static_cast<int>(i) - 1;
      break;
    }
  }
  const size_t s = static_cast<size_t>(segment);
  const float span = s + 1 < cs.size() ? cs[s + 1].distance - cs[s].distance : 0.0f;
  fraction = span != 0.0f ? (distance - cs[s].distance) / span : 0.0f;
}

void TreePlaceLeafCluster(STreeGrowth& g, CBranchNode* node, int levelIndex, const STreeVec3& start, float rel,
                          const float parentOrientation[9], const STreeVec3& parentDirection, float windWeight,
                          int windGroup) {
  const CBranchLevel& level = (*g.levels)[static_cast<size_t>(levelIndex)];
  // The stem is one segment of the leaf level's length: spline value 0.3, tree size 10 and 3
  // segments give 1.
  const float stem =
      GrowSpline(g, level, CBranchLevel::kLength, rel) * g.treeSize / static_cast<float>(std::max(level.segments, 1));
  const float roll = g.context->Random().Range(-180.0f, 180.0f);
  float orientation[9];
  GrowRoll(parentOrientation, parentDirection, roll, orientation);
  float turn[9];
  GrowAxisAngle({0.0f, 1.0f, 0.0f}, 60.0f, turn);
  // Tilts the leaf 60 degrees off the rolled parent direction, about the orientation's own second
  // axis.
  GrowMultiply(turn, orientation, orientation);
  const STreeVec3 position = start + GrowRow(orientation, 0) * stem;
  STreeVec3 hint;
  if (node && !node->crossSections.empty()) {
    // The hint points away from the base of an ancestor ancestorLevels up, or of the topmost
    // branch if the chain ends sooner.
    const CBranchNode* from = node;
    for (int i = 0; i < g.leafSettings->ancestorLevels && from->parent; ++i) from = from->parent;
    hint = (position - from->crossSections[0].position).Normalized();
  } else {
    hint = (position - start).Normalized();
  }
  GrowCreateLeaf(g, node, position, rel, orientation, hint, windWeight, windGroup);
}

// `c` is the position on the parent, `x` the wind weight at the joint, `a` the running seed and
// `radiusLimit` the parent's radius there, with 0 for no limit. The branch must be complete before
// its children start, because they interpolate between its sections.
void TreeGrowBranch(STreeGrowth& g, CBranchNode& node, int a, int depth, const STreeVec3& start, float c,
                    const float parentOrientation[9], const STreeVec3& parentDirection, float x, int windGroup,
                    float radiusLimit) {
  const std::vector<CBranchLevel>& levels = *g.levels;
  const CBranchLevel& level = levels[static_cast<size_t>(depth)];
  CFrondEngine& fronds = *g.fronds;
  CTreeRandom& random = g.context->Random();
  node.positionOnParent = c;
  const bool frond = fronds.IsEnabled() && depth >= fronds.GetLevel();
  // Each branch at the wind level opens a new group, which its descendants inherit through the
  // argument.
  if (depth == g.windLevel) windGroup = g.windGroupCounter++;
  if (depth == 0) {
    g.plainEntries.clear();
    g.flaggedEntries.clear();
    for (size_t i = 0; i < g.leafSettings->textures.size(); ++i) {
      auto& list = g.leafSettings->textures[i].flagged ? g.flaggedEntries : g.plainEntries;
      list.push_back(static_cast<int>(2 * i));
      list.push_back(static_cast<int>(2 * i + 1));
    }
  }
  if (!frond) {
    node.firstVertex = static_cast<int>(g.container->vertexCount);
    GrowAddFlares(g, node, level);
  }
  const float S = g.treeSize;
  const float length = GrowSpline(g, level, CBranchLevel::kLength, c) * S;
  const float roll = random.Range(-180.0f, 180.0f);
  const float startAngle = GrowSpline(g, level, CBranchLevel::kStartAngle, c);
  const float gravityStrength = GrowSpline(g, level, CBranchLevel::kGravityStrength, c);
  float radius = GrowSpline(g, level, CBranchLevel::kRadius, c) * S;
  const float flexScale = GrowSpline(g, level, CBranchLevel::kFlexibilityScale, c);
  const float textureOffset = level.randomTextureOffset ? roll + 0.5f + c : 0.0f;
  SGrowRepeat repeat;
  // A relative repeat scales with the circumference: 0.5 at radius 1 gives about 3.14.
  repeat.s = level.sRepeatAbsolute ? level.sRepeat : level.sRepeat * 2.0f * kGrowPi * radius;
  repeat.t = level.tRepeatAbsolute ? level.tRepeat : (S != 0.0f ? level.tRepeat * length / S : 0.0f);
  // The seed rises by 3 from one sibling branch to the next, which flips its parity, so neighbours
  // twist in opposite directions.
  repeat.twist = (a + static_cast<int>(node.children.size())) % 2 != 0 ? -level.textureTwist : level.textureTwist;
  float startRadius = GrowSpline(g, level, CBranchLevel::kRadiusProfile, 0.0f) * radius;
  // Holds the base to 85 percent of the parent's radius at the joint. With a limit of 2, a base of
  // 1.9 becomes 1.7, and the radius profile then scales that value.
  if (radiusLimit > 0.0f && 0.85f * radiusLimit < startRadius) radius = startRadius = 0.85f * radiusLimit;
  // Past 65535 segments the vertex or frond-point limit stops the growth anyway.
  const int n = level.segments < 1 ? 0 : std::min(level.segments, 65535) + 1;
  if (n < 2) return;
  if (!frond && (level.crossSectionVertices < 0 || level.crossSectionVertices >= 65535)) {
    throw std::runtime_error("branch vertices exceed 65535");
  }
  const int ring = frond ? 0 : level.crossSectionVertices;
  node.ringVertices = static_cast<uint16_t>(ring);
  // Only a starting capacity; the cap keeps a huge segment count from claiming memory before the
  // limits can stop it.
  node.crossSections.reserve(static_cast<size_t>(std::min(n, 4096)));
  // Above the wind level the weight is 1, at that level it drops with flexibility along the
  // branch, and below it starts from the weight at the joint.
  auto windAt = [&](float flexibility, float p) {
    if (depth > g.windLevel) return g.windSwitch ? x - x * flexibility : x;
    if (depth == g.windLevel) return 1.0f - flexibility * p;
    return 1.0f;
  };
  auto emit = [&](const SCrossSection& section, float q) {
    if (frond) {
      fronds.AddFrondPoint(section.position, section.orientation, section.windWeight, static_cast<uint8_t>(windGroup));
    } else {
      GrowBuildRing(g, node, section, q, ring, repeat, textureOffset, windGroup);
    }
  };
  // The first cross-section.
  SCrossSection first;
  first.position = start;
  GrowRoll(parentOrientation, parentDirection, roll, first.orientation);
  // Drawn into named variables because C++ does not fix the order in which arguments are
  // evaluated. The same holds for b1 and b2 below.
  const float bend1 = GrowBendDraw(g, level, 0.0f);
  const float bend2 = GrowBendDraw(g, level, 0.0f);
  GrowBend(startAngle + bend2, bend1, first.orientation);
  first.radius = GrowSpline(g, level, CBranchLevel::kRadiusProfile, 0.0f) * radius;
  GrowGravity(first.orientation, GrowSpline(g, level, CBranchLevel::kGravityProfile, 0.0f), gravityStrength);
  first.direction = GrowRow(first.orientation, 0);
  if (depth > g.windLevel) {
    first.windWeight = g.windSwitch ? x * (1.0f - GrowSpline(g, level, CBranchLevel::kFlexibility, 0.0f) * flexScale) : x;
  } else {
    first.windWeight = 1.0f;
  }
  // Has to come before the first emit, which already adds a point.
  if (frond) fronds.NewFrond();
  node.crossSections.push_back(first);
  emit(first, 0.0f);
  float distance = 0.0f;
  for (int i = 1; i < n; ++i) {
    const float u = static_cast<float>(i) / static_cast<float>(n - 1);
    // Spaces the sections: with exponent 2 the halfway section sits at a quarter of the length, so
    // sections crowd near the base. Splines are read at p, while texture and flares use the even
    // u.
    const float p = std::pow(u, level.segmentExponent);
    // This reference can dangle once the vector grows, so it must not be used after the push_back
    // below.
    const SCrossSection& previous = node.crossSections.back();
    SCrossSection section;
    const float segmentLength = p * length - distance;
    section.radius = GrowSpline(g, level, CBranchLevel::kRadiusProfile, p) * radius;
    const float flexibility = GrowSpline(g, level, CBranchLevel::kFlexibility, p) * flexScale;
    std::copy(previous.orientation, previous.orientation + 9, section.orientation);
    GrowGravity(section.orientation, GrowSpline(g, level, CBranchLevel::kGravityProfile, p), gravityStrength);
    const float b1 = GrowBendDraw(g, level, p);
    const float b2 = GrowBendDraw(g, level, p);
    GrowBend(b2, b1, section.orientation);
    section.direction = GrowRow(section.orientation, 0);
    // Steps along the previous section's direction; this section's own bend shows only in the next
    // step.
    section.position = previous.position + previous.direction * segmentLength;
    distance += segmentLength;
    section.distance = distance;
    section.windWeight = windAt(flexibility, p);
    node.crossSections.push_back(section);
    emit(node.crossSections.back(), u);
  }
  node.crossSectionCount = static_cast<int>(node.crossSections.size());
  if (frond) {
    fronds.FinishFrond(startRadius);
  } else {
    GrowComputeNormals(g, node);
  }
  float weight = 0.0f;
  for (size_t i = 0; i + 1 < node.crossSections.size(); ++i) {
    const STreeVec3 d = node.crossSections[i + 1].position - node.crossSections[i].position;
    // Sum of both end radii times segment length: radii 1 and 0.5 over a length of 4 add 6.
    weight += (node.crossSections[i].radius + node.crossSections[i + 1].radius) * TreeFastSqrt(d.Dot(d));
  }
  node.weight = weight;
  // Children.
  if (static_cast<size_t>(depth) + 1 >= levels.size()) return;
  // Truncated toward zero: frequency 3, tree size 10 and length 5 give 1.5, so one child.
  const int count = S != 0.0f ? TreeTruncToInt(level.childFrequency / S * length) : 0;
  const bool leavesNext = static_cast<size_t>(depth) + 1 >= levels.size() - 1;
  if (leavesNext && !g.generateLeaves) return;
  const float cs = level.childStart, ce = level.childEnd;
  for (int k = 0; k < count; ++k) {
    if (++g.attempts > kGrowMaxAttempts) throw std::runtime_error("tree too large");
    if (!leavesNext) {
      a += 3;
      // Reseeding per child branch keeps its shape independent of how many numbers its earlier
      // siblings used. Leaves go on with the running sequence.
      random.Seed(a);
    }
    // The first child branch goes near the end of the allowed stretch: from 0.3 to 1.0 that is
    // 0.895 to 0.965.
    const float u = (k == 0 && !leavesNext) ? random.Range(cs + 0.85f * (ce - cs), cs + 0.95f * (ce - cs))
                                            : random.Range(cs, ce);
    int segment = 0;
    float fraction = 0.0f;
    TreeFindSegment(node, u * length, segment, fraction);
    const SCrossSection& s0 = node.crossSections[static_cast<size_t>(segment)];
    const SCrossSection& s1 = node.crossSections[std::min(static_cast<size_t>(segment) + 1, node.crossSections.size() - 1)];
    const float childWind = (depth == g.windLevel || g.windSwitch)
                                ? s0.windWeight + (s1.windWeight - s0.windWeight) * fraction
                                : x;
    if (!leavesNext) {
      // Seeded again so that the draw for the position does not shift the sequence the child
      // starts with.
      random.Seed(a);
      random.Range(0.0f, 100.0f);  // advances the generator only
    }
    const STreeVec3 childStart = s0.position + (s1.position - s0.position) * fraction;
    // Rescales to the allowed stretch: u = 0.65 between 0.3 and 1.0 gives 0.5. An empty stretch
    // counts as its end, which also avoids dividing by zero.
    const float rel = ce == cs ? 1.0f : (u - cs) / (ce - cs);
    if (leavesNext) {
      TreePlaceLeafCluster(g, &node, depth + 1, childStart, rel, s0.orientation, s0.direction, childWind, windGroup);
    } else {
      const float limit = s0.radius + (s1.radius - s0.radius) * fraction;
      auto child = std::make_unique<CBranchNode>();
      // Set before the recursion, since leaf placement walks up the parents while the child is
      // still growing.
      child->parent = &node;
      TreeGrowBranch(g, *child, a, depth + 1, childStart, rel, s0.orientation, s0.direction, childWind, windGroup, limit);
      // A frond child is not kept as a node: its points are already in the frond engine, and the
      // node is destroyed at the end of this pass.
      if (!(fronds.IsEnabled() && depth + 1 >= fronds.GetLevel())) {
        node.children.push_back({segment, fraction, std::move(child)});
      }
    }
  }
  // The next branch must test its leaves only against its own, so the list is emptied here.
  if (leavesNext) g.sameBranch.clear();
}
