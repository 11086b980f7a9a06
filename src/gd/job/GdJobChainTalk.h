#pragma once
// Conversations as job chains. A talk chain (type 9) walks a figure to its
// partner (a figure or an object), turns it to the partner, holds it in a
// talk job (type 13) until the dialog is ended from outside, reports the
// dialog to the owner and the partner's dialog aspect, and makes a partner
// figure answer with a talk chain of its own that reports nothing. A script
// talk chain (type 12) holds a figure in a talk job without a partner.

#include <cstdint>

#include "gd/entity/GdFigureListener.h"
#include "gd/entity/GdObjectListener.h"
#include "gd/job/GdJob.h"
#include "gd/job/GdJobChain.h"

class CGdPlayerBase;

class CGdJobChainTalk : public CGdJobChain {
 public:
  static constexpr uint8_t kVersion = 1;
  // The giant that is talked to from afar.
  static constexpr uint32_t kFarTalkUnit = 1692;

  // (walk 1, signal 1) for the talk command, (0, 1) for a script's dialog
  // begin, (0, 0) for an answering partner.
  CGdJobChainTalk(CGdFigure* figure, uint32_t partner, uint32_t walkToTarget, uint32_t signalEvent);
  // After the chain record: u8 version 1, u32 Target, WalkToTarget,
  // SignalEvent and the two listener links; another version throws.
  CGdJobChainTalk(CGdFigure* figure, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);
  ~CGdJobChainTalk() override;

  void Dump(CBaseStreamTextOutput& out) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  bool IsCancelable() const override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void Start(CGdJobManager* manager) override;
  // An interrupted conversation is over: it finishes with 1.
  void Resume() override;
  void Interrupt() override;
  void OnJobEnded(uint32_t result) override;

  uint32_t GetPartner() const { return m_target; }
  uint32_t GetSignalEvent() const { return m_signalEvent; }

 private:
  class CFigurePart : public CGdFigureListener {
   public:
    explicit CFigurePart(CGdJobChainTalk& chain) : m_chain(chain) {}
    void OnFigureDied(CGdFigure* /*figure*/, uint32_t /*kind*/) override { m_chain.OnPartnerGone(); }
    void OnFigureDestroyed(CGdFigure* /*figure*/) override { m_chain.OnPartnerGone(); }

   private:
    CGdJobChainTalk& m_chain;
  };
  class CObjectPart : public CGdObjectListener {
   public:
    explicit CObjectPart(CGdJobChainTalk& chain) : m_chain(chain) {}
    void OnObjectDestroyed(CGdObject* /*object*/) override { m_chain.OnPartnerGone(); }

   private:
    CGdJobChainTalk& m_chain;
  };

  void Begin();
  void StartTalking();
  void AnswerTalk();
  void DialogNotify(bool started);
  void OnPartnerGone();
  void AddPartnerListener();
  void RemovePartnerListener();
  void WriteFields(CBaseStreamOutput& out) const;
  static CGdPlayerBase* GdFigureOwnerOf(const CGdFigure* figure);

  CFigurePart m_figurePart{*this};
  CObjectPart m_objectPart{*this};
  uint32_t m_target = 0;
  uint32_t m_walkToTarget = 0;
  uint32_t m_signalEvent = 0;
};

// Holds a figure in conversation, its combat off, until ended from outside.
class CGdJobTalk : public CGdJob {
 public:
  static constexpr uint8_t kVersion = 2;

  CGdJobTalk(CGdJobChain* chain, uint32_t partner, uint32_t hideWeapon);
  // After the job record: u8 version 2 (1: without HideWeapon, which becomes
  // 1), u32 Target, u32 HideWeapon; another version throws.
  CGdJobTalk(CGdJobChain* chain, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);
  // Gives the combat back.
  ~CGdJobTalk() override;

  // None is scheduled; one would end the talk done.
  int Trigger(uint32_t reason) override;
  void RequestEnd() override;
  void Cancel() override;
  void Dump(CBaseStreamTextOutput& out) override;
  bool IsInterruptible() const override { return true; }
  bool IsCancelable() const override { return false; }
  void WriteCrc(CBaseStreamOutput& out) override;
  uint32_t GetStartStep() const override { return 0; }
  uint32_t GetEndStep() const override { return 0; }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;

  uint32_t GetPartner() const { return m_target; }
  uint32_t GetHideWeapon() const { return m_hideWeapon; }

 private:
  void SwitchCombat(bool on);

  uint32_t m_target = 0;
  uint32_t m_hideWeapon = 1;
};

class CGdJobChainScriptTalk : public CGdJobChain {
 public:
  static constexpr uint8_t kVersion = 2;

  CGdJobChainScriptTalk(CGdFigure* figure, uint32_t hideWeapon);
  // After the chain record: u8 version 2 and u32 HideWeapon (1: nothing,
  // HideWeapon 1); another version throws.
  CGdJobChainScriptTalk(CGdFigure* figure, CBaseStreamInputSeekable& in, uint32_t mode,
                        CGdListenerLoadSaveLoad* load);

  bool IsCancelable() const override { return false; }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void Start(CGdJobManager* manager) override;
  // Talks on in a running game, else finishes with 3.
  void Resume() override;
  void Interrupt() override;
  void OnJobEnded(uint32_t result) override;

  uint32_t GetHideWeapon() const { return m_hideWeapon; }

 private:
  uint32_t m_hideWeapon = 1;
};
