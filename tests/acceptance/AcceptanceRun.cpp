#include "acceptance/AcceptanceRun.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <thread>

#include <time.h>
#include <unistd.h>

#include "ReplayCheck.h"
#include "app/AppMB2.h"
#include "base/BaseConstants.h"
#include "base/BaseTimer.h"
#include "base/Config.h"
#include "base/FsFileSystem.h"
#include "base/StringConversion.h"
#include "debug/DebugMythbinder2Main.h"
#include "dsp/DspBaseMain.h"
#include "dsp/DspFrameStats.h"
#include "dsp/drw/DrwNode.h"
#include "gd/GdMain.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "geo/TrnHeightField.h"
#include "gui/GUIAction.h"
#include "gui/GUIActionBar.h"
#include "gui/GUIActionButton.h"
#include "gui/GUICreateLoadAvatarWidget.h"
#include "gui/GUIDetailView.h"
#include "gui/GUIDetailView_Building.h"
#include "gui/GUIGameConsole.h"
#include "gui/GUIGameControls.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUISelectionManager.h"
#include "gui/GUIVisualWorld.h"
#include "log/LogAvatarSaveGame.h"
#include "log/LogCmdSender.h"
#include "log/LogSaveGame.h"
#include "log/LogTrigger.h"
#include "log/LogTypeBase.h"
#include "pg/PGGameDebugOverlay.h"
#include "pg/PGGameVisualWorld.h"
#include "platform/PlatformFiles.h"
#include "platform/window/Window.h"
#include "pg/PGMain.h"
#include "pg/PGMenuBase.h"
#include "support/DspTestImage.h"
#include "support/LogTestSession.h"
#include "support/PgDriverSeams.h"
#include "support/UiDriver.h"
#include "ui/InpControlsDX8.h"
#include "ui/UIButton.h"
#include "ui/UIDesktop.h"
#include "ui/UICanvas.h"
#include "ui/UIDropDown.h"
#include "ui/UIListView.h"
#include "ui/UIScrollBar.h"
#include "ui/UIScrollView.h"
#include "ui/UIEvent.h"
#include "ui/UIMessageBoxDialog.h"
#include "ui/UIToolkit.h"
#include "vis/camera/VisCameraController.h"
#include "vis/main/VisInterfaceServices.h"
#include "vis/main/VisMain.h"
#include "vis/base/VisManager.h"
#include "vis/node/VisNode.h"
#include "vis/node/VisOverlaySet.h"
#include "vis/overlay/VisDonutDecal.h"
#include "vis/overlay/VisHealthBar.h"

