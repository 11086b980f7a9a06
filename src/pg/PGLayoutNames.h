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
inline constexpr const char* kSkirmishPrepareMenu = "base\\ui\\dialogs\\pg_menu_skirmish_prepare.xml";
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
inline constexpr const char* kSkirmishSetupMenuWidgets[] = {
    "pg_menu_skirmishsetup_ok_btn",
    "pg_menu_skirmishsetup_creatures_drop_down_static",
    "pg_menu_skirmishsetup_revealmap_drop_down_static",
    "pg_menu_skirmishsetup_pvp_setup_host_maps_view",
    "pg_menu_skirmishsetup_map_selection_label",
    "pg_menu_skirmishsetup_host_minimap_label",
    "pg_skirmish_official_maps_btn",
    "pg_skirmish_user_maps_btn",
};
inline constexpr const char* kSkirmishPrepareMenuWidgets[] = {
    "pg_skirmish_prepare_host_player_listview",       "pg_menu_skirmishprepare_map_selection_label",
    "pg_skirmish_prepare_host_start_game_btn",        "pg_menu_skirmishprepare_host_minimap_label",
    "pg_menu_skirmishprepare_playercount_num_label", "pg_menu_skirmishprepare_teamcount_num_label",
};
inline constexpr const char* kOptionsDialogWidgets[] = {"gui_dialog_options_cancel_button"};
inline constexpr const char* kReplaysDialogWidgets[] = {"pg_dialog_replays_close_btn"};

// The menus' shared elements are built in code, not looked up. The LAN,
// Internet and campaign menus and the two dialogs are stand-ins that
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
    {"CPGMenuSkirmishSetup", kSkirmishSetupMenu, true, kSkirmishSetupMenuWidgets},
    {"CPGMenuSkirmishPrepare", kSkirmishPrepareMenu, true, kSkirmishPrepareMenuWidgets},
    {"CGUIDialogOptions", kOptionsDialog, true, kOptionsDialogWidgets},
    {"CPGDialogReplays", kReplaysDialog, true, kReplaysDialogWidgets},
};

}  // namespace pglayout
