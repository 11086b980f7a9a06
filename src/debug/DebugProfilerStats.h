#pragma once
// The profiler page's statistics of the profiler's labels: the last
// collection's calls and ticks and a moving sum over the last 20 collections
// per label. Records are never removed: a label no longer sampled pushes
// zeros and drains.

#include <cstdint>
#include <functional>
#include <map>

// A ring of the last 20 values with a running sum (updated, never recomputed).
struct SDebugRing {
  static constexpr int32_t kSize = 20;
  float values[kSize] = {};
  int32_t index = 0;
  float sum = 0.0f;
  void Push(float value) {
    if (++index >= kSize) index = 0;
    sum -= values[index];
    values[index] = value;
    sum += values[index];
  }
};

struct SDebugProfilerRecord {
  uint32_t seen = 0;
  uint32_t calls = 0;
  float ticks = 0.0f;
  SDebugRing ring;
};

class CDebugProfilerStats {
 public:
  // Labels by address, as the profiler keeps them.
  using RecordMap = std::map<const char*, SDebugProfilerRecord, std::less<const char*>>;

  // Takes every profiler entry into its record (a new label gets one), resets
  // the profiler when asked, and pushes zeros for the labels it did not hold.
  void Collect(bool reset);
  const RecordMap& GetRecords() const { return m_records; }
  void Clear() { m_records.clear(); }

 private:
  RecordMap m_records;
};
