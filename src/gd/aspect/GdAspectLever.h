#pragma once
// A switch on a map object (aspect type 3): a lever type, an enabled flag
// and a switch state. A gate (type 2) is open at state 0 and blocks paths
// otherwise: switching it takes its object's shape out of the path grid or
// puts it back. Kept in map files and savegames.

#include <cstdint>

#include "gd/aspect/GdAspect.h"

class CGdAspectLever : public CGdAspect {
 public:
  static constexpr uint8_t kVersion = 1;
  static constexpr uint32_t kTypeSwitch = 1;
  static constexpr uint32_t kTypeGate = 2;

  // Enabled, state 0; nobody is told.
  CGdAspectLever(CGdEntity* object, uint32_t leverType);
  // Both modes: u8 version 1, u8 type, u32 enabled, u32 state, stored as
  // they are; another version throws std::runtime_error.
  CGdAspectLever(CGdEntity* object, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);

  int Trigger(uint32_t /*reason*/) override { return 1; }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  void Dump(CBaseStreamTextOutput& out) override;

  uint32_t GetLeverType() const { return m_type; }
  uint32_t IsEnabled() const { return m_enabled; }
  uint32_t GetSwitchState() const { return m_state; }
  // Each tells the object's listeners.
  void Enable();
  void Disable();
  // A new state acts on a gate's object and tells its listeners; the same
  // state does nothing.
  void SetSwitchState(uint32_t state);
  void Toggle() { SetSwitchState(m_state == 0 ? 1 : 0); }

 private:
  uint32_t m_type;
  uint32_t m_enabled = 1;
  uint32_t m_state = 0;
};
