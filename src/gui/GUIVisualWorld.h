#pragma once
// What the in-game interface asks of the visual world: picks under the
// cursor, in a screen rectangle, in view or around a point, the ground under
// a screen point, and the marks it shows on the world (selection circles,
// health bars, name and field labels, rally flags, way points, the goto
// click effect, the ghost of a building being placed), and the game widget's
// frame, cameras and visual clock. The layer that builds the game screen
// makes one for each game (the widget's factory) and the widget hands it to
// its controls; the interface includes nothing of the visual world itself.
// Without one, a world that picks nothing and shows nothing stands in.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/GeoVector3.h"
#include "gd/core/GdPoint2.h"
#include "gd/entity/GdEntityRef.h"

class CBaseStreamInput;
class CBaseStreamOutput;
class CDspMaterial;
class CDspTexturedMaterial;
class CGdEntity;
class IGUIConsoleDebug;
class IGUIConsoleVisual;
class IGUIDebugOverlay;
class IGUIPortraitRenderer;

// A camera of the visual world as the interface moves it.
class IGUICamera {
 public:
  virtual ~IGUICamera() = default;
  // The camera's kind: the mode of the game widget it serves (0 iso, 1 free,
  // 4 third person ...).
  virtual uint8_t GetKind() const = 0;
  virtual CGeoVector3 GetPosition() const = 0;
  // The ground point it looks at (the origin for cameras that look at none).
  virtual CGeoVector3 GetLookAtPoint() const = 0;
  virtual void MoveTo(const CGeoVector3& point) = 0;
  // The eye; cameras that look at a point keep looking the same way.
  virtual void SetPosition(const CGeoVector3& eye) = 0;
  virtual void Pan(float right, float up, float forward) = 0;
  virtual void Rotate(const CGeoVector3& delta) = 0;
  virtual void SetUserMoved(bool moved) = 0;
  // Cameras that look at a point: the eye's distance from it; others ignore it.
  virtual void SetDistance(float distance) = 0;
  // That distance now (0 for cameras that look at no point).
  virtual float GetDistance() const { return 0.0f; }
  // Turns the view about the vertical axis until it looks along the ground
  // direction (x, z), keeping its pitch; a zero direction changes nothing.
  virtual void TurnToDirection(float /*x*/, float /*z*/) {}
  // The iso camera's zoom steps: -1 for every other camera, which ignores a step.
  virtual int32_t GetZoomLevel() const = 0;
  virtual void SetZoomStep(int8_t step) = 0;
  // The horizontal field of view (radians).
  virtual void SetFieldOfView(float /*fov*/) {}
  // The iso camera's current zoom step: its distance and pitch (radians);
  // every other camera ignores them.
  virtual void SetZoomStepParameters(float /*distance*/, float /*pitch*/) {}
};

struct SGUIRay {
  CGeoVector3 origin;
  CGeoVector3 direction;  // unit length
};

// A ball of the world (the shape of a shape pick).
struct SGUISphere {
  CGeoVector3 centre;
  float radius = 0.0f;
};

// A picked visual object: its distance along the ray (0 for rectangle and
// view picks), its game entity (null for visuals without one) and the fogged
// mark its last update left.
struct SGUIPick {
  float distance = 0.0f;
  CGdEntity* entity = nullptr;
  bool fogged = false;
};
using GUIPickList = std::vector<SGUIPick>;

// Screen units, left/top inclusive.
struct SGUIScreenRect {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
};

struct SGUISelectionMark {
  uint32_t kind = 0;  // 0 removes the circle
  SGdEntityRef ref;
  bool operator==(const SGUISelectionMark&) const = default;
};
struct SGUIHealthBar {
  uint32_t on = 0;
  SGdEntityRef ref;
  bool operator==(const SGUIHealthBar&) const = default;
};
struct SGUINameLabel {
  std::u16string text;
  SGdEntityRef ref;
  uint32_t shown = 0;
  uint32_t colour = 0;
};
struct SGUIFieldLabel {
  std::u16string text;
  SGdEntityRef ref;
  std::vector<SGdEntityRef> deposits;
  uint32_t shown = 0;
};

class IGUIVisualWorld {
 public:
  // The game widget's camera modes; the index of a camera is its mode.
  enum ECameraMode : uint32_t {
    kCameraIso = 0,
    kCameraFree,
    kCameraDebug,
    kCameraStill,
    kCameraThirdPerson,
    kCameraTrack,
    kCameraOutOfCharacter,
    kCameraCount
  };

  virtual ~IGUIVisualWorld() = default;

