// The lobby's chat panel built from its control file: chat lines as rich
// text that shows what was typed, the chat channels of each list, entering a
// channel, members, and what is sent (the matchmaking client on a scripted
// server: what it sends is what the server got).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "base/StringConversion.h"
#include "gui/GUIFactory.h"
#include "gui/GUIINetLobbyChatWidget.h"
#include "gui/GUILocalization.h"
#include "mtm/MtMIrcLine.h"
#include "mtm/MtMIrcNames.h"
#include "mtm/MtMMainIrc.h"
#include "support/MtMTestServer.h"
#include "support/PgTestGameFolder.h"
#include "support/UiDialogKit.h"
#include "support/UiTestDesktop.h"
#include "ui/UIEdit.h"
#include "ui/UIEvent.h"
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

// Counts the member lists the service hands out.
class ChatUserLists final : public CMtMCallbacks {
 public:
  int lists = 0;
  void OnChannelUserList(const std::vector<uint64_t>&) override { ++lists; }
};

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
  CMtMScriptedLobby service;
  CMtMMainIrc& mtm = service.Client();
  const auto frame = [&] { mtm.Update(); };
  ASSERT_TRUE(service.Welcome(frame));
  ChatUserLists userLists;
  mtm.AddCallbacks(&userLists);
  CGUIINetLobbyChatWidget::SetMatchmaking(&mtm);
  CMtMScriptedLobby other("Bob");
  CGUIINetLobbyChatWidget::SetMatchmaking(&other.Client());  // one at a time
  EXPECT_EQ(CGUIINetLobbyChatWidget::GetMatchmaking(), &mtm);
  // Enters a channel as the service tells it (the panel hears it in the update).
  const auto enter = [&](const SMtMChannel& channel) {
    mtm.JoinChannel(channel.Id, "");
    service.Say(service.Entered(channel));
    return service.RunUntil(frame, [&] { return mtm.GetCurrentChannelId() == channel.Id; });
  };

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
  ASSERT_TRUE(enter(ChatChannel(9, "game", 1, kMtMChannelTypeGame)));
  frame();
  EXPECT_EQ(chat->GetCurrentChannel(), 0u);
  EXPECT_EQ(service.Got("PRIVMSG"), 0u);
  EXPECT_EQ(userLists.lists, 0);

  chat->GetChatEdit()->SetText(u"half typed");
  // One just created, in no list yet, is named from the service's record.
  ASSERT_TRUE(enter(ChatChannel(5, "Mythbinder Chat 2", 1)));
  frame();  // what the entry sent goes out in the next update
  EXPECT_EQ(chat->GetCurrentChannel(), 5u);
  EXPECT_EQ(chat->GetChannelLabel()->GetText(), u"Mythbinder Chat 2");
  const std::string greeting = WideToUtf8(GetLocalizedText("PGInetLobbyChatHereIAm"));
  ASSERT_EQ(service.Got("PRIVMSG"), 1u);
  const auto sent = std::find_if(service.server.received.begin(), service.server.received.end(),
                                 [](const std::string& l) { return l.rfind("PRIVMSG", 0) == 0; });
  SMtMIrcLine line;
  std::string error;
  ASSERT_TRUE(MtMParseIrcLine(*sent, line, error)) << error;
  EXPECT_EQ(line.Params, (std::vector<std::string>{MtMFormatChannelName(5), greeting}));
  EXPECT_EQ(userLists.lists, 1);
  EXPECT_EQ(chat->GetChatEdit()->GetText(), u"") << "the greeting empties the edit";
  chat->SendChatText(u"");
  frame();
  EXPECT_EQ(service.Got("PRIVMSG"), 1u) << "nothing for an empty line";
  // A click on the current channel's entry asks nothing; one on another joins it.
  chat->OnChannelList({ChatChannel(5, "Mythbinder Chat 2", 2), ChatChannel(6, "Mythbinder Chat 3", 1)});
  const size_t joins = service.Got("JOIN ");
  const CUIMouseEvent click(kUIEventLeftUp, {0, 0}, {0, 0}, 1, 0, 0);
  channels.GetEntry(0)->OnClick(&click);
  frame();
  EXPECT_EQ(service.Got("JOIN "), joins);
  channels.GetEntry(1)->OnClick(&click);
  frame();
  EXPECT_EQ(service.Got("JOIN " + MtMFormatChannelName(6)), 1u);

  EXPECT_EQ(chat->GetChatLog()->GetEntryCount(false), 1) << "one's own greeting, queued locally";
  chat->OnChatMessage("Bob", "hi <b>");
  ASSERT_EQ(chat->GetChatLog()->GetEntryCount(false), 2);
  chat->OnChannelUserList({7, 8});  // names the service does not know: no entries
  EXPECT_EQ(chat->GetMemberList()->GetEntryCount(false), 0);

  CGUIINetLobbyChatWidget::SetMatchmaking(nullptr);
  EXPECT_EQ(CGUIINetLobbyChatWidget::GetMatchmaking(), nullptr);
  EXPECT_EQ(chat->GetChatLog()->GetEntryCount(false), 0);
  EXPECT_EQ(chat->GetChannelLabel()->GetText(), u"");
  factory.reset();
  EXPECT_EQ(CGUIINetLobbyChatWidget::GetInstance(), nullptr);
}
