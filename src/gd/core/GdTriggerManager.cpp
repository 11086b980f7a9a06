/*
 * Keeps callbacks in map buckets keyed by step, with one more bucket under the highest key for
 * callbacks due every step, and runs both in ProcessTick. Each live entry has a matching record in
 * its object, which names the bucket by serial and the place in it, so a removal goes straight to
 * the entry. Removal marks entries first and lets Tidy drop them afterwards. A savegame is written
 * as BeginSaveOrder, object blocks, SaveOrder, and read as constructor, object blocks, LoadOrder.
 */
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
constexpr uint32_t kTriggerManagerChunkBuffer = 0x40000;
constexpr uint32_t kModeSavegame = 2;
}  // namespace

// Numbering is switched on before the early return, so LoadOrder also works without the step
// chunk. The step has to be known before object blocks are read, because TriggerLoad compares each
// entry with it.
CGdTriggerManager::CGdTriggerManager(CCnkFileInput& container, uint32_t mode) {
  m_numberLoaded = mode == kModeSavegame;
  if (mode != kModeSavegame || !container.FindChunk(kChunkStep, 0, kChunkStepType)) return;
  CBaseMemoryStreamInput* in = container.GetChunk(kChunkStep, 0, kChunkStepType);
  m_currentStep = StreamRead<uint32_t>(*in);
  container.CloseChunk();
}

void CGdTriggerManager::Save(CCnkFileOutput& container, uint32_t mode) const {
  if (mode != kModeSavegame) return;
  CBaseMemoryStreamOutput* out = container.BeginChunk(kChunkStep, 0, kChunkStepType, kTriggerManagerChunkBuffer);
  if (!out) return;
  StreamWrite<uint32_t>(*out, m_currentStep);
  container.EndChunk();
}

// Step 0 gives 6000 / 14400, about 0.417; step 8399 gives 14399 / 14400, and step 8400 wraps to 0.
float CGdTriggerManager::GetDayTime() const {
  const uint32_t inDay = (m_currentStep + 6000u) % kStepsPerDay;
  return static_cast<float>(inDay) * (1.0f / static_cast<float>(kStepsPerDay));
}

// A reason of 300 would be read back as 44. The scheduling methods ask this first, so a refused
// reason leaves neither bucket nor record behind.
bool CGdTriggerManager::AcceptReason(uint32_t reason) const {
  // A reason that does not fit its saved byte would come back as another one.
  if (reason > kMaxReason) {
    BaseAssertMsg(__FILE__, __LINE__, "reason <= kMaxReason",
                  "CGdTriggerManager: reason %u cannot be saved, not scheduled", reason);
    return false;
  }
  return true;
}

// Entries hold a plain pointer to the object, so they have to go before it does. During a run this
// also empties the object's waiting slots in m_runList, so an object destroyed by another's
// Trigger is not called any more.
CGdTriggerBase::~CGdTriggerBase() {
  if (m_scheduler) m_scheduler->RemoveAll(this);
}

CGdTriggerManager::~CGdTriggerManager() {
  for (auto& [key, bucket] : m_buckets) {
    for (const SGdTriggerEntry& e : bucket.entries) {
      if (!e.object) continue;
      e.object->m_scheduler = nullptr;
      e.object->m_scheduled.clear();
    }
  }
}

// The record's place is the array size before the push, so a bucket's first entry gets place 0. An
// object changes schedulers only when the old one holds no live entry of it; its old records are
// then cleared, because their serials index the other manager's m_bucketAlive.
void CGdTriggerManager::Append(uint32_t key, CGdTriggerBase* object, uint32_t reason) {
  if (object->m_scheduler != this) {
    if (object->m_scheduler && !object->m_scheduler->LiveRecords(object).empty()) {
      throw std::logic_error("CGdTriggerManager: an object scheduled with another scheduler");
    }
    object->m_scheduler = this;
    object->m_scheduled.clear();
  }
  SBucket& bucket = BucketAt(key)->second;
  // Records of buckets that are gone are dropped only when the records would
  // grow: most objects reschedule themselves every few steps.
  auto& records = object->m_scheduled;
  // Erasing keeps the capacity: a full vector of 4 records with 3 stale ones takes the new record
  // without allocating. Only when nothing is stale does push_back grow it.
  if (records.size() == records.capacity()) {
    std::erase_if(records, [this](const CGdTriggerBase::SScheduledEntry& r) { return !m_bucketAlive[r.serial]; });
  }
  records.push_back({key, bucket.serial, static_cast<uint32_t>(bucket.entries.size())});
  bucket.entries.push_back({object, reason});
}

