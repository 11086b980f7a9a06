#pragma once
// The command functions that scripts call. For now only the combat switch-off
// value that the combat aspects consult and carry in their saved records.

#include <cstdint>

class CGdCommandsScript {
 public:
  static void DoCmdScriptCombatTurnOffAll(uint32_t value) { s_combatTurnOffAll = value; }
  static uint32_t GetCombatTurnOffAll() { return s_combatTurnOffAll; }

 private:
  static inline uint32_t s_combatTurnOffAll = 0;
};
