// The item and quest dialogs of a running campaign game drawn on llvmpipe at
// 640 x 480 through the game widget. The equipment and inventory dialogs: an axe no member can use
// tinted red, a stack of twenty potions with its green count, and the
// "Guard" set lit (helmet and shield worn, the sword under the pointer in
// the inventory, each with its set marker). Item icons, the highlight and
// the set marker are placeholder images of the test's own; the texts are in
// the fonts fontbake bakes.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "GlTestGameFolder.h"
#include "GlTestRunningGame.h"
#include "GlTestScreenGolden.h"
#include "dsp/DspBaseMain.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "gui/GUIDialogIngameLog.h"
#include "gui/GUIEquipmentDialog.h"
#include "gui/GUIInventoryDialog.h"
#include "gui/GUIItemDialogTest.h"
#include "gui/GUIMessageLog.h"
#include "gui/GUIQuestDialogTest.h"
#include "base/StringConversion.h"
#include "gd/world/GdWorld.h"
#include "gui/GUIQuestDescriptionDialog.h"
#include "gui/GUIQuestListDialog.h"
#include "gui/GUIWorldMapDialog.h"
#include "support/RPGRecordWriter.h"
#include "ui/UIEvent.h"
#include "rpg/RPGInventory.h"
#include "support/DspTestDisplay.h"
#include "support/DspTestImage.h"
#include "support/DspTestImages.h"
#include "ui/UIButton.h"
#include "ui/UICanvas.h"
#include "ui/UIDspDrawSurface.h"
#include "ui/UIScrollView.h"
#include "ui/UIRichText.h"
#include "ui/UILabelExt.h"
#include "ui/UIFontManager.h"
#include "ui/UIImageManager.h"
#include "ui/UIToolkit.h"

namespace gui_item_gl {

constexpr uint32_t kWidth = SGlTestDisplayFirst::kWidth;

// A 32 x 32 icon: a coloured diamond on a dark ground, so that a tint shows
// on both.
std::string Icon(uint32_t colour) {
  STestTgaSpec spec;
  spec.width = spec.height = 32;
  spec.pixels = [colour](uint32_t, uint32_t, uint32_t x, uint32_t y, uint32_t) {
    const int dx = int(x) - 16, dy = int(y) - 16;
    return (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy) < 13 ? colour : 0xFF303040u;
  };
  return TestWriteTga(spec);
}

// A frame of `colour` `border` texels wide round a clear middle.
std::string Frame(uint32_t colour, uint32_t border) {
  STestTgaSpec spec;
  spec.width = spec.height = 32;
  spec.pixels = [colour, border](uint32_t, uint32_t, uint32_t x, uint32_t y, uint32_t) {
    const bool edge = x < border || y < border || x >= 32 - border || y >= 32 - border;
    return edge ? colour : 0x00000000u;
  };
  return TestWriteTga(spec);
}

// The set marker: a small gold triangle in the upper left corner.
std::string SetMarker() {
  STestTgaSpec spec;
  spec.width = spec.height = 32;
  spec.pixels = [](uint32_t, uint32_t, uint32_t x, uint32_t y, uint32_t) {
    // Rows are stored bottom up: the file's row 31 is the image's top.
    const uint32_t top = 31 - y;
    return x + top < 10 ? 0xFFE0B030u : 0x00000000u;
  };
  return TestWriteTga(spec);
}

// The test layouts in colours: a dark dialog, darker slots, clear labels
// in a light font (the toolkit's default background is opaque white).
std::string Coloured(std::string layout) {
  const std::pair<std::string, std::string> looks[] = {
      {"<Dialog ", "bg_red=\"52\" bg_green=\"46\" bg_blue=\"40\" "},
      {"<UIWidget ", "bg_red=\"84\" bg_green=\"76\" bg_blue=\"66\" "},
      {"<UIButton ", "bg_red=\"24\" bg_green=\"22\" bg_blue=\"20\" "},
      {"<UILabel ", "bg_alpha=\"0\" font_red=\"220\" font_green=\"210\" font_blue=\"190\" "}};
  for (const auto& [element, look] : looks) {
    for (size_t at = layout.find(element); at != std::string::npos; at = layout.find(element, at + 1)) {
      layout.insert(at + element.size(), look);
    }
  }
  return layout;
}

}  // namespace gui_item_gl

class GUIItemDialogsGlTest : public CGlTestRunningGame<CGUIItemDialogTest> {};

