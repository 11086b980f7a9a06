#pragma once
// The debug overlay of a running game: the fourteen pages of its own (Figure,
// Object, Building, Resource, World, Terrain, Ai, Combat, Path, Network,
// Script Main, Script Log, Profiler, acknowledgements), how V and B step the
// value on each, the profiler statistics of the Profiler page, and the
// console's "Debug" operations. Pages read the game; none writes it.

#include <cstdint>
#include <sstream>
#include <string>

#include "debug/DebugMain.h"
#include "debug/DebugProfilerStats.h"

class CAiClan;
class CAiMain;
class CDrwNode;
class CGdEntity;
class CGdEntityPositioned;
class CGdMain;
class CVisMain;

class CDebugMythbinder2Main : public CDebugMain {
 public:
  enum EPage : int32_t {
    kPageFigure = 0,
    kPageObject,
    kPageBuilding,
    kPageResource,
    kPageWorld,
    kPageTerrain,
    kPageAi,
    kPageCombat,
    kPagePath,
    kPageNetwork,
    kPageScriptMain,
    kPageScriptLog,
    kPageProfiler,
    kPageAcknowledgements,
    kPageCount
  };

  // The visual main of the running game (its scene, terrain and game); the
  // game's own pages take ids 1 to 14.
  explicit CDebugMythbinder2Main(CVisMain* vis);
  ~CDebugMythbinder2Main() override;

  void NextValue() override;
  void PreviousValue() override;
  // The Script Main page on the named machine (machine 0 for an empty or
  // unknown name); nothing is stored in the configuration.
  void ShowScript(const std::string& name);

  // The terrain point under a position, projected.
  bool GroundToScreen(const CDspView* view, const CGeoVector3& position, float& x, float& y) const;
  void PrintNpcTags(CDspView* view);

  const CDebugProfilerStats& GetStepStats() const { return m_stepStats; }
  const SDebugRing& GetFrameRing() const { return m_frameRing; }
  const SDebugRing& GetStepRing() const { return m_stepRing; }

 private:
  // The running game, made the thread's current one so that the pages'
  // queries find it; null without a game.
  CGdMain* Game() const;
  // The visible drawables with the game entity of each (of one category, or
  // of any with 0).
  template <class F>
  void ForEachVisibleEntity(CDspView* view, uint32_t category, F&& f);
  void PrintAtEntity(CDspView* view, const CGdEntity& entity, const std::string& text);
  void PrintNumberAtEntity(CDspView* view, const CGdEntity& entity, float value);
  void DrawEntityBox(const CGdEntity& entity);

  void PageFigure(CDspView* view);
  void PageObject(CDspView* view);
  void PageBuilding(CDspView* view);
  void PageResource(CDspView* view);
  void PageWorld(CDspView* view);
  void PageTerrain(CDspView* view);
  void PageAi(CDspView* view);
  // A computer clan's settings, parameters, warriors and state beside each of
  // its headquarters.
  void PrintClanBlock(CDspView* view, const CAiClan& clan, const CAiMain* ai);
  void PageCombat(CDspView* view);
  void PagePath(CDspView* view);
  void PageNetwork(CDspView* view);
  void PageScriptMain(CDspView* view);
  void PageScriptLog(CDspView* view);
  void PageProfiler(CDspView* view);
  void PageAcknowledgements(CDspView* view);

  CVisMain* m_vis;
  CDebugProfilerStats m_frameStats;
  CDebugProfilerStats m_stepStats;
  uint32_t m_lastStep = 0;
  SDebugRing m_frameRing;
  SDebugRing m_stepRing;
};

// Creates the game's overlay into the overlay pointer (null when it cannot
// be made); the second argument is not used.
CDebugMythbinder2Main* CreateDebugMain(CVisMain* vis, uint32_t unused = 0);
