#pragma once
// A cycle counter that advances a fixed amount per read, installed for the
// life of the object: time slices then end after a known number of reads.

#include <atomic>
#include <cstdint>

#include "platform/PlatformCycles.h"

class CTestCycleCounter final : public plat::IPlatCycleCounter {
 public:
  explicit CTestCycleCounter(uint64_t step) : m_step(step) { m_previous = plat::SetCycleCounter(this); }
  ~CTestCycleCounter() override { plat::SetCycleCounter(m_previous); }
  CTestCycleCounter(const CTestCycleCounter&) = delete;
  CTestCycleCounter& operator=(const CTestCycleCounter&) = delete;

  uint64_t ReadCycles() override { return m_now.fetch_add(m_step, std::memory_order_relaxed); }
  uint64_t Reads() const { return m_now.load() / (m_step == 0 ? 1 : m_step); }

 private:
  uint64_t m_step;
  std::atomic<uint64_t> m_now{0};
  plat::IPlatCycleCounter* m_previous = nullptr;
};

// A counter that advances a fixed amount per read on each thread apart: the
// task worker's slices then end after the same work whatever the main
// thread reads meanwhile (and the other way round), so a run whose frame
// clock is a test's gives the same slices, and frames, every time.
class CTestThreadCycleCounter final : public plat::IPlatCycleCounter {
 public:
  explicit CTestThreadCycleCounter(uint64_t step) : m_step(step) { m_previous = plat::SetCycleCounter(this); }
  ~CTestThreadCycleCounter() override { plat::SetCycleCounter(m_previous); }
  CTestThreadCycleCounter(const CTestThreadCycleCounter&) = delete;
  CTestThreadCycleCounter& operator=(const CTestThreadCycleCounter&) = delete;

  uint64_t ReadCycles() override {
    thread_local uint64_t now = 0;
    return now += m_step;
  }

 private:
  uint64_t m_step;
  plat::IPlatCycleCounter* m_previous = nullptr;
};
