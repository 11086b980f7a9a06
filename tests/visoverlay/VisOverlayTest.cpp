// Health bars, rings, texts, damage digits and dialog-state markers over an
// owner node, on stepped clocks.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "dsp/DspHelperMeshes.h"
#include "dsp/DspMesh.h"
#include "dsp/DspStdMaterials.h"
#include "dsp/drw/DrwMeshNode.h"
#include "dsp/drw/DrwNodeLink.h"
#include "dsp/drw/DrwRenderList.h"
#include "base/BaseMemoryStream.h"
#include "content/GdTestEntities.h"
#include "support/UiFakeTextures.h"
#include "support/UiFontKit.h"
#include "ui/UIBatchRenderer.h"
#include "trn/TrnDecalNodeDynamic.h"
#include "ui/UIFont.h"
#include "vis/main/VisMain.h"
#include "vis/node/VisOverlaySet.h"
#include "vis/overlay/VisDialogState.h"
#include "vis/overlay/VisDonutDecal.h"
#include "vis/overlay/VisHealthBar.h"
#include "vis/overlay/VisOverlaySwitches.h"
#include "vis/overlay/VisText.h"
#include "VisOverlayTestKit.h"

namespace {

// A font that measures every text 30 pixels wide.
class CThirtyPixelFont final : public CUIFont {
 public:
  // A constant width makes the centring easy to check: half of 30 is 15, so a text centred at 400
  // starts at 385.
  float GetTextWidth(const std::u16string&) const override { return 30.0f; }
};

class VisOverlayTest : public ::testing::Test {
 protected:
  // `n` frames of the clocks with an update of the overlay after each;
  // false once it went.
  static bool Run(CTestOverlayClocks& clocks, CDrwNode* overlay, CDspView* view, int n) {
    // The clocks step before each update because overlays advance by elapsed frame time. The loop
    // stops at the first false: the overlay has deleted itself by then, and another Update would
    // touch freed memory.
    for (int i = 0; i < n; ++i) {
      clocks.Frame();
      if (!overlay->Update(view)) return false;
    }
    return true;
  }

  // The draw items a colour-pass list collects of the node.
  uint32_t ListedItems(CDrwNode* node) {
    // Builds a fresh list for each call, so the count belongs to this node alone. A switched-off
    // overlay shows up as 0 items although the node still hangs below its owner.
    CDrwRenderList list(&view);
    list.Begin(nullptr, kDspPassColor);
    list.AddNode(node);
    list.Finish(100.0f);
    return list.GetItems().GetCount();
  }

