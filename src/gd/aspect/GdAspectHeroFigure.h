#pragma once
// Marks a figure as one of its player's heroes (aspect type 21) and holds the
// hero's slot in the player's role-playing data.

#include <cstdint>

#include "gd/aspect/GdAspect.h"

class CGdAspectHeroFigure : public CGdAspect {
 public:
  static constexpr uint8_t kVersion = 1;

  CGdAspectHeroFigure(CGdEntity* owner, uint16_t heroPosition)
      : CGdAspect(owner, kGdAspectTypeHeroFigure), m_heroPosition(heroPosition) {}
  // Savegames: u8 version 1, then the u16 hero position.
  CGdAspectHeroFigure(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);

  int Trigger(uint32_t /*reason*/) override { return 1; }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  void Dump(CBaseStreamTextOutput& out) override;

  uint16_t GetHeroPosition() const { return m_heroPosition; }

 private:
  uint16_t m_heroPosition = 0;
};
