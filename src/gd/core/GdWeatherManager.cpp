/*
 * Picks the current weather by chance from a table and times each change through the scheduler.
 * Trigger alternates between two waits: a timed check after kPeriod steps and, while a transition
 * lasts, an every-step watch for its end. SetWeather drops the pending wait and starts a
 * transition of its own. The chunk layout depends on the mode: a savegame carries the full state
 * and the pending triggers, other modes the table alone.
 */
#include "gd/core/GdWeatherManager.h"

#include <algorithm>
#include <stdexcept>

#include "base/BaseStream.h"
#include "base/CnkFileInput.h"
#include "base/CnkFileOutput.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/core/GtRandom.h"
#include "gd/entity/GdEntity.h"

namespace {
constexpr uint16_t kWeatherManagerChunkType = 1;
constexpr uint32_t kWeatherManagerChunkBuffer = 0x40000;

CGdTriggerManager& Scheduler() {
  CGdTriggerManager* scheduler = GetGdTriggerManager();
  if (!scheduler) throw std::logic_error("CGdWeatherManager: no scheduler");
  return *scheduler;
}

uint32_t WeatherManagerNow() { return Scheduler().GetCurrentStep(); }

uint16_t Draw(uint16_t bound) {
  return GdRequireRandom("CGdWeatherManager").Next(bound);
}

void ReadTable(CBaseStreamInput& in, std::vector<SGdWeatherEntry>& table) {
  const uint16_t count = StreamRead<uint16_t>(in);
  // Counts at least 5 bytes per entry, and comes before the resize so that a wrong count is met
  // before memory is taken for it.
  StreamCheckRemaining(in, uint64_t(count) * 5);
  table.resize(count);
  for (auto& e : table) {
    StreamReadString(in, e.Name);
    e.Chance = StreamRead<uint8_t>(in);
  }
}

void WriteTable(CBaseStreamOutput& out, const std::vector<SGdWeatherEntry>& table) {
  StreamWrite<uint16_t>(out, static_cast<uint16_t>(table.size()));
  for (const auto& e : table) {
    StreamWriteString(out, e.Name);
    StreamWrite<uint8_t>(out, e.Chance);
  }
}
}  // namespace

CGdWeatherManager::CGdWeatherManager() : CGdTriggerBase(kGdTriggerKindWeather) {}

CGdWeatherManager::CGdWeatherManager(CCnkFileInput& container, uint32_t mode)
    : CGdTriggerBase(kGdTriggerKindWeather) {
  if (!container.FindChunk(kGdChunkWeather, 0, kWeatherManagerChunkType)) return;
  CBaseMemoryStreamInput& in = *container.GetChunk(kGdChunkWeather, 0, kWeatherManagerChunkType);
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != kVersion) {
    container.CloseChunk();
    GdThrowRecordVersion("CGdWeatherManager::CGdWeatherManager", mode, version, kVersion, "\n");
  }
  if (mode == kGdModeSavegame) {
    m_locked = StreamRead<uint32_t>(in);
    m_transitionStart = StreamRead<uint32_t>(in);
    m_transitionEnd = StreamRead<uint32_t>(in);
    StreamReadString(in, m_current);
    StreamReadString(in, m_previous);
    ReadTable(in, m_table);
    // The trigger block lies behind the table in the chunk, so it has to be read last.
    Scheduler().TriggerLoad(this, in);
  } else {
    ReadTable(in, m_table);
    // Highest chance first; equal chances keep their order in the file.
    std::stable_sort(m_table.begin(), m_table.end(),
                     [](const SGdWeatherEntry& a, const SGdWeatherEntry& b) { return a.Chance > b.Chance; });
    if (!m_table.empty()) {
      // The current weather is still empty here, so this takes the first entry, the one with the
      // highest chance, without a draw or a transition.
      TryChange();
      Scheduler().Schedule(this, kPeriod, kReasonCheck);
    }
  }
  container.CloseChunk();
}

CGdWeatherManager::~CGdWeatherManager() {
  if (CGdTriggerManager* scheduler = GetGdTriggerManager()) scheduler->RemoveAll(this);
}

