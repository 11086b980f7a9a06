// The preparation rooms' chat panel over sessions of the in-process hub and
// once over the real network layer on loopback: a line shows once, when it
// comes back, under the sender's session name and as typed; what is not a
// room's chat line, or not a whole one, shows nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "base/DbgLogger.h"
#include "gui/GUIFactory.h"
#include "gui/GUIPregameChatWidget.h"
#include "net/NetChatMessage.h"
#include "net/NetConnectionDPlay.h"
#include "support/NetTestHub.h"
#include "support/NetTestKit.h"
#include "support/PgTestGameFolder.h"
#include "support/TestLogRules.h"
#include "support/UiDialogKit.h"
#include "support/UiTestDesktop.h"
#include "ui/UIDesktop.h"
#include "ui/UIEdit.h"
#include "ui/UIFactory.h"
#include "ui/UILabelExt.h"
#include "ui/UIScreenLayer.h"
#include "ui/UIScrollView.h"

namespace {

constexpr int kMaxLength = 40;

std::u16string Shown(const std::u16string& name, const std::u16string& text) {
  return u"<body><span style=\"color:#ffc36400\">" + name + u":</span><span style=\"color:#ffffffff\"> " + text +
         u"</span></body>";
}

// The chat's own layout, and a room that places the chat at `x`.
void WriteChatLayout(const CTestTempFolder& folder) {
  folder.WriteFile("base/ui/dialogs/test_chat.xml",
                   UiDialogDocument(CUiDialogElement("UIWidget")
                                        .Attr("name", "test_chat")
                                        .Attr("width", 300.0)
                                        .Attr("height", 200.0)
                                        .Child(CUiDialogElement("Children")
                                                   .Child(CUiDialogElement("UIScrollView")
                                                              .Attr("name", "chat_output_view")
                                                              .Attr("width", 300.0)
                                                              .Attr("height", 160.0))
                                                   .Child(CUiDialogElement("UIEdit")
                                                              .Attr("name", "chat_edit")
                                                              .Attr("pos_y", 165.0)
                                                              .Attr("width", 240.0)
                                                              .Attr("height", 30.0)
                                                              .Attr("max_length", kMaxLength))
                                                   .Child(CUiDialogElement("UIButton")
                                                              .Attr("name", "chat_send_btn")
                                                              .Attr("pos_x", 245.0)
                                                              .Attr("pos_y", 165.0)
                                                              .Attr("width", 55.0)
                                                              .Attr("height", 30.0)))));
  folder.WriteFile("logconfig.xml",
                   "<config><log><rules><rule module=\"NET\" warnlevel=\"INFO\" output=\"CONSOLE\"/>"
                   "</rules></log></config>");
  CDbgLogger::Instance()->LoadRules();
}

CGUIPregameChatWidget* AddRoom(CUIDesktop& desktop, float x) {
  std::unique_ptr<CUIScreenLayer> room = UiLoadDialog(UiDialogDocument(
      CUiDialogElement("UIScreenLayer")
          .Attr("name", "room")
          .Attr("pos_x", x)
          .Attr("width", 320.0)
          .Attr("height", 220.0)
          .Child(CUiDialogElement("Children")
                     .Child(CUiDialogElement(IGUIPregameChat::kClassName)
                                .Attr("name", "room_chat")
                                .Attr("width", 300.0)
                                .Attr("height", 200.0)
                                .Attr("chat_config_xml", "test_chat.xml")))));
  auto* chat = dynamic_cast<CGUIPregameChatWidget*>(room->FindChild("room_chat"));
  desktop.AddChild(room.release());
  return chat;
}

std::vector<std::u16string> Lines(const CGUIPregameChatWidget& chat) {
  std::vector<std::u16string> out;
  for (int i = 0; i < chat.GetOutputView()->GetEntryCount(false); ++i) {
    out.push_back(chat.GetOutputView()->GetEntry(static_cast<size_t>(i))->GetText());
  }
  return out;
}

std::string Payload(const SChatMessage& line) {
  CBaseMemoryStreamOutput out;
  line.Write(out);
  return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

std::vector<std::string> NetLogLines() {
  std::vector<std::string> lines;
  CDbgLogger* log = CDbgLogger::Instance();
  for (size_t i = 0; i < log->GetHistoryCount(); ++i) {
    if (log->GetHistoryLine(i).find("[NET]") != std::string::npos) lines.push_back(log->GetHistoryLine(i));
  }
  return lines;
}

// Rooms of one session on the hub, each with its chat bound to its peer.
class GUIPregameChatWidgetTest : public ::testing::Test {
 protected:
  GUIPregameChatWidgetTest() {
    WriteChatLayout(game.Tmp());
    ui.Desktop().GetFactory().CopyClasses(CGUIFactory());
  }
  void Join(int peers) {
    for (int i = 0; i < peers; ++i) {
      CNetTestHubSession* session = hub.AddPeer();
      sessions.push_back(session);
      chats.push_back(AddRoom(ui.Desktop(), 340.0f * static_cast<float>(i)));
      ASSERT_NE(chats.back(), nullptr);
      ASSERT_NE(chats.back()->GetOutputView(), nullptr);
      chats.back()->SetJoinedSession(session);
    }
  }
  void Deliver() {
    for (int frame = 0; frame < 3; ++frame) {
      hub.NextFrame();
      for (uint32_t id : hub.PeerIds()) hub.Update(id);
      ui.Frame();
    }
  }

  CPgTestGameFolder game;
  CTestLogRulesKeeper logRules;  // the chat's rules go with the folder
  CNetTestHub hub;  // the sessions outlive the rooms
  CUiTestDesktop ui;
  std::vector<CNetTestHubSession*> sessions;
  std::vector<CGUIPregameChatWidget*> chats;
};

}  // namespace

TEST(GUIPregameChatWidgetFactory, TheGameFactoryMakesTheChatOfItsClassName) {
  const CGUIFactory factory;
  const CUIFactory::SRegistration* chat = factory.FindClass("GUIPregameChatWidget");
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(chat->creator, &CreatePregameChatWidget);
}

TEST_F(GUIPregameChatWidgetTest, ALineShowsOnceWhenItComesBackUnderTheSendersName) {
  for (const int peers : {2, 3}) {
    SCOPED_TRACE(peers);
    Join(peers);
    CGUIPregameChatWidget& first = *chats[0];
    EXPECT_EQ(first.GetChatEdit()->GetText(), u"");
    // Sent with Return (the test desktop's edits have no font to type in).
    ui.Click("chat_edit");
    first.GetChatEdit()->SetText(u"Hi");
    ui.Key(SDL_SCANCODE_RETURN);
    EXPECT_EQ(first.GetChatEdit()->GetText(), u"");
    EXPECT_TRUE(Lines(first).empty()) << "shown only when it comes back";
    Deliver();
    const std::u16string name = sessions[0]->GetLocalPlayer()->GetName();
    for (CGUIPregameChatWidget* chat : chats) EXPECT_EQ(Lines(*chat), std::vector<std::u16string>{Shown(name, u"Hi")});

    // The last room's line, sent with the button, shows as typed in every room.
    CGUIPregameChatWidget& last = *chats.back();
    last.GetChatEdit()->SetText(u"<b>&");
    last.GetChatEdit()->Submit();
    Deliver();
    const std::u16string lastName = sessions.back()->GetLocalPlayer()->GetName();
    for (CGUIPregameChatWidget* chat : chats) {
      ASSERT_EQ(Lines(*chat).size(), 2u);
      EXPECT_EQ(Lines(*chat)[1], Shown(lastName, u"&lt;b&gt;&amp;"));
    }

    for (CGUIPregameChatWidget* chat : chats) chat->SetJoinedSession(nullptr);
    while (!ui.Desktop().GetChildren().empty()) ui.Desktop().RemoveChild(ui.Desktop().GetChildren().back(), 1);
    for (CNetTestHubSession* session : sessions) hub.RemovePeer(session->GetLocalPlayerId());
    sessions.clear();
    chats.clear();
  }
}

TEST_F(GUIPregameChatWidgetTest, TheSendButtonSendsTheEditAndGivesItTheFocusBack) {
  Join(2);
  CGUIPregameChatWidget& first = *chats[0];
  const uint64_t sent = hub.GetMessageCount();
  // An empty edit sends nothing, by Return or by the button.
  ui.Click("chat_edit");
  ui.Key(SDL_SCANCODE_RETURN);
  ui.Click("chat_send_btn");
  Deliver();
  EXPECT_EQ(hub.GetMessageCount(), sent);
  EXPECT_TRUE(Lines(first).empty());

  first.GetChatEdit()->SetText(u"ready");
  ui.Click("chat_send_btn");
  EXPECT_EQ(first.GetChatEdit()->GetText(), u"");
  EXPECT_EQ(CUIWidget::GetKeyboardFocus(), first.GetChatEdit());
  Deliver();
  EXPECT_EQ(Lines(*chats[1]), std::vector<std::u16string>{Shown(sessions[0]->GetLocalPlayer()->GetName(), u"ready")});
}

// Only whole room chat lines show: other kinds and channels pass by, and a
// payload that does not read whole is dropped with a line naming its sender.
TEST_F(GUIPregameChatWidgetTest, WhatIsNotAWholeRoomChatLineShowsNothing) {
  Join(2);
  CGUIPregameChatWidget& first = *chats[0];
  const auto sendRaw = [&](uint8_t channel, uint16_t kind, const std::string& payload) {
    sessions[1]->SendToAll(channel, kind, NetView(payload), 0);
    Deliver();
  };
  const std::string hi = Payload(SChatMessage(u"Hi", 1));
  CDbgLogger::Instance()->ClearHistory();
  sendRaw(kNetChannelChat, kNetMsgChat, hi);
  sendRaw(kNetChannelPregame, kNetMsgPregameChat, hi);
  EXPECT_TRUE(Lines(first).empty());
  EXPECT_TRUE(NetLogLines().empty());

  const std::string tooLong = Payload(SChatMessage(std::u16string(kMaxLength + 1, u'a'), 1));
  for (const std::string& bad : {hi.substr(0, hi.size() - 1), hi + "x", tooLong}) sendRaw(kNetChannelChat, 711, bad);
  EXPECT_TRUE(Lines(first).empty());
  const std::vector<std::string> lines = NetLogLines();
  ASSERT_EQ(lines.size(), 6u);  // three lines in each of the two rooms
  const std::string sender = "player " + std::to_string(sessions[1]->GetLocalPlayerId()) + " \"peer2\"";
  for (const std::string& line : lines) EXPECT_NE(line.find(sender), std::string::npos) << line;

  // The session goes on: a whole line still shows.
  sendRaw(kNetChannelChat, kNetMsgPregameChat, Payload(SChatMessage(std::u16string(kMaxLength, u'a'), 1)));
  EXPECT_EQ(Lines(first).size(), 1u);
}

TEST_F(GUIPregameChatWidgetTest, AfterTheSessionEndsNothingIsSentOrShownAndTheEditKeepsItsText) {
  Join(3);
  // A client leaves, the host stops: both rooms' chats let their sessions go.
  CGUIPregameChatWidget& host = *chats[0];
  CGUIPregameChatWidget& leaver = *chats[1];
  CGUIPregameChatWidget& stayer = *chats[2];
  sessions[1]->Leave();
  sessions[0]->Stop();
  EXPECT_EQ(leaver.GetJoinedSession(), nullptr);
  EXPECT_EQ(host.GetJoinedSession(), nullptr);
  const uint64_t sent = hub.GetMessageCount();
  for (CGUIPregameChatWidget* chat : {&host, &leaver}) {
    chat->GetChatEdit()->SetText(u"anyone?");
    chat->GetChatEdit()->Submit();
    EXPECT_EQ(chat->GetChatEdit()->GetText(), u"anyone?");
  }
  EXPECT_EQ(hub.GetMessageCount(), sent);

  // The one left in the session still talks, to itself.
  stayer.SendChatText(u"hello?");
  Deliver();
  EXPECT_EQ(Lines(stayer).size(), 1u);
  EXPECT_TRUE(Lines(host).empty());
  EXPECT_TRUE(Lines(leaver).empty());
}

TEST_F(GUIPregameChatWidgetTest, ASenderNotInThePlayerListShowsAnEmptyName) {
  Join(1);
  const std::string hi = Payload(SChatMessage(u"Hi", 1));
  chats[0]->OnMessage(77, CNetMsg(kNetMsgPregameChat, kNetChannelChat, 0, NetView(hi)));
  EXPECT_EQ(Lines(*chats[0]), std::vector<std::u16string>{Shown(u"", u"Hi")});
  EXPECT_EQ(chats[0]->GetPlayerName(sessions[0]->GetLocalPlayerId()), u"peer1");
}

// A chat bound to a second session lets the first go, and a chat that goes
// leaves no listener behind: the sessions outlive it.
TEST_F(GUIPregameChatWidgetTest, RebindingOrDeletingTheChatLeavesNoListenerBehind) {
  Join(2);
  chats[0]->SetJoinedSession(sessions[1]);
  sessions[0]->SendToAll(kNetChannelChat, kNetMsgPregameChat, NetView(Payload(SChatMessage(u"one", 1))), 0);
  Deliver();
  EXPECT_EQ(Lines(*chats[0]).size(), 1u) << "heard once, through the second session";
  ui.Desktop().RemoveChild(ui.Desktop().GetChildren().front(), 1);
  sessions[0]->SendToAll(kNetChannelChat, kNetMsgPregameChat, NetView(Payload(SChatMessage(u"two", 1))), 0);
  Deliver();
  EXPECT_EQ(Lines(*chats[1]).size(), 2u);
}

// The real network layer on 127.0.0.1: a host's room and a client's. Names
// are shown as chat lines are: without the direction marks and controls a
// player put in them.
TEST(GUIPregameChatWidgetLoopback, HostAndClientSeeEachOthersLinesUnderTheirNames) {
  CPgTestGameFolder game;
  CTestLogRulesKeeper logRules;  // the chat's rules go with the folder
  WriteChatLayout(game.Tmp());
  CUiTestDesktop ui;
  ui.Desktop().GetFactory().CopyClasses(CGUIFactory());
  const uint16_t port = NetFreePort();
  CNetConnectionDPlay host(u"Ho\u200Fst", false, NetTestOptions(port));
  CNetConnectionDPlay client(u"\u202EGu\u0007est", false, NetTestOptions(port));
  const std::vector<CNetConnection*> both = {&host, &client};
  const auto [hostSession, clientSession] = NetHostAndJoin(host, client, port);
  ASSERT_NE(clientSession, nullptr);

  CGUIPregameChatWidget* hostChat = AddRoom(ui.Desktop(), 0);
  CGUIPregameChatWidget* clientChat = AddRoom(ui.Desktop(), 340);
  hostChat->SetJoinedSession(hostSession);
  clientChat->SetJoinedSession(clientSession);
  clientChat->SendChatText(u"<b>&");
  ASSERT_TRUE(NetPump(both, [&] { return Lines(*hostChat).size() == 1 && Lines(*clientChat).size() == 1; }));
  hostChat->SendChatText(u"welcome");
  ASSERT_TRUE(NetPump(both, [&] { return Lines(*hostChat).size() == 2 && Lines(*clientChat).size() == 2; }));
  const std::vector<std::u16string> expected = {Shown(u"Guest", u"&lt;b&gt;&amp;"), Shown(u"Host", u"welcome")};
  EXPECT_EQ(Lines(*hostChat), expected);
  EXPECT_EQ(Lines(*clientChat), expected);
  // The rooms go before the connections, as the menus do.
  ui.Desktop().RemoveAllChildren(1);
}
