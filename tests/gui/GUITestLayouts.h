/*
 * Builds dialog layouts as XML text and writes them under base/ui/dialogs of a test game folder,
 * where they must lie before the code under test loads them. The functions that return a string
 * only assemble text; the Write functions pair text with file names, and some write the same text
 * twice, under the plain name and under one ending in _01. Widgets are looked up by name, so the
 * spelling of names and paths is what ties a layout to the code. Positions and sizes are meant for
 * a screen of 1024 x 768.
 */
#pragma once
// The in-game layouts the game widget loads, written into a test game folder
// in their least form: the widgets the screens look up, nothing else.

#include <string>
#include <vector>

#include "support/PgTestGameFolder.h"

// The action bar: the container and sixteen buttons over their backs.
inline std::string GuiActionBarTestLayout() {
  // Two rows of eight columns at a pitch of 52: the columns make up the container's width of 416
  // and the rows its height of 104. SingleRowYOffset equals one row.
  std::string bar =
      "<Screen name=\"gui_action_bar\" pos_x=\"560\" pos_y=\"640\" width=\"432\" height=\"120\" "
      "SingleRowYOffset=\"52\"><Children><UIWidget name=\"gui_action_bar_btn_container\" pos_x=\"8\" pos_y=\"8\" "
      "width=\"416\" height=\"104\"><Children>";
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 8; ++column) {
      // Row first, then column, both from 0, so the last button is 17.
      const std::string place = std::to_string(row) + std::to_string(column);
      const std::string at = "pos_x=\"" + std::to_string(column * 52) + "\" pos_y=\"" + std::to_string(row * 52) + "\"";
      bar += "<UIWidget name=\"gui_action_bar_btn_back_" + place + "\" " + at + " width=\"52\" height=\"52\"/>";
      bar += "<GUIActionButton name=\"gui_action_bar_btn_" + place + "\" " + at + " width=\"48\" height=\"48\"/>";
    }
  }
  return bar + "</Children></UIWidget></Children></Screen>";
}

// The command-and-fight bar: borders and buttons of the avatar, the hero
// positions and the groups.
inline std::string GuiActionCnFBarTestLayout() {
  std::string bar = "<Screen name=\"gui_action_bar_cnf\" pos_x=\"20\" pos_y=\"120\" width=\"360\" height=\"460\"><Children>";
  // Border and button are written without a position. The border names contain cnf and the button
  // names cfn; both spellings have to stay as they are, since lookups go by name.
  const auto pair = [&bar](const std::string& border, const std::string& button) {
    bar += "<UIWidget name=\"" + border + "\" width=\"36\" height=\"36\"/>";
    bar += "<GUIActionButton name=\"" + button + "\" width=\"32\" height=\"32\"/>";
  };
  // Each k makes one avatar pair and seven hero pairs; with the ten groups that is 9 + 63 + 10 =
  // 82 pairs.
  for (int k = 0; k < 9; ++k) {
    pair("gui_action_bar_cnf_border_avatar_" + std::to_string(k), "gui_action_bar_cfn_btn_avatar_" + std::to_string(k));
    for (int p = 0; p < 7; ++p) {
      // The hero position comes first and the button number second: p = 2 and k = 5 give 2_5. Both
      // count from 0, while the groups below count from 1.
      const std::string s = std::to_string(p) + "_" + std::to_string(k);
      pair("gui_action_bar_cnf_border_hero_" + s, "gui_action_bar_cfn_btn_hero_" + s);
    }
  }
  for (int g = 1; g <= 10; ++g) {
    pair("gui_action_bar_cnf_group_" + std::to_string(g) + "_border",
         "gui_action_bar_cfn_group_" + std::to_string(g) + "_btn");
  }
  return bar + "</Children></Screen>";
}

