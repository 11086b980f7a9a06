/*
 * Holds compile-time tables only: path constants, arrays of widget names and, at the end, kUses,
 * whose rows join a class name, a path, a wide-twin flag and the matching array. The arrays come
 * first because a row views its array through a span, so a name added to an array appears in kUses
 * without touching the row. A new screen needs its path and names above kUses and then a row in
 * it; an array without a row still compiles, but code that walks kUses does not reach it.
 */
#pragma once
// Every layout file the pre-game's screens load and every widget name each
// screen looks up in it: the contract between the screen classes and the
// layouts of the game folder (a test checks the layouts against it). The
// wide-screen twin of a layout ("_01" before ".xml") holds the same names.

#include <span>

// One row stands for one class using one layout file, so a class with two files takes two rows, as
// CPGMenuCredits does. The rows are filled by position, as class, file, twin and widgets, so
// reordering these fields means reordering each row of kUses. The struct owns nothing: its
// pointers and its span refer to string literals and namespace-scope arrays that live as long as
// the program, which keeps copies cheap and lets the whole table be constexpr.
struct SPGLayoutUse {
  // Plain text, not tied to the C++ type: after a class is renamed the old string stays and still
  // compiles. It is no unique key either, since CPGMenuCredits stands in two rows.
  const char* screenClass;
  // Names the normal layout even when a wide twin exists; the twin's name is derived from this one
  // and not stored.
  const char* layoutFile;  // below the game folder
  // True promises a second file beside layoutFile: for pg_menu_main.xml that is
  // pg_menu_main_01.xml, and a widget renamed in one has to be renamed in the other too. With
  // false, as for pg_intro_layer.xml, only the one file is declared.
  bool hasWideTwin;
  // The length comes from the array's type, so there is no separate count to keep in step. Rows
  // written with {} get an empty span of size 0, and a loop over it runs zero times: the class
  // uses the file, but no widget name is declared for it.
  std::span<const char* const> widgets;
};

