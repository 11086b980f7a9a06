#pragma once
// One elementary activity of a figure inside a job chain: stand idle, walk a
// leg, strike, cast, die, rot. A job schedules its own callbacks and, when it
// is over, reports to its chain (EndJob), which deletes it at once: after
// EndJob a job touches nothing of itself. Jobs exist in savegames only, inside
// their chain's record.

#include <cstdint>

#include "gd/core/GdTriggerBase.h"

class CBaseStreamInputSeekable;
class CBaseStreamOutput;
class CBaseStreamTextOutput;
class CGdFigure;
class CGdJobChain;
class CGdListenerLoadSaveLoad;
class CGdListenerLoadSaveSave;

enum EGdJobType : uint32_t {
  kGdJobIdle = 1,
  kGdJobGoto = 2,
  kGdJobCollectResource = 3,
  kGdJobBuild = 4,
  kGdJobHitTargetMelee = 5,
  kGdJobHitTargetRanged1 = 6,
  kGdJobHitTargetRanged2 = 7,
  kGdJobCast = 8,
  kGdJobCastResolve = 9,
  kGdJobDie = 10,
  kGdJobCorpseRot = 11,
  kGdJobRod = 12,
  kGdJobTalk = 13,
  kGdJobWarCry = 14,
  kGdJobCriticalHit = 15,
  kGdJobFreeze = 16,
  kGdJobPauseWork = 17,
  kGdJobEvisceration = 23,
  kGdJobHitTargetMeleeSpecial = 28,  // the melee hit job's special blow
  kGdJobSpecialAbilityCast = 29,
  kGdJobInstantCast = 30,
  kGdJobBuildDemonic = 31,
};
inline constexpr uint32_t kGdJobTypeCount = 32;

// Results a job passes to its chain and a chain to the job manager.
enum EGdJobResult : uint32_t {
  kGdJobResultDone = 1,
  kGdJobResultEndedEarly = 2,
  kGdJobResultFailed = 3,  // also: a chain that cannot begin
  kGdJobResultStuck = 4,
  kGdJobResultUnreachable = 5,
};

class CGdJob : public CGdTriggerBase {
 public:
  static constexpr uint8_t kVersion = 1;

  // With `stop` the figure stops at once (its walk speed becomes 0, the old
  // one kept as the last step's); only the walking job passes false.
  CGdJob(CGdJobChain* chain, uint32_t type, bool stop);
  // A job read back from its record after the type: in savegames the u8
  // version 1 (else std::runtime_error) and the pending triggers, which are
  // scheduled again. The constructor's side effects are not repeated.
  CGdJob(CGdJobChain* chain, uint32_t type, CBaseStreamInputSeekable& in, uint32_t mode,
         CGdListenerLoadSaveLoad* load);
  // Forgets every pending trigger, so a deleted job is never called back.
  ~CGdJob() override;

  // End soon (the current action may finish first) / end now; both end the
  // job with EndJob (2), at once or at the next trigger.
  virtual void RequestEnd() = 0;
  virtual void Cancel() = 0;
  virtual void Dump(CBaseStreamTextOutput& out);
  virtual bool IsInterruptible() const = 0;
  virtual bool IsCancelable() const = 0;
  // The type as 32 bits.
  virtual void WriteCrc(CBaseStreamOutput& out);
  // First and last step of a timed job, 0 for jobs without a time span.
  virtual uint32_t GetStartStep() const = 0;
  virtual uint32_t GetEndStep() const = 0;
  // u8 type; in savegames the u8 version and the pending triggers. Classes
  // append their own block.
  virtual void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save);
  // The walk mode of the walking job, which decides whether the figure may
  // be interrupted; other jobs have none (0).
  virtual uint32_t GetWalkMode() const { return 0; }

  uint32_t GetType() const { return m_type; }
  CGdJobChain* GetChain() const { return m_chain; }
  bool IsIdle() const { return m_type == kGdJobIdle; }
  bool IsGoto() const { return m_type == kGdJobGoto; }
  // The figure whose job this is.
  CGdFigure* GetFigure() const;

 protected:
  // Reports the end to the chain, which deletes the job before this returns.
  void EndJob(uint32_t result);
  // The CRC-32 of the class's checksum values, for its dump's "Crc: " line.
  uint32_t ComputeCrc();

 private:
  CGdJobChain* m_chain;
  uint32_t m_type;
};
