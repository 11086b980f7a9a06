// The chat of a running network game drawn on the OpenGL device: lines of
// two hub peers (one of them markup typed as text, one to the team) above
// the open input row with a line being typed, over a plain backdrop; and the
// game widget's own chat over the real network layer on 127.0.0.1.

#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "GlTestGameFolder.h"
#include "GlTestRunningGame.h"
#include "GlTestScreenGolden.h"
#include "gui/GUIRunningGameTest.h"
#include "base/BaseMemoryStream.h"
#include "gui/GUIChatLayer.h"
#include "gui/GUIFactory.h"
#include "gui/GUILocalization.h"
#include "log/LogGameSetup.h"
#include "net/NetChatMessage.h"
#include "net/NetConnectionDPlay.h"
#include "net/NetMsg.h"
#include "res/ResMain.h"
#include "rpg/RPGData.h"
#include "support/DspTestDisplay.h"
#include "support/DspTestImages.h"
#include "support/LogTestLockstep.h"
#include "support/NetTestHub.h"
#include "support/NetTestKit.h"
#include "support/PgTestGameFolder.h"
#include "support/UiDialogKit.h"
#include "ui/UIDesktop.h"
#include "ui/UIDspDrawSurface.h"
#include "ui/UIEdit.h"
#include "ui/UIScreenLayer.h"
#include "ui/UIToolkit.h"

namespace {

struct SIngameChatToolkit {
  SIngameChatToolkit(CUILocalization* texts, CGUIFactory* factory) {
    InitUIToolkit(640, 480, false, "", texts, nullptr, factory);
  }
  ~SIngameChatToolkit() { ShutdownUIToolkit(); }
};

// The game's own chat layout at (x, y), its screen a dark blue-grey of
// that opacity, and a backdrop standing in for the world.
void WriteIngameChatLayouts(const CPgTestGameFolder& game, double x = 10.0, double y = 360.0, double alpha = 0.0) {
  CUiDialogElement screen("Screen");
  screen.Attr("name", "gui_chat_layer").Attr("pos_x", x).Attr("pos_y", y).Attr("width", 300.0).Attr("height", 240.0);
  if (alpha > 0.0) screen.Attr("bg_red", 24.0).Attr("bg_green", 28.0).Attr("bg_blue", 40.0);
  game.WriteFile("base/ui/dialogs/gui_chat_layer.xml",
                 UiDialogDocument(screen.Attr("bg_alpha", alpha)
                                      .Child(CUiDialogElement("Children")
                                                 .Child(CUiDialogElement("UIScrollView")
                                                            .Attr("name", "gui_chat_output_view")
                                                            .Attr("width", 300.0)
                                                            .Attr("height", 200.0)
                                                            .Attr("bg_alpha", 0.0))
                                                 .Child(CUiDialogElement("UILabel")
                                                            .Attr("name", "gui_chat_output_info")
                                                            .Attr("pos_y", 208.0)
                                                            .Attr("width", 60.0)
                                                            .Attr("height", 28.0)
                                                            .Attr("font", "Small")
                                                            .Attr("bg_alpha", 0.0)
                                                            .Attr("text_align_horiz", "left")
                                                            .Attr("text_align_vert", "center"))
                                                 .Child(CUiDialogElement("UIEdit")
                                                            .Attr("name", "gui_chat_edit")
                                                            .Attr("pos_x", 60.0)
                                                            .Attr("pos_y", 206.0)
                                                            .Attr("width", 240.0)
                                                            .Attr("height", 30.0)
                                                            .Attr("font", "Small")
                                                            .Attr("bg_red", 0.0)
                                                            .Attr("bg_green", 0.0)
                                                            .Attr("bg_blue", 0.0)
                                                            .Attr("bg_alpha", 128.0)
                                                            .Attr("edit_font_red", 255.0)
                                                            .Attr("edit_font_green", 255.0)
                                                            .Attr("edit_font_blue", 255.0)
                                                            .Attr("edit_font_alpha", 255.0)
                                                            .Attr("max_length", 120.0)))));
  game.WriteFile("base/ui/dialogs/test_backdrop.xml",
                 UiDialogDocument(CUiDialogElement("UIScreenLayer")
                                      .Attr("name", "test_backdrop")
                                      .Attr("width", 1024.0)
                                      .Attr("height", 768.0)
                                      .Attr("bg_red", 60.0)
                                      .Attr("bg_green", 80.0)
                                      .Attr("bg_blue", 50.0)
                                      .Attr("bg_alpha", 255.0)));
}

// The chat's two target words; every other tag as the test desktop has it.
class CChatTargetTexts final : public CUILocalization {
 public:
  std::u16string GetLocalizedText(const std::string& tag) override {
    if (tag == "ChatTargetAll") return u"All";
    if (tag == "ChatTargetTeam") return u"Team";
    return m_others.GetLocalizedText(tag);
  }

