#pragma once
// Marks a building or figure as a member of a player kit: the kit's name
// (compared exactly). A player receiving the kit takes over its living
// members. A stored label without behaviour, kept in maps and savegames.

#include <cstdint>
#include <string>

#include "gd/aspect/GdAspect.h"

class CGdAspectPlayerKit : public CGdAspect {
 public:
  static constexpr uint8_t kRecordVersion = 1;

  CGdAspectPlayerKit(CGdEntity* owner, const std::string& name);
  // The record after the aspect type: version 1 and the name, in both modes.
  // Another version throws std::runtime_error: its body is unknown, and
  // reading on would misread the rest of the entity.
  CGdAspectPlayerKit(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);

  int Trigger(uint32_t /*reason*/) override { return 1; }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  void Dump(CBaseStreamTextOutput& out) override;

  std::string GetName() const { return m_name; }
  void SetName(const std::string& name) { m_name = name; }

 private:
  std::string m_name;
};
