#pragma once
// Sound time: the millisecond clock read once per sound update. Fades, the
// sample cache's ageing and the opening-music timer all advance by the same
// delta, and stand still while the sound system is paused (it is not read
// then). Tests put a manual clock in place of the system's.

#include <cstdint>

class ISndClock {
 public:
  virtual ~ISndClock() = default;
  virtual uint32_t GetMilliseconds() = 0;
};

class CSndManualClock final : public ISndClock {
 public:
  explicit CSndManualClock(uint32_t ms = 1) : m_ms(ms) {}
  uint32_t GetMilliseconds() override { return m_ms; }
  void Advance(uint32_t ms) { m_ms += ms; }

 private:
  uint32_t m_ms;
};

class CSndTime {
 public:
  // Null: the monotonic system clock.
  explicit CSndTime(ISndClock* clock = nullptr) : m_clock(clock) {}
  void SetClock(ISndClock* clock) { m_clock = clock; }
  // Reads the clock; the delta is 0 on the first reading.
  void Update();
  uint32_t Now() const { return m_now; }
  uint32_t Delta() const { return m_delta; }
  void Reset() { m_now = m_delta = 0; }

 private:
  ISndClock* m_clock;
  uint32_t m_now = 0;
  uint32_t m_delta = 0;
};
