/*
 * Draws and ray-tests a resource whose vertices follow a skeleton pose. Construction collects the
 * resource's parts, copies its bone lists and skin records with bad indices corrected, and points
 * one palette per (sub-mesh, material) pair at its list and at the pose's matrices. From then on a
 * pose update reaches the draws through those pointers, with no palette rebuilt here. Ray tests
 * instead skin the collision vertices on demand into one buffer shared by all nodes. The derived
 * class adds ownership of the pose and its per-frame update.
 */
#include "dsp/drw/DrwAnimatedMeshFileNode.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/DbgLogger.h"
#include "dsp/DrwResource.h"
#include "dsp/DrwResourcePool.h"
#include "dsp/DspJointMap.h"
#include "dsp/DspMesh.h"
#include "dsp/DspMeshFile.h"
#include "dsp/SkSkinInfo.h"
#include "dsp/drw/DrwMeshNode.h"
#include "dsp/drw/DrwRenderList.h"
#include "dsp/sk/SkSkeletonPose.h"
#include "geo/GeoMesh.h"

namespace {

// Skinned collision vertices, shared by every animated node (grown, never shrunk).
std::vector<float>& SkinScratch() {
  // Each ray test overwrites this from the start, so the contents hold only until the next test,
  // and two tests must not run at the same time.
  static std::vector<float> scratch;
  return scratch;
}

}  // namespace

CDrwAnimatedMeshFileNodeBase::CDrwAnimatedMeshFileNodeBase(CDrwResource* resource, CSkSkeletonPose* pose,
                                                           IDrwRenderScene* context, CDrwNodeLink* link)
    : CDrwNode(context, link), m_pose(pose) {
  Init(resource);
}

CDrwAnimatedMeshFileNodeBase::CDrwAnimatedMeshFileNodeBase(const std::string& fileName, CSkSkeletonPose* pose,
                                                           IDrwRenderScene* context, CDrwNodeLink* link)
    : CDrwNode(context, link), m_pose(pose) {
  m_holdsReference = true;
  Init(CDrwResourcePool::Instance()->GetResource(fileName));
}

CDrwAnimatedMeshFileNodeBase::~CDrwAnimatedMeshFileNodeBase() {
  if (m_holdsReference) CDrwResourcePool::Instance()->ReleaseResource(m_resource);
}

void CDrwAnimatedMeshFileNodeBase::Init(CDrwResource* resource) {
  m_resource = resource;
  if (resource) {
    m_meshFile = resource->GetMeshFile();
    m_jointMap = resource->GetJointMap();
    m_skeleton = resource->GetSkeleton();
    m_geometry = resource->GetGeoMesh(0);
    m_skinInfo = resource->GetSkinInfo();
  }
  // Has to run before the palettes are filled: they keep raw pointers into m_boneLists, which
  // would dangle if the lists were assigned again later.
  CheckBones();
  const size_t pairs = m_meshFile ? m_meshFile->GetPairs().size() : 0;
  const uint32_t bones = m_pose ? m_pose->GetBoneCount() : 0;
  m_palettes.resize(pairs);
  for (size_t i = 0; i < pairs; ++i) {
    // Pairs past the last bone list keep the palette's default indices and count.
    if (i < m_boneLists.size()) {
      m_palettes[i].indices = m_boneLists[i].data();
      m_palettes[i].count = static_cast<uint32_t>(m_boneLists[i].size());
    }
    // All pairs share the pose's one palette and differ only in their index lists. Without bones
    // there is no first matrix to point at, hence null.
    m_palettes[i].matrices = bones ? &m_pose->GetPalette()->column[0][0] : nullptr;
  }
  // Fills the matrices now, so that a draw or ray test before the first Update already sees a
  // computed pose.
  if (m_pose) {
    m_pose->UpdateMatrices();
    m_pose->UpdatePalette();
  }
  if (resource) {
    const float* pivot = resource->GetPivotOffset();
    SetProbeOffset({pivot[0], pivot[1], pivot[2]});
  }
  AddFlags(kDrwNodeDrawableFlags);
  // Setting the unchanged transform again refreshes the bounds, which can use the mesh file's box
  // only now that m_meshFile is set.
  SetLocalTransform(GetLocalTransform());
}

void CDrwAnimatedMeshFileNodeBase::CheckBones() {
  const uint32_t bones = m_pose ? m_pose->GetBoneCount() : 0;
  bool faulty = false;
  if (m_jointMap && bones > 0) {
    // Corrections go into the node's own copy; the joint map, which belongs to the resource, stays
    // as loaded.
    m_boneLists = m_jointMap->GetBones();
    for (std::vector<uint16_t>& list : m_boneLists) {
      for (uint16_t& b : list) {
        // With 20 bones, index 19 is kept and index 20 becomes 0.
        if (b < bones) continue;
        b = 0;
        faulty = true;
      }
    }
  }
  const uint32_t vertices = m_geometry ? m_geometry->GetVertices().GetCount() : 0;
  if (m_skinInfo && m_geometry) {
    const auto& records = m_skinInfo->GetRecords();
    faulty |= records.size() != vertices;
    // Only vertices that have a record get weights: 100 records for 120 vertices give 100 entries,
    // and the mismatch counts as faulty.
    m_weights.resize(std::min<size_t>(records.size(), vertices));
    for (size_t v = 0; v < m_weights.size(); ++v) {
      SSkVertexWeights& w = m_weights[v];
      for (int k = 0; k < 3; ++k) {
        // Words 0 to 2 hold the weights as float bits and words 4 to 6 the bone indices; words 3
        // and 7 are not read, and the fourth influence is set to zero below.
        w.weight[k] = std::bit_cast<float>(records[v][k]);
        w.bone[k] = records[v][4 + k];
        if (w.bone[k] < bones) continue;
        // The weight stays, so the vertex follows bone 0 by that share.
        w.bone[k] = 0;
        faulty = true;
      }
      w.weight[3] = 0.0f;
      w.bone[3] = 0;
    }
  }
  if (faulty && (!m_resource || m_resource->FirstFaultReport())) {
    if (CDbgLogger* log = CDbgLogger::Instance()) {
      log->LogFormatted(kLogWarn, "DrwAnimatedMeshFileNode",
                        "bone indices past the skeleton's %u bones read bone 0; %zu skin records for %u collision "
                        "vertices",
                        bones, m_skinInfo ? m_skinInfo->GetRecords().size() : size_t(0), vertices);
    }
  }
}

