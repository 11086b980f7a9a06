// The chat of a network game over sessions of the in-process hub, and once
// over the real network layer on loopback: lines to all and to the team
// (sender included, only players still in the session), received markup
// shown as text, the 20-line list, fading by the frame timer, and the
// layer's quiet outside network games; and the layer of a running network
// game worked through the game widget's keys.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "base/BaseTimer.h"
#include "base/Config.h"
#include "base/DbgLogger.h"
#include "base/StringConversion.h"
#include "GUITestLayouts.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIOutcryLayer.h"
#include "log/LogGameStart.h"
#include "log/LogTypeBase.h"
#include "pg/PGGameVisualWorld.h"
#include "support/LogTestLockstep.h"
#include "support/LogTestSession.h"
#include "vis/base/VisTime.h"
#include "gui/GUIChatLayer.h"
#include "gui/GUIFactory.h"
#include "gui/GUILocalization.h"
#include "log/LogGameSetup.h"
#include "net/NetChatMessage.h"
#include "net/NetConnectionDPlay.h"
#include "rpg/RPGData.h"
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
#include "ui/UIScrollView.h"

namespace {

constexpr int kMaxLength = 40;

void WriteChatLayer(const CTestTempFolder& folder) {
  folder.WriteFile("base/ui/dialogs/gui_chat_layer.xml",
                   UiDialogDocument(CUiDialogElement("Screen")
                                        .Attr("name", "gui_chat_layer")
                                        .Attr("pos_y", 360.0)
                                        .Attr("width", 300.0)
                                        .Attr("height", 240.0)
                                        .Child(CUiDialogElement("Children")
                                                   .Child(CUiDialogElement("UIScrollView")
                                                              .Attr("name", "gui_chat_output_view")
                                                              .Attr("width", 300.0)
                                                              .Attr("height", 200.0))
                                                   .Child(CUiDialogElement("UILabel")
                                                              .Attr("name", "gui_chat_output_info")
                                                              .Attr("pos_y", 208.0)
                                                              .Attr("width", 60.0)
                                                              .Attr("height", 28.0))
                                                   .Child(CUiDialogElement("UIEdit")
                                                              .Attr("name", "gui_chat_edit")
                                                              .Attr("pos_x", 60.0)
                                                              .Attr("pos_y", 206.0)
                                                              .Attr("width", 240.0)
                                                              .Attr("height", 30.0)
                                                              .Attr("max_length", kMaxLength)))));
  folder.WriteFile("logconfig.xml",
                   "<config><log><rules><rule module=\"NET\" warnlevel=\"INFO\" output=\"CONSOLE\"/>"
                   "</rules></log></config>");
  CDbgLogger::Instance()->LoadRules();
}

// Players 1 and 2 of team 1, 3 of team 2 (named like markup), and 9 of team
// 1 who never joined.
SGameSetup ChatSetup() {
  SGameSetup setup;
  setup.GameMode = 3;
  const CRPGData rpg;
  setup.Players.emplace_back("Ann", 1, 1, 1, 0, 1, 1, rpg);
  setup.Players.emplace_back("Bo", 2, 2, 1, 1, 1, 1, rpg);
  setup.Players.emplace_back("<i>Cy&", 3, 3, 2, 0, 1, 1, rpg);
  setup.Players.emplace_back("Di", 9, 4, 1, 2, 1, 1, rpg);
  return setup;
}

std::u16string Text(const std::u16string& name, const char* target, const std::u16string& message,
                    const char* colour = "ffffffff") {
  return u"<body><span style=\"color:#" + Utf8ToWide(colour) + u"\">" + name + u" (" + GetLocalizedText(target) +
         u"): " + message + u"</span></body>";
}

std::vector<std::u16string> Shown(const CGUIChatLayer& layer) {
  std::vector<std::u16string> out;
  for (const SGUIChatLine& line : layer.GetLines()) out.push_back(line.label->GetText());
  return out;
}

std::string Payload(const SChatMessage& line) {
  CBaseMemoryStreamOutput out;
  line.Write(out);
  return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

class GUIChatLayerTest : public ::testing::Test {
 protected:
  GUIChatLayerTest() {
    WriteChatLayer(game.Tmp());
    for (int i = 0; i < 3; ++i) sessions.push_back(hub.AddPeer());
    for (CNetTestHubSession* session : sessions) layers.push_back(AddLayer(session));
  }
  ~GUIChatLayerTest() override {
    ui.Desktop().RemoveAllChildren(1);
    CBaseTimer::Instance()->ClearFixedStep();
  }
  CGUIChatLayer* AddLayer(CNetJoinedSession* session) {
    auto* layer = new CGUIChatLayer(nullptr, session, ChatSetup());
    ui.Desktop().AddChild(layer);
    return layer;
  }
  void Deliver() {
    for (int frame = 0; frame < 3; ++frame) {
      hub.NextFrame();
      for (uint32_t id : hub.PeerIds()) hub.Update(id);
      ui.Frame();
    }
  }
  // The player types a line into the opened input and presses Return.
  void Say(CGUIChatLayer& layer, uint32_t team, const std::u16string& text) {
    layer.OpenInput(team);
    ui.Frame();
    ASSERT_TRUE(layer.IsInputOpen());
    layer.GetEdit()->SetText(text);
    layer.GetEdit()->Submit();
    EXPECT_FALSE(layer.IsInputOpen());
    EXPECT_EQ(layer.GetEdit()->GetText(), u"");
  }
  // Seconds on the frame timer, in frames of a quarter second (its longest:
  // it clamps and averages longer ones); the desktop's frame is the last.
  void Wait(float seconds) {
    CBaseTimer* timer = CBaseTimer::Instance();
    timer->SetFixedStep(0.25f);
    for (int i = 1; i < static_cast<int>(seconds * 4.0f + 0.5f); ++i) timer->Update();
    ui.Frame();
  }

  CPgTestGameFolder game;
  CTestLogRulesKeeper logRules;  // the chat's rules go with the folder
  CNetTestHub hub;  // the sessions outlive the layers
  CUiTestDesktop ui;
  std::vector<CNetTestHubSession*> sessions;
  std::vector<CGUIChatLayer*> layers;
};

}  // namespace

TEST_F(GUIChatLayerTest, ALineToAllReachesEveryoneATeamLineOnlyTheTeamStillInTheSession) {
  CGUIChatLayer& ann = *layers[0];
  ann.OpenInput(0);
  ui.Frame();
  EXPECT_TRUE(ann.GetTargetLabel()->IsVisible());
  EXPECT_EQ(ann.GetTargetLabel()->GetText(), GetLocalizedText("ChatTargetAll"));
  EXPECT_EQ(CUIWidget::GetKeyboardFocus(), ann.GetEdit());
  ann.GetEdit()->SetText(u"hello");
  ann.GetEdit()->Submit();
  EXPECT_FALSE(ann.GetTargetLabel()->IsVisible());
  EXPECT_TRUE(Shown(ann).empty()) << "shown when it comes back";
  Deliver();
  for (CGUIChatLayer* layer : layers) EXPECT_EQ(Shown(*layer), std::vector<std::u16string>{Text(u"Ann", "ChatTargetAll", u"hello")});

  EXPECT_EQ(ann.GetTeamRecipients(), (std::set<uint32_t>{1, 2}));  // Di never joined
  Say(ann, 1, u"flank left");
  Deliver();
  const std::u16string team = Text(u"Ann", "ChatTargetTeam", u"flank left");
  EXPECT_EQ(Shown(*layers[0]).size(), 2u);
  EXPECT_EQ(Shown(*layers[0]).back(), team);
  EXPECT_EQ(Shown(*layers[1]).back(), team);
  EXPECT_EQ(Shown(*layers[2]).size(), 1u) << "another team";

  // Bo has left: the team is Ann alone.
  ui.Desktop().RemoveChild(layers[1], 1);
  hub.RemovePeer(sessions[1]->GetLocalPlayerId());
  EXPECT_EQ(ann.GetTeamRecipients(), std::set<uint32_t>{1});
  const uint64_t sent = hub.GetMessageCount();
  Say(ann, 1, u"alone");
  EXPECT_EQ(hub.GetMessageCount(), sent + 1);
}

TEST_F(GUIChatLayerTest, AnEmptyReturnClosesTheInputAndSendsNothing) {
  const uint64_t sent = hub.GetMessageCount();
  Say(*layers[0], 0, u"");
  Deliver();
  EXPECT_EQ(hub.GetMessageCount(), sent);
  EXPECT_FALSE(layers[0]->GetTargetLabel()->IsVisible());
  // The edit refuses what would be markup.
  layers[0]->GetEdit()->SetText(u"<b>&x");
  EXPECT_EQ(layers[0]->GetEdit()->GetText(), u"bx");
}

// What a peer sends is text: markup arrives escaped, in the line and in the
// sender's name, and a payload that does not read whole, or longer than the
// edit allows, is dropped with a line naming its sender.
TEST_F(GUIChatLayerTest, ReceivedMarkupIsTextAndABadPayloadIsDropped) {
  const auto boSends = [&](const std::string& payload) {
    sessions[1]->SendToAll(kNetChannelChat, kNetMsgChat, NetView(payload), 0);
    Deliver();
  };
  boSends(Payload(SChatMessage(u"<b>&", 1)));
  EXPECT_EQ(Shown(*layers[0]), std::vector<std::u16string>{Text(u"Bo", "ChatTargetAll", u"&lt;b&gt;&amp;")});
  sessions[2]->SendToAll(kNetChannelChat, kNetMsgChat, NetView(Payload(SChatMessage(u"hi", 1))), 0);
  Deliver();
  EXPECT_EQ(Shown(*layers[0]).back(), Text(u"&lt;i&gt;Cy&amp;", "ChatTargetAll", u"hi"));

  CDbgLogger::Instance()->ClearHistory();
  const std::string hi = Payload(SChatMessage(u"Hi", 1));
  for (const std::string& bad : {hi.substr(0, hi.size() - 1), hi + "x",
                                 Payload(SChatMessage(std::u16string(kMaxLength + 1, u'a'), 1))}) {
    boSends(bad);
  }
  sessions[1]->SendToAll(kNetChannelChat, kNetMsgPregameChat, NetView(hi), 0);  // the rooms' chat
  Deliver();
  for (CGUIChatLayer* layer : layers) EXPECT_EQ(Shown(*layer).size(), 2u);
  CDbgLogger* log = CDbgLogger::Instance();
  ASSERT_EQ(log->GetHistoryCount(), 9u);  // three in each layer
  for (size_t i = 0; i < log->GetHistoryCount(); ++i) {
    EXPECT_NE(log->GetHistoryLine(i).find("Chat line 710 of player 2 \"Bo\" dropped"), std::string::npos)
        << log->GetHistoryLine(i);
  }
}

TEST_F(GUIChatLayerTest, TheTwentyFirstLineDropsTheOldest) {
  CGUIChatLayer& cy = *layers[2];
  for (int i = 1; i <= 21; ++i) cy.AddChatLine(3, 1, u"line " + Utf8ToWide(std::to_string(i)));
  ASSERT_EQ(cy.GetLines().size(), 20u);
  EXPECT_EQ(cy.GetLines().front().message, u"line 2");
  EXPECT_EQ(cy.GetLines().back().message, u"line 21");
  EXPECT_EQ(cy.GetOutputView()->GetEntryCount(false), 20);
  EXPECT_EQ(cy.GetOutputView()->GetEntry(0), cy.GetLines().front().label);
  // A sender the set-up does not know: white, no name.
  cy.AddChatLine(77, 1, u"who?");
  EXPECT_EQ(Shown(cy).back(), Text(u"", "ChatTargetAll", u"who?"));
}

// Fading runs on the frame timer: from 30 s after the line came to 35 s,
// when it is invisible; it keeps the target word it arrived with.
TEST_F(GUIChatLayerTest, ALineFadesFromThirtySecondsAndIsInvisibleAtThirtyFive) {
  CGUIChatLayer& ann = *layers[0];
  Wait(1.0f);  // the timer's average settles on the step
  ann.AddChatLine(2, 0, u"to the team");
  ann.OpenInput(0);  // the layer's target is now "all"
  Wait(29.5f);
  EXPECT_EQ(ann.GetLines()[0].fadeStart, 0.0f);
  EXPECT_EQ(Shown(ann)[0], Text(u"Bo", "ChatTargetTeam", u"to the team"));
  Wait(0.75f);
  EXPECT_NE(ann.GetLines()[0].fadeStart, 0.0f);
  Wait(2.5f);
  EXPECT_EQ(Shown(ann)[0], Text(u"Bo", "ChatTargetTeam", u"to the team", "7fffffff"));
  EXPECT_EQ(ann.GetLines()[0].label->GetFontOutlineColor(), 0x7F000000u);
  Wait(2.5f);
  EXPECT_EQ(Shown(ann)[0], Text(u"Bo", "ChatTargetTeam", u"to the team", "00ffffff"));
  Wait(10.0f);
  EXPECT_EQ(ann.GetLines().size(), 1u) << "transparent lines stay";
}

TEST_F(GUIChatLayerTest, WithoutASessionTheLayerIsHiddenAndTheInputStaysShut) {
  CGUIChatLayer& alone = *AddLayer(nullptr);
  EXPECT_FALSE(alone.IsVisible());
  EXPECT_FALSE(alone.HasSession());
  alone.OpenInput(0);
  ui.Frame();
  EXPECT_FALSE(alone.IsInputOpen());

  // A session that ends is let go: no input opens, nothing is sent.
  sessions[0]->Leave();
  EXPECT_FALSE(layers[0]->HasSession());
  layers[0]->OpenInput(0);
  ui.Frame();
  EXPECT_FALSE(layers[0]->IsInputOpen());
  sessions[2]->Stop();
  EXPECT_FALSE(layers[2]->HasSession());
}

// The real network layer on 127.0.0.1: host and client see each other's lines.
TEST(GUIChatLayerLoopback, HostAndClientSeeEachOthersLines) {
  CPgTestGameFolder game;
  CTestLogRulesKeeper logRules;  // the chat's rules go with the folder
  WriteChatLayer(game.Tmp());
  CUiTestDesktop ui;
  const uint16_t port = NetFreePort();
  CNetConnectionDPlay host(u"Host", false, NetTestOptions(port));
  CNetConnectionDPlay client(u"Guest", false, NetTestOptions(port));
  const std::vector<CNetConnection*> both = {&host, &client};
  const auto [hostSession, clientSession] = NetHostAndJoin(host, client, port);
  ASSERT_NE(clientSession, nullptr);
  SGameSetup setup;
  const CRPGData rpg;
  setup.Players.emplace_back("Host", hostSession->GetLocalPlayerId(), 1, 1, 0, 1, 1, rpg);
  setup.Players.emplace_back("Guest", clientSession->GetLocalPlayerId(), 2, 2, 0, 1, 1, rpg);
  auto* hostLayer = new CGUIChatLayer(nullptr, hostSession, setup);
  auto* clientLayer = new CGUIChatLayer(nullptr, clientSession, setup);
  ui.Desktop().AddChild(hostLayer);
  ui.Desktop().AddChild(clientLayer);
  clientLayer->SendChatLine(u"<b>&");
  ASSERT_TRUE(NetPump(both, [&] { return hostLayer->GetLines().size() == 1 && clientLayer->GetLines().size() == 1; }));
  const std::u16string shown = Text(u"Guest", "ChatTargetAll", u"&lt;b&gt;&amp;");
  EXPECT_EQ(Shown(*hostLayer), std::vector<std::u16string>{shown});
  EXPECT_EQ(Shown(*clientLayer), std::vector<std::u16string>{shown});
  ui.Desktop().RemoveAllChildren(1);
}

// Two hub peers in a network game, the first behind the real game widget, the
// second headless with a chat layer of its own: Return through the widget's
// keys opens the row, the line in it and Return send one 710 that both show
// once, as text, and Shift+Return addresses the team. With the developers'
// keys on, Ctrl+H then hides the HUD's panels and the debug labels while the
// chat lines and an outcry stay shown; Ctrl+R shows the panels again.
TEST(GUIChatLayerGame, ReturnThroughTheGameWidgetSendsTheTypedLineAndCtrlHLeavesTheChatShown) {
  CVisTime::CreateInstance(1);
  CPgTestGameFolder folder;
  CTestLogRulesKeeper logRules;  // the chat's rules go with the folder
  CTestLogSession env;
  CNetTestHub hub;  // outlives the desktop, whose widget's game talks through it
  CUiTestDesktop ui;
  ui.Desktop().GetFactory().CopyClasses(CGUIFactory());
  WriteGuiTestLayouts(folder);
  WriteGuiOutcryTestLayout(folder);
  WriteChatLayer(folder.Tmp());
  folder.WriteFile("dbg.dat", "");
  struct SDebugControls {
    SDebugControls() { CConfig::Instance()->SetInt("gui", "DebugControls", 1); }
    ~SDebugControls() { CConfig::Instance()->SetInt("gui", "DebugControls", 0); }
  } debugControls;
  LogTestWriteNetworkMap("net.map", 3, 2);
  const std::vector<CNetJoinedSession*> sessions = {hub.AddPeer(), hub.AddPeer()};
  const std::vector<uint32_t> ids = {sessions[0]->GetLocalPlayerId(), sessions[1]->GetLocalPlayerId()};

  auto* widget = new CGUIGameWidget(CGUIGameWidget::kName, u"", {0, 0, 1024, 768}, nullptr);
  widget->SetVisualWorldFactory(&CPGGameVisualWorld::Create);
  ui.Desktop().AddChild(widget);
  widget->SetLogClock(&env.Clock());
  widget->LoadMapFile("net.map", LogTestNetworkSetup(ids, ids[0], 2), 0, 0, sessions[0], 1);
  CTestClock otherClock;
  std::unique_ptr<CLogGameStart> peer = CLogGameStart::StartNetwork(
      "net.map", LogTestNetworkSetup(ids, ids[1], 2), sessions[1], SLogSyncSettings{}, &otherClock);
  ASSERT_NE(peer, nullptr);
  auto* other = new CGUIChatLayer(nullptr, sessions[1], LogTestNetworkSetup(ids, ids[1], 2));
  ui.Desktop().AddChild(other);
  const auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      hub.NextFrame();
      for (uint32_t id : ids) hub.Update(id);
      otherClock.time += 0.05f;
      peer->Tick();
      widget->GetLogType()->GetGdMain()->MakeCurrent();
      env.Clock().time += 0.05f;
      ui.Input().Advance(50);
      ui.Frame();
    }
  };
  // The load screen waits for a key.
  ui.Input().Tap(SDL_SCANCODE_SPACE);
  for (int i = 0; i < 100 && !ui.Desktop().GetInputCaptureLayers().empty(); ++i) frames(1);
  ASSERT_TRUE(ui.Desktop().GetInputCaptureLayers().empty());
  frames(5);
  CGUIChatLayer* chat = widget->GetChatLayer();
  ASSERT_NE(chat, nullptr);
  ASSERT_TRUE(chat->HasSession());

  const auto typeLine = [&](const std::string& text, bool shift) {
    // Shift held over the frame of the Return.
    if (shift) ui.Input().Key(SDL_SCANCODE_LSHIFT, true);
    frames(1);
    ui.Input().Tap(SDL_SCANCODE_RETURN);
    frames(1);
    if (shift) ui.Input().Key(SDL_SCANCODE_LSHIFT, false);
    frames(1);
    ASSERT_TRUE(chat->IsInputOpen());
    EXPECT_EQ(CUIWidget::GetKeyboardFocus(), chat->GetEdit());
    EXPECT_EQ(chat->GetTarget(), shift ? 1u : 0u);
    chat->GetEdit()->SetText(Utf8ToWide(text));
    ui.Input().Tap(SDL_SCANCODE_RETURN);
    frames(4);
    EXPECT_FALSE(chat->IsInputOpen());
  };
  typeLine("a<b>&c", false);
  const std::u16string all = Text(u"P1", "ChatTargetAll", u"abc");
  ASSERT_EQ(Shown(*other), std::vector<std::u16string>{all}) << "the edit types no markup";
  ASSERT_EQ(chat->GetLines().size(), 1u);
  EXPECT_EQ(chat->GetLines()[0].message, u"abc");
  typeLine("hold", true);
  ASSERT_EQ(other->GetLines().size(), 2u);
  EXPECT_EQ(other->GetLines()[1].toAll, 0u);
  EXPECT_EQ(other->GetLines()[1].message, u"hold");
  EXPECT_EQ(chat->GetLines().size(), 2u);

  ASSERT_EQ(widget->GetDebugControls(), 1u);
  CGUIOutcryLayer* outcry = widget->GetOutcryLayer();
  ASSERT_NE(outcry, nullptr);
  outcry->AddOutcry("txt_hello", "", "hello", 0xFFFFFF, 0, "");
  frames(1);
  const auto shown = [&](const char* name) {
    const CUIWidget* w = widget->FindChild(name);
    return w && w->IsVisibleInHierarchy();
  };
  // The action bar waits for a selection: the panels that show from the start.
  const char* const hud[] = {"gui_top_bar", "gui_minimap", "gui_detail_view", "lb_gdstep", "lb_fps", "btn_SwitchMap"};
  const auto expectHud = [&](bool on) {
    for (const char* name : hud) EXPECT_EQ(shown(name), on) << name;
    EXPECT_TRUE(chat->IsVisibleInHierarchy());
    EXPECT_EQ(chat->GetLines().size(), 2u);
    for (const SGUIChatLine& line : chat->GetLines()) EXPECT_TRUE(line.label->IsVisibleInHierarchy());
    EXPECT_TRUE(outcry->GetLabel()->IsVisibleInHierarchy());
    EXPECT_EQ(outcry->GetQueue().size(), 1u);
  };
  const auto ctrl = [&](SDL_Scancode key) {
    ui.Input().Key(SDL_SCANCODE_LCTRL, true);
    ui.Input().Tap(key);
    frames(1);
    ui.Input().Key(SDL_SCANCODE_LCTRL, false);
    frames(1);
  };
  expectHud(true);
  ctrl(SDL_SCANCODE_H);
  expectHud(false);
  ctrl(SDL_SCANCODE_R);
  expectHud(true);

  ui.Desktop().RemoveChild(other, 1);
  ui.Desktop().RemoveChild(widget, 1);  // the widget's game goes before the hub
  peer.reset();
  CVisTime::DestroyInstance();
}
