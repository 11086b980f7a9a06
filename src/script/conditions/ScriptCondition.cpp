/*
 * Keeps, combines and stores the results of script conditions. A test over entities first moves
 * the last result to Previous, then folds in one result per entity, and finally settles the empty
 * case. The delayed kind adds a counter that decides which updates evaluate, and it saves its own
 * block behind the base record.
 */
#include "script/conditions/ScriptCondition.h"

#include "base/BaseStream.h"

namespace {
// Indexed by type id, so the order is fixed: "NOT" stands at 5 and "UpdateInterval" at 45. Empty
// strings hold the places of ids without a name; removing one would shift every later name and
// leave a null pointer at the end.
const char* const kTypeNames[kScriptConditionTypeCount] = {
    "ScriptTagInCircleRange", "ScriptTagInRectRange", "AnyFigureInCircleRange",
    "RaceInCircleRange", "TeamInCircleRange", "NOT", "AND", "OR", "Value", "TimeElapsed",
    "ScriptTagAlive", "", "FigureHasJob", "FigureHasHate", "FigureIsFighting", "HasManaHealth",
    "PlayerBuildingCount", "PlayerFigureCount", "PlayerUnitExists", "CutSceneSayEnded", "QuestState",
    "PlayerInCircleRange", "UnitInCircleRange", "PlayerHasMoney", "PlayerHasGood",
    "PlayerBuildingExists", "FigureSpellActive", "VisualTimerActive", "PlayerHasItem",
    "PlayerBuildingInCircleRange", "DialogSelected", "DialogStarted", "DialogStopped", "LeverState",
    "TutorialFigureSelected", "TutorialGroupContainsUnits", "TutorialUnitAmountSelected",
    "TutorialEquipmentDialogVisible", "TutorialQuestbookDialogVisible", "TutorialAvatarHasMinLevel",
    "AvatarHasSkill", "AvatarHasItemEquipped", "AvatarIsCastingSpell", "FigureIsFollowing",
    "RallyPointInRange", "UpdateInterval", "TutorialIsTextOnScreen", "TutorialIsTextFinished",
    "IsDaytimeBetween", "AvatarIsFemale", "TutorialIsLootDialogVisible", "WorkerHaveJob",
    "TutorialIsCameraActive", "TutorialInventoryPageSelected", "TutorialSpellMemorized",
    "TutorialGetSkillPointsLeft", "TutorialGetBuildingTypeSelected",
    "TutorialGetBuildHouseMouseToolActive", "TutorialStateSet", "TagExists", "UserQuestionBox",
    "HeroHasItemEquipped", "", "", "", "IsSuranWithAvatar", "IsGameLoadUnblocked",
};
}  // namespace

const char* ScriptConditionTypeName(uint32_t type) { return type < kScriptConditionTypeCount ? kTypeNames[type] : ""; }

CScriptCondition::CScriptCondition(uint32_t type, CBaseStreamInput& in) : m_type(type) {
  const uint8_t version = StreamRead<uint8_t>(in);
  m_fulfilled = StreamRead<uint32_t>(in);
  m_modeType = StreamRead<uint32_t>(in);
  // With Previous equal to Fulfilled, BecameFulfilled is false right after a version-0 record is
  // loaded.
  m_previous = version > 0 ? StreamRead<uint32_t>(in) : m_fulfilled;
}

void CScriptCondition::ToString(CBaseStreamTextOutput& out) const { out.Write(ScriptConditionTypeName(m_type)); }

// Unlike Save, this includes the type id and leaves out the version byte, so the two layouts are
// not interchangeable.
void CScriptCondition::WriteCrc(CBaseStreamOutput& out) const {
  StreamWrite<uint32_t>(out, m_fulfilled);
  StreamWrite<uint32_t>(out, m_type);
  StreamWrite<uint32_t>(out, m_modeType);
  StreamWrite<uint32_t>(out, m_previous);
}

void CScriptCondition::Save(CBaseStreamOutput& out) const {
  StreamWrite<uint8_t>(out, 1);
  StreamWrite<uint32_t>(out, m_fulfilled);
  StreamWrite<uint32_t>(out, m_modeType);
  StreamWrite<uint32_t>(out, m_previous);
}

void CScriptCondition::BeginTagLoop() {
  // Must come before the reset below, and only once per evaluation: a second call would store the
  // starting value as Previous.
  m_previous = m_fulfilled;
  // Mode 0 is the AND of every entity's result, so it starts at 1.
  m_fulfilled = m_modeType == 0 ? 1 : 0;
}

uint32_t CScriptCondition::ApplyResult(uint32_t result) {
  if (m_modeType == 1) {
    if (result == 0) return 0;
    m_fulfilled = 1;
    return 1;
  }
  // Mode 0 never asks to stop, even after a failure: results 1, 0, 1 leave 1, 0, 0.
  m_fulfilled = (m_fulfilled != 0 && result != 0) ? 1 : 0;
  return 0;
}

void CScriptCondition::EndTagLoop(uint32_t entities) {
  // Without this, mode 0 would keep its starting 1 when no entity was tested.
  if (entities == 0) m_fulfilled = 0;
}

CScriptDelayedCondition::CScriptDelayedCondition(uint32_t type, CBaseStreamInput& in) : CScriptCondition(type, in) {
  // The version is not used, but its byte has to be consumed to reach the interval.
  StreamRead<uint8_t>(in);
  m_updateInterval = StreamRead<uint32_t>(in);
  m_delayCounter = StreamRead<uint32_t>(in);
}

void CScriptDelayedCondition::WriteCrc(CBaseStreamOutput& out) const {
  CScriptCondition::WriteCrc(out);
  StreamWrite<uint32_t>(out, m_updateInterval);
  StreamWrite<uint32_t>(out, m_delayCounter);
}

void CScriptDelayedCondition::Save(CBaseStreamOutput& out) const {
  CScriptCondition::Save(out);
  StreamWrite<uint8_t>(out, 0);
  StreamWrite<uint32_t>(out, m_updateInterval);
  StreamWrite<uint32_t>(out, m_delayCounter);
}

// Changes the counter, so ask once per update. With interval 3, counts 1 and 2 answer false, and 3
// answers true and returns to 0. An overshoot is kept: 7 becomes 1.
bool CScriptDelayedCondition::IsDue() {
  if (m_delayCounter < m_updateInterval) return false;
  // Interval 0 is always due and must skip the remainder, which would divide by zero.
  if (m_updateInterval != 0) m_delayCounter %= m_updateInterval;
  return true;
}
