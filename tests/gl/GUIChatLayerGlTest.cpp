// The chat of a running network game drawn on the OpenGL device: lines of
// two hub peers (one of them markup typed as text, one to the team) above
// the open input row with a line being typed, over a plain backdrop.

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "GlTestGameFolder.h"
#include "base/BaseMemoryStream.h"
#include "gui/GUIChatLayer.h"
#include "gui/GUIFactory.h"
#include "gui/GUILocalization.h"
#include "log/LogGameSetup.h"
#include "net/NetChatMessage.h"
#include "net/NetMsg.h"
#include "res/ResMain.h"
#include "rpg/RPGData.h"
#include "support/DspTestDisplay.h"
#include "support/DspTestImages.h"
#include "support/NetTestHub.h"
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

// The game's own chat layout, and a backdrop standing in for the world.
void WriteIngameChatLayouts(const CPgTestGameFolder& game) {
  game.WriteFile("base/ui/dialogs/gui_chat_layer.xml",
                 UiDialogDocument(CUiDialogElement("Screen")
                                      .Attr("name", "gui_chat_layer")
                                      .Attr("pos_x", 10.0)
                                      .Attr("pos_y", 360.0)
                                      .Attr("width", 300.0)
                                      .Attr("height", 240.0)
                                      .Attr("bg_alpha", 0.0)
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

}  // namespace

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
