/*
 * Builds small XML layouts for the item dialogs as strings, and provides a fixture that starts a
 * campaign and turns expected command fields into bytes. A derived SetUp writes the layouts it
 * needs into the test folder first and then calls StartCampaign, which fills in data and manager.
 * After that a test changes the data or drives the dialogs, and compares what Sent finds for a
 * command id with what Record builds.
 */
#pragma once
// A running campaign game (game mode 1) with the item fixtures in the game
// data, for the item dialogs: the local player's role-playing data, and the
// byte records of the commands it sends.

#include <initializer_list>
#include <string>

#include "GUIRunningGameTest.h"
#include "gui/GUIIngameDialogManager.h"
#include "rpg/RPGData.h"
#include "support/GuiTestItemFixtures.h"

// The item dialogs' layouts in their least form: the widgets the dialogs look up.
inline std::string InventoryTestLayout(int x = 520) {
  // The position is a parameter so that dialogs can stand side by side for dragging. With the
  // merchant at 10 to 270, equipment at x 290 ends at 690 and an inventory at 720 ends at 980. The
  // default positions of inventory and equipment overlap.
  std::string layout =
      "<Dialog name=\"gui_inventory_dialog\" pos_x=\"" + std::to_string(x) +
      "\" pos_y=\"100\" width=\"260\" height=\"400\"><Children>";
  // The name ends in the row digit and then the column digit, so row 2, column 3 is slot_23 at x
  // 190, y 130. Buttons of 50 in steps of 60 leave gaps of 10.
  for (int row = 0; row < 5; ++row) {
    for (int column = 0; column < 4; ++column) {
      layout += "<UIButton name=\"gui_inventory_dialog_slot_" + std::to_string(row) + std::to_string(column) +
                "_button\" pos_x=\"" + std::to_string(10 + column * 60) + "\" pos_y=\"" +
                std::to_string(10 + row * 60) + "\" width=\"50\" height=\"50\"/>";
    }
  }
  // These buttons have no position and lie on top of one another. A test that clicks one with the
  // pointer has to move it clear first.
  for (const char* b : {"delete", "close", "sort", "first_page", "prev_page", "next_page", "last_page"}) {
    layout += std::string("<UIButton name=\"gui_inventory_dialog_") + b + "_button\" width=\"10\" height=\"10\"/>";
  }
  layout += "<UILabel name=\"gui_inventory_dialog_page_info_label\" width=\"10\" height=\"10\"/>"
            "<UILabel name=\"gui_inventory_dialog_gold_amount_label\" width=\"10\" height=\"10\"/>";
  return layout + "</Children></Dialog>";
}

inline std::string EquipmentTestLayout(int x = 262) {
  std::string layout =
      "<Dialog name=\"gui_equipment_dialog\" pos_x=\"" + std::to_string(x) +
      "\" pos_y=\"100\" width=\"400\" height=\"500\"><Children>";
  // The order here sets only the height: right_hand is sixth, so its back starts at y 310. The
  // button sits 2 further in on each side, 50 wide inside 54.
  const char* slots[] = {"head", "neck", "left_ring", "right_ring", "left_hand", "right_hand", "armor"};
  int y = 10;
  for (const char* s : slots) {
    layout += std::string("<UIWidget name=\"gui_equipment_dialog_slot_") + s + "_back\" pos_x=\"10\" pos_y=\"" +
              std::to_string(y) + "\" width=\"54\" height=\"54\"/>";
    layout += std::string("<UIButton name=\"gui_equipment_dialog_slot_") + s + "_button\" pos_x=\"12\" pos_y=\"" +
              std::to_string(y + 2) + "\" width=\"50\" height=\"50\"/>";
    y += 60;
  }
  for (const char* icon : {"avatar", "hero_1", "hero_2", "hero_3", "hero_4", "hero_5"}) {
    layout += std::string("<UIWidget name=\"gui_equipment_dialog_icon_") + icon +
              "_button_back\" width=\"10\" height=\"10\"/><UIButton name=\"gui_equipment_dialog_icon_" + icon +
              "_button\" width=\"10\" height=\"10\"/>";
  }
  // These entries carry their full endings, because primaryranged_btn does not end in _button like
  // the others.
  for (const char* b : {"close_button", "inventory_button", "skilltree_button", "spellbook_button", "primaryranged_btn"}) {
    layout += std::string("<UIButton name=\"gui_equipment_dialog_") + b + "\" width=\"10\" height=\"10\"/>";
  }
  for (const char* l : {"avatar_hero_title_label", "health", "mana", "armorclass", "melee_damage_value_label",
                        "melee_speed_value_label", "range_damage_value_label", "range_speed_value_label",
                        "range_range_value_label"}) {
    layout += std::string("<UILabel name=\"gui_equipment_dialog_") + l + "\" width=\"10\" height=\"10\"/>";
  }
  layout += "<GUIEntityPreviewWidget name=\"gui_equipment_dialog_character_preview\" pos_x=\"100\" width=\"200\" "
            "height=\"300\"/>";
  return layout + "</Children></Dialog>";
}

