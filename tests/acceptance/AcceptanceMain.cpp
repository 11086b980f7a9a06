// mb2_acceptance: the game on its own libraries under a display server, with
// a frame hook that plays a driver script (full-stack mode: SDL events for
// the game's window, translated by the game's own pump) and saves back-buffer
// PNGs. Run under xvfb-run (see tests/acceptance/CMakeLists.txt).
//
//   mb2_acceptance --out DIR [--game DIR] [--size WxH] [--probe] [--deterministic] [--no-dialog-box] STEP...
//
// Steps, in order, each as one argument:
//   frames:N            N frames
//   click:WIDGET        a click on the widget (fails naming it when it cannot reach it);
//                       WIDGET may be action=KIND, the shown action-bar button of that
//                       action kind (8: a new worker)
//   hover:WIDGET        the pointer to the widget's centre, then a frame
//   key:NAME            a key by its SDL name ("Escape", "Return"); key:Ctrl+NAME
//                       that key while the left Ctrl is held
//   type:TEXT           text typed
//   hold:KEY:FRAMES     the key held down for FRAMES frames, then released
//   hold:KEY:COND:FRAMES  the key held down until COND holds (as wait: does, at most
//                       FRAMES frames), five frames more, then released
//   wait:COND[:FRAMES]  frames until COND holds (default 600): menu=N, visible=WIDGET,
//                       hidden=WIDGET, clicked=WIDGET and escape (an Escape press since
//                       the step began) on the probe desktop
//                       command=NAME (the game executed that game-data command),
//                       text=WIDGET=TEXT (the widget shows exactly that text)
//                       selected=workers|headquarters (the active selection is exactly
//                       the local player's workers, or its headquarters), nearer (each
//                       figure of the last order nearer its point than when ordered),
//                       new-worker (more workers than at the last select step),
//                       off-screen=WIDGET (slid up or down off the screen),
//                       tooltip (the desktop shows its tooltip), focus=WIDGET (it has
//                       the keyboard focus), hover=WIDGET (the pointer is over it),
//                       window=WxH (the window's client area, the back buffer and the
//                       input's client size), file=NAME (DIR/NAME exists: written by a
//                       script outside the process), message=TEXT (the message box on
//                       top shows that message), box=CAPTION=TEXT (the same with its
//                       caption), cell=LIST=N=TEXT (the first cell of
//                       row N of the list shows that text), camera-edges=N (the camera's
//                       focus on N bounds of its pan), camera-reaches=N (the same, and on a
//                       bound it was not on when the step began), overlay=off|ids|TEXT (the
//                       debug overlay hidden; shown with the id of each own figure in view;
//                       shown with a text beginning so), near=TAG (the local avatar stands
//                       within 11 m of the thing of that script tag), console=TEXT (the
//                       running game's console shown with an output line of that text),
//                       base (the local player holds a headquarters and its game goes on),
//                       screenshots=N, replays=N (the user's folder of them holds N files);
//                       FRAMES written as Nms: within N milliseconds of the wall clock instead
//   select:workers      a rubber band around the local player's workers as shown
//   select:headquarters a click on the local player's headquarters as shown
//   order:DX,DZ         a right click on the ground DX, DZ metres from the middle of
//                       the selected figures
//   expect:NAME=N       the game executed the command NAME ("DoCmdPlayerQuit") exactly N times
//   answer:first|second|retry  that button of the message box on top (Yes and No
//                       share a name; Retry has its own)
//   drag:X0,Y0,X1,Y1    a left-button drag between virtual points (the world's rubber band)
//   rclick:X,Y          a right click at a virtual point (lclick:X,Y a left one)
//   step:MS             every later frame lasts MS milliseconds (--deterministic; 40 first)
//   run:N[=same]        the running game's steps one by one without frames or input until
//                       it stands at step N, then held there until the game resumes it (a
//                       dialog closing, a load screen's key); each step's sums kept, and
//                       with =same each step run must have the category sums kept for
//                       it before (a load reseeds the generator: its words are left
//                       out) (--deterministic; a single-player game)
//   keep:FILE           a file of the user's diagnostics folder ("movie.zrv") to DIR/FILE
//   capture:NAME        the last frame drawn, as DIR/NAME.png
//   golden:NAME         the same, compared with tests/acceptance/golden/NAME.png
//   publish:WIDGET      once the widget shows, its centre in window pixels to DIR/WIDGET.pos
//   mark:NAME           an empty DIR/NAME.mark (for scripts outside the process)
//   signal:NAME         a signal to the processes beside this one (DIR/../NAME.signal);
//                       wait:signal=NAME waits for one, wait:step=N for N steps of the
//                       running game
//   config:SECTION/KEY=VALUE  the setting from now on (what reads it later sees it)
//   row:LIST=N          a click on row N (0 the top) of a list or list view
//   pick:DROP[#K]=N     entry N of the drop-down DROP (the K-th shown of that name;
//                       LIST>K: the K-th shown drop-down inside LIST, -1 the last)
//   pick:DROP=~TEXT     the first entry whose text begins with TEXT
//   avatar-view:WIDGET=N  that avatar widget shows view N (0: the campaign menu's)
//   coop-files:PRODUCT:NAME=N  the co-op save folder of the product holds N avatar
//                       files of that name, each with its party
//   post:plain|off      the running game drawn from now on with the glow held off
//                       (its post-effect chain and plain pass kept), or without post effects
//   debug-controls:N    the running game's debug keys as "DebugControls" N with "dbg.dat"
//   dump                the widget tree to DIR/tree.txt
//   perf:N              N frames timed: frames a second, processor time a frame (the
//                       process's and its main thread's) and draws a frame, to stderr
//                       and DIR/perf.txt (for frame figures: a Release build)
//
// A restart of the application cycle (the options' new display mode) keeps
// the steps going in the new window.
// --no-dialog-box: the platform's box can show no dialog (as SDL's on a
// server without X core fonts), so the game asks its start-up questions in
// its own box on its desktop; other boxes are answered as headless.
// --game DIR runs in that game folder (else MB2_GAME_DIR, else the working
// folder). A user folder without config.xml gets a windowed one, 1024 x 768
// or --size. Message boxes are answered without a dialog (logged).
// --probe: while the shell shows no desktop, the program makes one of its own
// (a backdrop and the button "probe"), so that the harness can be checked
// without the game's menus.
// --deterministic: a fixed frame step and a platform clock that moves one
// step a frame (hence the same seed, timers and double clicks in every run);
// the running game's per-step sums go to DIR/checksums.txt (--sums: the same
// on the real clock, for every step a frame sees). Exit code 0 when
// every step passed.

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/AppGlDevice.h"
#include "app/AppMB2.h"
#include "app/AppMain.h"
#include "base/BaseSingleton.h"
#include "base/BaseTimer.h"
#include "platform/MessageBox.h"
#include "platform/window/InputState.h"
#include "platform/window/Window.h"
#include "acceptance/AcceptanceRun.h"
#include "support/TestCycleCounter.h"
#include "support/UiDriver.h"