  // Its manager holds the display switches: each test starts on defaults.
  CTestOverlayClocks clocks;
  CTestOverlayView view;
};

// --- health bars ---

TEST(VisHealthBarRules, ColoursWidthsAndPacking) {
  // Green is twice the health and red twice what is lacking, each capped at 1, and blue stays 0.
  // At 0.75 that is red 0.5 and green 1; at 0.25 red 1 and green 0.5; at one half both are full,
  // giving yellow.
  const struct {
    float health;
    float rgb[3];
  } colours[] = {{1.0f, {0, 1, 0}}, {0.75f, {0.5f, 1, 0}}, {0.5f, {1, 1, 0}}, {0.25f, {1, 0.5f, 0}}, {0, {1, 0, 0}}};
  for (const auto& c : colours) {
    SCOPED_TRACE(c.health);
    float rgb[3];
    VisHealthBarColor(c.health, rgb);
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(rgb[k], c.rgb[k]);
  }
  // The width is twice the radius, but large figures get a fixed 3. This is not a plain cap at 3:
  // 1.55 still gives 3.1, while 1.6 gives 3.0 and not 3.2.
  EXPECT_FLOAT_EQ(VisFigureOverlayWidth(1.6f), 3.0f);
  EXPECT_FLOAT_EQ(VisFigureOverlayWidth(1.55f), 3.1f);
  EXPECT_FLOAT_EQ(VisFigureOverlayWidth(1.0f), 2.0f);
  const float almost[3] = {0.999f, 0.5f, 0.0f};
  // Channels are cut off, not rounded: 0.999 * 255 = 254.7 gives FE and 0.5 * 255 = 127.5 gives
  // 7F. Alpha is the top byte and always full, followed by red, green and blue.
  EXPECT_EQ(VisPackColor(almost), 0xFFFE7F00u);
  // Beyond full or below none the bytes saturate instead of wrapping.
  const float beyond[3] = {-0.5f, 1.5f, 0.0f};
  EXPECT_EQ(VisPackColor(beyond), 0xFF00FF00u);
}

TEST_F(VisOverlayTest, AHealthBarShrinksToTheMiddleAndFacesTheCamera) {
  CTestOverlayOwner owner;
  // Set before the bar is shown, so the first mesh is already built for a quarter of full health.
  owner.health = 0.25f;
  owner.ShowHealthBar(1);
  auto* bar = static_cast<CVisHealthBar*>(owner.GetOverlaySet()->healthBar);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetMaterial(), CVisManager::Instance()->GetHealthBarMaterial());
  EXPECT_EQ(bar->GetRenderClassMask(), 32u);
  auto& mesh = bar->GetMesh();
  // Two quads of four vertices and two triangles each: vertices 0 to 3 are the coloured fill, 4 to
  // 7 the black backing.
  ASSERT_EQ(mesh.vertices.GetCount(), 8u);
  ASSERT_EQ(mesh.indices.GetCount(), 12u);
  // At health 0.25 the fill reaches from -0.125 to 0.125 on a bar one unit wide. It shrinks from
  // both ends, whereas the backing keeps its edge at 0.5.
  EXPECT_FLOAT_EQ(mesh.vertices[0].position[0], -0.125f);
  EXPECT_FLOAT_EQ(mesh.vertices[2].position[0], 0.125f);
  // The depth axis points away from the eye, so a negative z brings this corner of the fill
  // towards the camera.
  EXPECT_FLOAT_EQ(mesh.vertices[2].position[2], -0.1f);
  EXPECT_FLOAT_EQ(mesh.vertices[6].position[0], 0.5f);
  EXPECT_EQ(mesh.vertices[0].color, 0xFFFF7F00u);
  EXPECT_EQ(mesh.vertices[4].color, 0xFF000000u);

  // A camera turned a quarter about the vertical: the bar's x axis is the
  // camera's right, its depth axis points from the eye to the bar.
  CGeoTransform camera;
  camera.LookAt({-10, 0, 0}, {0, 0, 0}, {0, 1, 0});
  view.SetPerspectiveCamera(camera, 1.0f, -1.0f);
  // The bar turns only in Update, so the camera has to be in the view before the frame runs.
  // `mesh` is a reference to the bar's own mesh and shows the new colour and width afterwards.
  bar->SetHealth(1.0f);
  ASSERT_TRUE(Run(clocks, bar, &view, 1));
  const CGeoMatrix33& r = bar->GetLocalTransform().rotation;
  EXPECT_NEAR(r.m[0][2], -1.0f, 1e-5f);  // right of a camera looking along +x is -z
  EXPECT_NEAR(r.m[2][0], 1.0f, 1e-5f);
  EXPECT_EQ(mesh.vertices[0].color, 0xFF00FF00u);
  EXPECT_FLOAT_EQ(mesh.vertices[0].position[0], -0.5f);
}

