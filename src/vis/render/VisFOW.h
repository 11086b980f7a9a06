#pragma once
// The fog of war of the local player: gathers the vision sources (own and
// allied figures and buildings, and the areas scripts and portals reveal) on
// the main thread and lets the terrain's coverage map reveal them on the
// worker. The next update waits for the running task before it touches the
// player or the source list, so the worker never reads a list being written.

#include <cstdint>
#include <map>
#include <vector>

#include "base/ThrTaskScheduler.h"

class CBaseStreamInput;
class CBaseStreamOutput;
class CGdEntity;
class CGdMain;
class CGeoVector3;
class CTrnCoverageMap;
class IDrwRenderScene;
struct STrnViewer;

class CVisFOW : public CThrTask {
 public:
  // A revealed area (also a vision source): grid units.
  struct SSource {
    float x = 0.0f;
    float z = 0.0f;
    float radius = 0.0f;
    float height = 0.0f;
    uint8_t flag = 0;
  };
  static constexpr uint8_t kRevealVersion = 2;
  static constexpr uint64_t kCycleBudget = 2000000;

  // The game may be null (no sources but the revealed areas); the scales
  // turn world x and z into grid units. Player-versus-player games (mode 3)
  // start with every cell explored. The grid's time is the clock of the
  // services of `scene` (the visual world's scene; none: time 0).
  CVisFOW(CGdMain* game, CTrnCoverageMap& grid, float scaleX, float scaleZ, const IDrwRenderScene* scene = nullptr);
  ~CVisFOW() override;

  // Waits for the task in flight, stores the player and, while shown,
  // starts the next.
  void Update(CGdEntity* player);
  // Stores the player, gathers the sources and lets the grid reach them now.
  void UpdateNow(CGdEntity* player);
  // Bit 0x10 of the display settings; with `remember` the shown state takes
  // the value first, without it nothing happens while hidden.
  void SetShown(bool on, bool remember);
  bool IsShown() const { return m_shown != 0; }
  void SetInterval(float seconds) { m_interval = seconds; }
  float GetInterval() const { return m_interval; }
  CGdEntity* GetPlayer() const { return m_player; }

  void AddReveal(uint32_t key, const CGeoVector3& world, float radius, float height);
  void RemoveReveal(uint32_t key);
  const std::map<uint32_t, std::vector<SSource>>& GetReveals() const { return m_reveals; }

  // Block version 2 (a u32 key count). Loading reads versions 0, 1 and 2
  // (state version 0: one record per index) and throws CBaseStreamException
  // for an unknown version or a short block, changing nothing.
  void SaveReveals(CBaseStreamOutput& out) const { WriteRevealBlock(out, m_reveals); }
  void LoadReveals(CBaseStreamInput& in, uint8_t stateVersion);
  using RevealMap = std::map<uint32_t, std::vector<SSource>>;
  static void WriteRevealBlock(CBaseStreamOutput& out, const RevealMap& reveals);
  // The whole block into `out` (empty first); throws as LoadReveals.
  static void ReadRevealBlock(CBaseStreamInput& in, uint8_t stateVersion, RevealMap& out);

  // The sources of one pass, as the task hands them to the grid.
  void CollectSources(std::vector<STrnViewer>& out) const;

 protected:
  void OnStart() override;
  void Execute() override;
  void OnFinish() override {}

 private:
  uint32_t GameMode() const;

  // The visual clock's time; 0 without a clock.
  float VisualNow() const;

  CGdMain* m_game;
  const IDrwRenderScene* m_scene;
  CTrnCoverageMap& m_grid;
  float m_scale[2];
  std::map<uint32_t, std::vector<SSource>> m_reveals;
  CGdEntity* m_player = nullptr;
  uint32_t m_shown = 0;
  float m_interval = 0.5f;
  float m_now = 0.0f;  // the visual clock at the last pass, for the worker
  bool m_started = false;
};
