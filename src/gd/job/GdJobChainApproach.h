#pragma once
// The frame of the chains that walk a figure within reach of a thing and
// then act on it: the walk to a merchant or a portal, the lever and the loot
// chains. The chain walks (a range follower of 1 to 5 m and a walking job)
// while it listens to the target, and acts at once when the figure stands
// within reach already. A target that is gone cancels the walk.

#include <cstdint>

#include "gd/entity/GdFigureListener.h"
#include "gd/entity/GdObjectListener.h"
#include "gd/job/GdJobChain.h"

class CGdEntity;
class CGdPlayerBase;

class CGdJobChainApproach : public CGdJobChain {
 public:
  static constexpr uint8_t kVersion = 1;

  // Each class's texts; null for a listener part the class never links.
  struct SNames {
    const char* cls;
    const char* startTag;
    const char* saveFigure;
    const char* loadFigure;
    const char* saveObject;
    const char* loadObject;
    const char* wrongVersion;
  };

  // Removes its listener from a target it still listens to.
  ~CGdJobChainApproach() override;

  void Dump(CBaseStreamTextOutput& out) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void Start(CGdJobManager* manager) override;
  // Walks anew from where the figure stands.
  void Resume() override;
  void Interrupt() override;
  void OnJobEnded(uint32_t result) override;

  uint32_t GetTarget() const { return m_target; }

 protected:
  CGdJobChainApproach(uint16_t type, CGdFigure* figure, uint32_t target, const SNames& names);
  // After the chain record, in savegames: u8 version 1 and u32 Target.
  CGdJobChainApproach(uint16_t type, CGdFigure* figure, CBaseStreamInputSeekable& in, uint32_t mode,
                      CGdListenerLoadSaveLoad* load, const SNames& names);
  // The listener links, after the class's own fields.
  void ReadLinks(CGdListenerLoadSaveLoad* load);

  // Within reach: report, switch or loot.
  virtual void Arrive() = 0;
  // A failed or cancelled walk.
  virtual void OnWalkFailed() {}
  // Fields after Target, in the record, the checksum and the dump.
  virtual void WriteExtra(CBaseStreamOutput& /*out*/) const {}
  virtual void DumpExtra(CBaseStreamTextOutput& /*out*/) const {}
  // The flying range follower for fliers (the lever and loot chains).
  virtual bool FliesToTarget() const { return false; }
  // A target figure that dies cancels the walk (the merchant).
  virtual bool CancelsOnTargetDeath() const { return false; }

  CGdEntity* TargetEntity() const;
  const SNames& Names() const { return m_names; }

 private:
  class CFigurePart : public CGdFigureListener {
   public:
    explicit CFigurePart(CGdJobChainApproach& chain) : m_chain(chain) {}
    void OnFigureDestroyed(CGdFigure* /*figure*/) override { m_chain.Cancel(); }
    void OnFigureDied(CGdFigure* /*figure*/, uint32_t /*kind*/) override {
      if (m_chain.CancelsOnTargetDeath()) m_chain.Cancel();
    }

   private:
    CGdJobChainApproach& m_chain;
  };
  class CObjectPart : public CGdObjectListener {
   public:
    explicit CObjectPart(CGdJobChainApproach& chain) : m_chain(chain) {}
    void OnObjectDestroyed(CGdObject* /*object*/) override { m_chain.Cancel(); }

   private:
    CGdJobChainApproach& m_chain;
  };

  void Begin();
  void Listen(bool on);

  const SNames& m_names;
  CFigurePart m_figurePart{*this};
  CObjectPart m_objectPart{*this};
  uint32_t m_target = 0;
};

// The owning player of a figure: the player entity of its owner id.
CGdPlayerBase* GdFigureOwnerPlayer(const CGdFigure* figure);
