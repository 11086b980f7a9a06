/*
 * Holds the recorded fronds, the settings that shape them and the lists chosen per level. For each
 * frond call NewFrond, then AddFrondPoint for its points, then FinishFrond. Compute comes after
 * the last frond is finished, and RemapTexCoords needs geometry that already has its vertices.
 */
#pragma once
// Fronds: ribbons (crossed blades or a swept profile) that take the place of
// the thinnest branches. The branch generator records their points; the engine
// chooses which fronds each level of detail keeps and builds their strips.

#include <cstdint>
#include <string>
#include <vector>

#include "pln/TreeRT/BezierSpline.h"
#include "pln/TreeRT/TreeRecords.h"

class CStripGeometry;
class CTreeRTContext;

struct SFrondPoint {
  STreeVec3 position;
  // Three row vectors; the second and third span the plane across the frond.
  float frame[9] = {};
  float windWeight = 0.0f;
  uint8_t windMatrix = 0;
};

struct SFrond {
  std::vector<SFrondPoint> points;
  float length = 0.0f;
  float halfWidth = 0.0f;
  uint8_t textureIndex = 0;
  float angle = 0.0f;
  float weight = 0.0f;
  float priority = 0.0f;
  // Set on the level 0 copy when its vertices are built, then passed on to the same frond in later
  // levels.
  uint32_t firstVertex = 0;
  uint32_t sectionVertices = 0;
};

// The frame turned about its first axis (degrees).
void TreeRotateFrame(float frame[9], float degrees);

class CFrondEngine {
 public:
  static constexpr const char* kDefaultProfile =
      "BezierSpline 0.0 1.0 0.0 { 3 0 0.00138887 0.337009 0.941501 0.132767 0.493215 0.998903 1 0.00102074 0.23702 1 "
      "-6.24607e-008 0.307222 -0.951638 0.126974 }";

  explicit CFrondEngine(CTreeRTContext& context);

  bool IsEnabled() const { return enabled; }
  int GetLevel() const { return level; }
  void NewFrond() { fronds.emplace_back(); }
  void AddFrondPoint(const STreeVec3& position, const float frame[9], float windWeight, uint8_t windMatrix);
  void FinishFrond(float size);
  void Compute(CStripGeometry& geometry, const CLightingSettings& lighting);
  void RemapTexCoords(CStripGeometry& geometry, uint8_t textureIndex, const float rect[8], bool invert);
  void FreeData();

  CTreeRTContext* m_context;
  std::vector<SFrond> fronds;
  // Copies, not references: later changes to the fronds do not reach these lists.
  std::vector<std::vector<SFrond>> lodFronds;
  int type = 1;
  int bladeCount = 2;
  CBezierSpline profile;
  int profileSegments = 4;
  int level = 1;
  bool enabled = false;
  std::vector<CFrondTexture> textures;
  int lodCount = 4;
  // A share of the total weight, not of the number of fronds.
  float firstLodFraction = 1.0f;
  float lastLodFraction = 0.0f;
  float priorityVariance = 0.0f;
  // Fronds whose weight is within this share of the greatest are placed ahead of the rest.
  float largeFrondMargin = 0.05f;
  int minLengthSegments = 2;
  int minProfileSegments = 1;

 private:
  void SelectFronds();
  void BuildBlades(SFrond& frond, CStripGeometry& geometry, const CLightingSettings& lighting);
  void BuildExtrusion(SFrond& frond, CStripGeometry& geometry, const CLightingSettings& lighting);
  void AddBladeStrips(const SFrond& frond, CStripGeometry& geometry, uint16_t lod);
  void AddExtrusionStrip(const SFrond& frond, CStripGeometry& geometry, uint16_t lod);
  size_t m_pointCount = 0;
};