 private:
  CUiFakeLocalization m_others;
};

}  // namespace

// A network game over the real network layer on 127.0.0.1: the host's game
// behind the real game widget, the client's game headless with a chat layer
// of its own (a second game widget would share the first one's process-wide
// interface objects).
class GUIChatLayerLoopbackGlTest : public CGlTestRunningGame<CGUIRunningGameTest> {
 protected:
  void TearDown() override {
    // The layers and games go before the sessions they talk through.
    if (other != nullptr) ui.Desktop().RemoveChild(other, 1);
    other = nullptr;
    if (widget != nullptr) ui.Desktop().RemoveChild(widget, 1);
    widget = nullptr;
    peer.reset();
    client.reset();
    host.reset();
    CGlTestRunningGame::TearDown();
  }
  // A frame of both peers: the transport, the client's step, the host's
  // frame; then a millisecond for the datagrams on their way.
  void Both() {
    host->Update();
    client->Update();
    peer->GetSession().GetGdMain()->MakeCurrent();
    peerClock.time += 1.0f / 30.0f;
    peer->Tick();
    widget->GetLogType()->GetGdMain()->MakeCurrent();
    Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  bool BothUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 1500 && !done(); ++i) Both();
    return done();
  }

  std::unique_ptr<CNetConnectionDPlay> host, client;
  std::unique_ptr<CLogGameStart> peer;
  CTestClock peerClock;
  CGUIChatLayer* other = nullptr;  // the client's chat, a child of the desktop
  CChatTargetTexts texts;
};

// A line the client's player types shows in the host's game widget, and the
// line typed there through its keys comes back over the network: the
// receiving widget's chat layer (opaque, over the running world) matches its
// golden.
TEST_F(GUIChatLayerLoopbackGlTest, ALineTypedOnOnePeerShowsInTheOtherPeersGameWidget) {
  WriteIngameChatLayouts(folder, 400.0, 200.0, 255.0);
  ui.Desktop().SetLocalization(&texts);
  const uint16_t port = NetFreePort();
  host = std::make_unique<CNetConnectionDPlay>(u"Host", false, NetTestOptions(port));
  client = std::make_unique<CNetConnectionDPlay>(u"Guest", false, NetTestOptions(port));
  const auto [hostSession, clientSession] = NetHostAndJoin(*host, *client, port);
  ASSERT_NE(clientSession, nullptr);
  const std::vector<uint32_t> ids = {hostSession->GetLocalPlayerId(), clientSession->GetLocalPlayerId()};
  LogTestWriteNetworkMap("net.map", 3, 2);

  widget = new CGUIGameWidget(CGUIGameWidget::kName, u"", {0, 0, 1024, 768}, nullptr);
  widget->SetVisualWorldFactory(&CPGGameVisualWorld::Create);
  ui.Desktop().AddChild(widget);
  widget->SetLogClock(&env.Clock());
  widget->LoadMapFile("net.map", LogTestNetworkSetup(ids, ids[0], 2), 0, 0, hostSession, 1);
  peer = CLogGameStart::StartNetwork("net.map", LogTestNetworkSetup(ids, ids[1], 2), clientSession, SLogSyncSettings{},
                                     &peerClock);
  ASSERT_NE(peer, nullptr);
  other = new CGUIChatLayer(nullptr, clientSession, LogTestNetworkSetup(ids, ids[1], 2));
  ui.Desktop().AddChild(other);
  other->SetRect({700, 200, 1000, 440}, 0);  // beside the host's, outside the picture
  // The load screen waits for a key.
  ui.Input().Tap(SDL_SCANCODE_SPACE);
  ASSERT_TRUE(BothUntil([&] { return ui.Desktop().GetInputCaptureLayers().empty(); }));
  CGUIChatLayer* chat = widget->GetChatLayer();
  ASSERT_NE(chat, nullptr);
  ASSERT_TRUE(chat->HasSession());

  // The client's player opens the input, types and presses Return.
  other->OpenInput(0);
  ASSERT_TRUE(BothUntil([&] { return other->IsInputOpen(); }));
  other->GetEdit()->SetText(u"Ready, left flank");
  other->GetEdit()->Submit();
  ASSERT_TRUE(BothUntil([&] { return chat->GetLines().size() == 1; }));
  // The host's player answers through the widget's keys.
  ui.Input().Tap(SDL_SCANCODE_RETURN);
  ASSERT_TRUE(BothUntil([&] { return chat->IsInputOpen(); }));
  chat->GetEdit()->SetText(u"Good luck");
  ui.Input().Tap(SDL_SCANCODE_RETURN);
  ASSERT_TRUE(BothUntil([&] { return chat->GetLines().size() == 2 && other->GetLines().size() == 2; }));
  EXPECT_FALSE(chat->IsInputOpen());
  EXPECT_EQ(chat->GetLines()[0].message, u"Ready, left flank");
  EXPECT_EQ(chat->GetLines()[1].message, u"Good luck");
  EXPECT_EQ(other->GetLines()[1].message, u"Good luck");
  Both();
  const SUIRect shown = chat->GetAbsoluteRect();
  GlTestExpectScreenGolden(*display, *install, "GUIChatLoopback", &shown);
}