  // Loading has finished: the world's start-of-game work (its sound).
  virtual void OnLoadingFinished() {}

  // ---- The game widget's frame ----
  // The visual world's update, the only place where the game's due steps run.
  virtual void Update() {}
  // The cameras' updates and the frame's preparation through the current one.
  virtual void PrepareFrame() {}
  // The world through the current camera; as the background of an open
  // role-playing dialog when asked. The shader-model-2 path (the post-effect
  // chain) only when allowed.
  virtual void Render(bool /*dialogBackground*/, bool /*shaderModel2*/) {}
  // The black that a script's fade-in lays over this frame's world, 0 (none)
  // to 1 (all).
  virtual float GetFadeCover() const { return 0.0f; }
  // The visual clock in steps (cool-down sweeps); 0 without one.
  virtual float GetStepTime() const { return 0.0f; }
  // The display device was made anew and its render targets lost their
  // pictures: what the world keeps drawn in them (the far ground's
  // pictures) is drawn again and the frame's lighting applied anew.
  virtual void OnDeviceReset() {}
  // What draws the portrait manager's pictures; null: the cells are handed
  // out, not drawn.
  virtual std::unique_ptr<IGUIPortraitRenderer> CreatePortraitRenderer();

  // ---- The developers' console ----
  // Its operations on the visual world and on the debug overlay; null
  // without them (the console ignores the one and leaves "Debug" unset).
  virtual IGUIConsoleVisual* GetConsoleVisual() { return nullptr; }
  virtual IGUIConsoleDebug* GetConsoleDebug() { return nullptr; }
  // Reads the light configuration and the weather's light file again (a
  // developers' key).
  virtual void ReloadLighting() {}
  // Steps the terrain's render mode: solid, wireframe, both, solid ...
  virtual void CycleRenderMode() {}
  // A square picture through the current camera into the file: size code
  // 0 1024, 1 2048, 2 4096 pixels on a side.
  virtual void TakeSquareScreenshot(const std::string& /*file*/, uint32_t /*sizeCode*/) {}
  // The developers' debug overlay of this world; null without one.
  virtual IGUIDebugOverlay* GetDebugOverlay() { return nullptr; }
  // The iso camera's eye, focus and zoom step to the log.
  virtual void DumpIsoCameraPosition() const {}

  // ---- Cameras ----
  // The current camera, null without one.
  virtual IGUICamera* GetCamera() const { return nullptr; }
  // The mode of the current camera (kCameraCount without one).
  virtual uint32_t GetCameraMode() const { return kCameraCount; }
  // The camera of the mode becomes current, with its fog-of-war display (only
  // the iso view shows it) and far filter distance. A mode without a camera
  // changes nothing.
  virtual void SetCameraMode(uint32_t /*mode*/) {}
  // On through iso, free and debug, from wherever the current mode is; modes
  // without a camera are passed over.
  virtual void CycleCamera() {}
  // The developers' out-of-character camera: while it is shown the frame is
  // drawn through it (it starts at the current camera's pose), and the
  // current camera goes on serving the game. Null while it is not shown.
  virtual void SetOutOfCharacterCameraShown(bool /*shown*/) {}
  virtual IGUICamera* GetOutOfCharacterCamera() const { return nullptr; }

  // ---- The savegame's interface state ----
  // The seven camera blocks in mode order, and the block of the world's fog
  // reveals and explored ground. Without cameras and a world the start poses
  // and an empty block are written and a stored block is read past.
  virtual void SaveCameraBlocks(CBaseStreamOutput& out) const;
  virtual void LoadCameraBlocks(CBaseStreamInput& in);
  virtual void SaveVisualState(CBaseStreamOutput& out) const;
  virtual void LoadVisualState(CBaseStreamInput& in);

  // ---- Third person ----
  // The interface's handle on the directly steered figure's visual: tied to
  // the figure, released (kept where it stands with keep set), moved.
  virtual void AttachDirectControl(const SGdEntityRef& /*figure*/) {}
  virtual void DetachDirectControl(uint32_t /*keep*/) {}
  // Where the steered visual stands (current) and stood (previous), its walk
  // mode (1 walk, 2 run) and whether it moves raised; all zero without one.
  struct SDirectControlState {
    CGeoVector3 current;
    CGeoVector3 previous;
    uint32_t mode = 0;
    uint32_t raised = 0;
  };
  virtual SDirectControlState GetDirectControlState() const { return {}; }
  virtual void MoveDirectControl(const CGeoVector3& /*point*/, float /*yaw*/, float /*speed*/, uint32_t /*step*/) {}
  // The terrain's height at a ground point; 0 without terrain.
  virtual float GetGroundHeight(float /*x*/, float /*z*/) const { return 0.0f; }
  // The third-person camera follows the figure, blending in from the iso
  // camera's view; null: it follows nothing and the iso camera takes over its
  // view.
  virtual void SetThirdPersonFocus(const SGdEntityRef* /*figure*/) {}
  // The eye and the point looked at of a camera mode's camera; false without
  // that camera.
  virtual bool GetCameraPose(uint32_t /*mode*/, CGeoVector3& /*eye*/, CGeoVector3& /*lookAt*/) const { return false; }

