#pragma once
// Base of every simulation object that the step scheduler calls back.

#include <cstdint>
#include <vector>

class CGdTriggerManager;

enum EGdTriggerKind : uint32_t {
  kGdTriggerKindEntity = 0,
  kGdTriggerKindAspect = 1,
  kGdTriggerKindAbility = 2,
  kGdTriggerKindJob = 3,
  kGdTriggerKindPathScheduler = 4,
  kGdTriggerKindWeather = 5,
  kGdTriggerKindScriptMain = 6,
};

class CGdTriggerBase {
 public:
  explicit CGdTriggerBase(EGdTriggerKind kind) : m_kind(kind) {}
  CGdTriggerBase(const CGdTriggerBase&) = delete;
  CGdTriggerBase& operator=(const CGdTriggerBase&) = delete;

  // Called with the reason the object gave when it scheduled itself; what a
  // reason means is the object's business. The scheduler ignores the result.
  virtual int Trigger(uint32_t reason) = 0;
  // An object that goes takes whatever it still has scheduled with it.
  virtual ~CGdTriggerBase();

  EGdTriggerKind GetTriggerKind() const { return m_kind; }

 private:
  friend class CGdTriggerManager;
  // Where one of this object's entries lies in its scheduler: the bucket's
  // key and serial, and the entry's place in it. Records of buckets that are
  // gone are dropped as the object schedules again.
  struct SScheduledEntry {
    uint32_t key;
    uint32_t serial;
    uint32_t pos;
  };

  EGdTriggerKind m_kind;
  CGdTriggerManager* m_scheduler = nullptr;
  std::vector<SScheduledEntry> m_scheduled;
};
