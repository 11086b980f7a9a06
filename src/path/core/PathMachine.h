#pragma once
// Search machines: a weighted A* over the nodes of a Map towards a Goal,
// run in slices. Each run closes at most the goal's per-run budget of nodes
// (times the step weight) and suspends with its open list and node table,
// so that a scheduler can spread the work of many searches over steps.
//
// The Goal (derived from CPathGoalBase<Node>) gives the start records
// (GetStartNodes), the arrival test (IsGoal), the step cost and the
// heuristic (GetStepCost, GetHeuristic) and re-locates itself on a restart
// (Refresh). The Map enumerates the admissible neighbours of a node for a
// goal, in a fixed order (ForEachNeighbour), and names the hash traits of
// its nodes (CNodeHash).

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "path/core/PathStorage.h"

class CPathMachineBase;

class CPathMachineBaseListener {
 public:
  virtual ~CPathMachineBaseListener() = default;
  // The machine has finished, with or without path.
  virtual void OnPathMachineFinished(CPathMachineBase*) {}
  // The machine is being destroyed: only its identity may be used.
  virtual void OnPathMachineDeleted(CPathMachineBase*) {}
};

class CPathMachineBase {
 public:
  CPathMachineBase() = default;
  // Tells every listener.
  virtual ~CPathMachineBase();
  CPathMachineBase(const CPathMachineBase&) = delete;
  CPathMachineBase& operator=(const CPathMachineBase&) = delete;

  // Continues or starts the search until it finishes or the per-run budget
  // is used up; a finished machine that was not restarted does nothing.
  virtual void Run() = 0;
  virtual void RunSteps(uint32_t steps) = 0;
  // The next run starts over; the result is dropped at once.
  virtual void Restart() = 0;
  virtual bool IsFinished() const = 0;
  virtual bool IsSuspended() const = 0;
  virtual bool IsPathFound() const = 0;
  virtual uint32_t GetStepCount() const { return m_stepCount; }
  virtual uint32_t GetLastRunStepCount() const { return m_runStepCount; }

  // The tag names the registering site (for dumps).
  void AddListener(CPathMachineBaseListener* listener, const char* tag);
  void RemoveListener(CPathMachineBaseListener* listener);
  bool HasListener(const CPathMachineBaseListener* listener) const;
  void NotifyFinished();
  // Steps of the current or last run, readable while the machine is being
  // destroyed.
  uint32_t GetRunStepCountBase() const { return m_runStepCount; }
  // The profiler label the scheduler samples this machine's runs under
  // (a constant text; null: not sampled).
  void SetProfileLabel(const char* label) { m_profileLabel = label; }
  const char* GetProfileLabel() const { return m_profileLabel; }

 protected:
  uint32_t m_stepCount = 0;
  uint32_t m_runStepCount = 0;

 private:
  struct SListener {
    CPathMachineBaseListener* listener;
    const char* tag;
  };
  template <class Fn>
  void Notify(Fn&& fn);

  std::vector<SListener> m_listeners;
  const char* m_profileLabel = nullptr;
};

template <class Goal, class Map,
          class Storage = CPathStorageDefault<typename Goal::Node, typename Map::CNodeHash>>
class CPathMachine : public CPathMachineBase {
 public:
  using Node = typename Goal::Node;
  using Record = SPathNode<Node>;

  CPathMachine(const Goal& goal, const Map* map) : m_goal(goal), m_map(map) {}

  void Run() override;
  void RunSteps(uint32_t steps) override {
    m_goal.runBudget = steps;
    Run();
  }
  void Restart() override {
    m_restart = true;
    // The path may hold rects that a rebuild frees before the rerun.
    m_finished = false;
    m_found = false;
    m_path.clear();
  }
  bool IsFinished() const override { return m_finished; }
  bool IsSuspended() const override { return m_suspended; }
  bool IsPathFound() const override { return m_found; }

  // From the start node to the reached node, both included.
  const std::deque<Node>& GetPath() const { return m_path; }
  const Goal& GetGoal() const { return m_goal; }
  Goal& GetGoal() { return m_goal; }
  const Map* GetMap() const { return m_map; }
  const Record* FindRecord(const Node& n) const { return m_storage.Find(n); }
  // Every record, open and closed, in table order.
  template <class Fn>
  void ForEachRecord(Fn&& fn) const {
    m_storage.ForEach(std::forward<Fn>(fn));
  }
  const Storage& GetStorage() const { return m_storage; }

 private:
  void Finish(bool found) {
    m_finished = true;
    m_found = found;
    if (found) BuildPath();
    NotifyFinished();
  }
  void Relax(const Record& c, const Node& n);
  void BuildPath();

  Goal m_goal;
  std::deque<Node> m_path;
  bool m_finished = false;
  bool m_found = false;
  bool m_suspended = false;
  bool m_restart = false;
  Storage m_storage;
  const Map* m_map;
  std::vector<Record> m_starts;
};

template <class Goal, class Map, class Storage>
void CPathMachine<Goal, Map, Storage>::Run() {
  if (m_restart) {
    m_restart = false;
    m_finished = false;
    m_found = false;
    m_suspended = false;
    m_path.clear();
    m_storage.Clear();
    m_goal.Refresh();
  } else if (m_finished) {
    // Finished and not restarted: running again would start over on the old table.
    m_runStepCount = 0;
    return;
  }
  m_runStepCount = 0;
  if (!m_suspended) {
    m_starts.clear();
    m_goal.GetStartNodes(m_starts);
    if (m_starts.empty()) {
      Finish(false);
      return;
    }
    for (const Record& r : m_starts) m_storage.AddOpen(r);
  }
  m_suspended = false;
  while (!m_storage.IsOpenEmpty()) {
    if (m_runStepCount >= m_goal.runBudget) {
      m_suspended = true;
      return;
    }
    if (m_goal.maxSteps != 0 && m_stepCount >= m_goal.maxSteps) {
      Finish(false);
      return;
    }
    const Record c = m_storage.PopOpen();
    m_map->ForEachNeighbour(m_goal, c.node, [&](const Node& n) { Relax(c, n); });
    if (m_goal.IsGoal(c)) {
      Finish(true);
      return;
    }
    m_storage.Close(c.node);
    m_stepCount += m_goal.stepWeight;
    m_runStepCount += m_goal.stepWeight;
  }
  Finish(false);
}

template <class Goal, class Map, class Storage>
void CPathMachine<Goal, Map, Storage>::Relax(const Record& c, const Node& n) {
  const float h = m_goal.GetHeuristic(n);
  const float g = c.g + m_goal.GetStepCost(c.node, n);
  const Record candidate{n, c.node, h, g, kPathNodeOpen};
  const Record* e = m_storage.Find(n);
  if (!e) {
    m_storage.AddOpenNew(candidate);
  } else if (e->h + e->g > h + g) {
    if (e->state == kPathNodeOpen) {
      m_storage.UpdateOpen(candidate);
    } else {
      m_storage.AddOpen(candidate);
    }
  }
}

template <class Goal, class Map, class Storage>
void CPathMachine<Goal, Map, Storage>::BuildPath() {
  m_path.clear();
  m_path.push_front(m_goal.target);
  // Parent links lead back to the start; the bound only guards a damaged table.
  for (uint32_t guard = m_storage.GetRecordCount(); !(m_path.front() == m_goal.start) && guard > 0; --guard) {
    const Record* r = m_storage.Find(m_path.front());
    if (!r) break;
    m_path.push_front(r->parent);
  }
}