namespace {
// About a microsecond of a real processor per read.
constexpr uint64_t kCyclesPerRead = 3000;

// A platform box that can show no dialog.
class CNoDialogBox : public plat::IPlatMessageBox {
 public:
  plat::EMessageBoxAnswer Show(const std::string& text, const std::string& caption, plat::EMessageBoxButtons buttons,
                               plat::EMessageBoxIcon icon) override {
    return plat::GetHeadlessMessageBox().Show(text, caption, buttons, icon);
  }
  std::optional<plat::EMessageBoxAnswer> Ask(const std::string& text, const std::string& caption,
                                             plat::EMessageBoxButtons /*buttons*/,
                                             plat::EMessageBoxIcon /*icon*/) override {
    std::fprintf(stderr, "[Message box \"%s\": no dialog could be shown]\n%s\n", caption.c_str(), text.c_str());
    return std::nullopt;
  }
};
}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "C");
  SAcceptanceOptions acceptance;
  std::vector<std::string> steps;
  std::string game = std::getenv("MB2_GAME_DIR") ? std::getenv("MB2_GAME_DIR") : "";
  unsigned width = 1024, height = 768;
  bool noDialogBox = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--out" && i + 1 < argc) acceptance.outFolder = argv[++i];
    else if (a == "--game" && i + 1 < argc) game = argv[++i];
    else if (a == "--probe") acceptance.probe = true;
    else if (a == "--deterministic") acceptance.deterministic = true;
    else if (a == "--sums") acceptance.sums = true;
    else if (a == "--no-dialog-box") noDialogBox = true;
    else if (a == "--size" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%ux%u", &width, &height) != 2) {
        std::fprintf(stderr, "mb2_acceptance: --size takes WIDTHxHEIGHT\n");
        return 2;
      }
    }
    else steps.push_back(a);
  }
  if (acceptance.outFolder.empty()) {
    std::fprintf(stderr, "usage: mb2_acceptance --out DIR [--game DIR] [--size WxH] [--probe] STEP...\n");
    return 2;
  }
  acceptance.outFolder = std::filesystem::absolute(acceptance.outFolder).string();
  std::filesystem::create_directories(acceptance.outFolder);
  if (!game.empty() && ::chdir(game.c_str()) != 0) {
    std::fprintf(stderr, "mb2_acceptance: cannot enter the game folder %s\n", game.c_str());
    return 2;
  }
  AcceptanceSeedConfig(width, height);

  CAcceptanceRun run(acceptance, steps);
  std::optional<CTestThreadCycleCounter> cycles;
  if (acceptance.deterministic) {
    // Before the game makes its frame timer and reads its first input. The
    // time slices of background work (fog of war on the task worker, sun
    // shadow, sky) count reads of their own thread instead of real cycles.
    CBaseTimer::SetClock(&run.Clock());
    plat::SetInputClock(&run.Clock());
    cycles.emplace(kCyclesPerRead);
  }
  SAppOptions options;
  options.commandLine = MakeCommandLine(argc, argv);
  options.display.openGl = &AppOpenGlDevice;
  options.display.paced = true;
  options.frameHook = [&run](CAppMB2& app) { run.OnFrame(app); };
  // Nobody answers a dialog here: every box (the first start's settings
  // question too) goes to the headless box, its answer in the run's output
  // and the game's log.
  options.headlessDialogs = true;
  CNoDialogBox noDialog;
  if (noDialogBox) options.messageBox = &noDialog;
  const int exitCode = AppMain(options);
  run.Finish();
  CBaseSingletonRegistry::DestroyAll();
  CBaseTimer::SetClock(nullptr);
  plat::SetInputClock(nullptr);
  cycles.reset();
  if (!run.Failure().empty()) {
    std::fprintf(stderr, "mb2_acceptance: %s\n", run.Failure().c_str());
    return 1;
  }
  if (!run.Completed()) {
    std::fprintf(stderr, "mb2_acceptance: the game ended before the steps did\n");
    return 1;
  }
  return exitCode;
}
