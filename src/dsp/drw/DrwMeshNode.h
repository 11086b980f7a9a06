#pragma once
// Drawable nodes over ready geometry: `CDrwMeshNode` draws one mesh with one
// material, `CDrwMeshFileNode` every (sub-mesh, material) pair of a display
// resource. Both answer ray tests against their collision geometry, then
// their children.

#include <string>

#include "dsp/drw/DrwNode.h"

class CDrwResource;
class CDspMesh;
class CDspMeshFile;
class CGeoMesh;

// Ray test of a drawable: none without kDrwNodeRayTestable or geometry;
// else the ray in the node's local space against the collision mesh
// (`vertices`: its positions, possibly skinned, 16 bytes apart), and on a
// miss the children at an exact ray.
bool DrwIntersectGeometry(const CDrwNode& node, SGeoHit& out, const CGeoRay& ray, float limit,
                          const float* vertices, const CGeoMesh* geometry);
// Kinds 0 and 3 from a local box (min x, y, z, max x, y, z) and the world.
void DrwSetBoxBounds(CDrwBounds& bounds, const float box[6], const CGeoTransform& world);

class CDrwMeshNode : public CDrwNode {
 public:
  // Nothing passed is owned.
  CDrwMeshNode(CDspMesh* mesh, CGeoMesh* geometry, CDspMaterial* material, IDrwRenderScene* context,
               CDrwNodeLink* link);

  bool IntersectRay(SGeoHit& out, const CGeoRay& ray, float limit) const override;
  void SetMaterialData(CDspMaterialDynamicData* data) override { m_data = data; }
  void UpdateBoundingBox() override;
  void Render(CDrwRenderList& list, float farDepth) override;

  CDspMesh* GetMesh() const { return m_mesh; }
  CDspMaterial* GetMaterial() const { return m_material; }

 private:
  CDspMaterialDynamicData* m_data = nullptr;
  CDspMesh* m_mesh;
  CGeoMesh* m_geometry;
  CDspMaterial* m_material;
};

class CDrwMeshFileNode : public CDrwNode {
 public:
  // Uses the resource without a pool reference.
  CDrwMeshFileNode(CDrwResource* resource, IDrwRenderScene* context, CDrwNodeLink* link);
  // Holds a pool reference for its life; a missing file throws as the pool does.
  CDrwMeshFileNode(const std::string& fileName, IDrwRenderScene* context, CDrwNodeLink* link);
  ~CDrwMeshFileNode() override;

  bool IntersectRay(SGeoHit& out, const CGeoRay& ray, float limit) const override;
  void SetMaterialData(CDspMaterialDynamicData* data) override { m_data = data; }
  CDspMaterialDynamicData* GetMaterialData() const { return m_data; }
  // Draws every pair with this material (null: the pairs' own).
  void SetMaterial(CDspMaterial* material) override { m_replacement = material; }
  void UpdateBoundingBox() override;
  void Render(CDrwRenderList& list, float farDepth) override;

  CDrwResource* GetResource() const { return m_resource; }

 private:
  void Init(CDrwResource* resource);

  CDspMaterialDynamicData* m_data = nullptr;
  CDspMaterial* m_replacement = nullptr;
  CDrwResource* m_resource = nullptr;
  bool m_holdsReference = false;
  CDspMeshFile* m_meshFile = nullptr;
  CGeoMesh* m_geometry = nullptr;
};
