/*
 * Reads, writes and names a script action by its numeric type and the id of its state machine. The
 * stream constructor and Save share one short record, a version byte and the state machine id,
 * while the type is handed in by whoever builds the action. The name table serves ToString and has
 * no part in the record or the checksum.
 */
#include "script/actions/ScriptAction.h"

#include "base/BaseStream.h"

namespace {
// One row of the name table. The names are string literals, which live as long as the program, so
// their pointers can be handed out and need no freeing.
struct SName {
  uint32_t type;
  const char* name;
};

// Ids missing here have no name.
constexpr SName kNames[] = {
    {0, "ValueModify"}, {1, "CounterModify"}, {2, "CommandGoto"}, {3, "TimeStampSet"}, {4, "TimeStampReset"},
    {5, "Spawn"}, {6, "HealthManaModify"}, {7, "ValueRandom"}, {8, "SetStillCamera"}, {9, "StopStillCamera"},
    {10, "CutSceneBegin"}, {11, "CutSceneEnd"}, {12, "CutSceneSay"}, {13, "CutSceneOutCry"},
    {14, "FigureLookAt"}, {15, "SetQuestState"}, {16, "PlayOneTimeAnim"}, {17, "GiveAvatarXP"},
    {18, "ActivateClan"}, {19, "TransferPlayerKit"}, {20, "HoldPosition"}, {21, "FigureVanish"},
    {22, "FigureKill"}, {25, "ChangeObject"}, {26, "FigureStopJob"}, {27, "FigureChangePlayer"},
    {28, "PlaceObject"}, {29, "PlayerAddMoney"}, {30, "PlayerSubMoney"}, {32, "PlayerTransferGood"},
    {33, "FigureTeleport"}, {34, "PlayerGiveItem"}, {35, "PlayerTakeItem"}, {36, "StringVariableSet"},
    {37, "StartEffect"}, {38, "StopEffect"}, {39, "StartSound"}, {40, "StartSound"}, {41, "StopSound"},
    {42, "StartVisualTimer"}, {43, "StopVisualTimer"}, {44, "SetDialog"}, {45, "Say"}, {46, "Choice"},
    {47, "DialogRequestEnd"}, {48, "DialogRequestBegin"}, {49, "ShowChoices"}, {51, "DialogEnable"},
    {52, "DialogEnd"}, {53, "FigureChangeTeam"}, {54, "SpawnNPC"}, {55, "SpawnRTS"}, {56, "RespawnNPC"},
    {57, "PlayerChangeTeam"}, {58, "LeverEnable"}, {59, "LeverSwitchState"}, {60, "FigureCastSpell"},
    {61, "AddCameraTake"}, {62, "PlayerAddBuilding"}, {63, "PlayerAddBuildingUpgrade"},
    {64, "AiClearEnemyList"}, {65, "AiRemoveEnemy"}, {66, "AiAddEnemy"}, {67, "AiClanParameterGeneric"},
    {68, "AiClanParameterAttackFrequency"}, {69, "AiClanParameterTroupsize"},
    {70, "AiClanParameterMilitaryOffensive"}, {71, "AiClanParameterConstructionOffensive"},
    {72, "AiClanParameterLevel"}, {73, "WeatherSet"}, {74, "PlayerGameOver"}, {75, "KillBuilding"},
    {76, "PlayerHeroAdd"}, {77, "CameraTrackBegin"}, {78, "CameraTrackEnd"}, {79, "SetCurrentTake"},
    {80, "Attack"}, {81, "FigureJobTalk"}, {82, "SpawnHero"}, {83, "EntityAbilityAdd"},
    {84, "EntityAbilityRemove"}, {85, "PortalEnable"}, {86, "PortalDisable"}, {87, "Teleport2StoredPosition"},
    {88, "SpawnAvatar"}, {89, "KillAllRTSUnits"}, {90, "FigureChangeUnit"}, {91, "PlayerHeroRemove"},
    {93, "TutorialRevealUnexplored"}, {94, "TutorialText"}, {95, "FigureFollow"}, {99, "TutorialSay"},
    {100, "TutorialSetSolved"}, {101, "FigureFreeze"}, {102, "FOWDiscover"}, {103, "AddTravelStone"},
    {104, "PlatformTravelEnable"}, {105, "MinimapAlert"}, {106, "SetCamera"}, {107, "FigureHideWeapons"},
    {108, "ItemDeleteButtonEnable"}, {109, "PlayerKillCountInc"}, {110, "FigureRenderOnly"},
    {111, "FigureRenderOnlyUnhide"}, {112, "ThirdPersonFigureLookAtDirection"}, {113, "SetTutorialState"},
    {114, "ResetTutorialState"}, {116, "TutorialSetUIMarker"}, {117, "TutorialResetUIMarker"},
    {118, "SwitchMap"}, {119, "TeamSetCommonSight"}, {120, "AddLoot"}, {121, "RemoveLoot"},
    {122, "FigureSetUnswappable"}, {123, "PlayerGiveItemGeneric"}, {124, "FOWCover"},
    {125, "AtmoZoneChangeTypenFOWCover"}, {126, "EntityLootAdd"},
    {127, "PlayerVanishRTSUnitsAndBuildingChangeTeam"}, {128, "FigureWeaponsHide"},
    {129, "PlayerSwitchPlatform"}, {130, "ClearAllHate"}, {132, "EndGame"}, {133, "BuildingChangeTeam"},
    // These two have names of their own rather than those of ids 132 and 126.
    {134, "FigureSetCorpseRot"}, {135, "MessageBox"}, {136, "PlayerGiveVariableItemGeneric"},
    {137, "PlayerKitCreate"}, {138, "SpawnRTSToPlayer"}, {139, "EntityLootRemove"},
    {140, "FigureRoamingEnable"}, {142, "PlayBinkVideo"}, {146, "VisualDisplayText"},
    {147, "SetDominationPointControl"}, {148, "SetDominationTeamPoints"}, {150, "FigureLootableDirectly"},
    {151, "AddSpellAvatar"}, {152, "CopyEquipment"},
};
}  // namespace