TEST_F(VisOverlayTest, WithTheSwitchOffABarNeitherUpdatesNorDrawsAndItsFadeStands) {
  CTestOverlayOwner owner;
  owner.ShowHealthBar(1);
  auto* bar = static_cast<CVisHealthBar*>(owner.GetOverlaySet()->healthBar);
  VisHideHealthbars(*VisEditSettings(), 1);
  ASSERT_TRUE(Run(clocks, bar, &view, 3));
  // Three frames with the switch on would normally have raised the fade. Exactly 0 shows that it
  // was held at its start, so that once the bar is allowed again it fades in from nothing.
  EXPECT_EQ(bar->GetPublishedValue(), 0.0f);
  EXPECT_EQ(ListedItems(bar), 0u);
  VisHideHealthbars(*VisEditSettings(), 0);
  ASSERT_TRUE(Run(clocks, bar, &view, 3));
  EXPECT_GT(bar->GetPublishedValue(), 0.0f);
  EXPECT_EQ(ListedItems(bar), 1u);
}

TEST_F(VisOverlayTest, AHiddenBarFadesOutAndItsOwnerDeletesIt) {
  CTestOverlayOwner owner;
  owner.ShowHealthBar(1);
  CDrwNode* bar = owner.GetOverlaySet()->healthBar;
  ASSERT_TRUE(Run(clocks, bar, &view, 2));
  owner.ShowHealthBar(0);
  // The fade-out ends within these three frames. Update then returns false and the node is gone,
  // so `bar` must not be used after this line; the owner's slot is cleared, which lets the next
  // show create a new bar.
  EXPECT_FALSE(Run(clocks, bar, &view, 3));
  EXPECT_EQ(owner.GetOverlaySet()->healthBar, nullptr);
  EXPECT_TRUE(owner.GetChildren().IsEmpty());
  // The next show makes a new one.
  owner.ShowHealthBar(1);
  EXPECT_NE(owner.GetOverlaySet()->healthBar, nullptr);
}

// The selection highlight of a twin is the tint factor of its models'
// draws; the overlays below it, made before or after, keep theirs at 1.
TEST_F(VisOverlayTest, AHighlightMultipliesTheModelsDrawTintButNotTheOverlays) {
  CTestOverlayOwner owner;
  owner.ShowHealthBar(1);
  CDspMesh mesh;
  auto* model = new CDrwMeshNode(&mesh, nullptr, CVisManager::Instance()->GetHealthBarMaterial(), nullptr,
                                 new CDrwNodeLinkDefault(&owner));
  uint64_t frame = 1000;
  // Applies a highlight, updates the whole tree and returns the tint each drawn node ended up
  // with. The bar was made before the highlight and the text is shown after it, which covers both
  // orders of creation.
  const auto tints = [&](float highlight) {
    owner.SetHighlightFactor(highlight);
    owner.ShowText(0, u"Name", nullptr, nullptr);  // a new overlay under the highlight
    clocks.Frame();
    // The frame number is raised for every call, so the tree never sees the same number twice and
    // no node takes itself for already updated.
    owner.UpdateTree(&view, ++frame);
    CDrwRenderList list(&view);
    list.Begin(nullptr, kDspPassColor);
    // Only the owner is added; the model and the bar get into the list as its children.
    list.AddNode(&owner);
    list.Finish(100.0f);
    std::map<const CDrwNode*, float> out;
    for (const SDrwRenderEntry& e : list.GetEntries())
      if (e.node) out[e.node] = list.GetDrawParams(e.paramIndex).scales[2];
    return out;
  };
  // The 1 comes last on purpose: it shows that the tint returns to normal and is not multiplied
  // onto the factor of the round before.
  for (float highlight : {1.4142135f, 2.0f, 1.0f}) {
    SCOPED_TRACE(highlight);
    auto factors = tints(highlight);
    EXPECT_FLOAT_EQ(owner.GetHighlightFactor(), highlight);
    // Checked before the lookup because operator[] on a map inserts 0 for an absent node, which
    // would make a node that was not drawn look like one with a wrong tint.
    ASSERT_EQ(factors.count(model), 1u);
    EXPECT_FLOAT_EQ(factors[model], highlight);
    ASSERT_EQ(factors.count(owner.GetOverlaySet()->healthBar), 1u);
    EXPECT_FLOAT_EQ(factors[owner.GetOverlaySet()->healthBar], 1.0f);
    // Texts draw through the shared glyph batch and not as an entry of this list, so the factor is
    // read from the node itself.
    EXPECT_FLOAT_EQ(owner.GetOverlaySet()->text->GetEffectiveFadeFactor(), 1.0f);
  }
}