inline std::string MerchantTestLayout() {
  std::string layout =
      "<Dialog name=\"gui_merchant_dialog\" pos_x=\"10\" pos_y=\"100\" width=\"260\" height=\"400\"><Children>";
  // The same grid as the inventory's, under the merchant's prefix: 20 slots to a page, counted
  // along the rows.
  for (int row = 0; row < 5; ++row) {
    for (int column = 0; column < 4; ++column) {
      layout += "<UIButton name=\"gui_merchant_dialog_slot_" + std::to_string(row) + std::to_string(column) +
                "_button\" pos_x=\"" + std::to_string(10 + column * 60) + "\" pos_y=\"" +
                std::to_string(10 + row * 60) + "\" width=\"50\" height=\"50\"/>";
    }
  }
  for (const char* b : {"first_page", "prev_page", "next_page", "last_page", "close"}) {
    layout += std::string("<UIButton name=\"gui_merchant_dialog_") + b + "_button\" width=\"10\" height=\"10\"/>";
  }
  layout += "<UIPushButton name=\"gui_merchant_dialog_buy_button\" width=\"10\" height=\"10\"/>"
            "<UIPushButton name=\"gui_merchant_dialog_sell_button\" width=\"10\" height=\"10\"/>"
            "<UILabel name=\"gui_merchant_dialog_page_info_label\" width=\"10\" height=\"10\"/>";
  return layout + "</Children></Dialog>";
}

// Five slot buttons, take-all and close; sizes for one, two, four and five
// slots (none for three).
inline std::string LootTestLayout() {
  std::string layout =
      "<Dialog name=\"gui_loot_dialog\" pos_x=\"100\" pos_y=\"120\" width=\"300\" height=\"100\" texture=\"loot_1\" "
      "width_2=\"300\" height_2=\"160\" texture_2=\"loot_2\" width_4=\"320\" height_4=\"280\" texture_4=\"loot_4\" "
      "width_5=\"320\" height_5=\"340\" texture_5=\"loot_5\"><Children>";
  // Slot n starts at n * 55 - 45, so slot 1 is at y 10 and slot 5 at y 230. The last one ends at
  // 280, inside the 340 of the five-slot size; the smaller sizes hold their slots likewise.
  for (int n = 1; n <= 5; ++n) {
    layout += "<UIButton name=\"gui_loot_dialog_slot_" + std::to_string(n) + "_button\" pos_x=\"10\" pos_y=\"" +
              std::to_string(n * 55 - 45) + "\" width=\"50\" height=\"50\"/>";
  }
  // The two buttons are 20 apart and 10 wide, so they do not overlap and a click on the centre of
  // one cannot hit the other.
  layout += "<UIButton name=\"gui_loot_dialog_close_button\" pos_x=\"280\" width=\"10\" height=\"10\"/>"
            "<UIButton name=\"gui_loot_dialog_loot_all_button\" pos_x=\"260\" width=\"10\" height=\"10\"/>";
  return layout + "</Children></Dialog>";
}

