/*
 * Finds the nearest camera-stopping node on a ray by collecting candidates from the scene and
 * intersecting each one.
 */
#include "vis/main/VisCameraBlockers.h"

#include <cmath>
#include <vector>

#include "base/GeoRay.h"
#include "dsp/drw/DrwNode.h"
#include "vis/node/VisNodeBase.h"
#include "vis/scene/VisScene.h"

bool CVisSceneCameraBlockers::FirstHit(const CGeoRay& ray, float& distance) const {
  if (!m_scene) return false;
  const float length = ray.direction.Length();
  if (!(length > 0.0f)) return false;
  std::vector<CDrwNode*> nodes;
  m_scene->CollectOnRay(ray, length, ~0u, nodes);
  bool found = false;
  for (CDrwNode* node : nodes) {
    const auto* visual = dynamic_cast<const CVisNodeBase*>(node);
    if (!visual || visual->GetNodeKind() != kVisNodeKindStopsCamera) continue;
    SGeoHit hit;
    if (!node->IntersectRay(hit, ray, 1.0f) || hit.denominator == 0.0f) continue;
    // GetT counts in lengths of the ray's direction, so it is scaled to a distance: 0.25 on a
    // direction 20 long gives 5.
    const float d = std::fabs(hit.GetT()) * length;
    if (!found || d < distance) distance = d;
    found = true;
  }
  return found;
}