// --- texts and digits ---

TEST(VisTextRules, ATextIsCentredOnItsPoint) {
  float x = 0, y = 0;
  // The first two arguments run from -1 to 1 with y upwards, while pixels count y downwards. (0,
  // 0) on 800 by 600 is pixel (400, 300), and half the text width moves x to 385; (1, 1) is the
  // top right corner, giving 800 - 15 = 785 and y = 0.
  VisTextScreenPosition(0.0f, 0.0f, 800.0f, 600.0f, 30.0f, x, y);
  EXPECT_FLOAT_EQ(x, 385.0f);
  EXPECT_FLOAT_EQ(y, 300.0f);
  VisTextScreenPosition(1.0f, 1.0f, 800.0f, 600.0f, 30.0f, x, y);
  EXPECT_FLOAT_EQ(x, 785.0f);
  EXPECT_FLOAT_EQ(y, 0.0f);
}

TEST_F(VisOverlayTest, ATextWhosePointProjectsToTheCentreStartsHalfItsWidthLeft) {
  CTestOverlayOwner owner;
  CThirtyPixelFont font;
  // Ten units straight ahead of the view's camera, so the point lands in the middle of the screen
  // whatever the perspective.
  const CGeoVector3 offset(0, 0, 10);
  owner.ShowText(0, u"Name", &offset, nullptr);
  auto* text = static_cast<CVisText*>(owner.GetOverlaySet()->text);
  ASSERT_NE(text, nullptr);
  // The font has to be set before Update, which measures the text to find its left edge.
  text->SetFont(&font);
  ASSERT_TRUE(text->Update(&view));
  EXPECT_FLOAT_EQ(text->GetScreenX(), 385.0f);
  EXPECT_FLOAT_EQ(text->GetScreenY(), 300.0f);
  // An empty text shows the last one again.
  owner.ShowText(0, u"", &offset, nullptr);
  EXPECT_EQ(static_cast<CVisText*>(owner.GetOverlaySet()->text)->GetText(), u"Name");
}

TEST_F(VisOverlayTest, ATextDrawsItsGlyphsOnceAFrameAndTheBatchEmptiesWhenDrawn) {
  CUiFakeTextures textures;
  // The font's page image has to be registered before the font is constructed from its data.
  textures.AddImage("fonts\\test_0.tga", 256, 256);
  // The stream reads straight from this string, so it needs a name and must live as long as the
  // stream does.
  const std::string bytes = UiWriteDft(UiThreeGlyphFont());
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
  CUIFont font(in, "test.dft");
  CTestOverlayOwner owner;
  const CGeoVector3 offset(0, 0, 10);
  const uint32_t colour = 0xFF20C040u;
  owner.ShowText(0, u"AB", &offset, &colour);
  auto* text = static_cast<CVisText*>(owner.GetOverlaySet()->text);
  text->SetFont(&font);
  ASSERT_TRUE(text->Update(&view));
  // A reference to the manager's batch, shared by all texts, so the checks below see each change
  // without fetching it again.
  const CUIBatchRenderer& batch = CVisManager::Instance()->GetTextBatch();
  const auto collect = [&](uint32_t pass) {
    CDrwRenderList list(&view);
    list.Begin(nullptr, pass);
    list.AddNode(text);
    list.Finish(100.0f);
  };
  // The depth and reflection lists offer it too: no glyphs from them.
  collect(kDspPassDepth);
  collect(8);
  EXPECT_TRUE(UiDecodeGlyphs(batch, font).empty());
  // Only the colour pass puts glyphs into the batch. If the other passes did so too, the same text
  // would be drawn several times per frame.
  collect(kDspPassColor);
  const auto glyphs = UiDecodeGlyphs(batch, font);
  ASSERT_EQ(UiGlyphText(glyphs), u"AB");
  EXPECT_FLOAT_EQ(glyphs[0].penX, 400.0f - 11.0f);  // "AB" measures 22
  EXPECT_FLOAT_EQ(glyphs[0].baseline, 300.0f);
  EXPECT_EQ(glyphs[0].textColor, colour);
  EXPECT_EQ(glyphs[0].outlineColor, 0xFF000000u);
  // Drawing also empties the batch. Glyphs left in it would be drawn again in the next frame on
  // top of the new ones.
  VisDrawTextBatch(CVisManager::Instance(), &view);
  EXPECT_TRUE(UiDecodeGlyphs(batch, font).empty());
}

