/*
 * Turns recorded frond points into strip geometry for several levels of detail. During growth,
 * points go to the last frond in the list, which is then closed by working out its length,
 * texture, width and weight. Compute later orders the fronds, gives each level a list cut off by
 * weight, builds vertices for level 0 alone and adds index strips for the levels over those shared
 * vertices. The geometry's vertexCount doubles as the write cursor, so code that moves it back to
 * rewrite texture coordinates must restore it. Random draws come from the context's generator, so
 * their number and order affect the result.
 */
#include "pln/TreeRT/FrondEngine.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "pln/TreeRT/StripGeometry.h"
#include "pln/TreeRT/TreeFile.h"
#include "pln/TreeRT/TreeLighting.h"
#include "pln/TreeRT/TreeRTContext.h"

namespace {
constexpr int kFrondMaxLods = 255;

float FrondDistance(const STreeVec3& a, const STreeVec3& b) {
  const STreeVec3 d = b - a;
  return TreeFastSqrt(d.Dot(d));
}

STreeVec3 FrondRow(const float frame[9], int row) { return {frame[3 * row], frame[3 * row + 1], frame[3 * row + 2]}; }

// Row vector times the 3 x 3 frame.
STreeVec3 FrondTimesFrame(const STreeVec3& v, const float f[9]) {
  // Profile points have x = 0, which drops the frame's first row, so they land in the plane of
  // rows 1 and 2.
  return {v.x * f[0] + v.y * f[3] + v.z * f[6], v.x * f[1] + v.y * f[4] + v.z * f[7],
          v.x * f[2] + v.y * f[5] + v.z * f[8]};
}
}  // namespace

// Rows 1 and 2 turn within their own plane while row 0 stays put. At 90 degrees row 1 becomes the
// old row 2, and row 2 becomes the old row 1 negated.
void TreeRotateFrame(float frame[9], float degrees) {
  const float a = degrees * kTreeDegToRad;
  const float c = std::cos(a), s = std::sin(a);
  for (int col = 0; col < 3; ++col) {
    // Both old values are read before either is written, since each new row needs both.
    const float second = frame[3 + col], third = frame[6 + col];
    frame[3 + col] = c * second + s * third;
    frame[6 + col] = -s * second + c * third;
  }
}

CFrondEngine::CFrondEngine(CTreeRTContext& context)
    : m_context(&context), profile(CBezierSpline::CreateFromText(context.SplineCache(), kDefaultProfile)) {}

// Appends to the last frond, opening one if the list is empty. The point count runs over all
// fronds and is not lowered when FinishFrond drops one.
void CFrondEngine::AddFrondPoint(const STreeVec3& position, const float frame[9], float windWeight, uint8_t windMatrix) {
  if (fronds.empty()) NewFrond();
  // Every point becomes at least one vertex: growth past the index range stops here.
  if (++m_pointCount > CStripGeometry::kMaxVertices) throw std::runtime_error("frond vertices exceed 65535");
  SFrondPoint p;
  p.position = position;
  std::copy(frame, frame + 9, p.frame);
  p.windWeight = windWeight;
  p.windMatrix = windMatrix;
  fronds.back().points.push_back(p);
}

