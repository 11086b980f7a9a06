#pragma once
// What a figure does without an order: it stands, and once a second looks
// whether it should walk back to its base point (where it stood when a
// fight drew it away). A walk home that fails ends the chain, and the job
// manager starts a fresh one.

#include <cstdint>

#include "gd/core/GdPoint2.h"
#include "gd/job/GdJob.h"
#include "gd/job/GdJobChain.h"

class CGdJobChainIdle : public CGdJobChain {
 public:
  static constexpr uint8_t kVersion = 1;
  // A figure farther than this from its base point walks home.
  static constexpr float kHomeDistance = 3.0f;

  explicit CGdJobChainIdle(CGdFigure* figure) : CGdJobChain(kGdJobChainIdle, figure) {}
  // After the chain record: a u8 version, not looked at.
  CGdJobChainIdle(CGdFigure* figure, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);

  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void Start(CGdJobManager* manager) override;
  void Interrupt() override;
  void Resume() override;
  void OnJobEnded(uint32_t result) override;
  // Party follow, base point, then an idle job or the walk home.
  void NextJob();

 private:
  void Idle();
  // The walk home towards the point; false when no follower could be made.
  bool WalkHome(const CGdFigure& figure, const SGdPoint2& basePoint);
};

// Waits ten steps, then ends with 1.
class CGdJobIdle : public CGdJob {
 public:
  static constexpr uint8_t kVersion = 1;
  static constexpr uint32_t kTriggerEnd = 1;
  static constexpr uint32_t kSteps = 10;

  explicit CGdJobIdle(CGdJobChain* chain);
  CGdJobIdle(CGdJobChain* chain, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);
  ~CGdJobIdle() override;

  int Trigger(uint32_t reason) override;
  void RequestEnd() override { EndJob(kGdJobResultEndedEarly); }
  void Cancel() override { EndJob(kGdJobResultEndedEarly); }
  void Dump(CBaseStreamTextOutput& out) override;
  bool IsInterruptible() const override { return true; }
  bool IsCancelable() const override { return true; }
  uint32_t GetStartStep() const override { return 0; }
  uint32_t GetEndStep() const override { return 0; }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
};
