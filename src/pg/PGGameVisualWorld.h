#pragma once
// The running game's visual world behind the interface's door: it owns the
// game's visual main and the camera controllers by camera mode, and answers
// the interface with screen rays from the current camera, the ground, the fog
// of war and the twins picked by the visual main's services, and the marks the
// interface shows on them. The menus that start a game hand its factory to the
// game widget, which makes one for every game.

#include <memory>

#include "gui/GUIGameWidget.h"
#include "gui/GUIVisualWorld.h"
#include "ui/UIRect.h"
#include "vis/object/VisAttachedEffect.h"
#include "vis/overlay/VisWorldMarker.h"

class CPGGameConsoleOperations;
class CPGGameDebugOverlay;
class CVisCameraController;
class CVisDirectControlHandle;
class CVisSceneCameraBlockers;
class CVisTrackCameraController;
class CVisInterfaceServices;
class CVisMain;
struct SVisPick;
struct SVisPickView;

// One of the visual world's camera controllers as the interface moves it.
class CPGGameCamera : public IGUICamera {
 public:
  void Bind(CVisCameraController* camera) { m_camera = camera; }
  uint8_t GetKind() const override;
  CGeoVector3 GetPosition() const override;
  CGeoVector3 GetLookAtPoint() const override;
  void MoveTo(const CGeoVector3& point) override;
  void SetPosition(const CGeoVector3& eye) override;
  void Pan(float right, float up, float forward) override;
  void Rotate(const CGeoVector3& delta) override;
  void SetUserMoved(bool moved) override;
  void SetDistance(float distance) override;
  float GetDistance() const override;
  // The third-person camera only: its yaw turns the view about the figure.
  void TurnToDirection(float x, float z) override;
  int32_t GetZoomLevel() const override;
  void SetZoomStep(int8_t step) override;
  void SetFieldOfView(float fov) override;
  void SetZoomStepParameters(float distance, float pitch) override;

 private:
  CVisCameraController* m_camera = nullptr;
};

class CPGGameVisualWorld : public IGUIVisualWorld {
 public:
  // How far a pick ray reaches (its direction's length).
  static constexpr float kRayLength = 10000.0f;

  // The visual main of the start's game (the visual clock runs on its own
  // accumulated time while it lives) and the seven cameras through the
  // start's view, the iso camera current, with the fog of war shown and the
  // game's far filter distance.
  explicit CPGGameVisualWorld(const SGUIVisualWorldStart& start);
  ~CPGGameVisualWorld() override;
  // The factory the game widget is handed.
  static std::unique_ptr<IGUIVisualWorld> Create(const SGUIVisualWorldStart& start);
  std::unique_ptr<IGUIPortraitRenderer> CreatePortraitRenderer() override;
  // The game's debug overlay, made with the visual main.
  IGUIDebugOverlay* GetDebugOverlay() override;
  void DumpIsoCameraPosition() const override;
  // The console's "Vis" and "Debug" operations on this world.
  IGUIConsoleVisual* GetConsoleVisual() override;
  IGUIConsoleDebug* GetConsoleDebug() override;

  void Update() override;
  void PrepareFrame() override;
  void Render(bool dialogBackground, bool shaderModel2) override;
  float GetFadeCover() const override;
  float GetStepTime() const override;

  // The steered figure's visual through the direct-control handle.
  void AttachDirectControl(const SGdEntityRef& figure) override;
  void DetachDirectControl(uint32_t keep) override;
  SDirectControlState GetDirectControlState() const override;
  void MoveDirectControl(const CGeoVector3& point, float yaw, float speed, uint32_t step) override;
  float GetGroundHeight(float x, float z) const override;
  bool GetCameraPose(uint32_t mode, CGeoVector3& eye, CGeoVector3& lookAt) const override;
  void SetThirdPersonFocus(const SGdEntityRef* figure) override;
  // Through the track camera's takes.
  bool AddCameraTake(const std::string& path, const std::string& sourceTag, const std::string& targetTag) override;
  bool PlayCameraTakes(bool looped) override;
  void ClearCameraTakes() override;
  // Dialog-state markers and the near-camera fade off while a cut-scene or a
  // conversation runs.
  void SetCutSceneDisplay(bool on) override;
  void OnLoadingFinished() override;
  void SetModeFlags(bool cutSceneActive, bool dialogueCloseUp) override;
  void SetInterfaceHidden(bool hidden) override;
  // On the figure's visual through the interface services.
  void PlayTalkAnimation(const SGdEntityRef& figure, const std::string& path, float seconds,
                         uint32_t gesture) override;
  void StopTalkAnimation(const SGdEntityRef& figure) override;

  // The cameras are made anew from a savegame only once all seven were read.
  void SaveCameraBlocks(CBaseStreamOutput& out) const override;
  void LoadCameraBlocks(CBaseStreamInput& in) override;
  void SaveVisualState(CBaseStreamOutput& out) const override;
  void LoadVisualState(CBaseStreamInput& in) override;

  IGUICamera* GetCamera() const override;
  uint32_t GetCameraMode() const override;
  void SetCameraMode(uint32_t mode) override;
  void CycleCamera() override;
  void SetOutOfCharacterCameraShown(bool shown) override;
  IGUICamera* GetOutOfCharacterCamera() const override;
  void ReloadLighting() override;
  void OnDeviceReset() override;
  void CycleRenderMode() override;
  void TakeSquareScreenshot(const std::string& file, uint32_t sizeCode) override;