// Closes the last frond in the list. Call it once per frond: the length is added to rather than
// set, and after a frond is dropped here the one before it is last again.
void CFrondEngine::FinishFrond(float size) {
  if (fronds.empty()) return;
  SFrond& f = fronds.back();
  for (size_t i = 1; i < f.points.size(); ++i) f.length += FrondDistance(f.points[i - 1].position, f.points[i].position);
  CTreeRandom& random = m_context->Random();
  random.EnsureSeeded();
  if (!textures.empty()) {
    // The draw is folded onto the texture list by remainder: 7 with three textures gives index 1.
    const uint32_t draw = static_cast<uint32_t>(TreeTruncToInt(random.Range(0.0f, 100000.0f)));
    f.textureIndex = static_cast<uint8_t>(draw % textures.size());
    const CFrondTexture& t = textures[f.textureIndex];
    // A frond of length 10 with sizeFactor 0.4 and sizeScale 1 gets a half width of 2, so it is 4
    // wide.
    f.halfWidth = t.sizeFactor * f.length * 0.5f * t.sizeScale;
    f.angle = random.Range(t.minAngle, t.maxAngle);
    // The count includes this frond, so the first, third and fifth have their drawn angle negated
    // and those between keep it.
    if (fronds.size() % 2 == 1) f.angle = -f.angle;
  } else {
    f.textureIndex = 0;
    f.halfWidth = f.length * 0.5f;
    f.angle = 0.0f;
  }
  f.weight = size * f.length;
  // A frond needs two points to have a direction.
  if (f.points.size() < 2) fronds.pop_back();
}

// Reorders the fronds and fills each level with copies. Those close to the greatest weight go
// first and the rest follow by falling priority, so a level can simply take the front of the list.
void CFrondEngine::SelectFronds() {
  float total = 0.0f, maxWeight = 0.0f;
  for (const SFrond& f : fronds) {
    total += f.weight;
    maxWeight = std::max(maxWeight, f.weight);
  }
  CTreeRandom& random = m_context->Random();
  random.EnsureSeeded();
  std::vector<SFrond> large, rest;
  for (SFrond& f : fronds) {
    // With a margin of 0.05 and a greatest weight of 20, fronds above 19 count as large. The test
    // is strict, so a margin of 0 leaves none of them large.
    if (f.weight > (1.0f - largeFrondMargin) * maxWeight) {
      large.push_back(std::move(f));
    } else {
      const float h = random.Range(0.0f, priorityVariance);
      f.priority = (1.0f - h) * f.weight + h * maxWeight * maxWeight;
      rest.push_back(std::move(f));
    }
  }
  auto byPriority = [](const SFrond& a, const SFrond& b) { return a.priority > b.priority; };
  // A stable sort keeps fronds of equal priority in the order they were recorded, so the same
  // draws give the same list.
  std::stable_sort(rest.begin(), rest.end(), byPriority);
  std::stable_sort(large.begin(), large.end(), byPriority);
  fronds.clear();
  // Large fronds are given no priority in this method. They are appended back to front, so among
  // equal priorities the last recorded comes first.
  for (auto it = large.rbegin(); it != large.rend(); ++it) fronds.push_back(std::move(*it));
  for (SFrond& f : rest) fronds.push_back(std::move(f));
  lodFronds.assign(static_cast<size_t>(lodCount), {});
  for (int l = 0; l < lodCount; ++l) {
    // The fractions run evenly from first to last: 1 and 0 over four levels give 1, 0.67, 0.33 and
    // 0. A single level is handled apart because lodCount - 1 would divide by zero.
    const float fraction = lodCount == 1 ? firstLodFraction
                                         : firstLodFraction + static_cast<float>(l) / static_cast<float>(lodCount - 1) *
                                                                  (lastLodFraction - firstLodFraction);
    const float budget = fraction * total;
    // A budget of zero leaves the level empty. Written as a negation, the test also catches NaN.
    if (!(budget > 0.0f)) continue;
    float sum = 0.0f;
    for (const SFrond& f : fronds) {
      // The sum is tested before the frond is added, so the one that crosses the budget is still
      // kept. Weights 5, 3 and 2 with a budget of 5 keep the first two, for a sum of 8.
      if (!(sum <= budget)) break;
      lodFronds[static_cast<size_t>(l)].push_back(f);
      sum += f.weight;
    }
  }
}

