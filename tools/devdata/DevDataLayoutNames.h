#pragma once
// What the dev game folder must hold beyond its layouts: the text tags the
// pre-game code asks for outside the layouts, and the textures the code sets
// itself. The layouts' own text tags and textures are read from the files.

// The layout files and the widget names the screens look up are the screen
// code's own list (src/pg/PGLayoutNames.h); the dev layouts are checked
// against it, so the two cannot drift.

// Text tags the screens' code looks up itself (titles, the shared buttons,
// message boxes).
inline constexpr const char* kDevCodeTextTags[] = {
    "PgMnuMainTitle", "PGSingleplayerTitle", "PGBtnOptions", "PGBtnOptionsQI", "PGBtnBack",
    "MBMessageConnecting", "MBMessageConnectionFailed", "MBBtnOk", "MBBtnCancel", "MBBtnYes", "MBBtnNo", "MBBtnRetry",
    // The load screen's state line.
    "LoadScrPressKey", "LoadScrWaitingForOthers",
    // The in-game chat's targets.
    "ChatTargetAll", "ChatTargetTeam",
    // The skirmish menus.
    "PGSkrmshSetupTitle", "PGInetPvPSetupGameModeDomination", "PGSkrmshSetupCreepsOn", "PGSkrmshSetupCreepsOff",
    "PGSkrmshSetupRevealMapOn", "PGSkrmshSetupRevealMapOff", "PGSkrmshPrepareTitle", "PGSkrmshPreparePlayerCol",
    "PGSkrmshPrepareFractionCol", "PGSkrmshPrepareTeamCol", "PGSkrmshPrepareColorCol", "PGSkrmshStartBtnQI",
    "PGSkrmshPrepareErrorReasonNoEnemys", "PGSkrmshPrepareErrorReasonWrongTeams", "PGPlayerTypeHuman",
    "PGPlayerTypeComputer", "PGPlayerTypeClosed", "PGSkrmshPrepareFractionRandom", "PGFractionRealm",
    "PGFractionPact", "PGFractionClan", "PGFractionDraveth", "PGFractionDemonic", "MBTopicError",
    "PGSkrmshAvatarLoadError",
    // The campaign menu.
    "PGSpCampaignAddon2Title", "PGSpCampaign_TutorialOff_Btn", "PGSpCampaign_TutorialFull_Btn",
    "MBTopicSavegameDelete", "MBMessageDeleteSavegame",
    // The replays dialog's headers and message boxes.
    "PGReplayDateColumn", "PGReplayMapColumn", "PGReplayDurationColumn", "PGReplayAvatarColumn",
    "PGMBReplayNotFoundCaption", "PGMBReplayNotFoundText", "PGMBReplayMapNotFoundCaption", "PGMBReplayMapNotFoundText",
    "PGMBReplayDeleteCaption", "PGMBReplayDeleteText",
    // The in-game menu's questions and stand-ins, the defeat dialog's questions.
    "MBQuitGameCaption", "MBMessageConfirmQuit", "MBHostLeaveCoopCaption", "MBHostLeaveCoopText",
    "MBHostLeavePvPCaption", "MBHostLeavePvPText", "MBSaveReplayCaption", "MBSaveReplayText", "IngameMenuLoad",
    "IngameMenuSave",
    // The campaign's load and save dialogs and the end of a game.
    "IGMenuLoad_MBDeleteCaption", "IGMenuLoad_MBDeleteText", "IGMenuSave_MBDeleteCaption", "IGMenuSave_MBDeleteText",
    "IGMenuSave_MBOverwriteCaption", "IGMenuSave_MBOverwriteText", "ErrCaption", "ErrDeSync",
    "MBNetworkCaption", "MBSessionTerminatedText",
    "MBMessageSaveFailed",
    // The options dialog's entries and its Default question.
    "PGDialogOptions_ON_Btn", "PGDialogOptions_OFF_Btn", "PGDialogOptions_LOW_Btn", "PGDialogOptions_MEDIUM_Btn",
    "PGDialogOptions_HIGH_Btn", "PGDialogOptions_VERYHIGH_Btn", "PGDialogOptions_MAXIMUM_Btn",
    "PGDialogOptions_NORMAL_Btn", "PGDialogOptions_Zoomlevel1_Btn", "PGDialogOptions_Zoomlevel2_Btn",
    "PGDialogOptions_PerspectiveMode1_Btn", "PGDialogOptions_PerspectiveMode2_Btn",
    "PGDialogOptions_PerspectiveMode3_Btn", "PGDialogOptions3rdBehaveOpt1", "PGDialogOptions3rdBehaveOpt2",
    "PGDialogOptions3rdBehaveOpt3", "PGSpCampaign_DifficultyEasy_Btn", "PGSpCampaign_DifficultyNormal_Btn",
    "PGSpCampaign_DifficultyHard_Btn", "PGSpCampaign_DifficultyVeryHard_Btn", "MBTopicOptions",
    "MBMessageResetToDefault",
    // The multiplayer texts: fractions, joinability, refused joins, matchmaking results, list headers.
    "PGFractionUndead", "MBMessageBuildMismatch", "MBMessageBuildTypeMismatch", "MBMessageAddon1NotInstalled",
    "MBMessageAddon2NotInstalled", "MBMessageGameDataMismatch", "MBMessageGameDataAddon1Mismatch",
    "MBMessageMapNotFound", "MBMessageMapChecksumMismatch", "NetErrHostReject", "NetErrHostBanned",
    "NetErrHostDoubleName", "NetErrInvalidApp", "NetErrInvalidDevAddr", "NetErrInvalidFlags", "NetErrInvalidHostAddr",
    "NetErrInvalidInstance", "NetErrInvalidInterface", "NetErrInvalidPassword", "NetErrNoConnection", "NetErrNotHost",
    "NetErrSessionFull", "NetErrUndefined", "MBMessageFailed", "MBMessageInvalidServerAddress",
    "MBMessageUserConnected", "MBMessageTimeout", "MBMessageConnectionReset", "MBMessageInvalidUsername",
    "MBMessageInvalidPasswort", "MBMessageUserExists", "MBMessageUserLoggedIn", "MBMessageAccountDisabled",
    "MBMessageAccountExpired", "MBMessageServiceUnavailable", "MBMessageScriptError", "MBMessageInvalidParameter",
    "MBMessageJoinFailed", "MBMessageAlreadyInChannel", "MBMessageUnknownError", "PGLANPvPPrepareHostPlayerCol",
    "PGLANPvPPrepareHostFractionCol", "PGLANPvPPrepareHostTeamCol", "PGLANPvPPrepareHostColorCol",
    "PGLANPvPPrepareHostStatusCol", "PGInetPvPHostPreparePlayerCol", "PGInetPvPHostPrepareFractionCol",
    "PGInetPvPHostPrepareTeamCol", "PGInetPvPHostPrepareColorCol", "PGInetPvPHostPrepareStatusCol",
    // The host rooms: title, place states, the start's warnings.
    "PGLANPvPPrepareHost", "PGPlayerStateReady", "PGPlayerStateNotReady", "MBTopicSettingsWarning",
    "MBMessageOpenSlots", "MBMessageNotReady", "MBMessageTooManyPlayers", "MBMessageDuplicateColors",
    // The client rooms: title, refused joins.
    "PGLANPvPPrepareClnt", "MBTopicConnecting",
    // The lobby's chat panel: the greeting on entering a chat channel.
    "PGInetLobbyChatHereIAm",
    // The login and account dialogs.
    "PGInetLoginName", "PGInetLoginPassword", "PGInetLoginBtn", "PGInetLoginCreateAccountBtn",
    "PGInetLoginPasswordRepeat", "PGInetLoginEmail", "MBTopicAccountCreation", "MBMessageCreatingAccount",
    "MBMessageInvalidNickname", "MBMessageFirstPWError", "MBMessageSecondPWError", "MBMessagePasswordsMismatch",
    "MBMessageEmailError",
    // The LAN session browser: title, columns, cells, refusals.
    "PGLANPvPTitle", "PGLANPvPHostsCol", "PGLANPvPMapCol", "PGMenuMPGameType", "PGLANPvPPlayersCol",
    "PGLANPvPStatusCol", "PGInetPvPSetupGameModePvP", "PGInetPvPSetupGameModeCoop", "PGMPSessionStateOpen",
    "PGMPSessionStateClosed", "MBMessageGameRunning", "MBMessageNoPlayerName", "MBMessageInvalidPlayerName",
    // The LAN host set-up: title, default game name, refusals.
    "PGLANPvPSetupTitle", "PGDefaultSessionName", "MBMessageSelectMap", "MBMessageMapPathTooLong",
    "MBMessageNoSessionName",
    "MBMessageInvalidSessionName", "MBMessageNoTeamsetup", "MBMessageAvatarExists",
    // The LAN nickname dialog's default name.
    "PGDefaultPlayerName",
    // The replay controls' pause button.
    "ReplayPause", "ReplayResume",
    // The conversation bar's skip button and end answer.
    "DlgModeSkp", "DlgModeCcl",
    // The top bar's tooltips and its worker count with a queue.
    "TopbTTPartyFollow", "TopbTTPartyFollowDesc", "TopbTTInv", "TopbTTQst", "TopbTTMount", "TopbTTMap",
    "TopbTTMenuBtn", "TopbTTMenuBtnDesc", "TopbTTLogBtn", "TopbTTLogBtnDesc", "TopbTTAvatarLvlUp",
    "TopbTTAvatarLvlUpExt", "TopbTTHeroLvlUp", "TopbTTHeroLvlUpExt", "TopbTTGroupDefineFmt", "TopbTTGroupDefineExt",
    "TopbTTGroupDefineDisbandExt", "TopbTTGroupFmt", "TopbTTFigLvl", "TopbTTWarrior_1", "TopbTTWarrior_2",
    "TopbTTWarrior_3", "TopbTTWarrior_4", "TopbTTWorkerLvlCosts", "TopbTTWorkerCount", "TopbTTWorkerCosts",
    "TopbTTWorkerMaxedOut", "TopbTTWorkerCostsExt", "TopbWorkerQueueFmt",
    // The outcry messages.
    "OCLvlUpAvatar", "OCLvlUpHeroes", "OCLvlUpRTS", "OCQuestSolved", "OCXPGained", "OCQuestNew",
    "OCQuestKillCountFmt", "OCQuestReward", "OCBindstoneClaimed", "OCItemReceived", "OCSavegameSaved",
    // The minimap's buttons and its destroy confirmation.
    "QAHQ", "QAHQDesc", "QACastle", "QACastleDesc", "QAFieldCamp", "QAFieldCampDesc", "QADarkFortress",
    "QADarkFortressDesc", "QABarracks", "QABarracksDesc", "QAWarriorHall", "QAWarriorHallDesc", "QAFightingPit",
    "QAFightingPitDesc", "QAShadowCrystal", "QAShadowCrystalDesc", "QADragonDen", "QADragonDenDesc", "QAStronghold",
    "QAStrongholdDesc", "QATrollLair", "QATrollLairDesc", "QATowerOfFaces", "QATowerOfFacesDesc", "QANexus",
    "QANexusDesc", "QAHeroHall", "QAHeroHallDesc", "QAAlert", "QAAlertDesc", "MMTTKill", "MMTTKillExt",
    "MMTTKillUnit", "MMTTKillUnitExt", "MMTTKillBuilding", "MMTTKillBuildingExt", "MBKillEntitiesCaption",
    "MBKillEntitiesText",
    // The detail view's buttons, the figure's name and the building and figure tooltips.
    "QAFollow", "QAFollowDesc", "QAHold", "QAHoldDesc", "QAScout", "QAScoutDesc", "QAPatrol", "QAPatrolDesc",
    "QACrusade", "QACrusadeDesc", "DVTTIdleWorker", "DVTTIdleWorkerExt", "DVTTSelectTroops", "DVTTSelectTroopsDesc",
    "DVTTNextEnemy", "DVTTNextEnemyDesc", "DVTTFigureDead", "DVTTBuildingLvl", "DVTTBuildingAC", "DVTTBuildingHealth",
    "DVTTBuildingUnitLimit", "DVTTFigureLvl", "DVTTFigureAC", "DVTTFigureHealth", "DVTTFigureMana", "DVTTAvatarXP",
    "DVTTFigureMelee", "DVTTFigureMeleeFmt", "DVTTFigureRanged", "DVTTFigureRangedFmt",
    // The skill tree's and the spell book's tooltips.
    "SkltrAutoskillingDesc", "InvSkillCombatGain", "InvSkillMagicGain", "InvSkillDravethGain", "SplbAutoMemDesc",
    "InvTTPrevPage", "InvTTNextPage",
    // The quest book's headers and the world map's refused travel.
    "QstLstMainQst", "QstLstSideQst", "QstLstAct", "QstLstChapter", "QstDscGoal", "QstDscDsc", "WMTTTravelNotPossible"};

