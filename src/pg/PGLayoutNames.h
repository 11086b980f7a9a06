#pragma once
// Every layout file the pre-game's screens load and every widget name each
// screen looks up in it: the contract between the screen classes and the
// layouts of the game folder (a test checks the layouts against it). The
// wide-screen twin of a layout ("_01" before ".xml") holds the same names.

#include <span>

struct SPGLayoutUse {
  const char* screenClass;
  const char* layoutFile;  // below the game folder
  bool hasWideTwin;
  std::span<const char* const> widgets;
};

namespace pglayout {

inline constexpr const char* kMainMenu = "base\\ui\\dialogs\\pg_menu_main.xml";
inline constexpr const char* kSingleplayerMenu = "base\\ui\\dialogs\\pg_menu_singleplayer.xml";
inline constexpr const char* kIntroLayer = "base\\ui\\dialogs\\pg_intro_layer.xml";
inline constexpr const char* kCreditsMenu = "base\\ui\\dialogs\\pg_menu_credits.xml";
inline constexpr const char* kCreditsContent = "base\\ui\\dialogs\\credits.xml";
inline constexpr const char* kLanMenu = "base\\ui\\dialogs\\pg_menu_lan_pvp.xml";
inline constexpr const char* kInternetMenu = "base\\ui\\dialogs\\pg_menu_inet_lobby.xml";
inline constexpr const char* kCampaignAddon2Menu = "addon2\\ui\\dialogs\\pg_menu_campaign_addon2.xml";
inline constexpr const char* kSkirmishSetupMenu = "base\\ui\\dialogs\\pg_menu_skirmish_setup.xml";
inline constexpr const char* kOptionsDialog = "base\\ui\\dialogs\\pg_dialog_options.xml";
inline constexpr const char* kReplaysDialog = "base\\ui\\dialogs\\pg_dialog_replays.xml";

inline constexpr const char* kMainMenuWidgets[] = {
    "pg_menu_main_mb2_logo_lbl", "pg_menu_main_options_btn",         "pg_menu_main_quit_btn",
    "pg_menu_main_credits_btn",  "pg_menu_main_campaign_resume_btn", "pg_menu_main_lan_btn",
    "pg_menu_main_internet_btn", "pg_menu_main_singleplayer_btn",    "pg_menu_main_replays_btn",
    "pg_menu_main_version_lbl",
};
inline constexpr const char* kSingleplayerMenuWidgets[] = {
    "pg_menu_singleplayer_back_btn",
    "pg_menu_singleplayer_option_btn",
    "pg_menu_singleplayer_campaign_addon2_btn",
    "pg_menu_singleplayer_skirmish_btn",
    "pg_menu_singleplayer_domination_btn",
};
inline constexpr const char* kIntroLayerWidgets[] = {"pg_intro_layer_bink_player"};
inline constexpr const char* kCreditsMenuWidgets[] = {"pg_menu_credits_view"};
inline constexpr const char* kOptionsDialogWidgets[] = {"gui_dialog_options_cancel_button"};
inline constexpr const char* kReplaysDialogWidgets[] = {"pg_dialog_replays_close_btn"};

inline constexpr const char* kGuiLoadScreen = "base\\ui\\dialogs\\gui_load_screen.xml";
inline constexpr const char* kGuiAutoSave = "base\\ui\\dialogs\\gui_Auto_save.xml";
inline constexpr const char* kGuiLoadScreenWidgets[] = {
    "gui_load_screen_progress", "gui_load_screen_load_state", "gui_load_screen_mapname_text",
    "gui_load_screen_mapname_back", "gui_load_screen_desc_text"};
inline constexpr const char* kGuiAutoSaveWidgets[] = {"gui_load_screen_progress"};

// The menus' shared elements are built in code, not looked up. The LAN,
// Internet, campaign and skirmish menus and the two dialogs are stand-ins that
// only lead back (the menus through the shared back button).
inline constexpr SPGLayoutUse kUses[] = {
    {"CPGMenuMain", kMainMenu, true, kMainMenuWidgets},
    {"CPGMenuSingleplayer", kSingleplayerMenu, true, kSingleplayerMenuWidgets},
    {"CPGIntroLayer", kIntroLayer, false, kIntroLayerWidgets},
    {"CPGMenuCredits", kCreditsMenu, false, kCreditsMenuWidgets},
    {"CPGMenuCredits", kCreditsContent, false, {}},
    {"CPGMenuLANPvP", kLanMenu, true, {}},
    {"CPGMenuINetLobby", kInternetMenu, false, {}},
    {"CPGMenuCampaignAddon2", kCampaignAddon2Menu, true, {}},
    {"CPGMenuSkirmishSetup", kSkirmishSetupMenu, false, {}},
    {"CGUIDialogOptions", kOptionsDialog, true, kOptionsDialogWidgets},
    {"CPGDialogReplays", kReplaysDialog, true, kReplaysDialogWidgets},
    // The running game's layers and its role-playing dialogs (stand-ins).
    {"CGUILoadScreen", kGuiLoadScreen, true, kGuiLoadScreenWidgets},
    {"CGUIAutoSave", kGuiAutoSave, true, kGuiAutoSaveWidgets},
    {"CGUIEquipmentDialog", "base\\ui\\dialogs\\gui_equipment_dialog.xml", true, {}},
    {"CGUIInventoryDialog", "base\\ui\\dialogs\\gui_inventory_dialog.xml", true, {}},
    {"CGUISkillTreeDialog", "base\\ui\\dialogs\\gui_skill_tree_dialog.xml", true, {}},
    {"CGUISpellbookDialog", "base\\ui\\dialogs\\gui_spellbook_dialog.xml", true, {}},
    {"CGUILootDialog", "base\\ui\\dialogs\\gui_loot_dialog.xml", true, {}},
    {"CGUIMerchantDialog", "base\\ui\\dialogs\\gui_merchant_dialog.xml", true, {}},
    {"CGUIQuestDescriptionDialog", "base\\ui\\dialogs\\gui_quest_description_dialog.xml", true, {}},
    {"CGUIQuestListDialog", "base\\ui\\dialogs\\gui_quest_list_dialog.xml", true, {}},
    {"CGUIWorldMapDialog", "base\\ui\\dialogs\\gui_world_map_dialog.xml", true, {}},
};

}  // namespace pglayout