bool CDrwAnimatedMeshFileNodeBase::IntersectRay(SGeoHit& out, const CGeoRay& ray, float limit) const {
  // DrwIntersectGeometry makes the same test, but asking here first saves the copying and
  // skinning.
  if (!(GetFlags() & kDrwNodeRayTestable) || !m_geometry) {
    out = SGeoHit();
    return false;
  }
  const uint32_t count = m_geometry->GetVertices().GetCount();
  std::vector<float>& scratch = SkinScratch();
  // Four floats per vertex match the 16-byte stride the intersection uses: 100 vertices need 400
  // floats.
  if (scratch.size() < 4 * size_t(count)) scratch.resize(4 * size_t(count));
  const float* positions = reinterpret_cast<const float*>(m_geometry->GetVertices().GetData());
  // Vertices without a skin record keep their bind position.
  if (count) std::memcpy(scratch.data(), positions, sizeof(float) * 4 * count);
  if (m_pose && m_pose->GetBoneCount() > 0 && !m_weights.empty()) {
    // The driver table may have no skinning routine, in which case the generic one runs.
    const SkSkinFunc skin = SkCurrentDriverTable().skinVertices;
    (skin ? skin : SkinVerticesGeneric)(scratch.data(), positions, static_cast<uint32_t>(m_weights.size()),
                                        m_weights.data(), m_pose->GetSkinning(), m_pose->GetBoneCount());
  }
  // The triangle indices still come from m_geometry, so the scratch must keep its vertex order.
  return DrwIntersectGeometry(*this, out, ray, limit, scratch.data(), m_geometry);
}

void CDrwAnimatedMeshFileNodeBase::UpdateBoundingBox() {
  if (!m_meshFile) {
    CDrwNode::UpdateBoundingBox();
    return;
  }
  DrwSetBoxBounds(Bounds(), m_meshFile->GetBox(), GetWorldTransform());
}

void CDrwAnimatedMeshFileNodeBase::Render(CDrwRenderList& list, float farDepth) {
  if (!m_meshFile) return;
  const auto& pairs = m_meshFile->GetPairs();
  for (size_t i = 0; i < pairs.size(); ++i) {
    // Palette i belongs to pair i. The list gets the element's address, so m_palettes must not be
    // resized after Init.
    list.AddMesh(this, pairs[i].mesh.get(), m_replacement ? m_replacement : pairs[i].material.get(), m_data,
                 farDepth, &m_palettes[i]);
  }
}

// ---------------------------------------------------------------------------

CSkSkeletonPose* CDrwAnimatedMeshFileNode::PoseFor(const CDrwResource* resource) {
  // A pose is made even without a resource, which is why Update can use it unchecked.
  return new CSkSkeletonPose(resource ? resource->GetSkeleton() : nullptr);
}

CSkSkeletonPose* CDrwAnimatedMeshFileNode::PoseFor(const std::string& fileName) {
  return PoseFor(CDrwResourcePool::Instance()->GetResource(fileName));
}

// The pose is created as an argument to the base constructor, before any part of the node exists,
// so PoseFor has to be static.
CDrwAnimatedMeshFileNode::CDrwAnimatedMeshFileNode(CDrwResource* resource, IDrwRenderScene* context,
                                                   CDrwNodeLink* link)
    : CDrwAnimatedMeshFileNodeBase(resource, PoseFor(resource), context, link) {}

CDrwAnimatedMeshFileNode::CDrwAnimatedMeshFileNode(const std::string& fileName, IDrwRenderScene* context,
                                                   CDrwNodeLink* link)
    : CDrwAnimatedMeshFileNodeBase(fileName, PoseFor(fileName), context, link), m_extraReference(true) {}

CDrwAnimatedMeshFileNode::~CDrwAnimatedMeshFileNode() {
  // Gives back the reference PoseFor took. The base destructor runs later and releases its own, so
  // the resource is still held while the pose is deleted.
  if (m_extraReference) CDrwResourcePool::Instance()->ReleaseResource(GetResource());
  delete GetPose();
}

bool CDrwAnimatedMeshFileNode::Update(CDspView*) {
  CSkSkeletonPose* pose = GetPose();
  pose->UpdateMatrices();
  pose->UpdatePalette();
  return true;
}
