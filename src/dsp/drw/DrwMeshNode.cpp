/*
 * Feeds ready meshes to the render list and answers ray tests for them, with two helpers that the
 * skinned node uses as well. One takes a ray into local space and falls back to the children on a
 * miss; the other turns a local box into world bounds. Both node classes set their mesh pointers
 * first and then reapply their transform, so that the bounds are computed from the mesh.
 */
#include "dsp/drw/DrwMeshNode.h"

#include "base/GeoRay.h"
#include "dsp/DrwResource.h"
#include "dsp/DrwResourcePool.h"
#include "dsp/DspMesh.h"
#include "dsp/DspMeshFile.h"
#include "dsp/drw/DrwRenderList.h"
#include "geo/GeoMesh.h"

bool DrwIntersectGeometry(const CDrwNode& node, SGeoHit& out, const CGeoRay& ray, float limit,
                          const float* vertices, const CGeoMesh* geometry) {
  out = SGeoHit();
  if (!(node.GetFlags() & kDrwNodeRayTestable) || !geometry) return false;
  const CGeoTransform& world = node.GetWorldTransform();
  // The origin is a point and loses the node's translation first; the direction is only turned.
  // For an unrotated node at x = 10, an origin at x = 12 becomes 2.
  const CGeoRay local(DrwToLocal(world, ray.origin - world.translation), DrwToLocal(world, ray.direction));
  // Indices and triangle count come from the geometry, so the vertices passed in must match it in
  // number and order.
  const SGeoHit hit = local.IntersectTriangles(limit, vertices, sizeof(SGeoMeshVertex),
                                               geometry->GetIndices().GetData(), geometry->GetTriangleCount(), false);
  // A hit on the node's own triangles ends the test, and the children are not asked.
  if (hit.IsHit()) {
    out = hit;
    return true;
  }
  // The qualified name skips virtual dispatch. A plain call would enter the override that led here
  // and recurse without end.
  return node.CDrwNode::IntersectRay(out, ray, 1.0f);
}

void DrwSetBoxBounds(CDrwBounds& bounds, const float box[6], const CGeoTransform& world) {
  // Clears all four kinds, so the light kind is invalid afterwards.
  bounds.Clear();
  const CGeoBox b = BoundingBoxTransform(CGeoBox(box[0], box[1], box[2], box[3], box[4], box[5]), world);
  bounds.SetBox(kDrwBoundsDrawn, b);
  bounds.SetBox(kDrwBoundsReference, b);
}

CDrwMeshNode::CDrwMeshNode(CDspMesh* mesh, CGeoMesh* geometry, CDspMaterial* material, IDrwRenderScene* context,
                           CDrwNodeLink* link)
    : CDrwNode(context, link), m_mesh(mesh), m_geometry(geometry), m_material(material) {
  AddFlags(kDrwNodeDrawableFlags);
  // The bounds of the whole tree take this node's mesh.
  SetLocalTransform(GetLocalTransform());
}

bool CDrwMeshNode::IntersectRay(SGeoHit& out, const CGeoRay& ray, float limit) const {
  // Null vertices go no further than the helper's geometry check.
  const float* vertices = m_geometry ? reinterpret_cast<const float*>(m_geometry->GetVertices().GetData()) : nullptr;
  return DrwIntersectGeometry(*this, out, ray, limit, vertices, m_geometry);
}

void CDrwMeshNode::UpdateBoundingBox() {
  if (!m_mesh) {
    CDrwNode::UpdateBoundingBox();
    return;
  }
  DrwSetBoxBounds(Bounds(), m_mesh->box, GetWorldTransform());
}

void CDrwMeshNode::Render(CDrwRenderList& list, float farDepth) {
  list.AddMesh(this, m_mesh, m_material, m_data, farDepth, nullptr);
}

// ---------------------------------------------------------------------------

CDrwMeshFileNode::CDrwMeshFileNode(CDrwResource* resource, IDrwRenderScene* context, CDrwNodeLink* link)
    : CDrwNode(context, link) {
  Init(resource);
}

CDrwMeshFileNode::CDrwMeshFileNode(const std::string& fileName, IDrwRenderScene* context, CDrwNodeLink* link)
    : CDrwNode(context, link) {
  // Tells the destructor to give back the reference taken on the next line.
  m_holdsReference = true;
  Init(CDrwResourcePool::Instance()->GetResource(fileName));
}

CDrwMeshFileNode::~CDrwMeshFileNode() {
  if (m_holdsReference) CDrwResourcePool::Instance()->ReleaseResource(m_resource);
}

void CDrwMeshFileNode::Init(CDrwResource* resource) {
  m_resource = resource;
  // With no resource the pointers stay null: Render adds nothing and the bounds fall back to the
  // base class.
  if (resource) {
    m_meshFile = resource->GetMeshFile();
    m_geometry = resource->GetGeoMesh(0);
    const float* pivot = resource->GetPivotOffset();
    SetProbeOffset({pivot[0], pivot[1], pivot[2]});
  }
  AddFlags(kDrwNodeDrawableFlags);
  SetLocalTransform(GetLocalTransform());
}

bool CDrwMeshFileNode::IntersectRay(SGeoHit& out, const CGeoRay& ray, float limit) const {
  const float* vertices = m_geometry ? reinterpret_cast<const float*>(m_geometry->GetVertices().GetData()) : nullptr;
  return DrwIntersectGeometry(*this, out, ray, limit, vertices, m_geometry);
}

void CDrwMeshFileNode::UpdateBoundingBox() {
  if (!m_meshFile) {
    CDrwNode::UpdateBoundingBox();
    return;
  }
  DrwSetBoxBounds(Bounds(), m_meshFile->GetBox(), GetWorldTransform());
}

void CDrwMeshFileNode::Render(CDrwRenderList& list, float farDepth) {
  if (!m_meshFile) return;
  for (const CDspMeshFile::SPair& pair : m_meshFile->GetPairs()) {
    // One replacement material and one set of dynamic data serve every pair of the resource.
    list.AddMesh(this, pair.mesh.get(), m_replacement ? m_replacement : pair.material.get(), m_data, farDepth,
                 nullptr);
  }
}