// The settings and the vertex total are checked before ResetLods, so a throw from these checks
// leaves the geometry as it was.
void CFrondEngine::Compute(CStripGeometry& geometry, const CLightingSettings& lighting) {
  if (type != 0 && type != 1) throw TreeFileError("default reached in CFrondEngine::Compute()");
  if (lodCount < 1 || lodCount > kFrondMaxLods) throw std::runtime_error("frond lod count out of range");
  SelectFronds();
  const std::vector<SFrond>& level0 = lodFronds[0];
  uint64_t vertices = 0;
  // Blades take two vertices per point and blade. A profile takes 2 * profileSegments - 1 per
  // point, so 4 segments give 7.
  for (const SFrond& f : level0) {
    if (type == 0) {
      vertices += 2ull * f.points.size() * static_cast<uint64_t>(std::max(bladeCount, 0));
    } else {
      if (profileSegments < 2) throw std::runtime_error("frond profile segments below 2");
      vertices += f.points.size() * (2ull * static_cast<uint64_t>(profileSegments) - 1);
    }
  }
  if (vertices > CStripGeometry::kMaxVertices) throw std::runtime_error("frond vertices exceed 65535");
  geometry.ResetLods(static_cast<uint16_t>(lodCount));
  for (SFrond& f : lodFronds[0]) {
    if (type == 0) {
      BuildBlades(f, geometry, lighting);
    } else {
      BuildExtrusion(f, geometry, lighting);
    }
  }
  for (int l = 0; l < lodCount; ++l) {
    geometry.BeginLod(static_cast<uint16_t>(l));
    std::vector<SFrond>& list = lodFronds[static_cast<size_t>(l)];
    // Later levels are prefixes of level 0; one that kept more has no geometry for the rest.
    const size_t count = std::min(list.size(), lodFronds[0].size());
    for (size_t k = 0; k < count; ++k) {
      // The lists were copied before any vertices existed, so each later copy takes its vertex
      // range from the same frond in level 0.
      list[k].firstVertex = lodFronds[0][k].firstVertex;
      list[k].sectionVertices = lodFronds[0][k].sectionVertices;
      if (type == 0) {
        AddBladeStrips(list[k], geometry, static_cast<uint16_t>(l));
      } else {
        AddExtrusionStrip(list[k], geometry, static_cast<uint16_t>(l));
      }
    }
  }
}

