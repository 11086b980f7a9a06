/*
 * Measures labelled, nestable code sections with a platform clock. BeginSample pushes a label and
 * start time on a stack; EndSample pops the newest one and adds its duration to that label's
 * entry. Calls must therefore pair up in last-in, first-out order.
 */
#include "base/DbgProfiler.h"

#include "platform/PlatformClock.h"

const char kDbgProfVisUpdate[] = "VisUpdate";
const char kDbgProfVisRender[] = "VisRender";
const char kDbgProfAI[] = "AI";
const char kDbgProfCombat[] = "Combat";
const char kDbgProfScript[] = "Script";
const char kDbgProfPathScheduler[] = "PathScheduler";
const char kDbgProfCalcBestBuildPos[] = "CalcBestBuildPos";
const char kDbgProfCalcPathLength[] = "CalcPathLength";
const char kDbgProfCalcPathLengthToBlockingObject[] = "CalcPathLengthtoBlockingObject";
const char kDbgProfCalcWayPoints[] = "CalcWayPoints";
const char kDbgProfCalcWayPointsAi[] = "CalcWayPointsAi";
const char kDbgProfHLP[] = "HLP";
const char kDbgProfHLPRange[] = "HLPRange";
const char kDbgProfLLP[] = "LLP";
const char kDbgProfLLPRange[] = "LLPRange";
const char kDbgProfAiClanTrigger[] = "CAiClan::Trigger";
const char kDbgProfAiConstructionDecide[] = "CAiConstruction::Decide";
const char kDbgProfAiMilitaryDecide[] = "CAiMilitary::Decide";
const char kDbgProfAiMilitaryClockworkDecide[] = "CAiMilitaryClockwork::Decide";
const char kDbgProfAiPlaceBuilding[] = "CGdBuildingToolBox::PlaceBuilding";
const char kDbgProfAiGroupTrigger[] = "CAiGroup::Trigger";
const char kDbgProfAiAttackDecideGroup[] = "CAiActivityAttackBase::DecideGroup";
const char kDbgProfAiConstructDecideGroup[] = "CAiActivityConstructBuilding::DecideGroup";
const char kDbgProfAiGatherDecideGroup[] = "CAiActivityGatherRessource::DecideGroup";

namespace {
plat::IPlatClock* g_clock = nullptr;
}

// Read only by the constructor, so it has to be set before the profiler instance is first created.
void CDbgProfiler::SetClock(plat::IPlatClock* clock) { g_clock = clock; }

CDbgProfiler::CDbgProfiler() : m_clock(g_clock ? g_clock : &plat::MonotonicClock()) {
  m_frequency = m_clock->GetFrequency();
  // Nesting rarely goes deep; the stack never grows in a hot section.
  m_open.reserve(64);
}

// Keeps only the pointer, so the label text must outlive its entry.
void CDbgProfiler::BeginSample(const char* label) { m_open.push_back({label, m_clock->GetCounter()}); }

void CDbgProfiler::EndSample() {
  // Read before the bookkeeping, which thus stays out of the sample.
  const int64_t now = m_clock->GetCounter();
  if (m_open.empty()) return;
  const SOpen sample = m_open.back();
  m_open.pop_back();
  SEntry& entry = m_entries[sample.label];
  ++entry.calls;
  // Nested time counts for both labels: an outer sample from 100 to 180 around an inner one from
  // 120 to 150 books 80 and 30 ticks.
  entry.ticks += now - sample.start;
}

void CDbgProfiler::Reset() { EntryMap().swap(m_entries); }
