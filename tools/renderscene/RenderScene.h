#pragma once
// The visual world of a headless skirmish, drawn the way the running game
// draws it: a display main on the OpenGL device (SDL's offscreen driver) or
// the recorder, the visual manager and clock kept for the process, a visual
// main over the game with the iso camera over a fixed point, and frames of
// Update, camera, PrepareFrame and Render on a fixed frame step and a
// counting cycle clock, so that the same game always gives the same pixels.
// The tool, the tests and the frame benchmark share it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Skirmish.h"
#include "base/GeoVector3.h"

class CDspRecordDirect3D9;
class CDspRecordDevice;
class CDspView;
class CLogGameStart;
class CSkirmish;
class CSkirmishContent;
class CSndMain;
class CUIDspDrawSurfaceInstall;
class CVisLookAtCameraController;
class CVisMain;
struct SSkirmishOptions;
namespace plat {
class CWindow;
}

// An RGBA8 picture of the back buffer.
struct SRenderSceneImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;
  bool Empty() const { return rgba.empty(); }
};
// Writes the picture as PNG; throws std::runtime_error when it cannot.
void RenderSceneWritePng(const SRenderSceneImage& image, const std::string& path);

enum class ERenderSceneDevice { Gl, Record, CountOnly };

// The window and the display main of the process, on headless video.
class CRenderSceneDisplay {
 public:
  // Throws std::runtime_error when the display cannot start; on Gl also when
  // OpenGL cannot start (no silent fall-back to the recorder).
  CRenderSceneDisplay(ERenderSceneDevice device, uint32_t width, uint32_t height);
  ~CRenderSceneDisplay();
  CRenderSceneDisplay(const CRenderSceneDisplay&) = delete;
  CRenderSceneDisplay& operator=(const CRenderSceneDisplay&) = delete;

  uint32_t Width() const { return m_width; }
  uint32_t Height() const { return m_height; }
  ERenderSceneDevice Device() const { return m_device; }
  // The recording device (null on OpenGL).
  CDspRecordDevice* Recorder() const;
  // The adapter's description ("llvmpipe ..." on Mesa's software renderer).
  std::string Renderer() const;
  SRenderSceneImage Capture() const;

 private:
  void Release();
  ERenderSceneDevice m_device;
  uint32_t m_width, m_height;
  plat::CWindow* m_window = nullptr;
  CDspRecordDirect3D9* m_recorder = nullptr;
};

// The frame clocks of reproducible renders while it lives: the application
// timer on a fixed step of 1/30 s and a cycle counter that advances by a
// fixed amount per read.
class CRenderSceneClocks {
 public:
  CRenderSceneClocks();
  ~CRenderSceneClocks();
  CRenderSceneClocks(const CRenderSceneClocks&) = delete;
  CRenderSceneClocks& operator=(const CRenderSceneClocks&) = delete;

 private:
  class CCounter;
  std::unique_ptr<CCounter> m_counter;
};

// The visual manager and clock, made once for the process as the pre-game
// makes them and kept from game to game; removed when the last holder goes.
class CRenderSceneVisualServices {
 public:
  CRenderSceneVisualServices();
  ~CRenderSceneVisualServices();
  CRenderSceneVisualServices(const CRenderSceneVisualServices&) = delete;
  CRenderSceneVisualServices& operator=(const CRenderSceneVisualServices&) = delete;
};

// A camera held still over a point: looking along the yaw (radians, 0
// along +z, -pi/2 along +x), down by the pitch, from the distance.
struct SRenderSceneCamera {
  CGeoVector3 focus;
  float pitch = -0.5f;
  float yaw = 0.0f;
  float distance = 50.0f;
};

// A visual main over a running game and the iso camera over `focus` (or,
// with `still`, a camera held at that pose).
class CRenderSceneWorld {
 public:
  // With a sound system the visual main's world sound layer plays over it,
  // and every frame updates it as the game's loop does.
  // `still`: a camera held at that pose instead of the game's iso camera,
  // whose table step is `zoomStep` (7 the farthest).
  CRenderSceneWorld(CLogGameStart& game, const CGeoVector3& focus, CSndMain* sound = nullptr,
                    const SRenderSceneCamera* still = nullptr, uint32_t zoomStep = 7);
  ~CRenderSceneWorld();
  CRenderSceneWorld(const CRenderSceneWorld&) = delete;
  CRenderSceneWorld& operator=(const CRenderSceneWorld&) = delete;

  CVisMain& Vis() { return *m_vis; }
  // The view the camera draws into.
  CDspView* View() const { return m_view; }
  // Whether the game's folder gave the team colours.
  bool HasTeamColors() const { return m_teamColors; }
  // The lighting derived again: sky, terrain and fog of war from the light.
  void RebuildSky();
  // One frame as the game widget runs it: the visual main's update (the
  // game's due steps, then the visual clock), the camera, PrepareFrame and
  // Render between the display's frame begin and end. `capture` receives the
  // back buffer before the frame ends. `beforeWorld` and `afterWorld` draw
  // inside the frame, as the interface does around the world (off-screen
  // pictures first, its overlay last).
  void Frame(const CRenderSceneDisplay& display, SRenderSceneImage* capture = nullptr,
             const std::function<void()>& beforeWorld = {}, const std::function<void()>& afterWorld = {});

 private:
  CDspView* m_view = nullptr;
  std::unique_ptr<CVisMain> m_vis;
  std::unique_ptr<CVisLookAtCameraController> m_camera;
  CSndMain* m_sound = nullptr;
  std::unique_ptr<CUIDspDrawSurfaceInstall> m_uiSurface;
  bool m_teamColors = false;
};