// Writes two vertices per point, first on the positive side and then on the negative, blade after
// blade. AddBladeStrips relies on this layout.
void CFrondEngine::BuildBlades(SFrond& frond, CStripGeometry& g, const CLightingSettings& lighting) {
  const size_t n = frond.points.size();
  const float w = frond.halfWidth;
  frond.firstVertex = g.vertexCount;
  frond.sectionVertices = 2;
  if (bladeCount < 1 || n < 2) return;
  // A blade reaches to both sides of the centre line, so half a turn is enough: two blades stand
  // 90 degrees apart, three stand 60.
  const float step = 180.0f / static_cast<float>(bladeCount);
  for (int b = 0; b < bladeCount; ++b) {
    const uint32_t bladeStart = g.vertexCount;
    std::vector<STreeVec3> side(n);
    for (size_t k = 0; k < n; ++k) {
      float frame[9];
      // The last point starts no segment, so it borrows the frame of the point before it.
      const SFrondPoint& source = frond.points[k + 1 < n ? k : n - 2];
      std::copy(source.frame, source.frame + 9, frame);
      TreeRotateFrame(frame, static_cast<float>(b) * step + frond.angle);
      side[k] = FrondRow(frame, 1);
    }
    for (size_t k = 0; k < n; ++k) {
      const SFrondPoint& point = frond.points[k];
      // The direction runs from the first point to this one, not between neighbours. Point 0 looks
      // to point 1, since its own difference would be zero.
      const STreeVec3 d = (frond.points[k == 0 ? 1 : k].position - frond.points[0].position).Normalized();
      // Inner points average the side vectors of the segments that meet there, which smooths the
      // bend. The ends have only one segment to use.
      STreeVec3 s = k == 0 ? side[0] : k + 1 < n ? (side[k - 1] + side[k]) * 0.5f : side[n - 2];
      const float v = static_cast<float>(k) / static_cast<float>(n - 1);
      for (int sign : {1, -1}) {
        const STreeVec3 p = point.position + s * (w * static_cast<float>(sign));
        g.AddPosition(p);
        g.AddTexCoord(sign > 0 ? 1.0f : 0.0f, v, frond.textureIndex);
        if (lighting.frondMethod == 1) {
          const auto c = LightVertex(*m_context, lighting, kTreeMaterialFrond, d, p);
          g.AddColor(c[0], c[1], c[2]);
        } else {
          g.AddNormal(d);
          g.AddBinormal(side[k]);
          const STreeVec3 cross = side[k].Cross(d);
          // When the side vector and d nearly line up, their cross product is too short to give a
          // dependable direction, so d stands in.
          g.AddTangent(TreeFastSqrt(cross.Dot(cross)) < 0.1f ? d : cross.Normalized());
        }
        if (g.hasWind) g.AddWind(point.windWeight, point.windMatrix);
        ++g.vertexCount;
      }
    }
    // v along each long edge by its length, measured on the first blade.
    for (int edge = 0; edge < 2; ++edge) {
      std::vector<float> along(n, 0.0f);
      for (size_t k = 1; k < n; ++k) {
        along[k] = along[k - 1] + FrondDistance(g.GetPosition(frond.firstVertex + 2 * (k - 1) + edge),
                                                g.GetPosition(frond.firstVertex + 2 * k + edge));
      }
      const uint32_t end = g.vertexCount;
      // The ends keep the v of 0 and 1 from the first pass and only points between them are
      // rewritten. With points at lengths 0, 2 and 10, the middle one moves from 0.5 to about 0.2.
      for (size_t k = 1; k + 1 < n; ++k) {
        g.vertexCount = bladeStart + static_cast<uint32_t>(2 * k + edge);
        const float v = along[n - 1] > 0.0f ? 0.999f * along[k] / along[n - 1] : 0.0f;
        g.AddTexCoord(edge == 0 ? 1.0f : 0.0f, v, frond.textureIndex);
      }
      g.vertexCount = end;
    }
  }
}

