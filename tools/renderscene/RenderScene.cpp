#include "RenderScene.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "DevDataTerrain.h"
#include "ReplayCheck.h"
#include "Skirmish.h"
#include "SkirmishVisualContent.h"
#include "base/BaseTimer.h"
#include "content/DspPostEffectFiles.h"
#include "content/TempFolder.h"
#include "base/DbgLogger.h"
#include "dsp/DspBaseMain.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/image/DspImageCodec.h"
#include "gd/GdMain.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectHeroFigure.h"
#include "gd/aspect/GdAspectLever.h"
#include "gd/entity/GdEntityImpostor.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdObject.h"
#include "gd/entity/GdPlayerBase.h"
#include "res/ResItemSlot.h"
#include "resbuild/ResGameDataWriter.h"
#include "rpg/RPGData.h"
#include "rpg/RPGFigureBase.h"
#include "gd/world/GdWorld.h"
#include "log/LogGameStart.h"
#include "log/LogTypeBase.h"
#include "mtl/MtlRegister.h"
#include "platform/PlatformCycles.h"
#include "platform/display/DspPixelFormat.h"
#include "platform/display/DspRecordDevice.h"
#include "platform/display/IDspDirect3D9.h"
#include "platform/display/gl/GlDirect3D9.h"
#include "platform/window/Window.h"
#include "snd/SndMain.h"
#include "snd/SndMusicManager.h"
#include "ui/UIDspDrawSurface.h"
#include "vis/base/VisContent.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisRoomScene.h"
#include "vis/base/VisTime.h"
#include "vis/camera/VisIsoCameraController.h"
#include "vis/effect/VisPositionedFXNode.h"
#include "vis/main/VisInterfaceServices.h"
#include "vis/main/VisMain.h"
#include "vis/scene/VisScene.h"

// ---- pictures -------------------------------------------------------------------------

void RenderSceneWritePng(const SRenderSceneImage& image, const std::string& path) {
  std::string error;
  if (!DspWritePngFile(path, SDspRgbaImage{image.width, image.height, image.rgba}, &error))
    throw std::runtime_error("cannot write " + path + ": " + error);
}

// ---- the display ----------------------------------------------------------------------

namespace {

constexpr char16_t kWindowClass[] = u"RenderSceneWindow";

plat::LResult SceneWindowProc(plat::CWindow* w, uint32_t m, plat::WParam wp, plat::LParam lp) {
  return plat::DefWindowProc(w, m, wp, lp);
}

void LogGl(const char* module, const char* text) {
  CDbgLogger::Instance()->LogFormatted(kLogError, module, "%s", text);
}

IDspDirect3D9* OpenGl(plat::CWindow* window, std::string* reason) {
  if (!window) {
    *reason = "no OpenGL window on the offscreen video driver";
    return nullptr;
  }
  SDspGlOptions options;
  options.log = &LogGl;
  return DspCreateGlDirect3D9(window->GetNativeHandle(), options, reason);
}

}  // namespace