TEST_F(GUIItemDialogsGlTest, EquipmentAndInventoryWithAnUnusableItemAStackAndALitSetMatchTheirGolden) {
  using namespace guiitems;
  using gui_item_gl::Icon;
  const CTestTempFolder& tmp = folder.Tmp();
  tmp.WriteFile("base/ui/dialogs/gui_equipment_dialog.xml", gui_item_gl::Coloured(EquipmentTestLayout(580)));
  tmp.WriteFile("base/ui/dialogs/gui_inventory_dialog.xml", gui_item_gl::Coloured(InventoryTestLayout(60)));
  const std::pair<const char*, uint32_t> icons[] = {{"sword", 0xFFC0C8D0u},  {"shield", 0xFF4070C0u},
                                                    {"helmet", 0xFFB0A070u}, {"axe", 0xFFE0E0E0u},
                                                    {"potion", 0xFF40B050u}, {"ring", 0xFFE0C040u}};
  for (const auto& [name, colour] : icons) tmp.WriteFile(std::string("gfx/icons/items/") + name + ".tga", Icon(colour));
  tmp.WriteFile("base/gfx/ui/equipment/equi_button_item_inner_highlight.tga", gui_item_gl::Frame(0xFFFFE060u, 3));
  tmp.WriteFile("base/gfx/ui/equipment/equi_item_set_icon.tga", gui_item_gl::SetMarker());

  StartCampaign();
  if (HasFatalFailure()) return;
  data->SetItem(2, 0, Equipment(kHighAxe));
  data->SetItem(2, 1, Misc(kPotion, 20));
  data->SetItem(2, 4, Equipment(kSetSword));
  data->GetAvatar().GetEquipment().SetSlot(1, Equipment(kSetHelmet));
  data->GetAvatar().GetEquipment().SetSlot(5, Equipment(kSetShield));
  ui.Input().Key(SDL_SCANCODE_I, true);
  Frame();
  ui.Input().Key(SDL_SCANCODE_I, false);
  Frames(3);
  CGUIInventoryDialog* inventory = manager->GetInventoryDialog();
  CGUIEquipmentDialog* equipment = manager->GetEquipmentDialog();
  ASSERT_TRUE(inventory->IsVisible());
  ASSERT_TRUE(equipment->IsVisible());
  // The input is in pixels of the 640 x 480 screen.
  const SUIRect sword = inventory->GetSlotWidgets().at(4).button->GetAbsoluteRect();
  const float toPixel = float(gui_item_gl::kWidth) / 1024.0f;
  MoveTo((sword.left + sword.right) / 2 * toPixel, (sword.top + sword.bottom) / 2 * toPixel);
  // What the picture shows.
  EXPECT_EQ(inventory->GetSlotWidgets().at(0).button->GetBackgroundColor(), CGUIInventoryDialogBase::kUnusableColor);
  EXPECT_EQ(inventory->GetSlotWidgets().at(1).button->GetText(), u"20");
  EXPECT_EQ(equipment->GetSlotWidgets().at(1).highlight->GetBackgroundColor(), CGUIInventoryDialogBase::kHighlightOn);
  EXPECT_EQ(equipment->GetSlotWidgets().at(5).highlight->GetBackgroundColor(), CGUIInventoryDialogBase::kHighlightOn);

  GlTestExpectScreenGolden(*display, *install, "GUIItemDialogs");
}

