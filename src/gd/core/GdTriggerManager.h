#pragma once
// The step counter and scheduler of a running game. Objects ask to be called
// back after a delay, at a step or every step; each step runs the every-step
// entries first, then those due at the step, each group in the order added.
//
// Every entity's end takes out all of its entries, so each object keeps where
// its entries lie: that removal costs in proportion to the object's own
// entries, not to all entries. Removed entries are marked and skipped, and a
// bucket is compacted once most of it is removed; running a bucket walks its
// entries in one array. An object belongs to one scheduler at a time, and
// leaves it when it is destroyed.

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "gd/core/GdTriggerBase.h"

class CBaseStreamInput;
class CBaseStreamOutput;
class CCnkFileInput;
class CCnkFileOutput;

struct SGdTriggerEntry {
  CGdTriggerBase* object = nullptr;  // not owned
  uint32_t reason = 0;

  bool operator==(const SGdTriggerEntry&) const = default;
};

struct SGdObjectTrigger {
  uint32_t step;  // bucket key; kGdEveryStep for the every-step bucket
  uint32_t reason;

  bool operator==(const SGdObjectTrigger&) const = default;
};

inline constexpr uint32_t kGdEveryStep = 0xFFFFFFFFu;

class CGdTriggerManager {
 public:
  // Reasons are stored in one byte with the owner's pending triggers.
  static constexpr uint32_t kMaxReason = 255;
  static constexpr uint16_t kChunkStep = 1023;
  static constexpr uint32_t kStepsPerDay = 14400;

  CGdTriggerManager() = default;
  // A loaded game: in savegame mode (2) the current step comes from chunk
  // 1023 when the container has it; otherwise the step is 0.
  CGdTriggerManager(CCnkFileInput& container, uint32_t mode);
  CGdTriggerManager(const CGdTriggerManager&) = delete;
  CGdTriggerManager& operator=(const CGdTriggerManager&) = delete;
  // Objects that still have entries are let go.
  ~CGdTriggerManager();

  uint32_t GetCurrentStep() const { return m_currentStep; }
  void SetCurrentStep(uint32_t step) { m_currentStep = step; }
  // Fraction of the day in [0, 1); step 0 is 6000 steps into a day.
  float GetDayTime() const;

  void Schedule(CGdTriggerBase* object, uint32_t delay, uint32_t reason);
  // Nothing when the step is not after the current one.
  void ScheduleAt(CGdTriggerBase* object, uint32_t step, uint32_t reason);
  void ScheduleEveryStep(CGdTriggerBase* object, uint32_t reason);

  // Takes out the first equal entry of every bucket.
  void Remove(CGdTriggerBase* object, uint32_t reason);
  // Takes out the first equal entry of the every-step bucket only.
  void RemoveEveryStep(CGdTriggerBase* object, uint32_t reason);
  void RemoveAll(CGdTriggerBase* object);

  bool IsScheduled(const SGdTriggerEntry& entry) const;
  // Buckets in key order, entries in bucket order.
  std::vector<SGdObjectTrigger> GetObjectTriggers(const CGdTriggerBase* object) const;

  void ProcessTick();
  // Moves every bucket below `step` to the end of the bucket of `step`.
  void MoveOverdueTriggers(uint32_t step);

  // The owner's pending triggers, stored inside the owner's own record.
  void SaveObjectTriggers(const CGdTriggerBase* object, CBaseStreamOutput& out) const;
  // Entries due at or before the current step are dropped.
  void TriggerLoad(CGdTriggerBase* object, CBaseStreamInput& in);

  // Chunk 1023 with the current step, in savegame mode only.
  void Save(CCnkFileOutput& container, uint32_t mode) const;

  // Buckets that hold entries.
  size_t GetBucketCount() const { return m_buckets.size(); }