namespace {

constexpr int kDefaultWaitFrames = 600;
// How often a process waiting for another's signal looks for it.
constexpr std::chrono::milliseconds kSignalPoll{50};
// Frames of a wait on the wall clock (a server's answer) come at least this far apart.
constexpr std::chrono::milliseconds kWallClockPoll{20};
// Frames a key stays held after the state it was held for is reached.
constexpr int kHeldPastFrames = 5;
// Height above a figure's feet where a click meets its body (metres).
constexpr float kFigureMiddle = 1.0f;
// How near the avatar stands to a thing it has arrived at (metres): a
// travel stone puts it on a free spot within 10 m of the stone.
constexpr float kArrivedWithin = 11.0f;
const auto kProgramStart = std::chrono::steady_clock::now();

void WriteText(const std::string& path, const std::string& text) {
  // Written aside and renamed, so that a watcher never reads half a file.
  const std::string partial = path + ".part";
  {
    std::ofstream out(partial, std::ios::binary);
    out << text;
  }
  std::filesystem::rename(partial, path);
}

void Require(const ::testing::AssertionResult& result) {
  if (!result) throw std::runtime_error(result.message());
}

// "x,y,..." as virtual coordinates.
std::vector<float> Numbers(const std::string& text) {
  std::vector<float> out;
  size_t at = 0;
  while (at <= text.size()) {
    const size_t comma = text.find(',', at);
    out.push_back(std::stof(text.substr(at, comma - at)));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return out;
}

CGUIGameWidget* RunningGame() { return dynamic_cast<CGUIGameWidget*>(CUiDriver::Find(CGUIGameWidget::kName)); }

// The running game's current camera when it looks at a point on the ground.
CVisLookAtCameraController* RunningLookAtCamera() {
  CGUIGameWidget* game = RunningGame();
  auto* world = game ? dynamic_cast<CPGGameVisualWorld*>(game->GetVisualWorld()) : nullptr;
  return dynamic_cast<CVisLookAtCameraController*>(world ? world->GetCurrentCameraController() : nullptr);
}

// The menu the player sees: the last visible one on the desktop.
const CPGMenuBase* VisibleMenu() {
  const CUIDesktop* desktop = CUIDesktop::Instance();
  if (!desktop) return nullptr;
  const std::vector<CUIWidget*>& children = desktop->GetChildren();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    const auto* menu = dynamic_cast<const CPGMenuBase*>(*it);
    if (menu && menu->IsVisible()) return menu;
  }
  return nullptr;
}

// SECTION/KEY=VALUE stands in the user folder's config.xml as the file
// holds it: the key an attribute of the section's element, both lower case.
bool ConfigFileHolds(const std::string& setting) {
  const size_t slash = setting.find('/');
  const size_t eq = setting.find('=');
  if (slash == std::string::npos || eq == std::string::npos || eq < slash) {
    throw std::runtime_error("saved takes SECTION/KEY=VALUE");
  }
  std::ifstream in(CConfig::Instance()->GetPath(), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t element = text.find("<" + StringToLower(setting.substr(0, slash)) + " ");
  if (element == std::string::npos) return false;
  const size_t end = text.find('>', element);
  const std::string attribute =
      " " + StringToLower(setting.substr(slash + 1, eq - slash - 1)) + "=\"" + setting.substr(eq + 1) + "\"";
  const size_t at = text.find(attribute, element);
  return at != std::string::npos && at < end;
}

// The running game's world as the script sees it: the local player's
// entities and where the current camera shows them on the virtual screen.
class CScriptWorld {
 public:
  CScriptWorld() : m_game(RunningGame()) {
    if (!m_game || !m_game->GetControls() || !m_game->GetLogType() || !m_game->GetLogType()->GetGdMain()) {
      throw std::runtime_error("no running game");
    }
    m_main = m_game->GetLogType()->GetGdMain();
    const CLogCmdSender* sender = m_game->GetCmdSender();
    const CGdEntity* player = sender ? sender->GetLocalPlayer() : nullptr;
    if (!player) throw std::runtime_error("the running game has no local player");
    m_player = player->GetId();
  }

  // The local player's workers, in id order.
  std::vector<CGdFigure*> Workers() const {
    std::vector<CGdFigure*> out;
    for (CGdEntity* e : m_main->GetIdAdministration().GetCategoryWalk(kGdCategoryFigure)) {
      auto* f = dynamic_cast<CGdFigure*>(e);
      if (f && f->GetOwner() == m_player && f->GetTask() == CGdFigure::kTaskWorker) out.push_back(f);
    }
    return out;
  }
  // The local player's first building that produces units.
  CGdBuilding* Headquarters() const {
    for (CGdEntity* e : m_main->GetIdAdministration().GetCategoryWalk(kGdCategoryBuilding)) {
      auto* b = dynamic_cast<CGdBuilding*>(e);
      if (b && b->GetOwner() == m_player && b->HasAspect(kGdAspectTypeUnitProductionRTS)) return b;
    }
    return nullptr;
  }
  // The local player's first unfinished building.
  CGdBuilding* Site() const {
    for (CGdEntity* e : m_main->GetIdAdministration().GetCategoryWalk(kGdCategoryBuilding)) {
      auto* b = dynamic_cast<CGdBuilding*>(e);
      if (b && b->GetOwner() == m_player && !b->IsComplete()) return b;
    }
    return nullptr;
  }
  CGdMain& Main() const { return *m_main; }
  uint32_t Player() const { return m_player; }
  // The local player's avatar, null while it has none (dead).
  CGdFigure* Avatar() const {
    const auto* player = dynamic_cast<const CGdPlayerBase*>(m_main->GetIdAdministration().GetEntity(m_player));
    return player ? dynamic_cast<CGdFigure*>(m_main->GetIdAdministration().GetEntity(player->GetAvatarFigure()))
                  : nullptr;
  }
  // The figure of that script tag, null when none lives.
  CGdFigure* Tagged(const std::string& tag) const {
    return dynamic_cast<CGdFigure*>(m_main->GetIdAdministration().GetEntityByScriptTag(tag));
  }
  GUIEntityRefSet Selected() const {
    return m_game->GetControls()->GetSelectionManager().GetEntities(kGUISlotActive);
  }
  // The virtual-screen point where the camera shows a world point, none when
  // it lies behind the eye or outside the game's view.
  std::optional<SUIPoint> Project(const CGeoVector3& p) const {
    auto* world = dynamic_cast<CPGGameVisualWorld*>(&m_game->GetControls()->GetVisualWorld());
    SVisPickView view;
    if (!world || !world->GetPickView(view)) throw std::runtime_error("the running game has no camera");
    const CGeoMatrix44& m = view.viewProjection;
    float h[4];
    for (int k = 0; k < 4; ++k) h[k] = p.x * m.m[0][k] + p.y * m.m[1][k] + p.z * m.m[2][k] + m.m[3][k];
    if (h[3] <= 1e-6f) return std::nullopt;
    const SUIRect r = m_game->GetControls()->GetViewRect();
    const SUIPoint at{r.left + (h[0] / h[3] * 0.5f + 0.5f) * r.Width(), r.top + (0.5f - h[1] / h[3] * 0.5f) * r.Height()};
    if (at.x < r.left || at.x >= r.right || at.y < r.top || at.y >= r.bottom) return std::nullopt;
    return at;
  }
  SUIPoint ToScreen(const CGeoVector3& p) const {
    const std::optional<SUIPoint> at = Project(p);
    if (!at) throw std::runtime_error("the point (" + std::to_string(p.x) + ", " + std::to_string(p.z) + ") is off the screen");
    return *at;
  }

 private:
  CGUIGameWidget* m_game;
  CGdMain* m_main = nullptr;
  uint32_t m_player = 0;
};

GUIEntityRefSet Refs(const std::vector<CGdFigure*>& figures) {
  GUIEntityRefSet out;
  for (const CGdFigure* f : figures) out.insert(f->GetRef());
  return out;
}

float GroundDistance(const CGeoVector3& a, const CGeoVector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// A widget by name, "action=KIND": the shown action-bar button whose action is of that kind, or
// "queue=N": the detail view's production queue slot N (the slots share one name).
CUIWidget* FindWidget(const std::string& name) {
  if (name.rfind("queue=", 0) == 0) {
    CGUIGameWidget* game = RunningGame();
    CGUIDetailView* view = game ? game->GetDetailView() : nullptr;
    const auto* panel = view ? dynamic_cast<const CGUIDetailView_Building*>(view->GetPanels().front().get()) : nullptr;
    const size_t slot = std::stoul(name.substr(6));
    return panel && slot < panel->GetQueueSlots().size() ? panel->GetQueueSlots()[slot].button : nullptr;
  }
  if (name.rfind("action=", 0) != 0) return CUiDriver::Find(name);
  const uint32_t kind = static_cast<uint32_t>(std::stoul(name.substr(7)));
  CGUIGameWidget* game = RunningGame();
  CGUIActionBar* bar = game ? game->GetActionBar() : nullptr;
  for (uint32_t row = 0; bar && bar->GetButton(row, 0); ++row) {
    for (uint32_t column = 0; CGUIActionButton* button = bar->GetButton(row, column); ++column) {
      if (button->GetAction() && button->GetAction()->GetKind() == kind && button->IsVisibleInHierarchy()) return button;
    }
  }
  return nullptr;
}

// Every shown widget below the parent that the test takes, in tree order.
void CollectShownWidgets(CUIWidget& parent, const std::function<bool(CUIWidget&)>& take, std::vector<CUIWidget*>& out) {
  for (CUIWidget* child : parent.GetChildren()) {
    if (!child->IsVisibleInHierarchy()) continue;
    if (take(*child)) out.push_back(child);
    CollectShownWidgets(*child, take, out);
  }
}

// "NAME#K": the K-th shown widget of that name; "NAME>K": the K-th shown
// drop-down inside the widget NAME (unnamed choices in a list's cells).
// Negative K counts from the end; no K is the first.
CUIDropDown* FindDropDown(const std::string& spec) {
  const size_t at = spec.find_last_of("#>");
  const std::string name = spec.substr(0, at);
  const long nth = at == std::string::npos ? 0 : std::stol(spec.substr(at + 1));
  std::vector<CUIWidget*> found;
  CUIWidget* root = CUIDesktop::Instance();
  if (at != std::string::npos && spec[at] == '>') {
    root = CUiDriver::Find(name);
    if (root && root->IsVisibleInHierarchy()) {
      CollectShownWidgets(*root, [](CUIWidget& w) { return dynamic_cast<CUIDropDown*>(&w) != nullptr; }, found);
    }
  } else if (root) {
    CollectShownWidgets(*root, [&](CUIWidget& w) { return w.GetName() == name; }, found);
  }
  const long size = static_cast<long>(found.size());
  const long index = nth < 0 ? size + nth : nth;
  return index >= 0 && index < size ? dynamic_cast<CUIDropDown*>(found[static_cast<size_t>(index)]) : nullptr;
}

// The first cell of row N of a list (a list view's rows or a scroll view's
// stacked entries), rows counted from the top as shown.
CUIWidget* ListRow(const std::string& list, size_t index) {
  auto* view = dynamic_cast<CUIScrollView*>(CUiDriver::Find(list));
  if (!view) return nullptr;
  // A plain scroll view's entries are its rows, in their order.
  if (!dynamic_cast<CUIListView*>(view)) return index < static_cast<size_t>(view->GetEntryCount(false)) ? view->GetEntry(index) : nullptr;
  std::map<float, CUIWidget*> rows;  // top -> leftmost cell
  for (CUIWidget* cell : view->GetContent()->GetChildren()) {
    const SUIRect& r = cell->GetAbsoluteRect();
    auto [it, added] = rows.try_emplace(r.top, cell);
    if (!added && r.left < it->second->GetAbsoluteRect().left) it->second = cell;
  }
  if (index >= rows.size()) return nullptr;
  return std::next(rows.begin(), static_cast<std::ptrdiff_t>(index))->second;
}

SUIPoint Centre(const CUIWidget& w) {
  const SUIRect& r = w.GetAbsoluteRect();
  return {std::floor((r.left + r.right) * 0.5f), std::floor((r.top + r.bottom) * 0.5f)};
}

}  // namespace

void AcceptanceSeedConfig(uint32_t width, uint32_t height) {
  const std::string documents = plat::DocumentsFolder();
  if (documents.empty()) return;
  const std::filesystem::path folder = std::filesystem::path(documents) / std::string(kUserFolderName);
  const std::filesystem::path config = folder / "config.xml";
  if (std::filesystem::exists(config)) return;
  std::filesystem::create_directories(folder);
  // The two meta flags keep driver warnings away; the adapter is new to the
  // folder all the same, so the first start asks whether to apply the
  // recommended settings, which the headless box answers (Cancel).
  std::ofstream(config) << "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<application fullscreen=\"0\" screenwidth=\""
                        << width << "\" screenheight=\"" << height
                        << "\">\n  <meta forcechecksettings=\"0\" forcecheckdriver=\"0\"/>\n</application>\n";
}

// The shell's menu, -1 while the intro video plays over it (it takes every
// click and key until it ends or Space skips it) and until its closing has
// removed it: hidden, it stays modal until then.
int32_t AcceptanceMenuId(CAppMB2& app) {
  const CPGMain* shell = app.GetShell();
  if (!shell) return -1;
  if (CUIDesktop* desktop = CUIDesktop::Instance()) {
    if (desktop->FindChild("pg_intro_layer")) return -1;
  }
  return PgVisibleMenuId();
}

// A desktop of the program's own while the shell shows none: a backdrop and
// the button "probe", drawn in the frame hook, its clicks counted by name.
class CAcceptanceRun::CProbe {
 public:
  explicit CProbe(CAppMB2& app) {
    InitUIToolkit(static_cast<float>(app.GetWidth()), static_cast<float>(app.GetHeight()), false, "", nullptr,
                  nullptr, nullptr);
    CUIDesktop* desktop = CUIDesktop::Instance();
    auto* backdrop = new CUIWidget("probe_backdrop", u"", SUIRect{0, 0, 1024, 768}, desktop);
    backdrop->SetBackgroundColor(0xFF202830);
    auto* button = new CUIButton("probe", u"", SUIRect{412, 354, 612, 414}, backdrop);
    button->SetClickSoundEnabled(0);
    button->SetBackgroundColor(0xFF4080C0);
    button->SetRecord<kRecClick>(m_delegate);
  }
  ~CProbe() { ShutdownUIToolkit(); }
  void Frame() {
    CUIDesktop* desktop = CUIDesktop::Instance();
    desktop->Update();
    desktop->PostUpdate();
    desktop->Draw(true);
  }
  int Clicks(const std::string& name) const {
    const auto it = m_clicks.find(name);
    return it == m_clicks.end() ? 0 : it->second;
  }

 private:
  void Take(CUIWidget* w, const CUIMouseEvent*) { ++m_clicks[w->GetName()]; }
  std::map<std::string, int> m_clicks;
  CBaseDelegateImpl2<CProbe, CUIWidget*, const CUIMouseEvent*> m_delegate{this, &CProbe::Take};
};

CAcceptanceRun::CAcceptanceRun(SAcceptanceOptions options, std::vector<std::string> steps)
    : m_options(std::move(options)), m_steps(std::move(steps)) {}

CAcceptanceRun::~CAcceptanceRun() { Finish(); }

void CAcceptanceRun::Finish() {
  m_runner.reset();
  m_probe.reset();
  m_commands.reset();
  if (m_gameFrames > 0) {
    std::fprintf(stderr, "mb2_acceptance: %d frames of the running game (load excluded), %.1f ms on average, %.1f ms the longest\n",
                 m_gameFrames, static_cast<double>(m_gameFrameNs) / m_gameFrames * 1e-6,
                 static_cast<double>(m_longestFrameNs) * 1e-6);
    m_gameFrames = 0;
  }
  if ((m_options.deterministic || m_options.sums) && !m_sums.empty()) {
    WriteText(Out("checksums.txt"), m_sums);
    m_sums.clear();
  }
}

int CAcceptanceRun::CommandCount(const std::string& name) const {
  if (!m_commands) return 0;
  return static_cast<int>(std::count_if(m_commands->calls.begin(), m_commands->calls.end(), [&](const std::string& c) {
    return c.compare(0, name.size(), name) == 0 && (c.size() == name.size() || c[name.size()] == ' ' ||
                                                    c[name.size()] == '(');
  }));
}

void CAcceptanceRun::RecordSums() {
  CGUIGameWidget* game = RunningGame();
  CLogTriggerBase* trigger = game ? game->GetTrigger() : nullptr;
  CLogTypeBase* session = game ? game->GetLogType() : nullptr;
  if (!trigger || !session || !session->GetGdMain()) {
    m_lastSumStep = 0;
    return;
  }
  const uint32_t step = trigger->GetStep();
  if (step == 0 || step == m_lastSumStep) return;
  m_lastSumStep = step;
  const SReplaySums sums = ReplayComputeSums(*session->GetGdMain());
  m_sums += std::to_string(sums.step) + " " + std::to_string(sums.full) + "\n";
}

void CAcceptanceRun::OnFrame(CAppMB2& app) {
  m_app = &app;
  if (m_options.deterministic) {
    if (!m_runner) CBaseTimer::Instance()->SetFixedStep(static_cast<float>(m_frameMs) / 1000.0f);
    m_clock.Advance(m_frameMs);
    RecordSums();
  } else if (m_options.sums) {
    RecordSums();
  }
  // The recorder hears the commands on the frame loop's thread, where the steps run.
  if (!m_commands) m_commands = std::make_unique<CTestCommandsRecorder>();
  const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::steady_clock::now().time_since_epoch()).count();
  // The game's own frames: the load (one long frame behind the load screen) is not one.
  CUIWidget* loading = CUiDriver::Find("gui_load_screen");
  if (m_lastFrameNs != 0 && RunningGame() != nullptr && !(loading && loading->IsVisibleInHierarchy())) {
    ++m_gameFrames;
    m_gameFrameNs += now - m_lastFrameNs;
    m_longestFrameNs = std::max(m_longestFrameNs, now - m_lastFrameNs);
  }
  m_lastFrameNs = now;
  ApplyWorldPost();
  if (!m_runner) {
    if (m_options.probe && !CUIDesktop::Instance()) m_probe = std::make_unique<CProbe>(app);
    m_runner = std::make_unique<CUiScriptRunner>([this](CUiScriptRunner& runner) {
      CUiDriver driver(m_app->GetWindow(), runner.FrameFunction());
      m_driver = &driver;
      // The menus start the real game: the run sees the load screen and the world.
      const CPgDriverSeams seams(driver, [this] { return m_app->GetShell(); }, CPgDriverSeams::EStarts::RealGame);
      try {
        Play(driver);
        m_completed = true;
      } catch (const std::exception& e) {
        m_failure = e.what();
      }
      m_driver = nullptr;
    });
  }
  if (m_driver) m_driver->SetWindow(app.GetWindow());
  if (m_probe) {
    // Read before the probe's desktop takes the records (a shell's desktop took them already).
    if (CInpControlsDX8* input = CInpControlsDX8::Get()) {
      for (const SInpRecord& r : input->GetRecords()) m_escapeSeen |= r.code == kKeyEscape && r.pressed != 0;
    }
    m_probe->Frame();
  }
  if (!m_captureName.empty()) {
    // The probe drew just now; the shell's frame was drawn after the last hook.
    Capture(m_captureName, m_captureGolden);
    m_captureName.clear();
  }
  const bool going = m_runner->Step();
  if (m_runRequest) RunGameSteps();
  if (!going && !m_quitPosted) {
    m_quitPosted = true;
    plat::PostQuitMessage(0);
  }
}

void CAcceptanceRun::RunGameSteps() {
  const SRunRequest request = *m_runRequest;
  m_runRequest.reset();
  const auto fail = [this](const std::string& what) {
    if (m_failure.empty()) m_failure = "run: " + what;
  };
  CGUIGameWidget* game = RunningGame();
  CLogTypeBase* session = game ? game->GetLogType() : nullptr;
  CLogTriggerBase* trigger = game ? game->GetTrigger() : nullptr;
  if (!session || !session->GetGdMain() || !trigger || !trigger->IsLocal() || !trigger->CanPause()) {
    return fail("no running single-player game");
  }
  if (trigger->GetStep() > request.to) {
    return fail("the game stands at step " + std::to_string(trigger->GetStep()) + ", past " + std::to_string(request.to));
  }
  std::vector<SReplaySums> before, now;
  // The categories alone are compared: a load reseeds the generator (with
  // 0), so its words part from the saved game's at once. The state it stands
  // at is kept but not compared: a loaded game plans its pending path
  // searches anew, and its sums say so until its next step.
  const auto categories = [](SReplaySums sums) {
    sums.random = 0;
    sums.full = 0;
    return sums;
  };
  const auto keep = [&](bool compare) {
    const SReplaySums sums = ReplayComputeSums(*session->GetGdMain());
    if (compare) {
      const auto recorded = m_stepSums.find(sums.step);
      if (recorded == m_stepSums.end()) return fail("step " + std::to_string(sums.step) + " was not run before");
      before.push_back(categories(recorded->second));
      now.push_back(categories(sums));
    }
    m_stepSums[sums.step] = sums;
    if (sums.step != m_lastSumStep) m_sums += std::to_string(sums.step) + " " + std::to_string(sums.full) + "\n";
    m_lastSumStep = sums.step;
  };
  // The frame timer averages its last three frames: three of a step and a
  // half each. Anchored at the step it stands at (a pause and a resume), the
  // trigger then finds exactly the next step due, whatever the float sums
  // round to.
  CBaseTimer& timer = *CBaseTimer::Instance();
  timer.SetFixedStep(1.5f / kLogStepsPerSecond);
  for (int i = 0; i < 3; ++i) timer.Update();
  const uint32_t from = trigger->GetStep();
  keep(false);
  while (m_failure.empty() && trigger->GetStep() < request.to) {
    const uint32_t step = trigger->GetStep();
    trigger->SetPaused(true);
    trigger->SetPaused(false);
    timer.Update();
    session->Tick();
    if (trigger->GetStep() != step + 1) {
      fail("one tick took the game from step " + std::to_string(step) + " to " + std::to_string(trigger->GetStep()));
    } else {
      keep(request.same);
    }
  }
  timer.SetFixedStep(static_cast<float>(m_frameMs) / 1000.0f);
  // Held there (the trigger alone, as a load screen holds it) until the game
  // itself lets it go: a dialog that closes, a load screen's key.
  trigger->SetPaused(true);
  const SReplayDifference difference = ReplayCompare(before, now);
  if (difference.found) fail("the steps differ from those run before: " + difference.Describe());
  if (m_failure.empty()) {
    std::fprintf(stderr, "mb2_acceptance: steps %u to %u run%s\n", from + 1, request.to,
                 request.same ? ", each with the sums kept for it before" : "");
  }
}

void CAcceptanceRun::ApplyWorldPost() {
  if (m_worldPost == EWorldPost::Asis) return;
  CGUIGameWidget* game = RunningGame();
  auto* world = game ? dynamic_cast<CPGGameVisualWorld*>(game->GetVisualWorld()) : nullptr;
  CVisMain* vis = world ? world->GetVisMain() : nullptr;
  if (!vis) return;
  vis->SetChainGlow(false);
  if (m_worldPost == EWorldPost::Off && CVisManager::Instance()) {
    CVisManager::Instance()->GetSettings().frame.postEffectsEnabled = 0;
  }
}

void CAcceptanceRun::Capture(const std::string& name, bool golden) {
  CDspBaseMain* display = GetDisplayDriver();
  if (!display) {
    if (m_failure.empty()) m_failure = "capture " + name + ": no display";
    return;
  }
  SDspImage shot;
  display->CaptureBackBuffer(shot);
  const CTestImage image = CTestImage::FromArgb(shot.bytes.data(), shot.width, shot.height, shot.pitch, true);
  std::string error;
  if (image.Empty() || !image.WritePng(Out(name + ".png"), &error)) {
    if (m_failure.empty()) m_failure = "capture " + name + ": " + (image.Empty() ? "no image" : error);
    return;
  }
  if (!golden) return;
  std::string renderer, message;
  display->GetAdapterDescription(renderer, 0);
  // A stored picture, within the shared tolerance also in a deterministic
  // run: another processor rounds differently (phase-acceptance.sh compares
  // two runs' frames byte for byte).
  switch (CompareWithGolden(image, "acceptance", name, renderer, &message)) {
    case ETestGoldenResult::Mismatch:
      std::fprintf(stderr, "mb2_acceptance: %s\n", message.c_str());
      m_goldenMismatches.push_back(message);
      break;
    case ETestGoldenResult::Skipped:
    case ETestGoldenResult::Written:
      std::fprintf(stderr, "mb2_acceptance: %s\n", message.c_str());
      break;
    case ETestGoldenResult::Match:
      break;
  }
}

std::string CAcceptanceRun::Failure() const {
  std::string failure = m_failure;
  if (m_goldenMismatches.empty()) return failure;
  if (!failure.empty()) failure += "; then ";
  const size_t n = m_goldenMismatches.size();
  failure += n == 1 ? std::string("a golden differs:") : std::to_string(n) + " goldens differ:";
  for (const std::string& mismatch : m_goldenMismatches) failure += "\n  " + mismatch;
  return failure;
}

void CAcceptanceRun::Play(CUiDriver& driver) {
  for (const std::string& step : m_steps) {
    RunStep(driver, step);
    if (!m_failure.empty()) throw std::runtime_error(m_failure);
  }
}

bool CAcceptanceRun::Holds(const std::string& condition) {
  const size_t eq = condition.find('=');
  const std::string kind = condition.substr(0, eq);
  const std::string value = eq == std::string::npos ? "" : condition.substr(eq + 1);
  if (kind == "menu") return AcceptanceMenuId(*m_app) == std::stoi(value);
  if (kind == "escape") return m_escapeSeen;
  if (kind == "clicked") return m_probe && m_probe->Clicks(value) > 0;
  if (kind == "command") {
    // command=NAME[=N]: the game executed that command at least N times (1).
    const size_t eq = value.find('=');
    const int wanted = eq == std::string::npos ? 1 : std::stoi(value.substr(eq + 1));
    return CommandCount(value.substr(0, eq)) >= wanted;
  }
  if (kind == "cell") {
    // cell=LIST=N=TEXT: the first cell of row N (0 the top) shows exactly that (UTF-8) text.
    const size_t at = value.find('=');
    const size_t textAt = at == std::string::npos ? std::string::npos : value.find('=', at + 1);
    if (textAt == std::string::npos) throw std::runtime_error("cell takes LIST=N=TEXT");
    const CUIWidget* cell = ListRow(value.substr(0, at), std::stoul(value.substr(at + 1, textAt - at - 1)));
    return cell && WideToUtf8(cell->GetText()) == value.substr(textAt + 1);
  }
  if (kind == "message") {
    // message=TEXT: a message box on top shows that (UTF-8) message.
    CUIDesktop* d = CUIDesktop::Instance();
    if (!d || d->GetModalLayers().empty()) return false;
    const auto* box = dynamic_cast<const CUIMessageBoxDialog*>(d->GetModalLayers().front());
    return box && WideToUtf8(box->GetMessage()) == value;
  }
  if (kind == "box") {
    // box=CAPTION=TEXT: a message box on top shows that caption and message.
    CUIDesktop* d = CUIDesktop::Instance();
    if (!d || d->GetModalLayers().empty()) return false;
    auto* box = dynamic_cast<CUIMessageBoxDialog*>(d->GetModalLayers().front());
    const size_t at = value.find('=');
    const CUIWidget* caption = box ? box->FindChild("CUIMessageBoxDialog::m_pCaption") : nullptr;
    return caption && at != std::string::npos && WideToUtf8(caption->GetText()) == value.substr(0, at) &&
           WideToUtf8(box->GetMessage()) == value.substr(at + 1);
  }
  if (kind == "text") {
    // text=WIDGET=TEXT: the widget shows exactly that (UTF-8) text.
    const size_t at = value.find('=');
    CUIWidget* w = CUiDriver::Find(value.substr(0, at));
    return w && at != std::string::npos && WideToUtf8(w->GetText()) == value.substr(at + 1);
  }
  if (kind == "console") {
    // console=TEXT: the running game's console is shown with an output line
    // of exactly that (UTF-8) text.
    CGUIGameWidget* game = RunningGame();
    const CGUIGameConsole* console = game ? game->GetGameConsole() : nullptr;
    if (!console || !console->IsVisibleInHierarchy()) return false;
    const auto& lines = console->GetOutputLines();
    return std::any_of(lines.begin(), lines.end(), [&](const CUIButton* line) { return WideToUtf8(line->GetText()) == value; });
  }
  if (kind == "gone") {
    // gone=TAG: no living figure carries the script tag.
    const CScriptWorld world;
    return world.Tagged(value) == nullptr;
  }
  if (kind == "near") {
    // near=TAG: the local player's avatar stands where it arrives at the
    // thing of that script tag (a travel stone).
    const CScriptWorld world;
    const auto* thing =
        dynamic_cast<const CGdEntityPositioned*>(world.Main().GetIdAdministration().GetEntityByScriptTag(value));
    if (!thing) throw std::runtime_error("nothing carries the script tag " + value);
    const CGdFigure* avatar = world.Avatar();
    return avatar && GroundDistance(avatar->GetPosition(), thing->GetPosition()) < kArrivedWithin;
  }
  if (kind == "base") {
    // The local player holds a headquarters of its own and plays on.
    const CScriptWorld world;
    return world.Headquarters() != nullptr && !Holds("game-over");
  }
  if (kind == "looks-at") {
    // looks-at=TAG: the running game's camera looks at a point within 3 m
    // (on the ground) of the thing of that script tag, from within 40 m, and
    // its visual is drawn whole (no camera so near that it fades out).
    CGUIGameWidget* game = RunningGame();
    const IGUICamera* camera = game && game->GetVisualWorld() ? game->GetVisualWorld()->GetCamera() : nullptr;
    const CScriptWorld world;
    const auto* thing =
        dynamic_cast<const CGdEntityPositioned*>(world.Main().GetIdAdministration().GetEntityByScriptTag(value));
    if (!camera || !thing) return false;
    const CGeoVector3 eye = camera->GetPosition();
    const CGeoVector3 at = camera->GetLookAtPoint();
    const CGeoVector3 there = thing->GetPosition();
    m_lastCamera = "eye " + std::to_string(eye.x) + ", " + std::to_string(eye.y) + ", " + std::to_string(eye.z) +
                   "; looking at " + std::to_string(at.x) + ", " + std::to_string(at.z) + "; " + value + " at " +
                   std::to_string(there.x) + ", " + std::to_string(there.z);
    const CVisManager* visuals = CVisManager::Instance();
    const CDrwNode* visual = visuals ? visuals->GetVisual(thing->GetRef()) : nullptr;
    m_lastCamera += visual ? "; drawn at opacity " + std::to_string(visual->GetOpacity()) : "; without a visual";
    return GroundDistance(at, there) < 3.0f && (eye - there).Length() < 40.0f && visual &&
           visual->GetOpacity() >= 0.99f;
  }
  if (kind == "game-over") {
    // The local player's game is over (its avatar fell).
    CGUIGameWidget* game = RunningGame();
    const CLogCmdSender* sender = game ? game->GetCmdSender() : nullptr;
    const auto* player = sender ? dynamic_cast<const CGdPlayerBase*>(sender->GetLocalPlayer()) : nullptr;
    return player && player->GetGameOver() != 0;
  }
  if (kind == "shows") {
    // shows=WIDGET=TEXT: the widget is shown and its text holds that (UTF-8) text.
    const size_t at = value.find('=');
    CUIWidget* w = CUiDriver::Find(value.substr(0, at));
    return w && at != std::string::npos && w->IsVisibleInHierarchy() &&
           WideToUtf8(w->GetText()).find(value.substr(at + 1)) != std::string::npos;
  }
  if (kind == "pulses") {
    // pulses=WIDGET: the widget is shown and its background colour (a pulse
    // effect's) differs from the one the step first saw.
    const CUIWidget* w = FindWidget(value);
    if (!w || !w->IsVisibleInHierarchy()) return false;
    if (m_stepColour < 0) m_stepColour = w->GetBackgroundColor();
    return w->GetBackgroundColor() != static_cast<uint32_t>(m_stepColour);
  }
  if (kind == "lists") {
    // lists=LIST=TEXT: a row of the list (its first cell) holds that (UTF-8) text.
    const size_t at = value.find('=');
    if (at == std::string::npos) throw std::runtime_error("lists takes LIST=TEXT");
    for (size_t row = 0; const CUIWidget* cell = ListRow(value.substr(0, at), row); ++row) {
      if (WideToUtf8(cell->GetText()).find(value.substr(at + 1)) != std::string::npos) return true;
    }
    return false;
  }
  if (kind == "selected") {
    // selected=workers|headquarters: the active selection is exactly that.
    const CScriptWorld world;
    if (value == "workers") return !world.Workers().empty() && world.Selected() == Refs(world.Workers());
    if (value == "headquarters") {
      const CGdBuilding* hq = world.Headquarters();
      return hq && world.Selected() == GUIEntityRefSet{hq->GetRef()};
    }
    throw std::runtime_error("unknown selection \"" + value + "\"");
  }
  if (kind == "marked") {
    // marked=headquarters: its visual shows a selection ring and a health
    // bar, both of a size that draws something.
    const CScriptWorld world;
    const CGdBuilding* hq = world.Headquarters();
    auto* node = hq && CVisManager::Instance() ? dynamic_cast<CVisNode*>(CVisManager::Instance()->GetVisual(hq->GetRef()))
                                               : nullptr;
    const CVisOverlaySet* overlays = node ? node->GetOverlaySet() : nullptr;
    if (value != "headquarters") throw std::runtime_error("unknown mark \"" + value + "\"");
    const auto* ring = overlays ? dynamic_cast<const CVisDonutDecal*>(overlays->donutDecal) : nullptr;
    const auto* bar = overlays ? dynamic_cast<const CVisHealthBar*>(overlays->healthBar) : nullptr;
    return ring && bar && ring->GetPlan().size > 1.0f && bar->GetScale() > 0.5f;
  }
  if (kind == "camera-edges" || kind == "camera-reaches") {
    // camera-edges=N: the iso camera's focus lies on the map, at most 15 m
    // in from its edges (the pan's bounds), and on N of those bounds.
    // camera-reaches=N: the same, and on a bound it did not lie on when the
    // condition was first asked in this step (a move from one corner to the next).
    const CVisLookAtCameraController* camera = RunningLookAtCamera();
    const CTrnHeightField* field = camera ? camera->GetHeightField() : nullptr;
    if (!field) throw std::runtime_error("the running game has no look-at camera over a height field");
    const float sides[2] = {static_cast<float>(field->GetColumns()) * field->GetCellSizeX(),
                            static_cast<float>(field->GetRows()) * field->GetCellSizeY()};
    const CGeoVector3 focus = camera->GetFocus();
    const float at[2] = {focus.x, focus.z};
    constexpr float kMargin = 15.0f, kNear = 0.5f;
    int onBounds = 0;
    int bounds = 0;
    bool inside = true;
    for (int k = 0; k < 2; ++k) {
      inside = inside && at[k] >= kMargin - kNear && at[k] <= sides[k] - kMargin + kNear;
      const bool low = std::fabs(at[k] - kMargin) < kNear;
      const bool high = std::fabs(at[k] - (sides[k] - kMargin)) < kNear;
      onBounds += low || high ? 1 : 0;
      bounds |= (low ? 1 : 0) << (2 * k) | (high ? 2 : 0) << (2 * k);
    }
    m_lastCamera = "focus " + std::to_string(focus.x) + ", " + std::to_string(focus.z) + " on a map of " +
                   std::to_string(sides[0]) + " x " + std::to_string(sides[1]) + " m";
    if (m_stepCameraBounds < 0) m_stepCameraBounds = bounds;
    const bool reached = kind == "camera-edges" || (bounds & ~m_stepCameraBounds) != 0;
    return inside && onBounds == std::stoi(value) && reached;
  }
  if (kind == "nearer") {
    // Every figure of the last order stands nearer its point than when it was given.
    const CScriptWorld world;
    const CGdIdAdministration& ids = RunningGame()->GetLogType()->GetGdMain()->GetIdAdministration();
    return !m_ordered.empty() && std::all_of(m_ordered.begin(), m_ordered.end(), [&](const auto& o) {
      const auto* f = dynamic_cast<const CGdFigure*>(ids.GetEntityByRef(o.first));
      return f && GroundDistance(f->GetPosition(), CGeoVector3(m_orderX, 0.0f, m_orderZ)) < o.second;
    });
  }
  if (kind == "tooltip") {
    // The desktop shows its tooltip (for whatever the pointer rests on).
    const CUIDesktop* desktop = CUIDesktop::Instance();
    return desktop && desktop->GetTooltip() && desktop->GetTooltip()->IsVisibleInHierarchy();
  }
  if (kind == "new-worker") return CScriptWorld().Workers().size() > m_workersAtSelection;
  if (kind == "site") {
    // site=grows: an unfinished building of the local player stands and its
    // health has grown since the script first saw it.
    if (value != "grows") throw std::runtime_error("unknown site condition \"" + value + "\"");
    const CGdBuilding* site = CScriptWorld().Site();
    const CGdAspectHealth* health = site ? site->GetAspectHealth() : nullptr;
    if (!health) return false;
    const auto [seen, first] = m_siteHealth.try_emplace(site->GetId(), health->GetCurrent());
    return health->GetCurrent() > seen->second;
  }
  // layout=FILE: the menu the player sees was built from that layout file
  // (its "_01" twin on a wide screen).
  if (kind == "layout") {
    const CPGMenuBase* menu = VisibleMenu();
    const std::string path = menu ? StringToLower(menu->GetLayoutPath()) : "";
    const std::string file = StringToLower(value);
    return path.size() >= file.size() && path.compare(path.size() - file.size(), file.size(), file) == 0;
  }
  // saved=SECTION/KEY=VALUE: config.xml holds it.
  if (kind == "saved") return ConfigFileHolds(value);
  if (kind == "window") {
    // window=WxH: the window's client area, the back buffer and the input's
    // idea of the client area all have that size.
    int32_t w = 0, h = 0;
    if (std::sscanf(value.c_str(), "%dx%d", &w, &h) != 2) throw std::runtime_error("window takes WIDTHxHEIGHT");
    const plat::SRect client = m_app->GetWindow()->GetClientRect();
    uint32_t bufferWidth = 0, bufferHeight = 0;
    if (CDspBaseMain* display = GetDisplayDriver()) display->GetBackBufferSize(bufferWidth, bufferHeight);
    const CInpControlsDX8* input = CInpControlsDX8::Get();
    return client.Width() == w && client.Height() == h && bufferWidth == uint32_t(w) && bufferHeight == uint32_t(h) &&
           input && input->GetClientWidth() == w && input->GetClientHeight() == h;
  }
  // signal=NAME: a process beside this one gave that signal.
  if (kind == "signal") {
    // A process beside this one that failed gives "failed": no use waiting on.
    if (std::filesystem::exists(SignalPath("failed"))) throw std::runtime_error("a process beside this one failed");
    return std::filesystem::exists(SignalPath(value));
  }
  if (kind == "step") {
    // step=N: the running game has run N lockstep steps.
    CGUIGameWidget* game = RunningGame();
    CLogTriggerBase* trigger = game ? game->GetTrigger() : nullptr;
    return trigger && trigger->GetStep() >= static_cast<uint32_t>(std::stoul(value));
  }
  if (kind == "overlay") {
    // overlay=off: the running game's debug overlay is not shown;
    // overlay=ids: it is, and its last frame printed the id of every figure
    // of the local player standing in the view (at least one);
    // overlay=TEXT: it is, and its last frame printed a text beginning so.
    CGUIGameWidget* game = RunningGame();
    IGUIVisualWorld* visuals = game ? game->GetVisualWorld() : nullptr;
    auto* overlay = dynamic_cast<CPGGameDebugOverlay*>(visuals ? visuals->GetDebugOverlay() : nullptr);
    if (!overlay) throw std::runtime_error("the running game has no debug overlay");
    if (value == "off") return !overlay->IsShown();
    if (!overlay->IsShown()) return false;
    const std::vector<SDebugPrintedText>& texts = overlay->GetOverlay()->GetDrawnTexts();
    const auto printed = [&](const std::string& text, bool whole) {
      return std::any_of(texts.begin(), texts.end(), [&](const SDebugPrintedText& t) {
        return whole ? t.text == text : t.text.rfind(text, 0) == 0;
      });
    };
    if (value != "ids") return printed(value, false);
    const CScriptWorld world;
    int shown = 0;
    for (CGdEntity* e : world.Main().GetIdAdministration().GetCategoryWalk(kGdCategoryFigure)) {
      const auto* f = dynamic_cast<const CGdFigure*>(e);
      if (!f || f->GetOwner() != world.Player() || !world.Project(f->GetPosition())) continue;
      if (!printed(std::to_string(f->GetId()), true)) return false;
      ++shown;
    }
    return shown > 0;
  }
  // file=NAME: a script outside the process wrote DIR/NAME.
  if (kind == "file") return std::filesystem::exists(Out(value));
  if (kind == "screenshots" || kind == "replays") {
    // screenshots=N, replays=N: the user's screenshots (kept replays) folder
    // holds exactly N files.
    const std::filesystem::path folder =
        CFsFileSystem::Instance()->GetUserFolder(std::string(kUserFolderName)) +
        std::string(kind == "replays" ? kReplayFolderName : kScreenshotFolderName);
    std::error_code error;
    int count = 0;
    for (auto it = std::filesystem::directory_iterator(folder, error); !error && it != std::filesystem::end(it);
         it.increment(error))
      ++count;
    return count == std::stoi(value);
  }
  CUIWidget* w = FindWidget(value);
  if (kind == "visible") return w && w->IsVisibleInHierarchy();
  // Slid up or down off the virtual screen (1024 x 768): a HUD panel of a
  // mode that clears the view.
  if (kind == "off-screen") return w && (w->GetAbsoluteRect().bottom <= 0.0f || w->GetAbsoluteRect().top >= 768.0f);
  if (kind == "hidden") return !w || !w->IsVisibleInHierarchy();
  // The keyboard focus, and the pointer over the widget: what a script
  // outside the process waits for before it types or clicks.
  if (kind == "focus") return w && CUIWidget::GetKeyboardFocus() == w;
  if (kind == "hover") return w && w->IsVisibleInHierarchy() && w->IsMouseOver();
  throw std::runtime_error("unknown condition \"" + condition + "\"");
}

void CAcceptanceRun::RunWorldStep(CUiDriver& driver, const std::string& verb, const std::string& arg) {
  const CScriptWorld world;
  if (verb == "select" && arg == "workers") {
    // A rubber band around the workers where the camera shows them.
    const std::vector<CGdFigure*> workers = world.Workers();
    if (workers.empty()) throw std::runtime_error("the local player has no workers");
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const CGdFigure* f : workers) {
      const SUIPoint p = world.ToScreen(f->GetPosition());
      x0 = std::min(x0, p.x);
      y0 = std::min(y0, p.y);
      x1 = std::max(x1, p.x);
      y1 = std::max(y1, p.y);
    }
    constexpr float kMargin = 40.0f;
    m_workersAtSelection = workers.size();
    driver.DragBetween(std::floor(x0 - kMargin), std::floor(y0 - kMargin), std::floor(x1 + kMargin),
                       std::floor(y1 + kMargin));
    std::fprintf(stderr, "mb2_acceptance: %zu workers in %.0f,%.0f - %.0f,%.0f\n", workers.size(), x0, y0, x1, y1);
    if (!driver.WaitFor([&] { return Holds("selected=workers"); }, 30, "the workers selected")) {
      std::string seen;
      for (const SGdEntityRef& r : world.Selected()) seen += " " + std::to_string(r.category) + "/" + std::to_string(r.id);
      for (const CGdFigure* f : world.Workers()) seen += " w" + std::to_string(f->GetRef().id);
      throw std::runtime_error("the workers were not selected:" + seen);
    }
  } else if (verb == "select" && arg == "headquarters") {
    const CGdBuilding* hq = world.Headquarters();
    if (!hq) throw std::runtime_error("the local player has no headquarters");
    m_workersAtSelection = world.Workers().size();
    // A click on the building where the camera shows it, clear of every own
    // figure (a figure in front would take the click).
    constexpr float kClear = 24.0f;
    const std::vector<CGdFigure*> workers = world.Workers();
    bool placed = false;
    SUIPoint p;
    for (float height = 1.0f; height <= 6.0f && !placed; height += 1.0f) {
      p = world.ToScreen(hq->GetPosition() + CGeoVector3(0.0f, height, 0.0f));
      placed = std::none_of(workers.begin(), workers.end(), [&](const CGdFigure* f) {
        const std::optional<SUIPoint> w = world.Project(f->GetPosition());
        return w && std::fabs(w->x - p.x) < kClear && std::fabs(w->y - p.y) < kClear;
      });
    }
    if (!placed) throw std::runtime_error("the workers stand in front of the headquarters");
    driver.ClickAt(std::floor(p.x), std::floor(p.y));
    if (!driver.WaitFor([&] { return Holds("selected=headquarters"); }, 30, "the headquarters selected")) {
      std::string seen;
      for (const SGdEntityRef& r : world.Selected()) seen += " " + std::to_string(r.category) + "/" + std::to_string(r.id);
      throw std::runtime_error("the headquarters " + std::to_string(hq->GetRef().id) + " at " + std::to_string(p.x) +
                               ", " + std::to_string(p.y) + " was not selected; the selection:" + seen);
    }
  } else if (verb == "select" && arg == "avatar") {
    // A click on the avatar's body where the camera shows it.
    const CGdFigure* avatar = world.Avatar();
    if (!avatar) throw std::runtime_error("the local player has no avatar");
    const SUIPoint p = world.ToScreen(avatar->GetPosition() + CGeoVector3(0.0f, kFigureMiddle, 0.0f));
    driver.ClickAt(std::floor(p.x), std::floor(p.y));
    if (!driver.WaitFor([&] { return world.Selected() == GUIEntityRefSet{avatar->GetRef()}; }, 30, "the avatar selected")) {
      throw std::runtime_error("the avatar was not selected by a click at " + std::to_string(p.x) + ", " +
                               std::to_string(p.y));
    }
  } else if (verb == "target") {
    // target:TAG: a right click on the figure of that script tag where the
    // camera shows it (the selection's order on it: talk, attack).
    // None when no figure of the tag lives any more (a fight may have taken it).
    const CGdFigure* figure = world.Tagged(arg);
    if (!figure) return;
    const SUIPoint p = world.ToScreen(figure->GetPosition() + CGeoVector3(0.0f, kFigureMiddle, 0.0f));
    driver.ClickAt(std::floor(p.x), std::floor(p.y), SDL_BUTTON_RIGHT);
  } else if (verb == "order" || verb == "aim") {
    // order:DX,DZ: a right click on the ground that far (metres) from the
    // middle of the selected figures; aim:DX,DZ only moves the pointer there.
    const std::vector<float> d = Numbers(arg);
    if (d.size() != 2) throw std::runtime_error(verb + " takes dx,dz");
    const CGdIdAdministration& ids = RunningGame()->GetLogType()->GetGdMain()->GetIdAdministration();
    std::vector<const CGdFigure*> figures;
    CGeoVector3 middle(0.0f, 0.0f, 0.0f);
    for (const SGdEntityRef& ref : world.Selected()) {
      if (const auto* f = dynamic_cast<const CGdFigure*>(ids.GetEntityByRef(ref))) {
        figures.push_back(f);
        middle = middle + f->GetPosition();
      }
    }
    if (figures.empty()) throw std::runtime_error("order: no figure is selected");
    middle = middle * (1.0f / static_cast<float>(figures.size()));
    const CGeoVector3 target(middle.x + d[0], middle.y, middle.z + d[1]);
    if (verb == "aim") {
      const SUIPoint p = world.ToScreen(target);
      m_aimX = std::floor(p.x);
      m_aimY = std::floor(p.y);
      m_aimed = true;
      driver.MoveTo(m_aimX, m_aimY);
      return;
    }
    m_orderX = target.x;
    m_orderZ = target.z;
    m_ordered.clear();
    for (const CGdFigure* f : figures) m_ordered.emplace_back(f->GetRef(), GroundDistance(f->GetPosition(), target));
    const SUIPoint p = world.ToScreen(target);
    driver.ClickAt(std::floor(p.x), std::floor(p.y), SDL_BUTTON_RIGHT);
  } else {
    throw std::runtime_error("unknown step \"" + verb + ":" + arg + "\"");
  }
}

