/*
 * Stages line segments of one colour in a stream mesh and draws them, and keeps a map of owned
 * drawables that it walks in ascending key order. Lines pile up from frame to frame until Clear,
 * because Draw does not empty the mesh.
 */
#include "vis/render/VisDebugDraw.h"

#include "base/GeoTransform.h"
#include "base/GeoVector3.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspDynamicMesh.h"
#include "dsp/DspStdMaterials.h"
#include "dsp/DspView.h"

namespace {
// The mono-colour render state of debug lines (depth tested, no blending).
constexpr uint32_t kLineState = 773;
}  // namespace

CVisDebugLines::CVisDebugLines(const float color[3])
    : m_mesh(std::make_unique<CDspStreamMesh<SDspVertex_XYZ>>()),
      m_material(std::make_unique<CDspMonoColorMaterial>(color, kLineState)) {
  m_mesh->primitiveType = kDspLineList;
}

CVisDebugLines::~CVisDebugLines() = default;

void CVisDebugLines::AddLine(const CGeoVector3& from, const CGeoVector3& to) {
  // 16-bit indices: a full mesh takes no more lines.
  const uint32_t first = m_mesh->vertices.GetCount();
  // The largest index is 65535, so 32768 lines fit: with first = 65534 the sum is 65536 and the
  // line is taken, with first = 65536 it is dropped without notice.
  if (first + 2 > 0x10000u) return;
  for (const CGeoVector3* p : {&from, &to}) {
    SDspVertex_XYZ v;
    v.position[0] = p->x;
    v.position[1] = p->y;
    v.position[2] = p->z;
    m_mesh->vertices.Add(v);
  }
  m_mesh->indices.Add(static_cast<uint16_t>(first));
  m_mesh->indices.Add(static_cast<uint16_t>(first + 1));
}

void CVisDebugLines::Clear() {
  m_mesh->vertices.Clear();
  m_mesh->indices.Clear();
}

uint32_t CVisDebugLines::GetLineCount() const { return m_mesh->indices.GetCount() / 2; }
CDspMesh& CVisDebugLines::GetMesh() { return *m_mesh; }

void CVisDebugLines::Draw(CDspView& view, const SDspDrawParams& params) {
  if (!view.IsActive() || m_mesh->vertices.GetCount() == 0) return;
  view.SetWorldTransform(CGeoTransform());
  // Set before each render, so lines added or cleared since the last one reach the mesh's update.
  m_mesh->needsUpdate = 1;
  m_mesh->Render(&view, &params, m_material.get(), nullptr, 0);
}

CVisDebugDrawList::CVisDebugDrawList() = default;
CVisDebugDrawList::~CVisDebugDrawList() = default;

IVisDebugDraw* CVisDebugDrawList::Set(uint32_t key, std::unique_ptr<IVisDebugDraw> draw) {
  // Erasing instead of storing null keeps GetCount a count of real objects.
  if (!draw) {
    m_draws.erase(key);
    return nullptr;
  }
  std::unique_ptr<IVisDebugDraw>& slot = m_draws[key];
  // The assignment destroys the object the key held before, so pointers to it from an earlier Set
  // or Find dangle.
  slot = std::move(draw);
  return slot.get();
}

void CVisDebugDrawList::Remove(uint32_t key) { m_draws.erase(key); }

IVisDebugDraw* CVisDebugDrawList::Find(uint32_t key) const {
  const auto it = m_draws.find(key);
  return it == m_draws.end() ? nullptr : it->second.get();
}

void CVisDebugDrawList::Draw(CDspView& view, const SDspDrawParams& params) {
  for (auto& [key, draw] : m_draws)
    if (draw) draw->Draw(view, params);
}
