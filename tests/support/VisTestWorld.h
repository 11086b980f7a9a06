#pragma once
// A running game with its visual world for the visual tests: the test map's
// skirmish through CLogGameStart on a clock the test moves, the visual
// manager and clock as the pre-game makes them, and a CVisMain over them.
// The temporary folder is the working folder, so tables written into it are
// what the visual code reads.

#include <cstdint>
#include <functional>
#include <memory>

#include "support/LogTestSession.h"
#include "support/TempFolder.h"

#include <string>
#include <vector>

#include "vis/view/VisTerrain.h"

class CGdFigure;
class CVisMain;

// The terrain main as the terrain view sees it, recording what it is told.
// Installed while a CTestVisTerrainScope lives; the last one made is Last().
class CTestVisTerrainMain : public IVisTerrainMain {
 public:
  CTestVisTerrainMain();
  ~CTestVisTerrainMain() override;
  static CTestVisTerrainMain* Last();
  void LoadTexture(uint32_t slot, const std::string& path) override;
  void SetNearSectorDistance(float distance) override { nearSectorDistance = distance; }
  void SetFarDistance(float distance) override { farDistance = distance; }
  void RebuildRegion(int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;
  void RefreshRegion(int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;
  void ResetSectors() override { ++resets; }
  void SetDisplayMode(uint32_t mode) override { displayMode = mode; }
  void SetAnisotropy(uint32_t value) override { anisotropy = value; }

  std::vector<std::string> textures = std::vector<std::string>(32);
  std::vector<std::string> calls;
  float nearSectorDistance = 0.0f, farDistance = 0.0f;
  uint32_t displayMode = 0, anisotropy = 0;
  int resets = 0;
};

class CTestVisTerrainScope {
 public:
  CTestVisTerrainScope();
  ~CTestVisTerrainScope();
};

class CTestVisWorld {
 public:
  // Starts the game; the visual main comes with CreateVisMain.
  explicit CTestVisWorld(uint32_t seed = 3);
  ~CTestVisWorld();
  CTestVisWorld(const CTestVisWorld&) = delete;
  CTestVisWorld& operator=(const CTestVisWorld&) = delete;

  CVisMain& CreateVisMain(std::function<void()> progress = {});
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
  CTestTempFolder m_tmp{true};
  CTestWorkingFolder m_cwd{m_tmp.Path()};
  CTestLogSession m_session;
  std::unique_ptr<CVisMain> m_vis;
};
