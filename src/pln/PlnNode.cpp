/*
 * Ties one tree's place in the scene to the shared resource of its file and turns the instance's
 * current levels into render list entries. Update has to run before Render: it fills the draw
 * count and fade of the records, and Render adds a mesh only where the count is above zero and the
 * mesh exists. Counts start at zero, so a node not yet updated draws nothing.
 */
#include "pln/PlnNode.h"

#include <algorithm>

#include "base/GeoRay.h"
#include "dsp/drw/DrwMeshNode.h"
#include "dsp/drw/DrwRenderList.h"
#include "pln/PlnGeometry.h"
#include "pln/PlnInstance.h"
#include "pln/PlnMain.h"
#include "pln/PlnResource.h"
#include "pln/PlnWind.h"

CPlnNode::CPlnNode(CPlnMain& main, const std::string& fileName, int seed, CPlnWind* wind, IDrwRenderScene* context,
                   CDrwNodeLink* link)
    : CDrwNode(context, link), m_main(main), m_resource(main.AcquireResource(fileName, seed)), m_wind(wind) {
  AddFlags(kDrwNodeDrawableFlags);
}

CPlnNode::~CPlnNode() {
  // The instance refers to the resource, which ReleaseResource may delete, so the instance goes
  // first.
  m_instance.reset();
  m_main.ReleaseResource(m_resource);
}

bool CPlnNode::Update(CDspView*) {
  if (!m_resource) return true;
  if (!m_instance) {
    const CGeoVector3& t = GetWorldTransform().translation;
    const float position[3] = {t.x, t.y, t.z};
    m_instance = m_resource->CreateInstance(position);
    // An unusable resource makes no instance; the counts stay zero and the next update tries
    // again.
    if (!m_instance) return true;
  }
  m_instance->ComputeLod();
  for (CPlnMaterialDynamicData& r : m_records) {
    r.windMatrices = m_wind ? m_wind->GetWindMatrices() : nullptr;
    r.leafAngleMatrices = m_wind ? m_wind->GetLeafAngleMatrices() : nullptr;
  }
  m_instance->AddBillboards(m_main);

  auto take = [](CPlnMaterialDynamicData& r, bool ok, int32_t count, float fade) {
    // A level that is not shown keeps its old fade, which does not matter because Render skips a
    // count of 0.
    r.primitiveCount = ok ? count : 0;
    if (ok) r.SetFade(fade);
  };
  int32_t count = 0;
  float fade = 0.0f;
  bool ok = m_instance->GetBranchLod(count, fade);
  take(m_records[0], ok, count, fade);
  ok = m_instance->GetFrondLod(count, fade);
  take(m_records[1], ok, count, fade);
  // Leaf level i uses record 2 + i, so six levels fill records 2 to 7; levels beyond the sixth are
  // not drawn.
  const int levels = std::min<int>(static_cast<int>(m_resource->GetLeafMeshCount()), kMaxLeafLevels);
  for (int i = 0; i < levels; ++i) {
    ok = m_instance->GetLeafLod(i, fade, count);
    take(m_records[static_cast<size_t>(2 + i)], ok, count, fade);
  }
  return true;
}

void CPlnNode::Render(CDrwRenderList& list, float farDepth) {
  if (!m_resource) return;
  if (m_records[0].primitiveCount > 0 && m_resource->GetBranchMesh()) {
    list.AddMesh(this, m_resource->GetBranchMesh(), m_resource->GetBranchMaterial(), &m_records[0], farDepth, nullptr);
  }
  if (m_records[1].primitiveCount > 0 && m_resource->GetFrondMesh()) {
    list.AddMesh(this, m_resource->GetFrondMesh(), m_resource->GetFrondMaterial(), &m_records[1], farDepth, nullptr);
  }
  const int levels = std::min<int>(static_cast<int>(m_resource->GetLeafMeshCount()), kMaxLeafLevels);
  for (int i = 0; i < levels; ++i) {
    CPlnMaterialDynamicData& r = m_records[static_cast<size_t>(2 + i)];
    CPlnLeafMesh* mesh = m_resource->GetLeafMesh(static_cast<uint32_t>(i));
    if (r.primitiveCount > 0 && mesh) list.AddMesh(this, mesh, m_resource->GetLeafMaterial(), &r, farDepth, nullptr);
  }
}

void CPlnNode::UpdateBoundingBox() {
  // Without a resource the node still gets bounds, a unit cube around its origin.
  float box[6] = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
  if (m_resource) m_resource->GetBoundingBox(box);
  DrwSetBoxBounds(Bounds(), box, GetWorldTransform());
}

bool CPlnNode::IntersectRay(SGeoHit& out, const CGeoRay& ray, float /*limit*/) const {
  out = SGeoHit();
  if (!m_resource) return false;
  // Into the tree's own space (uniform scale).
  const CGeoTransform& world = GetWorldTransform();
  // The translation is taken off the origin only, since a direction has no position.
  const CGeoRay local(DrwToLocal(world, ray.origin - world.translation), DrwToLocal(world, ray.direction));
  out = m_resource->IntersectRay(local);
  return out.IsHit();
}
