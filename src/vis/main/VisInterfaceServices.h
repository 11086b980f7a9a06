#pragma once
// What the in-game interface asks of the visual world: picking twins along a
// ray, in the view, in a screen rectangle or in a sphere, the ground under a
// ray, the building preview, way points, and the marks it puts on twins (rings,
// health bars, highlights, labels, rally flags, hidden categories, the goto
// click effect). Every twin is found through the visual manager's registry;
// an entity without a twin is skipped. The visual main owns one.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/GeoBox.h"
#include "base/GeoMatrix.h"
#include "base/GeoTransform.h"
#include "base/GeoVector3.h"
#include "gd/core/GdPoint2.h"
#include "gd/entity/GdEntityRef.h"
#include "geo/TrnHeightField.h"

class CDrwNode;
class CGeoCamera;
class CGeoRay;
class CVisAviaticHeightmapView;
class CVisBlockBits;
class CVisFigureBase;
class CVisMain;
class CVisPreviewObject;
class CVisScene;
class CVisWayPoint;
class CVisWayPointSet;

// One picked twin: its distance (along the ray, or from the eye), its node
// and its entity.
struct SVisPick {
  float distance = 0.0f;
  CDrwNode* visual = nullptr;
  SGdEntityRef ref;
};
using VisPickList = std::vector<SVisPick>;

// A camera as the picking sees it: the view-projection of a perspective
// camera (row vectors) and the frustum built from it.
struct SVisPickView {
  CGeoTransform camera;  // camera to world: right, up, forward rows, eye
  float scaleX = 1.0f;   // projection scales
  float scaleY = 1.0f;
  CGeoMatrix44 viewProjection;
};
// Scales from the horizontal field of view and the viewport's aspect
// (width / height), as the display's perspective camera derives them.
SVisPickView VisMakePickView(const CGeoTransform& camera, float fov, float aspect);
// The direction (not normalised, depth 1 along the forward row) through a
// point of the view given in device coordinates (-1..1, y up).
CGeoVector3 VisViewDirection(const SVisPickView& view, float ndcX, float ndcY);

struct SVisSelectionEntry {
  uint32_t kind = 0;
  SGdEntityRef ref;
};
struct SVisLabelEntry {
  std::u16string text;
  uint32_t show = 0;
  SGdEntityRef ref;
  uint32_t colour = 0;
};
struct SVisGroupLabelEntry {
  std::u16string text;
  uint32_t show = 0;
  SGdEntityRef anchor;
  std::vector<SGdEntityRef> members;
};
// A flag for one entity's twin (health bars, rally flags).
struct SVisEntityFlag {
  SGdEntityRef ref;
  uint32_t flag = 0;
};
// A viewport in the units of the selection rectangle, top-left origin.
struct SVisRect {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
};

class CVisInterfaceServices {
 public:
  static constexpr float kPickDistance = 1000.0f;
  static constexpr float kTerrainCutMargin = 2.0f;
  static constexpr float kTerrainCutMax = 100.0f;
  static constexpr float kMinPickOpacity = 0.7f;
  static constexpr float kSelectionDistance = 120.0f;
  static constexpr float kHighlightLinear = 2.0f;
  static constexpr float kHighlightGamma = 1.4142135f;
  static constexpr const char* kGotoEffect = "base\\gfx\\effects\\Effect_Misc_Goto.xml";
  static constexpr const char* kWalkDustEffect = "base\\gfx\\effects\\Effect_Misc_Walkdust.xml";

  explicit CVisInterfaceServices(CVisMain& main);
  ~CVisInterfaceServices();
  CVisInterfaceServices(const CVisInterfaceServices&) = delete;
  CVisInterfaceServices& operator=(const CVisInterfaceServices&) = delete;

  // ---- picking ----
  // Twins along the ray (its direction's length is the unit of the ray
  // parameter), nearest first, cut 2 m behind the ground the ray meets, at
  // most 100 m away. The parameter goes to the twins' own ray tests (below 1
  // widens the ray to a cone).
  VisPickList PickEntitiesOnRay(const CGeoRay& ray, float parameter) const;
  // Twins in the view volume cut at `distance`, nearest to the eye first.
  VisPickList CollectVisualsInFrustum(const SVisPickView& view, float distance) const;
  // Twins standing within the radius of the centre, seen or not, nearest to
  // the centre first.
  VisPickList CollectVisualsInSphere(const CGeoVector3& centre, float radius) const;
  // Twins in the view (cut at the visual main's far distance) whose projected
  // boxes overlap the rectangle; viewport and rectangle in the same units.
  VisPickList CollectVisualsInScreenRect(const SVisPickView& view, const SVisRect& viewport,
                                         const SVisRect& rect) const;
  // The ground the segment origin .. origin + direction meets.
  STrnRayHit IntersectTerrain(const CGeoRay& ray) const;