  // The ray from the camera's eye through a point of the virtual screen,
  // with a unit direction; a zero ray without a camera.
  SGUIRay GetScreenRay(float x, float y) const override;
  GUIPickList PickEntities(const SGUIRay& ray, float factor) const override;
  GUIPickList CollectVisualsInScreenRect(const SGUIScreenRect& rect) const override;
  GUIPickList CollectVisualsInFrustum() const override;
  GUIPickList CollectVisualsInSphere(const SGUISphere& sphere) const override;
  bool IntersectTerrain(const SGUIRay& ray, CGeoVector3& point) const override;
  bool IsFOWDisplayFlagSet() const override;
  // The fog option of the visual main (debug mode) keeps it off.
  void SetFOWDisplayFlag(bool flag, bool remember) override;
  void SetFogUpdate(bool on) override;
  // In sight and explored wherever the fog is not shown or not yet known.
  uint32_t GetFogOfWarFlagsAt(float x, float z) const override;

  // The minimap: the world's height field size, its terrain picture, the
  // terrain's fog coverage and the current camera's corners.
  uint32_t GetTeamColor(uint8_t index) const override;
  void GetMiniMapSize(uint32_t& width, uint32_t& height) const override;
  std::unique_ptr<CDspMaterial> CreateMiniMapTerrain(const int32_t (&texels)[4]) override;
  void ApplyFogOfWar(CDspTexturedMaterial& material) const override;
  bool GetCameraCorners(CGeoVector3 (&corners)[8]) const override;
  void AddWorldMarker(uint32_t id, float x, float z, float size, float height, uint32_t kind) override;
  void RemoveWorldMarker(uint32_t id) override;
  const CVisWorldMarkerSet& GetWorldMarkers() const { return *m_worldMarkers; }

  void ShowWaypoints(const std::vector<SGdPoint2>& points) override;
  void ClearWaypoints() override;
  void SetSelectionMarks(const std::vector<SGUISelectionMark>& marks) override;
  void SetHealthBars(const std::vector<SGUIHealthBar>& bars) override;
  void SetNameLabels(const std::vector<SGUINameLabel>& labels) override;
  void SetFieldLabels(const std::vector<SGUIFieldLabel>& labels) override;
  void SetRallyFlag(const SGdEntityRef& building, bool on) override;
  void ShowGotoEffect(const CGeoVector3& point) override;
  void PlayOrderAcknowledgement(const std::vector<uint32_t>& selection, const CGeoVector3& target,
                                uint32_t setKind) override;
  // Over the visual main's preview object.
  void ShowBuildingGhost(const std::string& displayFile, const CGeoVector3& position, float angle) override;
  void SetBuildingGhostTransform(const CGeoVector3& position, float angle) override;
  void SetBuildingGhostColour(float alpha, float red, float green, float blue, bool visible) override;
  void RemoveBuildingGhost() override;
  // Hung below the figure's visual; the handle empties when the visual goes.
  void ShowToolEffect(const SGdEntityRef& figure, const std::string& effectFile) override;
  void RemoveToolEffect() override;

  // The current camera's pick view (false without a camera).
  bool GetPickView(SVisPickView& view) const;

  CVisMain* GetVisMain() const { return m_visMain.get(); }
  // The controller of a camera mode (null for one not built, or out of range).
  CVisCameraController* GetCameraController(uint32_t mode) const;
  CVisCameraController* GetCurrentCameraController() const { return m_currentCamera; }
  // Puts a controller in its mode's slot (the current one stays current).
  void SetCameraController(uint32_t mode, std::unique_ptr<CVisCameraController> controller);

 private:
  CVisInterfaceServices* Services() const;
  CVisTrackCameraController* TrackCamera() const;
  SUIRect ViewRect() const;
  GUIPickList ToGUI(const std::vector<SVisPick>& picks, bool withDistance) const;

  std::unique_ptr<CVisMain> m_visMain;
  // What stops the third-person camera (the scene's objects).
  std::unique_ptr<CVisSceneCameraBlockers> m_blockers;
  // One controller per mode; a test may replace or empty a slot.
  std::unique_ptr<CVisCameraController> m_cameras[kCameraCount];
  CVisCameraController* m_currentCamera = nullptr;  // one of m_cameras, or null
  mutable CPGGameCamera m_camera;  // bound to the current controller when asked
  mutable CPGGameCamera m_outOfCharacterCamera;
  bool m_outOfCharacterShown = false;
  std::function<SUIRect()> m_viewRect;
  CVisFxHandle m_toolEffect;
  // Scene nodes: they go before the visual main.
  std::unique_ptr<CVisWorldMarkerSet> m_worldMarkers = std::make_unique<CVisWorldMarkerSet>();
  std::unique_ptr<CVisDirectControlHandle> m_directControl;
  // Goes before the visual main, whose frame draws it.
  std::unique_ptr<CPGGameDebugOverlay> m_debugOverlay;
  // Over the visual main and the overlay: goes before both.
  std::unique_ptr<CPGGameConsoleOperations> m_console;
};

// A game widget over the whole desktop, its child, that makes each game's
// visual world with the factory above.
CGUIGameWidget* PGCreateGameWidget();