// The spell book's widgets: quick slots of the avatar (8) and a hero (3),
// the sixteen book slots, the page buttons and the automatic panel.
inline std::string SpellbookTestLayout() {
  std::string s =
      "<Screen name=\"gui_spellbook_dialog\" pos_x=\"100\" pos_y=\"100\" width=\"600\" height=\"500\"><Children>"
      "<UIWidget name=\"gui_spellbook_autospell_hero\" pos_x=\"10\" pos_y=\"10\" width=\"100\" height=\"30\"><Children>"
      "<UIButton name=\"gui_spellbook_autospell_hero_button\" pos_x=\"0\" pos_y=\"0\" width=\"30\" height=\"30\"/>"
      "</Children></UIWidget>"
      "<UILabel name=\"gui_spellbook_dialog_page_info_label\" pos_x=\"200\" pos_y=\"460\" width=\"40\" height=\"20\"/>"
      "<UIButton name=\"gui_spellbook_dialog_close_button\" pos_x=\"560\" pos_y=\"10\" width=\"30\" height=\"20\"/>"
      "<UIButton name=\"gui_spellbook_dialog_prev_page_button\" pos_x=\"150\" pos_y=\"460\" width=\"40\" "
      "height=\"20\"/>"
      "<UIButton name=\"gui_spellbook_dialog_next_page_button\" pos_x=\"250\" pos_y=\"460\" width=\"40\" "
      "height=\"20\"/>";
  // Appends a whole panel to s, with its closing tags, so it must be called while the screen's
  // Children element is still open. Slot 2 of the avatar becomes
  // gui_spellbook_dialog_mem_avatar_slot_2_button at x 60 within its panel.
  const auto slots = [&s](const std::string& panel, const std::string& kind, int count) {
    s += "<UIWidget name=\"" + panel + "\" pos_x=\"10\" pos_y=\"50\" width=\"400\" height=\"30\"><Children>";
    for (int q = 0; q < count; ++q) {
      s += "<UIWidget name=\"gui_spellbook_dialog_mem_" + kind + "_slot_" + std::to_string(q) + "_button\" pos_x=\"" +
           std::to_string(q * 30) + "\" pos_y=\"0\" width=\"25\" height=\"25\"/>";
    }
    s += "</Children></UIWidget>";
  };
  // Both panels take the same rectangle; their names and slot counts tell them apart.
  slots("gui_spellbook_spell_mem_avatar", "avatar", 8);
  slots("gui_spellbook_spell_mem_hero", "hero", 3);
  // The book's grid starts at y 100, below the quick slots, which end at 80.
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      s += "<UIWidget name=\"gui_spellbook_dialog_spell_slot_" + std::to_string(row) + std::to_string(column) +
           "_button\" pos_x=\"" + std::to_string(10 + column * 60) + "\" pos_y=\"" + std::to_string(100 + row * 60) +
           "\" width=\"50\" height=\"50\"/>";
    }
  }
  return s + "</Children></Screen>";
}

class CGUIItemDialogTest : public CGUIRunningGameTest {
 protected:
  // Call this after the layouts are written. It may run again within a test for a second game, and
  // then replaces data and manager; pointers taken from the first game must not be used after
  // that. A failed ASSERT returns only from here, so callers that go on need to check
  // HasFatalFailure.
  void StartCampaign() {
    StartGame(LogTestGameSetup(1, false));
    if (HasFatalFailure()) return;
    data = dynamic_cast<CRPGData*>(human->GetRPGData());
    ASSERT_NE(data, nullptr);
    manager = widget->GetIngameDialogManager();
    ASSERT_NE(manager, nullptr);
  }
  // A command record: the local player's id, then the fields, each of its
  // width, little-endian. Widths: 1, 2 or 4 bytes.
  struct SField {
    // Only the low bytes that fit the width are written; higher bits are dropped without an error.
    uint32_t value;
    int width;
  };
  // Fields are written in the order given, without padding. {{2, 1}, {41, 2}} gives the four id
  // bytes, then 02, then 29 00, seven bytes in all. An empty list gives the bare id, which is the
  // record of a command without fields.
  std::string Record(std::initializer_list<SField> fields) const {
    std::string bytes;
    auto put = [&bytes](uint32_t v, int width) {
      // Shifting takes the low byte first whatever the byte order of the machine.
      for (int i = 0; i < width; ++i) bytes += char((v >> (8 * i)) & 0xFF);
    };
    put(human->GetId(), 4);
    for (const SField& f : fields) put(f.value, f.width);
    return bytes;
  }
  // Returns copies in the order of sending, so a result does not grow with later commands and has
  // to be fetched again. It covers everything since sent was last cleared, which is why a test
  // that follows other actions compares with an earlier count.
  std::vector<SSent> Sent(uint32_t id) const {
    std::vector<SSent> out;
    for (const SSent& c : sent) {
      if (c.id == id) out.push_back(c);
    }
    return out;
  }

  CGuiTestItemData items;
  // Null until StartCampaign has run. The fixture only points at this object and never deletes it.
  CRPGData* data = nullptr;
  CGUIIngameDialogManager* manager = nullptr;
};