// The quest book of a campaign with a quest tree (orders 3, 1, 2 listed 1, 2,
// 3) and a side quest, the first quest's description open; then the world
// map with two stones of the current map and one of another; then the
// message log with lines of the three written kinds, one long enough to
// wrap, more than the list holds (it opens scrolled to the newest).
TEST_F(GUIItemDialogsGlTest, TheQuestBookTheWorldMapAndTheMessageLogMatchTheirGoldens) {
  using guiquests::CQuestLookup;
  // Lists on a sand colour, where the white, black, grey and red entries all show.
  const auto coloured = [](const std::string& layout) {
    std::string text = gui_item_gl::Coloured(layout);
    const std::string view = "<UIScrollView ";
    for (size_t at = text.find(view); at != std::string::npos; at = text.find(view, at + 1)) {
      text.insert(at + view.size(), "bg_red=\"176\" bg_green=\"160\" bg_blue=\"120\" ");
    }
    return text;
  };
  const CTestTempFolder& tmp = folder.Tmp();
  tmp.WriteFile("base/ui/dialogs/gui_quest_list_dialog.xml", coloured(guiquests::QuestListLayout()));
  tmp.WriteFile("base/ui/dialogs/gui_quest_description_dialog.xml",
                coloured(guiquests::QuestDescriptionLayout()));
  tmp.WriteFile("base/ui/dialogs/gui_world_map_dialog.xml", coloured(guiquests::WorldMapLayout()));
  // The log's lines are light: its list is dark.
  tmp.WriteFile("base/ui/dialogs/gui_dialog_ingame_log.xml",
                gui_item_gl::Coloured(
                    "<Dialog name=\"gui_dialog_ingame_log\" pos_x=\"212\" pos_y=\"104\" width=\"600\" "
                    "height=\"560\"><Children><UILabel name=\"title\" pos_x=\"20\" pos_y=\"10\" width=\"560\" "
                    "height=\"40\" text=\"Message log\"/><UIScrollView name=\"gui_dialog_ingame_log_scrollview\" "
                    "pos_x=\"20\" pos_y=\"60\" width=\"560\" height=\"430\" bg_red=\"16\" bg_green=\"14\" "
                    "bg_blue=\"12\"/><UIButton name=\"gui_dialog_ingame_log_close\" pos_x=\"193\" pos_y=\"500\" "
                    "width=\"214\" height=\"43\" font_red=\"220\" font_green=\"210\" font_blue=\"190\" "
                    "text=\"Close\"/></Children></Dialog>"));
  CQuestLookup quests;
  StartCampaign();
  if (HasFatalFailure()) return;
  rpgbuild::Quests known;
  known.entries = {{1, 1, {}, {}}, {2, 1, {}, {}}, {3, 1, {}, {}}, {4, 1, {}, {}}, {5, 1, {}, {}}, {10, 1, {}, {}}};
  CBaseMemoryStreamOutput out;
  rpgbuild::Write(out, known);
  CBaseMemoryStreamInput in(out.GetData(), out.GetSize(), false);
  data->GetQuests().Load(in);
  CGUIQuestListDialog* list = manager->GetQuestListDialog();
  ASSERT_NE(list, nullptr);
  list->OnQuestChanged(0, 0, 0);
  manager->ShowQuestDialogs(true);
  CUIWidget* first = list->FindQuestButton(4, false);
  ASSERT_NE(first, nullptr);
  const CUIMouseEvent up(kUIEventLeftUp, {}, {}, 0, 0, 0);
  list->OnEntryClick(first, &up);
  Frames(2);
  ASSERT_EQ(list->GetDescription()->GetShownQuestID(), 4);
  GlTestExpectScreenGolden(*display, *install, "GUIQuestBook");
  manager->ShowQuestDialogs(false);

  const std::string here = s->GetGdMain()->GetWorld()->GetMapName();
  data->AddTravelStone(StringToUpper(here), "Camp", "Camp", "HERE", 2);
  data->AddTravelStone(StringToUpper(here), "Ruins", "Ruins", "HERE", 4);
  data->AddTravelStone("OTHER.MAP", "Gate", "Gate", "THERE", 3);
  CGUIWorldMapDialog* map = manager->GetWorldMapDialog();
  ASSERT_NE(map, nullptr);
  map->RebuildPlatforms();
  manager->ShowWorldMap(true);
  Frames(2);
  ASSERT_EQ(map->GetShownStones().size(), 2u);
  GlTestExpectScreenGolden(*display, *install, "GUIWorldMap", &map->GetAbsoluteRect());
  manager->ShowWorldMap(false);

  CGUIMessageLog* log = widget->GetMessageLog();
  log->Clear();
  for (int k = 1; k <= 16; ++k) log->AddMessage(0, u"Outcry " + Utf8ToWide(std::to_string(k)));
  log->AddMessage(0, u"Mentor: The wolves came down from the hills three nights ago; bring me proof of three "
                     u"kills and the road is yours.");
  log->AddMessage(2, u"The ruins wake.");
  log->AddMessage(3, u"Guest: <b>ready</b>");
  CGUIDialogIngameLog* dialog = CGUIDialogIngameLog::Open(widget);
  ASSERT_NE(dialog, nullptr);
  Frames(2);
  // Rows that fitted their height while the list was drawn move the rows
  // below them: each row still lies on the screen right under the one above
  // it (the list's scroll position kept), with no gap between.
  auto* rows = dynamic_cast<CUIScrollView*>(dialog->FindChild("gui_dialog_ingame_log_scrollview"));
  ASSERT_NE(rows, nullptr);
  const std::vector<CUIWidget*>& lines = rows->GetContent()->GetChildren();
  for (size_t k = 1; k < lines.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(lines[k]->GetAbsoluteRect().top, lines[k - 1]->GetAbsoluteRect().bottom, 0.01f);
  }
  // The newest row shows whole: the list ends with it, and its text ends
  // with the row (not below it, cut by the list).
  ASSERT_FALSE(lines.empty());
  const float viewBottom = rows->GetAbsoluteRect().top + rows->GetViewArea().bottom;
  EXPECT_NEAR(lines.back()->GetAbsoluteRect().bottom, viewBottom, 0.01f);
  auto* newest = dynamic_cast<CUILabelExt*>(lines.back());
  ASSERT_NE(newest, nullptr);
  EXPECT_LE(newest->GetRichText().GetBottom(), viewBottom * UIGetScreenScale().virtualToPixelY + 0.01f);
  GlTestExpectScreenGolden(*display, *install, "GUIMessageLog", &dialog->GetAbsoluteRect());
}