// The minimap in the lower right corner, clear of the game tests' clicks:
// a map of 100 x 100 and a thin column of buttons, the quick actions in
// their sliding panel.
inline std::string GuiMiniMapTestLayout() {
  // 904 + 120 and 648 + 120 reach the corner of the 1024 x 768 screen. The map ends at 104 across,
  // so the buttons at 108 lie outside it and a click on one is not also a click on the map.
  std::string map =
      "<Screen name=\"gui_minimap\" pos_x=\"904\" pos_y=\"648\" width=\"120\" height=\"120\"><Children>"
      "<UIWidget name=\"gui_minimap_widget\" pos_x=\"4\" pos_y=\"4\" width=\"100\" height=\"100\"/>"
      "<UIButton name=\"gui_minimap_goto_alert_btn\" pos_x=\"108\" pos_y=\"4\" width=\"6\" height=\"6\"/>"
      "<UIButton name=\"gui_minimap_destroy_button\" pos_x=\"108\" pos_y=\"12\" width=\"6\" height=\"6\"/>"
      "<UIButton name=\"gui_minimap_quick_actions_btn\" pos_x=\"108\" pos_y=\"20\" width=\"6\" height=\"6\"/>"
      "<UIWidget name=\"gui_minimap_quick_actions_back\" pos_x=\"108\" pos_y=\"30\" width=\"8\" height=\"60\">"
      "<Children>";
  const char* buttons[] = {"hq", "castle", "warriorhall", "elfstronghold", "herohall"};
  // Positions are relative to the panel: a step of 8 puts the fifth button at 32 to 38, within the
  // panel's height of 60. The bound 5 has to follow the length of the array.
  for (int k = 0; k < 5; ++k) {
    map += std::string("<UIButton name=\"gui_minimap_quick_action_") + buttons[k] + "_btn\" pos_x=\"1\" pos_y=\"" +
           std::to_string(k * 8) + "\" width=\"6\" height=\"6\"/>";
  }
  return map + "</Children></UIWidget></Children></Screen>";
}

// The top bar: party portraits and backs, goods and counts, group buttons
// with their portraits and backs, and the dialog buttons, in one thin row
// at the top of the screen (clear of the game tests' clicks).
// The detail view in the lower left corner: its preview, the three shortcut
// buttons and the quick-action back with its five buttons.
inline std::string GuiDetailViewTestLayout() {
  // The preview takes 185 of the 200 across and the buttons start at 187, so they do not overlap.
  // The view ends at 760 of the screen's 768.
  std::string view =
      "<Screen name=\"gui_detail_view\" pos_x=\"0\" pos_y=\"560\" width=\"200\" height=\"200\"><Children>"
      "<GUIEntityPreviewWidget name=\"gui_detail_view_character_preview\" pos_x=\"0\" pos_y=\"0\" width=\"185\" "
      "height=\"185\"/>"
      "<UIButton name=\"gui_idle_worker_btn\" pos_x=\"187\" pos_y=\"0\" width=\"6\" height=\"6\"/>"
      "<UIButton name=\"gui_military_btn\" pos_x=\"187\" pos_y=\"8\" width=\"6\" height=\"6\"/>"
      "<UIButton name=\"gui_attack_btn\" pos_x=\"187\" pos_y=\"16\" width=\"6\" height=\"6\"/>"
      "<UIButton name=\"gui_detail_view_quick_actions_btn\" pos_x=\"187\" pos_y=\"24\" width=\"6\" height=\"6\"/>"
      "<UIWidget name=\"gui_detail_view_quick_actions_back\" pos_x=\"187\" pos_y=\"40\" width=\"8\" height=\"60\">"
      "<Children>";
  const char* buttons[] = {"follow", "hold", "scout", "crusade", "patrol"};
  // The buttons stand at 2, 12, 22, 32 and 42 in the panel, the last ending at 48 of 60.
  for (int k = 0; k < 5; ++k) {
    view += std::string("<UIButton name=\"gui_detail_view_quick_action_") + buttons[k] +
            "_btn\" pos_x=\"1\" pos_y=\"" + std::to_string(2 + 10 * k) + "\" width=\"6\" height=\"6\"/>";
  }
  return view + "</Children></UIWidget></Children></Screen>";
}