// The harness scene: the skirmish's 256-cell map of seed 1, computer players
// off, 100 figures a side (workers, melee and ranged warriors) that the map
// writer places facing each other across the centre, 10 buildings a side of
// which 5 stand below half health, run to step 60; `figuresPerSide` and
// `buildingsPerSide` scale it (the frame benchmark).
struct SRenderHarnessOptions {
  uint32_t figuresPerSide = 100;
  uint32_t buildingsPerSide = 10;
  uint32_t steps = 60;
  // Figures of each side that wear a selection ring.
  uint32_t ringsPerSide = 10;
  std::string folder;  // "" a fresh temporary folder
  // Trees and grass on the map as well (the frame benchmark's scenery).
  std::optional<SSkirmishForest> forest;
  // Records added to the content's game data.
  std::function<void(resbuild::GameData&)> addRecords;
};
// Where the armies meet: the harness camera's focus.
CGeoVector3 RenderHarnessFront(uint16_t cells = 256);
// The skirmish of the harness scene, run to its step.
std::unique_ptr<CSkirmish> StartHarnessScene(const SRenderHarnessOptions& options);
// Rings on the first figures of each side and health bars on every figure of
// the sides, through the visual main's interface services (as the interface
// sets them).
void ApplyHarnessMarks(CSkirmish& game, CVisMain& vis, uint32_t ringsPerSide);

// The forest scene: the skirmish's 128-cell map of seed 1 with the forest
// (200 trees of the three dev species on a hill, three grass layers with
// their density maps and a bare path), computer players off, run to its
// step and seen from close over the forest's middle.
struct SRenderForestOptions {
  uint32_t steps = 10;
  uint32_t zoomStep = 4;
  std::string folder;  // "" a fresh temporary folder
};
std::unique_ptr<CSkirmish> StartForestScene(const SRenderForestOptions& options);
SRenderSceneImage RenderForest(CRenderSceneDisplay& display, uint32_t frames, const SRenderForestOptions& options);

// Renders `frames` frames after the sky is rebuilt; the last back buffer.
SRenderSceneImage RenderHarness(CRenderSceneDisplay& display, uint32_t frames, const SRenderHarnessOptions& harness);
// A replay (its map and the skirmish's content written below `folder`) run
// to `step` and rendered over the first base.
SRenderSceneImage RenderReplay(CRenderSceneDisplay& display, uint32_t frames, const std::string& replayPath,
                               const std::string& folder, uint32_t step);

// The water scene: the skirmish's map of 128 cells with the water scene
// (SkirmishWaterScene: coast, lake, river, lava pool, pond, the effect
// props and the wader), computer players off and no other creatures, run to
// `steps`; seen from the west over the lake towards the sea, at the water
// quality the visual options give (2 by default).
std::unique_ptr<CSkirmish> StartWaterScene(const std::string& folder, uint32_t steps = 10);
SRenderSceneCamera RenderWaterCamera();
SRenderSceneImage RenderWater(CRenderSceneDisplay& display, uint32_t frames, const std::string& folder);

// The effects scene: the harness at dusk (19:30) from a low camera behind
// the first side's second building (a burning one), looking across the
// field to the sky: flames and their glow on the burning roofs, three spell
// auras (glow, rising motes and circling sparks) before it, the clouds at
// the horizon.
SRenderSceneImage RenderEffects(CRenderSceneDisplay& display, uint32_t frames, const SRenderHarnessOptions& harness);
// The spell aura of the skirmish's content at a world point, as a spell's
// impact starts it (lasting until the visual world goes).
void RenderSceneStartSpell(CVisMain& vis, const CGeoVector3& point);

// The twins scene: a small harness (6 figures and 4 buildings a side, run
// one step) whose buildings stand on their ground decals; the first side's
// first figure is its player's avatar riding the mount, its second a hero
// on foot; before the side's first building a lever (switched as the render
// starts) and two impostors, of 1 and of 11 layers, seen from a camera held
// close over them.
// `leverId` receives the lever's entity id.
std::unique_ptr<CSkirmish> StartTwinsScene(const std::string& folder, uint32_t* leverId = nullptr);
SRenderSceneImage RenderTwins(CRenderSceneDisplay& display, uint32_t frames, const std::string& folder);
// The twins scene's camera, held close over the figures before the building.
SRenderSceneCamera RenderTwinsCamera(CSkirmish& game);

// What a guard run adds to its frames, each when set: `start` once the
// visual world stands, before the first step (an overlay, the interface);
// `beforeFrame` after each step, before its frame; `afterWorld` inside each
// frame after the world, as the interface draws its layers over it;
// `finish` after the last step or a failure, while the world still stands.
struct SRenderSceneGuardHooks {
  std::function<void(CSkirmish& game, CRenderSceneWorld& world)> start;
  std::function<void(CSkirmish& game)> beforeFrame;
  std::function<void()> afterWorld;
  std::function<void()> finish;
};

// The guard: the skirmish driven step by step as mb2_skirmish drives it, with
// a visual main on the count-only recorder and a frame after every step (no
// step is due in it). `onStep` gets each step and the game's full checksum.
// With `loopbackSound` the visual main plays over a sound system on the
// loopback device, which must not change a sum either. `onGame`, when set,
// sees the game after each step's frame (to save it, say).
void RenderSceneGuard(const SSkirmishOptions& options, uint32_t steps,
                      const std::function<void(uint32_t step, uint32_t sum)>& onStep, bool loopbackSound = false,
                      const std::function<void(CSkirmish& game)>& onGame = {},
                      const SRenderSceneGuardHooks& hooks = {});
