#pragma once
// A headless movement scenario: a game on a generated map (a wall across the
// middle with a gap, or open ground), groups of figures of two players, and
// a script of group orders (goto, stop, hold, follow) at given steps. It
// steps the game, records the checksum of the whole state and the time of
// every step, when each group arrived and how many walks ended stuck or
// unreachable, and can save and load the game mid-way.
//
// Script lines (# starts a comment):
//   map <width> <height> [gap <first row> <cells>]   world cells of 1.4 m
//   group <name> <player 1|2> <count> <x> <z> [fly]    figures around a point (birds)
//   at <step> goto <group> <x> <z> [mode]               a group walk order
//   at <step> stop <group> | hold <group> | follow <group> <leader group>
//   run <steps>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gd/core/GdPoint2.h"

class CGdMain;
class CTestGameData;
class CTestPluginScope;

class CScenarioRunner {
 public:
  struct SGroup {
    std::string name;
    uint32_t player = 1;
    std::vector<uint32_t> ids;
    SGdPoint2 target;
    uint32_t orderStep = 0;
    int32_t arrivedStep = -1;  // steps after the order until no member walked
    bool walking = false;
    bool flying = false;
  };
  struct SOrder {
    uint32_t step = 0;
    std::string verb;
    std::string group;
    std::string other;
    SGdPoint2 point;
    uint32_t mode = 1;
  };

  CScenarioRunner();
  ~CScenarioRunner();
  CScenarioRunner(const CScenarioRunner&) = delete;
  CScenarioRunner& operator=(const CScenarioRunner&) = delete;

  // Reads a script; false and a message on a line it cannot read.
  bool Parse(const std::string& script, std::string& error);
  // Builds the game from the map and group lines.
  void Build();
  // A game loaded from a savegame of an earlier run (the groups and orders
  // come from the script, the figures from the savegame).
  void Load(const std::string& path);
  void Save(const std::string& path);

  // Runs one step: the orders due, the step, the bookkeeping.
  void Step();
  void Run(uint32_t steps);
  uint32_t GetStep() const;
  uint32_t GetRunSteps() const { return m_runSteps; }

  const std::vector<uint32_t>& GetChecksums() const { return m_checksums; }
  const std::vector<double>& GetStepMs() const { return m_stepMs; }
  // The immediate path searches of each step.
  const std::vector<uint32_t>& GetStepSearches() const { return m_stepSearches; }
  const std::vector<SGroup>& GetGroups() const { return m_groups; }
  uint32_t GetStuck() const;
  uint32_t GetUnreachable() const;
  // A text report: timings, arrivals and failed walks.
  std::string Report() const;

 private:
  void Order(const SOrder& order);
  SGroup* FindGroup(const std::string& name);
  void Track();

  std::unique_ptr<CTestGameData> m_data;
  std::unique_ptr<CTestPluginScope> m_plugins;
  std::unique_ptr<CGdMain> m_main;
  uint16_t m_width = 64;
  uint16_t m_height = 64;
  uint32_t m_gapRow = 0;
  uint32_t m_gapCells = 0;
  bool m_wall = false;
  uint32_t m_runSteps = 0;
  std::vector<SGroup> m_groups;
  std::vector<SOrder> m_orders;
  std::vector<uint32_t> m_checksums;
  std::vector<double> m_stepMs;
  std::vector<uint32_t> m_stepSearches;
};
