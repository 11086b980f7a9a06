// mb2_renderscene: draws the skirmish's visual world headless and saves the
// last back buffer as PNG, or guards the simulation against its visuals.
//   mb2_renderscene --scene harness|forest|water|effects|twins [--folder DIR] [--size WxH] [--frames K]
//                   [--device gl|record] [--games N] --out FILE.png
//   mb2_renderscene --replay FILE --step N --folder DIR [--size WxH] [--frames K]
//                   [--device gl|record] --out FILE.png
//   mb2_renderscene --guard --seed N --steps N [--mode 3|1] [--folder DIR] [--replay FILE]
//                   [--sound loopback|none] [--forest] [--water] [--harness]
// --scene harness: two armies of 100 figures fighting at step 60 before ten
// buildings a side, rings on 20 figures and health bars on all, the camera
// over the front; --games N plays it N times in the one process (the display,
// the visual manager and clock kept, as from game to game) and saves the
// last. --scene forest: 200 trees of three species on a hill with three
// grass layers around them (a 128-cell map), seen from close. --scene water:
// the water scene (a coast and the sea, a lake, a river, a lava pool, a pond
// and a prop for each effect material) seen from the west towards the sea.
// --scene twins: the avatar riding its mount and a hero on foot among the
// first side's buildings on their ground decals, a lever switching and
// impostors of 1 and 11 layers, seen from close. --scene effects: the harness at dusk from low behind a burning building:
// its flames and glow, three spell auras, the clouds at the horizon.
// --replay: the replay's game at the step, seen over the
// first base; its map and the skirmish's content are found below --folder.
// --guard: the skirmish run as mb2_skirmish runs it, with a visual main on
// the count-only recorder drawing a frame after every step; it prints
// mb2_skirmish's "step checksum" lines, which must be the same; with --replay
// it records the game as mb2_skirmish --replay does, and the two files must
// re-simulate alike; --forest guards the forest scene's 128-cell map (as
// mb2_skirmish --forest --cells 128 runs it), --water runs the map with the
// water scene (as mb2_skirmish --water does), --harness the harness's forces
// with its burning buildings and three spell auras at the front (as
// mb2_skirmish --harness runs it, the clouds overhead); --sound loopback plays the
// world's sound over the loopback device meanwhile, and the lines stay the
// same.
// Renders are reproducible: a fixed frame step (1/30 s), a counting cycle
// clock, the sky rebuilt before the frames; on llvmpipe the PNG is the same
// bytes whatever the thread count.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include <unistd.h>

#include "RenderScene.h"
#include "Skirmish.h"
#include "ToolCommon.h"
#include "base/BaseErrorText.h"

namespace {
int Usage() {
  std::fprintf(stderr,
               "usage: mb2_renderscene --scene harness|forest|water|effects|twins [--folder DIR] [--size WxH] [--frames K]\n"
               "                       [--device gl|record] [--games N] --out FILE.png\n"
               "       mb2_renderscene --replay FILE --step N --folder DIR [--size WxH] [--frames K]\n"
               "                       [--device gl|record] --out FILE.png\n"
               "       mb2_renderscene --guard --seed N --steps N [--mode 3|1] [--folder DIR] [--replay FILE]\n"
               "                       [--sound loopback|none] [--forest] [--water] [--harness]\n"
               "       (every form also takes --user-folder DIR)\n");
  return 2;
}

bool ParseNumber(const char* text, uint32_t& value) {
  char* end = nullptr;
  const unsigned long v = std::strtoul(text, &end, 10);
  if (!end || *end != '\0' || end == text || text[0] == '-' || v > 0xFFFFFFFFul) return false;
  value = static_cast<uint32_t>(v);
  return true;
}

bool ParseSize(const std::string& text, uint32_t& width, uint32_t& height) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  const std::string w = text.substr(0, x), h = text.substr(x + 1);
  return ParseNumber(w.c_str(), width) && ParseNumber(h.c_str(), height) && width >= 16 && height >= 16 &&
         width <= 4096 && height <= 4096;
}

// Paths given on the command line are taken from where the tool starts, not
// from the game's working folder.
void Absolute(std::string& path) {
  if (path.empty() || path[0] == '/') return;
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd)) path = std::string(cwd) + "/" + path;
}
}  // namespace

