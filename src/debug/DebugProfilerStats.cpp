/*
 * Folds each profiler collection into the per-label records: all are unmarked, the entries held
 * now are copied and marked, and the rest get zeros.
 */
#include "debug/DebugProfilerStats.h"

#include "base/DbgProfiler.h"

void CDebugProfilerStats::Collect(bool reset) {
  for (auto& [label, record] : m_records) record.seen = 0;
  CDbgProfiler* profiler = CDbgProfiler::Instance();
  for (const auto& [label, entry] : profiler->GetEntries()) {
    SDebugProfilerRecord& record = m_records[label];
    record.seen = 1;
    record.calls = entry.calls;
    record.ticks = float(entry.ticks);
    record.ring.Push(record.ticks);
  }
  if (reset) profiler->Reset();
  for (auto& [label, record] : m_records) {
    // Each ring thus moves one slot per call, sampled or not.
    if (record.seen) continue;
    record.calls = 0;
    record.ticks = 0.0f;
    record.ring.Push(0.0f);
  }
}
