#include "gd/core/GdTriggerManager.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "base/BaseStream.h"
#include "base/CnkFileInput.h"
#include "base/CnkFileOutput.h"
#include "base/DbgAssert.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdIdAdministration.h"

namespace {
constexpr uint16_t kChunkStepType = 1;
constexpr uint32_t kChunkBuffer = 0x40000;
constexpr uint32_t kModeSavegame = 2;
}  // namespace

CGdTriggerManager::CGdTriggerManager(CCnkFileInput& container, uint32_t mode) {
  if (mode != kModeSavegame || !container.FindChunk(kChunkStep, 0, kChunkStepType)) return;
  CBaseMemoryStreamInput* in = container.GetChunk(kChunkStep, 0, kChunkStepType);
  m_currentStep = StreamRead<uint32_t>(*in);
  container.CloseChunk();
}

void CGdTriggerManager::Save(CCnkFileOutput& container, uint32_t mode) const {
  if (mode != kModeSavegame) return;
  CBaseMemoryStreamOutput* out = container.BeginChunk(kChunkStep, 0, kChunkStepType, kChunkBuffer);
  if (!out) return;
  StreamWrite<uint32_t>(*out, m_currentStep);
  container.EndChunk();
}

float CGdTriggerManager::GetDayTime() const {
  const uint32_t inDay = (m_currentStep + 6000u) % kStepsPerDay;
  return static_cast<float>(inDay) * (1.0f / static_cast<float>(kStepsPerDay));
}

bool CGdTriggerManager::AcceptReason(uint32_t reason) const {
  // A reason that does not fit its saved byte would come back as another one.
  if (reason > kMaxReason) {
    BaseAssertMsg(__FILE__, __LINE__, "reason <= kMaxReason",
                  "CGdTriggerManager: reason %u cannot be saved, not scheduled", reason);
    return false;
  }
  return true;
}

void CGdTriggerManager::Append(uint32_t key, CGdTriggerBase* object, uint32_t reason) {
  m_buckets[key].push_back({object, reason});
}

void CGdTriggerManager::Schedule(CGdTriggerBase* object, uint32_t delay, uint32_t reason) {
  if (!AcceptReason(reason)) return;
  uint32_t key = m_currentStep + delay;
  // The current step's bucket has been copied for its run and is erased after
  // it: an entry added to it now would never run. It runs in the next step.
  if (delay == 0 && m_running == ERun::kStep) key = m_currentStep + 1;
  Append(key, object, reason);
}

void CGdTriggerManager::ScheduleAt(CGdTriggerBase* object, uint32_t step, uint32_t reason) {
  if (!AcceptReason(reason)) return;
  if (step <= m_currentStep) return;
  Append(step, object, reason);
}

void CGdTriggerManager::ScheduleEveryStep(CGdTriggerBase* object, uint32_t reason) {
  if (!AcceptReason(reason)) return;
  Append(kGdEveryStep, object, reason);
}

bool CGdTriggerManager::EraseFirst(std::vector<SGdTriggerEntry>& bucket, const SGdTriggerEntry& entry) {
  auto it = std::find(bucket.begin(), bucket.end(), entry);
  if (it == bucket.end()) return false;
  bucket.erase(it);
  return true;
}

void CGdTriggerManager::EraseFromRunList(const SGdTriggerEntry& entry) {
  auto it = std::find(m_runList.begin(), m_runList.end(), entry);
  if (it == m_runList.end()) return;
  // Keeps the run index on the entry that follows, so nothing behind the
  // removed entry is skipped or run twice.
  if (it - m_runList.begin() <= m_runIndex) --m_runIndex;
  m_runList.erase(it);
}

void CGdTriggerManager::Remove(CGdTriggerBase* object, uint32_t reason) {
  const SGdTriggerEntry entry{object, reason};
  for (auto& [key, bucket] : m_buckets) {
    if (EraseFirst(bucket, entry) && m_running != ERun::kNone) EraseFromRunList(entry);
  }
}

void CGdTriggerManager::RemoveEveryStep(CGdTriggerBase* object, uint32_t reason) {
  auto it = m_buckets.find(kGdEveryStep);
  if (it == m_buckets.end()) return;
  const SGdTriggerEntry entry{object, reason};
  // Only the every-step run may lose an entry here; a timed entry of the same
  // object and reason that is running now stays.
  if (EraseFirst(it->second, entry) && m_running == ERun::kEveryStep) EraseFromRunList(entry);
}

void CGdTriggerManager::RemoveAll(CGdTriggerBase* object) {
  auto isObject = [object](const SGdTriggerEntry& e) { return e.object == object; };
  for (auto& [key, bucket] : m_buckets) std::erase_if(bucket, isObject);
  if (m_running == ERun::kNone) return;
  for (int32_t i = static_cast<int32_t>(m_runList.size()) - 1; i >= 0; --i) {
    if (m_runList[i].object != object) continue;
    if (i <= m_runIndex) --m_runIndex;
    m_runList.erase(m_runList.begin() + i);
  }
}

