/*
 * Answers two script questions about the local screen: whether the spoken cut-scene line has
 * ended, and whether a question box holds a non-zero answer. A condition comes either from the
 * factory, which picks the class by type number and lets it read its record, or from the Lua
 * constructors bound at the end. Update then works out the result and keeps the one before in
 * m_previous. Save and the reading constructors mirror each other field by field, so a change to
 * one needs the same change in the other.
 */
#include "script/conditions/ScriptConditionScreen.h"

#include "base/BaseStream.h"
#include "script/LuaBind.h"
#include "script/ScriptMain.h"

// --- CutSceneSayEnded ---------------------------------------------------------------

CScriptConditionCutSceneSayEnded::CScriptConditionCutSceneSayEnded(CBaseStreamInput& in)
    : CScriptCondition(kType, in) {
  // The version byte is not used, but it must be consumed so that the stream stands behind this
  // record.
  StreamRead<uint8_t>(in);
}

void CScriptConditionCutSceneSayEnded::ToString(CBaseStreamTextOutput& out) const {
  CScriptCondition::ToString(out);
  out.Write("()");
}

void CScriptConditionCutSceneSayEnded::Save(CBaseStreamOutput& out) const {
  CScriptCondition::Save(out);
  StreamWrite<uint8_t>(out, 0);
}

void CScriptConditionCutSceneSayEnded::Update() {
  m_previous = m_fulfilled;
  // Returning here keeps a held condition from taking the flag of a later line. m_previous is
  // already copied, so from the second held evaluation on both values are 1.
  if (m_fulfilled) return;
  CScriptMain* main = ScriptGetMain();
  // The line's flag is taken only once its countdown ran out.
  m_fulfilled = main && main->GetCutSceneSayCountdown() == 0 && main->TakeCutSceneSayPending() ? 1 : 0;
}

// --- UserQuestionBox ----------------------------------------------------------------

CScriptConditionUserQuestionBox::CScriptConditionUserQuestionBox(CBaseStreamInput& in) : CScriptCondition(kType, in) {
  StreamRead<uint8_t>(in);
  StreamReadString(in, m_caption);
  StreamReadString(in, m_question);
  m_shown = StreamRead<uint32_t>(in);
  m_answer = StreamRead<uint32_t>(in);
}

void CScriptConditionUserQuestionBox::ToString(CBaseStreamTextOutput& out) const {
  CScriptCondition::ToString(out);
  out.Write("(Caption = '" + m_caption + "', Question = '" + m_question + "', Shown = " + std::to_string(m_shown) +
            ", Answer = " + std::to_string(m_answer) + ")");
}

void CScriptConditionUserQuestionBox::WriteFields(CBaseStreamOutput& out) const {
  StreamWriteString(out, m_caption);
  StreamWriteString(out, m_question);
  StreamWrite<uint32_t>(out, m_shown);
  StreamWrite<uint32_t>(out, m_answer);
}

void CScriptConditionUserQuestionBox::WriteCrc(CBaseStreamOutput& out) const {
  CScriptCondition::WriteCrc(out);
  // The version byte that Save puts before these fields is not part of the CRC data.
  WriteFields(out);
}

void CScriptConditionUserQuestionBox::Save(CBaseStreamOutput& out) const {
  CScriptCondition::Save(out);
  StreamWrite<uint8_t>(out, 0);
  WriteFields(out);
}

void CScriptConditionUserQuestionBox::Update() {
  m_previous = m_fulfilled;
  m_fulfilled = 0;
  // A record loaded with Shown 1 and Answer 1 holds at its first evaluation; with Shown 0 and
  // Answer 1 it reads 0 once and holds from the second.
  if (m_shown) {
    m_fulfilled = m_answer != 0 ? 1 : 0;
  } else {
    m_shown = 1;
  }
}

// --- Factory and Lua ----------------------------------------------------------------

std::unique_ptr<CScriptCondition> CreateScriptConditionScreen(uint32_t type, CBaseStreamInput& in) {
  switch (type) {
    case CScriptConditionCutSceneSayEnded::kType:
      return std::make_unique<CScriptConditionCutSceneSayEnded>(in);
    case CScriptConditionUserQuestionBox::kType:
      return std::make_unique<CScriptConditionUserQuestionBox>(in);
    default:
      // Another type yields null before anything is read from the stream.
      return nullptr;
  }
}

void ScriptBindScreenConditions(CLuaBindings& b) {
  b.Class<CScriptConditionCutSceneSayEnded>("CScriptConditionCutSceneSayEnded")
      .Base<CScriptCondition>()
      .Constructor<>([]() { return std::make_unique<CScriptConditionCutSceneSayEnded>(); });
  b.Class<CScriptConditionUserQuestionBox>("CScriptConditionUserQuestionBox")
      .Base<CScriptCondition>()
      .Constructor<std::string, std::string>([](const std::string& caption, const std::string& question) {
        return std::make_unique<CScriptConditionUserQuestionBox>(caption, question);
      });
}