namespace pglayout {

inline constexpr const char* kMainMenu = "base\\ui\\dialogs\\pg_menu_main.xml";
inline constexpr const char* kSingleplayerMenu = "base\\ui\\dialogs\\pg_menu_singleplayer.xml";
inline constexpr const char* kIntroLayer = "base\\ui\\dialogs\\pg_intro_layer.xml";
// The credits screen has two files. The view named in kCreditsMenuWidgets belongs to this one, and
// kCreditsContent has a row of its own.
inline constexpr const char* kCreditsMenu = "base\\ui\\dialogs\\pg_menu_credits.xml";
// Stands in kUses under CPGMenuCredits as well, but with no widget names, so the elements of this
// file can be renamed without touching a list here.
inline constexpr const char* kCreditsContent = "base\\ui\\dialogs\\credits.xml";
// The file name says pvp although the constant does not; the row in kUses belongs to
// CPGMenuLANPvP.
inline constexpr const char* kLanMenu = "base\\ui\\dialogs\\pg_menu_lan_pvp.xml";
// The row of the cooperative host room has no wide twin while that of the versus host room has
// one, so the two rows differ in more than their names. The LAN client rooms differ in the same
// way.
inline constexpr const char* kLanCoopPrepareHost = "base\\ui\\dialogs\\pg_menu_lan_coop_prepare_host.xml";
inline constexpr const char* kLanPvPPrepareHost = "base\\ui\\dialogs\\pg_menu_lan_pvp_prepare_host.xml";
// The LAN side has a single set-up row, with no cooperative counterpart, whereas the prepare rooms
// come as a coop file and a pvp file each for host and client.
inline constexpr const char* kLanSetupHost = "base\\ui\\dialogs\\pg_menu_lan_pvp_setup_host.xml";
// The cooperative sibling, kLanCoopPrepareClient, is declared further down after the dialogs. The
// order of these path constants has no effect; only the rows of kUses pair them with classes.
inline constexpr const char* kLanPvPPrepareClient = "base\\ui\\dialogs\\pg_menu_lan_pvp_prepare_client.xml";
// This dialog has a wide twin, unlike the two Internet dialogs that follow, so renaming one of its
// widgets concerns two files.
inline constexpr const char* kLanNicknameDialog = "base\\ui\\dialogs\\pg_dialog_lan_nickname.xml";
// The rows of the Internet dialogs and menus all carry false for the wide twin. Adding a twin for
// one of them means changing the flag in its row as well as adding the file.
inline constexpr const char* kInternetLoginDialog = "base\\ui\\dialogs\\pg_dialog_inet_login.xml";
inline constexpr const char* kInternetCreateAccountDialog = "base\\ui\\dialogs\\pg_dialog_inet_create_account.xml";
inline constexpr const char* kLanCoopPrepareClient = "base\\ui\\dialogs\\pg_menu_lan_coop_prepare_client.xml";
// The constant says menu where the file and the class, CPGMenuINetLobby, say lobby.
inline constexpr const char* kInternetMenu = "base\\ui\\dialogs\\pg_menu_inet_lobby.xml";
// Follows the LAN set-up in having one row for hosting, but its file name leaves out pvp, so the
// path cannot be formed from kLanSetupHost by swapping lan for inet.
inline constexpr const char* kInternetSetupHost = "base\\ui\\dialogs\\pg_menu_inet_setup_host.xml";
inline constexpr const char* kInternetPvPPrepareHost = "base\\ui\\dialogs\\pg_menu_inet_pvp_prepare_host.xml";
inline constexpr const char* kInternetCoopPrepareHost = "base\\ui\\dialogs\\pg_menu_inet_coop_prepare_host.xml";
inline constexpr const char* kInternetPvPPrepareClient = "base\\ui\\dialogs\\pg_menu_inet_pvp_prepare_client.xml";
inline constexpr const char* kInternetCoopPrepareClient = "base\\ui\\dialogs\\pg_menu_inet_coop_prepare_client.xml";
// The one path in this header that starts in addon2 instead of base. Code that puts base in front
// of a bare file name would miss it, which is why the constants spell out the folder.
inline constexpr const char* kCampaignAddon2Menu = "addon2\\ui\\dialogs\\pg_menu_campaign_addon2.xml";
// Skirmish is split over two classes, a set-up screen and a prepare screen. Each has its own file,
// its own name list and a wide twin.
inline constexpr const char* kSkirmishSetupMenu = "base\\ui\\dialogs\\pg_menu_skirmish_setup.xml";
inline constexpr const char* kSkirmishPrepareMenu = "base\\ui\\dialogs\\pg_menu_skirmish_prepare.xml";
// The file carries the pg prefix, but the class is CGUIDialogOptions and its widget names begin
// with gui_dialog_options, so the prefix of a file does not tell the prefix of its widgets.
inline constexpr const char* kOptionsDialog = "base\\ui\\dialogs\\pg_dialog_options.xml";
inline constexpr const char* kReplaysDialog = "base\\ui\\dialogs\\pg_dialog_replays.xml";
// The "extern_xml" of the create-or-load avatar panel in the dev layouts.
inline constexpr const char* kAvatarPanel = "base\\ui\\dialogs\\pg_avatar_create_load.xml";

// The array bound is left out so that the compiler counts the entries, ten here. A misspelt name
// still compiles, because these are only strings; the mismatch shows when the name is looked up in
// the layout or when the table is checked against it.
inline constexpr const char* kMainMenuWidgets[] = {
    "pg_menu_main_mb2_logo_lbl", "pg_menu_main_options_btn",         "pg_menu_main_quit_btn",
    "pg_menu_main_credits_btn",  "pg_menu_main_campaign_resume_btn", "pg_menu_main_lan_btn",
    "pg_menu_main_internet_btn", "pg_menu_main_singleplayer_btn",    "pg_menu_main_replays_btn",
    "pg_menu_main_version_lbl",
};
// The options button is spelt option_btn here and options_btn in the main menu. The two lists
// serve different layouts, so neither spelling can stand in for the other.
inline constexpr const char* kSingleplayerMenuWidgets[] = {
    "pg_menu_singleplayer_back_btn",
    "pg_menu_singleplayer_option_btn",
    "pg_menu_singleplayer_campaign_addon2_btn",
    "pg_menu_singleplayer_skirmish_btn",
    "pg_menu_singleplayer_domination_btn",
};
// A single name is still kept in an array, because the row's span needs an array to view; a bare
// string constant would not convert to it.
inline constexpr const char* kIntroLayerWidgets[] = {"pg_intro_layer_bink_player"};
// This view is expected in pg_menu_credits.xml. It is not listed for credits.xml, whose row has an
// empty span.
inline constexpr const char* kCreditsMenuWidgets[] = {"pg_menu_credits_view"};
// Not all names follow the screen's prefix: pg_singleplayer_new_char_tutorial_dropdown lacks
// pg_menu_campaign_addon2, so a search by prefix would miss it. The endings vary too, with
// start_button beside load_btn and delete_btn. The last entry names only the widget that stands
// for the avatar panel in this layout; the controls inside the panel are listed once, in
// kAvatarPanelWidgets.
inline constexpr const char* kCampaignAddon2MenuWidgets[] = {
    "pg_menu_campaign_addon2_start_button",
    "pg_menu_campaign_addon2_load_campaign_load_btn",
    "pg_menu_campaign_addon2_load_campaign_delete_btn",
    "pg_menu_campaign_addon2_difficulty_dropdown",
    "pg_singleplayer_new_char_tutorial_dropdown",
    "pg_menu_campaign_addon2_settings_widget",
    "pg_menu_campaign_addon2_load_char_widget",
    "pg_menu_campaign_addon2_load_campaign_files_view",
    "pg_menu_campaign_addon2_map_lbl",
    "pg_menu_campaign_addon2_level_lbl",
    "pg_menu_campaign_addon2_date_lbl",
    "pg_menu_campaign_addon2_createloadavatar_widget",
};
// Two prefixes are mixed: most names start with pg_menu_skirmishsetup, while the two map-source
// buttons and the avatar widget start with pg_skirmish. The maps view even carries pvp_setup_host
// in its middle. Copy a name whole instead of building it from the screen's prefix.
inline constexpr const char* kSkirmishSetupMenuWidgets[] = {
    "pg_menu_skirmishsetup_ok_btn",
    "pg_menu_skirmishsetup_creatures_drop_down_static",
    "pg_menu_skirmishsetup_revealmap_drop_down_static",
    "pg_menu_skirmishsetup_pvp_setup_host_maps_view",
    "pg_menu_skirmishsetup_map_selection_label",
    "pg_menu_skirmishsetup_host_minimap_label",
    "pg_skirmish_official_maps_btn",
    "pg_skirmish_user_maps_btn",
    "pg_skirmish_createloadavatar_widget",
};
// The player list has a name of its own here, pg_skirmish_prepare_host_player_listview, whereas
// the LAN and Internet rooms all use pg_player_listview. Code shared between the rooms therefore
// needs the list's name handed to it or chosen by screen.
inline constexpr const char* kSkirmishPrepareMenuWidgets[] = {
    "pg_skirmish_prepare_host_player_listview",       "pg_menu_skirmishprepare_map_selection_label",
    "pg_skirmish_prepare_host_start_game_btn",        "pg_menu_skirmishprepare_host_minimap_label",
    "pg_menu_skirmishprepare_playercount_num_label", "pg_menu_skirmishprepare_teamcount_num_label",
};
// The chat ("..._chat_widget") is bound when the layout has one; so are the
// host rooms' kick and ban buttons, which the dev layouts have. The LAN
// rooms' layouts hold the chat.
inline constexpr const char* kLanCoopPrepareHostWidgets[] = {
    "pg_player_listview", "pg_menu_lan_coop_prepare_host_start_game_btn",
    "pg_menu_lan_coop_prepare_host_minimap_label", "pg_prepare_host_kick_btn", "pg_prepare_host_ban_btn",
    "pg_menu_lan_coop_prepare_host_chat_widget"};
// The start button drops the word pvp, as pg_menu_lan_prepare_host_start_game_btn, while the
// minimap label and the chat keep it. The cooperative room keeps coop in all three. The player
// list, kick and ban names are the same in both rooms, so code shared by the rooms can look those
// up without knowing the mode.
inline constexpr const char* kLanPvPPrepareHostWidgets[] = {
    "pg_player_listview", "pg_menu_lan_prepare_host_start_game_btn", "pg_menu_lan_pvp_prepare_host_minimap_label",
    "pg_prepare_host_kick_btn", "pg_prepare_host_ban_btn", "pg_menu_lan_pvp_prepare_host_chat_widget"};
// Some names contain lan_pvp_setup_host and others only lan_setup_host, even for one field: the
// password edit is without pvp and its label with it. All fourteen names have to be present in the
// normal layout and in its wide twin.
inline constexpr const char* kLanSetupHostWidgets[] = {
    "pg_menu_lan_pvp_setup_host_maps_view",
    "pg_menu_lan_pvp_setup_host_ok_btn",
    "pg_menu_lan_pvp_setup_host_teamsetups_drop_down_static",
    "pg_menu_lan_pvp_setup_host_game_name_edit",
    "pg_menu_lan_setup_host_password_edit",
    "pg_menu_lan_pvp_setup_host_password_label",
    "pg_menu_lan_setup_host_gametype_drop",
    "pg_menu_lan_pvp_setup_host_minimap_label",
    "pg_menu_lan_pvp_setup_host_mapname_label",
    "pg_menu_lan_setup_host_toggle_addon1_btn",
    "pg_menu_lan_setup_host_toggle_addon2_btn",
    "pg_menu_lan_pvp_setup_host_official_maps_btn",
    "pg_menu_lan_pvp_setup_host_community_maps_btn",
    "pg_menu_lan_setup_host_createloadavatar_widget",
};
// Thirteen names against the LAN screen's fourteen: there is an addon1 toggle but no addon2
// toggle. Code shared with the LAN set-up has to allow for that button being absent. The pvp part
// comes and goes here as well, for example in the password label but not in the password edit,
// though not for the same widgets as on the LAN side: the maps view has it there and not here.
inline constexpr const char* kInternetSetupHostWidgets[] = {
    "pg_menu_inet_setup_host_maps_view",
    "pg_menu_inet_setup_host_ok_btn",
    "pg_menu_inet_setup_host_teamsetups_drop_down_static",
    "pg_menu_inet_setup_host_game_name_edit",
    "pg_menu_inet_setup_host_password_edit",
    "pg_menu_inet_pvp_setup_host_password_label",
    "pg_menu_inet_setup_host_gametype_drop",
    "pg_menu_inet_pvp_setup_host_minimap_label",
    "pg_menu_inet_pvp_setup_host_mapname_label",
    "pg_menu_inet_setup_host_toggle_addon1_btn",
    "pg_menu_inet_pvp_setup_host_official_maps_btn",
    "pg_menu_inet_pvp_setup_host_community_maps_btn",
    "pg_menu_inet_setup_host_createloadavatar_widget",
};
// No chat widget is listed for the Internet rooms, in contrast to the LAN ones. As in the LAN
// versus room, the start button leaves out pvp while the minimap label has it.
inline constexpr const char* kInternetPvPPrepareHostWidgets[] = {
    "pg_player_listview", "pg_menu_inet_prepare_host_start_game_btn", "pg_menu_inet_pvp_prepare_host_minimap_label",
    "pg_prepare_host_kick_btn", "pg_prepare_host_ban_btn"};
// The start button keeps coop in its name, where the versus list above has no mode word. A name
// made by replacing coop with pvp would thus fit the minimap label but not the start button.
inline constexpr const char* kInternetCoopPrepareHostWidgets[] = {
    "pg_player_listview", "pg_menu_inet_coop_prepare_host_start_game_btn",
    "pg_menu_inet_coop_prepare_host_minimap_label", "pg_prepare_host_kick_btn", "pg_prepare_host_ban_btn"};
// A client room has no start, kick or ban button in its list; those belong to the host rooms. What
// remains is the shared player list and a minimap label that carries the room's own name.
inline constexpr const char* kInternetPvPPrepareClientWidgets[] = {"pg_player_listview",
                                                                     "pg_menu_inet_pvp_prepare_client_minimap_label"};
// Differs from the versus list in one word of the minimap label. That word is enough to make the
// lists not interchangeable, so each room's row has to name its own array.
inline constexpr const char* kInternetCoopPrepareClientWidgets[] = {"pg_player_listview",
                                                                      "pg_menu_inet_coop_prepare_client_minimap_label"};
// The chat name starts with pg_lan, without the menu part that the minimap label beside it has and
// that the host rooms' chat names have too. It is the third entry that the Internet client lists
// do not have.
inline constexpr const char* kLanPvPPrepareClientWidgets[] = {
    "pg_player_listview", "pg_menu_lan_pvp_prepare_client_minimap_label", "pg_lan_pvp_prepare_client_chat_widget"};
// All three names extend pg_dialog_lan_nickname, the layout's own file name, so here the prefix
// can be relied on.
inline constexpr const char* kLanNicknameDialogWidgets[] = {
    "pg_dialog_lan_nickname_name_edit", "pg_dialog_lan_nickname_ok_btn", "pg_dialog_lan_nickname_cancel_btn"};
// Two names are easy to confuse: pg_dialog_inet_login_btn is the dialog's prefix with only btn
// added, while pg_dialog_inet_login_create_account_btn is a different button of the same layout.
inline constexpr const char* kInternetLoginDialogWidgets[] = {
    "pg_dialog_inet_login_online_name_edit", "pg_dialog_inet_login_password_edit", "pg_dialog_inet_login_btn",
    "pg_dialog_inet_login_create_account_btn", "pg_dialog_inet_login_cancel_btn"};
// Mirrors the login dialog's naming: pg_dialog_inet_create_account_btn is the bare prefix with
// btn, and pg_dialog_inet_create_account_login_btn is a separate button. The password appears as
// two edits, the second with repeat in its name, so both have to exist in the layout.
inline constexpr const char* kInternetCreateAccountDialogWidgets[] = {
    "pg_dialog_inet_create_account_online_name_edit", "pg_dialog_inet_create_account_password_edit",
    "pg_dialog_inet_create_account_password_repeat_edit", "pg_dialog_inet_create_account_email_edit",
    "pg_dialog_inet_create_account_btn", "pg_dialog_inet_create_account_cancel_btn",
    "pg_dialog_inet_create_account_login_btn"};
// Has the same three parts as the versus client list, with coop in place of pvp in both
// room-specific names. Its row declares no wide twin, so only one file has to hold them.
inline constexpr const char* kLanCoopPrepareClientWidgets[] = {
    "pg_player_listview", "pg_menu_lan_coop_prepare_client_minimap_label", "pg_lan_coop_prepare_client_chat_widget"};
// Three names start with pg_menu_lan_pvp, but the avatar widget starts with pg_menu_lan_lobby. The
// Internet lobby below uses a single prefix for all four.
inline constexpr const char* kLanMenuWidgets[] = {"pg_menu_lan_pvp_host_btn", "pg_menu_lan_pvp_join_btn",
                                                    "pg_menu_lan_pvp_hosts_listview",
                                                    "pg_menu_lan_lobby_createloadavatar_widget"};
// The same four parts as on the LAN menu: host, join, the list of hosts and the avatar widget.
// Here each name is pg_menu_inet_lobby plus the part, so join becomes pg_menu_inet_lobby_join_btn.
inline constexpr const char* kInternetMenuWidgets[] = {
    "pg_menu_inet_lobby_host_btn", "pg_menu_inet_lobby_join_btn", "pg_menu_inet_lobby_hosts_listview",
    "pg_menu_inet_lobby_createloadavatar_widget"};
// Every widget the options dialog binds.
inline constexpr const char* kOptionsDialogWidgets[] = {
    "gui_dialog_options_ok_button",
    "gui_dialog_options_cancel_button",
    "gui_dialog_options_tab_game_button",
    "gui_dialog_options_tab_graphics_button",
    "gui_dialog_options_tab_audio_button",
    "gui_dialog_options_game_widget",
    "gui_dialog_options_graphics_widget",
    "gui_dialog_options_audio_widget",
    "gui_dialog_options_game_default_button",
    "gui_dialog_options_graphics_default_button",
    "gui_dialog_options_audio_default_button",
    "gui_dialog_options_game_avatarbehaviour_dropdown",
    "gui_dialog_options_game_invertyaxis_dropdown",
    "gui_dialog_options_game_flatshades_dropdown",
    "gui_dialog_options_game_borderscrolling_dropdown",
    "gui_dialog_options_game_renderdigits_dropdown",
    "gui_dialog_options_game_zoomlevel_dropdown",
    "gui_dialog_options_game_toggleperspective_dropdown",
    "gui_dialog_options_game_difficulty_dropdown",
    "gui_dialog_options_game_healthbars_dropdown",
    "gui_dialog_options_game_mousespeed_slider",
    "gui_dialog_options_game_mousesensitivity_slider",
    "gui_dialog_options_graphics_shadowoptions_dropdown",
    "gui_dialog_options_graphics_shadowoptions_label",
    "gui_dialog_options_graphics_grassoptions_dropdown",
    "gui_dialog_options_graphics_grassoptions_label",
    "gui_dialog_options_graphics_textureoptions_dropdown",
    "gui_dialog_options_graphics_anisotropyoptions_dropdown",
    "gui_dialog_options_graphics_rangeofsight_dropdown",
    "gui_dialog_options_graphics_resolution_dropdown",
    "gui_dialog_options_graphics_shaderoptions_dropdown",
    "gui_dialog_options_graphics_wateroptions_dropdown",
    "gui_dialog_options_graphics_wateroptions_label",
    "gui_dialog_options_graphics_glowoptions_dropdown",
    "gui_dialog_options_graphics_glowoptions_label",
    "gui_dialog_options_graphics_skyboxoptions_dropdown",
    "gui_dialog_options_graphics_skyboxoptions_label",
    "gui_dialog_options_graphics_autoexposureoptions_dropdown",
    "gui_dialog_options_graphics_autoexposureoptions_label",
    "gui_dialog_options_graphics_gamma_slider",
    "gui_dialog_options_audio_soundprovider_dropdown",
    "gui_dialog_options_audio_musicoptions_slider",
    "gui_dialog_options_audio_effectoptions_slider",
    "gui_dialog_options_audio_speechoptions_slider",
    "gui_dialog_options_audio_signaloptions_slider",
    "gui_dialog_options_audio_acknowledgements_dropdown",
};
// The delete and play buttons sit beside the view in one layout, and the row for CPGDialogReplays
// sets the twin flag, so all four names are needed in two files.
inline constexpr const char* kReplaysDialogWidgets[] = {"pg_dialog_replays_view", "pg_dialog_replays_play_btn",
                                                        "pg_dialog_replays_delete_btn", "pg_dialog_replays_close_btn"};
// Every control the avatar panel binds (the optional import controls
// included).
inline constexpr const char* kAvatarPanelWidgets[] = {
    "pg_dialog_avatarcreateloadsave",
    "dlg_create_load_avatar_new_character_widget",
    "dlg_create_load_avatar_select_character_widget",
    "dlg_create_load_avatar_select_template_widget",
    "dlg_create_load_avatar_3d_preview",
    "dlg_create_load_avatar_select_character_import_widget",
    "dlg_create_load_avatar_name_edit",
    "dlg_create_load_avatar_curr_avatar_lbl",
    "dlg_create_load_avatar_show_level_lbl",
    "dlg_create_load_avatar_curr_templateavatar_lbl",
    "dlg_create_load_avatar_show_templatelevel_lbl",
    "dlg_create_load_avatar_prev_avatar_btn",
    "dlg_create_load_avatar_next_avatar_btn",
    "dlg_create_load_avatar_prev_avatar_import_btn",
    "dlg_create_load_avatar_next_avatar_import_btn",
    "dlg_create_load_avatar_prev_templateavatar_btn",
    "dlg_create_load_avatar_next_templateavatar_btn",
    "dlg_create_load_avatar_prev_head_btn",
    "dlg_create_load_avatar_next_head_btn",
    "dlg_create_load_avatar_new_avatar_btn",
    "dlg_create_load_avatar_character_list_btn",
    "dlg_create_load_avatar_templates_btn",
    "dlg_create_load_avatar_delete_avatar_btn",
    "dlg_create_load_avatar_import_btn",
    "dlg_create_load_avatar_curr_avatar_import_lbl",
    "dlg_create_load_avatar_show_level_import_lbl",
    "dlg_create_load_avatar_name_import_edit",
    "dlg_create_load_avatar_male_btn",
    "dlg_create_load_avatar_female_btn",
};

// From here on come the layouts of a running game, whose classes in kUses begin with CGUI. They
// share the table with the menus, so a walk over kUses covers both kinds.
inline constexpr const char* kGuiLoadScreen = "base\\ui\\dialogs\\gui_load_screen.xml";
// The capital A in gui_Auto_save.xml is part of the name. On a file system that tells case apart a
// lower-case spelling would not be found, and the derived twin, gui_Auto_save_01.xml, keeps the
// capital too.
inline constexpr const char* kGuiAutoSave = "base\\ui\\dialogs\\gui_Auto_save.xml";
// The map name takes two entries, a text and a back, and both are looked up by name. Removing just
// one from the layout leaves the other entry valid and this one unmatched.
inline constexpr const char* kGuiLoadScreenWidgets[] = {
    "gui_load_screen_progress", "gui_load_screen_load_state", "gui_load_screen_mapname_text",
    "gui_load_screen_mapname_back", "gui_load_screen_desc_text"};
// The name is the same as the load screen's progress widget. The two do not clash, because a name
// belongs to the layout file of its row, but a search for it finds both lists, and a rename in one
// layout must not be carried into the other by mistake.
inline constexpr const char* kGuiAutoSaveWidgets[] = {"gui_load_screen_progress"};
// The skill tree's and the spell book's widgets.
inline constexpr const char* kGuiSkillTreeWidgets[] = {
    "gui_skill_tree_skill_points_label", "gui_skill_tree_dialog_Fight_widget",
    "gui_skill_tree_distributed_skill_points_display_label", "gui_skill_tree_dialog_autoskill_button",
    "gui_skill_tree_autoskilling_label", "gui_skill_tree_dialog_Fight_button", "gui_skill_tree_dialog_Magic_button",
    "gui_skill_tree_dialog_Draveth_button", "gui_skill_tree_draveth_back_wgt", "gui_skill_tree_dialog_Magic_widget",
    "gui_skill_tree_dialog_Draveth_widget", "gui_skill_tree_dialog_close_button",
    "gui_skill_tree_dialog_Fight_skill_button", "gui_skill_tree_dialog_HeavyWarfare_skill_button",
    "gui_skill_tree_dialog_CleverWarfare_skill_button", "gui_skill_tree_dialog_HeavyWeapon_skill_button",
    "gui_skill_tree_dialog_HeavyArmor_skill_button", "gui_skill_tree_dialog_FastWeapon_skill_button",
    "gui_skill_tree_dialog_RangedAttack_skill_button", "gui_skill_tree_dialog_TwoHandedSword_skill_button",
    "gui_skill_tree_dialog_TwoHandedAxe_skill_button", "gui_skill_tree_dialog_Warhammer_skill_button",
    "gui_skill_tree_dialog_PlateArmor_skill_button", "gui_skill_tree_dialog_ChainArmor_skill_button",
    "gui_skill_tree_dialog_TowerShield_skill_button", "gui_skill_tree_dialog_TwoHandedDagger_skill_button",
    "gui_skill_tree_dialog_TwoHandedFencing_skill_button", "gui_skill_tree_dialog_FightStaff_skill_button",
    "gui_skill_tree_dialog_Longbow_skill_button", "gui_skill_tree_dialog_Fastbow_skill_button",
    "gui_skill_tree_dialog_WarCrossbow_skill_button", "gui_skill_tree_dialog_Magic_skill_button",
    "gui_skill_tree_dialog_WorldMagic_skill_button", "gui_skill_tree_dialog_GodMagic_skill_button",
    "gui_skill_tree_dialog_ElementalMagic_skill_button", "gui_skill_tree_dialog_MentalMagic_skill_button",
    "gui_skill_tree_dialog_BlackMagic_skill_button", "gui_skill_tree_dialog_WhiteMagic_skill_button",
    "gui_skill_tree_dialog_FireMagic_skill_button", "gui_skill_tree_dialog_IceMagic_skill_button",
    "gui_skill_tree_dialog_EarthMagic_skill_button", "gui_skill_tree_dialog_Enchantment_skill_button",
    "gui_skill_tree_dialog_Domination_skill_button", "gui_skill_tree_dialog_Illusion_skill_button",
    "gui_skill_tree_dialog_Necromancy_skill_button", "gui_skill_tree_dialog_DeathMagic_skill_button",
    "gui_skill_tree_dialog_Demonology_skill_button", "gui_skill_tree_dialog_ProtectionMagic_skill_button",
    "gui_skill_tree_dialog_LifeMagic_skill_button", "gui_skill_tree_dialog_NatureMagic_skill_button",
    "gui_skill_tree_dialog_Draveth_skill_button", "gui_skill_tree_dialog_DravethMelee_skill_button",
    "gui_skill_tree_dialog_DravethMagic_skill_button", "gui_skill_tree_dialog_DravethHeavyCombat_skill_button",
    "gui_skill_tree_dialog_DravethSwiftCombat_skill_button",
    "gui_skill_tree_dialog_DravethBloodTransfer_skill_button", "gui_skill_tree_dialog_DravethPets_skill_button"};
// Buttons and views come in pairs: current_quests_button goes with current_quests_scroll_view, and
// the solved pair follows the same pattern.
inline constexpr const char* kGuiQuestListWidgets[] = {
    "gui_quest_list_close_button", "gui_quest_list_current_quests_button", "gui_quest_list_solved_quests_button",
    "gui_quest_list_current_quests_scroll_view", "gui_quest_list_solved_quests_scroll_view"};
// The close button abbreviates to quest_desc while the scroll view spells out quest_description,
// as the file name does.
inline constexpr const char* kGuiQuestDescriptionWidgets[] = {"gui_quest_desc_close_button",
                                                              "gui_quest_description_scroll_view"};
// The platform buttons mix cases: Ironfield and Malangar_Greens have capitals and dugout has none,
// so lower-casing a platform's name does not give its button. The button with debug in its name is
// listed like the rest and so has to stay in both layouts.
inline constexpr const char* kGuiWorldMapWidgets[] = {
    "gui_world_map_platforms_scroll_view", "gui_world_map_platforms_scrollview_back",
    "gui_world_map_bindstones_scroll_view", "gui_world_map_curr_platform_label", "gui_world_map_close_button",
    "gui_world_map_show_all_debug_button", "gui_world_map_travel_button", "gui_world_map_pf_Ironfield_addon2_btn",
    "gui_world_map_pf_Malangar_Greens_addon2_btn", "gui_world_map_pf_dugout_addon2_btn"};
// Thirty-five names, of which twenty-seven are slots in three numberings. Avatar memory slots run
// from 0 to 7 and hero memory slots from 0 to 2, each with one digit. The sixteen spell slots use
// two digits that each run from 0 to 3, so after 03 comes 10 and not 04. Counted from zero, spell
// slot 7 is 13, because 7 / 4 is 1 and 7 % 4 is 3.
inline constexpr const char* kGuiSpellbookWidgets[] = {
    "gui_spellbook_autospell_hero", "gui_spellbook_autospell_hero_button", "gui_spellbook_dialog_page_info_label",
    "gui_spellbook_dialog_close_button", "gui_spellbook_dialog_prev_page_button",
    "gui_spellbook_dialog_next_page_button", "gui_spellbook_spell_mem_avatar", "gui_spellbook_spell_mem_hero",
    "gui_spellbook_dialog_mem_avatar_slot_0_button", "gui_spellbook_dialog_mem_avatar_slot_1_button",
    "gui_spellbook_dialog_mem_avatar_slot_2_button", "gui_spellbook_dialog_mem_avatar_slot_3_button",
    "gui_spellbook_dialog_mem_avatar_slot_4_button", "gui_spellbook_dialog_mem_avatar_slot_5_button",
    "gui_spellbook_dialog_mem_avatar_slot_6_button", "gui_spellbook_dialog_mem_avatar_slot_7_button",
    "gui_spellbook_dialog_mem_hero_slot_0_button", "gui_spellbook_dialog_mem_hero_slot_1_button",
    "gui_spellbook_dialog_mem_hero_slot_2_button", "gui_spellbook_dialog_spell_slot_00_button",
    "gui_spellbook_dialog_spell_slot_01_button", "gui_spellbook_dialog_spell_slot_02_button",
    "gui_spellbook_dialog_spell_slot_03_button", "gui_spellbook_dialog_spell_slot_10_button",
    "gui_spellbook_dialog_spell_slot_11_button", "gui_spellbook_dialog_spell_slot_12_button",
    "gui_spellbook_dialog_spell_slot_13_button", "gui_spellbook_dialog_spell_slot_20_button",
    "gui_spellbook_dialog_spell_slot_21_button", "gui_spellbook_dialog_spell_slot_22_button",
    "gui_spellbook_dialog_spell_slot_23_button", "gui_spellbook_dialog_spell_slot_30_button",
    "gui_spellbook_dialog_spell_slot_31_button", "gui_spellbook_dialog_spell_slot_32_button",
    "gui_spellbook_dialog_spell_slot_33_button"};
// The path is a constant although kUses is not the only style: some dialogs of the running game,
// such as the inventory, write their path straight into the row.
inline constexpr const char* kGuiIngameMenu = "base\\ui\\dialogs\\gui_dialog_ingame_menu.xml";
// These six names have no btn or label ending, so nothing in the string shows what type of widget
// the layout has to supply.
inline constexpr const char* kGuiIngameMenuWidgets[] = {"gui_dialog_ingame_load",     "gui_dialog_ingame_save",
                                                        "gui_dialog_ingame_options",  "gui_dialog_ingame_mainmenu",
                                                        "gui_dialog_ingame_back",     "gui_dialog_ingame_giveup"};
// There is no name array for this layout. Its row passes {} but still sets the twin flag, so two
// files are declared and no widget in either.
inline constexpr const char* kGuiPauseLayer = "base\\ui\\dialogs\\gui_pause_layer_dialog.xml";
// The versus game has separate layouts for defeat and victory, each with its own class in kUses.
// The game-over layout without pvp, further down, is a third.
inline constexpr const char* kGuiGameOverPvP = "base\\ui\\dialogs\\gui_dialog_ingame_gameover_pvp.xml";
// The file name writes gameover as one word, but the widget writes game_over as two.
inline constexpr const char* kGuiGameOverPvPWidgets[] = {"gui_dialog_ingame_game_over_pvp_mainmenu_btn"};
inline constexpr const char* kGuiVictoryPvP = "base\\ui\\dialogs\\gui_dialog_ingame_victory_pvp.xml";
// Has the same ending as the versus game-over button, mainmenu_btn, but victory_pvp in the middle,
// so the two dialogs cannot share one constant for it.
inline constexpr const char* kGuiVictoryPvPWidgets[] = {"gui_dialog_ingame_victory_pvp_mainmenu_btn"};
inline constexpr const char* kGuiGameOver = "base\\ui\\dialogs\\gui_dialog_ingame_gameover.xml";
// Offers three buttons where the versus variant has one. The main-menu button's name lacks pvp
// here, so it differs from the versus one as well.
inline constexpr const char* kGuiGameOverWidgets[] = {"gui_dialog_ingame_game_over_lastsavegame_btn",
                                                      "gui_dialog_ingame_game_over_savemenu_btn",
                                                      "gui_dialog_ingame_game_over_mainmenu_btn"};
inline constexpr const char* kGuiLoadCampaign = "base\\ui\\dialogs\\gui_dialog_ingame_load_campaign.xml";
// The selected entry is shown through two labels whose names are built differently: the map name
// has selected_map in it and the date does not.
inline constexpr const char* kGuiLoadCampaignWidgets[] = {
    "gui_dialog_ingame_load_campaign_files_view", "gui_dialog_ingame_load_campaign_back_btn",
    "gui_dialog_ingame_load_campaign_loadmap_btn", "gui_dialog_ingame_load_campaign_delete_btn",
    "gui_dialog_ingame_load_campaign_selected_map_mapname_lbl", "gui_dialog_ingame_load_campaign_date_time_lbl"};
inline constexpr const char* kGuiSaveCampaign = "base\\ui\\dialogs\\gui_dialog_ingame_save_campaign.xml";
// Seven names against six for loading: the extra one is the savename edit. The main button changes
// from loadmap to savemap, while the view, back, delete and label names differ from the loading
// list only in save for load.
inline constexpr const char* kGuiSaveCampaignWidgets[] = {
    "gui_dialog_ingame_save_campaign_files_view", "gui_dialog_ingame_save_campaign_back_btn",
    "gui_dialog_ingame_save_campaign_savemap_btn", "gui_dialog_ingame_save_campaign_delete_btn",
    "gui_dialog_ingame_save_campaign_savename_edit", "gui_dialog_ingame_save_campaign_selected_map_mapname_lbl",
    "gui_dialog_ingame_save_campaign_date_time_lbl"};
// Its name array stands further down, after the cut-scene and conversation bars. Apart from the
// avatar panel this is the one CGUI row in kUses without a wide twin.
inline constexpr const char* kGuiMovieControl = "base\\ui\\dialogs\\gui_movie_control.xml";
// The cut-scene and conversation bars.
inline constexpr const char* kGuiCutsceneTop = "base\\ui\\dialogs\\gui_cutscene_top.xml";
// The two cut-scene bars belong to different classes in kUses: this one to CGUICutsceneBottom, the
// top one to CGUIGameWidget with no widget names.
inline constexpr const char* kGuiCutsceneBottom = "base\\ui\\dialogs\\gui_cutscene_bottom.xml";
// The npc label and the text label are the whole contract of the lower bar; the top bar has no
// names listed.
inline constexpr const char* kGuiCutsceneBottomWidgets[] = {"gui_cutscene_bottom_npc_lbl", "gui_cutscene_bottom_text_lbl"};
inline constexpr const char* kGuiDialogTop = "base\\ui\\dialogs\\gui_dialog_top.xml";
// The same two parts as the cut-scene's lower bar, but under the gui_dialog_top prefix and in the
// other order. Looking them up by name makes the order irrelevant; indexing the array would not.
inline constexpr const char* kGuiDialogTopWidgets[] = {"gui_dialog_top_text_lbl", "gui_dialog_top_npc_lbl"};
inline constexpr const char* kGuiDialogBottom = "base\\ui\\dialogs\\gui_dialog_bottom.xml";
// The choice buttons count from 1 to 7, so a zero-based choice index needs one added: index 0 is
// gui_dialog_bottom_choice_1_btn. An eighth choice would need a new button in both layouts and a
// new entry here.
inline constexpr const char* kGuiDialogBottomWidgets[] = {
    "gui_dialog_bottom_text_lbl",     "gui_dialog_bottom_npc_lbl",      "gui_dialog_bottom_text_skip_btn",
    "gui_dialog_bottom_choice_1_btn", "gui_dialog_bottom_choice_2_btn", "gui_dialog_bottom_choice_3_btn",
    "gui_dialog_bottom_choice_4_btn", "gui_dialog_bottom_choice_5_btn", "gui_dialog_bottom_choice_6_btn",
    "gui_dialog_bottom_choice_7_btn"};
// Pause and resume share one button, pause_resume_btn, whereas the three speeds have a button
// each. All eight names are needed in a single file, since the row declares no twin.
inline constexpr const char* kGuiMovieControlWidgets[] = {
    "gui_movie_control_progress",         "gui_movie_control_pause_resume_btn", "gui_movie_control_time_lbl",
    "gui_movie_control_main_menu_btn",    "gui_movie_control_single_speed_btn", "gui_movie_control_double_speed_btn",
    "gui_movie_control_triple_speed_btn", "gui_movie_control_restart_btn"};

// The item dialogs of a running game.
inline constexpr const char* kGuiInventoryDialogWidgets[] = {
    "gui_inventory_dialog_slot_00_button", "gui_inventory_dialog_slot_01_button", "gui_inventory_dialog_slot_02_button", "gui_inventory_dialog_slot_03_button", "gui_inventory_dialog_slot_10_button", "gui_inventory_dialog_slot_11_button", "gui_inventory_dialog_slot_12_button", "gui_inventory_dialog_slot_13_button", "gui_inventory_dialog_slot_20_button", "gui_inventory_dialog_slot_21_button", "gui_inventory_dialog_slot_22_button", "gui_inventory_dialog_slot_23_button", "gui_inventory_dialog_slot_30_button", "gui_inventory_dialog_slot_31_button", "gui_inventory_dialog_slot_32_button", "gui_inventory_dialog_slot_33_button", "gui_inventory_dialog_slot_40_button", "gui_inventory_dialog_slot_41_button", "gui_inventory_dialog_slot_42_button", "gui_inventory_dialog_slot_43_button",
    "gui_inventory_dialog_page_info_label", "gui_inventory_dialog_gold_amount_label",
    "gui_inventory_dialog_first_page_button", "gui_inventory_dialog_prev_page_button",
    "gui_inventory_dialog_next_page_button", "gui_inventory_dialog_last_page_button",
    "gui_inventory_dialog_delete_button", "gui_inventory_dialog_close_button", "gui_inventory_dialog_sort_button"};
// The twenty slots are five groups of four: the first digit runs from 0 to 4 and the second from 0
// to 3. Counted from zero, slot 6 is therefore 12, since 6 / 4 is 1 and 6 % 4 is 2, and the last,
// 19, is 43. The inventory uses the same numbering, but it has gold, delete and sort entries where
// this dialog has buy and sell.
inline constexpr const char* kGuiMerchantDialogWidgets[] = {
    "gui_merchant_dialog_slot_00_button", "gui_merchant_dialog_slot_01_button", "gui_merchant_dialog_slot_02_button", "gui_merchant_dialog_slot_03_button", "gui_merchant_dialog_slot_10_button", "gui_merchant_dialog_slot_11_button", "gui_merchant_dialog_slot_12_button", "gui_merchant_dialog_slot_13_button", "gui_merchant_dialog_slot_20_button", "gui_merchant_dialog_slot_21_button", "gui_merchant_dialog_slot_22_button", "gui_merchant_dialog_slot_23_button", "gui_merchant_dialog_slot_30_button", "gui_merchant_dialog_slot_31_button", "gui_merchant_dialog_slot_32_button", "gui_merchant_dialog_slot_33_button", "gui_merchant_dialog_slot_40_button", "gui_merchant_dialog_slot_41_button", "gui_merchant_dialog_slot_42_button", "gui_merchant_dialog_slot_43_button",
    "gui_merchant_dialog_page_info_label", "gui_merchant_dialog_first_page_button",
    "gui_merchant_dialog_prev_page_button", "gui_merchant_dialog_next_page_button",
    "gui_merchant_dialog_last_page_button", "gui_merchant_dialog_close_button", "gui_merchant_dialog_buy_button",
    "gui_merchant_dialog_sell_button"};
// Loot slots have one digit and start at 1, unlike the two-digit slots of the inventory and
// merchant dialogs that start at 00. With five of them, zero-based index 4 is
// gui_loot_dialog_slot_5_button.
inline constexpr const char* kGuiLootDialogWidgets[] = {
    "gui_loot_dialog_close_button", "gui_loot_dialog_loot_all_button", "gui_loot_dialog_slot_1_button",
    "gui_loot_dialog_slot_2_button", "gui_loot_dialog_slot_3_button", "gui_loot_dialog_slot_4_button",
    "gui_loot_dialog_slot_5_button"};
// Backs are named in two ways. For the seven item slots back replaces button, so slot_head_button
// goes with slot_head_back. For the avatar and hero icons it is added after button, so
// icon_hero_1_button goes with icon_hero_1_button_back. Code that derives one name from the other
// has to treat the two groups apart. Hero icons run from 1 to 5, fewer than the seven hero buttons
// of the top bar.
inline constexpr const char* kGuiEquipmentDialogWidgets[] = {
    "gui_equipment_dialog_slot_head_button", "gui_equipment_dialog_slot_neck_button",
    "gui_equipment_dialog_slot_left_ring_button", "gui_equipment_dialog_slot_right_ring_button",
    "gui_equipment_dialog_slot_left_hand_button", "gui_equipment_dialog_slot_right_hand_button",
    "gui_equipment_dialog_slot_armor_button", "gui_equipment_dialog_slot_head_back",
    "gui_equipment_dialog_slot_neck_back", "gui_equipment_dialog_slot_left_ring_back",
    "gui_equipment_dialog_slot_right_ring_back", "gui_equipment_dialog_slot_left_hand_back",
    "gui_equipment_dialog_slot_right_hand_back", "gui_equipment_dialog_slot_armor_back",
    "gui_equipment_dialog_close_button", "gui_equipment_dialog_inventory_button",
    "gui_equipment_dialog_skilltree_button", "gui_equipment_dialog_spellbook_button",
    "gui_equipment_dialog_primaryranged_btn", "gui_equipment_dialog_character_preview",
    "gui_equipment_dialog_icon_avatar_button", "gui_equipment_dialog_icon_avatar_button_back",
    "gui_equipment_dialog_icon_hero_1_button", "gui_equipment_dialog_icon_hero_1_button_back",
    "gui_equipment_dialog_icon_hero_2_button", "gui_equipment_dialog_icon_hero_2_button_back",
    "gui_equipment_dialog_icon_hero_3_button", "gui_equipment_dialog_icon_hero_3_button_back",
    "gui_equipment_dialog_icon_hero_4_button", "gui_equipment_dialog_icon_hero_4_button_back",
    "gui_equipment_dialog_icon_hero_5_button", "gui_equipment_dialog_icon_hero_5_button_back",
    "gui_equipment_dialog_avatar_hero_title_label", "gui_equipment_dialog_health", "gui_equipment_dialog_mana",
    "gui_equipment_dialog_armorclass", "gui_equipment_dialog_melee_damage_value_label",
    "gui_equipment_dialog_melee_speed_value_label", "gui_equipment_dialog_range_damage_value_label",
    "gui_equipment_dialog_range_speed_value_label", "gui_equipment_dialog_range_range_value_label"};

// The longest of the HUD lists belongs to this layout. As the row has a wide twin, adding a button
// here means adding it to both files.
inline constexpr const char* kGuiTopBar = "base\\ui\\dialogs\\gui_top_bar.xml";
// The names do not carry the file's top_bar prefix, only gui. For heroes the number moves: the
// button is gui_hero_3_button but its back is gui_hero_back_3. Each of the ten groups has three
// entries, a button, a portrait back and a portrait button, with the number always in the middle
// and without a leading zero, so the range runs from gui_group_1 to gui_group_10. Heroes go from 1
// to 7.
inline constexpr const char* kGuiTopBarWidgets[] = {
    "gui_party_follow_button", "gui_avatar_button", "gui_avatar_selected_widget", "gui_hero_1_button",
    "gui_hero_2_button", "gui_hero_3_button", "gui_hero_4_button", "gui_hero_5_button", "gui_hero_6_button",
    "gui_hero_7_button", "gui_hero_back_1", "gui_hero_back_2", "gui_hero_back_3", "gui_hero_back_4",
    "gui_hero_back_5", "gui_hero_back_6", "gui_hero_back_7", "gui_stone_text", "gui_steel_text", "gui_verdin_text",
    "gui_worker_text", "gui_military_text", "gui_lvl_up_avatar_back", "gui_lvl_up_hero_back",
    "gui_inventory_button", "gui_quest_button", "gui_baba_button", "gui_world_map_button", "gui_menu_button",
    "gui_log_button", "gui_lvl_up_avatar_button", "gui_lvl_up_hero_button", "gui_group_1_button",
    "gui_group_2_button", "gui_group_3_button", "gui_group_4_button", "gui_group_5_button", "gui_group_6_button",
    "gui_group_7_button", "gui_group_8_button", "gui_group_9_button", "gui_group_10_button",
    "gui_group_1_portrait_back", "gui_group_2_portrait_back", "gui_group_3_portrait_back",
    "gui_group_4_portrait_back", "gui_group_5_portrait_back", "gui_group_6_portrait_back",
    "gui_group_7_portrait_back", "gui_group_8_portrait_back", "gui_group_9_portrait_back",
    "gui_group_10_portrait_back", "gui_group_1_portrait_button", "gui_group_2_portrait_button",
    "gui_group_3_portrait_button", "gui_group_4_portrait_button", "gui_group_5_portrait_button",
    "gui_group_6_portrait_button", "gui_group_7_portrait_button", "gui_group_8_portrait_button",
    "gui_group_9_portrait_button", "gui_group_10_portrait_button", "gui_daytime_widget"};

inline constexpr const char* kGuiMiniMap = "base\\ui\\dialogs\\gui_minimap.xml";
// Singular and plural differ in meaning: quick_action_ names the five building buttons, such as
// quick_action_castle_btn, while quick_actions_btn and quick_actions_back are the button and the
// back for the group as a whole.
inline constexpr const char* kGuiMiniMapWidgets[] = {
    "gui_minimap_widget", "gui_minimap_quick_action_hq_btn", "gui_minimap_quick_action_castle_btn",
    "gui_minimap_quick_action_warriorhall_btn", "gui_minimap_quick_action_elfstronghold_btn",
    "gui_minimap_quick_action_herohall_btn", "gui_minimap_goto_alert_btn", "gui_minimap_quick_actions_btn",
    "gui_minimap_quick_actions_back", "gui_minimap_destroy_button"};

inline constexpr const char* kGuiDetailView = "base\\ui\\dialogs\\gui_detail_view.xml";
// Uses the same split between quick_action_ and quick_actions_ as the minimap, under its own
// prefix, with five buttons from follow to patrol. Three names carry no detail_view part:
// gui_military_btn, gui_idle_worker_btn and gui_attack_btn. The first is close to the top bar's
// gui_military_text, which belongs to another layout.
inline constexpr const char* kGuiDetailViewWidgets[] = {
    "gui_detail_view_quick_actions_back", "gui_detail_view_quick_actions_btn", "gui_military_btn",
    "gui_idle_worker_btn", "gui_attack_btn", "gui_detail_view_character_preview",
    "gui_detail_view_quick_action_follow_btn", "gui_detail_view_quick_action_hold_btn",
    "gui_detail_view_quick_action_scout_btn", "gui_detail_view_quick_action_crusade_btn",
    "gui_detail_view_quick_action_patrol_btn"};

// The menus' shared elements are built in code, not looked up.
inline constexpr SPGLayoutUse kUses[] = {
    {"CPGMenuMain", kMainMenu, true, kMainMenuWidgets},
    {"CPGMenuSingleplayer", kSingleplayerMenu, true, kSingleplayerMenuWidgets},
    {"CPGIntroLayer", kIntroLayer, false, kIntroLayerWidgets},
    {"CPGMenuCredits", kCreditsMenu, false, kCreditsMenuWidgets},
    {"CPGMenuCredits", kCreditsContent, false, {}},
    {"CPGMenuLANPvP", kLanMenu, true, kLanMenuWidgets},
    {"CPGDialogLANNickname", kLanNicknameDialog, true, kLanNicknameDialogWidgets},
    {"CPGMenuLANCoopPrepareHost", kLanCoopPrepareHost, false, kLanCoopPrepareHostWidgets},
    {"CPGMenuLANCoopPrepareClient", kLanCoopPrepareClient, false, kLanCoopPrepareClientWidgets},
    {"CPGMenuLANPvPSetupHost", kLanSetupHost, true, kLanSetupHostWidgets},
    {"CPGMenuLANPvPPrepareHost", kLanPvPPrepareHost, true, kLanPvPPrepareHostWidgets},
    {"CPGMenuLANPvPPrepareClient", kLanPvPPrepareClient, true, kLanPvPPrepareClientWidgets},
    {"CPGMenuINetLobby", kInternetMenu, false, kInternetMenuWidgets},
    {"CPGDialogINetLogin", kInternetLoginDialog, false, kInternetLoginDialogWidgets},
    {"CPGDialogINetCreateAccount", kInternetCreateAccountDialog, false, kInternetCreateAccountDialogWidgets},
    {"CPGMenuINetSetupHost", kInternetSetupHost, false, kInternetSetupHostWidgets},
    {"CPGMenuINetPvPPrepareHost", kInternetPvPPrepareHost, false, kInternetPvPPrepareHostWidgets},
    {"CPGMenuINetCoopPrepareHost", kInternetCoopPrepareHost, false, kInternetCoopPrepareHostWidgets},
    {"CPGMenuINetPvPPrepareClient", kInternetPvPPrepareClient, false, kInternetPvPPrepareClientWidgets},
    {"CPGMenuINetCoopPrepareClient", kInternetCoopPrepareClient, false, kInternetCoopPrepareClientWidgets},
    {"CPGMenuCampaignAddon2", kCampaignAddon2Menu, true, kCampaignAddon2MenuWidgets},
    {"CPGMenuSkirmishSetup", kSkirmishSetupMenu, true, kSkirmishSetupMenuWidgets},
    {"CPGMenuSkirmishPrepare", kSkirmishPrepareMenu, true, kSkirmishPrepareMenuWidgets},
    {"CGUIDialogOptions", kOptionsDialog, true, kOptionsDialogWidgets},
    {"CPGDialogReplays", kReplaysDialog, true, kReplaysDialogWidgets},
    // The running game's layers and its role-playing dialogs.
    {"CGUILoadScreen", kGuiLoadScreen, true, kGuiLoadScreenWidgets},
    {"CGUIAutoSave", kGuiAutoSave, true, kGuiAutoSaveWidgets},
    {"CGUIEquipmentDialog", "base\\ui\\dialogs\\gui_equipment_dialog.xml", true, kGuiEquipmentDialogWidgets},
    {"CGUIInventoryDialog", "base\\ui\\dialogs\\gui_inventory_dialog.xml", true, kGuiInventoryDialogWidgets},
    {"CGUISkillTreeDialog", "base\\ui\\dialogs\\gui_skill_tree_dialog.xml", true, kGuiSkillTreeWidgets},
    {"CGUISpellbookDialog", "base\\ui\\dialogs\\gui_spellbook_dialog.xml", true, kGuiSpellbookWidgets},
    {"CGUILootDialog", "base\\ui\\dialogs\\gui_loot_dialog.xml", true, kGuiLootDialogWidgets},
    {"CGUIMerchantDialog", "base\\ui\\dialogs\\gui_merchant_dialog.xml", true, kGuiMerchantDialogWidgets},
    {"CGUIQuestDescriptionDialog", "base\\ui\\dialogs\\gui_quest_description_dialog.xml", true,
     kGuiQuestDescriptionWidgets},
    {"CGUIQuestListDialog", "base\\ui\\dialogs\\gui_quest_list_dialog.xml", true, kGuiQuestListWidgets},
    {"CGUIWorldMapDialog", "base\\ui\\dialogs\\gui_world_map_dialog.xml", true, kGuiWorldMapWidgets},
    {"CGUICreateLoadAvatarWidget", kAvatarPanel, false, kAvatarPanelWidgets},
    {"CGUIDialogIngameMenu", kGuiIngameMenu, true, kGuiIngameMenuWidgets},
    {"CGUIPauseLayerDialog", kGuiPauseLayer, true, {}},
    {"CGUIDialogIngameGameOverPvP", kGuiGameOverPvP, true, kGuiGameOverPvPWidgets},
    {"CGUIDialogIngameVictoryPvP", kGuiVictoryPvP, true, kGuiVictoryPvPWidgets},
    {"CGUIDialogIngameGameOver", kGuiGameOver, true, kGuiGameOverWidgets},
    {"CGUIDialogIngameLoadCampaign", kGuiLoadCampaign, true, kGuiLoadCampaignWidgets},
    {"CGUIDialogIngameSaveCampaign", kGuiSaveCampaign, true, kGuiSaveCampaignWidgets},
    {"CGUIMovieControl", kGuiMovieControl, false, kGuiMovieControlWidgets},
    {"CGUICutsceneBottom", kGuiCutsceneBottom, true, kGuiCutsceneBottomWidgets},
    {"CGUIGameWidget", kGuiCutsceneTop, true, {}},
    {"CGUIDialogTop", kGuiDialogTop, true, kGuiDialogTopWidgets},
    {"CGUIDialogBottom", kGuiDialogBottom, true, kGuiDialogBottomWidgets},
    {"CGUITopBar", kGuiTopBar, true, kGuiTopBarWidgets},
    {"CGUIMiniMap", kGuiMiniMap, true, kGuiMiniMapWidgets},
    {"CGUIDetailView", kGuiDetailView, true, kGuiDetailViewWidgets},
};

}  // namespace pglayout
