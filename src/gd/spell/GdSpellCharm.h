#pragma once
// The take-over spells. The charm (168, 319) gives one enemy figure the
// caster's owner and team for a while; at its end the figure goes back to its
// previous owner and turns on its charmer, or dies when that owner has left
// the game. The grand master charm (452) takes over every qualifying enemy
// figure around its target point and takes them off their previous owner's
// counts. A taken-over figure carries ability 91, which keeps it from a
// second take-over and from the amok.

#include <cstdint>

#include "gd/spell/GdSpellBase.h"
#include "gd/spell/GdSpellFactory.h"

class CGdFigure;

class CGdSpellCharm : public CGdSpellBase {
 public:
  static constexpr uint32_t kSpellCharm = 168;
  static constexpr uint32_t kSpellCharmLater = 319;
  static constexpr uint32_t kTrigger = 68;
  static constexpr uint8_t kVersion = 1;

  CGdSpellCharm(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId);
  // After the spell record, in savegames: u8 version 1, u32 PrevOwner, u8
  // PrevTeam.
  CGdSpellCharm(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load, uint32_t spellId);

  int Trigger(uint32_t reason) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void ComputeChecksum(CBaseStreamOutput& out) override;
  void DumpDesync(CBaseStreamTextOutput& out) override;
  // Restores the figure once, when the spell was registered (a charm that
  // fails inside its constructor restores nothing).
  void End() override;

  // The player that owned the figure before the charm; the death counts go
  // to it.
  uint32_t GetPrevOwner() const { return m_prevOwner; }

 protected:
  // A shell of the spell id that records the player it took a figure from.
  CGdSpellCharm(uint32_t spellId, uint32_t prevOwner) : CGdSpellBase(spellId), m_prevOwner(prevOwner) {}
  CGdSpellCharm(const char* className, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load,
                uint32_t spellId);
  CGdSpellCharm(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId, bool);
  // The take-over tests shared by both charms after their own: resistance,
  // then level and abilities; true when the figure may be taken.
  bool PassesTests(CGdFigure& figure);
  // Ability 91, the effects, the trigger, the owner change and idling.
  void TakeOver(CGdFigure& figure);
  // The figure back to its previous owner (or its death when that owner is
  // gone); true when it changed sides.
  bool Restore(CGdFigure& figure, bool casterMustLive);
  virtual void RestoreTarget();

  uint32_t m_prevOwner = 0;
  uint8_t m_prevTeam = 0;
  // Whether a take-over succeeded: without one the previous owner is unknown
  // and nothing is restored.
  bool m_tookOver = false;

  const char* m_className = "CGdSpellCharm";
};

class CGdSpellGrandMasterCharm : public CGdSpellCharm {
 public:
  static constexpr uint32_t kSpellId = 452;
  static constexpr float kRadius = 20.0f;

  CGdSpellGrandMasterCharm(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId);
  CGdSpellGrandMasterCharm(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load,
                           uint32_t spellId);

 protected:
  void RestoreTarget() override;
};

void GdRegisterCharmSpells(CGdSpellFactory::Table& table);