CRenderSceneDisplay::CRenderSceneDisplay(ERenderSceneDevice device, uint32_t width, uint32_t height)
    : m_device(device), m_width(width), m_height(height) {
  const bool gl = device == ERenderSceneDevice::Gl;
  ::setenv("SDL_VIDEODRIVER", gl ? "offscreen" : "dummy", 1);
  if (!plat::InitVideo()) throw std::runtime_error("the headless video driver does not start");
  plat::RegisterWindowClass(kWindowClass, SceneWindowProc, -1);
  m_window = plat::CWindow::Create(kWindowClass, u"renderscene", plat::WS_POPUP, 0, 0, static_cast<int32_t>(width),
                                   static_cast<int32_t>(height), gl);
  if (!m_window) {
    plat::ShutdownVideo();
    throw std::runtime_error(gl ? "no OpenGL window on the offscreen video driver" : "no window");
  }
  SDspDeviceChoice choice;
  if (gl) {
    choice.kind = EDspDeviceKind::Gl;
    choice.openGl = &OpenGl;
  } else {
    choice.kind = EDspDeviceKind::Record;
    m_recorder = CDspRecordDirect3D9::Create();
    m_recorder->SetCountOnly(device == ERenderSceneDevice::CountOnly);
    choice.recorder = m_recorder;
  }
  CreateDisplayDriver(0, m_window, 0, choice);
  MtlRegisterMaterials();
  CDspBaseMainDX9* main = CDspBaseMainDX9::Get();
  bool created = false;
  if (main) {
    // The device reads its post-effect files from the working folder, which
    // is not yet the content's folder: they are staged in a folder of their own.
    const CTestTempFolder effects;
    TestStagePostEffects(effects.Path());
    const CTestWorkingFolder cwd(effects.Path());
    created = main->CreateDevice(kDspPfX8R8G8B8, width, height, 0, 0);
  }
  if (!created) {
    Release();
    throw std::runtime_error("the display main could not create its device");
  }
  // A recorder in the OpenGL slot would draw nothing: say so rather than
  // write a blank picture.
  if (gl && Renderer().rfind("Recording device", 0) == 0) {
    Release();
    throw std::runtime_error("OpenGL could not start (see the tool's log)");
  }
}

CRenderSceneDisplay::~CRenderSceneDisplay() { Release(); }

void CRenderSceneDisplay::Release() {
  if (GetDisplayDriver()) DestroyDisplayDriver();
  if (m_recorder) {
    m_recorder->Release();
    m_recorder = nullptr;
  }
  if (m_window) {
    delete m_window;
    m_window = nullptr;
    plat::ShutdownVideo();
  }
}

CDspRecordDevice* CRenderSceneDisplay::Recorder() const { return m_recorder ? m_recorder->GetDevice() : nullptr; }

std::string CRenderSceneDisplay::Renderer() const {
  CDspBaseMainDX9* main = CDspBaseMainDX9::Get();
  if (!main || !main->GetDirect3D()) return {};
  SDspAdapterIdentifier9 id;
  main->GetDirect3D()->GetAdapterIdentifier(0, 0, &id);
  return id.description;
}

SRenderSceneImage CRenderSceneDisplay::Capture() const {
  SDspImage image;
  CDspBaseMainDX9::Get()->CaptureBackBuffer(image);
  SRenderSceneImage out;
  // The display main draws into a 32-bit back buffer; anything else is no
  // picture this reader knows.
  if (image.bytes.empty() || (image.format != kDspPfA8R8G8B8 && image.format != kDspPfX8R8G8B8)) return out;
  out.width = image.width;
  out.height = image.height;
  out.rgba.resize(size_t{image.width} * image.height * 4);
  // The picture as the screen shows it: opaque. The back buffer's alpha is
  // the glow mask of the post effects (mostly 8 of 255), which the window
  // never shows; kept in a PNG it makes any viewer draw the scene nearly
  // white over its background.
  for (uint32_t y = 0; y < image.height; ++y) {
    const uint8_t* row = image.bytes.data() + size_t{y} * image.pitch;
    uint8_t* to = out.rgba.data() + size_t{y} * image.width * 4;
    for (uint32_t x = 0; x < image.width; ++x) {
      // Bytes B, G, R, A in memory.
      to[4 * x + 0] = row[4 * x + 2];
      to[4 * x + 1] = row[4 * x + 1];
      to[4 * x + 2] = row[4 * x + 0];
      to[4 * x + 3] = 255;
    }
  }
  return out;
}

// ---- clocks ---------------------------------------------------------------------------

// Every read is a fixed number of cycles later than the one before: time
// slices measured in cycles end after the same work on every run.
class CRenderSceneClocks::CCounter final : public plat::IPlatCycleCounter {
 public:
  CCounter() { m_previous = plat::SetCycleCounter(this); }
  ~CCounter() override { plat::SetCycleCounter(m_previous); }
  CCounter(const CCounter&) = delete;
  CCounter& operator=(const CCounter&) = delete;
  uint64_t ReadCycles() override { return m_now += kStep; }

