#pragma once
// Base of every simulation object that the step scheduler calls back.

#include <cstdint>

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
  virtual ~CGdTriggerBase() = default;

  EGdTriggerKind GetTriggerKind() const { return m_kind; }

 private:
  EGdTriggerKind m_kind;
};