bool CGdTriggerManager::IsScheduled(const SGdTriggerEntry& entry) const {
  for (const auto& [key, bucket] : m_buckets) {
    if (std::find(bucket.begin(), bucket.end(), entry) != bucket.end()) return true;
  }
  return false;
}

std::vector<SGdObjectTrigger> CGdTriggerManager::GetObjectTriggers(const CGdTriggerBase* object) const {
  std::vector<SGdObjectTrigger> result;
  for (const auto& [key, bucket] : m_buckets) {
    for (const auto& e : bucket) {
      if (e.object == object) result.push_back({key, e.reason});
    }
  }
  return result;
}

void CGdTriggerManager::RunBucket(const std::vector<SGdTriggerEntry>& bucket) {
  m_runList = bucket;
  m_runIndex = 0;
  // The length is read again before every call: triggers may remove entries.
  while (m_runIndex != static_cast<int32_t>(m_runList.size())) {
    const SGdTriggerEntry e = m_runList[m_runIndex];
    e.object->Trigger(e.reason);
    ++m_runIndex;
  }
}

void CGdTriggerManager::ProcessTick() {
  m_running = ERun::kEveryStep;
  if (auto it = m_buckets.find(kGdEveryStep); it != m_buckets.end()) RunBucket(it->second);
  m_running = ERun::kStep;
  if (auto it = m_buckets.find(m_currentStep); it != m_buckets.end()) {
    RunBucket(it->second);
    m_buckets.erase(m_currentStep);
  }
  m_running = ERun::kNone;
  m_runList.clear();
  m_runIndex = 0;
  if (CGdIdAdministration* ids = GetGdIdAdministration()) ids->DeleteFlaggedEntities();
}

void CGdTriggerManager::MoveOverdueTriggers(uint32_t step) {
  std::vector<SGdTriggerEntry> moved;
  for (auto it = m_buckets.begin(); it != m_buckets.end() && it->first < step;) {
    moved.insert(moved.end(), it->second.begin(), it->second.end());
    it = m_buckets.erase(it);
  }
  if (moved.empty()) return;
  auto& target = m_buckets[step];
  target.insert(target.end(), moved.begin(), moved.end());
}

void CGdTriggerManager::SaveObjectTriggers(const CGdTriggerBase* object, CBaseStreamOutput& out) const {
  const std::vector<SGdObjectTrigger> triggers = GetObjectTriggers(object);
  // The count is 16 bits wide; an object never holds that many.
  const uint16_t count = static_cast<uint16_t>(std::min<size_t>(triggers.size(), 0xFFFF));
  StreamWrite<uint8_t>(out, 1);
  StreamWrite<uint16_t>(out, count);
  for (uint16_t i = 0; i < count; ++i) {
    StreamWrite<int32_t>(out, static_cast<int32_t>(triggers[i].step));
    StreamWrite<uint8_t>(out, static_cast<uint8_t>(triggers[i].reason));
  }
}

void CGdTriggerManager::TriggerLoad(CGdTriggerBase* object, CBaseStreamInput& in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != 1) {
    throw std::runtime_error("CGdTriggerManager::TriggerLoad: wrong file version! (Version: " +
                             std::to_string(version) + ")\n");
  }
  const uint16_t count = StreamRead<uint16_t>(in);
  StreamCheckRemaining(in, uint64_t(count) * 5);
  for (uint16_t i = 0; i < count; ++i) {
    const uint32_t key = static_cast<uint32_t>(StreamRead<int32_t>(in));
    const uint8_t reason = StreamRead<uint8_t>(in);
    if (key == kGdEveryStep) {
      Append(kGdEveryStep, object, reason);
    } else if (key > m_currentStep) {
      Append(key, object, reason);
    }
  }
}

void GdSaveComponentTriggers(const CGdTriggerBase* object, CBaseStreamOutput& out) {
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) {
    triggers->SaveObjectTriggers(object, out);
  } else {
    StreamWrite<uint8_t>(out, 1);
    StreamWrite<uint16_t>(out, 0);
  }
}

void GdLoadComponentTriggers(CGdTriggerBase* object, CBaseStreamInput& in, const char* who) {
  CGdTriggerManager* triggers = GetGdTriggerManager();
  if (!triggers) throw std::runtime_error(std::string(who) + ": no scheduler for the pending triggers");
  try {
    triggers->TriggerLoad(object, in);
  } catch (...) {
    triggers->RemoveAll(object);
    throw;
  }
}

uint32_t GdCurrentStep() {
  const CGdTriggerManager* triggers = GetGdTriggerManager();
  return triggers ? triggers->GetCurrentStep() : 0;
}