  // ---- building preview ----
  // A new preview of the display file (the old one goes).
  void CreatePreviewObject(const std::string& file);
  void DeletePreviewObject();
  // Taken only when the preview's footprint stays inside the map; the
  // preview stands 1 m above the ground there.
  void MovePreviewObject(const CGeoTransform& transform);
  void SetPreviewObjectState(float alpha, float red, float green, float blue, uint32_t useAlpha);
  CVisPreviewObject* GetPreviewObject() const { return m_preview.get(); }

  // ---- markers and labels ----
  void ShowWayPoints(const std::vector<SGdPoint2>& points);
  void DeleteWayPoints();
  // The flags shown (none before the first list).
  const std::vector<CVisWayPoint*>& GetWayPoints() const;
  void UpdateSelectionHighlight(const std::vector<SVisSelectionEntry>& entries);
  void SetMarkerKinds(const std::vector<SVisSelectionEntry>& entries);
  // ShowHealthBar(show) on each twin.
  void SetHealthBars(const std::vector<SVisEntityFlag>& entries);
  void UpdateEntityLabels(const std::vector<SVisLabelEntry>& entries);
  void UpdateGroupLabels(const std::vector<SVisGroupLabelEntry>& groups);
  void ShowRallyPoints(const std::vector<SVisEntityFlag>& entries);
  // Clears (hide) or sets the render flag of every twin of the category.
  void HideCategory(uint32_t category, uint32_t hide);
  // The goto click effect at the point; its node expires with the effect.
  void ShowGotoEffect(const CGeoVector3& point);
  // Goto and walk-dust effects still playing.
  size_t GetPointEffectCount() const { return m_pointEffects.size(); }
  // The highlight of kinds 1, 6 and 10: 2.0 on the display's linear colour
  // path, sqrt(2) otherwise (and without a display).
  static float SelectionHighlightFactor();

  // ---- figure requests (a figure without a twin is skipped) ----
  // The clip file `name` + ".ska" on the figure's twin: looped, or once as
  // an emote; ignored while the twin plays a job other than idle.
  void PlayFigureAnimation(const SGdEntityRef& ref, const std::string& name, bool loop);
  // Ends the twin's speech at its next frame (the cut-scene speech layer).
  void SetFigureAnimationFlag(const SGdEntityRef& ref);
  // A speaking figure's twin: the clip `path` + ".ska" as its speech for the
  // seconds, and the talk gesture when asked and the twin stands idle.
  void PlayTalkAnimation(const SGdEntityRef& ref, const std::string& path, float seconds, bool gesture);
  // The emote of that name on the local player's avatar, unless it is busy.
  void PlayAvatarEmote(const std::string& emote);
  // A puff of dust at the point; its node expires with the effect.
  void SpawnWalkDust(const CGeoVector3& point);

  // ---- grid marker views (reached only with an editor source) ----
  void CreateGridMarkerViews();
  void DestroyGridMarkerViews();
  void UpdateBlockBits(uint32_t shown);
  void ShowHeightmapView(uint32_t shown);
  CVisBlockBits* GetHandBlockBits() const { return m_handBits.get(); }
  CVisBlockBits* GetWaterBlockBits() const { return m_waterBits.get(); }
  CVisAviaticHeightmapView* GetHeightmapView() const { return m_heightmap.get(); }

 private:
  CDrwNode* Visual(const SGdEntityRef& ref) const;
  CVisFigureBase* FigureVisual(const SGdEntityRef& ref) const;
  void SpawnPointEffect(const char* file, const CGeoVector3& point);
  // Render flag set, a registered twin with a pick volume: its entity's
  // reference, else null.
  const SGdEntityRef* Pickable(const CDrwNode* node) const;

  CVisMain& m_main;
  std::unique_ptr<CVisPreviewObject> m_preview;
  std::unique_ptr<CVisWayPointSet> m_wayPoints;
  std::unique_ptr<CVisBlockBits> m_handBits;
  std::unique_ptr<CVisBlockBits> m_waterBits;
  std::unique_ptr<CVisAviaticHeightmapView> m_heightmap;
  mutable std::vector<CDrwNode*> m_scratch;
  // Goto and dust effects still playing; each leaves the set when it goes.
  std::vector<CDrwNode*> m_pointEffects;
};
