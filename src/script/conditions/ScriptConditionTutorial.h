#pragma once
// The tutorial's conditions: its texts and states, and what the player has
// selected, opened, learnt or placed. Each asks the runtime's tutorial
// forwarding. Those about the interface read 0 in networked sessions (each
// peer shows its own interface); those about game data are answered from the
// game in every session.
//
// One class for all: each type is a row of field kinds in record order
// ('s' string, 'u' u32, 'h' u16, 'c' u8, 'f' f32), after the version byte 0.

#include <cstdint>
#include <memory>
#include <string>

#include "script/ScriptRecordFields.h"
#include "script/conditions/ScriptConditionFields.h"

class CBaseStreamInput;
class CLuaBindings;
class CScriptMain;

enum EScriptConditionTutorialType : uint32_t {
  kScriptConditionTutorialFigureSelected = 34,
  kScriptConditionTutorialGroupContainsUnits = 35,
  kScriptConditionTutorialUnitAmountSelected = 36,
  kScriptConditionTutorialEquipmentDialogVisible = 37,
  kScriptConditionTutorialQuestbookDialogVisible = 38,
  kScriptConditionTutorialAvatarHasMinLevel = 39,
  kScriptConditionTutorialAvatarHasSkill = 40,
  kScriptConditionTutorialAvatarHasItemEquipped = 41,
  kScriptConditionTutorialAvatarIsCastingSpell = 42,
  kScriptConditionTutorialFigureIsFollowing = 43,
  kScriptConditionTutorialRallyPointInRange = 44,
  kScriptConditionTutorialIsTextOnScreen = 46,
  kScriptConditionTutorialIsTextFinished = 47,
  kScriptConditionTutorialIsLootDialogVisible = 50,
  kScriptConditionTutorialIsCameraActive = 52,
  kScriptConditionTutorialInventoryPageSelected = 53,
  kScriptConditionTutorialSpellMemorized = 54,
  kScriptConditionTutorialGetSkillPointsLeft = 55,
  kScriptConditionTutorialGetBuildingTypeSelected = 56,
  kScriptConditionTutorialGetBuildHouseMouseToolActive = 57,
  kScriptConditionTutorialStateSet = 58,
};

class CScriptConditionTutorial : public CScriptConditionFields<CScriptCondition> {
 public:
  // Whether the type is one of this family.
  static bool IsTutorialType(uint32_t type);
  // Fields zero and empty.
  explicit CScriptConditionTutorial(uint32_t type);
  CScriptConditionTutorial(uint32_t type, CBaseStreamInput& in);

  void ToString(CBaseStreamTextOutput& out) const override;
  void Update() override;

  // Field i of the record (numbers cut to the field's width).
  CScriptConditionTutorial& Set(size_t i, const std::string& text);
  CScriptConditionTutorial& Set(size_t i, uint32_t value);
  CScriptConditionTutorial& SetFloat(size_t i, float value);
  const std::string& S(size_t i) const { return m_fields.S(i); }
  uint32_t U(size_t i) const { return m_fields.U(i); }
  float F(size_t i) const { return m_fields.F(i); }

 protected:
  void WriteFields(CBaseStreamOutput& out) const override;

 private:
  // The runtime's answer.
  int Ask(CScriptMain& main) const;

  CScriptRecordFields m_fields;
};

// The runtime whose tutorial forwarding may be asked: none in networked
// sessions, whose peers may each show another interface.
CScriptMain* ScriptTutorialMain();

std::unique_ptr<CScriptCondition> CreateScriptConditionTutorial(uint32_t id, CBaseStreamInput& in);
void ScriptBindTutorialConditions(CLuaBindings& b);