  // ---- The track camera's takes (cut-scenes) ----
  // The take file joins the track camera's takes, its source and target
  // tracks following the tagged entities where a tag is given; false when
  // the file is missing or refused, or without a track camera.
  virtual bool AddCameraTake(const std::string& /*path*/, const std::string& /*sourceTag*/,
                             const std::string& /*targetTag*/) {
    return false;
  }
  // Plays every take from its start: once, holding the last one's last frame,
  // or over and over; false (nothing changes) while the track camera holds no
  // take.
  virtual bool PlayCameraTakes(bool /*looped*/) { return false; }
  // The track camera stops and drops its takes.
  virtual void ClearCameraTakes() {}

  // A player's colour index as an ARGB colour; white without a visual world.
  virtual uint32_t GetTeamColor(uint8_t /*index*/) const { return 0xFFFFFFFF; }

  // ---- The minimap ----
  // The map's size in terrain cells (the height field's); 0 x 0 without one.
  virtual void GetMiniMapSize(uint32_t& width, uint32_t& height) const {
    width = 0;
    height = 0;
  }
  // A material over a new 256 x 256 picture with the terrain painted into
  // the texel rectangle (left, top, right, bottom, inclusive); the caller
  // owns it. Null without a display.
  virtual std::unique_ptr<CDspMaterial> CreateMiniMapTerrain(const int32_t (&texels)[4]);
  // The fog layer's material takes the fog-of-war texture (not owned) and
  // 1 - the fog's fade as its factor.
  virtual void ApplyFogOfWar(CDspTexturedMaterial& /*material*/) const {}
  // A marker in the world over a quest target (id, ground point, then the
  // marker's size, height and kind); the same id replaces it.
  virtual void AddWorldMarker(uint32_t /*id*/, float /*x*/, float /*z*/, float /*size*/, float /*height*/,
                              uint32_t /*kind*/) {}
  virtual void RemoveWorldMarker(uint32_t /*id*/) {}
  // The current camera's corners (0-3 near, 4-7 far) with its depth range
  // scaled to the world's far distance; false without a camera.
  virtual bool GetCameraCorners(CGeoVector3 (&/*corners*/)[8]) const { return false; }

  // ---- Picking and marks ----

  // The ray from the current camera through a screen point.
  virtual SGUIRay GetScreenRay(float x, float y) const = 0;
  // Nearest first; the factor is passed to the visuals' ray tests.
  virtual GUIPickList PickEntities(const SGUIRay& ray, float factor) const = 0;
  virtual GUIPickList CollectVisualsInScreenRect(const SGUIScreenRect& rect) const = 0;
  virtual GUIPickList CollectVisualsInFrustum() const = 0;
  // Every visual of an entity within the sphere, in view or not, nearest to
  // its centre first (the distance from there).
  virtual GUIPickList CollectVisualsInSphere(const SGUISphere& sphere) const = 0;
  // The ground point the ray meets, if any.
  virtual bool IntersectTerrain(const SGUIRay& ray, CGeoVector3& point) const = 0;
  virtual bool IsFOWDisplayFlagSet() const = 0;
  // Shows or hides the fog of war; a remembered state is the one the camera
  // modes come back to, an unremembered one lasts until the next change.
  virtual void SetFOWDisplayFlag(bool /*flag*/, bool /*remember*/) {}
  // Off while a cut-scene runs: the fog of war keeps its view.
  virtual void SetFogUpdate(bool /*on*/) {}
  // Cut-scene and conversation display off: no dialog-state markers over
  // figures, no fading of objects near the camera, no fog-of-war test of
  // visual nodes; on again at their end.
  virtual void SetCutSceneDisplay(bool /*on*/) {}
  // The frame's mode flags the post-effect chains read: a cut-scene runs, a
  // conversation's close-up is shown.
  virtual void SetModeFlags(bool /*cutSceneActive*/, bool /*dialogueCloseUp*/) {}
  // The interface hides itself (the debug key): while it is hidden the
  // world's damage digits stand still and are not drawn.
  virtual void SetInterfaceHidden(bool /*hidden*/) {}
  // A speaking figure's talk animation (the speech path without its
  // extension; the clip is that path + ".ska") for the seconds, with a talk
  // gesture when asked and the figure stands idle, and its end. Only figures
  // react.
  virtual void PlayTalkAnimation(const SGdEntityRef& /*figure*/, const std::string& /*path*/, float /*seconds*/,
                                 uint32_t /*gesture*/) {}
  virtual void StopTalkAnimation(const SGdEntityRef& /*figure*/) {}
  // Explored/in-sight flags of the fog cell under the point (0x08 in sight).
  virtual uint32_t GetFogOfWarFlagsAt(float x, float z) const = 0;

