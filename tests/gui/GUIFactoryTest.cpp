/*
 * Checks who owns the shared lobby chat panel and how text tags are resolved. The factory's
 * classes are copied to the desktop first, then layouts are loaded that each contain the chat
 * element; the single panel moves to the newest layout and lives until the factory is destroyed.
 * The localization tests look tags up with and without loaded game texts and expect a visible
 * placeholder for a tag that has none.
 */
#include <gtest/gtest.h>

#include <memory>

#include "gui/GUIFactory.h"
#include "gui/GUIINetLobbyChatWidget.h"
#include "gui/GUILocalization.h"
#include "res/ResMain.h"
#include "support/PgTestGameFolder.h"
#include "support/UiDialogKit.h"
#include "support/UiTestDesktop.h"
#include "ui/UIDesktop.h"
#include "ui/UIScreenLayer.h"

namespace {

// The name given here belongs to the element in the layout, which holds the shared panel as its
// child. The panel itself is found under kName, so the tests can tell holder and panel apart.
std::string LayoutWithChat(const std::string& name) {
  return UiDialogDocument(CUiDialogElement("UIScreenLayer")
                              .Attr("name", name)
                              .Child(CUiDialogElement("GUIINetLobbyChatWidget")
                                         .Attr("name", name + "_chat")
                                         .Attr("pos_x", 10.0)
                                         .Attr("pos_y", 20.0)
                                         .Attr("width", 300.0)
                                         .Attr("height", 200.0)));
}

}  // namespace

TEST(GUIFactory, TwoLayoutsShareOneLobbyChatThatOutlivesThemUntilTheFactoryEnds) {
  CUiTestDesktop ui;
  auto factory = std::make_unique<CGUIFactory>();
  ui.Desktop().GetFactory().CopyClasses(*factory);

  std::unique_ptr<CUIScreenLayer> first = UiLoadDialog(LayoutWithChat("first"));
  CGUIINetLobbyChatWidget* chat = CGUIINetLobbyChatWidget::GetInstance();
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(first->FindChild(CGUIINetLobbyChatWidget::kName), chat);
  std::unique_ptr<CUIScreenLayer> second = UiLoadDialog(LayoutWithChat("second"));
  EXPECT_EQ(CGUIINetLobbyChatWidget::GetInstance(), chat);
  EXPECT_EQ(second->FindChild(CGUIINetLobbyChatWidget::kName), chat);
  EXPECT_EQ(chat->GetParent(), second->FindChild("second_chat"));
  // The panel fills its holder: the offset of 10 and 20 stays with the holder, and the panel
  // starts at 0, 0 inside it.
  EXPECT_EQ(chat->GetRect(), (SUIRect{0, 0, 300, 200}));

  first.reset();  // the first layout had lent the panel on: it stays where it is
  EXPECT_EQ(chat->GetParent(), second->FindChild("second_chat"));
  second.reset();  // no layout deletes it (the sanitizer would report a second delete)
  EXPECT_EQ(CGUIINetLobbyChatWidget::GetInstance(), chat);
  EXPECT_EQ(chat->GetParent(), nullptr);
  factory.reset();
  EXPECT_EQ(CGUIINetLobbyChatWidget::GetInstance(), nullptr);
}

TEST(GUIFactory, EndingTheFactoryTakesThePanelOutOfTheLayoutThatHoldsIt) {
  CUiTestDesktop ui;
  auto factory = std::make_unique<CGUIFactory>();
  ui.Desktop().GetFactory().CopyClasses(*factory);
  std::unique_ptr<CUIScreenLayer> layout = UiLoadDialog(LayoutWithChat("only"));
  // The reverse order of the test above: the panel dies while a layout still holds it, so it must
  // leave its parent, or destroying the layout below would reach a deleted child.
  factory.reset();
  EXPECT_EQ(CGUIINetLobbyChatWidget::GetInstance(), nullptr);
  EXPECT_EQ(layout->FindChild(CGUIINetLobbyChatWidget::kName), nullptr);
  layout.reset();
}

TEST(GUILocalization, TagsReadTheInterfaceStringsAndAMissingOneShowsItself) {
  CPgTestGameFolder game;
  game.WriteTexts({{"PGBtnBack", u"Back"}, {"PgMnuMainTitle", u"Main menu"}});
  // Writing the texts only creates the files; lookups find them after this load.
  ASSERT_TRUE(CResMain::LoadAtStartup());
  CUiTestDesktop ui;
  CGUILocalization localization;
  ui.Desktop().SetLocalization(&localization);
  EXPECT_EQ(GetLocalizedText("PGBtnBack"), u"Back");
  EXPECT_EQ(GetLocalizedText("pgmnumaintitle"), u"Main menu");  // tags ignore case
  EXPECT_EQ(GetLocalizedText("NoSuch_Tag"), u"TAG NOT FOUND: NoSuch_Tag");
  // Besides showing the fallback, this clears the desktop's pointer to the local object, which is
  // destroyed before the desktop.
  ui.Desktop().SetLocalization(nullptr);
  EXPECT_EQ(GetLocalizedText("PGBtnBack"), u"TAG NOT FOUND: PGBtnBack");
}

TEST(GUILocalization, WithoutGameDataEveryTagShowsItself) {
  CPgTestGameFolder game;
  game.WriteTexts({{"PGBtnBack", u"Back"}});  // there, but not loaded
  CGUILocalization localization;
  EXPECT_EQ(localization.GetLocalizedText("PGBtnBack"), u"TAG NOT FOUND: PGBtnBack");
  EXPECT_EQ(localization.GetLocalizedText("PGBtnOptions"), u"TAG NOT FOUND: PGBtnOptions");
}