 private:
  static constexpr uint64_t kStep = 1000;
  uint64_t m_now = 0;
  plat::IPlatCycleCounter* m_previous = nullptr;
};

CRenderSceneClocks::CRenderSceneClocks() : m_counter(std::make_unique<CCounter>()) {
  // A frame timer of its own for each render: its running time (which the
  // wind and the effects read) starts at 0, as in a fresh process.
  CBaseTimer::Destroy();
  CBaseTimer::Instance()->SetFixedStep(1.0f / 30.0f);
}

CRenderSceneClocks::~CRenderSceneClocks() {
  if (CBaseTimer* timer = CBaseTimer::Instance()) timer->ClearFixedStep();
}

// ---- the visual world -----------------------------------------------------------------

namespace {
int g_visualServiceHolders = 0;

// The game's iso camera culls beyond this distance (the game widget's far
// filter), not at the configuration's default of 100 m.
constexpr float kIsoFarFilterDistance = 250.0f;

// The skirmish writes its content without the display's code, so the
// terrain's transition texture (the near ground's layer weights, made by the
// terrain's own builder) is added here, as the dev game folder adds it:
// without it the near ground draws black.
void WriteDisplayMadeContent() {
  const auto [path, bytes] = DevTerrainTransitionFile();
  WriteSkirmishContentFile(".", path, bytes);
  // A device reset reads the post-effect files again from here.
  TestStagePostEffects(".");
}

}  // namespace

CRenderSceneVisualServices::CRenderSceneVisualServices() {
  if (g_visualServiceHolders++ > 0) return;
  if (!CVisManager::Instance()) CVisManager::CreateInstance();
  // Step mode, as the game widget turns it for a running game.
  if (!CVisTime::Instance()) CVisTime::CreateInstance(0);
}

CRenderSceneVisualServices::~CRenderSceneVisualServices() {
  if (--g_visualServiceHolders > 0) return;
  CVisTime::DestroyInstance();
  CVisManager::DestroyInstance();
}

namespace {
// Held at its pose: the terrain under the focus and the eye's clearance
// are taken every frame, nothing else moves.
class CRenderSceneStillCamera final : public CVisLookAtCameraController {
 public:
  CRenderSceneStillCamera(CDspView* view, const SRenderSceneCamera& pose, const CTrnHeightField* heights)
      : CVisLookAtCameraController(kVisCameraIso, view, "renderscene_still", pose.focus, heights) {
    float pitch = pose.pitch, yaw = pose.yaw, roll = 0.0f;
    SetAngles(&pitch, &yaw, &roll);
    SetDistance(pose.distance);
    SetFocus(pose.focus);
    SetTarget(pose.focus);
  }
  void Update() override {
    UpdateTransform();
    ApplyCamera();
  }
};
}  // namespace

CRenderSceneWorld::CRenderSceneWorld(CLogGameStart& game, const CGeoVector3& focus, CSndMain* sound,
                                     const SRenderSceneCamera* still, uint32_t zoomStep)
    : m_sound(sound) {
  game.GetSession().GetGdMain()->MakeCurrent();
  // The manager reads its team colours when it is made, which in this tool
  // is before the game's content is written: read them again now that the
  // content's folder is the working folder, as the game reads them from its
  // own folder (without them every team draws in the unset colour).
  m_teamColors = CVisManager::Instance()->LoadTeamColors(viscontent::kTeamColors);
  WriteDisplayMadeContent();
  // The interface's batches (the clouds, texts over figures) draw through
  // the display main as the game draws them.
  if (CDspBaseMain* display = GetDisplayDriver()) m_uiSurface = std::make_unique<CUIDspDrawSurfaceInstall>(*display);
  m_vis = std::make_unique<CVisMain>(&game, sound, nullptr, nullptr);
  // The scene runs as a game whose loading has finished.
  m_vis->RegisterSoundPlugins();
  m_view = CDspBaseMainDX9::Get()->CreateView("renderscene", nullptr, 0);
  if (still) {
    m_camera = std::make_unique<CRenderSceneStillCamera>(m_view, *still, VisHeightFieldOf(m_vis->GetScene()));
  } else {
    auto iso = std::make_unique<CVisIsoCameraController>(m_view, "game_widget_isocamera", focus,
                                                         VisHeightFieldOf(m_vis->GetScene()));
    iso->SetFocus(focus);
    iso->SetTarget(focus);
    // The harness takes the farthest step of the game's table: the whole
    // front in view.
    iso->SetZoomStep(zoomStep);
    iso->SnapToZoomStep();
    m_camera = std::move(iso);
  }
  m_camera->Update();
  m_vis->SetFOWDisplayFlag(false, true);
  m_vis->SetMaxDistance(kIsoFarFilterDistance);
}