const char* ScriptActionTypeName(uint32_t type) {
  // The ids have gaps (23, 24 and 31 have no row), so an id cannot serve as an index and the rows
  // are searched in turn. Type 25 passes the rows 0 to 22 and gives "ChangeObject". The way back
  // is not unique: 39 and 40 are both "StartSound".
  for (const SName& n : kNames) {
    if (n.type == type) return n.name;
  }
  // An unnamed id gives an empty text and not null, so ToString can write the result without a
  // test.
  return "";
}

CScriptAction::CScriptAction(uint32_t type, CBaseStreamInput& in) : m_type(type) {
  // The version byte is read only to move the stream on, and its value is dropped. Without this
  // read the id would start one byte too early.
  StreamRead<uint8_t>(in);
  m_stateMachineId = StreamRead<uint32_t>(in);
}

// Writes the bare name, without the state machine id; a type that has no row adds an empty text.
void CScriptAction::ToString(CBaseStreamTextOutput& out) const { out.Write(ScriptActionTypeName(m_type)); }

// Feeds the type, which Save leaves out, and no version byte. Two actions of different types in
// the same state machine therefore feed different bytes, and a new version number in Save would
// leave the checksum alone.
void CScriptAction::WriteCrc(CBaseStreamOutput& out) const {
  StreamWrite<uint32_t>(out, m_type);
  StreamWrite<uint32_t>(out, m_stateMachineId);
}

// The type is not part of this record, yet the constructor needs it as an argument, so it has to
// reach the loader by another way. The mode is ignored: the record is the same 5 bytes in each. A
// field added here must also be read in the constructor, in the same order.
void CScriptAction::Save(CBaseStreamOutput& out, uint32_t /*mode*/) const {
  StreamWrite<uint8_t>(out, 0);
  StreamWrite<uint32_t>(out, m_stateMachineId);
}