// Sweeps the profile along the points, row by row: column j of point k is vertex firstVertex + k *
// m + j. It needs at least 2 profile segments, which Compute checks, because ps - 1 is a divisor.
void CFrondEngine::BuildExtrusion(SFrond& frond, CStripGeometry& g, const CLightingSettings& lighting) {
  const size_t n = frond.points.size();
  const float w = frond.halfWidth;
  const int ps = profileSegments;
  CTreeRandom& random = m_context->Random();
  std::vector<STreeVec3> shape;
  const float base = profile.Evaluate(0.0f, random);
  for (int i = 0; i < ps; ++i) {
    // b falls from 1 at the outer edge to 0 at the centre, and taking off the base puts the centre
    // at height 0. Four segments give y = -w, -0.67w, -0.33w and 0.
    const float b = 1.0f - static_cast<float>(i) / static_cast<float>(ps - 1);
    shape.push_back({0.0f, -w * b, w * profile.Evaluate(b, random) - w * base});
  }
  // The mirrored half starts at ps - 2 so that the centre point is not doubled.
  for (int i = ps - 2; i >= 0; --i) {
    STreeVec3 p = shape[static_cast<size_t>(i)];
    p.y = -p.y;
    shape.push_back(p);
  }
  const size_t m = shape.size();
  std::vector<float> segmentAngle(m - 1);
  // With a positive half width y rises at each step, so these angles stay within 90 degrees of
  // zero and can be averaged below without wrapping.
  for (size_t i = 0; i + 1 < m; ++i) segmentAngle[i] = std::atan2(shape[i + 1].z - shape[i].z, shape[i + 1].y - shape[i].y);
  std::vector<STreeVec3> profileNormal(m);
  const float halfPi = 1.5707964f;
  for (size_t i = 0; i < m; ++i) {
    float a;
    // The two halves mirror each other, so the normal at the centre points straight up the
    // profile.
    if (i == static_cast<size_t>(ps - 1)) {
      a = halfPi;
    } else if (i == 0) {
      a = segmentAngle[0] + halfPi;
    } else if (i == m - 1) {
      a = segmentAngle[m - 2] + halfPi;
    } else {
      a = (segmentAngle[i - 1] + segmentAngle[i]) * 0.5f + halfPi;
    }
    profileNormal[i] = {0.0f, std::cos(a), std::sin(a)};
  }
  frond.sectionVertices = static_cast<uint32_t>(m);
  frond.firstVertex = g.vertexCount;
  for (size_t k = 0; k < n; ++k) {
    const SFrondPoint& point = frond.points[k];
    float here[9], before[9];
    std::copy(point.frame, point.frame + 9, here);
    // Averaging with the previous point's frame softens turns between rows. Point 0 has no
    // previous one and uses its own frame twice.
    const SFrondPoint& previous = frond.points[k == 0 ? 0 : k - 1];
    std::copy(previous.frame, previous.frame + 9, before);
    TreeRotateFrame(here, frond.angle);
    TreeRotateFrame(before, frond.angle);
    const float v = n > 1 ? static_cast<float>(k) / static_cast<float>(n - 1) : 0.0f;
    for (size_t j = 0; j < m; ++j) {
      const STreeVec3 offset = (FrondTimesFrame(shape[j], here) + FrondTimesFrame(shape[j], before)) * 0.5f;
      const STreeVec3 p = point.position + offset;
      const STreeVec3 normal =
          ((FrondTimesFrame(profileNormal[j], here) + FrondTimesFrame(profileNormal[j], before)) * 0.5f).Normalized();
      const STreeVec3 binormal = offset.Normalized();
      g.AddPosition(p);
      g.AddTexCoord(static_cast<float>(j) / static_cast<float>(m - 1), v, frond.textureIndex);
      if (lighting.frondMethod == 1) {
        const auto c = LightVertex(*m_context, lighting, kTreeMaterialFrond, normal, p);
        g.AddColor(c[0], c[1], c[2]);
      } else {
        g.AddNormal(normal);
        g.AddBinormal(binormal);
        g.AddTangent(normal.Cross(binormal).Normalized());
      }
      if (g.hasWind) g.AddWind(point.windWeight, point.windMatrix);
      ++g.vertexCount;
    }
  }
  const uint32_t end = g.vertexCount;
  for (size_t j = 0; j < m; ++j) {
    std::vector<float> along(n, 0.0f);
    for (size_t k = 1; k < n; ++k) {
      along[k] = along[k - 1] + FrondDistance(g.GetPosition(frond.firstVertex + (k - 1) * m + j),
                                              g.GetPosition(frond.firstVertex + k * m + j));
    }
    // Once positions are known, v is spaced by length along each column. Row 0 keeps 0, the last
    // row gets 0.999, and a column without length gets 0 throughout.
    for (size_t k = 1; k < n; ++k) {
      g.vertexCount = frond.firstVertex + static_cast<uint32_t>(k * m + j);
      const float v = along[n - 1] > 0.0f ? 0.999f * along[k] / along[n - 1] : 0.0f;
      g.AddTexCoord(static_cast<float>(j) / static_cast<float>(m - 1), v, frond.textureIndex);
    }
  }
  g.vertexCount = end;
}

// Vertices alternate between the two edges, so consecutive indices already form a strip. With
// firstVertex 100 and 5 points, blade 1 uses 110 to 119. Blades are not thinned by level; levels
// differ only in the fronds they hold.
void CFrondEngine::AddBladeStrips(const SFrond& frond, CStripGeometry& g, uint16_t lod) {
  const size_t n = frond.points.size();
  for (int b = 0; b < bladeCount; ++b) {
    const size_t length = 2 * n;
    auto strip = std::make_unique<uint16_t[]>(length);
    for (size_t i = 0; i < length; ++i) strip[i] = static_cast<uint16_t>(frond.firstVertex + b * length + i);
    g.AddStrip(lod, std::move(strip), static_cast<uint16_t>(length));
    ++g.stripCount;
  }
}

