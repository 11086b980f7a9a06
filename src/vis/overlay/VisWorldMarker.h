#pragma once
// The world markers the interface shows over the targets of a quest: a flag
// per marker id, hovering its height above the ground point. A marker given
// again under its id moves there; the markers go with the set.

#include <cstdint>
#include <map>
#include <memory>

#include "vis/overlay/VisWayPoint.h"

class IDrwRenderScene;

class CVisWorldMarker : public CVisFlagNode {
 public:
  // The way point's waving flag.
  CVisWorldMarker(IDrwRenderScene* context, float size, float height, uint32_t kind);

  // The ground point (x, y in metres); the flag stands its height above the terrain there.
  void SetPosition(float x, float y);

  float GetSize() const { return m_size; }
  float GetHeight() const { return m_height; }
  uint32_t GetKind() const { return m_kind; }

 private:
  float m_size;
  float m_height;
  uint32_t m_kind;
};

class CVisWorldMarkerSet {
 public:
  void Add(IDrwRenderScene* scene, uint32_t id, float x, float y, float size, float height, uint32_t kind);
  void Remove(uint32_t id) { m_markers.erase(id); }
  void Clear() { m_markers.clear(); }
  const std::map<uint32_t, std::unique_ptr<CVisWorldMarker>>& GetMarkers() const { return m_markers; }

 private:
  std::map<uint32_t, std::unique_ptr<CVisWorldMarker>> m_markers;
};