  // The per-object blocks keep each object's entries but not how the entries
  // of different objects interleave in a bucket, and that order is the order
  // in which they run. A savegame keeps it in an extra chunk: the blocks are
  // numbered in the order they are written (and so read), and the chunk lists
  // each bucket's entries by those numbers.
  static constexpr uint16_t kChunkOrder = 1026;
  // Numbers the entries that SaveObjectTriggers writes from now on.
  void BeginSaveOrder();
  // Writes the chunk of the entries numbered since BeginSaveOrder and stops numbering.
  void SaveOrder(CCnkFileOutput& container);
  // Restores the stored order of the entries that TriggerLoad read since the
  // savegame constructor; entries it does not list follow them in their
  // bucket. A chunk that does not fit what was read changes nothing;
  // malformed bytes throw std::runtime_error. Without the chunk (older
  // savegames) the load order stays.
  void LoadOrder(CCnkFileInput& container);

 private:
  enum class ERun { kNone, kEveryStep, kStep };

  struct SBucket {
    std::vector<SGdTriggerEntry> entries;  // a removed entry has no object
    uint32_t dead = 0;
    uint32_t serial = 0;
  };
  using BucketMap = std::map<uint32_t, SBucket>;

  bool AcceptReason(uint32_t reason) const;
  void Append(uint32_t key, CGdTriggerBase* object, uint32_t reason);
  // The bucket of a key, made when missing.
  BucketMap::iterator BucketAt(uint32_t key);
  // The object's records of entries that still exist.
  std::vector<CGdTriggerBase::SScheduledEntry> LiveRecords(const CGdTriggerBase* object) const;
  // Marks the entry of a record removed (the caller drops the record) and
  // returns its bucket, to be tidied once all marking is done.
  BucketMap::iterator MarkRemoved(const CGdTriggerBase::SScheduledEntry& record);
  // Drops an emptied bucket, or the removed entries of a mostly removed one;
  // never the bucket that runs.
  void Tidy(BucketMap::iterator bucket);
  // Forgets a bucket whose entries are gone or elsewhere.
  void EraseBucket(BucketMap::iterator bucket);
  // Points the object's record of (serial, pos) at its new place.
  static void MoveRecord(CGdTriggerBase* object, uint32_t serial, uint32_t pos,
                         const CGdTriggerBase::SScheduledEntry& to);
  void RunBucket(uint32_t key);
  void CancelInRun(const SGdTriggerEntry& removed);

  // Entries numbered while a savegame is written or read: bucket key and
  // place when written; key, object and reason when read (no object when the
  // entry was dropped as overdue).
  struct SSavedEntry {
    uint32_t key;
    uint32_t pos;
  };
  struct SLoadedEntry {
    uint32_t key;
    SGdTriggerEntry entry;
  };
  // Puts the bucket's live entries in the given order, the others behind.
  void Reorder(BucketMap::iterator bucket, const std::vector<SGdTriggerEntry>& order);

  BucketMap m_buckets;
  mutable std::vector<SSavedEntry> m_saved;
  mutable bool m_numberSaved = false;
  std::vector<SLoadedEntry> m_loaded;
  bool m_numberLoaded = false;
  // Entry arrays of buckets that are gone, kept for new buckets: a busy step
  // fills thousands of entries, and growing them anew every step costs.
  std::vector<std::vector<SGdTriggerEntry>> m_spareEntries;
  // By bucket serial: whether the bucket still exists.
  std::vector<uint8_t> m_bucketAlive;
  uint32_t m_currentStep = 0;
  ERun m_running = ERun::kNone;
  uint32_t m_runningKey = 0;
  // The entries of the running bucket as they were when its run began. Any
  // removal during the run also takes the first equal entry (object and
  // reason) out of it, whatever bucket the removed entry sat in: a pending
  // one then no longer runs.
  std::vector<SGdTriggerEntry> m_runList;
};

// The running game's step for log lines; 0 outside a game.
uint32_t GdCurrentStep();

// The pending-trigger block inside a component's saved record, through the
// current game's scheduler. Without a scheduler an empty block is written,
// and reading one throws std::runtime_error naming `who`; a block that fails
// half-way leaves none of the object's triggers behind.
void GdSaveComponentTriggers(const CGdTriggerBase* object, CBaseStreamOutput& out);
void GdLoadComponentTriggers(CGdTriggerBase* object, CBaseStreamInput& in, const char* who);