TEST_F(VisOverlayTest, ATextWhoseOwnerLosesItsBoundsLeavesAtItsNextUpdate) {
  CTestOverlayOwner owner;
  owner.ShowText(0, u"Name", nullptr, nullptr);
  auto* text = static_cast<CVisText*>(owner.GetOverlaySet()->text);
  owner.boundsValid = false;
  // The bounds pass only marks the text as having lost its owner's bounds. The removal happens in
  // the text's own Update, which returns false and clears the owner's slot, so `text` dangles
  // after that call.
  owner.Refresh();
  // Still there after the bounds pass: deleting it there would pull it from
  // under the traversal.
  ASSERT_EQ(owner.GetOverlaySet()->text, text);
  EXPECT_TRUE(text->IsOwnerBoundsLost());
  EXPECT_FALSE(text->Update(&view));
  EXPECT_EQ(owner.GetOverlaySet()->text, nullptr);
  EXPECT_TRUE(owner.GetChildren().IsEmpty());
}

TEST_F(VisOverlayTest, ADigitRisesFromTheOwnersTopAndGoesAfterThreeSeconds) {
  CTestOverlayOwner owner;
  owner.box = CGeoBox(-1, 0, -1, 1, 2, 1);
  // Needed after changing the box: the digit takes its height from the owner's current bounds.
  owner.Refresh();
  // Of the given point only x and z count. Its height of 7 is replaced by the top of the box, so
  // the digit starts at (0.5, 2, 0).
  auto* digit = VisCreateDamageDigit(owner, 42, 0xFFFF0000u, CGeoVector3(0.5f, 7.0f, 0.0f));
  EXPECT_EQ(digit->GetText(), u"42");
  EXPECT_EQ(digit->GetLocalTransform().translation, CGeoVector3(0.5f, 2.0f, 0.0f));
  ASSERT_TRUE(Run(clocks, digit, &view, 10));
  // Ten frames of a tenth of a second lift the digit from 2 to 4.5, a speed of 2.5 units per
  // second.
  EXPECT_NEAR(digit->GetLocalTransform().translation.y, 4.5f, 1e-4f);
  // With the digit switch off it still rises and still goes.
  VisHideDigits(*VisEditSettings(), 1);
  ASSERT_TRUE(Run(clocks, digit, &view, 19));
  EXPECT_NEAR(digit->GetAge(), 2.9, 1e-4);
  // These frames bring the age to about 3.0 and 3.1. Two are allowed because a sum of tenths need
  // not land exactly on 3, so the digit may go in either.
  EXPECT_FALSE(Run(clocks, digit, &view, 2));
  EXPECT_TRUE(owner.GetChildren().IsEmpty());
}

