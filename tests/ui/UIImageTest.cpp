/*
 * Exercises the image cache, which packs loaded images into atlas textures, and the widget quads
 * drawn from them. The cache tests request images by name, check loads, references, atlases and
 * materials against CUiFakeTextures, and step a CBaseTimer forward to reach the release delay. The
 * drawing tests render one widget into a CUIBatchRenderer and read the vertices back as pixels and
 * texels. The manager and the timer are singletons, so their state would carry over into the next
 * test unless it is destroyed at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "base/BaseTimer.h"
#include "base/DbgLogger.h"
#include "support/UiFakeDisplay.h"
#include "support/UiFakeTextures.h"
#include "support/UiFontKit.h"
#include "support/UiTestDesktop.h"
#include "ui/UIBatchRenderer.h"
#include "ui/UIDesktop.h"
#include "ui/UIFont.h"
#include "ui/UIImageManager.h"
#include "ui/UIWidget.h"

namespace {

class UIImageCache : public ::testing::Test {
 protected:
  UIImageCache() {
    CBaseTimer::Destroy();
    // Four updates make exactly one second, which Seconds() relies on.
    CBaseTimer::Instance()->SetFixedStep(0.25f);  // the timer clamps longer frames
    for (int i = 0; i < 3; ++i) CBaseTimer::Instance()->Update();
    textures.AddImage("ui\\a.tga", 100, 100);
    textures.AddImage("ui\\b.tga", 64, 64);
    textures.AddImage("ui\\wide.tga", 600, 100);
    // The same size as a.tga but with a different last argument, so size cannot be what keeps the
    // two out of one atlas.
    textures.AddImage("ui\\alpha.tga", 100, 100, 22);
  }
  // The body runs before the members are destroyed, so the manager goes away while the textures
  // object it uses still exists.
  ~UIImageCache() override {
    CUIImageManager::Destroy();
    CBaseTimer::Destroy();
  }
  void Seconds(int n) {
    for (int i = 0; i < 4 * n; ++i) CBaseTimer::Instance()->Update();
  }
  // Each call passes the same three rect members, so a test that compares two requests must copy
  // the first result before it asks again. The material is optional: without one, a local takes
  // the pointer.
  bool Get(const std::string& name, CDspMaterial** material = nullptr) {
    CDspMaterial* m = nullptr;
    const bool ok = Images().GetImage(name, material ? material : &m, textureRect, atlasRect, imageRect);
    return ok;
  }
  CUIImageManager& Images() { return *CUIImageManager::Instance(); }

  CUiFakeTextures textures;
  SUIRect textureRect, atlasRect, imageRect;
};

}  // namespace

TEST_F(UIImageCache, SharesOneEntryPerFileAndPacksSmallImagesIntoOneSharedAtlas) {
  CDspMaterial* first = nullptr;
  CDspMaterial* second = nullptr;
  ASSERT_TRUE(Get("ui\\a.tga", &first));
  EXPECT_EQ(textures.GetSearchPath(1), "ui");
  ASSERT_TRUE(Get("ui\\a.tga", &second));
  EXPECT_EQ(first, second);
  EXPECT_EQ(textures.GetLoads(), 1);  // loaded once
  ASSERT_EQ(Images().GetImages().size(), 1u);
  EXPECT_EQ(Images().GetImages().at("ui\\a.tga")->refCount, 2);
  EXPECT_EQ(atlasRect, (SUIRect{0, 0, 1024, 1024}));
  EXPECT_EQ(imageRect, (SUIRect{0, 0, 100, 100}));
  // Upright: u left, v bottom, u right, v top; the copy's row counts from the bottom.
  EXPECT_EQ(textureRect, (SUIRect{0, 100.0f / 1024, 100.0f / 1024, 0}));
  ASSERT_EQ(textures.GetCopies().size(), 1u);
  // The copy is 100 rows high and touches the top of the 1024-row atlas, so counted from the
  // bottom it starts at 1024 - 100 = 924.
  EXPECT_EQ(textures.GetCopies()[0].row, 924u);

  ASSERT_TRUE(Get("ui\\b.tga"));
  EXPECT_EQ(Images().GetAtlases().size(), 1u);
  // The atlas texture's settings and its image material.
  const SUIImageAtlas& atlas = *Images().GetAtlases().begin()->second;
  const CUiFakeTextures::STexture* t = textures.FindTexture(atlas.texture);
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->dynamic);
  EXPECT_EQ(t->option, 1u);
  EXPECT_EQ(t->samplers.at(2561), 0x603u);
  EXPECT_EQ(t->samplers.at(2565), 0x502u);
  EXPECT_EQ(textures.FindMaterial(first)->kind, CUiFakeTextures::SMaterial::kImage);
  // Only atlases stay: every temporary load was released.
  EXPECT_EQ(textures.GetTextures().size(), 1u);

  EXPECT_FALSE(Get(""));
  EXPECT_FALSE(Get("ui\\missing.tga"));
  EXPECT_EQ(Images().ReleaseImage("ui\\missing.tga"), 0);
}

// An image that cannot be loaded draws nothing and is named in the log, once.
TEST_F(UIImageCache, AMissingImageIsWarnedAboutOnceByName) {
  CDbgLogger::Destroy();  // a history of this test's lines only
  // Counts the history lines that contain the whole sentence with the quoted name. A substring
  // search leaves room for other text around it in the line.
  auto warnings = [](const std::string& name) {
    const std::string line = "The image \"" + name + "\" cannot be loaded: it draws nothing.";
    size_t n = 0;
    for (size_t i = 0; i < CDbgLogger::Instance()->GetHistoryCount(); ++i) {
      n += CDbgLogger::Instance()->GetHistoryLine(i).find(line) != std::string::npos ? 1 : 0;
    }
    return n;
  };
  EXPECT_FALSE(Get("ui\\missing.tga"));
  EXPECT_FALSE(Get("ui\\missing.tga"));
  EXPECT_FALSE(Get("ui\\other.tga"));
  ASSERT_TRUE(Get("ui\\a.tga"));
  EXPECT_EQ(warnings("ui\\missing.tga"), 1u);
  EXPECT_EQ(warnings("ui\\other.tga"), 1u);
  EXPECT_EQ(warnings("ui\\a.tga"), 0u);
}

TEST_F(UIImageCache, LargeImagesGetAnAtlasOfTheirOwnSizeAndFormatsNeverShare) {
  ASSERT_TRUE(Get("ui\\wide.tga"));
  EXPECT_EQ(atlasRect, (SUIRect{0, 0, 600, 100}));
  ASSERT_TRUE(Get("ui\\a.tga"));  // no room left beside 600 x 100: a shared atlas opens
  EXPECT_EQ(atlasRect, (SUIRect{0, 0, 1024, 1024}));
  ASSERT_TRUE(Get("ui\\alpha.tga"));
  // One atlas of 600 x 100 for wide.tga, a shared one for a.tga, and a third for alpha.tga,
  // although the shared one has plenty of room left.
  ASSERT_EQ(Images().GetAtlases().size(), 3u);
  EXPECT_NE(Images().GetImages().at("ui\\alpha.tga")->atlasId, Images().GetImages().at("ui\\a.tga")->atlasId);
  for (const auto& [id, atlas] : Images().GetAtlases()) {
    EXPECT_EQ(textures.FindTexture(atlas->texture)->info.format, atlas->format);
  }
}

// Time runs in two stretches. After 20 seconds a.tga is requested again, which takes it off the
// pending list; both images are then released and checked after 29 and 31 seconds. Had the first
// release of a.tga still counted, it would be 49 seconds old at the middle purge and already gone.
TEST_F(UIImageCache, ReleasedImagesStayForThirtySecondsThenThePurgeFreesTheAtlas) {
  ASSERT_TRUE(Get("ui\\a.tga"));
  const SUIRect first = textureRect;
  ASSERT_TRUE(Get("ui\\b.tga"));
  EXPECT_EQ(Images().ReleaseImage("ui\\a.tga"), 0);
  EXPECT_EQ(Images().ReleaseImage("ui\\a.tga"), 0);  // past zero: no second removal
  EXPECT_EQ(Images().GetPendingReleases().size(), 1u);
  Seconds(20);
  Images().PurgeReleased();
  ASSERT_TRUE(Get("ui\\a.tga"));  // within the delay: the same packed copy
  EXPECT_EQ(textureRect, first);
  EXPECT_TRUE(Images().GetPendingReleases().empty());
  // The two loads are the first ones of a.tga and b.tga; the repeated request for a.tga added
  // none.
  EXPECT_EQ(textures.GetLoads(), 2);

  Images().ReleaseImage("ui\\a.tga");
  Images().ReleaseImage("ui\\b.tga");
  Seconds(29);
  Images().PurgeReleased();
  EXPECT_EQ(Images().GetImages().size(), 2u);
  // 29 + 2 = 31 seconds since the release, just past the delay.
  Seconds(2);
  Images().PurgeReleased();
  EXPECT_TRUE(Images().GetImages().empty());
  EXPECT_TRUE(Images().GetAtlases().empty());
  EXPECT_EQ(textures.GetLiveMaterials(), 0u);
  EXPECT_TRUE(textures.GetTextures().empty());
}

TEST(UIImageDesktop, TheDesktopPurgesOncePerFrameAndAWidgetGivesItsImagesBack) {
  CUiTestDesktop ui;
  CUiFakeTextures textures;
  textures.AddImage("ui\\a.tga", 100, 100);
  auto* w = new CUIWidget("w", u"", SUIRect{0, 0, 100, 100}, &ui.Desktop());
  w->SetTexture("ui\\a.tga", 0);
  w->SetTexture("ui\\a.tga", 0);  // the same name: no second reference
  EXPECT_EQ(CUIImageManager::Instance()->GetImages().at("ui\\a.tga")->refCount, 1);
  delete w;
  EXPECT_EQ(CUIImageManager::Instance()->GetPendingReleases().size(), 1u);
  // 1502 frames of 20 ms are 30.04 seconds. The test calls no purge itself, so the images can only
  // go through the desktop's own frames.
  ui.Frames(30 * 50 + 2);  // 20 ms frames
  EXPECT_TRUE(CUIImageManager::Instance()->GetImages().empty());
  // There is no fixture here to do this, and it has to happen before the local textures object
  // goes out of scope.
  CUIImageManager::Destroy();
}

namespace {

// One vertex, not a whole quad: six of these make up a rectangle. The fields must match the
// batch's vertex bytes exactly, 8 x 4 = 32 bytes with the colour at offset 12, because Quads()
// copies them in raw.
struct SQuad {
  float x, y, z;
  uint32_t color;
  float u, v;
  float spare[2];
};

// Gathers the vertices of the batches in format 0x28001 into one list, in the order the batch
// container yields them. Batches in another format are skipped, as their bytes would not fit
// SQuad.
std::vector<SQuad> Quads(const CUIBatchRenderer& batches) {
  std::vector<SQuad> out;
  for (const auto& [key, batch] : batches.GetBatches()) {
    if (batch.vertexFormat != 0x28001) continue;
    const size_t n = batch.vertices.GetSize() / sizeof(SQuad);
    const size_t at = out.size();
    out.resize(at + n);
    std::memcpy(out.data() + at, batch.vertices.GetData(), n * sizeof(SQuad));
  }
  return out;
}

// Turns clip coordinates, -1 to 1, back into pixels of a 1024 x 768 screen. For example, x =
// -0.8046875 gives 0.1953125 * 512 = 100.
float PixelX(float x) { return (x + 1) * 512; }
// Clip y points up and pixel y points down, hence 1 - y: the top edge, y = 1, becomes pixel 0 and
// y = -1 becomes 768.
float PixelY(float y) { return (1 - y) * 384; }

class UIWidgetDrawing : public ::testing::Test {
 protected:
  UIWidgetDrawing() {
    textures.AddImage("ui\\img.tga", 64, 64);
    widget = std::make_unique<CUIWidget>("w", u"", SUIRect{100, 100, 164, 164}, nullptr);
    widget->SetStateBackgroundColor(0, 0xFFFFFFFF);
  }
  ~UIWidgetDrawing() override {
    // The widget gives its image references back when it dies, so it must go before the manager
    // does.
    widget.reset();
    CUIImageManager::Destroy();
  }

  CUiFakeDisplay display;
  CUiFakeTextures textures;
  std::unique_ptr<CUIWidget> widget;
  CUIBatchRenderer batches;
};

}  // namespace

// The 64-texel image is first drawn 64 pixels wide, one texel per pixel, and its coordinates run
// exactly from 0 to 64/1024. At 128 pixels each texel covers two pixels, and both ends move inward
// by a quarter texel. This agrees with half a texel less half a pixel's share: 0.5 - 0.5 * 64/128
// = 0.25, and 0 at native size.
TEST_F(UIWidgetDrawing, TexelAlignmentIsZeroAtNativeSizeAndAQuarterTexelWhenDoubled) {
  widget->SetTexture("ui\\img.tga", 0);
  widget->Render(batches, nullptr, SUIRect{0, 0, 1024, 768}, 0);
  auto q = Quads(batches);
  ASSERT_EQ(q.size(), 6u);
  // Corner order: left-top, left-bottom, right-bottom, right-top, left-top, right-bottom.
  EXPECT_FLOAT_EQ(PixelX(q[0].x), 100);
  EXPECT_FLOAT_EQ(PixelY(q[0].y), 100);
  EXPECT_FLOAT_EQ(PixelY(q[1].y), 164);
  EXPECT_FLOAT_EQ(PixelX(q[2].x), 164);
  EXPECT_FLOAT_EQ(q[0].u, 0);
  EXPECT_FLOAT_EQ(q[0].v, 0);
  EXPECT_FLOAT_EQ(q[2].u, 64.0f / 1024);
  EXPECT_FLOAT_EQ(q[2].v, 64.0f / 1024);
  // The two triangles share the left-top and right-bottom corners; comparing raw bytes also covers
  // the colour and the spare floats.
  EXPECT_EQ(std::memcmp(&q[4], &q[0], sizeof(SQuad)), 0);
  EXPECT_EQ(std::memcmp(&q[5], &q[2], sizeof(SQuad)), 0);

  // Empties the batches so that the next count of six vertices covers the resized quad alone.
  batches.Clear();
  widget->SetRect(SUIRect{100, 100, 228, 228}, 0);
  widget->Render(batches, nullptr, SUIRect{0, 0, 1024, 768}, 0);
  q = Quads(batches);
  ASSERT_EQ(q.size(), 6u);
  EXPECT_FLOAT_EQ(q[0].u, 0.25f / 1024);
  EXPECT_FLOAT_EQ(q[2].u, 64.0f / 1024 - 0.25f / 1024);
  EXPECT_FLOAT_EQ(q[0].v, 0.25f / 1024);
}

// The widget spans x 100 to 164 and the clip rect starts at 116, so 16 of its 64 pixels are cut.
// The quad itself is shortened and its left texture coordinate moves along by the same 16 texels.
TEST_F(UIWidgetDrawing, AQuadCutByAQuarterAtTheLeftShowsTheRightThreeQuartersAndOutsideDrawsNothing) {
  widget->SetTexture("ui\\img.tga", 0);
  widget->Render(batches, nullptr, SUIRect{116, 0, 1024, 768}, 0);
  auto q = Quads(batches);
  ASSERT_EQ(q.size(), 6u);
  EXPECT_FLOAT_EQ(PixelX(q[0].x), 116);
  // 48 pixels show 48 texels: undistorted, so no alignment shift either.
  EXPECT_FLOAT_EQ(q[0].u, 16.0f / 1024);
  EXPECT_FLOAT_EQ(q[2].u, 64.0f / 1024);

  // Wholly outside: neither quad nor text.
  CUiFixedFont font(8, 20);
  widget->SetFont(&font);
  widget->SetText(u"hello");
  batches.Clear();
  widget->Render(batches, nullptr, SUIRect{200, 0, 1024, 768}, 0);
  // Batches may still be listed after Clear, so the test checks that they hold no vertices rather
  // than that there are none.
  for (const auto& [key, batch] : batches.GetBatches()) EXPECT_EQ(batch.vertices.GetSize(), 0u);
}

TEST_F(UIWidgetDrawing, TextIsDrawnOneOrderAboveTheQuadInTheStateFontColour) {
  // These four letters are enough for "Start", which uses the t twice.
  SUiDftFont data = UiLetterFont(u"Satr");
  const std::string bytes = UiWriteDft(data);
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
  CUIFont font(in, "letters.dft");
  widget->SetFont(&font);
  widget->SetTextAlignHoriz(CUIWidget::kAlignLeft, 0);
  widget->SetText(u"Start");
  // The colour is set for the state the widget is in now; the colour of another state would not
  // show in this render.
  widget->SetStateFontColor(widget->GetSelectionState(), 0xFF00FF00);
  widget->Render(batches, nullptr, SUIRect{0, 0, 1024, 768}, 0);
  auto glyphs = UiDecodeGlyphs(batches, font);
  ASSERT_EQ(UiGlyphText(glyphs).size(), 5u);
  float minX = 1e9f;
  for (const SUiDrawnGlyph& g : glyphs) {
    // Takes the smallest pen position, so the check does not depend on the order in which glyphs
    // are decoded.
    minX = std::min(minX, g.penX);
    EXPECT_EQ(g.textColor, 0xFF00FF00u);
    EXPECT_EQ(g.order, widget->GetDepth() + 1);
  }
  EXPECT_FLOAT_EQ(minX, 100);
}

// A direct texture gets a material of its own, which goes when the state is replaced or the widget
// dies. The texture handle stays with the test, which uses it for two states and releases it at
// the end. Cached images count one reference per state, so states 0 and 1 together hold two.
TEST_F(UIWidgetDrawing, DirectTexturesAreOwnedByTheWidgetAndReplacedStatesReleaseTheirImage) {
  const UITextureHandle cursor = textures.LoadTexture("ui\\img.tga", 8);
  widget->SetTextureDirect(cursor, SUIRect{0, 1, 1, 0}, 0);
  ASSERT_NE(widget->GetStateTexture(0), nullptr);
  // The texture coordinates are scaled by the 64 x 64 texture: left 0, bottom 1, right 1 and top 0
  // become the pixel rect 0, 0, 64, 64.
  EXPECT_EQ(widget->GetStateTexture(0)->sourceRect, (SUIRect{0, 0, 64, 64}));
  EXPECT_EQ(widget->GetStateTexture(0)->cacheOwned, 0);
  EXPECT_EQ(textures.GetLiveMaterials(), 1u);
  widget->SetTexture("ui\\img.tga", 0);  // replaces the direct one
  EXPECT_EQ(textures.GetLiveMaterials(), 1u);  // the atlas material only
  widget->SetTexture("ui\\img.tga", 1);
  EXPECT_EQ(CUIImageManager::Instance()->GetImages().at("ui\\img.tga")->refCount, 2);
  widget->RemoveTexture(1);
  EXPECT_EQ(CUIImageManager::Instance()->GetImages().at("ui\\img.tga")->refCount, 1);
  widget->SetTextureDirect(cursor, SUIRect{0, 1, 1, 0}, 2);
  widget.reset();
  EXPECT_EQ(textures.GetLiveMaterials(), 1u);  // the atlas's, until the purge
  textures.ReleaseTexture(cursor);
}
