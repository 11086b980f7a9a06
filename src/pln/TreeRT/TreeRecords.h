/*
 * Holds the parameters and generated data of a tree as mostly plain members whose defaults apply
 * until something overwrites them. Behaviour sits mainly in the leaf records, which derive from a
 * polymorphic point and can be assigned through a reference to it. Leaf lists own their leaves
 * through unique pointers, so a list can be moved but not copied, and duplicating one means
 * cloning leaf by leaf.
 */
#pragma once
// The records a tree file fills: branch levels, leaf textures and settings,
// wind settings, lighting, shadow projection, texture-coordinate sets,
// collision objects and leaf records.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pln/TreeRT/BezierSpline.h"
#include "pln/TreeRT/TreeMath.h"

class CBranchLevel {
 public:
  // These values index the splines array, and kSplineCount, which must stay last, gives its size:
  // kBend is 0, kGravityProfile is 8, so there are 9 slots. Inserting a name in the middle shifts
  // the index of those after it.
  enum ESpline { kBend, kGravityStrength, kFlexibilityScale, kFlexibility, kLength, kRadius, kRadiusProfile,
                 kStartAngle, kGravityProfile, kSplineCount };

  int crossSectionVertices = 6;
  int segments = 3;
  float childStart = 0.3f;
  float childEnd = 1.0f;
  float childFrequency = 0.3f;
  float sRepeat = 1.0f;
  float tRepeat = 1.0f;
  bool sRepeatAbsolute = true;
  bool tRepeatAbsolute = false;
  // Slots without a spline hold a default one, which evaluates to 0.
  std::array<CBezierSpline, kSplineCount> splines;
  bool randomTextureOffset = false;
  float textureTwist = 0.0f;
  float segmentExponent = 1.0f;
  int flareCount = 0;
  float flareSpacing = 1.0f;
  float flareHalfWidth = 30.0f;
  float flareHalfWidthVariance = 10.0f;
  float flareAngularExponent = 1.0f;
  float flareScale = 0.5f;
  float flareScaleVariance = 0.25f;
  float flareLength = 0.3f;
  float flareLengthVariance = 0.1f;
  float flareLengthExponent = 1.0f;
};

class CLeafTexture {
 public:
  bool flagged = false;
  STreeVec3 colour{0.8f, 0.8f, 0.8f};
  float colourVariation = 0.2f;
  std::string fileName;
  STreeVec3 origin{0.5f, 1.0f, 0.0f};
  STreeVec3 relativeSize{0.12f, 0.12f, 0.0f};
  STreeVec3 size{10.0f, 10.0f, 0.0f};
};

class CTreePoint {
 public:
  virtual ~CTreePoint() = default;
  // Has to be spelled out, because declaring the copy constructor suppresses the implicit default
  // one.
  CTreePoint() = default;
  CTreePoint(const CTreePoint&) = default;
  // Virtual so that assigning through a CTreePoint reference reaches the override of the real
  // type; this version copies the position alone.
  virtual CTreePoint& operator=(const CTreePoint& o) {
    position = o.position;
    return *this;
  }
  STreeVec3 position;
};

class CBillboardLeaf : public CTreePoint {
 public:
  CBillboardLeaf() = default;
  CBillboardLeaf(const STreeVec3& p, int bright, int group, float weight, int matrix)
      : rockingGroup(group), brightness(bright), windWeight(weight), windMatrix(matrix) {
    // Set in the body because a constructor's initialiser list cannot name a member of the base
    // class.
    position = p;
  }
  CBillboardLeaf(const CBillboardLeaf&) = default;
  CBillboardLeaf& operator=(const CBillboardLeaf& o) = default;
  // A leaf as source is handed to the overload above and copied in full. A plain point only moves
  // this leaf: assigning a point at (1, 2, 3) to a leaf of brightness 50 changes its position and
  // leaves the brightness at 50.
  CTreePoint& operator=(const CTreePoint& o) override {
    if (const auto* leaf = dynamic_cast<const CBillboardLeaf*>(&o)) {
      *this = *leaf;
    } else {
      position = o.position;
    }
    return *this;
  }