TEST_F(VisOverlayTest, WhileTheInterfaceIsHiddenADigitStandsAndAgesFasterUnseen) {
  CTestOverlayOwner owner;
  auto* digit = VisCreateDamageDigit(owner, 7, 0xFFFFFFFFu, CGeoVector3());
  const float start = digit->GetLocalTransform().translation.y;
  VisSetInterfaceHidden(*VisEditSettings(), true);
  // Each hidden frame adds one more tenth than the one before. The two separate runs give the same
  // ages as a single run of two, since the growing step is kept in the digit and not in the loop.
  ASSERT_TRUE(Run(clocks, digit, &view, 1));
  ASSERT_TRUE(Run(clocks, digit, &view, 1));
  EXPECT_NEAR(digit->GetAge(), 0.3, 1e-4);  // 0.1 then 0.2 more
  EXPECT_EQ(digit->GetLocalTransform().translation.y, start);
  // 0.6, 1.0, 1.5, 2.1, 2.8, 3.6: gone in the eighth frame.
  EXPECT_TRUE(Run(clocks, digit, &view, 5));
  EXPECT_FALSE(Run(clocks, digit, &view, 1));
}

// --- dialog states ---

TEST(VisDialogStateRules, MarkerModelsByKind) {
  EXPECT_STREQ(VisDialogStateModel(0), "base/gfx/selection/selection_action.drs");
  EXPECT_STREQ(VisDialogStateModel(1), "base/gfx/selection/selection_question.drs");
  EXPECT_STREQ(VisDialogStateModel(3), "base/gfx/selection/selection_merchant.drs");
  // 2 is asked for together with 4 and 99: every kind other than 0, 1 and 3 gets the attention
  // marker, so an unknown kind still shows something.
  for (uint32_t kind : {2u, 4u, 99u}) EXPECT_STREQ(VisDialogStateModel(kind), "base/gfx/selection/selection_attention.drs");
}

TEST_F(VisOverlayTest, ANewMarkerReplacesAFadingOneAndTheSwitchHidesAndStopsThem) {
  CTestOverlayOwner owner;
  owner.ShowDialogState(2, CGeoVector3(0, 3, 0));
  auto* first = static_cast<CVisDialogState*>(owner.GetOverlaySet()->dialogState);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetParentLink()->GetOffset(), CGeoVector3(0, 3, 0));
  ASSERT_TRUE(Run(clocks, first, &view, 3));
  owner.HideDialogState();
  ASSERT_TRUE(Run(clocks, first, &view, 1));
  // One frame after hiding, the marker is still there and fading. That is the state the next call
  // has to meet, or the replacement would not be tested.
  EXPECT_EQ(first->GetState(), CVisFadeNode::kStateFadingOut);
  owner.ShowDialogState(0, CGeoVector3());
  auto* second = static_cast<CVisDialogState*>(owner.GetOverlaySet()->dialogState);
  EXPECT_EQ(second->GetKind(), 0u);
  // The fading marker is deleted at once and does not linger beside the new one, so `first`
  // dangles from here on.
  EXPECT_EQ(owner.GetChildren().GetCount(), 1u);

  VisHideDialogStates(*VisEditSettings(), 1);
  ASSERT_TRUE(Run(clocks, second, &view, 3));
  EXPECT_FALSE(second->GetFlags() & kDrwNodeEnabled);
  // The switch stops the fade as well as the drawing: the new marker is still at 0 after three
  // frames. A ring behaves differently and goes on fading while hidden.
  EXPECT_EQ(second->GetPublishedValue(), 0.0f);
  VisHideDialogStates(*VisEditSettings(), 0);
  ASSERT_TRUE(Run(clocks, second, &view, 1));
  EXPECT_TRUE(second->GetFlags() & kDrwNodeEnabled);
  EXPECT_GT(second->GetPublishedValue(), 0.0f);
  // Upright however the camera looks down.
  CGeoTransform camera;
  camera.LookAt({0, 20, -20}, {5, 0, 0}, {0, 1, 0});
  view.SetPerspectiveCamera(camera, 1.0f, -1.0f);
  ASSERT_TRUE(Run(clocks, second, &view, 1));
  // The up axis must be exactly vertical although the camera looks down at about 45 degrees; the
  // marker follows only the camera's turn about the vertical.
  EXPECT_EQ(second->GetLocalTransform().rotation.Row(1), CGeoVector3(0, 1, 0));
  EXPECT_NEAR(second->GetLocalTransform().rotation.Row(0).y, 0.0f, 1e-6f);
}

