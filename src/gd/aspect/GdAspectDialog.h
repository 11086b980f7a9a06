#pragma once
// Marks an entity that can be talked to (aspect type 2): a dialog type, an
// enabled flag and the figures in the conversation. Savegames only.

#include <cstdint>
#include <vector>

#include "gd/aspect/GdAspect.h"
#include "gd/world/GdPathGrid.h"

class CGdAspectDialog : public CGdAspect, public IGdDialogState {
 public:
  static constexpr uint8_t kVersion = 1;

  // Enabled, without participants; the owner's positioned listeners are told.
  CGdAspectDialog(CGdEntity* owner, uint32_t dialogType);
  // Savegames: u8 version 1, u8 type, u32 enabled, u16 count and the ids;
  // nobody is told. Another version, or more ids than the bytes left hold,
  // throws std::runtime_error.
  CGdAspectDialog(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);

  int Trigger(uint32_t /*reason*/) override { return 1; }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  void Dump(CBaseStreamTextOutput& out) override;

  uint32_t GetType() const { return m_type; }
  uint32_t IsEnabled() const override { return m_enabled; }
  // Each tells the owner's positioned listeners.
  void Enable();
  void Disable();
  void SetType(uint32_t dialogType);
  const std::vector<uint32_t>& GetParticipants() const { return m_participants; }
  void AddParticipant(uint32_t figure) { m_participants.push_back(figure); }
  // The first occurrence.
  void RemoveParticipant(uint32_t figure);
  // Every living participant, then a living owner figure, gets a new idle
  // chain as its next one.
  void EndDialog();

 private:
  void Tell();

  uint32_t m_type;
  uint32_t m_enabled = 1;
  std::vector<uint32_t> m_participants;
};