CGdTriggerManager::BucketMap::iterator CGdTriggerManager::BucketAt(uint32_t key) {
  auto [it, added] = m_buckets.try_emplace(key);
  // A serial is an index into m_bucketAlive and is not given out again. If the bucket of step 100
  // is erased and later made anew, it gets another serial, so records of the first one stay dead
  // although the key is the same.
  if (added) {
    it->second.serial = static_cast<uint32_t>(m_bucketAlive.size());
    m_bucketAlive.push_back(1);
    if (!m_spareEntries.empty()) {
      it->second.entries = std::move(m_spareEntries.back());
      m_spareEntries.pop_back();
    }
  }
  return it;
}

// Returns copies in the order of the object's records, which need not be bucket order. For each of
// them a bucket exists under its key, which is why callers use the result of find without checking
// it.
std::vector<CGdTriggerBase::SScheduledEntry> CGdTriggerManager::LiveRecords(const CGdTriggerBase* object) const {
  std::vector<CGdTriggerBase::SScheduledEntry> live;
  if (object->m_scheduler != this) return live;
  // A record of another manager's serials never gets here: each object keeps
  // the records of one manager.
  for (const auto& r : object->m_scheduled) {
    if (r.serial < m_bucketAlive.size() && m_bucketAlive[r.serial]) live.push_back(r);
  }
  return live;
}

// The record must be live, since neither bucket nor place is checked. CancelInRun compares the
// object pointer, so it has to come before the pointer is cleared.
CGdTriggerManager::BucketMap::iterator CGdTriggerManager::MarkRemoved(const CGdTriggerBase::SScheduledEntry& r) {
  auto it = m_buckets.find(r.key);
  SGdTriggerEntry& entry = it->second.entries[r.pos];
  if (m_running != ERun::kNone) CancelInRun(entry);
  entry.object = nullptr;
  ++it->second.dead;
  return it;
}

void CGdTriggerManager::CancelInRun(const SGdTriggerEntry& removed) {
  // The first equal entry, also one that has run already (which changes
  // nothing then): the entries behind it are neither skipped nor run twice.
  for (SGdTriggerEntry& e : m_runList) {
    if (e.object == removed.object && e.reason == removed.reason) {
      e.object = nullptr;
      return;
    }
  }
}

// Leaves the objects' records alone; they go stale through the cleared flag. An entry that is
// still wanted needs its record moved or dropped as well, as MoveOverdueTriggers and Reorder do.
void CGdTriggerManager::EraseBucket(BucketMap::iterator it) {
  m_bucketAlive[it->second.serial] = 0;
  std::vector<SGdTriggerEntry>& entries = it->second.entries;
  // Clearing keeps the capacity, so a new bucket starts with an array that has already grown. At
  // most 8 arrays are held, and those with room for fewer than 64 entries are freed with their
  // bucket.
  if (entries.capacity() >= 64 && m_spareEntries.size() < 8) {
    entries.clear();
    m_spareEntries.push_back(std::move(entries));
  }
  m_buckets.erase(it);
}

void CGdTriggerManager::MoveRecord(CGdTriggerBase* object, uint32_t serial, uint32_t pos,
                                   const CGdTriggerBase::SScheduledEntry& to) {
  for (auto& r : object->m_scheduled) {
    if (r.serial == serial && r.pos == pos) {
      r = to;
      return;
    }
  }
}

