/*
 * Takes one clock reading per Update and keeps its distance from the previous one as the delta.
 */
#include "snd/SndTime.h"

#include "platform/PlatformClock.h"

void CSndTime::Update() {
  uint32_t now = 0;
  if (m_clock) {
    now = m_clock->GetMilliseconds();
  } else {
    plat::IPlatClock& clock = plat::MonotonicClock();
    // Never 0, which stands for "no reading yet".
    now = static_cast<uint32_t>(clock.GetCounter() / (clock.GetFrequency() / 1000));
    if (now == 0) now = 1;
  }
  // Unsigned subtraction survives a wrap of the clock: from 0xFFFFFFF0 to 0x10 gives 32.
  m_delta = m_now == 0 ? 0 : now - m_now;
  m_now = now;
}
