#pragma once
// The minimap of a running game: the whole map from above (the largest z at
// the top), letterboxed into its widget, with the terrain picture, the fog of
// war, dots for figures, buildings, objects and deposits, the camera's view
// and the alert markers. Presses and drags move the camera, right clicks
// order the active selection there; both leave as GUI events for the game
// widget, and the destroy button's order as a command. It never writes game
// data itself.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/GeoVector3.h"
#include "gd/entity/GdEntityRef.h"
#include "gd/entity/GdIdAdministrationListener.h"
#include "gui/GUIMiniMapAlerts.h"
#include "gui/GUISelection.h"
#include "log/LogCheckBattleAnalyser.h"
#include "rpg/RPGDataListener.h"
#include "ui/UIScreenLayer.h"

class CBaseStreamInput;
class CBaseStreamOutput;
class CDspMaterial;
class CDspVertexColorMaterial;
class CGdEntity;
class CGdPlayerBase;
class CGUIFoWLayer;
class CGUIGameWidget;
class CGUIPanelSlider;
class CLogTypeBase;
class CRPGData;
class CUIDialog;
class CUILayoutFile;
class CUIMouseEvent;
class IGUIVisualWorld;
enum EMessageBoxResult : int32_t;

// The standard coloured vertex of the display (format 0x28001).
struct SGUIMiniMapVertex {
  float x = 0, y = 0, z = 0;
  uint32_t colour = 0;
  float u = 0, v = 0;
  float spare[2] = {0, 0};
};

struct SGUIMiniMapIcon {
  std::string image;
  std::string outline;  // empty: none
  CDspMaterial* imageMaterial = nullptr;    // the image manager's, not owned
  CDspMaterial* outlineMaterial = nullptr;  // the image manager's, not owned
  SUIRect imageUV{0, 0, 1, 1};    // left, v bottom, right, v top as the widget quads use them
  SUIRect outlineUV{0, 0, 1, 1};
  float width = 8.0f;  // virtual-screen units (the last image loaded)
  float height = 8.0f;
};

struct SGUIMiniMapDot {
  SGUIMiniMapVertex image[6];
  SGUIMiniMapVertex outline[6];
  uint8_t icon = 0;
  int32_t depth = 0;  // the outline's; the image at depth + 1
};

// How one entity shows: an icon of the table, a colour and a depth above the
// map widget's.
struct SGUIMiniMapDotStyle {
  uint8_t icon = 0;
  uint32_t colour = 0;
  int32_t depth = 0;
  bool operator==(const SGUIMiniMapDotStyle&) const = default;
};

// The fit of the map into the 256 x 256 picture and into the map widget.
struct SGUIMiniMapArea {
  int32_t texels[4] = {0, 0, 255, 255};  // left, top, right, bottom (inclusive)
  float area[4] = {0, 0, 0, 0};          // left, top, right, bottom in widget pixels
};

// The camera's view on the map: P0 and P3 near, P1 and P2 far.
struct SGUIMiniMapCameraView {
  float x[4] = {0, 0, 0, 0};  // world points after the horizon and size rules
  float z[4] = {0, 0, 0, 0};
};

// One target entity of an active quest on the current map.
struct SGUIMiniMapQuestTarget {
  std::string tag;  // the entity's script tag
  uint32_t mainQuest = 0;
  uint32_t markerId = 0;  // the world marker's: quest id + 1000
  uint32_t questId = 0;
  bool operator==(const SGUIMiniMapQuestTarget&) const = default;
};