void CAcceptanceRun::RunStep(CUiDriver& driver, const std::string& step) {
  const size_t colon = step.find(':');
  const std::string verb = step.substr(0, colon);
  const std::string arg = colon == std::string::npos ? "" : step.substr(colon + 1);
  // The wall time since the program began, to see where a slow run spends it.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - kProgramStart).count();
  m_stepCameraBounds = -1;
  m_stepColour = -1;
  std::fprintf(stderr, "mb2_acceptance: [%6.1f s, frame %d] %s\n", seconds, driver.GetFramesRun(), step.c_str());
  if (verb == "frames") {
    driver.Frames(std::stoi(arg));
  } else if (verb == "click") {
    const CUIWidget* w = FindWidget(arg);
    if (w && arg.rfind("queue=", 0) == 0) {
      // Not by name: all slots carry the same one.
      if (!w->IsVisibleInHierarchy()) throw std::runtime_error(arg + " is not shown");
      const SUIRect r = w->GetAbsoluteRect();
      driver.ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    } else {
      Require(driver.Click(w ? w->GetName() : arg));
    }
  } else if (verb == "point") {
    // point:X,Y: the pointer to that point of the virtual screen, nothing pressed.
    const std::vector<float> p = Numbers(arg);
    if (p.size() != 2) throw std::runtime_error("point takes x,y");
    driver.MoveTo(p[0], p[1]);
  } else if (verb == "camera-still") {
    // camera-still:X,Y:FRAMES: the pointer to that point of the virtual
    // screen; from the frame of the move on, FRAMES frames in all, the
    // current camera's goal stays where it was.
    const size_t at = arg.rfind(':');
    const std::vector<float> p = Numbers(arg.substr(0, at));
    if (at == std::string::npos || p.size() != 2) throw std::runtime_error("camera-still takes X,Y:FRAMES");
    const int frames = std::stoi(arg.substr(at + 1));
    const auto goal = [] {
      const CVisLookAtCameraController* camera = RunningLookAtCamera();
      if (!camera) throw std::runtime_error("the running game has no look-at camera");
      return camera->GetTarget();
    };
    const CGeoVector3 before = goal();
    driver.MoveTo(p[0], p[1]);
    for (int frame = 1;; ++frame) {
      const CGeoVector3 now = goal();
      if (now != before) {
        throw std::runtime_error("the camera moved in frame " + std::to_string(frame) + ": from " +
                                 std::to_string(before.x) + ", " + std::to_string(before.z) + " to " +
                                 std::to_string(now.x) + ", " + std::to_string(now.z));
      }
      if (frame >= frames) break;
      driver.Frames(1);
    }
  } else if (verb == "hover") {
    Require(driver.WaitFor([&] { return Holds("visible=" + arg); }, kDefaultWaitFrames, arg + " shown"));
    const SUIRect& r = FindWidget(arg)->GetAbsoluteRect();
    driver.MoveTo(std::floor((r.left + r.right) * 0.5f), std::floor((r.top + r.bottom) * 0.5f));
  } else if (verb == "step") {
    // step:MS: every later frame of a deterministic run lasts that long
    // (longer ones let the running game's waits take fewer slow frames).
    const int ms = std::stoi(arg);
    if (!m_options.deterministic || ms <= 0) throw std::runtime_error("step needs --deterministic and a length");
    m_frameMs = ms;
    CBaseTimer::Instance()->SetFixedStep(static_cast<float>(ms) / 1000.0f);
  } else if (verb == "select" || verb == "order" || verb == "aim" || verb == "target") {
    RunWorldStep(driver, verb, arg);
  } else if (verb == "key") {
    // key:Ctrl+NAME: the key while the left Ctrl is held.
    const bool ctrl = arg.rfind("Ctrl+", 0) == 0 && arg.size() > 5;
    const SDL_Scancode scan = SDL_GetScancodeFromName(arg.substr(ctrl ? 5 : 0).c_str());
    if (scan == SDL_SCANCODE_UNKNOWN) throw std::runtime_error("unknown key \"" + arg + "\"");
    if (ctrl) driver.Chord(SDL_SCANCODE_LCTRL, scan);
    else driver.Key(scan);
  } else if (verb == "hold") {
    // hold:KEY:FRAMES: the key down for that many frames.
    // hold:KEY:COND:FRAMES: the key down until COND holds (a wait's
    // condition, at most FRAMES frames), then kHeldPastFrames more, so that
    // a later wait shows what holding on past it does.
    const size_t at = arg.rfind(':');
    const size_t keyEnd = arg.find(':');
    const SDL_Scancode scan = SDL_GetScancodeFromName(arg.substr(0, keyEnd).c_str());
    if (scan == SDL_SCANCODE_UNKNOWN || at == std::string::npos) throw std::runtime_error("hold takes KEY[:COND]:FRAMES");
    const int frames = std::stoi(arg.substr(at + 1));
    if (keyEnd == at) {
      driver.Hold(scan, frames);
    } else {
      const std::string condition = arg.substr(keyEnd + 1, at - keyEnd - 1);
      m_lastCamera.clear();
      const ::testing::AssertionResult held =
          driver.HoldUntil(scan, [&] { return Holds(condition); }, frames, kHeldPastFrames, condition);
      if (!held && !m_lastCamera.empty()) throw std::runtime_error(std::string(held.message()) + " (" + m_lastCamera + ")");
      Require(held);
    }
  } else if (verb == "type") {
    driver.Type(arg);
  } else if (verb == "wait") {
    const size_t limitAt = arg.rfind(':');
    const bool limited = limitAt != std::string::npos;
    const std::string condition = limited ? arg.substr(0, limitAt) : arg;
    const std::string limit = limited ? arg.substr(limitAt + 1) : "";
    m_escapeSeen = false;
    m_lastCamera.clear();
    if (limit.size() > 2 && limit.compare(limit.size() - 2, 2, "ms") == 0) {
      // wait:COND:Nms: within N milliseconds of the wall clock, however many frames that is.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::stoi(limit));
      // The wait is for a server or another process, whatever the frame
      // rate: frames come a little apart so as not to draw flat out.
      driver.WaitFor(
          [&] {
            if (Holds(condition) || std::chrono::steady_clock::now() > deadline) return true;
            std::this_thread::sleep_for(kWallClockPoll);
            return false;
          },
          1000000, condition);
      if (!Holds(condition)) throw std::runtime_error(condition + " not reached within " + limit);
      return;
    }
    const int frames = limited ? std::stoi(limit) : kDefaultWaitFrames;
    // A process waiting for another's signal has nothing to show meanwhile:
    // it polls a few times a second instead of drawing flat out, which left
    // the processes that do the work a smaller share of the processors.
    const bool signal = condition.rfind("signal=", 0) == 0;
    const ::testing::AssertionResult held = driver.WaitFor(
        [&] {
          if (Holds(condition)) return true;
          if (signal) std::this_thread::sleep_for(kSignalPoll);
          return false;
        },
        frames, condition);
    if (!held && !m_lastCamera.empty()) throw std::runtime_error(std::string(held.message()) + " (" + m_lastCamera + ")");
    Require(held);
  } else if (verb == "capture" || verb == "golden") {
    // Taken by the loop side (the display belongs to its thread) before the next step.
    m_captureName = arg;
    m_captureGolden = verb == "golden";
    driver.Frames(1);
  } else if (verb == "publish") {
    Require(driver.WaitFor([&] { return Holds("visible=" + arg); }, kDefaultWaitFrames, arg + " shown"));
    const SUIRect& r = CUiDriver::Find(arg)->GetAbsoluteRect();
    const SUIScreenScale& s = UIGetScreenScale();
    const long x = std::lround(std::floor((r.left + r.right) * 0.5f) * s.virtualToPixelX);
    const long y = std::lround(std::floor((r.top + r.bottom) * 0.5f) * s.virtualToPixelY);
    WriteText(Out(arg + ".pos"), std::to_string(x) + " " + std::to_string(y) + "\n");
  } else if (verb == "expect") {
    // expect:COMMAND=N: the game executed that command exactly N times.
    const size_t eq = arg.find('=');
    const std::string name = arg.substr(0, eq);
    const int wanted = eq == std::string::npos ? 1 : std::stoi(arg.substr(eq + 1));
    const int seen = CommandCount(name);
    if (seen != wanted) {
      throw std::runtime_error(name + " ran " + std::to_string(seen) + " times, not " + std::to_string(wanted));
    }
  } else if (verb == "answer") {
    // answer:first|second|retry: that button of the message box on top.
    Require(driver.WaitFor(
        [] {
          CUIDesktop* d = CUIDesktop::Instance();
          return d && !d->GetModalLayers().empty() &&
                 dynamic_cast<CUIMessageBoxDialog*>(d->GetModalLayers().front()) != nullptr;
        },
        kDefaultWaitFrames, "a message box"));
    auto* box = dynamic_cast<CUIMessageBoxDialog*>(CUIDesktop::Instance()->GetModalLayers().front());
    CUIWidget* button = arg == "second" ? box->GetSecondButton()
                        : arg == "retry"  ? box->GetRetryButton()
                                          : box->GetFirstButton();
    if (!button) throw std::runtime_error("the message box has no " + arg + " button");
    const SUIRect& r = button->GetAbsoluteRect();
    driver.ClickAt(std::floor((r.left + r.right) * 0.5f), std::floor((r.top + r.bottom) * 0.5f));
  } else if (verb == "drag") {
    const std::vector<float> p = Numbers(arg);
    if (p.size() != 4) throw std::runtime_error("drag takes x0,y0,x1,y1");
    driver.DragBetween(p[0], p[1], p[2], p[3]);
  } else if (verb == "lclick") {
    // lclick: a left click where the last aim put the pointer; lclick:X,Y at a virtual point.
    if (!arg.empty()) {
      const std::vector<float> p = Numbers(arg);
      if (p.size() != 2) throw std::runtime_error("lclick takes x,y");
      driver.ClickAt(p[0], p[1]);
      return;
    }
    if (!m_aimed) throw std::runtime_error("lclick needs an aim before it");
    driver.ClickAt(m_aimX, m_aimY);
  } else if (verb == "rclick") {
    const std::vector<float> p = Numbers(arg);
    if (p.size() != 2) throw std::runtime_error("rclick takes x,y");
    driver.ClickAt(p[0], p[1], SDL_BUTTON_RIGHT);
  } else if (verb == "keep") {
    // keep:FILE: a file of the user's diagnostics folder (the replay
    // "movie.zrv") into the output folder.
    const std::string from = CFsFileSystem::MakeUserFilePath(arg);
    std::error_code error;
    std::filesystem::copy_file(from, Out(arg), std::filesystem::copy_options::overwrite_existing, error);
    if (error) throw std::runtime_error("keep " + arg + ": " + error.message());
  } else if (verb == "avatar-view") {
    // avatar-view:WIDGET=N: that avatar widget shows view N (0 is the
    // campaign menu's, the only one that offers the new-avatar tab; the
    // skirmish set-up's own is 1).
    const size_t eq = arg.find('=');
    auto* avatar = dynamic_cast<CGUICreateLoadAvatarWidget*>(CUiDriver::Find(arg.substr(0, eq)));
    if (!avatar || eq == std::string::npos) throw std::runtime_error("no avatar widget for \"" + step + "\"");
    avatar->SetView(static_cast<uint32_t>(std::stoul(arg.substr(eq + 1))));
    driver.Frames(1);
  } else if (verb == "coop-files") {
    // coop-files:PRODUCT:NAME=N: the co-op save folder of that product holds
    // exactly N avatar files of the name ("NAME.sav", "NAME~*.sav"), each
    // with the party record that an avatar widget reads.
    const size_t at = arg.find(':');
    const size_t eq = arg.rfind('=');
    if (at == std::string::npos || eq == std::string::npos || eq < at) {
      throw std::runtime_error("coop-files takes PRODUCT:NAME=N");
    }
    const std::string name = arg.substr(at + 1, eq - at - 1);
    const std::string folder = GetSaveFolder() + GetCoopSaveFolder(static_cast<uint32_t>(std::stoul(arg.substr(0, at))));
    int found = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      const std::string file = entry.path().filename().string();
      if (file != name + ".sav" && file.rfind(name + "~", 0) != 0) continue;
      if (!LogReadSaveGameParty(entry.path().string())) throw std::runtime_error(file + " holds no party");
      ++found;
    }
    if (found != std::stoi(arg.substr(eq + 1))) {
      throw std::runtime_error(folder + " holds " + std::to_string(found) + " files of " + name);
    }
  } else if (verb == "signal") {
    WriteText(SignalPath(arg), "");
  } else if (verb == "config") {
    // config:SECTION/KEY=VALUE: the setting for what reads it from now on
    // (the file stays as it is).
    const size_t slash = arg.find('/');
    const size_t eq = arg.find('=');
    if (slash == std::string::npos || eq == std::string::npos || eq < slash) {
      throw std::runtime_error("config takes SECTION/KEY=VALUE");
    }
    CConfig::Instance()->SetString(arg.substr(0, slash), arg.substr(slash + 1, eq - slash - 1), arg.substr(eq + 1));
  } else if (verb == "row") {
    // row:LIST=N: a click on row N of the list (0 the top one).
    const size_t eq = arg.find('=');
    if (eq == std::string::npos) throw std::runtime_error("row takes LIST=N");
    const std::string list = arg.substr(0, eq);
    const size_t index = std::stoul(arg.substr(eq + 1));
    Require(driver.WaitFor([&] { return ListRow(list, index) != nullptr; }, kDefaultWaitFrames,
                           list + " with row " + std::to_string(index)));
    const SUIPoint p = Centre(*ListRow(list, index));
    driver.ClickAt(p.x, p.y);
  } else if (verb == "pick") {
    // pick:DROP[#K]=N: entry N of the drop-down's list, opened by a click.
    const size_t eq = arg.find('=');
    if (eq == std::string::npos) throw std::runtime_error("pick takes DROP[#K]=N");
    const std::string spec = arg.substr(0, eq);
    auto drop = [&] { return FindDropDown(spec); };
    Require(driver.WaitFor([&] { return drop() != nullptr; }, kDefaultWaitFrames, spec + " shown"));
    // =~TEXT: the first entry whose text begins so (the list's order is the machine's).
    int32_t index = -1;
    if (arg.compare(eq + 1, 1, "~") == 0) {
      const std::u16string prefix = Utf8ToWide(arg.substr(eq + 2));
      for (int32_t i = 0; i < drop()->GetItemCount() && index < 0; ++i) {
        if (drop()->GetList()->GetEntry(static_cast<size_t>(i))->GetText().starts_with(prefix)) index = i;
      }
    } else {
      index = std::stoi(arg.substr(eq + 1));
    }
    if (index < 0 || index >= drop()->GetItemCount()) throw std::runtime_error(spec + " has no entry " + arg.substr(eq + 1));
    // A network room may rebuild its rows (a player's details arriving just
    // after the join) while the list is open, closing it again: the whole
    // pick gets a few tries before it fails.
    auto isOpen = [&] { return drop() && drop()->IsListOpen(); };
    auto isPicked = [&] { return drop() && drop()->GetSelectedIndex() == index; };
    const std::string what = spec + " showing entry " + arg.substr(eq + 1);
    for (int attempt = 0; attempt < 3 && (attempt == 0 || !isPicked()); ++attempt) {
      Require(driver.WaitFor([&] { return drop() != nullptr; }, kDefaultWaitFrames, spec + " shown"));
      if (!isOpen()) {
        const CUIWidget* button = drop()->GetOpenButton();
        const SUIPoint opener = Centre(button ? *button : *drop());
        driver.ClickAt(opener.x, opener.y);
        if (!driver.WaitFor(isOpen, 30, spec + " open")) continue;
      }
      // An entry below the list's view is scrolled to as a player would:
      // the list's forward arrow, one click at a time.
      auto below = [&] {
        const CUIScrollView* list = drop()->GetList();
        const SUIRect& view = list->GetAbsoluteRect();
        return Centre(*list->GetEntry(static_cast<size_t>(index))).y >= view.bottom - 1.0f;
      };
      for (int scroll = 0; scroll < 64 && isOpen() && below(); ++scroll) {
        const CUIScrollBar* bar = drop()->GetList()->GetVerticalBar();
        const CUIButton* forward = bar ? bar->GetForwardButton() : nullptr;
        if (!forward || !forward->IsVisibleInHierarchy()) break;
        const SUIPoint arrow = Centre(*forward);
        driver.ClickAt(arrow.x, arrow.y);
        driver.Frames(1);
      }
      if (!isOpen()) continue;
      const SUIPoint p = Centre(*drop()->GetList()->GetEntry(static_cast<size_t>(index)));
      driver.ClickAt(p.x, p.y);
      driver.WaitFor(isPicked, 30, what);
    }
    Require(driver.WaitFor(isPicked, 1, what));
  } else if (verb == "console") {
    // console:LINE: the running game's console shown, the line typed into
    // its edit and entered, the console hidden again. (The key that opens it
    // asks for the debug build's marker file, which the dev folder lacks.)
    CGUIGameWidget* game = RunningGame();
    CGUIGameConsole* console = game ? game->GetGameConsole() : nullptr;
    if (!console) throw std::runtime_error("the running game has no console");
    console->Open();
    driver.Frames(1);
    driver.Type(arg);
    driver.Key(SDL_SCANCODE_RETURN);
    driver.Frames(1);
    // The entered line last: a Lua error would have followed it.
    const std::string last = console->GetOutputLines().empty()
                                 ? std::string()
                                 : WideToUtf8(console->GetOutputLines().back()->GetText());
    console->Close();
    if (last != "> " + arg) throw std::runtime_error("the console answered \"" + arg + "\" with \"" + last + "\"");
  } else if (verb == "run") {
    // run:N[=same]: the running game's steps one by one, no frame between
    // them and no input, until it stands at step N; the sums of each step
    // are kept, and with =same each step run must have the category sums
    // kept for it before (a savegame's game goes on as the game it was taken
    // from did; the generator's words differ, a load reseeds them). The game
    // is then held at N.
    const size_t eq = arg.find('=');
    if (!m_options.deterministic || arg.empty() || (eq != std::string::npos && arg.substr(eq + 1) != "same")) {
      throw std::runtime_error("run takes N[=same] and needs --deterministic");
    }
    m_runRequest = SRunRequest{static_cast<uint32_t>(std::stoul(arg.substr(0, eq))), eq != std::string::npos};
    driver.Frames(1);
  } else if (verb == "perf") {
    // perf:N: N frames timed: frames a second by the wall clock, processor
    // time a frame (the whole process's, rasteriser threads included, and
    // the main thread's) and draws a frame, to stderr and DIR/perf.txt.
    const int n = std::stoi(arg);
    auto cpu = [](clockid_t clock) {
      timespec t{};
      clock_gettime(clock, &t);
      return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
    };
    // The steps run on a thread of their own: the game's loop is the process's main thread.
    auto mainThread = [] {
      std::ifstream in("/proc/self/task/" + std::to_string(getpid()) + "/schedstat");
      double ns = 0.0;
      in >> ns;
      return ns * 1e-6;
    };
    const double process0 = cpu(CLOCK_PROCESS_CPUTIME_ID), thread0 = mainThread();
    const auto wall0 = std::chrono::steady_clock::now();
    uint64_t draws = 0;
    for (int i = 0; i < n; ++i) {
      driver.Frames(1);
      if (const SDspFrameStats* stats = SDspFrameStats::Get()) draws += stats->drawCalls;
    }
    const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall0).count();
    char line[256];
    std::snprintf(line, sizeof line,
                  "perf: %d frames, %.2f frames a second, %.1f ms CPU a frame (main thread %.1f ms), "
                  "%.0f draws a frame\n",
                  n, n * 1e3 / wall, (cpu(CLOCK_PROCESS_CPUTIME_ID) - process0) / n, (mainThread() - thread0) / n,
                  double(draws) / n);
    std::fputs(line, stderr);
    std::ofstream(Out("perf.txt"), std::ios::app) << line;
  } else if (verb == "mark") {
    WriteText(Out(arg + ".mark"), "");
  } else if (verb == "post") {
    // post:plain|off: the running game's frames from now on with the glow
    // held off (the chain and its plain pass stay), or without post effects.
    if (arg == "plain") m_worldPost = EWorldPost::Plain;
    else if (arg == "off") m_worldPost = EWorldPost::Off;
    else throw std::runtime_error("post takes plain or off");
    ApplyWorldPost();
  } else if (verb == "debug-controls") {
    // debug-controls:N: the running game's developers' keys as "dbg.dat" and
    // "DebugControls" N give them at a game's start. The shared game folder
    // holds no "dbg.dat": the runs beside this one would show debug labels.
    CGUIGameWidget* game = RunningGame();
    if (!game) throw std::runtime_error("debug-controls: no running game");
    game->SetDebugControls(static_cast<uint32_t>(std::stoul(arg)));
  } else if (verb == "dump") {
    WriteText(Out("tree.txt"), CUiDriver::DumpTreeText());
  } else {
    throw std::runtime_error("unknown step \"" + step + "\"");
  }
}
