/*
 * Tests fonts from the file up to the running toolkit. Small fonts are written to memory, loaded,
 * measured and drawn into a batch renderer, whose vertices are then decoded and compared with
 * positions worked out by hand. Spoiled and shortened files must fail to load. The font manager
 * tests write settings and font files into a temporary game folder and tell the fonts apart by
 * their sizes, so a size shows which file a lookup ended at. The last test starts the whole
 * toolkit on such a folder and shuts it down again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "base/BaseMemoryStream.h"
#include "base/DbgLogger.h"
#include "platform/MessageBox.h"
#include "content/TempFolder.h"
#include "support/UiFakeDisplay.h"
#include "support/UiFakeTextures.h"
#include "support/UiFontKit.h"
#include "ui/UIBatchRenderer.h"
#include "ui/UIFont.h"
#include "ui/UIDesktop.h"
#include "ui/UIFontManager.h"
#include "ui/UIMouseCursors.h"
#include "ui/UIToolTip.h"
#include "ui/UIToolkit.h"
#include "ui/UIWidget.h"

namespace {

// Failed-assertion reports are answered "go on" and counted.
class CAssertAnswer final : public plat::IPlatMessageBox {
 public:
  // Registers itself as the message box for the whole process and clears that on destruction, so
  // only one instance should be alive at a time.
  CAssertAnswer() { plat::SetMessageBox(this); }
  ~CAssertAnswer() override { plat::SetMessageBox(nullptr); }
  plat::EMessageBoxAnswer Show(const std::string& text, const std::string&, plat::EMessageBoxButtons,
                               plat::EMessageBoxIcon) override {
    ++reports;
    last = text;
    return plat::EMessageBoxAnswer::Ignore;
  }
  int reports = 0;
  std::string last;
};

// The bytes and the stream end with this function, so the font has to take all it needs from them
// while it is being constructed.
std::unique_ptr<CUIFont> Load(const SUiDftFont& font) {
  const std::string bytes = UiWriteDft(font);
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
  return std::make_unique<CUIFont>(in, "test.dft");
}

}  // namespace

TEST(UIFont, MeasuresAdvancesTabsSpacesAndOnlyTheFirstLine) {
  auto font = Load(UiThreeGlyphFont());
  // 'A' advances 12 and 'B' 10. A tab adds 0.6 of the font size: 0.6 * 20 = 12.
  const float ab = font->GetTextWidth(u"AB");
  EXPECT_FLOAT_EQ(ab, 22);
  EXPECT_FLOAT_EQ(font->GetTextWidth(u"A\tB"), ab + 0.6f * 20);
  EXPECT_FLOAT_EQ(font->GetTextWidth(u"AB\nCCCAAB"), ab);
  EXPECT_FLOAT_EQ(font->GetTextWidth(u"A D"), 12 + 4);  // no glyph: 0 when measuring
  // The Unicode spaces take fixed shares of the size of 20, whatever the glyphs: 0x2003 is the
  // full size, 0x2000 half of it, 0x2005 a quarter. The no-break space, 160, is as wide as the
  // plain space.
  struct {
    char16_t code;
    float width;
  } const spaces[] = {{0x2000, 10}, {0x2003, 20}, {0x2004, 20.0f / 3}, {0x2005, 5}, {0x2006, 20.0f / 6},
                      {0x205F, 40.0f / 9}, {0x2060, 0}, {160, 4}};
  for (const auto& s : spaces) {
    SCOPED_TRACE(static_cast<int>(s.code));
    EXPECT_FLOAT_EQ(font->GetCharWidth(s.code), s.width);
  }
  // An empty text still counts as one line, 20 * 1.25 = 25 high.
  EXPECT_EQ(font->GetLineCount(u""), 1);
  EXPECT_FLOAT_EQ(font->GetTextHeight(u""), 25);
  EXPECT_FLOAT_EQ(font->GetTextHeight(std::string("a\nb")), 50);
  // A line height of 0 means that it follows from the size: 40 * 1.25 = 50. Widths double with the
  // size, from 22 to 44. Any other value, such as the 33 below, is taken as it is and leaves the
  // factor aside.
  font->SetSize(40, 0);
  EXPECT_FLOAT_EQ(font->GetLineHeight(), 50);
  EXPECT_FLOAT_EQ(font->GetTextWidth(u"AB"), 44);
  font->SetSize(40, 33);
  EXPECT_FLOAT_EQ(font->GetLineHeight(), 33);
}

TEST(UIFont, DrawsGlyphQuadsWithBothTexturePairsAndAMagentaBoxForMissingGlyphs) {
  CUiFakeTextures display;
  display.AddImage("fonts\\test_0.tga", 256, 256);
  auto font = Load(UiThreeGlyphFont());
  CUIBatchRenderer batches;
  font->DrawText(batches, nullptr, 4, u"AD\nB", 0xFF000000, 0xFFFFFFFF, 100, 200, nullptr);
  auto glyphs = UiDecodeGlyphs(batches, *font);
  // Batches come in material order; put the glyphs back in pen order.
  std::sort(glyphs.begin(), glyphs.end(), [](const SUiDrawnGlyph& a, const SUiDrawnGlyph& b) {
    return a.baseline != b.baseline ? a.baseline < b.baseline : a.left < b.left;
  });
  // The decoder reports the missing glyph as 0xFFFF. The literal is split because 'B' is also a
  // hex digit and would otherwise be read as part of the escape.
  ASSERT_EQ(UiGlyphText(glyphs), std::u16string(u"A\xFFFF" u"B"));
  // 'A' starts at pen 100 with a bearing of 1 and is 10 wide, hence 101 to 111. Its advance of 12
  // puts the pen at 112, where the box for 'D' begins.
  EXPECT_FLOAT_EQ(glyphs[0].penX, 100);
  EXPECT_FLOAT_EQ(glyphs[0].baseline, 200);
  EXPECT_FLOAT_EQ(glyphs[0].left, 101);
  EXPECT_FLOAT_EQ(glyphs[0].right, 111);
  EXPECT_FLOAT_EQ(glyphs[0].top, 186);
  // The box of the missing 'D': 10 pixels wide, the size high, opaque magenta.
  EXPECT_FLOAT_EQ(glyphs[1].left, 112);
  EXPECT_FLOAT_EQ(glyphs[1].right, 122);
  // The box reaches one font size above the baseline: 200 - 20 = 180.
  EXPECT_FLOAT_EQ(glyphs[1].top, 180);
  EXPECT_EQ(glyphs[1].textColor, 0xFFFF00FFu);
  EXPECT_EQ(glyphs[1].outlineColor, 0xFFFF00FFu);
  // The line feed returns to the start and goes one line height down.
  EXPECT_FLOAT_EQ(glyphs[2].penX, 100);
  EXPECT_FLOAT_EQ(glyphs[2].baseline, 225);

  // Materials: the page's font material for glyphs, the shared mono-colour one for the box.
  const auto& all = batches.GetBatches();
  // 'A' and 'B' lie on the same page and share one batch; the box needs a material of its own and
  // so a second one.
  ASSERT_EQ(all.size(), 2u);
  for (const auto& [key, batch] : all) {
    EXPECT_EQ(key.order, 4);
    const CUiFakeTextures::SMaterial* m = display.FindMaterial(batch.material);
    ASSERT_NE(m, nullptr);
    if (m->kind == CUiFakeTextures::SMaterial::kMono) {
      // One box is two triangles, so six vertices.
      EXPECT_EQ(batch.vertices.GetSize(), 6 * sizeof(SUIGlyphVertex));
      EXPECT_EQ(m->color[0], 1);
      EXPECT_EQ(m->color[1], 0);
    } else {
      EXPECT_EQ(m->kind, CUiFakeTextures::SMaterial::kFont);
      const CUiFakeTextures::STexture* page = display.FindTexture(m->texture);
      ASSERT_NE(page, nullptr);
      EXPECT_EQ(page->option, 1u);
      EXPECT_EQ(page->samplers.at(2561), 0x603u);
      EXPECT_EQ(page->samplers.at(2565), 0x502u);
      EXPECT_FLOAT_EQ(page->samplerFloats.at(2570), -0.25f);
    }
  }
  // The first pair is the second moved one pixel towards the texture origin.
  SUIGlyphVertex v[6];
  for (const auto& [key, batch] : all) {
    if (display.FindMaterial(batch.material)->kind != CUiFakeTextures::SMaterial::kFont) continue;
    // Copies the first six vertices of the glyph batch, which belong to 'A'.
    std::memcpy(v, batch.vertices.GetData(), sizeof v);
  }
  // The glyph covers 1/32 of the texture each way and is drawn 10 pixels wide and 14 high, so one
  // pixel is that share divided by 10 or by 14.
  const float du = (1.0f / 32) / 10, dv = (1.0f / 32) / 14;
  EXPECT_FLOAT_EQ(v[1].u1 - v[1].u0, du);
  EXPECT_FLOAT_EQ(v[1].v1 - v[1].v0, dv);
  EXPECT_EQ(v[1].channel, kUIFontAlphaChannel);
  // Corner order: left-bottom, left-top, right-top, right-bottom, left-bottom, right-top.
  EXPECT_LT(v[0].y, v[1].y);
  EXPECT_EQ(v[0].x, v[1].x);
  EXPECT_GT(v[2].x, v[1].x);
  EXPECT_EQ(v[3].y, v[0].y);
  // The second triangle repeats two corners of the first, left-bottom and right-top, and they must
  // match it byte for byte.
  EXPECT_EQ(std::memcmp(&v[4], &v[0], sizeof v[0]), 0);
  EXPECT_EQ(std::memcmp(&v[5], &v[2], sizeof v[0]), 0);

  // The placeholder material outlives the first font that goes.
  auto second = Load(UiThreeGlyphFont());
  font.reset();
  EXPECT_NE(CUIFont::GetPlaceholderMaterial(), nullptr);
  second.reset();
  EXPECT_EQ(CUIFont::GetPlaceholderMaterial(), nullptr);
  // With both fonts gone, no material or texture may be left on the display.
  EXPECT_EQ(display.GetLiveMaterials(), 0u);
  EXPECT_TRUE(display.GetTextures().empty());
}

TEST(UIFont, ClipsGlyphsAtTheClipEdgesAndStillAdvances) {
  auto font = Load(UiThreeGlyphFont());
  CUIBatchRenderer batches;
  // 'A' spans 101..111; the clip ends at 106: half the quad and half the texture width stay.
  const SUIRect clip{0, 0, 106, 768};
  font->DrawText(batches, nullptr, 0, u"AA", 0, 0xFFFFFFFF, 100, 200, &clip);
  ASSERT_EQ(batches.GetBatches().size(), 1u);
  const auto& batch = batches.GetBatches().begin()->second;
  // The second 'A' would start at 113, beyond the clip edge at 106, and adds no vertices.
  ASSERT_EQ(batch.vertices.GetSize(), 6 * sizeof(SUIGlyphVertex));  // the second 'A' is wholly right
  SUIGlyphVertex v[6];
  std::memcpy(v, batch.vertices.GetData(), sizeof v);
  // Vertices hold positions from -1 to 1; adding 1 and multiplying by 512 turns x back into pixels
  // of a 1024-wide screen. The texture edge moves in step: 5 of 10 pixels remain, so 1/32 becomes
  // 1/64.
  EXPECT_FLOAT_EQ((v[2].x + 1) * 512, 106);
  EXPECT_FLOAT_EQ(v[2].u1, 1.0f / 64);

  SUIRect quad{10, 10, 20, 20}, tex{0, 0, 1, 1};
  // A result of 0 means that the quad lies wholly outside, and both rectangles stay as they were.
  // Otherwise the texture is cut in proportion: moving the left edge from 10 to 12.5 removes a
  // quarter of the width, so the texture starts at 0.25.
  struct {
    SUIRect clip;
    int32_t result;
    SUIRect quad, tex;
  } const cases[] = {
      {{0, 0, 100, 100}, 1, {10, 10, 20, 20}, {0, 0, 1, 1}},
      {{25, 0, 100, 100}, 0, {10, 10, 20, 20}, {0, 0, 1, 1}},
      {{12.5f, 15, 100, 100}, 1, {12.5f, 15, 20, 20}, {0.25f, 0.5f, 1, 1}},
      {{0, 0, 15, 12}, 1, {10, 10, 15, 12}, {0, 0, 0.5f, 0.2f}},
  };
  for (const auto& c : cases) {
    // ClipQuad changes its first two arguments in place, so each case works on fresh copies.
    SUIRect q = quad, t = tex;
    EXPECT_EQ(CUIFont::ClipQuad(q, t, c.clip), c.result);
    for (auto [got, want] : {std::pair{q, c.quad}, std::pair{t, c.tex}}) {
      EXPECT_NEAR(got.left, want.left, 1e-6f);
      EXPECT_NEAR(got.top, want.top, 1e-6f);
      EXPECT_NEAR(got.right, want.right, 1e-6f);
      EXPECT_NEAR(got.bottom, want.bottom, 1e-6f);
    }
  }
}

TEST(UIFont, RejectsMalformedFiles) {
  // Each case spoils one thing in an otherwise valid font, so a throw can be put down to that
  // alone. The font has three glyphs, which makes 3 the first map entry out of range.
  struct {
    const char* what;
    void (*spoil)(SUiDftFont&);
  } const cases[] = {
      {"map entry past the glyphs", [](SUiDftFont& f) { f.charMap[3] = 3; }},
      {"page index past the pages", [](SUiDftFont& f) { f.glyphs[1].page = 1; }},
      {"negative page index", [](SUiDftFont& f) { f.glyphs[1].page = -1; }},
      {"last code below the first", [](SUiDftFont& f) { f.lastCode = 'A' - 1; f.charMap.clear(); }},
      {"metric not finite", [](SUiDftFont& f) { f.glyphs[2].width = NAN; }},
      {"size not finite", [](SUiDftFont& f) { f.size = INFINITY; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SUiDftFont font = UiThreeGlyphFont();
    c.spoil(font);
    EXPECT_THROW(Load(font), std::runtime_error);
  }
  // Truncated anywhere: the stream's short-read error, never a half-read font.
  const std::string bytes = UiWriteDft(UiThreeGlyphFont());
  // The cuts run from the first few bytes to a single missing byte at the end, so even the last
  // byte has to be demanded by the loader.
  for (size_t cut : {size_t{3}, size_t{18}, size_t{40}, bytes.size() - 1}) {
    SCOPED_TRACE(cut);
    CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(cut), true);
    EXPECT_ANY_THROW(CUIFont(in, "cut.dft"));
  }
}

namespace {

// A game folder with a settings file and fonts whose sizes tell them apart.
class UIFontManager : public ::testing::Test {
 protected:
  UIFontManager() : cwd(tmp.Path()) {}
  // The size goes into the file itself, so a font loaded without a size attribute reports which
  // file it came from.
  void WriteFont(const std::string& file, float size) {
    SUiDftFont font = UiThreeGlyphFont();
    font.size = size;
    tmp.WriteFile("base/ui/fonts/" + file, UiWriteDft(font));
  }
  void WriteSettings(const std::string& body) {
    tmp.WriteFile("base/ui/fonts/FontSettings.xml", "<?xml version=\"1.0\"?>\n" + body);
  }

  // The order of these members matters: cwd is built from the path of tmp, and destruction in
  // reverse order lets go of cwd before tmp. The display and the assert answer are in place before
  // a test creates its manager.
  CTestTempFolder tmp;
  CTestWorkingFolder cwd;
  CUiFakeTextures display;
  CAssertAnswer asserts;
};

}  // namespace

TEST_F(UIFontManager, PicksFontsOfTheCurrentResolutionAndFallsBack) {
  CDbgLogger::Destroy();  // a history of this test's lines only
  WriteFont("global.dft", 7);
  WriteFont("small.dft", 11);
  WriteFont("medium.dft", 13);
  WriteFont("wide.dft", 17);
  WriteSettings(
      "<Fonts Default=\".\\base\\ui\\fonts\\global.dft\">\n"
      " <Res width=\"1024.7\" height=\"768\">\n"
      "  <Font name=\"Small\" filename=\".\\base\\ui\\fonts\\small.dft\" size=\"20\"/>\n"
      "  <FontDefault filename=\".\\base\\ui\\fonts\\medium.dft\"/>\n"
      "  <Font name=\"Broken\" filename=\".\\base\\ui\\fonts\\missing.dft\"/>\n"
      "  <Font filename=\".\\base\\ui\\fonts\\wide.dft\"/>\n"
      " </Res>\n"
      " <Res width=\"1920\" height=\"1080\">\n"
      "  <Font name=\"Wide\" filename=\".\\base\\ui\\fonts\\wide.dft\"/>\n"
      " </Res>\n"
      " <Res width=\"800\"><Font name=\"Wide\" filename=\".\\base\\ui\\fonts\\wide.dft\"/></Res>\n"
      "</Fonts>\n");
  CUIFontManager manager;
  // Only the missing file is reported; the nameless font and the resolution without a height raise
  // no assertion.
  EXPECT_EQ(asserts.reports, 1);  // the missing file
  EXPECT_NE(asserts.last.find("CUIFontManager::LoadFont() Exception while creating font"), std::string::npos);
  ASSERT_EQ(manager.GetEntries().size(), 2u);
  EXPECT_EQ(manager.GetGlobalDefaultFont()->GetSize(), 7);
  // The size attribute wins over the 11 stored in the file.
  EXPECT_EQ(manager.GetFont("Small")->GetSize(), 20);
  // "size" 20 on the file factor 1.25.
  EXPECT_FLOAT_EQ(manager.GetFont("Small")->GetLineHeight(), 25);
  // "Wide" is listed for 1920 by 1080, but the screen is at 1024 by 768, so the lookup gives the
  // 13 of medium.dft. The fraction in the width "1024.7" does not keep that entry from matching.
  EXPECT_EQ(manager.GetFont("Wide")->GetSize(), 13);    // another resolution's name: this one's default
  EXPECT_EQ(manager.GetFont("Broken")->GetSize(), 13);  // not loaded
  EXPECT_EQ(manager.GetFont("small")->GetSize(), 13);   // names are case-sensitive
  EXPECT_EQ(manager.GetDefaultFont()->GetSize(), 13);
  // Each name that falls back is warned about once.
  manager.GetFont("Wide");
  manager.GetFont("Small");
  for (const char* name : {"Wide", "Broken", "small"}) {
    SCOPED_TRACE(name);
    const std::string line = std::string("Unknown font \"") + name + "\": the default font stands in.";
    size_t lines = 0;
    for (size_t i = 0; i < CDbgLogger::Instance()->GetHistoryCount(); ++i) {
      lines += CDbgLogger::Instance()->GetHistoryLine(i).find(line) != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(lines, 1u);
  }
  for (size_t i = 0; i < CDbgLogger::Instance()->GetHistoryCount(); ++i) {
    EXPECT_EQ(CDbgLogger::Instance()->GetHistoryLine(i).find("\"Small\""), std::string::npos);
  }
  // After a resolution change without a restart every lookup falls to the global default.
  display.SetResolution(1920, 1080);
  // "Wide" is listed for the new resolution, yet the lookup gives the global font of size 7: the
  // change alone does not make the manager load that resolution's fonts.
  EXPECT_EQ(manager.GetFont("Wide")->GetSize(), 7);
  EXPECT_EQ(manager.GetDefaultFont()->GetSize(), 7);
}

TEST_F(UIFontManager, WithoutAResolutionDefaultUsesTheGlobalOneAndTheSystemFontAsLastResort) {
  WriteFont("system.dft", 9);
  WriteFont("small.dft", 11);
  WriteSettings(
      "<Fonts Default=\"nowhere.dft\">\n"
      " <Res width=\"1024\" height=\"768\"><Font name=\"Small\" filename=\"base/ui/fonts/small.dft\"/></Res>\n"
      "</Fonts>\n");
  CUIFontManager manager;
  // There is no default for the resolution and the global file does not exist, so system.dft with
  // its 9 is what remains. The named font is still found.
  EXPECT_EQ(manager.GetFont("Other")->GetSize(), 9);
  EXPECT_EQ(manager.GetFont("Small")->GetSize(), 11);
  EXPECT_EQ(manager.GetDefaultFont()->GetSize(), 9);
}

// The fixture creates the folder but no settings file, so the constructor throws.
TEST_F(UIFontManager, AMissingSettingsFileStopsTheStart) { EXPECT_ANY_THROW(CUIFontManager manager); }

TEST_F(UIFontManager, TheToolkitStartsWithFontsTheTooltipAndCursorsAndPutsTheCursorBackAfterADeviceReset) {
  WriteFont("system.dft", 9);
  // The settings name no font at all, so the default found after the start has to be system.dft
  // with its size of 9.
  WriteSettings("<Fonts/>\n");
  display.AddImage("gfx\\arrow.tga", 32, 32);
  tmp.WriteFile("MouseCursors.xml",
                "<Root><MouseCursorList TexturePath=\"gfx\">"
                "<Cursor name=\"arrow\" texture=\"gfx\\arrow.tga\" HotSpotX=\"1\" HotSpotY=\"2\"/>"
                "</MouseCursorList></Root>\n");
  InitUIToolkit(1024, 768, true, "MouseCursors.xml", nullptr, nullptr, nullptr);
  ASSERT_NE(CUIFontManager::Instance(), nullptr);
  EXPECT_EQ(CUIFontManager::Instance()->GetDefaultFont()->GetSize(), 9);
  // Widgets made in code, with or without a parent, draw their text in the default font.
  CUIWidget loose("loose", u"text", SUIRect{0, 0, 10, 10}, nullptr);
  EXPECT_EQ(loose.GetFont(), CUIFontManager::Instance()->GetDefaultFont());
  EXPECT_EQ(CUIDesktop::Instance()->GetDefaultFont(), CUIFontManager::Instance()->GetDefaultFont());
  CUIWidget* tip = CUIDesktop::Instance()->GetTooltip();
  ASSERT_NE(dynamic_cast<CUIToolTip*>(tip), nullptr);
  EXPECT_EQ(tip->GetName(), "ui_tooltip_widget");
  EXPECT_EQ(tip->GetParent(), nullptr);

  ASSERT_EQ(CUIDesktop::Instance()->GetMouseCursors()->SetCursor("arrow"), 1);
  // The count is taken after SetCursor, so the one extra call can only come from restoring the
  // device, which must set the same cursor again with its hot spot.
  const size_t calls = display.GetCursorCalls().size();
  CUIDesktop::Instance()->RestoreDeviceResources();
  ASSERT_EQ(display.GetCursorCalls().size(), calls + 1);
  EXPECT_EQ(display.GetCursorCalls().back().hotSpotY, 2);

  ShutdownUIToolkit();
  // Shutting down also clears the singleton, so a later test does not meet a manager from this
  // one.
  EXPECT_EQ(CUIFontManager::Instance(), nullptr);
}