// One row of widgets, each 6 wide and high, in a bar 8 high. There are 62 of them at a step of 8,
// so the last runs from 488 to 494, well inside the width of 1024.
inline std::string GuiTopBarTestLayout() {
  std::string bar = "<Screen name=\"gui_top_bar\" pos_x=\"0\" pos_y=\"0\" width=\"1024\" height=\"8\"><Children>";
  int x = 0;
  // The text and x are captured by reference, so a call places its widget to the right of the one
  // before, and the order of the calls is the order on the screen.
  const auto add = [&bar, &x](const char* type, const std::string& name) {
    bar += std::string("<") + type + " name=\"" + name + "\" pos_x=\"" + std::to_string(x) +
           "\" pos_y=\"0\" width=\"6\" height=\"6\"/>";
    x += 8;
  };
  add("UIPushButton", "gui_party_follow_button");
  add("UIWidget", "gui_avatar_selected_widget");
  add("GUIEntityGroupButton", "gui_avatar_button");
  for (int k = 1; k <= 7; ++k) {
    add("UIWidget", "gui_hero_back_" + std::to_string(k));
    add("GUIEntityGroupButton", "gui_hero_" + std::to_string(k) + "_button");
  }
  for (const char* name : {"gui_stone_text", "gui_steel_text", "gui_verdin_text", "gui_worker_text",
                           "gui_military_text", "gui_lvl_up_avatar_back", "gui_lvl_up_hero_back"}) {
    add("UILabel", name);
  }
  for (const char* name : {"gui_inventory_button", "gui_quest_button", "gui_baba_button", "gui_world_map_button",
                           "gui_menu_button", "gui_log_button", "gui_lvl_up_avatar_button", "gui_lvl_up_hero_button"}) {
    add("UIButton", name);
  }
  // A group's three widgets each take a place of their own: the portrait back lies beside its
  // button, not under it.
  for (int n = 1; n <= 10; ++n) {
    const std::string id = std::to_string(n);
    add("UIButton", "gui_group_" + id + "_button");
    add("UIWidget", "gui_group_" + id + "_portrait_back");
    add("GUIEntityGroupButton", "gui_group_" + id + "_portrait_button");
  }
  return bar + "</Children></Screen>";
}

// Call this before the game widget loads its screens. The outcry layer, the menus, the options and
// the conversation bars have writers of their own.
inline void WriteGuiTestLayouts(const CPgTestGameFolder& game) {
  game.WriteFile("base/ui/dialogs/gui_load_screen.xml",
                 "<Dialog name=\"gui_load_screen\" pos_x=\"0\" pos_y=\"0\" width=\"1024\" height=\"768\" "
                 "texture=\"base/gfx/ui/load_screen_back.tga\"><Children>"
                 "<UIProgressBar name=\"gui_load_screen_progress\" pos_x=\"100\" pos_y=\"700\" width=\"824\" "
                 "height=\"20\"/>"
                 "<UILabel name=\"gui_load_screen_load_state\" pos_x=\"100\" pos_y=\"660\" width=\"824\" "
                 "height=\"30\"/>"
                 "<UILabel name=\"gui_load_screen_mapname_back\" pos_x=\"100\" pos_y=\"40\" width=\"824\" "
                 "height=\"50\"/>"
                 "<UILabel name=\"gui_load_screen_mapname_text\" pos_x=\"100\" pos_y=\"40\" width=\"824\" "
                 "height=\"50\"/>"
                 "<UILabel name=\"gui_load_screen_desc_text\" pos_x=\"100\" pos_y=\"500\" width=\"824\" "
                 "height=\"140\"/>"
                 "</Children></Dialog>");
  // The file name has a capital A while the dialog's own name is in lower case, which matters on a
  // file system that tells the two apart. The progress bar bears the same name as the load
  // screen's, so only the dialog searched in distinguishes them.
  game.WriteFile("base/ui/dialogs/gui_Auto_save.xml",
                 "<Dialog name=\"gui_auto_save\" pos_x=\"362\" pos_y=\"20\" width=\"300\" height=\"40\"><Children>"
                 "<UIProgressBar name=\"gui_load_screen_progress\" pos_x=\"10\" pos_y=\"10\" width=\"280\" "
                 "height=\"20\"/>"
                 "</Children></Dialog>");
  game.WriteFile("base/ui/dialogs/gui_action_bar.xml", GuiActionBarTestLayout());
  game.WriteFile("base/ui/dialogs/gui_action_bar_cnf.xml", GuiActionCnFBarTestLayout());
  game.WriteFile("base/ui/dialogs/gui_top_bar.xml", GuiTopBarTestLayout());
  game.WriteFile("base/ui/dialogs/gui_minimap.xml", GuiMiniMapTestLayout());
  game.WriteFile("base/ui/dialogs/gui_detail_view.xml", GuiDetailViewTestLayout());
}

// The outcry layer: its one label (the game widget plays on without it).
inline void WriteGuiOutcryTestLayout(const CPgTestGameFolder& game) {
  // The label takes up the layer's full 600 x 70. A separate writer lets a test also run without
  // this file.
  game.WriteFile("base/ui/dialogs/gui_outcry_layer.xml",
                 "<Screen name=\"gui_outcry_layer\" pos_x=\"212\" pos_y=\"90\" width=\"600\" height=\"70\">"
                 "<Children><UILabelExt name=\"gui_outcry_label\" width=\"600\" height=\"70\"/></Children>"
                 "</Screen>");
}