// Textures the menu code sets itself: the shared title, quick-info box and
// buttons, and the logos of the installed content.
inline constexpr const char* kDevCodeTextures[] = {
    // The tutorial marker that the dev campaign's script sets.
    "base/gfx/ui/tutorial/tutorial_marker.tga",
    // The automatic skill and spell-memory buttons, off and on.
    "base/gfx/ui/skilltree/skill_button_autoskill_up.tga", "base/gfx/ui/skilltree/skill_button_autoskill_over.tga",
    "base/gfx/ui/skilltree/skill_button_autoskill_down.tga", "base/gfx/ui/skilltree/skill_button_no_autoskill_up.tga",
    "base/gfx/ui/skilltree/skill_button_no_autoskill_over.tga",
    "base/gfx/ui/skilltree/skill_button_no_autoskill_down.tga",
    "base/gfx/ui/main_menu/main_headline_back.tga", "base/gfx/ui/main_menu/main_tooltipp_box.tga",
    "base/gfx/ui/main_menu/main_button_up.tga",     "base/gfx/ui/main_menu/main_button_over.tga",
    "base/gfx/ui/main_menu/main_button_down.tga",   "addon1/gfx/ui/main_menu/mythbinder2_logo_addon1.tga",
    // The item buttons' set highlight and set marker.
    "base/gfx/ui/equipment/equi_button_item_inner_highlight.tga", "base/gfx/ui/equipment/equi_item_set_icon.tga",
    "addon2/gfx/ui/main_menu/mythbinder2_logo_addon2.tga",
    // The HUD's team-score and script text displays.
    "base/gfx/ui/main_menu/Team_Score_Back.tga", "addon2/gfx/ui/main_menu/main_button_up_01.tga",
    "base/gfx/ui/main_menu/main_listview_column_big_up.tga",
    "base/gfx/ui/main_menu/main_listview_column_middle2_up.tga",
    // The LAN browser's and the cooperative rooms' column headers.
    "base/gfx/ui/main_menu/main_listview_column_small_up.tga",
    "base/gfx/ui/main_menu/main_listview_column_big2_up.tga",
    "base/gfx/ui/main_menu/main_listview_column_middle3_up.tga",
    // The versus rooms' small column headers.
    "base/gfx/ui/main_menu/main_listview_column_small2_up.tga",
    // The replays dialog's column headers and product icon.
    "base/gfx/ui/main_menu/main_playback_column_small_up.tga", "base/gfx/ui/main_menu/main_playback_column_small_over.tga",
    "base/gfx/ui/main_menu/main_playback_column_small_down.tga",
    "base/gfx/ui/main_menu/main_playback_column_middle_up.tga",
    "base/gfx/ui/main_menu/main_playback_column_middle_over.tga",
    "base/gfx/ui/main_menu/main_playback_column_middle_down.tga", "base/gfx/ui/main_menu/main_playback_column_big_up.tga",
    "base/gfx/ui/main_menu/main_playback_column_big_over.tga", "base/gfx/ui/main_menu/main_playback_column_big_down.tga",
    "base/gfx/ui/icon/icon_cindervault_small.tga", "base/gfx/ui/icon/icon_cindervault_big.tga",
    // The avatar panel's backgrounds per view, full and small.
    "base/gfx/ui/main_menu/main_character_screen_back_left_small.tga",
    "base/gfx/ui/main_menu/main_character_screen_saved_back_left.tga",
    "base/gfx/ui/main_menu/main_character_screen_saved_back_left_small.tga",
    "base/gfx/ui/main_menu/main_character_screen_template_back_left.tga",
    "base/gfx/ui/main_menu/main_character_screen_template_back_left_small.tga",
    "base/gfx/ui/main_menu/main_character_screen_back_left_import.tga",
    "base/gfx/ui/main_menu/main_character_screen_back_left_import_small.tga",
    "base/gfx/ui/main_menu/main_character_screen_empty_back_left.tga",
    "base/gfx/ui/main_menu/main_character_screen_empty_back_left_small.tga",
    // The message box: its back and its buttons' four states.
    "base/gfx/ui/message_box/message_back.tga", "base/gfx/ui/message_box/choose_button_big_up.tga",
    "base/gfx/ui/message_box/choose_button_big_disabled.tga", "base/gfx/ui/message_box/choose_button_big_over.tga",
    "base/gfx/ui/message_box/choose_button_big_down.tga",
    // The scroll views' and sliders' bars, and the set-up's preview of a map without one.
    "base/gfx/ui/icon/scrollbar_up_btn.tga", "base/gfx/ui/icon/scrollbar_down_btn.tga",
    "base/gfx/ui/icon/scrollbar_scroll_btn.tga", "base/gfx/ui/icon/scrollbar_horizontal_back.tga",
    "base/gfx/ui/icon/scrollbar_left.tga", "base/gfx/ui/icon/scrollbar_right.tga",
    "base/gfx/ui/icon/scrollbar_handle_vertical.tga", "base/gfx/ui/icon/scrollbar_vertical_back.tga",
    "base/gfx/ui/main_menu/dummy_minimap.bmp",
    // The drop-downs' opener, named without extension (the loader tries each).
    "base/gfx/ui/icon/dropdown_down_btn.tga", "base/gfx/ui/icon/dropdown_down_btn_disabled.tga",
    // The Internet host room's place buttons.
    "base/gfx/ui/main_menu/main_lan_host_settings_button_large_up.tga",
    // The equipment's combat-mode button in its looks.
    "base/gfx/ui/equipment/equi_button_range_melee_up.tga", "base/gfx/ui/equipment/equi_button_range_melee_over.tga",
    "base/gfx/ui/equipment/equi_button_range_melee_down.tga", "base/gfx/ui/equipment/equi_button_range_pasive_up.tga",
    "base/gfx/ui/equipment/equi_button_range_pasive_over.tga",
    "base/gfx/ui/equipment/equi_button_range_pasive_down.tga",
    "base/gfx/ui/equipment/equi_button_range_pasive_disabeld.tga",
    "base/gfx/ui/equipment/equi_button_range_disabled.tga",
    // The quest book's page and the world map's back.
    "base/gfx/ui/questbook/questbook_page_left_solved.tga", "addon2/gfx/ui/worldmap/worldmap_back.tga"};

// The cursor list, and the folder of the credits' slide show.
inline constexpr const char* kDevCursorFile = "base/gfx/ui/cursor/MouseCursors.xml";
inline constexpr const char* kDevCreditsFolder = "base/gfx/ui/credits/";
