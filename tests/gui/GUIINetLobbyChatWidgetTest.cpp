// The lobby's chat panel built from its control file: chat lines as rich
// text that shows what was typed, the chat channels of each list, entering a
// channel, members, and what is sent.
#include <gtest/gtest.h>

#include <memory>

#include "base/StringConversion.h"
#include "gui/GUIFactory.h"
#include "gui/GUIINetLobbyChatWidget.h"
#include "gui/GUILocalization.h"
#include "support/PgMtMFake.h"
#include "support/PgTestGameFolder.h"
#include "support/UiDialogKit.h"
#include "support/UiTestDesktop.h"
#include "ui/UIEdit.h"
#include "ui/UIScrollView.h"

namespace {

std::u16string Member(const std::u16string& name, const std::u16string& text) {
  return u"<body><span style=\"color:#ffc36400\">" + name + u":</span><span style=\"color:#ffffffff\"> " + text +
         u"</span></body>";
}
std::u16string Plain(const std::u16string& text) {
  return u"<body><span style=\"color:#ffc36400\">" + text + u"</span></body>";
}

void WriteChatControl(const CPgTestGameFolder& game) {
  const auto view = [](const char* name, double y) {
    return CUiDialogElement("UIScrollView").Attr("name", name).Attr("pos_y", y).Attr("width", 200.0).Attr("height", 50.0);
  };
  game.WriteFile("base/ui/controls/pg_lobby_chatwidget.xml",
                 UiDialogDocument(CUiDialogElement("UIWidget")
                                      .Attr("name", "lobby_chat")
                                      .Attr("width", 400.0)
                                      .Attr("height", 300.0)
                                      .Child(CUiDialogElement("Children")
                                                 .Child(view("channels_view", 0))
                                                 .Child(view("chat_log", 60))
                                                 .Child(view("users_view", 120))
                                                 .Child(CUiDialogElement("UIEdit").Attr("name", "chat_edit").Attr("pos_y", 180.0))
                                                 .Child(CUiDialogElement("UILabel").Attr("name", "current_channel")))));
}

SMtMChannel ChatChannel(uint64_t id, const std::string& title, uint32_t users, uint32_t type = kMtMChannelTypeChat) {
  SMtMChannel c;
  c.Id = id;
  c.Title = title;
  c.NumUsers = users;
  c.MaxUsers = 256;
  c.Type = type;
  return c;
}

}  // namespace

TEST(GUIINetLobbyChatWidget, LinesShowWhatWasTypedUnderTheSendersName) {
  struct Case {
    std::string sender, text;
    std::u16string shown;
  };
  const Case cases[] = {
      {"", "[Bob] hi", Member(u"Bob", u"hi")},
      {"", "[Bob]hi", Plain(u"[Bob]hi")},
      {"", "Bob] hi", Plain(u"Bob] hi")},
      {"", "[a] b] c", Member(u"a", u"b] c")},  // split at the first
      {"", "<b>&", Plain(u"&lt;b&gt;&amp;")},
      // The name is the server's, never the text's.
      {"Bob", "[Admin] hi", Member(u"Bob", u"[Admin] hi")},
      {"<i>", "hi <b>", Member(u"&lt;i&gt;", u"hi &lt;b&gt;")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CGUIINetLobbyChatWidget::FormatChatLine(c.sender, c.text), c.shown);
  }
}

TEST(GUIINetLobbyChatWidget, ListsChatChannelsEntersOneAndSendsOnlyWhatWasTyped) {
  CPgTestGameFolder game;
  WriteChatControl(game);
  CUiTestDesktop ui;
  auto factory = std::make_unique<CGUIFactory>();
  CGUIINetLobbyChatWidget* chat = CGUIINetLobbyChatWidget::Acquire();
  ASSERT_NE(chat->GetChannelList(), nullptr);
  ASSERT_NE(chat->GetChatEdit(), nullptr);
  CPgRecordingMtM mtm;
  CGUIINetLobbyChatWidget::SetMatchmaking(&mtm);
  CPgRecordingMtM other;
  CGUIINetLobbyChatWidget::SetMatchmaking(&other);  // one at a time
  EXPECT_EQ(CGUIINetLobbyChatWidget::GetMatchmaking(), &mtm);

  chat->OnChannelList({ChatChannel(1, "Mythbinder Chat", 3), ChatChannel(2, "a game", 1, kMtMChannelTypeGame),
                       ChatChannel(3, "Mythbinder Chat 1", 0)});
  CUIScrollView& channels = *chat->GetChannelList();
  ASSERT_EQ(channels.GetEntryCount(false), 2);
  EXPECT_EQ(channels.GetEntry(0)->GetText(), u"Mythbinder Chat (3/256)");
  CUIWidget* kept = channels.GetEntry(1);
  chat->OnChannelList({ChatChannel(3, "Mythbinder Chat 1", 5), ChatChannel(4, "New", 1)});
  ASSERT_EQ(channels.GetEntryCount(false), 2) << "the vanished one removed, the new one at the end";
  EXPECT_EQ(channels.GetEntry(0), kept);
  EXPECT_EQ(kept->GetText(), u"Mythbinder Chat 1 (5/256)");
  EXPECT_EQ(channels.GetEntry(1)->GetText(), u"New (1/256)");

  // Entering a game channel changes nothing here.
  mtm.inChannel = true;
  mtm.current = ChatChannel(9, "game", 1, kMtMChannelTypeGame);
  chat->OnChannelJoined(0, 9, 0, {});
  EXPECT_EQ(chat->GetCurrentChannel(), 0u);
  EXPECT_TRUE(mtm.requests.empty());

  chat->GetChatEdit()->SetText(u"half typed");
  // One just created, in no list yet, is named from the service's record.
  mtm.current = ChatChannel(5, "Mythbinder Chat 2", 1);
  chat->OnChannelJoined(0, 5, 0, {});
  EXPECT_EQ(chat->GetCurrentChannel(), 5u);
  EXPECT_EQ(chat->GetChannelLabel()->GetText(), u"Mythbinder Chat 2");
  const std::string greeting = WideToUtf8(GetLocalizedText("PGInetLobbyChatHereIAm"));
  EXPECT_EQ(mtm.requests, (std::vector<std::string>{"SendChatMessage " + greeting, "GetChannelUser"}));
  EXPECT_EQ(chat->GetChatEdit()->GetText(), u"") << "the greeting empties the edit";
  chat->SendChatText(u"");
  EXPECT_EQ(mtm.requests.size(), 2u) << "nothing for an empty line";

  chat->OnChatMessage("Bob", "hi <b>");
  ASSERT_EQ(chat->GetChatLog()->GetEntryCount(false), 1);
  chat->OnChannelUserList({7, 8});  // the fake knows no names: no entries
  EXPECT_EQ(chat->GetMemberList()->GetEntryCount(false), 0);

  CGUIINetLobbyChatWidget::SetMatchmaking(nullptr);
  EXPECT_EQ(CGUIINetLobbyChatWidget::GetMatchmaking(), nullptr);
  EXPECT_EQ(chat->GetChatLog()->GetEntryCount(false), 0);
  EXPECT_EQ(chat->GetChannelLabel()->GetText(), u"");
  factory.reset();
  EXPECT_EQ(CGUIINetLobbyChatWidget::GetInstance(), nullptr);
}
