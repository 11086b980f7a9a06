#pragma once
// A running game with its visual world for the visual tests: the test map's
// skirmish through CLogGameStart on a clock the test moves, the visual
// manager and clock as the pre-game makes them, and a CVisMain over them.
// The temporary folder is the working folder, so tables written into it are
// what the visual code reads. The map's ground textures are not staged (a
// test that needs them writes them), and their boxes stay quiet.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "content/TempFolder.h"
#include "platform/MessageBox.h"
#include "support/LogTestSession.h"

class CGdFigure;
class CSndMain;
class CVisMain;

// While it lives, the terrain's "Texture not found" boxes are answered
// quietly (a test map's ground textures are not staged: each slot draws in
// the stand-in texture, as the goldens show); every other box goes where it
// went before.
class CTestQuietGroundTextures final : public plat::IPlatMessageBox {
 public:
  CTestQuietGroundTextures();
  ~CTestQuietGroundTextures() override;
  CTestQuietGroundTextures(const CTestQuietGroundTextures&) = delete;
  CTestQuietGroundTextures& operator=(const CTestQuietGroundTextures&) = delete;
  plat::EMessageBoxAnswer Show(const std::string& text, const std::string& caption, plat::EMessageBoxButtons buttons,
                               plat::EMessageBoxIcon icon) override;

 private:
  plat::IPlatMessageBox* m_next;
};

class CTestVisWorld {
 public:
  // Starts the game on a map of `side` x `side` cells (128 holds one terrain
  // sector: smaller maps draw no terrain); the visual main comes with
  // CreateVisMain. A quiet world has none of the test game's stand-in actors
  // (they strike and stun figures): only what the test adds moves. A co-op
  // world has a second human player (global player 101) beside the first.
  // `scripts` installs another script runtime than the test one (as
  // CTestLogSession's). With `computer` a computer player takes the map's
  // second slot (the map holds no fighting figures then). `stage` writes
  // into the game folder before the map starts (its scripts, the files they
  // name).
  explicit CTestVisWorld(uint32_t seed = 3, uint16_t side = 32, bool quiet = false, bool coop = false,
                         void (*scripts)(SGdPlugins&) = nullptr, bool computer = false,
                         const std::function<void(const CTestTempFolder&)>& stage = {});
  ~CTestVisWorld();
  CTestVisWorld(const CTestVisWorld&) = delete;
  CTestVisWorld& operator=(const CTestVisWorld&) = delete;

  // With a sound system the visual main's world sound layer plays over it
  // (the caller keeps it alive past the visual main).
  CVisMain& CreateVisMain(std::function<void()> progress = {}, CSndMain* sound = nullptr);
  void DestroyVisMain();
  CVisMain& Vis() { return *m_vis; }
  bool HasVis() const { return m_vis != nullptr; }

  CTestLogSession& Session() { return m_session; }
  CLogGameStart& Game() { return m_session.Game(); }
  CTestClock& Clock() { return m_session.Clock(); }
  const CTestTempFolder& Folder() const { return m_tmp; }
  // A figure of the human player's team at (x, z), entered in the registry.
  CGdFigure* AddFigure(float x, float z);

 private:
  CTestQuietGroundTextures m_quiet;
  CTestTempFolder m_tmp{true};
  CTestWorkingFolder m_cwd{m_tmp.Path()};
  CTestLogSession m_session;
  std::unique_ptr<CVisMain> m_vis;
};
