#pragma once
// Conditions on what the local screen presents: the end of the spoken
// cut-scene line, and the answer of a yes-or-no question box.

#include <cstdint>
#include <memory>
#include <string>

#include "script/conditions/ScriptCondition.h"

class CLuaBindings;

// Holds from the first evaluation after the countdown of the last line
// started reached 0; the first such condition evaluated takes the line, the
// others wait for the next. Once held it stays held until its state is
// entered again.
class CScriptConditionCutSceneSayEnded : public CScriptCondition {
 public:
  static constexpr uint32_t kType = 19;
  CScriptConditionCutSceneSayEnded() : CScriptCondition(kType) {}
  explicit CScriptConditionCutSceneSayEnded(CBaseStreamInput& in);

  void ToString(CBaseStreamTextOutput& out) const override;
  void Save(CBaseStreamOutput& out) const override;
  void Update() override;
};

// Unfulfilled on its first evaluation (the box counts as shown), then held
// while Answer is non-zero. No listener operation shows the box: only a
// loaded record brings an answer.
class CScriptConditionUserQuestionBox : public CScriptCondition {
 public:
  static constexpr uint32_t kType = 60;
  CScriptConditionUserQuestionBox(const std::string& caption, const std::string& question)
      : CScriptCondition(kType), m_caption(caption), m_question(question) {}
  explicit CScriptConditionUserQuestionBox(CBaseStreamInput& in);

  void ToString(CBaseStreamTextOutput& out) const override;
  void WriteCrc(CBaseStreamOutput& out) const override;
  void Save(CBaseStreamOutput& out) const override;
  void Update() override;

  uint32_t GetShown() const { return m_shown; }

 private:
  void WriteFields(CBaseStreamOutput& out) const;

  std::string m_caption;
  std::string m_question;
  uint32_t m_shown = 0;
  uint32_t m_answer = 0;
};

// The record of a type of this family, or null for another type.
std::unique_ptr<CScriptCondition> CreateScriptConditionScreen(uint32_t type, CBaseStreamInput& in);
void ScriptBindScreenConditions(CLuaBindings& b);
