/*
 * Keeps at most one flag per id and moves it while its size, height and kind stay the same.
 */
#include "vis/overlay/VisWorldMarker.h"

#include "vis/base/VisRoomScene.h"

CVisWorldMarker::CVisWorldMarker(IDrwRenderScene* context, float size, float height, uint32_t kind)
    : CVisFlagNode(context, CVisWayPoint::kMesh, CVisWayPoint::kClip), m_size(size), m_height(height), m_kind(kind) {}

void CVisWorldMarker::SetPosition(float x, float y) {
  const float ground = VisTerrainHeightAt(VisHeightFieldOf(GetContext()), x, y);
  // Ground at 12 and a height of 3 put the flag at 15.
  SetLocalTransform(CGeoTransform(CGeoMatrix33(), CGeoVector3(x, ground + m_height, y)));
  MoveInTree();
}

void CVisWorldMarkerSet::Add(IDrwRenderScene* scene, uint32_t id, float x, float y, float size, float height,
                             uint32_t kind) {
  if (!scene) return;
  // For a new id this inserts a null entry, which the test below turns into a marker.
  std::unique_ptr<CVisWorldMarker>& marker = m_markers[id];
  // The three values are fixed at construction, so a change in one of them needs a new marker;
  // assigning it deletes the old one.
  if (!marker || marker->GetSize() != size || marker->GetHeight() != height || marker->GetKind() != kind)
    marker = std::make_unique<CVisWorldMarker>(scene, size, height, kind);
  marker->SetPosition(x, y);
}
