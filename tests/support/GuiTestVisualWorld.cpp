/*
 * Answers the interface's picking and collecting queries by plain geometry over a list of visuals,
 * and stores what the interface asks to be shown. Each query works out positions afresh from the
 * entities, so a figure that moves is found at its new place without any update here. The setters
 * merge into maps keyed by entity id, and several also append a line to the shared log, which lets
 * a test check both the final state and the order of calls.
 */
#include "support/GuiTestVisualWorld.h"

#include <algorithm>
#include <cmath>

#include "gd/entity/GdEntityPositioned.h"

// The reference points into a vector: tune the visual at once, because the next Add, AddEntityless
// or Remove may invalidate it.
CTestGUIVisualWorld::SVisual& CTestGUIVisualWorld::Add(CGdEntityPositioned* entity, float radius) {
  SVisual v;
  v.entity = entity;
  v.radius = radius;
  m_visuals.push_back(v);
  return m_visuals.back();
}

CTestGUIVisualWorld::SVisual& CTestGUIVisualWorld::AddEntityless(const CGeoVector3& position, float radius) {
  SVisual v;
  v.position = position;
  v.radius = radius;
  m_visuals.push_back(v);
  return m_visuals.back();
}

// Entityless visuals hold a null entity, so passing null removes all of them.
void CTestGUIVisualWorld::Remove(const CGdEntity* entity) {
  std::erase_if(m_visuals, [entity](const SVisual& v) { return v.entity == entity; });
}

CTestGUIVisualWorld::SVisual* CTestGUIVisualWorld::Find(const CGdEntity* entity) {
  for (SVisual& v : m_visuals) {
    if (v.entity == entity) return &v;
  }
  return nullptr;
}

CGeoVector3 CTestGUIVisualWorld::PositionOf(const SVisual& v) const {
  return v.entity != nullptr ? static_cast<const CGdEntityPositioned*>(v.entity)->GetPosition() : v.position;
}

// Screen point (200, 100) at 10 pixels per unit gives a ray from (20, 1000, 10) straight down.
SGUIRay CTestGUIVisualWorld::GetScreenRay(float x, float y) const {
  return {CGeoVector3{x / pixelsPerUnit, cameraHeight, y / pixelsPerUnit}, CGeoVector3{0.0f, -1.0f, 0.0f}};
}

// The factor scales the radius of ordinary visuals, so a factor below 1 demands a closer hit.
// Relaxed-only visuals join just those passes and keep their full radius.
GUIPickList CTestGUIVisualWorld::PickEntities(const SGUIRay& ray, float factor) const {
  std::vector<SGUIPick> picks;
  for (const SVisual& v : m_visuals) {
    if (v.relaxedOnly && factor >= 1.0f) continue;
    // Ray against sphere.
    const CGeoVector3 c = PositionOf(v);
    const float ox = ray.origin.x - c.x, oy = ray.origin.y - c.y, oz = ray.origin.z - c.z;
    // The quadratic leaves out its leading term, so the direction must have length 1. For a sphere
    // of radius 1 directly below a camera at height 1000, b is -1000, cc is 999999 and disc is 1,
    // so the hit lies at t = 999.
    const float b = ox * ray.direction.x + oy * ray.direction.y + oz * ray.direction.z;
    const float r = v.radius * (v.relaxedOnly ? 1.0f : factor);
    const float cc = ox * ox + oy * oy + oz * oz - r * r;
    const float disc = b * b - cc;
    if (disc < 0.0f) continue;
    const float t = -b - std::sqrt(disc);
    // The nearer crossing is behind the origin when the sphere is behind it or encloses it;
    // neither counts as a pick.
    if (t < 0.0f) continue;
    picks.push_back(PickOf(v, t));
  }
  // Stable, so visuals at equal distance keep the order in which they were added and the results
  // stay repeatable.
  std::stable_sort(picks.begin(), picks.end(),
                   [](const SGUIPick& a, const SGUIPick& b) { return a.distance < b.distance; });
  return picks;
}

GUIPickList CTestGUIVisualWorld::CollectVisualsInScreenRect(const SGUIScreenRect& rect) const {
  GUIPickList picks;
  for (const SVisual& v : m_visuals) {
    const CGeoVector3 p = PositionOf(v);
    const float sx = ScreenX(p.x), sy = ScreenY(p.z);
    // Tests the centre alone, ignoring the radius, and counts the edges as inside.
    if (sx >= rect.left && sx <= rect.right && sy >= rect.top && sy <= rect.bottom) picks.push_back(PickOf(v, 0.0f));
  }
  return picks;
}

GUIPickList CTestGUIVisualWorld::CollectVisualsInFrustum() const {
  // With the default sizes this covers world x from 0 to 102.4 and z from 0 to 76.8.
  return CollectVisualsInScreenRect({0.0f, 0.0f, screenWidth, screenHeight});
}

