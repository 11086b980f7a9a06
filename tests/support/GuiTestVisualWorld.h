#pragma once
// A visual world for interface tests: every visual is a sphere around its
// entity's position, the ground is flat at height 0, and the camera looks
// straight down, so screen point (x, y) lies over world point
// (x / pixelsPerUnit, y / pixelsPerUnit). The marks the interface shows are
// recorded: the latest state per entity and every call in order.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "gui/GUISelection.h"
#include "gui/GUIVisualWorld.h"

class CGdEntityPositioned;

// An iso camera that stays where it is: at (20, 10, 10), looking at (20, 0, 20).
class CTestGUIStillIsoCamera : public IGUICamera {
 public:
  uint8_t GetKind() const override { return 0; }
  CGeoVector3 GetPosition() const override { return {20.0f, 10.0f, 10.0f}; }
  CGeoVector3 GetLookAtPoint() const override { return {20.0f, 0.0f, 20.0f}; }
  void MoveTo(const CGeoVector3&) override {}
  void SetPosition(const CGeoVector3&) override {}
  void Pan(float, float, float) override {}
  void Rotate(const CGeoVector3&) override {}
  void SetUserMoved(bool) override {}
  void SetDistance(float) override {}
  int32_t GetZoomLevel() const override { return 7; }
  void SetZoomStep(int8_t) override {}
};

class CTestGUIVisualWorld : public IGUIVisualWorld {
 public:
  struct SVisual {
    CGdEntity* entity = nullptr;  // null: a visual without an entity
    CGeoVector3 position;         // for entityless visuals
    float radius = 1.0f;
    bool fogged = false;
    bool relaxedOnly = false;  // found only by passes with a factor below 1
  };

  float pixelsPerUnit = 10.0f;
  float screenWidth = 1024.0f;
  float screenHeight = 768.0f;
  float cameraHeight = 1000.0f;
  bool fogDisplayed = false;
  // Rays that meet no ground (the cursor beyond the map's edge).
  bool groundMissing = false;
  // The current camera (none unless a test hands one) and the visual clock in steps.
  IGUICamera* camera = nullptr;
  float stepTime = 0.0f;

  // A visual for the entity (positioned); returns it for tuning.
  SVisual& Add(CGdEntityPositioned* entity, float radius = 1.0f);
  SVisual& AddEntityless(const CGeoVector3& position, float radius = 1.0f);
  void Remove(const CGdEntity* entity);
  SVisual* Find(const CGdEntity* entity);
  // The fog cell under the point shows no sight (explored only).
  void FogCell(float x, float z) { m_foggedCells.insert({int(x), int(z)}); }
  // The fog cell under the point was never explored.
  void UnexploreCell(float x, float z) { m_unexploredCells.insert({int(x), int(z)}); }
  // The screen point over a world point.
  float ScreenX(float worldX) const { return worldX * pixelsPerUnit; }
  float ScreenY(float worldZ) const { return worldZ * pixelsPerUnit; }

  IGUICamera* GetCamera() const override { return camera; }
  float GetStepTime() const override { return stepTime; }
  SGUIRay GetScreenRay(float x, float y) const override;
  GUIPickList PickEntities(const SGUIRay& ray, float factor) const override;
  GUIPickList CollectVisualsInScreenRect(const SGUIScreenRect& rect) const override;
  GUIPickList CollectVisualsInFrustum() const override;
  GUIPickList CollectVisualsInSphere(const SGUISphere& sphere) const override;
  bool IntersectTerrain(const SGUIRay& ray, CGeoVector3& point) const override;
  bool IsFOWDisplayFlagSet() const override { return fogDisplayed; }
  void SetFOWDisplayFlag(bool flag, bool remember) override {
    fogDisplayed = flag;
    log.push_back(std::string("fog display ") + (flag ? "on" : "off") + (remember ? " remembered" : ""));
  }
  uint32_t GetFogOfWarFlagsAt(float x, float z) const override;

  void ShowWaypoints(const std::vector<SGdPoint2>& points) override;
  void ClearWaypoints() override;
  void SetSelectionMarks(const std::vector<SGUISelectionMark>& marks) override;
  void SetHealthBars(const std::vector<SGUIHealthBar>& bars) override;
  void SetNameLabels(const std::vector<SGUINameLabel>& labels) override;
  void SetFieldLabels(const std::vector<SGUIFieldLabel>& labels) override;
  void SetRallyFlag(const SGdEntityRef& building, bool on) override;
  void ShowGotoEffect(const CGeoVector3& point) override;
  void ShowBuildingGhost(const std::string& displayFile, const CGeoVector3& position, float angle) override;
  void SetBuildingGhostTransform(const CGeoVector3& position, float angle) override;
  void SetBuildingGhostColour(float alpha, float red, float green, float blue, bool visible) override;
  void RemoveBuildingGhost() override;
  void ShowToolEffect(const SGdEntityRef& figure, const std::string& effectFile) override {
    toolEffect = {figure, effectFile};
    log.push_back("tool effect " + effectFile);
  }
  void RemoveToolEffect() override { toolEffect = {}; }
  void AddWorldMarker(uint32_t id, float x, float z, float, float, uint32_t) override {
    worldMarkers[id] = {x, z};
  }
  void RemoveWorldMarker(uint32_t id) override { worldMarkers.erase(id); }
  std::map<uint32_t, std::pair<float, float>> worldMarkers;

  // Latest state per entity id (absent: never set).
  std::map<uint32_t, uint32_t> marks;
  std::map<uint32_t, uint32_t> healthBars;
  std::map<uint32_t, SGUINameLabel> nameLabels;
  std::map<uint32_t, SGUIFieldLabel> fieldLabels;
  std::map<uint32_t, bool> rallyFlags;
  std::vector<SGdPoint2> waypoints;
  std::vector<CGeoVector3> gotoEffects;
  // The building ghost as last shown (file empty: none).
  struct SGhost {
    std::string file;
    CGeoVector3 position;
    float angle = 0.0f;
    float colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // alpha, red, green, blue
    bool visible = true;
  } ghost;
  // The tool effect shown now (file empty: none).
  struct SToolEffect {
    SGdEntityRef figure;
    std::string file;
  } toolEffect;
  // Every mark call in order ("mark 3 17", "waypoints 2", "clear waypoints" ...).
  std::vector<std::string> log;

  uint32_t MarkOf(const CGdEntity* entity) const;

 private:
  CGeoVector3 PositionOf(const SVisual& v) const;
  SGUIPick PickOf(const SVisual& v, float distance) const { return {distance, v.entity, v.fogged}; }

  std::vector<SVisual> m_visuals;
  std::set<std::pair<int, int>> m_foggedCells;
  std::set<std::pair<int, int>> m_unexploredCells;
};
