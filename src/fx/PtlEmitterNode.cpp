/*
 * Places particle systems in the scene as nodes that can be drawn. Each node acquires the shared
 * particle mesh, builds its own emitter or satellite on it, and gives the mesh back when
 * destroyed. UpdateBoundingBox turns the system's local extent into a world box, and Render queues
 * the mesh with the system through PtlAddParticles.
 */
#include "fx/PtlEmitterNode.h"

#include "base/GeoBox.h"
#include "dsp/drw/DrwRenderList.h"
#include "fx/PtlEmitter.h"
#include "fx/PtlMesh.h"
#include "fx/PtlSatellite.h"

namespace {

constexpr uint32_t kPtlRenderClass = 16;

}  // namespace

void PtlSetupParticleNode(CDrwNode& node, uint32_t flags) {
  // Flags are added before the removal below, so the ray-test flag ends up cleared even if the
  // caller passed it.
  node.AddFlags(flags);
  // Drawn only with the translucent effects: never into shadow or depth maps.
  node.RemoveFlags(kDrwNodeRayTestable);
  node.SetPassMask(node.GetPassMask() & ~kDrwPassesOfSolids);
  node.SetRenderClassMask(kPtlRenderClass);
}

void PtlAddParticles(CDrwNode& node, CDrwRenderList& list, CPtlMesh* mesh, CPtlParticleSystem& system,
                     float farDepth) {
  if (!mesh) return;
  const int32_t primitives = system.GetPrimitiveCount();
  // A negative count would reach the mesh as a huge override.
  if (primitives <= 0) return;
  // The smaller count is passed along only when it is below the mesh's own. With 500 primitives, a
  // mesh of 2000 gets the data and one of 500 gets null.
  CDspMaterialDynamicData* data =
      static_cast<uint32_t>(primitives) < mesh->GetPrimitiveCount() ? &system.GetMaterialData() : nullptr;
  list.AddMesh(&node, mesh, &system, data, farDepth, nullptr);
}

CPtlEmitterNode::CPtlEmitterNode(int32_t, const std::string& texture, IDrwRenderScene* context, CDrwNodeLink* link)
    : CDrwNode(context, link), m_mesh(CPtlMesh::AcquireShared()) {
  // The emitter keeps the mesh pointer, so the mesh is acquired first, in the initialiser list.
  m_emitter = std::make_unique<CPtlEmitter>(texture, m_mesh);
  UpdateBoundingBox();
  PtlSetupParticleNode(*this, kDrwNodeDrawableFlags);
}

// The copy acquires the mesh for itself, to balance the release in its own destructor.
CPtlEmitterNode::CPtlEmitterNode(const CPtlEmitterNode& source, IDrwRenderScene* context)
    : CDrwNode(source, context), m_mesh(CPtlMesh::AcquireShared()) {
  m_emitter = std::make_unique<CPtlEmitter>(*source.m_emitter, m_mesh);
}

// The emitter must go before the mesh it points to; left to the automatic member destruction, it
// would outlive the release.
CPtlEmitterNode::~CPtlEmitterNode() {
  m_emitter.reset();
  CPtlMesh::ReleaseShared();
}

// OwnContext() stands for this node's own context; any other value is passed on unchanged. The
// caller receives a new node.
CDrwNode* CPtlEmitterNode::Clone(IDrwRenderScene* context) const {
  return new CPtlEmitterNode(*this, context == OwnContext() ? GetContext() : context);
}

// Uses the bounds of the emitter's last ApplyChanges, so call it after that. Without an emitter
// the box stays cleared.
void CPtlEmitterNode::UpdateBoundingBox() {
  Bounds().Clear();
  if (!m_emitter) return;
  const float* b = m_emitter->GetBounds();
  Bounds().SetBox(kDrwBoundsDrawn,
                  BoundingBoxTransform(CGeoBox(b[0], b[1], b[2], b[3], b[4], b[5]), GetWorldTransform()));
}

void CPtlEmitterNode::Render(CDrwRenderList& list, float farDepth) {
  CDrwNode::Render(list, farDepth);
  PtlAddParticles(*this, list, m_mesh, *m_emitter, farDepth);
}

CPtlSatelliteNode::CPtlSatelliteNode(int32_t particleCount, const std::string& texture, IDrwRenderScene* context,
                                     CDrwNodeLink* link)
    : CDrwNode(context, link), m_mesh(CPtlMesh::AcquireShared()) {
  m_satellite = std::make_unique<CPtlSatellite>(texture, m_mesh);
  m_satellite->SetParticleCount(particleCount);
  // Needs the satellite to exist, or the box would only be cleared.
  UpdateBoundingBox();
  PtlSetupParticleNode(*this, kDrwNodeDrawable);
}

CPtlSatelliteNode::CPtlSatelliteNode(const CPtlSatelliteNode& source, IDrwRenderScene* context)
    : CDrwNode(source, context), m_mesh(CPtlMesh::AcquireShared()) {
  m_satellite = std::make_unique<CPtlSatellite>(*source.m_satellite, m_mesh);
}

CPtlSatelliteNode::~CPtlSatelliteNode() {
  // Same order as in the emitter node: the system first, then its mesh.
  m_satellite.reset();
  CPtlMesh::ReleaseShared();
}

CDrwNode* CPtlSatelliteNode::Clone(IDrwRenderScene* context) const {
  return new CPtlSatelliteNode(*this, context == OwnContext() ? GetContext() : context);
}

void CPtlSatelliteNode::UpdateBoundingBox() {
  Bounds().Clear();
  if (!m_satellite) return;
  // Half the side of a cube around the origin: radius 3 and start size 0.2 give 3.2 each way.
  const float e = m_satellite->GetParameters().radius + m_satellite->GetParameters().startSize;
  Bounds().SetBox(kDrwBoundsDrawn, BoundingBoxTransform(CGeoBox(-e, -e, -e, e, e, e), GetWorldTransform()));
}

void CPtlSatelliteNode::Render(CDrwRenderList& list, float farDepth) {
  CDrwNode::Render(list, farDepth);
  PtlAddParticles(*this, list, m_mesh, *m_satellite, farDepth);
}