// The options dialog: tabs, OK and Cancel, three pages of labelled
// drop-downs and sliders of 101 steps (0 to 100), a Default button each.
inline std::string GuiOptionsTestLayout() {
  // Returns the four attributes with a leading blank, ready to follow a name. std::to_string
  // writes a float with six decimals, so 112 becomes 112.000000, unlike the whole numbers in the
  // other layouts.
  const auto at = [](float x, float y, float w, float h) {
    return " pos_x=\"" + std::to_string(x) + "\" pos_y=\"" + std::to_string(y) + "\" width=\"" + std::to_string(w) +
           "\" height=\"" + std::to_string(h) + "\"";
  };
  std::string d = "<Dialog name=\"gui_dialog_options\"" + at(112, 64, 800, 640) + "><Children>";
  d += "<UIButton name=\"gui_dialog_options_ok_button\"" + at(100, 600, 100, 30) + "/>";
  d += "<UIButton name=\"gui_dialog_options_cancel_button\"" + at(300, 600, 100, 30) + "/>";
  const char* pages[] = {"game", "graphics", "audio"};
  for (int i = 0; i < 3; ++i) {
    d += std::string("<UIPushButton name=\"gui_dialog_options_tab_") + pages[i] + "_button\"" +
         at(10.0f + 120.0f * static_cast<float>(i), 10, 100, 30) + "/>";
  }
  // One list per page in the order of pages, since the loop below pairs rows[i] with pages[i]. The
  // last part of a name picks the widget class, and the part before it names the label.
  const std::vector<std::vector<std::string>> rows = {
      {"game_avatarbehaviour_dropdown", "game_invertyaxis_dropdown", "game_flatshades_dropdown",
       "game_borderscrolling_dropdown", "game_renderdigits_dropdown", "game_zoomlevel_dropdown",
       "game_toggleperspective_dropdown", "game_difficulty_dropdown", "game_healthbars_dropdown",
       "game_mousespeed_slider", "game_mousesensitivity_slider"},
      {"graphics_shadowoptions_dropdown", "graphics_grassoptions_dropdown", "graphics_textureoptions_dropdown",
       "graphics_anisotropyoptions_dropdown", "graphics_rangeofsight_dropdown", "graphics_resolution_dropdown",
       "graphics_shaderoptions_dropdown", "graphics_wateroptions_dropdown", "graphics_glowoptions_dropdown",
       "graphics_skyboxoptions_dropdown", "graphics_autoexposureoptions_dropdown", "graphics_gamma_slider"},
      {"audio_soundprovider_dropdown", "audio_musicoptions_slider", "audio_effectoptions_slider",
       "audio_speechoptions_slider", "audio_signaloptions_slider", "audio_acknowledgements_dropdown"}};
  for (int i = 0; i < 3; ++i) {
    d += std::string("<UIWidget name=\"gui_dialog_options_") + pages[i] + "_widget\"" + at(0, 50, 800, 540) +
         "><Children>";
    // Rows start again at 0 on each page. The longest page, graphics with 12 controls, has its
    // last row at 11 x 40 = 440 to 470, above the Default button at 500.
    float y = 0;
    for (const std::string& control : rows[static_cast<size_t>(i)]) {
      // Cuts at the last underscore: game_mousespeed_slider gives game_mousespeed, and so the
      // label gui_dialog_options_game_mousespeed_label.
      const std::string stem = control.substr(0, control.rfind('_'));
      d += "<UILabel name=\"gui_dialog_options_" + stem + "_label\"" + at(10, y, 200, 30) + "/>";
      // A name without the ending _slider becomes a drop-down, so a misspelt ending changes the
      // widget class without an error.
      if (control.ends_with("_slider")) {
        d += "<UISlider name=\"gui_dialog_options_" + control + "\"" + at(300, y, 300, 30) + " slider_steps=\"101\"/>";
      } else {
        d += "<UIDropDownStatic name=\"gui_dialog_options_" + control + "\"" + at(300, y, 300, 30) + "/>";
      }
      y += 40;
    }
    d += std::string("<UIButton name=\"gui_dialog_options_") + pages[i] + "_default_button\"" + at(650, 500, 100, 30) +
         "/></Children></UIWidget>";
  }
  return d + "</Children></Dialog>";
}

