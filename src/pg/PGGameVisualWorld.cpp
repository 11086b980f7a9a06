/*
 * Ties the game's interface to the visual main, the camera controllers and the helpers that draw
 * or pick in the world. The controllers sit in slots indexed by camera mode, and m_currentCamera
 * is a bare pointer to one of them, so code that replaces a controller must also re-point it. For
 * a frame, PrepareFrame moves the cameras and prepares the visual main, then Render draws through
 * the current or the out-of-character camera. Picking turns a screen position into a ray, the ray
 * into visuals, and those into entities that still exist. Nearly everything reaches the scene
 * through m_visMain, which is therefore created first and released last.
 */
#include "pg/PGGameVisualWorld.h"

#include <cmath>

#include "pg/PGGameDebugOverlay.h"
#include "pg/PGCameraDebugPages.h"
#include "pg/PGGameConsoleOperations.h"
#include "base/Config.h"
#include "debug/DebugMythbinder2Main.h"
#include "debug/DebugVisualWorldPages.h"
#include "base/DbgLogger.h"
#include "base/GeoMatrix.h"
#include "base/GeoRay.h"
#include "base/GeoTransform.h"
#include "dsp/DspStdMaterials.h"
#include "dsp/DspView.h"
#include "dsp/drw/DrwNode.h"
#include "gd/GdMain.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/world/GdWorld.h"
#include "geo/GeoCamera.h"
#include "geo/TrnHeightField.h"
#include "gui/GUIHelpers.h"
#include "mtl/MtlWaterParameters.h"
#include "pg/PGPreviewScenes.h"
#include "trn/TrnCoverageMap.h"
#include "trn/TrnMain.h"
#include "ui/UIDesktop.h"
#include "ui/UIFontManager.h"
#include "ui/UIToolkit.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisRoomScene.h"
#include "vis/base/VisTime.h"
#include "vis/camera/VisCameraController.h"
#include "vis/main/VisMinimapTerrainPainter.h"
#include "vis/camera/VisDebugCameraController.h"
#include "vis/camera/VisFreeCameraController.h"
#include "vis/camera/VisIsoCameraController.h"
#include "vis/camera/VisStillCameraController.h"
#include "vis/camera/VisThirdPersonCameraController.h"
#include "vis/camera/VisTrackCameraController.h"
#include "vis/main/VisCameraBlockers.h"
#include "vis/figure/VisFigureBase.h"
#include "vis/effect/VisFxNodeBase.h"
#include "vis/main/VisInterfaceServices.h"
#include "vis/main/VisMain.h"
#include "vis/main/VisPreviewObject.h"
#include "vis/overlay/VisOverlaySwitches.h"
#include "vis/scene/VisScene.h"
#include "vis/sound/VisSound.h"
#include "vis/view/VisTerrain.h"