void CGdTriggerManager::Tidy(BucketMap::iterator it) {
  if (m_running != ERun::kNone && it->first == m_runningKey) return;
  SBucket& bucket = it->second;
  if (bucket.dead == bucket.entries.size()) {
    EraseBucket(it);
    return;
  }
  // Compacted once most of it is removed, so each removal costs a constant
  // share of the compaction; the entries that move tell their objects.
  if (bucket.dead < 16 || bucket.dead * 2 < bucket.entries.size()) return;
  // A bucket of 40 gets here with 20 removed entries, one of 64 does not. The write place never
  // passes the read place, so no unread entry is overwritten. Records of removed entries must be
  // gone by now, or one could name the same place as an entry moved there.
  uint32_t to = 0;
  for (uint32_t from = 0; from < bucket.entries.size(); ++from) {
    const SGdTriggerEntry e = bucket.entries[from];
    if (!e.object) continue;
    if (from != to) MoveRecord(e.object, bucket.serial, from, {it->first, bucket.serial, to});
    bucket.entries[to++] = e;
  }
  bucket.entries.resize(to);
  bucket.dead = 0;
}

// At step 100, a delay of 0 given during the every-step run lands in bucket 100, which runs later
// in the same tick; given during the step's own run, it goes to 101.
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
  // ProcessTick looks up only the current step's bucket, so an entry for an earlier step would sit
  // there until MoveOverdueTriggers moved it.
  if (step <= m_currentStep) return;
  Append(step, object, reason);
}

void CGdTriggerManager::ScheduleEveryStep(CGdTriggerBase* object, uint32_t reason) {
  if (!AcceptReason(reason)) return;
  Append(kGdEveryStep, object, reason);
}

// With the reason at places 2 and 5 of bucket 120 and at place 0 of bucket 130, this takes out
// 120/2 and 130/0, while 120/5 stays.
void CGdTriggerManager::Remove(CGdTriggerBase* object, uint32_t reason) {
  // The first equal entry of each bucket: the one placed first.
  std::map<uint32_t, CGdTriggerBase::SScheduledEntry> firstOfKey;
  for (const auto& r : LiveRecords(object)) {
    if (m_buckets.find(r.key)->second.entries[r.pos].reason != reason) continue;
    auto [it, added] = firstOfKey.insert({r.key, r});
    // Records can be out of bucket order: MoveOverdueTriggers may put the entry of an older record
    // behind that of a newer one.
    if (!added && r.pos < it->second.pos) it->second = r;
  }
  std::vector<BucketMap::iterator> touched;
  for (const auto& entry : firstOfKey) {
    const CGdTriggerBase::SScheduledEntry& r = entry.second;
    touched.push_back(MarkRemoved(r));
    std::erase_if(object->m_scheduled, [&record = r](const CGdTriggerBase::SScheduledEntry& x) {
      return x.serial == record.serial && x.pos == record.pos;
    });
  }
  for (auto it : touched) Tidy(it);
}

void CGdTriggerManager::RemoveEveryStep(CGdTriggerBase* object, uint32_t reason) {
  // Only the every-step bucket may lose an entry here; a timed entry of the
  // same object and reason stays.
  auto every = m_buckets.find(kGdEveryStep);
  if (every == m_buckets.end()) return;
  bool found = false;
  CGdTriggerBase::SScheduledEntry first{};
  for (const auto& r : LiveRecords(object)) {
    if (r.key != kGdEveryStep || every->second.entries[r.pos].reason != reason) continue;
    if (!found || r.pos < first.pos) first = r;
    found = true;
  }
  if (!found) return;
  // The record goes before Tidy runs, which may move another entry of this object into the freed
  // place.
  std::erase_if(object->m_scheduled, [&first](const CGdTriggerBase::SScheduledEntry& x) {
    return x.serial == first.serial && x.pos == first.pos;
  });
  Tidy(MarkRemoved(first));
}

void CGdTriggerManager::RemoveAll(CGdTriggerBase* object) {
  if (object->m_scheduler != this) return;
  std::vector<CGdTriggerBase::SScheduledEntry> records = std::move(object->m_scheduled);
  object->m_scheduled.clear();
  std::erase_if(records, [this](const CGdTriggerBase::SScheduledEntry& r) { return !m_bucketAlive[r.serial]; });
  // All marked first: tidying moves entries, and these records are no
  // longer there to follow them.
  for (const auto& r : records) MarkRemoved(r);
  for (size_t i = 0; i < records.size(); ++i) {
    // Each bucket once: a tidy may have erased it.
    bool seen = false;
    for (size_t j = 0; j < i && !seen; ++j) seen = records[j].serial == records[i].serial;
    if (!seen) Tidy(m_buckets.find(records[i].key));
  }
}

