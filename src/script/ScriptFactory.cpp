/*
 * Turns the next record of a saved stream back into an action or condition object. Each of the two
 * factories reads a 32-bit type id, asks the family functions in turn whether the id is theirs,
 * and falls to a switch for the classes no family builds. The object's constructor reads the rest
 * of its record from the same stream, so the read position is the state they all share: whoever
 * takes an id must read exactly its record. An id that nothing builds ends in a
 * std::runtime_error; the one null result is condition 62 of an old chunk.
 */
#include "script/ScriptFactory.h"

#include <stdexcept>
#include <string>

#include "base/BaseStream.h"
#include "script/actions/ScriptAction.h"
#include "script/actions/ScriptActionAiClan.h"
#include "script/actions/ScriptActionCutScene.h"
#include "script/actions/ScriptActionDialog.h"
#include "script/actions/ScriptActionEffect.h"
#include "script/actions/ScriptActionQuestTimer.h"
#include "script/conditions/ScriptConditionDialog.h"
#include "script/conditions/ScriptConditionScreen.h"
#include "script/actions/ScriptActionFigureState.h"
#include "script/actions/ScriptActionHealthManaModify.h"
#include "script/actions/ScriptActionOrders.h"
#include "script/actions/ScriptActionPlacement.h"
#include "script/actions/ScriptActionPlan.h"
#include "script/actions/ScriptActionReward.h"
#include "script/actions/ScriptActionSpawn.h"
#include "script/actions/ScriptActionTeamFlow.h"
#include "script/actions/ScriptActionTutorial.h"
#include "script/actions/ScriptActionWorld.h"
#include "script/actions/ScriptActionValueModify.h"
#include "script/conditions/ScriptCondition.h"
#include "script/conditions/ScriptConditionEntityState.h"
#include "script/conditions/ScriptConditionLogic.h"
#include "script/conditions/ScriptConditionPlayerState.h"
#include "script/conditions/ScriptConditionRange.h"
#include "script/conditions/ScriptConditionTestLuaFunction.h"
#include "script/conditions/ScriptConditionTutorial.h"
#include "script/conditions/ScriptConditionValue.h"

namespace {
// The rest of the record cannot be skipped (it has no length): the load ends.
[[noreturn]] void NoClass(const char* factory, uint32_t id) {
  // Action id 2, for example, gives "CreateScriptActionFromStream: no class to read type id 2".
  // The id is unsigned, so a stream that is out of step can show up here as a huge number, such as
  // 4294967295 for four bytes of 0xFF.
  throw std::runtime_error(std::string(factory) + ": no class to read type id " + std::to_string(id));
}

// The switches below lean on [[noreturn]]: a case that ends in NoAction or NoCondition needs no
// break, and the factories need no return at their end. If these functions came back, action id 2
// would run on into case 3 and read the wrong class.
[[noreturn]] void NoAction(uint32_t id) { NoClass("CreateScriptActionFromStream", id); }
[[noreturn]] void NoCondition(uint32_t id) { NoClass("CreateScriptConditionFromStream", id); }
}  // namespace