inline void WriteGuiOptionsTestLayouts(const CPgTestGameFolder& game) {
  // The files are called pg_dialog_options while the dialog inside is gui_dialog_options; the
  // first is the path to load, the second the name to look up.
  for (const char* suffix : {"", "_01"}) {
    game.WriteFile(std::string("base/ui/dialogs/pg_dialog_options") + suffix + ".xml", GuiOptionsTestLayout());
  }
}

// The in-game menu (six buttons the code places), the pause layer and the
// defeat dialog, each with its wide-screen twin.
inline void WriteGuiMenuTestLayouts(const CPgTestGameFolder& game) {
  // The buttons get a token size and no position. Their names have no _btn ending, unlike the
  // buttons of the dialogs below.
  std::string menu = "<Dialog name=\"gui_dialog_ingame_menu\" pos_x=\"370\" pos_y=\"150\" width=\"284\" "
                     "height=\"340\"><Children>";
  for (const char* b : {"load", "save", "options", "mainmenu", "back", "giveup"}) {
    menu += std::string("<UIButton name=\"gui_dialog_ingame_") + b + "\" width=\"10\" height=\"10\"/>";
  }
  menu += "</Children></Dialog>";
  const std::string pause = "<Dialog name=\"gui_pause_layer_dialog\" pos_x=\"0\" pos_y=\"0\" width=\"1024\" "
                            "height=\"768\"/>";
  // The dialog is spelled gameover but its button game_over, here and in the next layout; both
  // spellings count in lookups.
  const std::string defeat =
      "<Dialog name=\"gui_dialog_ingame_gameover_pvp\" pos_x=\"312\" pos_y=\"234\" width=\"400\" height=\"300\">"
      "<Children><UIButton name=\"gui_dialog_ingame_game_over_pvp_mainmenu_btn\" pos_x=\"93\" pos_y=\"220\" "
      "width=\"214\" height=\"43\"/></Children></Dialog>";
  const std::string gameOver =
      "<Dialog name=\"gui_dialog_ingame_gameover\" pos_x=\"312\" pos_y=\"234\" width=\"400\" height=\"300\">"
      "<Children><UIButton name=\"gui_dialog_ingame_game_over_lastsavegame_btn\" pos_x=\"93\" pos_y=\"100\" "
      "width=\"214\" height=\"43\"/><UIButton name=\"gui_dialog_ingame_game_over_savemenu_btn\" pos_x=\"93\" "
      "pos_y=\"160\" width=\"214\" height=\"43\"/><UIButton name=\"gui_dialog_ingame_game_over_mainmenu_btn\" "
      "pos_x=\"93\" pos_y=\"220\" width=\"214\" height=\"43\"/></Children></Dialog>";
  const std::string victory =
      "<Dialog name=\"gui_dialog_ingame_victory_pvp\" pos_x=\"312\" pos_y=\"234\" width=\"400\" height=\"300\">"
      "<Children><UIButton name=\"gui_dialog_ingame_victory_pvp_mainmenu_btn\" pos_x=\"93\" pos_y=\"220\" "
      "width=\"214\" height=\"43\"/></Children></Dialog>";
  // The campaign's load and save dialogs: a list, the details and buttons.
  const auto files = [](const std::string& name, const char* action, const char* extra) {
    return "<Dialog name=\"" + name + "\" pos_x=\"212\" pos_y=\"134\" width=\"600\" height=\"500\"><Children>"
           "<UIScrollView name=\"" + name + "_files_view\" pos_x=\"20\" pos_y=\"20\" width=\"360\" "
           "height=\"300\"/><UILabel name=\"" + name + "_selected_map_mapname_lbl\" pos_x=\"390\" pos_y=\"20\" "
           "width=\"200\" height=\"20\"/><UILabel name=\"" + name + "_date_time_lbl\" pos_x=\"390\" "
           "pos_y=\"50\" width=\"200\" height=\"20\"/>" + extra + "<UIButton name=\"" + name + "_" + action +
           "\" pos_x=\"20\" pos_y=\"440\" width=\"160\" height=\"40\"/><UIButton name=\"" + name +
           "_delete_btn\" pos_x=\"220\" pos_y=\"440\" width=\"160\" height=\"40\"/><UIButton name=\"" + name +
           "_back_btn\" pos_x=\"420\" pos_y=\"440\" width=\"160\" height=\"40\"/></Children></Dialog>";
  };
  const std::string load = files("gui_dialog_ingame_load_campaign", "loadmap_btn", "");
  // The name field lies at 340 to 364, between the list, which ends at 320, and the buttons at
  // 440.
  const std::string save = files("gui_dialog_ingame_save_campaign", "savemap_btn",
                                 "<UIEdit name=\"gui_dialog_ingame_save_campaign_savename_edit\" pos_x=\"20\" "
                                 "pos_y=\"340\" width=\"360\" height=\"24\"/>");
  // Seven layouts under two names each make 14 files, with the same text in both files of a pair.
  for (const char* suffix : {"", "_01"}) {
    game.WriteFile(std::string("base/ui/dialogs/gui_dialog_ingame_load_campaign") + suffix + ".xml", load);
    game.WriteFile(std::string("base/ui/dialogs/gui_dialog_ingame_save_campaign") + suffix + ".xml", save);
    game.WriteFile(std::string("base/ui/dialogs/gui_dialog_ingame_menu") + suffix + ".xml", menu);
    game.WriteFile(std::string("base/ui/dialogs/gui_pause_layer_dialog") + suffix + ".xml", pause);
    game.WriteFile(std::string("base/ui/dialogs/gui_dialog_ingame_gameover_pvp") + suffix + ".xml", defeat);
    game.WriteFile(std::string("base/ui/dialogs/gui_dialog_ingame_gameover") + suffix + ".xml", gameOver);
    game.WriteFile(std::string("base/ui/dialogs/gui_dialog_ingame_victory_pvp") + suffix + ".xml", victory);
  }
  // The options files are written as well, so a test that sets up the menus need not call their
  // writer itself.
  WriteGuiOptionsTestLayouts(game);
}