TEST(GUIChatLayerGl, LinesOfTwoPeersAboveTheOpenInputRow) {
  CTestDisplay display(EDspDeviceKind::Gl, 640, 480);
  ASSERT_TRUE(display.CreateDevice(640, 480));
  MB2_SKIP_WITHOUT_GL(display);
  CPgTestGameFolder game;
  std::string message;
  ASSERT_TRUE(GlTestBakeFonts(game.Tmp(), message)) << message;
  WriteIngameChatLayouts(game);
  game.WriteTexts({{"ChatTargetAll", u"All"}, {"ChatTargetTeam", u"Team"}});
  ASSERT_TRUE(CResMain::LoadAtStartup());

  CNetTestHub hub;
  CNetJoinedSession* host = hub.AddPeer();
  CNetJoinedSession* guest = hub.AddPeer();
  SGameSetup setup;
  const CRPGData rpg;
  setup.Players.emplace_back("Host", host->GetLocalPlayerId(), 1, 1, 0, 1, 1, rpg);
  setup.Players.emplace_back("Guest", guest->GetLocalPlayerId(), 2, 1, 0, 1, 1, rpg);
  {
    CUIDspDrawSurfaceInstall install(display.Main());
    CGUIFactory factory;
    CGUILocalization texts;
    std::optional<SIngameChatToolkit> toolkit(std::in_place, &texts, &factory);
    CUIDesktop* desktop = CUIDesktop::Instance();
    ASSERT_EQ(GetLocalizedText("ChatTargetTeam"), u"Team");
    desktop->AddChild(UiLoadDialog(game.Tmp().ReadFile("base/ui/dialogs/test_backdrop.xml")).release());
    auto* hostChat = new CGUIChatLayer(nullptr, host, setup);
    auto* guestChat = new CGUIChatLayer(nullptr, guest, setup);
    desktop->AddChild(guestChat);
    guestChat->SetVisible(0);  // the other peer's screen
    desktop->AddChild(hostChat);
    const auto deliver = [&] {
      for (int frame = 0; frame < 3; ++frame) {
        hub.NextFrame();
        for (uint32_t id : hub.PeerIds()) hub.Update(id);
        desktop->Update();
      }
    };
    // The guest's line comes as a peer would send it, markup and all.
    CBaseMemoryStreamOutput out;
    SChatMessage(u"<b>&", 1).Write(out);
    guest->SendToAll(kNetChannelChat, kNetMsgChat, CBaseMemoryStreamInput(out.GetData(), out.GetSize(), false), 0);
    deliver();
    hostChat->SendChatLine(u"Welcome!");
    deliver();
    guestChat->OpenInput(1);
    deliver();
    guestChat->SendChatLine(u"Ready, left flank");
    deliver();
    ASSERT_EQ(hostChat->GetLines().size(), 3u);
    hostChat->OpenInput(0);
    desktop->Update();
    ASSERT_TRUE(hostChat->IsInputOpen());
    hostChat->GetEdit()->SetText(u"Good luck");

    CTestImage image = GlTestDrawDesktop(display, *desktop);
    EXPECT_EQ(install.Surface().GetSkippedCount(), 0u) << display.LogText();
    desktop->RemoveAllChildren(1);
    toolkit.reset();

    std::string renderer;
    display.Main().GetAdapterDescription(renderer, 0);
    MB2_EXPECT_GOLDEN(image, "gui", "IngameChat", renderer);
  }
}
