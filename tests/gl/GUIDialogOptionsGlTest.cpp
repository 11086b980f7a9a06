// The options dialog's graphics page drawn on the OpenGL device, in the dev
// game folder's own layout, textures, fonts and texts, opened outside a game
// on a machine with plenty of memory.

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "DevData.h"
#include "GlTestGameFolder.h"
#include "base/Config.h"
#include "content/TempFolder.h"
#include "gui/GUIDialogOptions.h"
#include "gui/GUIFactory.h"
#include "gui/GUILocalization.h"
#include "res/ResMain.h"
#include "support/DspTestDisplay.h"
#include "support/DspTestImages.h"
#include "ui/UIDesktop.h"
#include "ui/UIDspDrawSurface.h"
#include "ui/UIImageManager.h"
#include "ui/UIToolkit.h"

namespace {

struct SOptionsToolkit {
  SOptionsToolkit(CUILocalization* texts, CGUIFactory* factory) {
    InitUIToolkit(640, 480, false, "", texts, nullptr, factory);
  }
  ~SOptionsToolkit() { ShutdownUIToolkit(); }
};

uint64_t OptionsGlBigMachine() { return uint64_t{2048} << 20; }

}  // namespace

TEST(GUIDialogOptionsGl, TheGraphicsPageOfTheDevLayout) {
  CTestDisplay display(EDspDeviceKind::Gl, 640, 480);
  ASSERT_TRUE(display.CreateDevice(640, 480));
  MB2_SKIP_WITHOUT_GL(display);
  CTestTempFolder tmp(true);
  const SDevDataReport report =
      StageGameFolder({MB2_DATA_DIR, tmp.Path() + "/game", MB2_FONTBAKE_BINARY, tmp.Path() + "/user", ""});
  CTestWorkingFolder cwd(tmp.Path() + "/game");
  ASSERT_TRUE(CResMain::LoadAtStartup());
  CGUIDialogOptions::SetMemoryQuery(&OptionsGlBigMachine);
  {
    CUIDspDrawSurfaceInstall install(display.Main());
    CGUIFactory factory;
    CGUILocalization texts;
    std::optional<SOptionsToolkit> toolkit(std::in_place, &texts, &factory);
    CUIDesktop* desktop = CUIDesktop::Instance();
    auto* dialog = new CGUIDialogOptions(nullptr, 0);
    desktop->AddChild(dialog);
    CUIWidget* graphics = dialog->FindChild("gui_dialog_options_tab_graphics_button");
    ASSERT_NE(graphics, nullptr);
    graphics->OnClick(nullptr);
    ASSERT_TRUE(dialog->FindChild("gui_dialog_options_graphics_widget")->IsVisible());

    CTestImage image = GlTestDrawDesktop(display, *desktop);
    EXPECT_EQ(install.Surface().GetSkippedCount(), 0u) << display.LogText();
    desktop->RemoveAllChildren(1);
    toolkit.reset();
    CUIImageManager::Destroy();

    std::string renderer;
    display.Main().GetAdapterDescription(renderer, 0);
    MB2_EXPECT_GOLDEN(image, "gui", "OptionsGraphics", renderer);
  }
  CGUIDialogOptions::SetMemoryQuery(nullptr);
  CConfig::Destroy();
}