int main(int argc, char** argv) {
  std::string scene, replay, folder, out, userFolder, device = "gl";
  uint32_t step = 0, frames = 3, seed = 1, steps = 0, mode = 3, games = 1;
  bool guard = false, haveStep = false, haveSteps = false, loopbackSound = false, forest = false, water = false,
       harness = false;
  uint32_t width = 640, height = 480;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--scene" && more) {
      scene = argv[++i];
    } else if (a == "--replay" && more) {
      replay = argv[++i];
    } else if (a == "--step" && more) {
      if (!ParseNumber(argv[++i], step)) return Usage();
      haveStep = true;
    } else if (a == "--folder" && more) {
      folder = argv[++i];
    } else if (a == "--size" && more) {
      if (!ParseSize(argv[++i], width, height)) return Usage();
    } else if (a == "--frames" && more) {
      if (!ParseNumber(argv[++i], frames) || frames == 0 || frames > 10000) return Usage();
    } else if (a == "--games" && more) {
      if (!ParseNumber(argv[++i], games) || games == 0 || games > 100) return Usage();
    } else if (a == "--device" && more) {
      device = argv[++i];
      if (device != "gl" && device != "record") return Usage();
    } else if (a == "--out" && more) {
      out = argv[++i];
    } else if (a == "--sound" && i + 1 < argc) {
      const std::string kind = argv[++i];
      if (kind != "loopback" && kind != "none") return Usage();
      loopbackSound = kind == "loopback";
    } else if (a == "--guard") {
      guard = true;
    } else if (a == "--forest") {
      forest = true;
    } else if (a == "--water") {
      water = true;
    } else if (a == "--harness") {
      harness = true;
    } else if (a == "--seed" && more) {
      if (!ParseNumber(argv[++i], seed)) return Usage();
    } else if (a == "--steps" && more) {
      if (!ParseNumber(argv[++i], steps)) return Usage();
      haveSteps = true;
    } else if (a == "--mode" && more) {
      if (!ParseNumber(argv[++i], mode) || (mode != 1 && mode != 3)) return Usage();
    } else if (a == kToolUserFolderOption && more) {
      userFolder = argv[++i];
    } else {
      return Usage();
    }
  }
  // Exactly one of the three forms; the guard's --replay is the file it records.
  const int forms = (guard ? 1 : 0) + (scene.empty() ? 0 : 1) + (replay.empty() || guard ? 0 : 1);
  if (forms != 1) return Usage();
  if (guard && !haveSteps) return Usage();
  if (!guard && out.empty()) return Usage();
  if (!scene.empty() && scene != "harness" && scene != "forest" && scene != "water" &&
      scene != "effects" && scene != "twins")
    return Usage();
  if ((forest || water || harness) && !guard) return Usage();
  if (!guard && !replay.empty() && (!haveStep || folder.empty())) return Usage();
  try {
    Absolute(replay);
    Absolute(folder);
    Absolute(out);
    Absolute(userFolder);
    const CToolUserFolder user(userFolder, "renderscene");
    if (guard) {
      SSkirmishOptions options;
      options.seed = seed;
      options.gameMode = mode;
      options.folder = folder;
      options.replayPath = replay;
      if (forest) {
        options.forest = SSkirmishForest{};
        options.cells = 128;
      }
      options.water = water;
      if (harness) options.harness = SSkirmishHarness{};
      RenderSceneGuard(options, steps, [](uint32_t n, uint32_t sum) { std::printf("%u %08x\n", n, sum); },
                       loopbackSound);
      return 0;
    }
    CRenderSceneDisplay display(device == "gl" ? ERenderSceneDevice::Gl : ERenderSceneDevice::Record, width, height);
    SRenderSceneImage image;
    if (!replay.empty()) {
      image = RenderReplay(display, frames, replay, folder, step);
    } else if (scene == "forest") {
      const CRenderSceneVisualServices services;
      SRenderForestOptions options;
      options.folder = folder;
      for (uint32_t game = 0; game < games; ++game) image = RenderForest(display, frames, options);
    } else if (scene == "water") {
      const CRenderSceneVisualServices services;
      for (uint32_t game = 0; game < games; ++game) image = RenderWater(display, frames, folder);
    } else if (scene == "effects") {
      const CRenderSceneVisualServices services;
      SRenderHarnessOptions harness;
      harness.folder = folder;
      for (uint32_t game = 0; game < games; ++game) image = RenderEffects(display, frames, harness);
    } else if (scene == "twins") {
      const CRenderSceneVisualServices services;
      for (uint32_t game = 0; game < games; ++game) image = RenderTwins(display, frames, folder);
    } else {
      const CRenderSceneVisualServices services;
      SRenderHarnessOptions harness;
      harness.folder = folder;
      for (uint32_t game = 0; game < games; ++game) image = RenderHarness(display, frames, harness);
    }
    if (image.Empty()) throw std::runtime_error("the device gave no back buffer");
    RenderSceneWritePng(image, out);
    std::printf("mb2_renderscene: wrote %s (%ux%u)\n", out.c_str(), image.width, image.height);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mb2_renderscene: %s\n", BaseDescribeError(e).c_str());
    return 1;
  }
  return 0;
}