namespace {

// The ray's direction is expected to have length 1, as GetScreenRay returns it; the segment then
// reaches exactly kRayLength from its origin. A longer direction would stretch the reach by the
// same factor.
CGeoRay Segment(const SGUIRay& ray) {
  return CGeoRay(ray.origin, ray.direction * CPGGameVisualWorld::kRayLength);
}

SVisRect ToVis(const SUIRect& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace

// ---- The camera as the interface moves it ----------------------------------------------

uint8_t CPGGameCamera::GetKind() const { return m_camera->GetKind(); }
CGeoVector3 CPGGameCamera::GetPosition() const { return m_camera->GetPosition(); }
CGeoVector3 CPGGameCamera::GetLookAtPoint() const { return m_camera->GetLookAtPoint(); }
void CPGGameCamera::MoveTo(const CGeoVector3& point) { m_camera->MoveTo(point); }
void CPGGameCamera::SetPosition(const CGeoVector3& eye) { m_camera->SetPosition(eye); }
void CPGGameCamera::Pan(float right, float up, float forward) { m_camera->Pan(right, up, forward); }
void CPGGameCamera::Rotate(const CGeoVector3& delta) { m_camera->Rotate(delta); }
void CPGGameCamera::SetUserMoved(bool moved) { m_camera->SetUserMoved(moved); }

void CPGGameCamera::SetDistance(float distance) {
  // Distance and zoom exist only on look-at cameras. For another kind the cast gives null and the
  // call has no effect, so callers need not ask for the kind first.
  if (auto* lookAt = dynamic_cast<CVisLookAtCameraController*>(m_camera)) lookAt->SetDistance(distance);
}

// The iso and third-person cameras have zoom steps; the other look-at
// cameras answer -1 and ignore a step.
float CPGGameCamera::GetDistance() const {
  // A camera that is no look-at camera answers 0, which stands for "no distance" and not for an
  // eye at the target.
  const auto* lookAt = dynamic_cast<const CVisLookAtCameraController*>(m_camera);
  return lookAt ? lookAt->GetDistance() : 0.0f;
}

// The yaw turns the view's ground direction the way it turns atan2(x, z).
void CPGGameCamera::TurnToDirection(float x, float z) {
  // A zero vector has no direction: atan2(0, 0) would give 0 and swing the camera round to the z
  // axis.
  if (dynamic_cast<CVisThirdPersonCameraController*>(m_camera) == nullptr || (x == 0.0f && z == 0.0f)) return;
  const CGeoVector3 forward = m_camera->GetTransform().rotation.Row(2);
  // A view straight up or down has no ground direction to measure the turn from, so the camera
  // keeps its angles.
  if (forward.x == 0.0f && forward.z == 0.0f) return;
  float pitch = m_camera->GetPitch();
  // Adds the angle between the wanted and the present ground direction to the yaw. Looking along z
  // (0, 1) and asked for x (1, 0), the turn is atan2(1, 0) - atan2(0, 1) = 1.571 - 0, a quarter
  // turn. The sum is not wrapped here, so it can leave the range of one full turn.
  float yaw = m_camera->GetYaw() + std::atan2(x, z) - std::atan2(forward.x, forward.z);
  float roll = m_camera->GetRoll();
  m_camera->SetAngles(&pitch, &yaw, &roll);
}

int32_t CPGGameCamera::GetZoomLevel() const {
  // -1 marks a camera without zoom levels, so that 0 remains usable as a level.
  const auto* lookAt = dynamic_cast<const CVisLookAtCameraController*>(m_camera);
  return lookAt ? lookAt->GetZoomLevel() : -1;
}

void CPGGameCamera::SetZoomStep(int8_t step) {
  if (auto* lookAt = dynamic_cast<CVisLookAtCameraController*>(m_camera)) lookAt->SetZoomStep(step);
}

void CPGGameCamera::SetFieldOfView(float fov) { m_camera->SetFov(fov); }

void CPGGameCamera::SetZoomStepParameters(float distance, float pitch) {
  // Step parameters belong to the iso camera alone; the third-person camera has zoom steps too but
  // is not changed here.
  if (auto* iso = dynamic_cast<CVisIsoCameraController*>(m_camera)) iso->SetStepParameters(distance, pitch);
}

// ---- The visual world of a game ---------------------------------------------------------

CPGGameVisualWorld::CPGGameVisualWorld(const SGUIVisualWorldStart& start) : m_viewRect(start.viewRect) {
  // The visual clock runs on its own accumulated time while the game runs.
  if (CVisTime* clock = CVisTime::Instance()) {
    // Flipped once here and once more in the destructor, so the two calls must stay paired for the
    // clock to return to its earlier mode. A missing clock is only logged, and the world is still
    // built.
    clock->FlipMode();
  } else {
    CDbgLogger::Instance()->Log(kLogError, "GUI", "CGUIGameWidget::InitGameWidgetControl() CVisTime is not initialized.");
  }
  // Comes before the cameras, because the scene, the height field, the clock and the camera shake
  // they are given are all obtained through it.
  m_visMain = std::make_unique<CVisMain>(start.game, start.sound, start.battleAnalyser, CUIFontManager::Instance(),
                                         start.progress);
  // The seven cameras in mode order, each through the widget's view. All but
  // the still and third-person cameras start at the same place.
  const CGeoVector3 origin(CGUIGameWidget::kCameraStart[0], CGUIGameWidget::kCameraStart[1],
                           CGUIGameWidget::kCameraStart[2]);
  CVisScene* scene = m_visMain->GetScene();
  const CTrnHeightField* heights = VisHeightFieldOf(scene);
  // The third-person camera receives a bare pointer to this object, so it must exist before that
  // camera and outlive it. The destructor releases the cameras in its body, while this member goes
  // only afterwards. LoadCameraBlocks hands the same object to the loaded camera.
  m_blockers = std::make_unique<CVisSceneCameraBlockers>(scene);
  m_cameras[kCameraIso] = std::make_unique<CVisIsoCameraController>(start.view, "game_widget_isocamera", origin, heights);
  m_cameras[kCameraFree] =
      std::make_unique<CVisFreeCameraController>(start.view, "game_widget_freecamera", origin, heights);
  m_cameras[kCameraDebug] =
      std::make_unique<CVisDebugCameraController>(start.view, "game_widget_debugcamera", origin, heights);
  m_cameras[kCameraStill] = std::make_unique<CVisStillCameraController>(start.view, "game_widget_stillcamera", heights);
  m_cameras[kCameraThirdPerson] = std::make_unique<CVisThirdPersonCameraController>(
      start.view, "game_widget_thirdpersoncamera", m_blockers.get(), heights);
  m_cameras[kCameraTrack] =
      std::make_unique<CVisTrackCameraController>(start.view, "game_widget_trackcamera", origin, heights);
  m_cameras[kCameraOutOfCharacter] =
      std::make_unique<CVisDebugCameraController>(start.view, "game_widget_outofcharacter", origin, heights);
  // The constructors do not receive the clock and the visual services, so they are set afterwards.
  // LoadCameraBlocks has to repeat this, and the shake below, for the controllers it builds.
  for (std::unique_ptr<CVisCameraController>& camera : m_cameras) {
    camera->SetClock(VisTimeOf(scene));
    camera->SetServices(VisServicesOf(scene));
  }
  m_cameras[kCameraIso]->SetShake(&m_visMain->GetCameraShake());
  // Not remembered: a fog the game's option switched off stays off.
  m_visMain->SetFOWDisplayFlag(true, false);
  m_visMain->SetMaxDistance(CGUIGameWidget::kFarFilterDistance);
  // Matches the fog of war and the filter distance set just above, which are the values
  // SetCameraMode uses for the iso camera.
  m_currentCamera = m_cameras[kCameraIso].get();
}

// The order matters. The console and the debug overlay refer to the visual main, and the overlay's
// camera pages call back into this object, so they go first. The current camera is a bare pointer
// and is cleared before its owner is. The visual main goes last, since the cameras, the direct
// control and the markers were built on its scene.
CPGGameVisualWorld::~CPGGameVisualWorld() {
  m_console.reset();
  m_debugOverlay.reset();
  m_currentCamera = nullptr;
  m_directControl.reset();
  for (std::unique_ptr<CVisCameraController>& camera : m_cameras) camera.reset();
  if (CVisTime* clock = CVisTime::Instance()) clock->FlipMode();
  m_worldMarkers.reset();
  m_visMain.reset();
}

IGUIDebugOverlay* CPGGameVisualWorld::GetDebugOverlay() {
  // Built on the first request, so a game that never opens the overlay does not pay for it. The
  // pages are added in the same step and therefore only once.
  if (!m_debugOverlay) {
    m_debugOverlay = std::make_unique<CPGGameDebugOverlay>(*m_visMain);
    if (CDebugMythbinder2Main* overlay = m_debugOverlay->GetOverlay()) {
      DebugAddVisualWorldPages(*overlay, *m_visMain);
      // The page asks for the controller by mode each time instead of keeping a pointer, because
      // LoadCameraBlocks and SetCameraController replace the controllers while the overlay lives
      // on.
      PGAddCameraDebugPages(*overlay, [this](uint32_t mode) -> const CVisCameraController* {
        return GetCameraController(mode);
      });
    }
  }
  return m_debugOverlay.get();
}

IGUIConsoleVisual* CPGGameVisualWorld::GetConsoleVisual() {
  // One object serves both the visual and the debug console. It gets a function instead of the
  // overlay itself, so opening the console does not yet create the overlay; the first command that
  // needs it does.
  if (!m_console) m_console = std::make_unique<CPGGameConsoleOperations>(*m_visMain, [this] { return GetDebugOverlay(); });
  return m_console.get();
}

IGUIConsoleDebug* CPGGameVisualWorld::GetConsoleDebug() {
  // Called for its side effect: it creates the shared object if there is none. The return below
  // then converts that object to its other interface.
  GetConsoleVisual();
  return m_console.get();
}

std::unique_ptr<IGUIVisualWorld> CPGGameVisualWorld::Create(const SGUIVisualWorldStart& start) {
  return std::make_unique<CPGGameVisualWorld>(start);
}

void CPGGameVisualWorld::Update() { m_visMain->Update(); }

void CPGGameVisualWorld::SaveCameraBlocks(CBaseStreamOutput& out) const {
  // The blocks follow one another in slot order, and nothing written here names the mode.
  // LoadCameraBlocks must read them in the same order; a changed order would feed one camera's
  // data to another.
  for (const std::unique_ptr<CVisCameraController>& camera : m_cameras) camera->Save(out);
}

// Builds a complete second set of cameras from the stream before it touches the present one. If a
// constructor throws, the old cameras and the current pointer are still intact.
void CPGGameVisualWorld::LoadCameraBlocks(CBaseStreamInput& in) {
  CVisScene* scene = m_visMain->GetScene();
  const CTrnHeightField* heights = VisHeightFieldOf(scene);
  // The view is not kept as a member, so it is taken from the old iso camera while that still
  // exists.
  CDspView* view = m_cameras[kCameraIso]->GetView();
  std::unique_ptr<CVisCameraController> loaded[kCameraCount];
  loaded[kCameraIso] = std::make_unique<CVisIsoCameraController>(view, in, heights);
  loaded[kCameraFree] = std::make_unique<CVisFreeCameraController>(view, in, heights);
  loaded[kCameraDebug] = std::make_unique<CVisDebugCameraController>(view, in, heights);
  loaded[kCameraStill] = std::make_unique<CVisStillCameraController>(view, in, heights);
  // Takes the newly loaded iso camera, not the one in m_cameras, which the loop below destroys.
  // The pointer survives the move into the slot, because moving a unique_ptr leaves the object
  // where it is. It also means that the iso camera must be read before this one.
  loaded[kCameraThirdPerson] = std::make_unique<CVisThirdPersonCameraController>(
      view, m_blockers.get(), loaded[kCameraIso].get(), in, heights);
  loaded[kCameraTrack] = std::make_unique<CVisTrackCameraController>(view, in, heights);
  loaded[kCameraOutOfCharacter] = std::make_unique<CVisDebugCameraController>(view, in, heights);
  // Must be read before the swap: GetCameraMode finds the mode by comparing addresses, and after
  // the loop m_currentCamera points to a destroyed controller until it is set again.
  const uint32_t mode = GetCameraMode();
  for (uint32_t m = 0; m < kCameraCount; ++m) {
    loaded[m]->SetClock(VisTimeOf(scene));
    loaded[m]->SetServices(VisServicesOf(scene));
    m_cameras[m] = std::move(loaded[m]);
  }
  // The shake belongs to the visual main and is not known to the new iso camera, so it is
  // connected again as in the constructor.
  m_cameras[kCameraIso]->SetShake(&m_visMain->GetCameraShake());
  // With no current camera the mode was kCameraCount, and the pointer stays null instead of
  // reading past the array.
  m_currentCamera = mode < kCameraCount ? m_cameras[mode].get() : nullptr;
}

void CPGGameVisualWorld::SaveVisualState(CBaseStreamOutput& out) const { m_visMain->SaveState(out, 2); }
void CPGGameVisualWorld::LoadVisualState(CBaseStreamInput& in) { m_visMain->LoadState(in); }

// The out-of-character camera is updated even while it is not shown. The visual main is prepared
// with the current camera in either case; the choice between the two is made in Render.
void CPGGameVisualWorld::PrepareFrame() {
  if (CVisCameraController* outOfCharacter = m_cameras[kCameraOutOfCharacter].get()) outOfCharacter->Update();
  if (m_currentCamera) m_currentCamera->Update();
  m_visMain->PrepareFrame(m_currentCamera);
}

void CPGGameVisualWorld::Render(bool dialogBackground, bool shaderModel2) {
  // If the out-of-character camera is switched on but its slot is empty, the frame falls back to
  // the current camera.
  CVisCameraController* outOfCharacter = m_outOfCharacterShown ? m_cameras[kCameraOutOfCharacter].get() : nullptr;
  m_visMain->RenderFrame(outOfCharacter ? outOfCharacter : m_currentCamera, dialogBackground, shaderModel2);
}

float CPGGameVisualWorld::GetFadeCover() const { return m_visMain->GetFadeCover(); }

float CPGGameVisualWorld::GetStepTime() const {
  const CVisTime* clock = CVisTime::Instance();
  return clock ? clock->GetStepTime() : 0.0f;
}

void CPGGameVisualWorld::AttachDirectControl(const SGdEntityRef& figure) {
  // The handle is made for the first figure and kept after DetachDirectControl, which only
  // releases the figure. A later attach binds the same handle to the next one.
  if (!m_directControl) m_directControl = std::make_unique<CVisDirectControlHandle>(VisServicesOf(m_visMain->GetScene()));
  m_directControl->Bind(figure);
}

void CPGGameVisualWorld::DetachDirectControl(uint32_t keep) {
  if (m_directControl) m_directControl->Release(keep != 0);
}

IGUIVisualWorld::SDirectControlState CPGGameVisualWorld::GetDirectControlState() const {
  SDirectControlState out;
  // Before the first attach there is no handle, and the caller gets the default state.
  if (!m_directControl) return out;
  const SVisDirectControlState state = m_directControl->GetState();
  out.current = state.current;
  out.previous = state.previous;
  out.mode = state.mode;
  out.raised = state.raised;
  return out;
}

void CPGGameVisualWorld::MoveDirectControl(const CGeoVector3& point, float yaw, float speed, uint32_t step) {
  if (m_directControl) m_directControl->Move(point, yaw, speed, step);
}

// Turns metres into cells and reads the field there. With an inverse cell size of 0.5, x = 10
// becomes u = 5. Outside the field, or without one, the answer is 0, which a caller cannot tell
// from real ground at height 0.
float CPGGameVisualWorld::GetGroundHeight(float x, float z) const {
  const CTrnHeightField* field = VisHeightFieldOf(m_visMain->GetScene());
  if (!field) return 0.0f;
  const float u = x * field->GetInvCellSizeX(), v = z * field->GetInvCellSizeY();
  // Written as a negated "inside" test so that NaN coordinates, for which each comparison is
  // false, also end here and not in the height lookup.
  if (!(u >= 0.0f && v >= 0.0f && u < float(field->GetColumns()) && v < float(field->GetRows()))) return 0.0f;
  return field->GetHeight(u, v);
}

// On false, eye and lookAt are left as the caller had them.
bool CPGGameVisualWorld::GetCameraPose(uint32_t mode, CGeoVector3& eye, CGeoVector3& lookAt) const {
  const CVisCameraController* camera = GetCameraController(mode);
  if (!camera) return false;
  eye = camera->GetPosition();
  lookAt = camera->GetLookAtPoint();
  return true;
}

// With a figure the third-person camera starts to follow it; with null it stops and the iso camera
// takes over the view. Neither case changes m_currentCamera, so switching the mode remains the
// caller's task.
void CPGGameVisualWorld::SetThirdPersonFocus(const SGdEntityRef* figure) {
  auto* third = dynamic_cast<CVisThirdPersonCameraController*>(m_cameras[kCameraThirdPerson].get());
  CVisCameraController* iso = m_cameras[kCameraIso].get();
  if (!third) return;
  if (figure) {
    third->StartFollowing(figure, iso);
    return;
  }
  // The iso camera takes the third-person view over and glides from it back
  // to its own.
  if (auto* isometric = dynamic_cast<CVisIsoCameraController*>(iso)) {
    isometric->TakeOver(*third);
  } else if (iso) {
    // The slot can hold another kind of controller through SetCameraController. Such a camera
    // cannot glide, so it is just moved to the point the third-person camera looks at.
    iso->MoveTo(third->GetLookAtPoint());
  }
  // Comes after the hand-over, so that the iso camera still reads the view of a camera that is
  // following its figure.
  third->StartFollowing(nullptr, nullptr);
}

// Null when the track slot is empty or holds another kind of controller; the callers below treat
// that as "no takes".
CVisTrackCameraController* CPGGameVisualWorld::TrackCamera() const {
  return dynamic_cast<CVisTrackCameraController*>(m_cameras[kCameraTrack].get());
}

bool CPGGameVisualWorld::AddCameraTake(const std::string& path, const std::string& sourceTag,
                                       const std::string& targetTag) {
  CVisTrackCameraController* track = TrackCamera();
  return track && track->AddTake(path, sourceTag, targetTag) != nullptr;
}

// False means that there was nothing to play, so the caller should not wait for an end. Playing
// does not make the track camera current; that needs SetCameraMode.
bool CPGGameVisualWorld::PlayCameraTakes(bool looped) {
  CVisTrackCameraController* track = TrackCamera();
  if (!track || track->GetTakeCount() == 0) return false;
  if (looped) {
    track->PlayAllLooped();
  } else {
    track->PlayAllOnce();
  }
  return true;
}

void CPGGameVisualWorld::ClearCameraTakes() {
  if (CVisTrackCameraController* track = TrackCamera()) track->Clear();
}

void CPGGameVisualWorld::OnLoadingFinished() { m_visMain->RegisterSoundPlugins(); }

void CPGGameVisualWorld::SetCutSceneDisplay(bool on) {
  CVisManager* services = VisServicesOf(m_visMain->GetScene());
  if (!services) return;
  // The settings are held by reference, so both switches take effect on the visual manager's own
  // copy. The console can set the same two one at a time, and the last writer wins.
  SVisSettings& settings = services->GetSettings();
  VisSetDialogStateSwitch(settings, on ? 1u : 0u);
  settings.nearCameraFade = on ? 1u : 0u;
}

void CPGGameVisualWorld::SetModeFlags(bool cutSceneActive, bool dialogueCloseUp) {
  CVisManager* services = VisServicesOf(m_visMain->GetScene());
  if (!services) return;
  SVisFrameFlags& flags = services->GetSettings().frame;
  flags.cutSceneActive = cutSceneActive ? 1 : 0;
  flags.dialogueCloseUp = dialogueCloseUp ? 1 : 0;
}

void CPGGameVisualWorld::SetInterfaceHidden(bool hidden) {
  if (CVisManager* services = VisServicesOf(m_visMain->GetScene())) VisSetInterfaceHidden(services->GetSettings(), hidden);
}

void CPGGameVisualWorld::PlayTalkAnimation(const SGdEntityRef& figure, const std::string& path, float seconds,
                                           uint32_t gesture) {
  if (CVisInterfaceServices* services = Services()) services->PlayTalkAnimation(figure, path, seconds, gesture != 0);
}

void CPGGameVisualWorld::StopTalkAnimation(const SGdEntityRef& figure) {
  if (CVisInterfaceServices* services = Services()) services->SetFigureAnimationFlag(figure);
}

void CPGGameVisualWorld::DumpIsoCameraPosition() const {
  if (const auto* iso = dynamic_cast<const CVisIsoCameraController*>(m_cameras[kCameraIso].get())) iso->DumpPosition();
}

IGUICamera* CPGGameVisualWorld::GetCamera() const {
  if (!m_currentCamera) return nullptr;
  // One wrapper is shared by all calls and bound again at each. A pointer kept over a camera
  // change still leads to the earlier controller until GetCamera is called again, so it should be
  // fetched anew for each use, above all after cameras have been loaded.
  m_camera.Bind(m_currentCamera);
  return &m_camera;
}

CVisCameraController* CPGGameVisualWorld::GetCameraController(uint32_t mode) const {
  return mode < kCameraCount ? m_cameras[mode].get() : nullptr;
}

// The mode is not stored but found by comparing the current pointer with the slots. kCameraCount
// means "none", and callers have to test for it before using the result as an index.
uint32_t CPGGameVisualWorld::GetCameraMode() const {
  for (uint32_t mode = 0; mode < kCameraCount; ++mode) {
    if (m_currentCamera && m_cameras[mode].get() == m_currentCamera) return mode;
  }
  return kCameraCount;
}

// Changes the camera together with the display settings that depend on it. An unknown mode or an
// empty slot returns before anything is touched, so camera and fog cannot get out of step. The
// pose is not carried over; CycleCamera does that itself.
void CPGGameVisualWorld::SetCameraMode(uint32_t mode) {
  CVisCameraController* camera = GetCameraController(mode);
  if (!camera) return;
  m_visMain->SetFOWDisplayFlag(mode == kCameraIso, false);
  // Distance fog hides the far land under the low views; the iso camera's
  // view has no far land.
  m_visMain->SetFog(mode != kCameraIso, false);
  // The iso camera has its fixed filter distance, while the other modes share the configured one,
  // with 100 passed as the default. GetCameraCorners reads this value back, so the reported view
  // volume changes with the mode.
  m_visMain->SetMaxDistance(mode == kCameraIso ? CGUIGameWidget::kFarFilterDistance
                                               : CConfig::Instance()->GetFloat("VisMain", "FilterMaxDistance", 100.0f));
  m_currentCamera = camera;
}

void CPGGameVisualWorld::CycleRenderMode() {
  if (m_visMain) m_visMain->CycleTerrainDisplayMode();
}

void CPGGameVisualWorld::TakeSquareScreenshot(const std::string& file, uint32_t sizeCode) {
  if (m_visMain) m_visMain->TakeScreenshotBySizeCode(m_currentCamera, file, sizeCode, 1, 1);
}

void CPGGameVisualWorld::OnDeviceReset() {
  if (m_visMain) m_visMain->ResetTerrainAndLighting();
}

void CPGGameVisualWorld::ReloadLighting() {
  if (m_visMain) m_visMain->ReloadLightingConfiguration();
  CMtlWaterParameters& water = *CMtlWaterParameters::Instance();
  // Resetting first means that values absent from the file do not linger from an earlier load.
  water.ResetToDefaults();
  try {
    water.Load(CMtlWaterParameters::kPath);
  } catch (const std::exception& e) {
    // The built-in look stays; the log says why.
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "GUI", "The water parameters cannot be read: %s", e.what());
  }
  // Runs after a failed load as well, because the reset has already changed the parameters and the
  // listeners must pick that up.
  water.NotifyListeners();
}

// Goes round the first three modes and skips empty slots. From mode 1 it tries 2, 0 and then 1
// itself; from mode 4 it starts with (4 + 1) % 3 = 2, so a later mode also leads back into the
// round.
void CPGGameVisualWorld::CycleCamera() {
  const uint32_t mode = GetCameraMode();
  if (mode >= kCameraCount) return;
  for (uint32_t k = 1; k <= 3; ++k) {
    const uint32_t next = (mode + k) % 3;
    CVisCameraController* camera = m_cameras[next].get();
    if (!camera) continue;
    // The next camera takes the pose of the one left, and the fog of war
    // shows only under the iso camera.
    const CGeoVector3 position = m_currentCamera->GetPosition();
    // Position and orientation are read before SetCameraMode, which re-points m_currentCamera;
    // read afterwards, they would be the new camera's own pose.
    const SVisCameraOrientation orientation = m_currentCamera->GetOrientation();
    SetCameraMode(next);
    camera->SetPosition(position);
    camera->SetOrientation(orientation);
    return;
  }
}

void CPGGameVisualWorld::SetOutOfCharacterCameraShown(bool shown) {
  CVisCameraController* outOfCharacter = m_cameras[kCameraOutOfCharacter].get();
  // The pose is copied only on the change from hidden to shown. A repeated call with true keeps
  // the place to which the user has moved the camera since then.
  if (shown && !m_outOfCharacterShown && outOfCharacter && m_currentCamera) {
    outOfCharacter->SetPosition(m_currentCamera->GetPosition());
    outOfCharacter->SetOrientation(m_currentCamera->GetOrientation());
  }
  m_outOfCharacterShown = shown;
}

IGUICamera* CPGGameVisualWorld::GetOutOfCharacterCamera() const {
  CVisCameraController* outOfCharacter = m_cameras[kCameraOutOfCharacter].get();
  // While the camera is hidden the interface gets null and so cannot move it. The wrapper is
  // separate from GetCamera's, so both can be in use at the same time.
  if (!m_outOfCharacterShown || !outOfCharacter) return nullptr;
  m_outOfCharacterCamera.Bind(outOfCharacter);
  return &m_outOfCharacterCamera;
}

// Takes ownership of the controller and destroys the one in the slot. Clock, services and shake
// are not set here, so the controller must arrive with what it needs. A null controller empties
// the slot.
void CPGGameVisualWorld::SetCameraController(uint32_t mode, std::unique_ptr<CVisCameraController> controller) {
  if (mode >= kCameraCount) return;
  // The comparison has to come before the assignment below, which destroys the old controller and
  // would leave m_currentCamera pointing to it.
  if (m_currentCamera == m_cameras[mode].get()) m_currentCamera = controller.get();
  m_cameras[mode] = std::move(controller);
}

CVisInterfaceServices* CPGGameVisualWorld::Services() const { return m_visMain->GetInterfaceServices(); }

SUIRect CPGGameVisualWorld::ViewRect() const {
  return m_viewRect ? m_viewRect() : SUIRect{0.0f, 0.0f, 1024.0f, 768.0f};
}

// Collects the camera's transform, field of view and aspect for picking. It must agree with the
// picture on screen, or clicks would land beside what the player sees. False means there is no
// current camera, and out is untouched.
bool CPGGameVisualWorld::GetPickView(SVisPickView& out) const {
  const CVisCameraController* camera = m_currentCamera;
  if (!camera) return false;
  // The aspect of the picture the camera draws: its view's viewport, or the
  // view rectangle in screen pixels.
  float aspect = 0.0f;
  // A viewport of 1920 by 1080 gives 1.778. A zero width or height leaves the aspect at 0, which
  // selects the fallback below and avoids a division by zero.
  if (const CDspView* view = camera->GetView()) {
    uint32_t x = 0, y = 0, w = 0, h = 0;
    view->GetViewport(x, y, w, h);
    if (w && h) aspect = float(w) / float(h);
  }
  if (aspect <= 0.0f) {
    const SUIScreenScale& scale = UIGetScreenScale();
    const SUIRect r = ViewRect();
    // Virtual units can be scaled differently in x and y, so the ratio is taken in pixels. A
    // rectangle of 1024 by 768 with scales of 1.875 and 1.40625 covers 1920 by 1080 pixels: the
    // aspect is 1.778, not 1.333.
    const float w = r.Width() * scale.virtualToPixelX, h = r.Height() * scale.virtualToPixelY;
    aspect = w > 0.0f && h > 0.0f ? w / h : 4.0f / 3.0f;
  }
  out = VisMakePickView(camera->GetTransform(), camera->GetFov(), aspect);
  return true;
}

// Gives the ray from the camera through a point in the interface's coordinates, with a direction
// of length 1. Without a camera, a usable rectangle or a direction the default ray is returned.
SGUIRay CPGGameVisualWorld::GetScreenRay(float x, float y) const {
  SVisPickView view;
  if (!GetPickView(view)) return {};
  const SUIRect r = ViewRect();
  if (r.Width() <= 0.0f || r.Height() <= 0.0f) return {};
  // Maps the rectangle to -1 to 1 on both axes, with y turned over because screen y grows
  // downwards. In a 1024 by 768 rectangle at the origin, the point (256, 192) becomes (-0.5, 0.5),
  // left of and above the centre.
  const float ndcX = 2.0f * (x - r.left) / r.Width() - 1.0f;
  const float ndcY = 1.0f - 2.0f * (y - r.top) / r.Height();
  const CGeoVector3 d = VisViewDirection(view, ndcX, ndcY);
  const float length = d.Length();
  if (!(length > 0.0f)) return {};
  return {view.camera.translation, d * (1.0f / length)};
}

// Turns visuals into entities for the interface and keeps their order. The distance is passed on
// only for ray and sphere picks; the rectangle and frustum lists carry 0, so they must not be
// sorted by it.
GUIPickList CPGGameVisualWorld::ToGUI(const std::vector<SVisPick>& picks, bool withDistance) const {
  GUIPickList out;
  CVisMain* vis = m_visMain.get();
  CGdMain* gd = vis ? vis->GetGdMain() : nullptr;
  if (!gd) return out;
  const bool fog = IsFOWDisplayFlagSet();
  for (const SVisPick& p : picks) {
    CGdEntity* entity = gd->GetIdAdministration().GetEntityByRef(p.ref);
    // A visual can outlast its entity, so references that no longer resolve are dropped. The
    // category is compared too, so an id that now leads to an entity of another category is not
    // taken for the picked one.
    if (!entity || entity->GetCategory() != p.ref.category) continue;
    SGUIPick pick;
    pick.distance = withDistance ? p.distance : 0.0f;
    pick.entity = entity;
    // Fogged picks stay in the list and are only marked; what to do with them is the caller's
    // decision. With the fog display off the mark keeps its default.
    if (fog) {
      const CGeoVector3& at = p.visual->GetWorldTransform().translation;
      pick.fogged = (GetFogOfWarFlagsAt(at.x, at.z) & kGUIFogInSight) == 0;
    }
    out.push_back(pick);
  }
  return out;
}

GUIPickList CPGGameVisualWorld::PickEntities(const SGUIRay& ray, float factor) const {
  CVisInterfaceServices* services = Services();
  if (!services) return {};
  return ToGUI(services->PickEntitiesOnRay(Segment(ray), factor), true);
}

GUIPickList CPGGameVisualWorld::CollectVisualsInScreenRect(const SGUIScreenRect& rect) const {
  CVisInterfaceServices* services = Services();
  SVisPickView view;
  if (!services || !GetPickView(view)) return {};
  const SUIRect viewport = ViewRect();
  const SVisRect selection{rect.left, rect.top, rect.right, rect.bottom};
  return ToGUI(services->CollectVisualsInScreenRect(view, ToVis(viewport), selection), false);
}

GUIPickList CPGGameVisualWorld::CollectVisualsInFrustum() const {
  CVisInterfaceServices* services = Services();
  SVisPickView view;
  if (!services || !GetPickView(view)) return {};
  return ToGUI(services->CollectVisualsInFrustum(view, CVisInterfaceServices::kSelectionDistance), false);
}

GUIPickList CPGGameVisualWorld::CollectVisualsInSphere(const SGUISphere& sphere) const {
  CVisInterfaceServices* services = Services();
  if (!services) return {};
  return ToGUI(services->CollectVisualsInSphere(sphere.centre, sphere.radius), true);
}

bool CPGGameVisualWorld::IntersectTerrain(const SGUIRay& ray, CGeoVector3& point) const {
  CVisInterfaceServices* services = Services();
  if (!services) return false;
  const STrnRayHit hit = services->IntersectTerrain(Segment(ray));
  // Without a hit the caller's point is not written, so it may be used only after a true result.
  if (!hit.hit) return false;
  point = hit.point;
  return true;
}

bool CPGGameVisualWorld::IsFOWDisplayFlagSet() const {
  const CVisMain* vis = m_visMain.get();
  return vis && vis->IsFOWDisplayFlagSet();
}

uint32_t CPGGameVisualWorld::GetTeamColor(uint8_t index) const {
  return m_visMain ? m_visMain->GetTeamColor(index) : 0xFFFFFFFF;
}

void CPGGameVisualWorld::GetMiniMapSize(uint32_t& width, uint32_t& height) const {
  // Cleared first, so that a missing world gives 0 by 0 and not whatever the caller's variables
  // held.
  width = height = 0;
  const CGdMain* gd = m_visMain ? m_visMain->GetGdMain() : nullptr;
  const CGdWorld* world = gd ? gd->GetWorld() : nullptr;
  if (!world) return;
  width = world->GetHeightField().GetColumns();
  height = world->GetHeightField().GetRows();
}

std::unique_ptr<CDspMaterial> CPGGameVisualWorld::CreateMiniMapTerrain(const int32_t (&texels)[4]) {
  if (!m_visMain) return nullptr;
  return VisCreateMinimapTerrainMaterial(*m_visMain, texels);
}

void CPGGameVisualWorld::ApplyFogOfWar(CDspTexturedMaterial& material) const {
  if (m_visMain) VisApplyMinimapFogOfWar(*m_visMain, material);
}

bool CPGGameVisualWorld::GetCameraCorners(CGeoVector3 (&corners)[8]) const {
  const CDspView* view = m_currentCamera ? m_currentCamera->GetView() : nullptr;
  if (!view || !m_visMain) return false;
  // A copy, so that scaling its depth to the visual main's maximum distance does not alter the
  // view being drawn. The corners thus end where the distance filter does.
  CGeoCamera camera = view->GetCamera();
  camera.ScaleDepth(m_visMain->GetMaxDistance());
  for (int i = 0; i < 8; ++i) corners[i] = camera.GetCorners()[i];
  return true;
}

void CPGGameVisualWorld::SetFOWDisplayFlag(bool flag, bool remember) {
  // The display can be switched on only where the fog of war is enabled at all; switching it off
  // works in either case.
  if (m_visMain) m_visMain->SetFOWDisplayFlag(flag && m_visMain->IsFOWEnabled(), remember);
}

void CPGGameVisualWorld::SetFogUpdate(bool on) {
  if (m_visMain) m_visMain->SetFogUpdate(on);
}

uint32_t CPGGameVisualWorld::GetFogOfWarFlagsAt(float x, float z) const {
  constexpr uint32_t kClear = kGUIFogExplored | kGUIFogInSight;
  const CVisMain* vis = m_visMain.get();
  // With the fog display off the whole map counts as explored and in sight. The checks below give
  // the same answer when the terrain or the world is missing, so picking and orders are not
  // blocked by a fog that cannot be read.
  if (!vis || !vis->IsFOWDisplayFlagSet()) return kClear;
  const CVisTerrain* terrain = vis->GetTerrainView();
  const CTrnMain* main = terrain ? terrain->GetTerrainMain() : nullptr;
  const CGdMain* gd = vis->GetGdMain();
  const CGdWorld* world = gd ? gd->GetWorld() : nullptr;
  if (!main || !world) return kClear;
  const CTrnCoverageMap& map = main->GetCoverageMap();
  // No fog computed yet: nothing can be told apart.
  if (map.GetState() == CTrnCoverageMap::kNotSetUp || map.GetWidth() == 0 || map.GetHeight() == 0) return kClear;
  SGUIFogOfWarGrid grid;
  // Cells per metre. A coverage map 256 cells wide over a world of 512 metres gives 0.5, so x =
  // 100 falls into column 50. The coverage map may have another resolution than the height field,
  // so its own size is used.
  grid.xFactor = float(map.GetWidth()) / world->GetWorldSizeXMeter();
  grid.zFactor = float(map.GetHeight()) / world->GetWorldSizeYMeter();
  grid.width = map.GetWidth();
  grid.height = map.GetHeight();
  grid.explored = map.GetExploredPlane();
  grid.shown = map.GetShownPlane();
  grid.cellCount = map.GetWidth() * map.GetHeight();
  // The leading :: is needed: inside the class the plain name finds this two-argument method,
  // which hides the free function, and the call would not compile.
  return ::GetFogOfWarFlagsAt(grid, x, z);
}

void CPGGameVisualWorld::AddWorldMarker(uint32_t id, float x, float z, float size, float height, uint32_t kind) {
  m_worldMarkers->Add(m_visMain ? m_visMain->GetScene() : nullptr, id, x, z, size, height, kind);
}

void CPGGameVisualWorld::RemoveWorldMarker(uint32_t id) { m_worldMarkers->Remove(id); }

void CPGGameVisualWorld::ShowWaypoints(const std::vector<SGdPoint2>& points) {
  if (CVisInterfaceServices* services = Services()) services->ShowWayPoints(points);
}

void CPGGameVisualWorld::ClearWaypoints() {
  if (CVisInterfaceServices* services = Services()) services->DeleteWayPoints();
}

void CPGGameVisualWorld::SetSelectionMarks(const std::vector<SGUISelectionMark>& marks) {
  CVisInterfaceServices* services = Services();
  if (!services) return;
  // The marks are repacked into the visual side's own type, and both calls below must get the same
  // list so that ring and twin agree. An empty list is passed on as well.
  std::vector<SVisSelectionEntry> entries;
  entries.reserve(marks.size());
  for (const SGUISelectionMark& m : marks) entries.push_back({m.kind, m.ref});
  // A mark is both the ring on the ground and the twin's look: hover marks
  // (1, 6, 10) brighten it, the others set its selection kind.
  services->UpdateSelectionHighlight(entries);
  services->SetMarkerKinds(entries);
}

void CPGGameVisualWorld::SetHealthBars(const std::vector<SGUIHealthBar>& bars) {
  CVisInterfaceServices* services = Services();
  if (!services) return;
  std::vector<SVisEntityFlag> entries;
  entries.reserve(bars.size());
  for (const SGUIHealthBar& b : bars) entries.push_back({b.ref, b.on});
  services->SetHealthBars(entries);
}

void CPGGameVisualWorld::SetNameLabels(const std::vector<SGUINameLabel>& labels) {
  CVisInterfaceServices* services = Services();
  if (!services) return;
  std::vector<SVisLabelEntry> entries;
  entries.reserve(labels.size());
  for (const SGUINameLabel& l : labels) entries.push_back({l.text, l.shown, l.ref, l.colour});
  services->UpdateEntityLabels(entries);
}

void CPGGameVisualWorld::SetFieldLabels(const std::vector<SGUIFieldLabel>& labels) {
  CVisInterfaceServices* services = Services();
  if (!services) return;
  std::vector<SVisGroupLabelEntry> groups;
  groups.reserve(labels.size());
  for (const SGUIFieldLabel& l : labels) groups.push_back({l.text, l.shown, l.ref, l.deposits});
  services->UpdateGroupLabels(groups);
}

void CPGGameVisualWorld::SetRallyFlag(const SGdEntityRef& building, bool on) {
  if (CVisInterfaceServices* services = Services())
    services->ShowRallyPoints({{building, on ? 1u : 0u}});
}

void CPGGameVisualWorld::PlayOrderAcknowledgement(const std::vector<uint32_t>& selection, const CGeoVector3& target,
                                                  uint32_t setKind) {
  CVisSound* sound = GetVisSound();
  if (!sound) return;
  // Enemies at the target count only where the player can see them.
  const bool visible = !IsFOWDisplayFlagSet() || (GetFogOfWarFlagsAt(target.x, target.z) & kGUIFogInSight) != 0;
  sound->PlayOrderAcknowledgement(selection, target, setKind, visible);
}

void CPGGameVisualWorld::ShowGotoEffect(const CGeoVector3& point) {
  if (CVisInterfaceServices* services = Services()) services->ShowGotoEffect(point);
}

// ---- building ghost ------------------------------------------------------------------------

namespace {
CGeoTransform GhostTransform(const CGeoVector3& position, float angle) {
  // Axis 1 is y, the up axis, so the angle turns the building on the ground without tilting it.
  return CGeoTransform(MatrixRotationAxis(1, angle), position);
}
}  // namespace

void CPGGameVisualWorld::ShowBuildingGhost(const std::string& displayFile, const CGeoVector3& position,
                                           float angle) {
  CVisInterfaceServices* services = Services();
  if (!services) return;
  // The object has to be created before it can be placed. While the ghost follows the pointer,
  // SetBuildingGhostTransform is enough and does not create it again from the display file.
  services->CreatePreviewObject(displayFile);
  services->MovePreviewObject(GhostTransform(position, angle));
}

void CPGGameVisualWorld::SetBuildingGhostTransform(const CGeoVector3& position, float angle) {
  if (CVisInterfaceServices* services = Services()) services->MovePreviewObject(GhostTransform(position, angle));
}

void CPGGameVisualWorld::SetBuildingGhostColour(float alpha, float red, float green, float blue, bool visible) {
  CVisInterfaceServices* services = Services();
  CVisPreviewObject* ghost = services ? services->GetPreviewObject() : nullptr;
  // Nothing is remembered without a ghost, so a colour set before ShowBuildingGhost is lost and
  // has to be set again after it.
  if (!ghost) return;
  // The preview's own flag would make the ghost opaque; visibility is the
  // node's to say.
  services->SetPreviewObjectState(alpha, red, green, blue, 1);
  if (visible) {
    ghost->AddFlags(kDrwNodeEnabled);
  } else {
    ghost->RemoveFlags(kDrwNodeEnabled);
  }
}

void CPGGameVisualWorld::ShowToolEffect(const SGdEntityRef& figure, const std::string& effectFile) {
  // At most one tool effect is held. The old one goes first, even if the new figure then turns out
  // to have no visual and nothing replaces it.
  RemoveToolEffect();
  CVisManager* manager = CVisManager::Instance();
  CDrwNode* visual = manager ? manager->GetVisual(figure) : nullptr;
  if (!visual) return;
  CVisFxNodeBase* effect = VisAttachEffect(effectFile, *visual);
  if (!effect) return;
  // Made endless so that it does not run out while the tool is still in use; it then stays until
  // RemoveToolEffect or the next ShowToolEffect.
  VisMakeEffectEndless(*effect);
  m_toolEffect = effect;
}

void CPGGameVisualWorld::RemoveToolEffect() {
  VisDeleteEffect(m_toolEffect.Get());
  // Cleared after the deletion, so that a second call does not try to delete the same effect
  // again.
  m_toolEffect = nullptr;
}

void CPGGameVisualWorld::RemoveBuildingGhost() {
  if (CVisInterfaceServices* services = Services()) services->DeletePreviewObject();
}

std::unique_ptr<IGUIPortraitRenderer> CPGGameVisualWorld::CreatePortraitRenderer() {
  return std::make_unique<CPGPortraitRenderer>();
}

// Needs an existing desktop, whose full rectangle the widget takes over.
CGUIGameWidget* PGCreateGameWidget() {
  CUIDesktop* desktop = CUIDesktop::Instance();
  auto* game = new CGUIGameWidget(CGUIGameWidget::kName, u"", desktop->GetAbsoluteRect(), nullptr);
  // Set before the widget joins the desktop, so the factory is in place by the time the widget
  // wants its world. It also keeps the widget itself free of the visual classes, since it only
  // sees the interface that Create returns.
  game->SetVisualWorldFactory(&CPGGameVisualWorld::Create);
  desktop->AddChild(game);
  return game;
}