// The entry's object must not be null. Timed entries count as scheduled until the step's whole run
// is over, so an object asking from its own Trigger still finds the timed entry that is being run.
bool CGdTriggerManager::IsScheduled(const SGdTriggerEntry& entry) const {
  for (const auto& r : LiveRecords(entry.object)) {
    if (m_buckets.find(r.key)->second.entries[r.pos].reason == entry.reason) return true;
  }
  return false;
}

std::vector<SGdObjectTrigger> CGdTriggerManager::GetObjectTriggers(const CGdTriggerBase* object) const {
  std::vector<CGdTriggerBase::SScheduledEntry> live = LiveRecords(object);
  std::sort(live.begin(), live.end(), [](const auto& a, const auto& b) {
    return a.key != b.key ? a.key < b.key : a.pos < b.pos;
  });
  std::vector<SGdObjectTrigger> result;
  result.reserve(live.size());
  for (const auto& r : live) result.push_back({r.key, m_buckets.find(r.key)->second.entries[r.pos].reason});
  return result;
}

// Trigger may schedule, remove or destroy objects, and an added entry can reallocate the bucket's
// array. The loop therefore reads m_runList, where removals empty slots but do not shift them.
void CGdTriggerManager::RunBucket(uint32_t key) {
  auto it = m_buckets.find(key);
  if (it == m_buckets.end()) return;
  m_runningKey = key;
  // The run goes over the bucket as it was when the run began: entries
  // added during the run (to the every-step bucket) first run next step, and
  // removals take their entry out of the run as well (CancelInRun). The
  // bucket stays in place meanwhile: nothing tidies the running bucket.
  m_runList = it->second.entries;
  for (size_t i = 0; i < m_runList.size(); ++i) {
    const SGdTriggerEntry e = m_runList[i];
    if (e.object) e.object->Trigger(e.reason);
  }
  m_runList.clear();
}

// Does not advance m_currentStep; that is done through SetCurrentStep. Flagged entities are
// deleted last, when no run is left that their removal could disturb.
void CGdTriggerManager::ProcessTick() {
  m_running = ERun::kEveryStep;
  RunBucket(kGdEveryStep);
  m_running = ERun::kStep;
  RunBucket(m_currentStep);
  m_running = ERun::kNone;
  if (auto it = m_buckets.find(kGdEveryStep); it != m_buckets.end()) Tidy(it);
  // The step's entries are done with; their objects drop the records later.
  if (auto it = m_buckets.find(m_currentStep); it != m_buckets.end()) EraseBucket(it);
  if (CGdIdAdministration* ids = GetGdIdAdministration()) ids->DeleteFlaggedEntities();
}

// With D in bucket 50, A and B in 30 and C in 40, a step of 50 gives D, A, B, C. The every-step
// bucket has the highest key, so it is never below the step and stays.
void CGdTriggerManager::MoveOverdueTriggers(uint32_t step) {
  auto it = m_buckets.begin();
  if (it == m_buckets.end() || it->first >= step) return;
  const auto targetIt = BucketAt(step);
  SBucket& target = targetIt->second;
  for (it = m_buckets.begin(); it != m_buckets.end() && it->first < step;) {
    const SBucket& from = it->second;
    for (uint32_t pos = 0; pos < from.entries.size(); ++pos) {
      const SGdTriggerEntry e = from.entries[pos];
      if (!e.object) continue;
      MoveRecord(e.object, from.serial, pos, {step, target.serial, static_cast<uint32_t>(target.entries.size())});
      target.entries.push_back(e);
    }
    auto next = std::next(it);
    EraseBucket(it);
    it = next;
  }
  if (target.entries.empty()) EraseBucket(targetIt);
}

