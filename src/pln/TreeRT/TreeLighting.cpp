/*
 * Works out colours from the context's enabled lights, and shadow texture coordinates for strip
 * geometry. Both lighting paths add attenuated diffuse and ambient terms per channel and clamp the
 * sum. The leaf path writes into the leaves themselves, so it has to run before the cards are
 * built from them. The shadow path measures against a centre and radius of the finished geometry,
 * so it comes after any transform.
 */
#include "pln/TreeRT/TreeLighting.h"

#include <algorithm>
#include <cmath>

#include "pln/TreeRT/StripGeometry.h"
#include "pln/TreeRT/TreeRTContext.h"

namespace {
const std::array<float, 13>& LightingMaterial(const CLightingSettings& l, int kind) {
  return kind == kTreeMaterialBranch ? l.branchMaterial : kind == kTreeMaterialLeaf ? l.leafMaterial : l.frondMaterial;
}

// values[12] tells two light forms apart: zero makes values[0..2] a direction used as it stands,
// nonzero makes them a position seen from p.
STreeVec3 LightingDirection(const STreeKitLight& light, const STreeVec3& p) {
  const STreeVec3 at{light.values[0], light.values[1], light.values[2]};
  return (light.values[12] != 0.0f ? at - p : at).Normalized();
}

float LightingAttenuation(const STreeKitLight& light, const STreeVec3& p, bool zeroGivesOne) {
  if (light.values[12] == 0.0f) return 1.0f;
  const STreeVec3 d = STreeVec3{light.values[0], light.values[1], light.values[2]} - p;
  const float distance = TreeFastSqrt(d.Dot(d));
  // Constant, linear and quadratic terms in nested form: 1, 0.5 and 0 at distance 2 give 1 + 2 *
  // 0.5 = 2, so the light counts half.
  const float denominator = light.values[13] + distance * (light.values[14] + distance * light.values[15]);
  if (zeroGivesOne && denominator == 0.0f) return 1.0f;
  return 1.0f / denominator;
}
}  // namespace

std::array<float, 4> LightVertex(const CTreeRTContext& context, const CLightingSettings& lighting, int kind,
                                 const STreeVec3& n, const STreeVec3& p) {
  const auto& m = LightingMaterial(lighting, kind);
  float rgb[3] = {0, 0, 0};
  for (const STreeKitLight& light : context.Lights()) {
    if (!light.enabled) continue;
    const float a = LightingAttenuation(light, p, false);
    const float c = std::max(0.0f, LightingDirection(light, p).Dot(n));
    // The m[9 + i] term stands outside the attenuation and is added once per enabled light; with
    // no enabled light the result is black.
    for (int i = 0; i < 3; ++i) rgb[i] += a * (c * light.values[3 + i] * m[i] + light.values[6 + i] * m[3 + i]) + m[9 + i];
  }
  return {std::clamp(rgb[0], 0.0f, 1.0f), std::clamp(rgb[1], 0.0f, 1.0f), std::clamp(rgb[2], 0.0f, 1.0f), 1.0f};
}

void LightLeaves(const CTreeRTContext& context, const CLightingSettings& lighting, const STreeVec3& centre,
                 std::vector<CLeafList>& levels) {
  if (lighting.leafMethod != 1 || lighting.leafOptions == 0) return;
  const float adjust = lighting.leafAdjustment;
  const auto& m = lighting.leafMaterial;
  for (CLeafList& list : levels) {
    for (auto& leaf : list) {
      const STreeVec3 colour = leaf->GetColor();
      float rgb[3] = {0, 0, 0};
      // Starting at the lowest finite float lets the first enabled light win even when it is
      // behind the leaf.
      float best = -3.4028235e38f;
      STreeVec3 brightest;
      for (const STreeKitLight& light : context.Lights()) {
        if (!light.enabled) continue;
        const float f = LightingDirection(light, leaf->position).Dot(leaf->normal);
        if (f >= best) {
          best = f;
          brightest = {light.values[0], light.values[1], light.values[2]};
        }
        // adjust is the floor of the shading: with 0.3, a dot product of 0.5 gives 0.3 + 0.5 * 0.7
        // = 0.65, and a light behind the leaf gives 0.3.
        const float shade = adjust + std::max(f, 0.0f) * (1.0f - adjust);
        if (lighting.leafOptions & 1) {
          const float a = LightingAttenuation(light, leaf->position, true);
          const float c[3] = {colour.x, colour.y, colour.z};
          for (int i = 0; i < 3; ++i) {
            rgb[i] += a * (shade * c[i] * light.values[3 + i] + light.values[6 + i] * m[3 + i]) + m[9 + i];
          }
        }
      }
      if (lighting.leafOptions & 1) {
        leaf->SetColor({std::clamp(rgb[0], 0.0f, 1.0f), std::clamp(rgb[1], 0.0f, 1.0f), std::clamp(rgb[2], 0.0f, 1.0f)},
                       false);
      }
      if (lighting.leafOptions & 2) leaf->ApplyLight(centre, brightest, adjust);
    }
  }
}

void CShadowProjection::Apply(CStripGeometry& geometry, const STreeVec3& c, float r, const float* rect) const {
  geometry.shadowTexCoords.clear();
  const size_t count = geometry.StoredVertexCount();
  for (size_t v = 0; v < count; ++v) {
    const STreeVec3 p = geometry.GetPosition(v);
    float st[2];
    for (int k = 0; k < 2; ++k) {
      const STreeVec3 start = c - axes[k] * r;
      const STreeVec3 end = c + axes[k] * r;
      const STreeVec3 line = end - start;
      const float lineSquared = line.Dot(line);
      // A segment whose ends coincide projects every point onto its start.
      const float t = lineSquared > 0.0f ? (p - start).Dot(line) / lineSquared : 0.0f;
      const STreeVec3 along = line * t;
      const float distance = TreeFastSqrt(along.Dot(along));
      // 2 * r is the segment's length for a unit axis. With c at 0 and r = 10, a point at 5 lies
      // 15 along a line of 20, about 0.75.
      st[k] = r != 0.0f ? distance / (2.0f * r) : 0.0f;
    }
    if (rect) {
      // Maps 0 to rect[2] and 1 to rect[0]; the second coordinate runs from rect[5] to rect[1] in
      // the same way.
      st[0] = rect[2] + (rect[0] - rect[2]) * st[0];
      st[1] = rect[5] + (rect[1] - rect[5]) * st[1];
    }
    geometry.AddShadowTexCoord(st[0], st[1]);
  }
}