CRenderSceneWorld::~CRenderSceneWorld() {
  m_camera.reset();
  m_vis.reset();
  if (m_view) m_view->Release();
  m_uiSurface.reset();
}

void CRenderSceneWorld::RebuildSky() { m_vis->ApplyLighting(); }

void CRenderSceneWorld::Frame(const CRenderSceneDisplay& display, SRenderSceneImage* capture,
                              const std::function<void()>& beforeWorld, const std::function<void()>& afterWorld) {
  CBaseTimer::Instance()->Update();
  m_vis->Update();
  m_camera->Update();
  m_vis->PrepareFrame(m_camera.get());
  if (m_sound) m_sound->Update();
  CDspBaseMainDX9& main = *CDspBaseMainDX9::Get();
  bool reset = false;
  if (!main.BeginFrame(reset)) throw std::runtime_error("the display cannot begin a frame");
  static constexpr float kClear[3] = {0.0f, 0.0f, 0.0f};
  if (m_view->BeginScene(kDspPassColor)) {
    main.ClearColor(kClear, 1.0f);
    main.ClearDepth();
    m_view->EndScene();
  }
  if (beforeWorld) beforeWorld();
  // As the game widget draws it outside dialogs.
  m_vis->RenderFrame(m_camera.get(), false);
  if (afterWorld) afterWorld();
  if (capture) *capture = display.Capture();
  main.EndFrame();
}

// ---- the harness scene ----------------------------------------------------------------

CGeoVector3 RenderHarnessFront(uint16_t cells) {
  // The skirmish's map writer puts the two sides' front ranks across the
  // centre of the map.
  const float centre = static_cast<float>(cells) * CGdWorld::kCellMetres * 0.5f;
  return {centre, 0.0f, centre};
}

std::unique_ptr<CSkirmish> StartHarnessScene(const SRenderHarnessOptions& options) {
  SSkirmishOptions skirmish;
  skirmish.seed = 1;
  skirmish.aiOff = true;
  skirmish.folder = options.folder;
  skirmish.tally = false;
  SSkirmishHarness forces;
  forces.figures = options.figuresPerSide;
  forces.buildings = options.buildingsPerSide;
  forces.damaged = options.buildingsPerSide / 2;
  skirmish.harness = forces;
  skirmish.forest = options.forest;
  skirmish.addRecords = options.addRecords;
  auto game = std::make_unique<CSkirmish>(skirmish);
  while (game->GetStep() < options.steps) game->Step(false);
  return game;
}

void ApplyHarnessMarks(CSkirmish& game, CVisMain& vis, uint32_t ringsPerSide) {
  CVisInterfaceServices* services = vis.GetInterfaceServices();
  if (!services) return;
  std::vector<SVisSelectionEntry> rings;
  std::vector<SVisEntityFlag> bars;
  CGdIdAdministration& registry = game.Main().GetIdAdministration();
  for (const SSkirmishHarnessSide& side : SkirmishHarnessSides(game)) {
    for (size_t n = 0; n < side.figures.size(); ++n) {
      const CGdEntity* figure = registry.GetEntity(side.figures[n]);
      if (!figure) continue;
      bars.push_back({figure->GetRef(), 1});
      if (n < ringsPerSide) rings.push_back({1, figure->GetRef()});
    }
  }
  services->SetMarkerKinds(rings);
  services->SetHealthBars(bars);
}

