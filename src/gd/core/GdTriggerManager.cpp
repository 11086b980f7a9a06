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
  uint32_t node;
  if (!m_freeNodes.empty()) {
    node = m_freeNodes.back();
    m_freeNodes.pop_back();
  } else {
    node = static_cast<uint32_t>(m_nodes.size());
    m_nodes.emplace_back();
  }
  m_nodes[node] = SNode{object, reason, key, m_nextOrder++, true};
  m_buckets[key].nodes.push_back(node);
  m_owners[object].push_back(node);
}

const std::vector<uint32_t>* CGdTriggerManager::FindOwner(const CGdTriggerBase* object) const {
  auto it = m_owners.find(object);
  return it == m_owners.end() ? nullptr : &it->second;
}

void CGdTriggerManager::ForgetOwnerNode(const CGdTriggerBase* object, uint32_t node) {
  auto it = m_owners.find(object);
  if (it == m_owners.end()) return;
  std::erase(it->second, node);
  if (it->second.empty()) m_owners.erase(it);
}

void CGdTriggerManager::Release(uint32_t node) {
  m_nodes[node].object = nullptr;
  m_freeNodes.push_back(node);
}

void CGdTriggerManager::Kill(uint32_t node) {
  SNode& n = m_nodes[node];
  n.live = false;
  ForgetOwnerNode(n.object, node);
  auto bucket = m_buckets.find(n.key);
  ++bucket->second.dead;
  Tidy(bucket);
}

void CGdTriggerManager::Tidy(std::map<uint32_t, SBucket>::iterator it) {
  if (m_running != ERun::kNone && it->first == m_runningKey) return;
  SBucket& bucket = it->second;
  if (bucket.dead == bucket.nodes.size()) {
    for (uint32_t node : bucket.nodes) Release(node);
    m_buckets.erase(it);
    return;
  }
  // Compacted once most of it is removed, so each removal costs a constant
  // share of the compaction.
  if (bucket.dead < 16 || bucket.dead * 2 < bucket.nodes.size()) return;
  std::erase_if(bucket.nodes, [this](uint32_t node) {
    if (m_nodes[node].live) return false;
    Release(node);
    return true;
  });
  bucket.dead = 0;
}

void CGdTriggerManager::Schedule(CGdTriggerBase* object, uint32_t delay, uint32_t reason) {
  if (!AcceptReason(reason)) return;
  uint32_t key = m_currentStep + delay;
  // The current step's bucket has started its run and is dropped after it:
  // an entry added to it now would never run. It runs in the next step.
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

void CGdTriggerManager::Remove(CGdTriggerBase* object, uint32_t reason) {
  const std::vector<uint32_t>* owned = FindOwner(object);
  if (!owned) return;
  // The first equal entry of each bucket: the one added first.
  std::map<uint32_t, uint32_t> firstOfKey;
  for (uint32_t node : *owned) {
    const SNode& n = m_nodes[node];
    if (n.reason != reason) continue;
    auto [it, added] = firstOfKey.insert({n.key, node});
    if (!added && n.order < m_nodes[it->second].order) it->second = node;
  }
  for (const auto& [key, node] : firstOfKey) Kill(node);
}

void CGdTriggerManager::RemoveEveryStep(CGdTriggerBase* object, uint32_t reason) {
  const std::vector<uint32_t>* owned = FindOwner(object);
  if (!owned) return;
  // Only the every-step bucket may lose an entry here; a timed entry of the
  // same object and reason stays.
  uint32_t first = 0;
  bool found = false;
  for (uint32_t node : *owned) {
    const SNode& n = m_nodes[node];
    if (n.key != kGdEveryStep || n.reason != reason) continue;
    if (!found || n.order < m_nodes[first].order) first = node;
    found = true;
  }
  if (found) Kill(first);
}

void CGdTriggerManager::RemoveAll(CGdTriggerBase* object) {
  auto it = m_owners.find(object);
  if (it == m_owners.end()) return;
  const std::vector<uint32_t> owned = std::move(it->second);
  m_owners.erase(it);
  for (uint32_t node : owned) {
    SNode& n = m_nodes[node];
    n.live = false;
    auto bucket = m_buckets.find(n.key);
    ++bucket->second.dead;
    Tidy(bucket);
  }
}

bool CGdTriggerManager::IsScheduled(const SGdTriggerEntry& entry) const {
  const std::vector<uint32_t>* owned = FindOwner(entry.object);
  if (!owned) return false;
  return std::any_of(owned->begin(), owned->end(),
                     [&](uint32_t node) { return m_nodes[node].reason == entry.reason; });
}

std::vector<SGdObjectTrigger> CGdTriggerManager::GetObjectTriggers(const CGdTriggerBase* object) const {
  std::vector<SGdObjectTrigger> result;
  const std::vector<uint32_t>* owned = FindOwner(object);
  if (!owned) return result;
  std::vector<uint32_t> sorted = *owned;
  std::sort(sorted.begin(), sorted.end(), [this](uint32_t a, uint32_t b) {
    const SNode& x = m_nodes[a];
    const SNode& y = m_nodes[b];
    return x.key != y.key ? x.key < y.key : x.order < y.order;
  });
  result.reserve(sorted.size());
  for (uint32_t node : sorted) result.push_back({m_nodes[node].key, m_nodes[node].reason});
  return result;
}

void CGdTriggerManager::RunBucket(uint32_t key) {
  auto it = m_buckets.find(key);
  if (it == m_buckets.end()) return;
  m_runningKey = key;
  // Entries added during the run (to the every-step bucket) first run next
  // step; removed ones are skipped. The bucket stays in place meanwhile:
  // nothing tidies the running bucket.
  const size_t count = it->second.nodes.size();
  for (size_t i = 0; i < count; ++i) {
    const SNode n = m_nodes[it->second.nodes[i]];
    if (n.live) n.object->Trigger(n.reason);
  }
}

void CGdTriggerManager::ProcessTick() {
  m_running = ERun::kEveryStep;
  RunBucket(kGdEveryStep);
  m_running = ERun::kStep;
  RunBucket(m_currentStep);
  m_running = ERun::kNone;
  if (auto it = m_buckets.find(kGdEveryStep); it != m_buckets.end()) Tidy(it);
  // The step's entries are done with.
  if (auto it = m_buckets.find(m_currentStep); it != m_buckets.end()) {
    for (uint32_t node : it->second.nodes) {
      if (m_nodes[node].live) ForgetOwnerNode(m_nodes[node].object, node);
      Release(node);
    }
    m_buckets.erase(it);
  }
  if (CGdIdAdministration* ids = GetGdIdAdministration()) ids->DeleteFlaggedEntities();
}

void CGdTriggerManager::MoveOverdueTriggers(uint32_t step) {
  auto it = m_buckets.begin();
  if (it == m_buckets.end() || it->first >= step) return;
  SBucket& target = m_buckets[step];
  for (it = m_buckets.begin(); it != m_buckets.end() && it->first < step;) {
    for (uint32_t node : it->second.nodes) {
      SNode& n = m_nodes[node];
      if (!n.live) {
        Release(node);
        continue;
      }
      n.key = step;
      n.order = m_nextOrder++;
      target.nodes.push_back(node);
    }
    it = m_buckets.erase(it);
  }
  if (target.nodes.empty()) m_buckets.erase(step);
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
