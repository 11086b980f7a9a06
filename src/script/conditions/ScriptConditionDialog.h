#pragma once
// The conversation conditions: the conversation with an NPC began, the
// player chose an answer, the conversation with an NPC ended. They are not
// polled: each listens to one player entity and latches what it hears, and
// an evaluation consumes the latch (several events between two evaluations
// count once).
//
// A condition built by a script waits in the id administration's listener
// list until an entity registers its Player tag (exact letter case); a
// player entity then takes it into its own list. When that player goes, the
// condition waits again, so a player made later under the tag finds it.

#include <cstdint>
#include <memory>
#include <string>

#include "gd/entity/GdIdAdministrationListener.h"
#include "gd/entity/GdPlayer.h"
#include "script/conditions/ScriptCondition.h"

class CGdListenerLoadSaveLoad;

class CScriptConditionDialog : public CScriptCondition,
                               public CGdPlayerListener,
                               public CGdIdAdministrationListener {
 public:
  // Built by a script: Tag is kept upper case, and the condition waits for
  // its player.
  CScriptConditionDialog(uint32_t type, const std::string& player, const std::string& tag, int32_t answerId);
  // The stream constructor: back into the lists the savegame recorded.
  CScriptConditionDialog(uint32_t type, CBaseStreamInput& in, CGdListenerLoadSaveLoad* load);
  ~CScriptConditionDialog() override;

  void ToString(CBaseStreamTextOutput& out) const override;
  void WriteCrc(CBaseStreamOutput& out) const override;
  // Consuming read: Previous takes the latch, the latch clears, the value
  // read is the answer.
  uint32_t IsFulfilled() const override;
  void Save(CBaseStreamOutput& out) const override;
  void Update() override {}

  void OnPlayerDestroyed(CGdPlayer* player) override;
  void OnDialogAnswer(CGdPlayer* player, const std::string& answer, uint32_t value) override;
  void OnDialogStarted(CGdPlayer* player, const std::string& playerTag, const std::string& npcTag) override;
  void OnDialogStopped(CGdPlayer* player, const std::string& playerTag, const std::string& npcTag) override;
  void OnScriptTagAdded(const char* tag, uint32_t entityId) override;

  // In the id administration's list, waiting for the player's tag. Not
  // stored: a loaded condition follows the lists it was put back into.
  bool IsWaitingForPlayer() const;
  // The player (found by Player) whose list holds it, or null.
  CGdPlayer* GetPlayer() const;
  int32_t GetAnswerId() const { return m_answerId; }
  const std::string& GetTag() const { return m_tag; }
  // The latch without consuming it (for texts and dumps).
  uint32_t PeekFulfilled() const { return m_fulfilled; }

  // 0 to 9999 stay, anything else is the broken-off answer -1.
  static int32_t ClampAnswerId(int32_t answerId);

  // The texts the class registers under.
  struct SLabels;

 private:
  const SLabels& Labels() const;
  void Wait(const char* label);
  void WriteFields(CBaseStreamOutput& out) const;

  int32_t m_answerId = -1;
  std::string m_player;
  std::string m_tag;
};

class CScriptConditionDialogSelected : public CScriptConditionDialog {
 public:
  static constexpr uint32_t kType = 30;
  CScriptConditionDialogSelected(const std::string& player, const std::string& tag, int32_t answerId)
      : CScriptConditionDialog(kType, player, tag, ClampAnswerId(answerId)) {}
  CScriptConditionDialogSelected(CBaseStreamInput& in, CGdListenerLoadSaveLoad* load)
      : CScriptConditionDialog(kType, in, load) {}
};

class CScriptConditionDialogStarted : public CScriptConditionDialog {
 public:
  static constexpr uint32_t kType = 31;
  CScriptConditionDialogStarted(const std::string& player, const std::string& tag)
      : CScriptConditionDialog(kType, player, tag, 0) {}
  CScriptConditionDialogStarted(CBaseStreamInput& in, CGdListenerLoadSaveLoad* load)
      : CScriptConditionDialog(kType, in, load) {}
};

class CScriptConditionDialogStopped : public CScriptConditionDialog {
 public:
  static constexpr uint32_t kType = 32;
  CScriptConditionDialogStopped(const std::string& player, const std::string& tag)
      : CScriptConditionDialog(kType, player, tag, 0) {}
  CScriptConditionDialogStopped(CBaseStreamInput& in, CGdListenerLoadSaveLoad* load)
      : CScriptConditionDialog(kType, in, load) {}
};

class CLuaBindings;
void ScriptBindDialogConditions(CLuaBindings& b);
// The record of a dialog condition type, or null for another type.
std::unique_ptr<CScriptCondition> CreateScriptConditionDialog(uint32_t type, CBaseStreamInput& in,
                                                              CGdListenerLoadSaveLoad* load);
