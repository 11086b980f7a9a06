#pragma once
// Manual-reset event, created not signalled.

#include <cstdint>
#include <memory>

#include "platform/PlatformThread.h"

class CThrEvent {
 public:
  static constexpr uint32_t kInfinite = plat::kWaitInfinite;

  CThrEvent() : m_event(std::make_unique<plat::CPlatEvent>()) {}
  CThrEvent(const CThrEvent&) = delete;
  CThrEvent& operator=(const CThrEvent&) = delete;

  void Set() { m_event->Set(); }
  void Reset() { m_event->Reset(); }
  // True unless `milliseconds` passed without the event being set.
  bool Wait(uint32_t milliseconds = kInfinite) { return m_event->Wait(milliseconds); }

 private:
  std::unique_ptr<plat::CPlatEvent> m_event;
};

// A lock the holding thread may enter again.
class CThrCriticalSection {
 public:
  CThrCriticalSection() : m_section(std::make_unique<plat::CPlatCriticalSection>()) {}
  CThrCriticalSection(const CThrCriticalSection&) = delete;
  CThrCriticalSection& operator=(const CThrCriticalSection&) = delete;

  void Enter() { m_section->Enter(); }
  void Leave() { m_section->Leave(); }

 private:
  std::unique_ptr<plat::CPlatCriticalSection> m_section;
};

// Holds a critical section for its own lifetime.
class CThrLock {
 public:
  explicit CThrLock(CThrCriticalSection& section) : m_section(section) { m_section.Enter(); }
  ~CThrLock() { m_section.Leave(); }
  CThrLock(const CThrLock&) = delete;
  CThrLock& operator=(const CThrLock&) = delete;

 private:
  CThrCriticalSection& m_section;
};