// ---- renders --------------------------------------------------------------------------

namespace {

SRenderSceneImage RenderFrames(CRenderSceneDisplay& display, CRenderSceneWorld& world, uint32_t frames) {
  // A shot in the unset colour is a picture no game shows: an error, not a
  // pink PNG.
  if (!world.HasTeamColors())
    throw std::runtime_error(std::string("no team colours in the game's folder (") + viscontent::kTeamColors + ")");
  world.RebuildSky();
  SRenderSceneImage last;
  for (uint32_t f = 0; f < frames; ++f) world.Frame(display, f + 1 == frames ? &last : nullptr);
  return last;
}

}  // namespace

SRenderSceneImage RenderHarness(CRenderSceneDisplay& display, uint32_t frames, const SRenderHarnessOptions& harness) {
  CRenderSceneClocks clocks;
  CRenderSceneVisualServices services;
  std::unique_ptr<CSkirmish> game = StartHarnessScene(harness);
  SRenderSceneImage image;
  {
    CRenderSceneWorld world(game->Game(), RenderHarnessFront());
    ApplyHarnessMarks(*game, world.Vis(), harness.ringsPerSide);
    image = RenderFrames(display, world, frames);
  }
  return image;
}

void RenderSceneStartSpell(CVisMain& vis, const CGeoVector3& point) {
  if (!vis.GetScene()) return;
  const CGeoBox box(CGeoVector3(-1.5f, 0.0f, -1.5f), CGeoVector3(1.5f, 3.0f, 1.5f));
  // The aura loops: an hour outlasts any render.
  new CVisPositionedFXNode(vis.GetScene(), skirmish::kSpellEffect, box, point, 3600.0f, 0);
}

SRenderSceneImage RenderEffects(CRenderSceneDisplay& display, uint32_t frames, const SRenderHarnessOptions& harness) {
  CRenderSceneClocks clocks;
  CRenderSceneVisualServices services;
  std::unique_ptr<CSkirmish> game = StartHarnessScene(harness);
  const std::vector<SSkirmishHarnessSide> sides = SkirmishHarnessSides(*game);
  const CGdEntity* burning = sides.empty() || sides[0].buildings.size() < 2
                                 ? nullptr
                                 : game->Main().GetIdAdministration().GetEntity(sides[0].buildings[1]);
  const auto* positioned = dynamic_cast<const CGdEntityPositioned*>(burning);
  if (!positioned) throw std::runtime_error("the harness has no burning building");
  const CGeoVector3 building = positioned->GetPosition();
  // Behind the building, looking over it towards the front and the sky.
  const CGeoVector3 front = RenderHarnessFront();
  const float yaw = std::atan2(-(front.x - building.x), front.z - building.z);
  SRenderSceneCamera camera;
  camera.focus = building;
  camera.pitch = -0.18f;  // as low as a look-at camera goes
  camera.yaw = yaw;
  camera.distance = 30.0f;
  SRenderSceneImage image;
  {
    CRenderSceneWorld world(game->Game(), camera.focus, nullptr, &camera);
    CVisTime::Instance()->SetDayTime(19.5f / 24.0f);
    // Three auras between the camera and the building.
    const float forward[2] = {-std::sin(yaw), std::cos(yaw)}, side[2] = {forward[1], -forward[0]};
    for (int i = -1; i <= 1; ++i) {
      const float along = -12.0f, across = 5.0f * float(i);
      const CGeoVector3 point(building.x + forward[0] * along + side[0] * across, 0.0f,
                              building.z + forward[1] * along + side[1] * across);
      RenderSceneStartSpell(world.Vis(), point);
    }
    image = RenderFrames(display, world, frames);
  }
  return image;
}

