// The preparation rooms' chat drawn on the OpenGL device: the host's panel
// in a test layout with lines that came over the real network layer on
// loopback, one of them markup typed as text.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "GlTestGameFolder.h"
#include "content/TempFolder.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "gui/GUIFactory.h"
#include "gui/GUIPregameChatWidget.h"
#include "net/NetChatMessage.h"
#include "net/NetConnectionDPlay.h"
#include "support/DspTestDisplay.h"
#include "support/DspTestImages.h"
#include "support/NetTestKit.h"
#include "support/UiDialogKit.h"
#include "ui/UIDesktop.h"
#include "ui/UIDspDrawSurface.h"
#include "ui/UIEdit.h"
#include "ui/UIScreenLayer.h"
#include "ui/UIScrollView.h"
#include "ui/UIToolkit.h"

namespace {

// Ties the toolkit's start and shutdown to a scope. The test declares the factory before this
// object, so the factory is still alive when the destructor shuts the toolkit down.
struct SChatToolkit {
  explicit SChatToolkit(CGUIFactory* factory) { InitUIToolkit(640, 480, false, "", nullptr, nullptr, factory); }
  ~SChatToolkit() { ShutdownUIToolkit(); }
};

// Writes two layouts that are joined by names alone: the room's chat element points at the panel's
// file through chat_config_xml, and the test looks up room_chat and chat_send_btn. A rename here
// has to be made in the test as well. Both files must exist before the room is loaded.
void WriteChatLayouts(const CTestTempFolder& folder) {
  // The panel is 700 x 230 units. The list takes the top 190, the edit runs from 196 to 228, and
  // the button from 194 to 230. Across, the edit ends at 590 and the button fills 596 to 700, so
  // nothing overlaps or leaves the panel.
  folder.WriteFile(
      "base/ui/dialogs/test_chat.xml",
      UiDialogDocument(
          CUiDialogElement("UIWidget")
              .Attr("name", "test_chat")
              .Attr("width", 700.0)
              .Attr("height", 230.0)
              .Attr("bg_alpha", 0.0)
              .Child(CUiDialogElement("Children")
                         .Child(CUiDialogElement("UIScrollView")
                                    .Attr("name", "chat_output_view")
                                    .Attr("width", 700.0)
                                    .Attr("height", 190.0)
                                    .Attr("bg_red", 0.0)
                                    .Attr("bg_green", 0.0)
                                    .Attr("bg_blue", 0.0)
                                    .Attr("bg_alpha", 160.0))
                         .Child(CUiDialogElement("UIEdit")
                                    .Attr("name", "chat_edit")
                                    .Attr("pos_y", 196.0)
                                    .Attr("width", 590.0)
                                    .Attr("height", 32.0)
                                    .Attr("font", "Small")
                                    .Attr("bg_red", 0.0)
                                    .Attr("bg_green", 0.0)
                                    .Attr("bg_blue", 0.0)
                                    .Attr("bg_alpha", 200.0)
                                    .Attr("max_length", 120.0))
                         .Child(CUiDialogElement("UIButton")
                                    .Attr("name", "chat_send_btn")
                                    .Attr("pos_x", 596.0)
                                    .Attr("pos_y", 194.0)
                                    .Attr("width", 104.0)
                                    .Attr("height", 36.0)
                                    .Attr("font", "Medium")
                                    .Attr("font_red", 191.0)
                                    .Attr("font_green", 182.0)
                                    .Attr("font_blue", 160.0)
                                    .Attr("font_alpha", 255.0)
                                    .Attr("bg_red", 70.0)
                                    .Attr("bg_green", 60.0)
                                    .Attr("bg_blue", 40.0)
                                    .Attr("bg_alpha", 255.0)))));
  // The panel sits in the middle of the 1024 x 768 room: (1024 - 700) / 2 = 162 and (768 - 230) /
  // 2 = 269. The room's ground is opaque, so the half-clear list and edit blend over a fixed
  // colour and the picture stays repeatable.
  folder.WriteFile("base/ui/dialogs/test_room.xml",
                   UiDialogDocument(CUiDialogElement("UIScreenLayer")
                                        .Attr("name", "test_room")
                                        .Attr("width", 1024.0)
                                        .Attr("height", 768.0)
                                        .Attr("bg_red", 40.0)
                                        .Attr("bg_green", 44.0)
                                        .Attr("bg_blue", 60.0)
                                        .Attr("bg_alpha", 255.0)
                                        .Child(CUiDialogElement("Children")
                                                   .Child(CUiDialogElement(IGUIPregameChat::kClassName)
                                                              .Attr("name", "room_chat")
                                                              .Attr("pos_x", 162.0)
                                                              .Attr("pos_y", 269.0)
                                                              .Attr("width", 700.0)
                                                              .Attr("height", 230.0)
                                                              .Attr("bg_alpha", 0.0)
                                                              .Attr("chat_config_xml", "test_chat.xml")))));
}

}  // namespace