// The block is a version byte, a 16-bit count and 5 bytes per entry. The every-step key is written
// as -1, and the cast in TriggerLoad turns it back into the same key.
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
  if (!m_numberSaved) return;
  // The places in the order GetObjectTriggers gives the entries.
  std::vector<CGdTriggerBase::SScheduledEntry> live = LiveRecords(object);
  std::sort(live.begin(), live.end(), [](const auto& a, const auto& b) {
    return a.key != b.key ? a.key < b.key : a.pos < b.pos;
  });
  // Both lists are sorted alike, so live[i] belongs to triggers[i]. An entry's index in m_saved is
  // its number, so objects must be read back in the order they were saved.
  for (uint16_t i = 0; i < count; ++i) m_saved.push_back({live[i].key, live[i].pos});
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
    // At a current step of 100, entries for 90 and 100 are dropped, while 101 and the every-step
    // key are kept.
    const bool kept = key == kGdEveryStep || key > m_currentStep;
    if (kept) Append(key, object, reason);
    // Dropped entries take a number too; otherwise the numbers after them would no longer match
    // the order chunk.
    if (m_numberLoaded) m_loaded.push_back({key, {kept ? object : nullptr, reason}});
  }
}

namespace {
constexpr uint16_t kChunkOrderType = 1;
constexpr uint8_t kOrderVersion = 1;
}  // namespace

void CGdTriggerManager::BeginSaveOrder() {
  m_saved.clear();
  m_numberSaved = true;
}

// If X saves place 1 of bucket 100 and then Y saves place 0, they are numbers 0 and 1, and the
// chunk lists 1, 0 under key 100. The places themselves are not stored.
void CGdTriggerManager::SaveOrder(CCnkFileOutput& container) {
  m_numberSaved = false;
  std::vector<std::pair<SSavedEntry, uint32_t>> numbered;
  numbered.reserve(m_saved.size());
  for (uint32_t i = 0; i < m_saved.size(); ++i) numbered.push_back({m_saved[i], i});
  m_saved.clear();
  std::sort(numbered.begin(), numbered.end(), [](const auto& a, const auto& b) {
    return a.first.key != b.first.key ? a.first.key < b.first.key : a.first.pos < b.first.pos;
  });
  CBaseMemoryStreamOutput* out = container.BeginChunk(kChunkOrder, 0, kChunkOrderType, kTriggerManagerChunkBuffer);
  if (!out) throw std::runtime_error("CGdTriggerManager::SaveOrder: no buffer for chunk 1026");
  StreamWrite<uint8_t>(*out, kOrderVersion);
  uint32_t buckets = 0;
  for (size_t i = 0; i < numbered.size(); ++i) buckets += i == 0 || numbered[i].first.key != numbered[i - 1].first.key;
  StreamWrite<uint32_t>(*out, buckets);
  for (size_t begin = 0; begin < numbered.size();) {
    size_t end = begin;
    while (end < numbered.size() && numbered[end].first.key == numbered[begin].first.key) ++end;
    StreamWrite<uint32_t>(*out, numbered[begin].first.key);
    StreamWrite<uint32_t>(*out, static_cast<uint32_t>(end - begin));
    for (size_t i = begin; i < end; ++i) StreamWrite<uint32_t>(*out, numbered[i].second);
    begin = end;
  }
  container.EndChunk();
}