std::unique_ptr<CSkirmish> StartForestScene(const SRenderForestOptions& options) {
  SSkirmishOptions skirmish;
  skirmish.seed = 1;
  skirmish.aiOff = true;
  skirmish.cells = 128;
  skirmish.folder = options.folder;
  skirmish.tally = false;
  skirmish.forest = SSkirmishForest{};
  auto game = std::make_unique<CSkirmish>(skirmish);
  while (game->GetStep() < options.steps) game->Step(false);
  return game;
}

SRenderSceneImage RenderForest(CRenderSceneDisplay& display, uint32_t frames, const SRenderForestOptions& options) {
  CRenderSceneClocks clocks;
  CRenderSceneVisualServices services;
  std::unique_ptr<CSkirmish> game = StartForestScene(options);
  CRenderSceneWorld world(game->Game(), SkirmishForestCentre(128), nullptr, nullptr, options.zoomStep);
  return RenderFrames(display, world, frames);
}

SRenderSceneImage RenderReplay(CRenderSceneDisplay& display, uint32_t frames, const std::string& replayPath,
                               const std::string& folder, uint32_t step) {
  CRenderSceneClocks clocks;
  CRenderSceneVisualServices services;
  CSkirmishContent content(folder, false);
  SReplayCheckOptions options;
  options.replayPath = replayPath;
  options.workFolder = folder;
  options.lastStep = step;
  CReplayRunner runner(options);
  while (runner.GetStep() < step) {
    if (!runner.Step()) throw std::runtime_error("the replay ends at step " + std::to_string(runner.GetStep()));
  }
  // Over the first base, where the workers come and go (the skirmish puts
  // it 70 m in from the corner of its standard map).
  CGdWorld* world = runner.Game().GetSession().GetGdMain()->GetWorld();
  const float base = world ? world->GetWorldSizeXMeter() * (70.0f / (256.0f * CGdWorld::kCellMetres)) : 0.0f;
  CRenderSceneWorld scene(runner.Game(), CGeoVector3(base, 0.0f, base));
  return RenderFrames(display, scene, frames);
}

std::unique_ptr<CSkirmish> StartWaterScene(const std::string& folder, uint32_t steps) {
  SSkirmishOptions skirmish;
  skirmish.seed = 1;
  skirmish.cells = 128;
  skirmish.aiOff = true;
  skirmish.creatures = 0;
  skirmish.folder = folder;
  skirmish.tally = false;
  skirmish.water = true;
  auto game = std::make_unique<CSkirmish>(skirmish);
  while (game->GetStep() < steps) game->Step(false);
  return game;
}

SRenderSceneCamera RenderWaterCamera() {
  // From the west, low over the river and the lake, towards the props, the
  // coast and the sea's horizon; the lava pool to the left, the pond to the
  // right.
  const SSkirmishWaterScene w = SkirmishWaterScene(128);
  SRenderSceneCamera camera;
  camera.focus = CGeoVector3(w.lake.x + 13.0f, 0.0f, w.lake.z);
  camera.pitch = -0.36f;
  camera.yaw = -1.5707964f;
  camera.distance = 78.0f;
  return camera;
}

SRenderSceneImage RenderWater(CRenderSceneDisplay& display, uint32_t frames, const std::string& folder) {
  CRenderSceneClocks clocks;
  CRenderSceneVisualServices services;
  std::unique_ptr<CSkirmish> game = StartWaterScene(folder);
  const SRenderSceneCamera camera = RenderWaterCamera();
  CRenderSceneWorld world(game->Game(), camera.focus, nullptr, &camera);
  return RenderFrames(display, world, frames);
}