TEST(GUIPregameChatGl, LinesFromALoopbackPeerShowAsTyped) {
  CTestDisplay display(EDspDeviceKind::Gl, 640, 480);
  ASSERT_TRUE(display.CreateDevice(640, 480));
  MB2_SKIP_WITHOUT_GL(display);
  CTestTempFolder folder;
  CTestWorkingFolder cwd(folder.Path());
  std::string message;
  ASSERT_TRUE(GlTestBakeFonts(folder, message)) << message;
  WriteChatLayouts(folder);

  const uint16_t port = NetFreePort();
  // Both connections are declared outside the block below, so the panel that is given the host's
  // session is gone before they are.
  CNetConnectionDPlay host(u"Host", false, NetTestOptions(port));
  CNetConnectionDPlay client(u"Guest", false, NetTestOptions(port));
  const std::vector<CNetConnection*> both = {&host, &client};
  const auto [hostSession, clientSession] = NetHostAndJoin(host, client, port);
  ASSERT_NE(clientSession, nullptr);

  {
    CUIDspDrawSurfaceInstall install(display.Main());
    CGUIFactory factory;
    // Held in an optional so that the toolkit can be ended by hand further down, while the draw
    // surface and the factory still exist.
    std::optional<SChatToolkit> toolkit(std::in_place, &factory);
    CUIDesktop* desktop = CUIDesktop::Instance();
    std::unique_ptr<CUIScreenLayer> room = UiLoadDialog(folder.ReadFile("base/ui/dialogs/test_room.xml"));
    auto* chat = dynamic_cast<CGUIPregameChatWidget*>(room->FindChild("room_chat"));
    ASSERT_NE(chat, nullptr);
    // The desktop takes over the room here. The chat pointer stays a plain view into it and must
    // not be used once the desktop's children are removed.
    desktop->AddChild(room.release());
    chat->FindChild("chat_send_btn")->SetText(u"Send");
    chat->SetJoinedSession(hostSession);
    // The guest's lines come through its own session, as a room's would send them.
    const auto guestSays = [&](const std::u16string& text) {
      CBaseMemoryStreamOutput out;
      // The message is written out and sent directly, since the guest has no panel of its own. The
      // stream over the buffer is used up within this call, while the buffer is still in scope.
      SChatMessage(text, 1).Write(out);
      clientSession->SendToAll(kNetChannelChat, kNetMsgPregameChat,
                               CBaseMemoryStreamInput(out.GetData(), out.GetSize(), false), 0);
    };
    // An opening tag and a bare ampersand: read as markup, the tag would vanish from the line. The
    // entry count can't tell the difference, only the golden picture does.
    guestSays(u"<b>&");
    // Each line is awaited before the next is sent. The lines come from both sides, and without
    // the wait their order in the list, and so the picture, could change from run to run.
    ASSERT_TRUE(NetPump(both, [&] { return chat->GetOutputView()->GetEntryCount(false) == 1; }));
    // The host's line goes through the panel itself and counts as an entry too, so the sender sees
    // its own words.
    chat->SendChatText(u"Welcome, ready when you are.");
    ASSERT_TRUE(NetPump(both, [&] { return chat->GetOutputView()->GetEntryCount(false) == 2; }));
    guestSays(u"Ready <3");
    ASSERT_TRUE(NetPump(both, [&] { return chat->GetOutputView()->GetEntryCount(false) == 3; }));
    // Set but never sent: the edit is drawn with text in it and the list stays at three entries.
    chat->GetChatEdit()->SetText(u"Good luck & have fun");

    CTestImage image = GlTestDrawDesktop(display, *desktop);
    // A skipped draw would leave a hole in the picture, so it is reported here with the display's
    // log rather than only as a golden mismatch.
    EXPECT_EQ(install.Surface().GetSkippedCount(), 0u) << display.LogText();
    // The widgets go first, while the toolkit is still running, and the toolkit after them. The
    // image already holds the pixels, so the comparison needs neither.
    desktop->RemoveAllChildren(1);
    toolkit.reset();

    std::string renderer;
    display.Main().GetAdapterDescription(renderer, 0);
    MB2_EXPECT_GOLDEN(image, "gui", "PregameChat", renderer);
  }
}