  // The caller owns the copy. It is built as a CBillboardLeaf, so the extra members of a further
  // derived class would be cut off.
  std::unique_ptr<CBillboardLeaf> Clone() const { return std::make_unique<CBillboardLeaf>(*this); }
  STreeVec3 GetColor() const;
  void SetColor(const STreeVec3& rgb, bool applyBrightness);
  void ApplyLight(const STreeVec3& centre, const STreeVec3& light, float ambient);

  int rockingGroup = 0;
  uint32_t color = 0xFFFFFFFFu;
  int brightness = 0;
  STreeVec3 normal, tangent, binormal;
  uint8_t cardType = 0;
  float windWeight = 0.0f;
  int windMatrix = 0;
};

// Leaf lists own their records.
using CLeafList = std::vector<std::unique_ptr<CBillboardLeaf>>;

class CLeafSettings {
 public:
  bool dimming = true;
  float dimmingStrength = 1.0f;
  int collisionMode = 2;
  std::vector<CLeafTexture> textures;
  float collisionScale = 0.5f;
  float flaggedThreshold = 0.75f;
  float flaggedProbability = 0.8f;
  int ancestorLevels = 1;
  int rockingGroups = 3;
  int leafLodCount = 4;
  // Leaf card tables (made when the tree is computed).
  int textureCount = 0;
  std::vector<std::vector<float>> cornerTables;
  std::vector<float> texCoordTable;
  std::vector<float> rockingPhases;
  // The unique pointers inside make the whole settings object move-only; pass it by reference or
  // move it.
  std::vector<CLeafList> leafLods;
  bool precomputedLeafLods = false;
};

class CWindSettings {
 public:
  std::array<float, 3> rockingParameters{0.5f, 0.5f, 0.0f};
  // CWindState::SetFromSettings does not read this array; it derives its amplitude from strength
  // and the first rocking parameter. With the defaults that is 0.25 * 0.5 * 180 = 22.5, equal to
  // the upper bound here.
  std::array<float, 3> rockingRange{-22.5f, 22.5f, 1.0f};
  float strength = 0.25f;
};

class CLightingSettings {
 public:
  CLightingSettings();
  int branchMethod = 0;
  std::array<float, 13> branchMaterial{};
  int leafMethod = 0;
  std::array<float, 13> leafMaterial{};
  float leafAdjustment = 0.5f;
  int leafOptions = 0;
  int frondMethod = 0;
  std::array<float, 13> frondMaterial{};
};

class CStripGeometry;

class CShadowProjection {
 public:
  // Shadow texture coordinates of every vertex, projected from the first two
  // axes around centre c with radius r; rect (8 floats) or null.
  void Apply(CStripGeometry& geometry, const STreeVec3& c, float r, const float* rect) const;
  STreeVec3 axes[3];
  std::string textureName;
};

class CTextureCoordSet {
 public:
  std::vector<std::array<float, 8>> leafCoords;
  std::vector<std::array<float, 8>> billboardCoords;
  std::vector<std::array<float, 8>> frondCoords;
  std::string compositeName;
  // Taken in pairs, the defaults are the corners of the unit square: (1, 1), (0, 1), (0, 0), (1,
  // 0).
  std::array<float, 8> shadowRect{1, 1, 0, 1, 0, 0, 1, 0};
};

struct SCollisionObject {
  uint32_t kind = 0;  // 0 sphere, 1 cylinder, 2 box
  float position[3] = {0, 0, 0};
  float dimensions[3] = {0, 0, 0};
};

class CFrondTexture {
 public:
  std::string fileName;
  float sizeFactor = 0.5f;
  float sizeScale = 1.0f;
  float minAngle = 0.0f;
  float maxAngle = 0.0f;
};