namespace {
// The twins scene's campaign records: a head of each sex (the content gives
// them face and hair), the avatar's unit and a hero's.
constexpr uint16_t kTwinsHead = 1;
constexpr uint32_t kTwinsAvatarUnit = 5100;
constexpr uint32_t kTwinsHeroUnit = 5101;

void AddTwinsSceneRecords(resbuild::GameData& data) {
  for (uint32_t female : {0u, 1u}) {
    resbuild::Head head;
    head.id = kTwinsHead + female;
    head.female = female;
    data.heads.push_back(head);
  }
  resbuild::UnitAvatar avatar;
  avatar.base.id = kTwinsAvatarUnit;
  avatar.base.health = 100;
  avatar.head = kTwinsHead;
  data.avatars.push_back(avatar);
  resbuild::UnitHero hero;
  hero.base.id = kTwinsHeroUnit;
  hero.base.health = 80;
  hero.head = kTwinsHead;
  hero.npcTag = "TwinsHero";
  data.heroes.push_back(hero);
}
}  // namespace

std::unique_ptr<CSkirmish> StartTwinsScene(const std::string& folder, uint32_t* leverId) {
  SRenderHarnessOptions options;
  options.figuresPerSide = 6;
  options.buildingsPerSide = 4;
  options.steps = 1;
  options.folder = folder;
  options.addRecords = &AddTwinsSceneRecords;
  std::unique_ptr<CSkirmish> game = StartHarnessScene(options);
  CGdMain& main = game->Main();
  main.MakeCurrent();
  CGdIdAdministration& registry = main.GetIdAdministration();
  const std::vector<SSkirmishHarnessSide> sides = SkirmishHarnessSides(*game);
  if (sides.empty() || sides[0].figures.size() < 2 || sides[0].buildings.empty())
    throw std::runtime_error("the twins scene has no first side");
  auto* avatar = dynamic_cast<CGdFigure*>(registry.GetEntity(sides[0].figures[0]));
  auto* hero = dynamic_cast<CGdFigure*>(registry.GetEntity(sides[0].figures[1]));
  auto* building = dynamic_cast<CGdEntityPositioned*>(registry.GetEntity(sides[0].buildings[0]));
  CGdPlayerBase* player = avatar ? GdGetPlayerById(avatar->GetOwner()) : nullptr;
  auto* rpg = player ? dynamic_cast<CRPGData*>(player->GetRPGData()) : nullptr;
  if (!avatar || !hero || !building || !rpg) throw std::runtime_error("the twins scene has no avatar, hero or building");
  // The side's first figure is its player's avatar, riding; the second a
  // hero on foot. Both are made campaign figures before any visual exists.
  avatar->SetTask(CGdFigure::kTaskAvatar);
  avatar->SetUnit(kTwinsAvatarUnit, CGdFigure::kUnitKindAvatar);
  rpg->GetAvatar().SetHead(kTwinsHead);
  rpg->SetMount(skirmish::kMountItem);
  rpg->AddHero(1, kTwinsHeroUnit);
  CRPGEquipment& equipment = rpg->GetHero(1).GetEquipment();
  equipment.SetSlot(5, CResItemSlot(CResItemSlot::kEquipment, skirmish::kShieldItem, {}, 1));
  equipment.SetSlot(6, CResItemSlot(CResItemSlot::kEquipment, skirmish::kSwordItem, {}, 1));
  new CGdAspectHeroFigure(hero, 1);
  hero->SetTask(CGdFigure::kTaskHero);
  hero->SetUnit(kTwinsHeroUnit, CGdFigure::kUnitKindHero);
  // Before the building: the two figures, a lever and two impostors, of 1
  // and of 11 layers.
  const CGeoVector3 at = building->GetPosition();
  const auto ground = [&](float dx, float dz) {
    const float x = at.x + dx, z = at.z + dz;
    return CGeoVector3(x, main.GetWorld()->GetHeightAt(x, z), z);
  };
  avatar->SetPosition(ground(-3.0f, -7.0f));
  hero->SetPosition(ground(3.0f, -7.5f));
  auto* lever = new CGdObject(skirmish::kLeverObject, ground(0.0f, -5.0f), 0.0f);
  registry.RegisterEntity(lever);
  if (leverId) *leverId = lever->GetId();
  for (int k = 0; k < 2; ++k) {
    SGdImpostorDesc desc;
    desc.Name = skirmish::kImpostorName;
    desc.Transform.translation = ground(k == 0 ? -8.0f : 8.0f, -2.0f);
    desc.Radius = 3.0f;
    desc.DrawKind = k == 0 ? 0 : 2;
    registry.RegisterEntity(new CGdEntityImpostor(desc));
  }
  return game;
}

