#pragma once
// A textured parallelogram lying on the terrain under a building or map
// object: it owns a mesh of exactly the terrain cells under it (widened by
// half a cell's projection) and is lit like the terrain. The mesh is rebuilt
// only when the decal's projection or the terrain's heights change.

#include <cstdint>

#include "base/GeoBox.h"
#include "base/GeoTransform.h"
#include "dsp/DspTemplateMesh.h"
#include "dsp/drw/DrwNode.h"
#include "trn/TrnDecalMaterial.h"

class CDrwResource;
class CTrnDisplay;
class CTrnHeightField;
class CTrnMain;

class CTrnDecalNodeStatic : public CDrwNode {
 public:
  struct SDecalVertex {
    static constexpr uint32_t kFormat = 0x2220000;  // XYShort, Tex1, 1Scalar
    int16_t column;
    int16_t row;
    float normalX;
    float normalZ;
    float height;
  };
  static_assert(sizeof(SDecalVertex) == 16);
  static constexpr uint64_t kNoBuild = 0x8000000000000000ull;
  // Passes the decal stays out of (the visibility-mask bits).
  static constexpr uint32_t kHiddenPasses = 0x42;

  // What a display resource says of its decal: the corner points P0, P1 (end
  // of the u axis) and P2 (end of the v axis) in the resource's own
  // coordinates, and up to two textures.
  struct SDecalSource {
    CGeoVector3 corners[3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    CDspTexture* first = nullptr;
    CDspTexture* second = nullptr;
  };
  // The decal of a display resource: the mesh file's three corner records
  // and its first sub-mesh material's two textures.
  static SDecalSource SourceOf(const CDrwResource& resource);

  // The constructor the visuals use. The resource must outlive the node
  // (its textures are not copied).
  CTrnDecalNodeStatic(CTrnMain& terrain, const CDrwResource& resource, IDrwRenderScene* context, CDrwNodeLink* link);
  // The same from the parts: heights (null: nothing is built), the terrain
  // display for the lighting (may be null) and the decal.
  CTrnDecalNodeStatic(const CTrnHeightField* heights, const CTrnDisplay* display, const SDecalSource& source,
                      IDrwRenderScene* context, CDrwNodeLink* link);
  ~CTrnDecalNodeStatic() override;

  // The terrain under the decal from the world ray, when the ray passes
  // through the decal's parallelogram.
  bool IntersectRay(SGeoHit& out, const CGeoRay& ray, float limit) const override;
  void UpdateBoundingBox() override;
  void Render(CDrwRenderList& list, float farDepth) override;

  // Rebuilds the mesh when the planes or the heights changed; the world box
  // of the cells taken (all zeros when none was).
  CGeoBox Build();

  const CGeoTransform& GetDecalTransform() const { return m_decal; }
  const CTrnDecalMaterial& GetMaterial() const { return m_material; }
  CDspTemplateMesh<SDecalVertex>& GetMesh() { return m_mesh; }
  const CGeoBox& GetCachedBox() const { return m_box; }
  // Number of mesh rebuilds so far (tests and statistics).
  uint32_t GetBuildCount() const { return m_builds; }

 private:
  void SetUp(const SDecalSource& source);
  void ClearMesh();

  const CTrnHeightField* m_heights;
  CGeoTransform m_decal;
  CGeoBox m_box;
  uint64_t m_heightCounter = kNoBuild;
  CTrnDecalMaterial m_material;
  CDspTemplateMesh<SDecalVertex> m_mesh;
  uint32_t m_builds = 0;
};