// --- rings ---

TEST(VisDonutRules, SizesShapesAndColours) {
  // A figure of radius 1.2: size 2.4; as a ring (flying) radius 1 with 20
  // segments, else the ground decal of its class.
  SVisDonutPlan flying = VisPlanFigureDonut(1.2f, 1, 0, 2, true);
  EXPECT_EQ(flying.shape, SVisDonutPlan::kShapeRing);
  EXPECT_FLOAT_EQ(flying.size, 2.4f);
  EXPECT_FLOAT_EQ(flying.ringRadius, 1.0f);
  EXPECT_EQ(flying.ringSegments, 20);
  SVisDonutPlan walking = VisPlanFigureDonut(1.2f, 0, 0, 5, true);
  EXPECT_EQ(walking.shape, SVisDonutPlan::kShapeGround);
  EXPECT_EQ(walking.sizeClass, 3);
  SVisDonutPlan building = VisPlanBuildingDonut(10.0f);
  EXPECT_FLOAT_EQ(building.size, 20.0f);
  EXPECT_FLOAT_EQ(building.ringRadius, 10.0f);
  EXPECT_EQ(building.ringSegments, 50);
  // The size comes from the larger horizontal side, raised to a whole number: of 3.2 and 5.6 the
  // latter counts and gives 6. The box's height plays no part.
  SVisDonutPlan object = VisPlanBoxDonut(kGdCategoryObject, CGeoBox(0, 0, 0, 3.2f, 1, 5.6f));
  EXPECT_EQ(object.shape, SVisDonutPlan::kShapeGround);
  EXPECT_FLOAT_EQ(object.size, 6.0f);
  EXPECT_EQ(object.sizeClass, 3);
  // An emblem is larger than the doubled radius: 1.0 gives 2.4 and not 2.0.
  SVisDonutPlan hero = VisPlanFigureDonut(1.0f, 0, 2, 1, true);
  EXPECT_EQ(hero.shape, SVisDonutPlan::kShapeEmblem);
  EXPECT_FLOAT_EQ(hero.size, 2.4f);
  EXPECT_EQ(hero.turning, 1u);
  EXPECT_EQ(hero.avatarEmblem, 0u);
  // Without an owner no emblem is chosen and nothing is drawn, yet `turning` is still set. Callers
  // have to go by `shape` and not by `turning` to know whether there is a decal.
  SVisDonutPlan unowned = VisPlanFigureDonut(1.0f, 0, 2, 1, false);
  EXPECT_EQ(unowned.shape, SVisDonutPlan::kShapeNone);
  EXPECT_EQ(unowned.turning, 1u);
  EXPECT_EQ(VisPlanFigureDonut(1.0f, 0, 3, 1, true).avatarEmblem, 1u);

  // The table holds byte values and the function returns fractions, hence the division by 255
  // below. State 0, with which SetDonutDecal takes a ring away, still has a colour: white.
  const struct {
    uint32_t state;
    float rgb[3];
  } colours[] = {{1, {111, 255, 106}}, {3, {111, 255, 106}}, {4, {0, 96, 0}},       {5, {255, 255, 255}},
                 {6, {255, 109, 90}},  {12, {106, 183, 255}}, {0, {255, 255, 255}}};
  for (const auto& c : colours) {
    SCOPED_TRACE(c.state);
    float rgb[3];
    VisDonutStateColor(c.state, rgb);
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(rgb[k], c.rgb[k] / 255.0f);
  }
}

