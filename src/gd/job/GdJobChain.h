#pragma once
// One order of a figure carried out as a sequence of jobs: walk there, hit,
// walk on. The chain owns its current job and, while the figure moves, its
// path follower; the figure's job manager starts, ends, interrupts and
// resumes it through the flags below. A chain reports its end to the manager
// with Finish, which may delete it at once: after Finish (and after deleting
// its figure) a chain touches nothing of itself.

#include <cstdint>
#include <memory>

#include "gd/job/GdJob.h"
#include "gd/job/GdPathFollower.h"

class CBaseStreamInputSeekable;
class CBaseStreamOutput;
class CBaseStreamTextOutput;
class CGdFigure;
class CGdJobManager;
class CGdListenerLoadSaveLoad;
class CGdListenerLoadSaveSave;
class CGdTarget;

enum EGdJobChainType : uint16_t {
  kGdJobChainIdle = 1,
  kGdJobChainGoto = 2,
  kGdJobChainBuildHouse = 3,
  kGdJobChainCollectResource = 4,
  kGdJobChainAttackMelee = 5,
  kGdJobChainAttackRanged = 6,
  kGdJobChainCastSpell = 7,
  kGdJobChainDie = 8,
  kGdJobChainTalk = 9,
  kGdJobChainLoot = 10,
  kGdJobChainSwitchLever = 11,
  kGdJobChainScriptTalk = 12,
  kGdJobChainCriticalHit = 13,
  kGdJobChainFreeze = 14,
  kGdJobChainWalkToPortal = 15,
  kGdJobChainWalkToMerchant = 16,
  kGdJobChainRod = 17,
};
inline constexpr uint32_t kGdJobChainTypeCount = 18;

class CGdJobChain {
 public:
  static constexpr uint8_t kVersion = 1;
  static constexpr uint16_t kFlagStarted = 1;
  static constexpr uint16_t kFlagInterrupted = 2;

  CGdJobChain(uint16_t type, CGdFigure* figure);
  // A chain read back for its figure after the type byte: in savegames the
  // u8 version 1 (else std::runtime_error), flags, cancel flag, interrupt
  // step, the job (at most one) and the path follower. The manager is the
  // figure's.
  CGdJobChain(uint16_t type, CGdFigure* figure, CBaseStreamInputSeekable& in, uint32_t mode,
              CGdListenerLoadSaveLoad* load);
  virtual ~CGdJobChain() = 0;
  CGdJobChain(const CGdJobChain&) = delete;
  CGdJobChain& operator=(const CGdJobChain&) = delete;

  virtual void Dump(CBaseStreamTextOutput& out);
  virtual void WriteCrc(CBaseStreamOutput& out);
  // Whether another chain may be pushed in front or an order replace it.
  virtual bool IsInterruptible() const { return true; }
  // Whether direct control and spell effects may replace it.
  virtual bool IsCancelable() const { return true; }
  // The chain record (savegames only): u8 type, u8 version, flags, cancel
  // flag, interrupt step, the job and the follower; classes append theirs.
  virtual void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save);
  // Sets Started and remembers the manager; classes begin their work after.
  virtual void Start(CGdJobManager* manager);
  virtual void Abort() {}
  // Mark the chain cancelled and pass the request on to the job (1); without
  // a job the chain ends at once through OnJobEnded (2) (0).
  virtual int RequestEnd();
  virtual int Cancel();
  // Sets Interrupted and remembers the step.
  virtual void Interrupt();
  // The current job ended with the result.
  virtual void OnJobEnded(uint32_t result) = 0;
  // Clears Interrupted and the cancel flag; a job kept through the
  // interruption is told to the figure's listeners as its current job again.
  virtual void Resume();
  // Hands the chain back to the manager, which may delete it.
  virtual void Finish(uint32_t result);

  uint16_t GetType() const { return m_type; }
  uint16_t GetFlags() const { return m_flags; }
  bool HasFlag(uint16_t mask) const { return (m_flags & mask) != 0; }
  uint32_t IsCancelled() const { return m_cancel; }
  void SetCancelled(uint32_t value) { m_cancel = value; }
  uint32_t GetInterruptStep() const { return m_interruptStep; }
  CGdJob* GetCurrentJob() const { return m_job.get(); }
  IGdPathFollower* GetPathFollower() const { return m_follower.get(); }
  CGdFigure* GetOwner() const { return m_owner; }
  CGdJobManager* GetJobManager() const { return m_manager; }

  // Makes the job current and tells the figure's listeners.
  void SetCurrentJob(std::unique_ptr<CGdJob> job);
  void DeleteCurrentJob() { m_job.reset(); }
  void DeletePathFollower() { m_follower.reset(); }
  // A follower of the kind for the figure, toward a copy of the target (the
  // range kinds also take the range); false, and none, when the follower
  // was finished on creation or no class is plugged in for the kind. The
  // chain must hold no follower before.
  bool CreatePathFollower(const CGdTarget& target, const SGdRange& range, uint8_t kind);

 protected:
  // The CRC-32 of the class's checksum values, for its dump's "Crc: " line.
  uint32_t ComputeCrc();

 private:
  uint16_t m_type;
  uint16_t m_flags = 0;
  uint32_t m_cancel = 0;
  uint32_t m_interruptStep = 0;
  std::unique_ptr<CGdJob> m_job;
  CGdJobManager* m_manager = nullptr;
  CGdFigure* m_owner;
  std::unique_ptr<IGdPathFollower> m_follower;
};