GUIPickList CTestGUIVisualWorld::CollectVisualsInSphere(const SGUISphere& sphere) const {
  GUIPickList picks;
  for (const SVisual& v : m_visuals) {
    const float d = (PositionOf(v) - sphere.centre).Length();
    if (d <= sphere.radius) picks.push_back(PickOf(v, d));
  }
  std::stable_sort(picks.begin(), picks.end(),
                   [](const SGUIPick& a, const SGUIPick& b) { return a.distance < b.distance; });
  return picks;
}

bool CTestGUIVisualWorld::IntersectTerrain(const SGUIRay& ray, CGeoVector3& point) const {
  // Level or rising rays never reach the ground; refusing them also keeps the division below from
  // meeting zero.
  if (groundMissing || ray.direction.y >= 0.0f) return false;
  const float t = -ray.origin.y / ray.direction.y;
  point = CGeoVector3{ray.origin.x + t * ray.direction.x, 0.0f, ray.origin.z + t * ray.direction.z};
  return true;
}

uint32_t CTestGUIVisualWorld::GetFogOfWarFlagsAt(float x, float z) const {
  // Unexplored wins when a cell is in both sets. Coordinates are cut toward zero, as in FogCell
  // and UnexploreCell, so (3.7, 5.2) falls in cell (3, 5).
  if (m_unexploredCells.count({int(x), int(z)}) != 0) return 0;
  return m_foggedCells.count({int(x), int(z)}) != 0 ? 0x10u : 0x18u;
}

void CTestGUIVisualWorld::ShowWaypoints(const std::vector<SGdPoint2>& points) {
  waypoints = points;
  log.push_back("waypoints " + std::to_string(points.size()));
}

void CTestGUIVisualWorld::ClearWaypoints() {
  waypoints.clear();
  log.push_back("clear waypoints");
}

// Entities missing from the list keep their earlier mark; one goes back to 0 only when it is
// passed with kind 0.
void CTestGUIVisualWorld::SetSelectionMarks(const std::vector<SGUISelectionMark>& list) {
  for (const SGUISelectionMark& m : list) {
    marks[m.ref.id] = m.kind;
    log.push_back("mark " + std::to_string(m.kind) + " " + std::to_string(m.ref.id));
  }
}

void CTestGUIVisualWorld::SetHealthBars(const std::vector<SGUIHealthBar>& bars) {
  for (const SGUIHealthBar& b : bars) healthBars[b.ref.id] = b.on;
}

void CTestGUIVisualWorld::SetNameLabels(const std::vector<SGUINameLabel>& labels) {
  for (const SGUINameLabel& l : labels) nameLabels[l.ref.id] = l;
}

void CTestGUIVisualWorld::SetFieldLabels(const std::vector<SGUIFieldLabel>& labels) {
  for (const SGUIFieldLabel& l : labels) fieldLabels[l.ref.id] = l;
}

void CTestGUIVisualWorld::SetRallyFlag(const SGdEntityRef& building, bool on) {
  rallyFlags[building.id] = on;
  log.push_back(std::string("rally ") + (on ? "on " : "off ") + std::to_string(building.id));
}

void CTestGUIVisualWorld::ShowGotoEffect(const CGeoVector3& point) {
  gotoEffects.push_back(point);
  log.push_back("goto effect");
}

void CTestGUIVisualWorld::ShowBuildingGhost(const std::string& displayFile, const CGeoVector3& position,
                                            float angle) {
  // Starts from a fresh ghost so that colour and visibility set for an earlier one do not carry
  // over.
  ghost = SGhost{};
  ghost.file = displayFile;
  ghost.position = position;
  ghost.angle = angle;
  log.push_back("ghost " + displayFile);
}

void CTestGUIVisualWorld::SetBuildingGhostTransform(const CGeoVector3& position, float angle) {
  ghost.position = position;
  ghost.angle = angle;
}

void CTestGUIVisualWorld::SetBuildingGhostColour(float alpha, float red, float green, float blue, bool visible) {
  ghost.colour[0] = alpha;
  ghost.colour[1] = red;
  ghost.colour[2] = green;
  ghost.colour[3] = blue;
  ghost.visible = visible;
}

void CTestGUIVisualWorld::RemoveBuildingGhost() {
  // Logs only when a ghost was up, so repeated removals leave a single line.
  if (!ghost.file.empty()) log.push_back("remove ghost");
  ghost = SGhost{};
}

// Gives 0 both for an entity never marked and for one whose last mark was 0.
uint32_t CTestGUIVisualWorld::MarkOf(const CGdEntity* entity) const {
  auto it = marks.find(entity->GetId());
  return it != marks.end() ? it->second : 0;
}