class CGUIMiniMap : public CUIScreenLayer,
                    public CGdIdAdministrationListener,
                    public CGUISelectionListener,
                    public CLogCheckBattleAnalyserListener,
                    public CRPGDataListener {
 public:
  static constexpr const char* kLayout = "base\\ui\\dialogs\\gui_minimap.xml";
  static constexpr float kCellSize = 1.4f;
  static constexpr uint32_t kTextureSize = 256;
  static constexpr uint8_t kSaveVersion = 0;
  // Icons, in the order of the table.
  enum EIcon : uint8_t {
    kIconUnit,
    kIconAvatar,
    kIconHero,
    kIconBuilding,
    kIconMainQuest,
    kIconAlert,
    kIconBindstone,
    kIconPortal,
    kIconMerchant,
    kIconSelected,
    kIconDead,
    kIconScript,
    kIconCount
  };
  // Dirty-layer bits; each is also the category mask of its query.
  enum ELayer : uint64_t { kLayerFigures = 0x2, kLayerBuildings = 0x4, kLayerObjects = 0x8, kLayerDeposits = 0x20 };
  // Dot lists.
  enum EList : uint32_t { kListFigures, kListBuildings, kListDeposits, kListObjects, kListObjectsBuilding, kListQuest, kListCount };
  // The object layer's slice, on the platform's monotonic clock.
  static constexpr uint64_t kObjectSliceNanoseconds = 30000;
  using ClockNs = std::function<uint64_t()>;

  // With `wide` the "_01" layout. Throws std::runtime_error naming the
  // layout when it lacks a widget the minimap needs.
  CGUIMiniMap(CGUIPanelSlider* slider, CGUIGameWidget* gameWidget, CLogTypeBase* session, IGUIVisualWorld* world,
              bool wide);
  ~CGUIMiniMap() override;

  // The block of the interface state: u8 version (ignored), u32 open flag.
  // A short block throws CBaseStreamException and changes nothing.
  void Save(CBaseStreamOutput& out) const;
  void Load(CBaseStreamInput& in);

  void SetFogOfWarVisible(bool visible);
  void CloseKillConfirmation();
  uint32_t AddAlert(float x, float z, uint32_t kind);
  // Replaces the quest markers by those of the quest's targets; -1 clears.
  void ShowQuestMarkers(uint32_t questId);
  // The active quests' targets on the current map, with their world markers.
  void RefreshQuestTargets(const CRPGData& data);
  const std::vector<SGUIMiniMapQuestTarget>& GetQuestTargets() const { return m_questTargets; }
  const std::vector<uint32_t>& GetQuestMarkerIds() const { return m_questMarkerIds; }
  uint32_t GetShownQuest() const { return m_shownQuest; }
  void JumpToNewestAlert();
  void JumpToOlderAlert();
  CGUIMiniMapAlertBuffer& GetMiniMapAlertBuffer() { return m_alerts; }
  // Plays the marker's sound; the game widget hands its sound system in.
  void SetAlertSoundPlayer(std::function<void(const std::string&)> play) { m_playSound = std::move(play); }

  // Virtual-screen point to world (x, z); false when the point was clamped
  // to the map area's edge.
  bool WidgetToWorld(float sx, float sy, float& x, float& z) const;
  // World (x, z) to real screen pixels.
  void WorldToWidget(float x, float z, float& px, float& py) const;
  void PostMapPoint(float x, float z);

  // Listeners.
  void OnSelectionChanged(int32_t slot) override;
  void OnAttackAlert(CLogCheckBattleAnalyser* analyser, float x, float z) override;
  void OnQuestChanged(uint32_t questId, uint32_t oldState, uint32_t newState) override;

  void OnBroadcast(void* data) override;
  void OnSlideEnd(uint8_t flag) override;
  void RenderBatches(CDspView* view) override;
  void Draw(CUIBatchRenderer& batches, const SUIRect& screenRect, CDspView* view, const SUIRect& clip) override;

  // The geometry of the Parts, exposed for tests and the bench.
  static SGUIMiniMapArea ComputeMapArea(float mapWidth, float mapHeight, float widgetWidth, float widgetHeight);
  // Corners 0-3 near, 4-7 far; `lookAtY` the height of the ground plane.
  static SGUIMiniMapCameraView ComputeCameraView(const CGeoVector3 (&corners)[8], float lookAtY, float mapWidth,
                                                 float mapHeight);

  // How an entity shows on the map, by its layer's rules; nothing: no dot.
  std::optional<SGUIMiniMapDotStyle> FigureStyle(const CGdEntity& figure) const;
  std::optional<SGUIMiniMapDotStyle> BuildingStyle(const CGdEntity& building) const;
  std::optional<SGUIMiniMapDotStyle> DepositStyle(const CGdEntity& deposit) const;
  std::optional<SGUIMiniMapDotStyle> ObjectStyle(const CGdEntity& object) const;

  // Rebuilds the dirty layers now (the frame's work, without drawing).
  void UpdateLayers();
  void UpdateLayer(uint64_t layer);
  void SetClock(ClockNs clock) { m_clock = std::move(clock); }
  void SetDirtyLayers(uint64_t layers) { m_dirty = layers; }

  const std::vector<SGUIMiniMapDot>& GetDots(EList list) const { return m_dots[list]; }
  const SGUIMiniMapArea& GetArea() const { return m_area; }
  float GetMapWidth() const { return m_mapWidth; }
  float GetMapHeight() const { return m_mapHeight; }
  bool IsQuickActionsOpen() const { return m_quickActionsOpen != 0; }
  bool IsDragging() const { return m_dragging != 0; }
  void SetShowDots(bool show) { m_showDots = show ? 1 : 0; }
  void SetRefreshAfterSlide() { m_refreshAfterSlide = 1; }
  CGUIFoWLayer* GetFoWLayer() const { return m_fow; }
  CUIWidget* GetMapWidget() const { return m_mapWidget; }
  CUIDialog* GetKillConfirmation() const { return m_killConfirmation; }
  const std::map<uint32_t, std::unique_ptr<CGUIMiniMapAlertMarker>>& GetMarkers() const { return m_markers; }
  // The quad a marker draws (clip space, its icon's UVs) and the icon;
  // false for an id without a placed marker.
  bool GetMarkerQuad(uint32_t id, SGUIMiniMapVertex (&quad)[6], uint8_t& icon) const;
  uint32_t GetObjectPassState() const { return m_objectPass; }
  size_t GetObjectPassCursor() const { return m_objectCursor; }
  // The map's picture file, when the map brings one and its name is safe.
  static std::string MapPicturePath(const std::string& mapName);

 private:
  CGUIMiniMap(CGUIPanelSlider* slider, CGUIGameWidget* gameWidget, CLogTypeBase* session, IGUIVisualWorld* world,
              CUILayoutFile&& layout);
  void SetDefaultProperties(const std::string& layout);
  void Unregister();
  CGdPlayerBase* GetLocalPlayer() const;
  uint32_t GetGameMode() const;
  uint32_t FogFlags(const CGdEntity& entity) const;
  void AddEntityDot(std::vector<SGUIMiniMapDot>& list, const SGUIMiniMapDotStyle& style, const CGdEntity& entity);
  // Moves the camera to the buffer's selected entry; not to the origin.
  void JumpToSelectedAlert(bool selected);
  void UpdateCameraView();
  void UpdateScreenQuad();
  void UpdateQuickActionButtons();
  bool OwnsFinishedBuilding(CGdPlayerBase& player, uint32_t type) const;
  std::u16string GetQuickActionTooltip(uint32_t index) const;
  std::u16string GetDestroyTooltip() const;
  bool CanKillSelection(CGdPlayerBase& player) const;
  void AddQuad(CUIBatchRenderer& batches, int32_t depth, CDspMaterial* material, const SGUIMiniMapVertex* v,
               uint32_t count, uint32_t primitive) const;

  // Delegates.
  void OnMapMouseDown(CUIWidget* sender, const CUIMouseEvent* e);
  void OnMapMouseMove(CUIWidget* sender, const CUIMouseEvent* e);
  void OnMapMouseUp(CUIWidget* sender, const CUIMouseEvent* e);
  void OnMapClick(CUIWidget* sender, const CUIMouseEvent* e);
  void OnQuickActionButton(CUIWidget* sender, const CUIMouseEvent* e);
  void OnGotoAlertButton(CUIWidget* sender, const CUIMouseEvent* e);
  void OnQuickActionsToggle(CUIWidget* sender, const CUIMouseEvent* e);
  void OnDestroyButton(CUIWidget* sender, const CUIMouseEvent* e);
  void OnKillConfirmed(CUIDialog* box, EMessageBoxResult result);

  uint32_t m_quickActionsOpen = 1;
  CUIWidget* m_quickActionsPanel = nullptr;
  CUIWidget* m_quickActionsButton = nullptr;
  IGUIVisualWorld* m_world;
  CGUIFoWLayer* m_fow = nullptr;
  CGUIGameWidget* m_gameWidget;
  CLogTypeBase* m_session;
  CGUIPanelSlider* m_slider;
  CUIWidget* m_mapWidget = nullptr;
  uint32_t m_dragging = 0;
  uint32_t m_showDots = 0;
  CUIWidget* m_quickActionButtons[5] = {};
  CUIWidget* m_destroyButton = nullptr;
  CUIWidget* m_gotoAlertButton = nullptr;
  std::unique_ptr<CDspMaterial> m_terrainMaterial;
  float m_mapWidth = 0.0f;
  float m_mapHeight = 0.0f;
  SGUIMiniMapArea m_area;
  SGUIMiniMapVertex m_cameraTriangles[6];
  SGUIMiniMapVertex m_cameraLines[6];
  bool m_cameraOutline = false;
  bool m_cameraShown = false;
  std::unique_ptr<CDspVertexColorMaterial> m_cameraMaterial;
  SGUIMiniMapIcon m_icons[kIconCount];
  std::vector<std::string> m_acquired;
  std::vector<SGUIMiniMapDot> m_dots[kListCount];
  uint64_t m_dirty = 0x24;
  uint32_t m_objectPass = 1;
  size_t m_objectCursor = 0;
  std::vector<SGdEntityRef> m_objectRefs;
  SUIRect m_panelRect;
  std::map<uint32_t, std::unique_ptr<CGUIMiniMapAlertMarker>> m_markers;
  std::map<uint32_t, std::pair<float, float>> m_markerPixels;  // where each marker was placed
  uint32_t m_markerCount = 0;
  std::vector<SGUIMiniMapQuestTarget> m_questTargets;
  uint32_t m_shownQuest = 0xFFFFFFFFu;
  std::vector<uint32_t> m_questMarkerIds;
  CRPGData* m_rpgData = nullptr;  // the local player's, listened to
  SGUIMiniMapVertex m_screenQuad[6];
  CLogCheckBattleAnalyser* m_battleAnalyser = nullptr;
  uint32_t m_refreshAfterSlide = 0;
  CGUIMiniMapAlertBuffer m_alerts;
  CUIDialog* m_killConfirmation = nullptr;
  ClockNs m_clock;
  std::function<void(const std::string&)> m_playSound;
  // What the minimap registered with, so the destructor undoes exactly that.
  bool m_selectionRegistered = false;
  bool m_idRegistered = false;
};