// Gives back an object that the caller owns, or throws; the result is not null. Several actions
// must be read in the order they were written, since each call starts where the last one stopped.
std::unique_ptr<CScriptAction> CreateScriptActionFromStream(CBaseStreamInput& in) {
  // The id is consumed here and handed on as a value. Family functions and constructors start at
  // the first byte after it and must not read it again.
  const uint32_t id = StreamRead<uint32_t>(in);
  // 64 to 72 and 96 to 98.
  if (CScriptActionAiClan::IsAiClanType(id)) return std::make_unique<CScriptActionAiClan>(id, in);
  // A family function answers null for an id that is not its own. The chain holds only while such
  // a null leaves the stream untouched: a family that read even one byte before declining would
  // shift the record for all that follow. The first non-null answer wins, so an id should belong
  // to one family only; then the order of these lines makes no difference.
  if (auto action = CreateScriptActionReward(id, in)) return action;
  if (auto action = CreateScriptActionTeamFlow(id, in)) return action;
  if (auto action = CreateScriptActionWorld(id, in)) return action;
  if (auto action = CreateScriptActionPlan(id, in)) return action;
  if (auto action = CreateScriptActionFigureState(id, in)) return action;
  if (auto action = CreateScriptActionPlacement(id, in)) return action;
  if (auto action = CreateScriptActionOrders(id, in)) return action;
  if (auto action = CreateScriptActionSpawn(id, in)) return action;
  if (auto action = CreateScriptActionDialog(id, in)) return action;
  if (auto action = CreateScriptActionQuestTimer(id, in)) return action;
  if (auto action = CreateScriptActionCutScene(id, in)) return action;
  if (auto action = CreateScriptActionEffect(id, in)) return action;
  if (auto action = CreateScriptActionTutorial(id, in)) return action;
  // Reached only by ids that the clan check and the thirteen families declined. A label under
  // NoAction therefore does not mean that its id fails to load; it fails only if nothing above
  // built it. The ids built here are 0, 1, 3, 4, 6, 7 and 36, and a family that began to claim one
  // of them would shadow its case.
  switch (id) {
    case 0:  // CScriptActionValueModify
      return std::make_unique<CScriptActionValueModify>(in);
    case 1:  // CScriptActionCounterModify
      return std::make_unique<CScriptActionCounterModify>(in);
    case 2:  // CScriptActionCommandGoto
      // Throws instead of returning null, because null would leave the stream at this record's
      // data and the next read would take that for something else.
      NoAction(id);
    case 3:  // CScriptActionTimeStampSet
      return std::make_unique<CScriptActionTimeStampSet>(in);
    case 4:  // CScriptActionTimeStampReset
      return std::make_unique<CScriptActionTimeStampReset>(in);
    case 5:  // CScriptActionSpawn
      NoAction(id);
    case 6:  // CScriptActionHealthManaModify
      return std::make_unique<CScriptActionHealthManaModify>(in);
    case 7:  // CScriptActionValueRandom
      return std::make_unique<CScriptActionValueRandom>(in);
    // Ids 8 to 35 share one exit. To give one of them a class here, take its label out of this run
    // and return the object from it; a label left in both places is a duplicate case and does not
    // compile.
    case 8:  // CScriptActionSetStillCamera
    case 9:  // CScriptActionStopStillCamera
    case 10:  // CScriptActionCutSceneBegin
    case 11:  // CScriptActionCutSceneEnd
    case 12:  // CScriptActionCutSceneSay
    case 13:  // CScriptActionCutSceneOutCry
    case 14:  // CScriptActionFigureLookAt
    case 15:  // CScriptActionSetQuestState
    case 16:  // CScriptActionPlayOneTimeAnim
    case 17:  // CScriptActionGiveAvatarXP
    case 18:  // CScriptActionActivateClan
    case 19:  // CScriptActionTransferPlayerkit
    case 20:  // CScriptActionHoldPosition
    case 21:  // CScriptActionFigureVanish
    case 22:  // CScriptActionFigureKill
    case 23:  // CScriptActionAvatarKill
    case 24:  // CScriptActionHealthCompare
    case 25:  // CScriptActionChangeObject
    case 26:  // CScriptActionFigureStopJob
    case 27:  // CScriptActionFigureChangePlayer
    case 28:  // CScriptActionPlaceObject
    case 29:  // CScriptActionPlayerAddMoney
    case 30:  // CScriptActionPlayerSubMoney
    case 31:  // CScriptActionPlayerAddCP
    case 32:  // CScriptActionPlayerTransferGood
    case 33:  // CScriptActionFigureTeleport
    case 34:  // CScriptActionPlayerGiveItem
    case 35:  // CScriptActionPlayerTakeItem
      NoAction(id);
    case 36:  // CScriptActionStringVariableSet
      return std::make_unique<CScriptActionStringVariableSet>(in);
    // Ids 37 to 163 without a gap. The class names beside the labels are not unique: 39 and 40
    // carry the same one, as do 54 and 56, and 50 repeats that of id 5. The number alone decides
    // which record is being read, so look a type up by its id and not by its name.
    case 37:  // CScriptActionStartEffect
    case 38:  // CScriptActionStopEffect
    case 39:  // CScriptActionStartSound
    case 40:  // CScriptActionStartSound
    case 41:  // CScriptActionStopSound
    case 42:  // CScriptActionStartVisualTimer
    case 43:  // CScriptActionStopVisualTimer
    case 44:  // CScriptActionSetDialog
    case 45:  // CScriptActionSay
    case 46:  // CScriptActionChoice
    case 47:  // CScriptActionDialogRequestEnd
    case 48:  // CScriptActionRequestDialogBegin
    case 49:  // CScriptActionShowChoices
    case 50:  // CScriptActionSpawn
    case 51:  // CScriptActionDialogEnable
    case 52:  // (none)
    case 53:  // CScriptActionFigureChangeTeam
    case 54:  // CScriptActionSpawnNPC
    case 55:  // CScriptActionSpawnRTS
    case 56:  // CScriptActionSpawnNPC
    case 57:  // CScriptActionPlayerChangeTeam
    case 58:  // CScriptActionLeverEnable
    case 59:  // CScriptActionLeverSwitchState
    case 60:  // CScriptActionFigureCastSpell
    case 61:  // CScriptActionAddCameraTake
    case 62:  // CScriptActionPlayerAddBuilding
    case 63:  // CScriptActionPlayerAddBuildingUpgrade
    case 64:  // CScriptActionAiClearEnemyList
    case 65:  // CScriptActionAiRemoveEnemy
    case 66:  // CScriptActionAiAddEnemy
    case 67:  // CScriptActionAiSetClanParameterGeneric
    case 68:  // CScriptActionAiSetClanParameterAttackFrequency
    case 69:  // CScriptActionAiSetClanParameterTroupsize
    case 70:  // CScriptActionAiSetClanParameterMilitaryOffensive
    case 71:  // CScriptActionAiSetClanParameterConstructionOffensive
    case 72:  // CScriptActionAiSetClanParameterLevel
    case 73:  // CScriptActionWeatherSet
    case 74:  // CScriptActionPlayerGameOver
    case 75:  // CScriptActionKillBuilding
    case 76:  // CScriptActionPlayerHeroAdd
    case 77:  // CScriptActionCameraTrackBegin
    case 78:  // CScriptActionCameraTrackEnd
    case 79:  // CScriptActionSetCurrentTake
    case 80:  // CScriptActionAttack
    case 81:  // CScriptActionFigureJobTalk
    case 82:  // CScriptActionSpawnHero
    case 83:  // CScriptActionEntityAbilityAdd
    case 84:  // CScriptActionEntityAbilityRemove
    case 85:  // CScriptActionPortalEnable
    case 86:  // CScriptActionPortalDisable
    case 87:  // CScriptActionTeleport2StoredPosition
    case 88:  // CScriptActionSpawnAvatar
    case 89:  // CScriptActionKillAllRTSUnits
    case 90:  // CScriptActionFigureChangeUnit
    case 91:  // CScriptActionPlayerHeroRemove
    case 92:  // (none)
    case 93:  // (none)
    case 94:  // (none)
    case 95:  // CScriptActionFigureFollow
    case 96:  // CScriptActionAiDeActivateClan
    case 97:  // CScriptActionAiFullTechtree
    case 98:  // CScriptActionAiAddToTechtree
    case 99:  // CScriptActionTutorialSay
    case 100:  // CScriptActionTutorialSetSolved
    case 101:  // CScriptActionFigureFreeze
    case 102:  // CScriptActionFOWDiscover
    case 103:  // CScriptActionPlayerAddTravelStone
    case 104:  // CScriptActionPlatformTravelEnable
    case 105:  // CScriptActionMinimapAlert
    case 106:  // CScriptActionSetCamera
    case 107:  // CScriptActionFigureHideWeapons
    case 108:  // CScriptActionItemDeleteButtonEnable
    case 109:  // CScriptActionPlayerKillCountInc
    case 110:  // CScriptActionFigureRenderOnly
    case 111:  // CScriptActionFigureRenderOnlyUnhide
    case 112:  // CScriptActionThirdPersonFigureLookAtDirection
    case 113:  // CScriptActionSetTutorialState
    case 114:  // CScriptActionResetTutorialState
    case 115:  // CScriptActionCombatSwitch
    case 116:  // CScriptActionTutorialSetUIMarker
    case 117:  // CScriptActionTutorialResetUIMarker
    case 118:  // CScriptActionSwitchMap
    case 119:  // CScriptActionTeamSetCommonSight
    case 120:  // CScriptActionAddLoot
    case 121:  // CScriptActionRemoveLoot
    case 122:  // CScriptActionFigureSetUnswappable
    case 123:  // CScriptActionPlayerGiveItemGeneric
    case 124:  // CScriptActionFOWCover
    case 125:  // CScriptActionAtmoZoneChangeType
    case 126:  // CScriptActionEntityLootAdd
    case 127:  // CScriptActionPlayerVanishRTSUnitsAndBuildingChangeTeam
    case 128:  // CScriptActionFigureWeaponsHide
    case 129:  // CScriptActionPlayerSwitchPlatform
    case 130:  // CScriptActionClearAllHate
    case 131:  // CScriptActionCombatTurnOffAll
    case 132:  // CScriptActionEndGame
    case 133:  // CScriptActionBuildingChangeTeam
    case 134:  // CScriptActionFigureSetCorpseRot
    case 135:  // CScriptActionMessageBox
    case 136:  // CScriptActionPlayerGiveVariableItemGeneric
    case 137:  // CScriptActionPlayerKitCreate
    case 138:  // CScriptActionSpawnRTSToPlayer
    case 139:  // CScriptActionEntityLootRemove
    case 140:  // CScriptActionFigureRoamingEnable
    case 141:  // CScriptActionSetLevel
    case 142:  // CScriptActionPlayBinkVideo
    case 143:  // CScriptActionFigureModifyMana
    case 144:  // CScriptActionPlayerUnitUpgradeAdd
    case 145:  // CScriptActionImpostorModify
    case 146:  // CScriptActionDisplayVisualText
    case 147:  // (none)
    case 148:  // (none)
    case 149:  // (none)
    case 150:  // CScriptActionFigureLootableDirectly
    case 151:  // CScriptActionAddSpellAvatar
    case 152:  // CScriptActionFigureCopyEquipment
    case 153:  // CScriptActionShadowRenderEnableByScript
    case 154:  // CScriptActionDragonCall
    case 155:  // (none)
    case 156:  // CScriptActionFadeIn
    case 157:  // CScriptActionSpawnHQ
    case 158:  // CScriptActionIncreaseLevel
    case 159:  // CScriptActionPlayerChangeFraction
    case 160:  // CScriptActionResurrect
    case 161:  // CScriptActionSetSurianWithAvatar
    case 162:  // CScriptActionTeamTransferGood
    case 163:  // CScriptActionTeamGameOver
      NoAction(id);
    default:
      // Takes 164 and up. A misread id such as 70000 stops the load at once, with the number in
      // the message.
      NoAction(id);
  }
}

