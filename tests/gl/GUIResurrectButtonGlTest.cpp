// A running game on llvmpipe at 640 x 480: a click on the party's shrine
// shows the button that raises the dead avatar, drawn with the avatar's
// portrait cell as its icon; the button's own picture (the avatar's body in
// the skirmish content's models, as the portrait renderer draws it) matches
// its golden.

#include <gtest/gtest.h>

#include <string>

#include "GlTestRunningGame.h"
#include "GlTestScreenGolden.h"
#include "SkirmishVisualContent.h"
#include "content/GdTestEntities.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdPlayerBase.h"
#include "gui/GUIActionAvatarHeroResurrect.h"
#include "gui/GUIActionBar.h"
#include "gui/GUIActionButton.h"
#include "gui/GUIActionButtonMaterial.h"
#include "gui/GUIPortraitManager.h"
#include "gui/GUIRunningGameTest.h"
#include "gui/GUISelectionManager.h"
#include "rpg/RPGData.h"
#include "support/GuiTestVisualWorld.h"
#include "ui/UIRect.h"

namespace {

// The shrine is picked on a plain ground of 8 interface units a metre (the
// game's camera draws the world behind, the picks go to the test's own
// world).
class GUIResurrectButtonGlTest : public CGlTestRunningGame<CGUIRunningGameTest> {
 protected:
  static constexpr float kPixelsPerMetre = 8.0f;
  CGUIActionButton* ResurrectButton() const {
    for (uint32_t row = 0; row < 2; ++row)
      for (uint32_t column = 0; column < 8; ++column) {
        CGUIActionButton* b = widget->GetActionBar()->GetButton(row, column);
        const auto* raise = b && b->IsVisible() ? dynamic_cast<const CGUIActionAvatarHeroResurrect*>(b->GetAction())
                                                : nullptr;
        if (raise && raise->GetHeroIndex() == 0) return b;
      }
    return nullptr;
  }
  CTestGUIVisualWorld picks;
};

}  // namespace

TEST_F(GUIResurrectButtonGlTest, TheShrinesButtonShowsTheAvatarsPortraitAndMatchesItsGolden) {
  // The avatar's bodies and the portrait cameras: without them the cell is
  // only cleared, and a black button would show nothing of the portrait.
  for (const auto& [path, bytes] : skirmish::VisualContentFiles()) folder.WriteFile(path, bytes);
  StartGame();
  if (HasFatalFailure()) return;
  picks.pixelsPerUnit = kPixelsPerMetre;
  controls->SetVisualWorld(&picks);
  auto* rpg = dynamic_cast<CRPGData*>(human->GetRPGData());
  ASSERT_NE(rpg, nullptr);
  rpg->GetAvatar().SetTemplate(gdtest::kUnitAvatar);
  rpg->GetAvatar().SetHealth(100);
  human->AddGood(CGdPlayerBase::kGoodVerdin, 600);
  CGdBuilding* shrine = PartyShrine(40.0f, 40.0f);
  ASSERT_NE(shrine, nullptr);
  picks.Add(shrine, 2.0f);
  // The picks are in the interface's 1024-wide units, the pointer in pixels.
  const float toPixel = float(kWidth) / 1024.0f;
  Click(SDL_BUTTON_LEFT, 40.0f * kPixelsPerMetre * toPixel, 40.0f * kPixelsPerMetre * toPixel);
  ASSERT_EQ(controls->GetSelectionManager().GetEntities(kGUISlotActive), GUIEntityRefSet{shrine->GetRef()});
  Frames(4);
  CGUIActionButton* raise = ResurrectButton();
  ASSERT_NE(raise, nullptr);
  CDspTexture* portrait = nullptr;
  float uv[4] = {};
  ASSERT_TRUE(widget->GetPortraitManager()->GetPartyPortrait(0, portrait, uv));
  ASSERT_NE(raise->GetMaterial(), nullptr);
  ASSERT_NE(raise->GetMaterial()->iconTexture, nullptr);
  EXPECT_EQ(raise->GetMaterial()->iconTexture->GetHandle(), portrait->GetHandle());
  Frame();
  const SUIRect shown = raise->GetAbsoluteRect();
  GlTestExpectScreenGolden(*display, *install, "GUIResurrectButton", &shown, true);
}
