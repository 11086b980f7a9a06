#pragma once
// A map object's gate to another map or to a named point of this one (aspect
// type 22). The map-change command reads where it leads; scripts switch it
// off and on in a nested way: every disable counts up, every enable down,
// and only at 0 does the portal work.

#include <cstdint>
#include <string>

#include "gd/aspect/GdAspect.h"

class CGdAspectPortal : public CGdAspect {
 public:
  static constexpr uint8_t kVersion = 2;

  explicit CGdAspectPortal(CGdEntity* object);
  // Both modes: u8 version 2 (1: an enabled flag in place of the counter),
  // u32 DisableCounter, then TargetMap, TargetPoint and UIString; another
  // version throws std::runtime_error.
  CGdAspectPortal(CGdEntity* object, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);

  int Trigger(uint32_t /*reason*/) override { return 1; }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  void Dump(CBaseStreamTextOutput& out) override;

  // The first disable tells the object's listeners.
  void Disable();
  // The last enable tells them; an enable of a working portal does nothing.
  void Enable();
  bool IsEnabled() const { return m_disableCounter == 0; }
  uint32_t GetDisableCounter() const { return m_disableCounter; }

  std::string GetTargetMap() const { return m_targetMap; }
  std::string GetTargetPoint() const { return m_targetPoint; }
  std::string GetUIString() const { return m_uiString; }
  bool HasNoTargetMap() const { return m_targetMap.empty(); }
  void SetTargetMap(const std::string& text) { m_targetMap = text; }
  void SetTargetPoint(const std::string& text) { m_targetPoint = text; }
  void SetUIString(const std::string& text) { m_uiString = text; }

 private:
  uint32_t m_disableCounter = 0;
  std::string m_targetMap;
  std::string m_targetPoint;
  std::string m_uiString;
};
