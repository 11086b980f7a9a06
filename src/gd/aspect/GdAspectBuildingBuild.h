#pragma once
// The construction work still to be done on a building (aspect type 17).
// Builders' work lowers it; at 0 the building's construction is finished,
// which deletes the aspect. Savegames only.

#include <cstdint>

#include "gd/aspect/GdAspect.h"

class CGdAspectBuildingBuild : public CGdAspect {
 public:
  static constexpr uint8_t kVersion = 1;

  CGdAspectBuildingBuild(CGdEntity* building, uint32_t total);
  // Savegames: u8 version 1, Remaining, Total; another version throws
  // std::runtime_error.
  CGdAspectBuildingBuild(CGdEntity* building, CBaseStreamInputSeekable& in, uint32_t mode,
                         CGdListenerLoadSaveLoad* load);

  int Trigger(uint32_t /*reason*/) override { return 1; }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  void Dump(CBaseStreamTextOutput& out) override;

  uint32_t GetRemaining() const { return m_remaining; }
  uint32_t GetTotal() const { return m_total; }
  // (Total - Remaining) x 100 / Total, 100 for a total of 0.
  uint32_t GetProgressPercent() const;
  // Lowers Remaining (not below 0); at 0 the building is finished, and this
  // aspect is gone when DoWork returns.
  void DoWork(uint32_t amount);

 private:
  uint32_t m_remaining;
  uint32_t m_total;
};
