/*
 * Carries the clan actions from a script or a saved record to a clan command. The type id given at
 * construction decides which fields are read, written, printed and handed over, so the reading
 * constructor, WriteFields, ToString and Execute branch on the same groups of types and must be
 * changed together. Save and WriteCrc share WriteFields, so a field added there alters both the
 * record and the checksum. A field the type does not use is neither saved nor summed.
 */
#include "script/actions/ScriptActionAiClan.h"

#include "base/BaseStream.h"
#include "gd/command/GdCommandsScript.h"

CScriptActionAiClan::CScriptActionAiClan(uint32_t type, const std::string& player, const std::string& enemy,
                                         uint32_t a, uint32_t b)
    : CScriptAction(type), m_player(player), m_enemy(enemy), m_a(a), m_b(b) {}

CScriptActionAiClan::CScriptActionAiClan(uint32_t type, CBaseStreamInput& in) : CScriptAction(type, in) {
  // The class version is read only to step over it: Save writes 0 and the fields below have a
  // single layout.
  StreamRead<uint8_t>(in);
  StreamReadString(in, m_player);
  if (HasEnemy()) {
    StreamReadString(in, m_enemy);
  } else if (type == kScriptActionAiSetClanParameterGeneric || type == kScriptActionAiAddToTechtree) {
    m_a = StreamRead<uint32_t>(in);
    m_b = StreamRead<uint32_t>(in);
  } else if (IsSpecialisedParameter()) {
    // The type itself tells which parameter is meant, so the record holds the value alone and m_a
    // stays 0.
    m_b = StreamRead<uint32_t>(in);
  }
}

// The ids form three runs, 18, 64 to 72 and 96 to 98: 1 + 9 + 3 = 13 types. The range tests lean
// on the numeric order of the enum.
bool CScriptActionAiClan::IsAiClanType(uint32_t type) {
  return type == kScriptActionActivateClan ||
         (type >= kScriptActionAiClearEnemyList && type <= kScriptActionAiSetClanParameterLevel) ||
         (type >= kScriptActionAiDeActivateClan && type <= kScriptActionAiAddToTechtree);
}

bool CScriptActionAiClan::HasEnemy() const {
  return GetType() == kScriptActionAiRemoveEnemy || GetType() == kScriptActionAiAddEnemy;
}

bool CScriptActionAiClan::IsSpecialisedParameter() const {
  return GetType() >= kScriptActionAiSetClanParameterAttackFrequency &&
         GetType() <= kScriptActionAiSetClanParameterLevel;
}

// Numbers print unsigned except Upgrade, which is cast first: 0xFFFFFFFF shows as -1 there, but as
// 4294967295 for a Value.
void CScriptActionAiClan::ToString(CBaseStreamTextOutput& out) const {
  CScriptAction::ToString(out);
  std::string text = "(Player = '" + m_player + "'";
  if (HasEnemy()) {
    text += ", Enemy = '" + m_enemy + "'";
  } else if (GetType() == kScriptActionAiSetClanParameterGeneric) {
    text += ", Parametertype = " + std::to_string(m_a) + ", Value = " + std::to_string(m_b);
  } else if (IsSpecialisedParameter()) {
    text += ", Value = " + std::to_string(m_b);
  } else if (GetType() == kScriptActionAiAddToTechtree) {
    // The quotes stand as scripts have always seen them.
    text += ", Type = '" + std::to_string(m_a) + ", Upgrade = '" + std::to_string(static_cast<int32_t>(m_b)) + "'";
  }
  out.Write(text + ")");
}

void CScriptActionAiClan::Execute() {
  switch (GetType()) {
    case kScriptActionActivateClan:
      CGdCommandsScript::DoCmdScriptActivateClan(m_player);
      break;
    case kScriptActionAiDeActivateClan:
      CGdCommandsScript::DoCmdScriptAiDeActivateClan(m_player);
      break;
    case kScriptActionAiClearEnemyList:
      CGdCommandsScript::DoCmdScriptAiClearEnemyList(m_player);
      break;
    case kScriptActionAiRemoveEnemy:
      CGdCommandsScript::DoCmdScriptAiRemoveEnemy(m_player, m_enemy);
      break;
    case kScriptActionAiAddEnemy:
      CGdCommandsScript::DoCmdScriptAiAddEnemy(m_player, m_enemy);
      break;
    case kScriptActionAiSetClanParameterGeneric:
      CGdCommandsScript::DoCmdScriptAiSetClanParameter(m_player, m_a, m_b);
      break;
    case kScriptActionAiFullTechtree:
      CGdCommandsScript::DoCmdScriptAiFullTechtree(m_player);
      break;
    case kScriptActionAiAddToTechtree:
      CGdCommandsScript::DoCmdScriptAiAddToTechtree(m_player, m_a, m_b);
      break;
    default:
      // The distance from the first specialised id is the parameter number: type 70 gives 70 - 68
      // = 2. Any other type that lands here does nothing.
      if (IsSpecialisedParameter()) {
        CGdCommandsScript::DoCmdScriptAiSetClanParameter(
            m_player, GetType() - kScriptActionAiSetClanParameterAttackFrequency, m_b);
      }
      break;
  }
}

// Must write in the order the reading constructor reads. It leaves out the version byte because
// WriteCrc sums the fields without one; Save writes that byte itself beforehand.
void CScriptActionAiClan::WriteFields(CBaseStreamOutput& out) const {
  StreamWriteString(out, m_player);
  if (HasEnemy()) {
    StreamWriteString(out, m_enemy);
  } else if (GetType() == kScriptActionAiSetClanParameterGeneric || GetType() == kScriptActionAiAddToTechtree) {
    StreamWrite<uint32_t>(out, m_a);
    StreamWrite<uint32_t>(out, m_b);
  } else if (IsSpecialisedParameter()) {
    StreamWrite<uint32_t>(out, m_b);
  }
}

void CScriptActionAiClan::WriteCrc(CBaseStreamOutput& out) const {
  CScriptAction::WriteCrc(out);
  WriteFields(out);
}

void CScriptActionAiClan::Save(CBaseStreamOutput& out, uint32_t mode) const {
  CScriptAction::Save(out, mode);
  StreamWrite<uint8_t>(out, 0);
  WriteFields(out);
}