TEST_F(VisOverlayTest, ARingIsATorusOfTheBoxColouredByItsStateAndHiddenWithoutStoppingItsFade) {
  CTestEntity lever(kGdCategoryPortalPoint);
  CTestOverlayOwner owner(&lever);
  owner.box = CGeoBox(0, 0, 0, 3.5f, 1, 2);
  owner.Refresh();
  // State 4 is the dark green of the table, (0, 96, 0). The longer side of the box, 3.5, becomes a
  // size of 4.
  owner.SetDonutDecal(4);
  auto* ring = static_cast<CVisDonutDecal*>(owner.GetOverlaySet()->donutDecal);
  ASSERT_NE(ring, nullptr);
  EXPECT_FLOAT_EQ(ring->GetSize(), 4.0f);
  ASSERT_NE(ring->GetRing(), nullptr);
  auto* mesh = static_cast<CDonutMesh*>(ring->GetRing()->GetMesh());
  EXPECT_EQ(mesh->GetAround(), 20u);
  EXPECT_EQ(ring->GetRing()->GetRenderClassMask(), 32u);
  EXPECT_FALSE(ring->GetFlags() & kDrwNodeRayTestable);
  EXPECT_FLOAT_EQ(ring->GetRingMaterial()->block.color[1], 96.0f / 255.0f);
  owner.SetDonutDecal(5);
  // Read through the same `ring` as before: a new state recolours the existing decal and does not
  // replace it.
  EXPECT_FLOAT_EQ(ring->GetRingMaterial()->block.color[0], 1.0f);

  VisHideDonuts(*VisEditSettings(), 1);
  ASSERT_TRUE(Run(clocks, ring, &view, 1));
  EXPECT_FALSE(ring->GetFlags() & kDrwNodeEnabled);
  // The ring is disabled and yet its fade has moved on in that same frame.
  EXPECT_GT(ring->GetPublishedValue(), 0.0f);
  owner.SetDonutDecal(0);
  // The switch is still on here. The ring can only go because its fade-out runs while hidden; if
  // it stood still, a ring taken away under the switch would stay below its owner.
  EXPECT_FALSE(Run(clocks, ring, &view, 3));
  EXPECT_EQ(owner.GetOverlaySet()->donutDecal, nullptr);
  // State 0 without a ring makes none.
  owner.SetDonutDecal(0);
  EXPECT_EQ(owner.GetOverlaySet()->donutDecal, nullptr);
}

TEST_F(VisOverlayTest, ObjectsGetAGroundDecalInTheStateColourAndOwnersWithoutEntityNothing) {
  CTestEntity chest(kGdCategoryObject);
  CTestOverlayOwner owner(&chest);
  owner.box = CGeoBox(0, 0, 0, 3.2f, 1, 5.6f);
  owner.Refresh();
  owner.SetDonutDecal(1);
  auto* decal = static_cast<CVisDonutDecal*>(owner.GetOverlaySet()->donutDecal);
  ASSERT_NE(decal->GetGroundDecal(), nullptr);
  EXPECT_EQ(decal->GetRing(), nullptr);
  EXPECT_FLOAT_EQ(decal->GetGroundDecal()->GetSize(), 6.0f);
  // 111 is the red part of the colour for state 1. A decal on the ground keeps its colour in its
  // own decal material, not in the ring's.
  EXPECT_FLOAT_EQ(decal->GetGroundDecal()->GetDecalMaterial().colour[0], 111.0f / 255.0f);

  CTestOverlayOwner bare;
  bare.SetDonutDecal(1);
  // The decal node is still created and fills the owner's slot, but without an entity no category
  // can be looked up, so it has neither ring nor ground decal. Code reading the slot has to expect
  // both to be null.
  auto* empty = static_cast<CVisDonutDecal*>(bare.GetOverlaySet()->donutDecal);
  EXPECT_EQ(empty->GetRing(), nullptr);
  EXPECT_EQ(empty->GetGroundDecal(), nullptr);
  // State 1 would have set green to 255 / 255 = 1, so a 0 here proves that the colour was left
  // alone.
  EXPECT_EQ(empty->GetColor()[1], 0.0f);  // no state taken
}

}  // namespace
