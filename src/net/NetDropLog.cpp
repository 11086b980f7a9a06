/*
 * Formats each line into a fixed buffer, then counts it under the mutex against the current
 * window; the logger is called after the mutex is released.
 */
#include "net/NetDropLog.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>

#include "base/DbgLogger.h"

void CNetDropLog::Log(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);

  uint32_t held = 0;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    const uint64_t now = uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now().time_since_epoch())
                                      .count());
    // The window opens with the first line at least 1000 ms after the last start, not on a clock
    // second.
    if (now - m_windowStart >= 1000) {
      m_windowStart = now;
      m_lines = 0;
    }
    if (m_lines >= kLinesPerSecond) {
      ++m_held;
      return;
    }
    ++m_lines;
    // Taken and cleared under the lock, so each held line is reported once: of 25 lines in one
    // window 10 are written, and the next window's first line reports 15.
    held = m_held;
    m_held = 0;
  }
  if (held) {
    CDbgLogger::Instance()->LogFormatted(kLogInfo, "NET", "%s (%u similar lines held back)", text, held);
  } else {
    CDbgLogger::Instance()->LogFormatted(kLogInfo, "NET", "%s", text);
  }
}