bool CGdWeatherManager::TryChange() {
  if (m_current.empty()) {
    if (!m_table.empty()) m_current = m_table.front().Name;
    return false;
  }
  // One draw for the gate, then one per entry examined, in this order.
  if (Draw(100) > 5) return false;
  for (size_t i = 0; i < m_table.size(); ++i) {
    // With chances 70 and 30, a first draw of 70 or less hits the first entry; draws of 80 and
    // then 20 hit the second. A hit on the weather already current ends the attempt without trying
    // later entries.
    if (Draw(100) > m_table[i].Chance) continue;
    if ((i & 0xFF) == 0xFF || m_table[i].Name == m_current) return false;
    m_previous = m_current;
    m_current = m_table[i].Name;
    m_transitionStart = WeatherManagerNow();
    m_transitionEnd = m_transitionStart + kPeriod;
    return true;
  }
  return false;
}

int CGdWeatherManager::Trigger(uint32_t reason) {
  CGdTriggerManager& scheduler = Scheduler();
  if (reason == kReasonCheck) {
    // A lock stops the draws but not the checks. A timed entry is used up by its run, so both
    // branches have to schedule the next wait, or the weather would never change again by itself.
    if (m_locked == 0 && TryChange()) {
      scheduler.ScheduleEveryStep(this, kReasonTransition);
    } else {
      scheduler.Schedule(this, kPeriod, kReasonCheck);
    }
  } else if (reason == kReasonTransition) {
    // A transition shorter than a step ends before the watch first runs:
    // it ends at the first step that reaches or passes its end.
    if (scheduler.GetCurrentStep() >= m_transitionEnd) {
      scheduler.RemoveEveryStep(this, kReasonTransition);
      scheduler.Schedule(this, kPeriod, kReasonCheck);
      m_transitionStart = 0;
      m_transitionEnd = 0;
    }
  }
  return 1;
}

void CGdWeatherManager::SetWeather(const std::string& name, uint32_t lock, uint32_t durationMs) {
  CGdTriggerManager& scheduler = Scheduler();
  // Without this, a check still pending would go on beside the new watch and start a second chain
  // of waits.
  scheduler.RemoveAll(this);
  m_previous = m_current;
  m_current = name;
  m_transitionStart = scheduler.GetCurrentStep();
  // Ten steps make a second: 2500 ms gives 25 steps. 50 ms gives 0, and the watch ends that
  // transition when it first runs.
  m_transitionEnd = m_transitionStart + durationMs * 10u / 1000u;
  m_locked = lock;
  scheduler.ScheduleEveryStep(this, kReasonTransition);
}

float CGdWeatherManager::GetTransitionProgress() const {
  // Equal ends also mean no transition, where both are 0, and would divide by zero below. From 100
  // to 125, step 110 gives 0.4.
  if (m_transitionStart == m_transitionEnd) return 0.0f;
  return static_cast<float>(WeatherManagerNow() - m_transitionStart) / static_cast<float>(m_transitionEnd - m_transitionStart);
}

void CGdWeatherManager::WriteState(CBaseStreamOutput& out) const {
  StreamWrite<uint32_t>(out, m_locked);
  StreamWrite<uint32_t>(out, m_transitionStart);
  StreamWrite<uint32_t>(out, m_transitionEnd);
  StreamWriteString(out, m_current);
  StreamWriteString(out, m_previous);
  WriteTable(out, m_table);
}

void CGdWeatherManager::Save(CCnkFileOutput& container, uint32_t mode) const {
  CBaseMemoryStreamOutput* out = container.BeginChunk(kGdChunkWeather, 0, kWeatherManagerChunkType, kWeatherManagerChunkBuffer);
  if (!out) return;
  StreamWrite<uint8_t>(*out, kVersion);
  if (mode == kGdModeSavegame) {
    WriteState(*out);
    Scheduler().SaveObjectTriggers(this, *out);
  } else {
    WriteTable(*out, m_table);
  }
  container.EndChunk();
}