SRenderSceneCamera RenderTwinsCamera(CSkirmish& game) {
  CGdIdAdministration& registry = game.Main().GetIdAdministration();
  const std::vector<SSkirmishHarnessSide> sides = SkirmishHarnessSides(game);
  const auto* building = dynamic_cast<CGdEntityPositioned*>(registry.GetEntity(sides[0].buildings[0]));
  SRenderSceneCamera camera;
  camera.focus = building->GetPosition() + CGeoVector3(0, 0, -5);
  camera.pitch = -0.4f;
  camera.yaw = 0.0f;
  camera.distance = 17.0f;
  return camera;
}

SRenderSceneImage RenderTwins(CRenderSceneDisplay& display, uint32_t frames, const std::string& folder) {
  CRenderSceneClocks clocks;
  CRenderSceneVisualServices services;
  uint32_t leverId = 0;
  std::unique_ptr<CSkirmish> game = StartTwinsScene(folder, &leverId);
  CGdIdAdministration& registry = game->Main().GetIdAdministration();
  const SRenderSceneCamera camera = RenderTwinsCamera(*game);
  CRenderSceneWorld world(game->Game(), camera.focus, nullptr, &camera);
  // The lever switched as the render starts: its handle is on its way.
  if (CGdEntity* object = registry.GetEntity(leverId)) {
    if (auto* lever = static_cast<CGdAspectLever*>(object->GetAspect(kGdAspectTypeLever))) lever->SetSwitchState(1);
  }
  return RenderFrames(display, world, frames);
}

void RenderSceneGuard(const SSkirmishOptions& options, uint32_t steps,
                      const std::function<void(uint32_t step, uint32_t sum)>& onStep, bool loopbackSound,
                      const std::function<void(CSkirmish& game)>& onGame, const SRenderSceneGuardHooks& hooks) {
  CRenderSceneDisplay display(ERenderSceneDevice::CountOnly, 640, 480);
  CRenderSceneClocks clocks;
  CRenderSceneVisualServices services;
  std::unique_ptr<CSndMain> sound;
  if (loopbackSound) {
    SSndStartupSettings settings;
    settings.device = ESndDevice::Loopback;
    settings.feederThread = false;
    sound = std::make_unique<CSndMain>(settings, SSndCrossFadeConfig());
    if (!sound->IsStarted()) throw std::runtime_error("the loopback sound device does not open");
  }
  CSkirmish game(options);
  CRenderSceneWorld world(game.Game(), RenderHarnessFront(options.cells), sound.get());
  if (options.harness) {
    // Spell auras at the front, over the burning buildings' flames: their
    // particles draw from the visual main's generator only.
    const CGeoVector3 front = RenderHarnessFront(options.cells);
    for (int i = -1; i <= 1; ++i) RenderSceneStartSpell(world.Vis(), front + CGeoVector3(4.0f * float(i), 0.0f, 0.0f));
  }
  // What the hooks added goes before the world, also when a step throws.
  struct SFinish {
    const std::function<void()>& finish;
    ~SFinish() {
      if (finish) finish();
    }
  } finish{hooks.finish};
  if (hooks.start) hooks.start(game, world);
  while (game.GetStep() < steps) {
    game.Step(false);
    if (hooks.beforeFrame) hooks.beforeFrame(game);
    // The frame finds no step due (the skirmish's clock stands just past the
    // step it ran); the sum is taken after it, so that whatever it wrote
    // shows at this very step.
    world.Frame(display, nullptr, {}, hooks.afterWorld);
    onStep(game.GetStep(), ReplayComputeSums(game.Main()).full);
    if (onGame) onGame(game);
  }
}