// Picks rows and columns out of the full vertex grid and joins them into one strip. The detail d
// falls from 1 at level 0 to 0 at the last level.
void CFrondEngine::AddExtrusionStrip(const SFrond& frond, CStripGeometry& g, uint16_t lod) {
  const int n = static_cast<int>(frond.points.size());
  const int m = static_cast<int>(frond.sectionVertices);
  const float d = lodCount == 1 ? 1.0f : 1.0f - static_cast<float>(lod) / static_cast<float>(lodCount - 1);
  // With 9 points and minLengthSegments 2, h runs from 9 down to 3, which makes 8 steps at full
  // detail and 2 at the lowest.
  const int h = TreeTruncToInt(static_cast<float>(minLengthSegments + 1) +
                               d * static_cast<float>(n - (minLengthSegments + 1)));
  // Settings that leave no step or fewer than two columns are brought into range.
  const int c = std::clamp(h - 1, 1, std::max(n - 1, 1));
  const float o = static_cast<float>(n) / static_cast<float>(c);
  const int q = std::clamp(TreeTruncToInt(static_cast<float>(2 * minProfileSegments + 1) +
                                          d * static_cast<float>(m - (2 * minProfileSegments + 1))),
                           2, std::max(m, 2));
  // Seven columns cut to q = 3 give a step of 3.5 and pick columns 0, 3 and 6, so both edges and
  // the centre remain.
  const float gStep = static_cast<float>(m) / static_cast<float>(q - 1);
  std::vector<uint16_t> indices;
  indices.reserve(static_cast<size_t>(c) * (2 * static_cast<size_t>(q) + 1));
  for (int j = 0; j < c; ++j) {
    const int r0 = std::min(TreeTruncToInt(static_cast<float>(j) * o), n - 1);
    int r1 = TreeTruncToInt(static_cast<float>(j + 1) * o);
    // The last step is forced onto the final row, so the frond keeps its full length at lower
    // detail.
    if (j == c - 1 || r1 > n - 1) r1 = n - 1;
    for (int step = 0; step < q; ++step) {
      // Rows are walked in alternate directions, so each starts at the column where the one before
      // ended.
      const int k = j % 2 == 0 ? step : q - 1 - step;
      const int x = k == q - 1 ? m - 1 : std::min(TreeTruncToInt(static_cast<float>(k) * gStep), m - 1);
      indices.push_back(static_cast<uint16_t>(frond.firstVertex + static_cast<uint32_t>(x + m * r0)));
      indices.push_back(static_cast<uint16_t>(frond.firstVertex + static_cast<uint32_t>(x + m * r1)));
    }
    // The repeated index joins two rows through triangles without area. It also makes a row take
    // 2q + 1 indices, an odd number, so the strip's winding flips together with the walking
    // direction and the faces keep their side.
    if (j + 1 < c) indices.push_back(indices.back());
  }
  if (indices.size() > 65535) throw std::runtime_error("frond strip exceeds 65535 indices");
  auto strip = std::make_unique<uint16_t[]>(indices.size());
  std::copy(indices.begin(), indices.end(), strip.get());
  g.AddStrip(lod, std::move(strip), static_cast<uint16_t>(indices.size()));
  ++g.stripCount;
}

void CFrondEngine::RemapTexCoords(CStripGeometry& g, uint8_t textureIndex, const float rect[8], bool invert) {
  float r[8];
  std::copy(rect, rect + 8, r);
  // The signs of the v entries change in a local copy, so the caller's rectangle stays as it was.
  if (invert) {
    for (int k = 1; k < 8; k += 2) r[k] = -r[k];
  }
  const size_t count = g.StoredVertexCount();
  // The cursor visits each stored vertex and ends at the stored count.
  for (g.vertexCount = 0; g.vertexCount < count; ++g.vertexCount) g.RemapTexCoord(textureIndex, r);
}

