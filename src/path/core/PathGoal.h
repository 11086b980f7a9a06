#pragma once
// The fields and operations every search goal gives its machine.

#include <cstdint>

#include "path/core/PathStorage.h"

template <class T>
class CPathGoalBase {
 public:
  using Node = T;

  virtual ~CPathGoalBase() = default;
  virtual void SetStepWeight(uint32_t weight) { stepWeight = weight; }
  virtual bool IsGoal(const SPathNode<T>& record) { return record.node == target; }
  // Re-locates the goal before a restarted search.
  virtual void Refresh() {}

  // The goal node (range goals put the node that satisfied them here).
  T target{};
  T start{};
  // Per-run budget: the constructors set 0xFFFFFFFE (run to the end);
  // RunSteps overwrites it.
  uint32_t runBudget = 0xFFFFFFFEu;
  // 0: no limit; bounds the machine's whole life, restarts included.
  uint32_t maxSteps = 0;
  // Added to the step counts for every node closed.
  uint32_t stepWeight = 1;
};
