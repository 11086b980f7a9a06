#pragma once
// The script runtime of a running game as the simulation core sees it: an
// object called every step that runs the map's scripts, saved in savegames
// (chunk 4000) and started after a map was loaded. The script subsystem
// derives its runtime from this and plugs it into the plug-in record; without
// one, this base stands in and runs no scripts.

#include <cstdint>
#include <string>

#include "gd/core/GdTriggerBase.h"

class CBaseStreamOutput;
class CCnkFileOutput;
class CGdListenerLoadSaveSave;

inline constexpr uint16_t kGdChunkScript = 4000;

class CGdScriptRuntime : public CGdTriggerBase {
 public:
  // Scheduled every step with this reason.
  static constexpr uint32_t kReasonStep = 58;

  CGdScriptRuntime() : CGdTriggerBase(kGdTriggerKindScriptMain) {}
  ~CGdScriptRuntime() override = default;

  int Trigger(uint32_t /*reason*/) override { return 1; }
  // Loads and starts the map's scripts: `basePath` is the map's folder
  // followed by its name without extension.
  virtual void PostScriptLoad(const std::string& /*basePath*/) {}
  // Writes chunk 4000 in savegames (mode 2); nothing in maps.
  virtual void Save(CCnkFileOutput& /*container*/, uint32_t /*mode*/, CGdListenerLoadSaveSave* /*save*/) {}

  // What the game session asks of the runtime.
  // Feeds the script state into the game's sync checksum.
  virtual void WriteCrc(CBaseStreamOutput& /*out*/) {}
  // Sets a map variable (empty tag) or a campaign variable of the tagged
  // player from a text.
  virtual void SetVariable(const std::string& /*name*/, const std::string& /*value*/,
                           const std::string& /*playerTag*/) {}
  // Once a map is loaded and its players have their tags: every variable the
  // scripts' actions and conditions declared and that does not exist yet
  // becomes an integer 0, in the map's store or the tagged player's.
  virtual void CreateDeclaredVariables() {}
  // In network games the script's message boxes ask nobody.
  virtual void SetNetworked(bool /*networked*/) {}
  // Forgets everything the scripts built and runs the map's scripts again.
  virtual void RestartScripts() {}
  // Sets the named quest's state for the player the tag names.
  virtual void SetQuestState(const std::string& /*playerTag*/, const std::string& /*quest*/, uint8_t /*state*/) {}
  // Makes the named state the machine's current one, running nothing; a
  // missing machine or state changes nothing.
  virtual void SetMachineState(const std::string& /*machine*/, const std::string& /*state*/) {}
  // Applies a value-modify action (operation 4 assigns) to the tagged
  // player's variable, or to a map variable for an empty tag, creating a
  // missing one.
  virtual void ModifyValue(const std::string& /*playerTag*/, const std::string& /*name*/, int32_t /*value*/,
                           uint8_t /*operation*/) {}
  // A player's interface answered a tutorial question (by its key) or its
  // avatar portrait was right-clicked; executed in a step.
  virtual void SetTutorialAnswer(uint32_t /*player*/, const std::string& /*key*/, uint32_t /*value*/) {}
};