// Call this once the object blocks have been read. Numbering ends and m_loaded is emptied first,
// so that holds for each way out, also without a chunk.
void CGdTriggerManager::LoadOrder(CCnkFileInput& container) {
  m_numberLoaded = false;
  const std::vector<SLoadedEntry> loaded = std::move(m_loaded);
  m_loaded.clear();
  if (!container.FindChunk(kChunkOrder, 0, kChunkOrderType)) return;
  CBaseMemoryStreamInput& in = *container.GetChunk(kChunkOrder, 0, kChunkOrderType);
  struct SStoredBucket {
    uint32_t key;
    std::vector<uint32_t> numbers;
  };
  std::vector<SStoredBucket> stored;
  try {
    const uint8_t version = StreamRead<uint8_t>(in);
    if (version != kOrderVersion) {
      throw std::runtime_error("CGdTriggerManager::LoadOrder: unknown version " + std::to_string(version));
    }
    // Key and count at least per bucket.
    stored.resize(StreamReadCount(in, 8));
    for (SStoredBucket& bucket : stored) {
      bucket.key = StreamRead<uint32_t>(in);
      bucket.numbers.resize(StreamReadCount(in, 4));
      for (uint32_t& n : bucket.numbers) n = StreamRead<uint32_t>(in);
    }
  } catch (...) {
    container.CloseChunk();
    throw;
  }
  container.CloseChunk();
  // Another count of entries, a number that was not read, or one read for
  // another bucket means the chunk belongs to other blocks than these: the
  // load order then stays.
  size_t numbered = 0;
  for (const SStoredBucket& bucket : stored) numbered += bucket.numbers.size();
  if (numbered != loaded.size()) return;
  // The whole chunk is checked before the first Reorder, so a mismatch leaves the buckets
  // untouched. A repeated number passes here; the taken flags in Reorder keep it from placing an
  // entry twice.
  for (const SStoredBucket& bucket : stored) {
    for (uint32_t n : bucket.numbers) {
      if (n >= loaded.size() || loaded[n].key != bucket.key) return;
    }
  }
  for (const SStoredBucket& bucket : stored) {
    auto it = m_buckets.find(bucket.key);
    if (it == m_buckets.end()) continue;
    std::vector<SGdTriggerEntry> order;
    order.reserve(bucket.numbers.size());
    for (uint32_t n : bucket.numbers) {
      if (loaded[n].entry.object) order.push_back(loaded[n].entry);
    }
    Reorder(it, order);
  }
}

// With A, B, C in the bucket and an order of C, A, the result is C, A, B. Pointers in the order
// serve only as lookup keys until a live entry matches, so an object destroyed since loading is
// not touched.
void CGdTriggerManager::Reorder(BucketMap::iterator it, const std::vector<SGdTriggerEntry>& order) {
  SBucket& bucket = it->second;
  // The live places of each (object, reason), first to last; looked up only.
  std::map<std::pair<const CGdTriggerBase*, uint32_t>, std::vector<uint32_t>> places;
  for (uint32_t pos = 0; pos < bucket.entries.size(); ++pos) {
    const SGdTriggerEntry& e = bucket.entries[pos];
    if (e.object) places[{e.object, e.reason}].push_back(pos);
  }
  std::vector<uint8_t> taken(bucket.entries.size(), 0);
  std::vector<SGdTriggerEntry> entries;
  entries.reserve(bucket.entries.size());
  for (const SGdTriggerEntry& e : order) {
    auto found = places.find({e.object, e.reason});
    if (found == places.end()) continue;
    for (uint32_t pos : found->second) {
      if (taken[pos]) continue;
      taken[pos] = 1;
      entries.push_back(e);
      break;
    }
  }
  for (uint32_t pos = 0; pos < bucket.entries.size(); ++pos) {
    if (bucket.entries[pos].object && !taken[pos]) entries.push_back(bucket.entries[pos]);
  }
  // The objects forget their records of this bucket, then enter again.
  const uint32_t key = it->first;
  const uint32_t serial = bucket.serial;
  for (const SGdTriggerEntry& e : entries) {
    std::erase_if(e.object->m_scheduled, [serial](const CGdTriggerBase::SScheduledEntry& r) { return r.serial == serial; });
  }
  // This ends the map node, so neither the iterator nor the bucket reference may be used below.
  // Append makes a new bucket under the copied key, with a new serial.
  EraseBucket(it);
  for (const SGdTriggerEntry& e : entries) Append(key, e.object, e.reason);
}

void GdSaveComponentTriggers(const CGdTriggerBase* object, CBaseStreamOutput& out) {
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) {
    triggers->SaveObjectTriggers(object, out);
  } else {
    // The same layout as for an object without entries, so TriggerLoad reads it as a count of 0.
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
    // Entries read before the failure are already in buckets. This takes them out, along with any
    // the object had before the load.
    triggers->RemoveAll(object);
    throw;
  }
}

uint32_t GdCurrentStep() {
  const CGdTriggerManager* triggers = GetGdTriggerManager();
  return triggers ? triggers->GetCurrentStep() : 0;
}