// Works like the action factory but can return null, for id 62 below version 3. A caller must test
// for that before using the result and must not take it for a failed read. chunkVersion has to be
// the version of the chunk being read: a caller that leaves it out gets the newest one, 5, and an
// old chunk would then be read by the new rule.
std::unique_ptr<CScriptCondition> CreateScriptConditionFromStream(CBaseStreamInput& in, CGdListenerLoadSaveLoad* load,
                                                                  uint8_t chunkVersion) {
  const uint32_t id = StreamRead<uint32_t>(in);
  // Of the six families only this one needs the load listener. The rule of the action families
  // holds here too: null must mean that nothing was read.
  if (auto condition = CreateScriptConditionDialog(id, in, load)) return condition;
  if (auto condition = CreateScriptConditionScreen(id, in)) return condition;
  if (auto condition = CreateScriptConditionRange(id, in)) return condition;
  if (auto condition = CreateScriptConditionEntityState(id, in)) return condition;
  if (auto condition = CreateScriptConditionPlayerState(id, in)) return condition;
  if (auto condition = CreateScriptConditionTutorial(id, in)) return condition;
  switch (id) {
    case 62:  // CScriptConditionTestLuaFunction: older chunks hold nothing after its id
      // In a version 2 chunk the id was the whole record, so returning without touching the stream
      // leaves it at whatever was written next. In versions 3 to 5 the constructor reads the data
      // that follows. Mixing the two up fails either way: reading on would eat into the next
      // record, and returning null would leave this one's data to be taken for another.
      if (chunkVersion < kScriptChunkVersionLuaTestRecord) return nullptr;
      return std::make_unique<CScriptConditionTestLuaFunction>(in);
    case 0:  // CScriptConditionScriptTagInCircleRange
    case 1:  // CScriptConditionScriptTagInRectRange
    case 2:  // CScriptConditionAnyFigureInCircleRange
    case 3:  // CScriptConditionRaceInCircleRange
    case 4:  // CScriptConditionTeamInCircleRange
      NoCondition(id);
    case 5:  // CScriptConditionNOT
      // NOT, AND and OR hold further conditions, and one of those may need load or the version,
      // such as a 62 inside an AND. Handing them anything but the version of this chunk would read
      // that inner 62 by the wrong rule.
      return std::make_unique<CScriptConditionNOT>(in, load, chunkVersion);
    case 6:  // CScriptConditionAND
      return std::make_unique<CScriptConditionAND>(in, load, chunkVersion);
    case 7:  // CScriptConditionOR
      return std::make_unique<CScriptConditionOR>(in, load, chunkVersion);
    case 8:  // CScriptConditionValue
      return std::make_unique<CScriptConditionValue>(in);
    case 9:  // CScriptConditionTimeElapsed
      return std::make_unique<CScriptConditionTimeElapsed>(in);
    case 10:  // CScriptConditionScriptTagAlive
    case 11:  // CScriptConditionScriptTagAvatarAlive
    case 12:  // CScriptConditionFigureHasJob
    case 13:  // CScriptConditionScriptTagHasHate
    case 14:  // CScriptConditionScriptTagIsFighting
    case 15:  // CScriptConditionHasManaHealth
    case 16:  // CScriptConditionPlayerBuildingCount
    case 17:  // CScriptConditionPlayerFigureCount
    case 18:  // CScriptConditionPlayerUnitExists
    case 19:  // CScriptConditionCutSceneSayEnded
    case 20:  // CScriptConditionQuestState
    case 21:  // CScriptConditionPlayerInCircleRange
    case 22:  // CScriptConditionUnitInCircleRange
    case 23:  // CScriptConditionPlayerHasMoney
    case 24:  // CScriptConditionPlayerHasGood
    case 25:  // CScriptConditionPlayerBuildingExists
    case 26:  // CScriptConditionFigureSpellActive
    case 27:  // CScriptConditionVisualTimerActive
    case 28:  // CScriptConditionPlayerHasItem
    case 29:  // CScriptConditionPlayerBuildingInCircleRange
    case 30:  // CScriptConditionDialogSelected
    case 31:  // CScriptConditionDialogStarted
    case 32:  // CScriptConditionDialogStopped
    case 33:  // CScriptConditionLeverState
    case 34:  // CScriptConditionTutorialFigureSelected
    case 35:  // CScriptConditionTutorialGroupContainsUnits
    case 36:  // CScriptConditionTutorialUnitAmountSelected
    case 37:  // CScriptConditionTutorialEquipmentDialogVisible
    case 38:  // CScriptConditionTutorialQuestbookDialogVisible
    case 39:  // CScriptConditionTutorialAvatarHasMinLevel
    case 40:  // CScriptConditionTutorialAvatarHasSkill
    case 41:  // CScriptConditionTutorialAvatarHasItemEquipped
    case 42:  // CScriptConditionTutorialAvatarIsCastingSpell
    case 43:  // CScriptConditionTutorialFigureIsFollowing
    case 44:  // (none)
      NoCondition(id);
    case 45:  // CScriptConditionUpdateInterval
      return std::make_unique<CScriptConditionUpdateInterval>(in);
    case 46:  // CScriptConditionTutorialIsTextOnScreen
    case 47:  // CScriptConditionTutorialIsTextFinished
      NoCondition(id);
    case 48:  // CScriptConditionIsDaytimeBetween
      return std::make_unique<CScriptConditionIsDaytimeBetween>(in);
    case 49:  // CScriptConditionAvatarIsFemale
    case 50:  // CScriptConditionTutorialIsLootDialogVisible
    case 51:  // CScriptConditionWorkerHaveJob
    case 52:  // CScriptConditionTutorialIsCameraActive
    case 53:  // CScriptConditionTutorialInventoryPageSelected
    case 54:  // CScriptConditionTutorialSpellMemorized
    case 55:  // CScriptConditionTutorialGetSkillPointsLeft
    case 56:  // CScriptConditionTutorialGetBuildingTypeSelected
    case 57:  // CScriptConditionTutorialGetBuildHouseMouseToolActive
    case 58:  // CScriptConditionTutorialStateSet
    case 59:  // CScriptConditionTagExists
    case 60:  // CScriptConditionUserQuestionBox
    case 61:  // CScriptConditionHeroHasItemEquipped
    case 63:  // CScriptConditionFigureIsFlying
    case 64:  // CScriptConditionHeroHasAbility
    case 65:  // CScriptConditionIsSurianWithAvatar
    case 66:  // CScriptConditionIsGameUnblocked
      // 62 is not in this run because it has its own case at the top; the order of the labels
      // means nothing to a switch.
      NoCondition(id);
    default:
      // Takes 67 and up. A new condition type needs a case here or a family that claims its id
      // before saves holding it can be read.
      NoCondition(id);
  }
}