// The conversation and cut-scene bars with their top layers.
inline void WriteGuiBarTestLayouts(const CPgTestGameFolder& game) {
  // The text is left open here so that the loop can add the choices; the closing tags follow when
  // the file is written.
  std::string bottom =
      "<Screen name=\"gui_dialog_bottom\" pos_x=\"112\" pos_y=\"568\" width=\"800\" height=\"192\"><Children>"
      "<UILabelExt name=\"gui_dialog_bottom_npc_lbl\" width=\"180\" height=\"40\"/>"
      "<UILabelExt name=\"gui_dialog_bottom_text_lbl\" pos_x=\"195\" width=\"500\" height=\"80\"/>"
      "<UIButtonExt name=\"gui_dialog_bottom_text_skip_btn\" pos_x=\"700\" width=\"90\" height=\"30\"/>";
  // Choices are named from 1 and stand 20 apart: the seventh runs from 140 to 158, within the
  // bar's height of 192.
  for (int i = 1; i <= 7; ++i) {
    bottom += "<UIButton name=\"gui_dialog_bottom_choice_" + std::to_string(i) + "_btn\" pos_x=\"20\" pos_y=\"" +
              std::to_string(i * 20) + "\" width=\"370\" height=\"18\"/>";
  }
  game.WriteFile("base/ui/dialogs/gui_dialog_bottom.xml", bottom + "</Children></Screen>");
  // The upper bar has the same two kinds of label but neither a skip button nor choices.
  game.WriteFile("base/ui/dialogs/gui_dialog_top.xml",
                 "<Screen name=\"gui_dialog_top\" width=\"800\" height=\"100\"><Children>"
                 "<UILabelExt name=\"gui_dialog_top_npc_lbl\" width=\"180\" height=\"40\"/>"
                 "<UILabelExt name=\"gui_dialog_top_text_lbl\" pos_x=\"195\" width=\"500\" height=\"80\"/>"
                 "</Children></Screen>");
  game.WriteFile("base/ui/dialogs/gui_cutscene_bottom.xml",
                 "<Screen name=\"gui_cutscene_bottom\" pos_y=\"648\" width=\"1024\" height=\"120\"><Children>"
                 "<UILabelExt name=\"gui_cutscene_bottom_npc_lbl\" width=\"220\" height=\"40\"/>"
                 "<UILabelExt name=\"gui_cutscene_bottom_text_lbl\" pos_x=\"250\" width=\"740\" height=\"96\"/>"
                 "</Children></Screen>");
  // This bar is bare, with an empty Children element; the cut-scene's labels are in the lower one.
  game.WriteFile("base/ui/dialogs/gui_cutscene_top.xml",
                 "<Screen name=\"gui_cutscene_top\" width=\"1024\" height=\"80\"><Children/></Screen>");
}
