#pragma once
// The job chains of one figure: the first one runs.

#include <deque>
#include <memory>

#include "gd/job/GdJobChain.h"

class CGdJobManager {
 public:
  // Interrupts the current chain and puts the given one in front.
  void PushJobChain(std::unique_ptr<CGdJobChain> chain) { m_chains.push_front(std::move(chain)); }
  CGdJobChain* GetCurrentChain() const { return m_chains.empty() ? nullptr : m_chains.front().get(); }
  size_t GetChainCount() const { return m_chains.size(); }

 private:
  std::deque<std::unique_ptr<CGdJobChain>> m_chains;
};
