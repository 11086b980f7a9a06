#pragma once
// The names the pre-game screens and the dev layouts share, in one place:
// which layout files exist, which widgets each must hold (the names the menu
// code looks up, and the ones the stand-ins were given here), the text tags
// the code asks for outside the layouts, and the textures the code sets
// itself. The layouts' own text tags and textures are read from the files.

#include <array>

struct SDevLayoutNames {
  const char* file;  // below the game folder; every one has a "_01" twin
  std::array<const char*, 10> widgets;
};

// The Back-only stand-ins (LAN, Internet, campaign, options, replays) leave
// through the menus' shared back button or through the one button named here.
inline constexpr SDevLayoutNames kDevLayouts[] = {
    {"base/ui/dialogs/pg_menu_main.xml",
     {"pg_menu_main_mb2_logo_lbl", "pg_menu_main_options_btn", "pg_menu_main_quit_btn", "pg_menu_main_credits_btn",
      "pg_menu_main_campaign_resume_btn", "pg_menu_main_lan_btn", "pg_menu_main_internet_btn",
      "pg_menu_main_singleplayer_btn", "pg_menu_main_replays_btn", "pg_menu_main_version_lbl"}},
    {"base/ui/dialogs/pg_menu_singleplayer.xml",
     {"pg_menu_singleplayer_campaign_addon2_btn", "pg_menu_singleplayer_skirmish_btn",
      "pg_menu_singleplayer_domination_btn", "pg_menu_singleplayer_option_btn", "pg_menu_singleplayer_back_btn"}},
    {"base/ui/dialogs/pg_menu_credits.xml", {"pg_menu_credits_view"}},
    {"base/ui/dialogs/pg_intro_layer.xml", {"pg_intro_layer_bink_player"}},
    {"base/ui/dialogs/pg_menu_lan_pvp.xml", {"pg_menu_lan_pvp_standin_lbl"}},
    {"base/ui/dialogs/pg_menu_inet_lobby.xml", {"pg_menu_inet_lobby_standin_lbl"}},
    {"addon2/ui/dialogs/pg_menu_campaign_addon2.xml", {"pg_menu_campaign_addon2_standin_lbl"}},
    {"base/ui/dialogs/pg_dialog_options.xml", {"gui_dialog_options_cancel_button"}},
    {"base/ui/dialogs/pg_dialog_replays.xml", {"pg_dialog_replays_close_btn"}},
};

// The credits' content, built into the credits view (no twin).
inline constexpr const char* kDevCreditsContent = "base/ui/dialogs/credits.xml";

// Text tags the screens' code looks up itself (titles, the shared buttons,
// message boxes).
inline constexpr const char* kDevCodeTextTags[] = {
    "PgMnuMainTitle", "PGSingleplayerTitle", "PGBtnOptions", "PGBtnOptionsQI", "PGBtnBack",
    "MBMessageConnecting", "MBMessageConnectionFailed", "MBBtnOk", "MBBtnCancel", "MBBtnYes", "MBBtnNo", "MBBtnRetry"};

// Textures the menu code sets itself: the shared title, quick-info box and
// buttons, and the logos of the installed content.
inline constexpr const char* kDevCodeTextures[] = {
    "base/gfx/ui/main_menu/main_headline_back.tga", "base/gfx/ui/main_menu/main_tooltipp_box.tga",
    "base/gfx/ui/main_menu/main_button_up.tga",     "base/gfx/ui/main_menu/main_button_over.tga",
    "base/gfx/ui/main_menu/main_button_down.tga",   "addon1/gfx/ui/main_menu/mythbinder2_logo_addon1.tga",
    "addon2/gfx/ui/main_menu/mythbinder2_logo_addon2.tga"};

// The cursor list, and the folder of the credits' slide show.
inline constexpr const char* kDevCursorFile = "base/gfx/ui/cursor/MouseCursors.xml";
inline constexpr const char* kDevCreditsFolder = "base/gfx/ui/credits/";