  virtual void ShowWaypoints(const std::vector<SGdPoint2>& points) = 0;
  virtual void ClearWaypoints() = 0;
  virtual void SetSelectionMarks(const std::vector<SGUISelectionMark>& marks) = 0;
  virtual void SetHealthBars(const std::vector<SGUIHealthBar>& bars) = 0;
  virtual void SetNameLabels(const std::vector<SGUINameLabel>& labels) = 0;
  virtual void SetFieldLabels(const std::vector<SGUIFieldLabel>& labels) = 0;
  virtual void SetRallyFlag(const SGdEntityRef& building, bool on) = 0;
  virtual void ShowGotoEffect(const CGeoVector3& point) = 0;
  // The voice that answers a walk (set kind 1) or attack (0) order.
  virtual void PlayOrderAcknowledgement(const std::vector<uint32_t>& /*selection*/, const CGeoVector3& /*target*/,
                                        uint32_t /*setKind*/) {}

  // The ghost of the building being placed (one at most): its display file
  // standing at the point, turned about the vertical axis by the angle; a
  // new one replaces the old.
  virtual void ShowBuildingGhost(const std::string& displayFile, const CGeoVector3& position, float angle) = 0;
  virtual void SetBuildingGhostTransform(const CGeoVector3& position, float angle) = 0;
  // Channels 0..1; a ghost that is not visible stays in place, hidden.
  virtual void SetBuildingGhostColour(float alpha, float red, float green, float blue, bool visible) = 0;
  virtual void RemoveBuildingGhost() = 0;

  // The effect a special tool shows on its figure (one at most, running
  // until removed); a new one replaces the old, and it goes with the
  // figure's visual.
  virtual void ShowToolEffect(const SGdEntityRef& figure, const std::string& effectFile) = 0;
  virtual void RemoveToolEffect() = 0;
};

// Picks nothing, hits no ground and shows nothing.
class CGUINullVisualWorld : public IGUIVisualWorld {
 public:
  SGUIRay GetScreenRay(float, float) const override { return {}; }
  GUIPickList PickEntities(const SGUIRay&, float) const override { return {}; }
  GUIPickList CollectVisualsInScreenRect(const SGUIScreenRect&) const override { return {}; }
  GUIPickList CollectVisualsInFrustum() const override { return {}; }
  GUIPickList CollectVisualsInSphere(const SGUISphere&) const override { return {}; }
  bool IntersectTerrain(const SGUIRay&, CGeoVector3&) const override { return false; }
  bool IsFOWDisplayFlagSet() const override { return false; }
  uint32_t GetFogOfWarFlagsAt(float, float) const override { return 0x18; }
  void ShowWaypoints(const std::vector<SGdPoint2>&) override {}
  void ClearWaypoints() override {}
  void SetSelectionMarks(const std::vector<SGUISelectionMark>&) override {}
  void SetHealthBars(const std::vector<SGUIHealthBar>&) override {}
  void SetNameLabels(const std::vector<SGUINameLabel>&) override {}
  void SetFieldLabels(const std::vector<SGUIFieldLabel>&) override {}
  void SetRallyFlag(const SGdEntityRef&, bool) override {}
  void ShowGotoEffect(const CGeoVector3&) override {}
  void ShowBuildingGhost(const std::string&, const CGeoVector3&, float) override {}
  void SetBuildingGhostTransform(const CGeoVector3&, float) override {}
  void SetBuildingGhostColour(float, float, float, float, bool) override {}
  void RemoveBuildingGhost() override {}
  void ShowToolEffect(const SGdEntityRef&, const std::string&) override {}
  void RemoveToolEffect() override {}
};
