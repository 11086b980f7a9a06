#pragma once
// Log lines under "NET" for what peers send that is dropped: at most a few a
// second, so that a flood of bad packets cannot flood the log; the lines held
// back are counted in the next line written.

#include <cstdint>
#include <mutex>

class CNetDropLog {
 public:
  static constexpr uint32_t kLinesPerSecond = 10;

  void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));

 private:
  std::mutex m_mutex;
  uint64_t m_windowStart = 0;
  uint32_t m_lines = 0;
  uint32_t m_held = 0;
};
