/*
 * Lays out small pieces of markup and checks where the glyphs land and in which colour, then tests
 * the low-level markup reader by itself. Lay() runs the whole path: layout into a box at (100,
 * 100), drawing into a batch renderer, and decoding the batches back into glyphs. The generated
 * font has round widths, so expected positions can be added up by hand. One font and one
 * CUIRichText serve every layout within a test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "support/UiFontKit.h"
#include "ui/UIBatchRenderer.h"
#include "ui/UIFont.h"
#include "ui/UIRichText.h"

namespace {

// Letters 10 pixels wide at size 20, line height 20: a space is 4 pixels.
class UIRichText : public ::testing::Test {
 protected:
  UIRichText() {
    SUiDftFont data = UiLetterFont(u"abcdefghijklmnopqrstuvwxyz<>&");
    // Makes the line height equal to the font size, 20, which the baseline checks count on.
    data.lineFactor = 1.0f;
    const std::string bytes = UiWriteDft(data);
    CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
    font = std::make_unique<CUIFont>(in, "letters.dft");
    text = std::make_unique<CUIRichText>(font.get());
  }
  // The glyphs in reading order (line by line, left to right).
  std::vector<SUiDrawnGlyph> Lay(const std::u16string& markup, float width = 500) {
    text->Layout(markup, SUIRect{100, 100, 100 + width, 400}, nullptr, nullptr, 3, false);
    CUIBatchRenderer target;
    text->Draw(target);
    auto glyphs = UiDecodeGlyphs(target, *font);
    // Batches need not hold the glyphs in reading order, so they are sorted by line and then by
    // left edge; the tests index into this order.
    std::sort(glyphs.begin(), glyphs.end(), [](const SUiDrawnGlyph& a, const SUiDrawnGlyph& b) {
      return a.baseline != b.baseline ? a.baseline < b.baseline : a.left < b.left;
    });
    return glyphs;
  }

  // Declared before the text, which holds a pointer to it, and therefore destroyed after it.
  std::unique_ptr<CUIFont> font;
  std::unique_ptr<CUIRichText> text;
};

// Left edge of a glyph drawn at size s by a pen at x (bearing 1/20 of the size).
float Left(float x, float size = 20) { return x + size / 20; }

}  // namespace

TEST_F(UIRichText, SpacesTabsAndEntities) {
  auto g = Lay(u"ab  cd");
  ASSERT_EQ(UiGlyphText(g), u"abcd");
  EXPECT_FLOAT_EQ(g[2].left, Left(100 + 20 + 8));  // one space item of two widths
  g = Lay(u"ab\tcd");
  ASSERT_EQ(UiGlyphText(g), u"abcd");
  EXPECT_FLOAT_EQ(g[2].left, Left(120));  // touching
  EXPECT_EQ(UiGlyphText(Lay(u"&lt;b&gt;")), u"<b>");
  EXPECT_EQ(UiGlyphText(Lay(u"x&foo;y")), u"xy");
  EXPECT_EQ(UiGlyphText(Lay(u"ab & cd")), u"ab");  // no ';': the rest is one unknown entity
  EXPECT_EQ(UiGlyphText(Lay(u"a&AMP;b")), u"a&b");
}

TEST_F(UIRichText, StylesOfSpansAndParagraphs) {
  // Spans take colour and size only.
  auto g = Lay(u"<span style=\"text-align:right; color:ff00ff00\">ab</span>cd");
  ASSERT_EQ(UiGlyphText(g), u"abcd");
  // The span's text-align is ignored: the line still starts at the left edge of the box.
  EXPECT_FLOAT_EQ(g[0].left, Left(100));
  EXPECT_EQ(g[0].textColor, 0xFF00FF00u);  // bare hex digits
  EXPECT_EQ(g[2].textColor, CUIRichText::kDefaultColor);

  g = Lay(u"<p style=\"color:#ffff0000; font-size:30\">ab</p>cd");
  ASSERT_EQ(UiGlyphText(g), u"abcd");
  EXPECT_EQ(g[0].textColor, 0xFFFF0000u);
  // The advance grows with the size: 10 * 30 / 20 = 15.
  EXPECT_FLOAT_EQ(g[1].left - g[0].left, 15);  // size 30
  EXPECT_EQ(g[2].textColor, CUIRichText::kDefaultColor);
  EXPECT_FLOAT_EQ(g[3].left - g[2].left, 10);
  EXPECT_GT(g[2].baseline, g[0].baseline);

  g = Lay(u"<p style=\"text-align:right\">ab</p>");
  EXPECT_FLOAT_EQ(g[0].left, Left(600 - 20));
  g = Lay(u"<p style=\"text-align:center\">ab</p>");
  EXPECT_FLOAT_EQ(g[0].left, Left(100 + (500 - 20) / 2.0f));
}

TEST_F(UIRichText, JustifiedLinesStayLeftWhenTheGapsWouldGrowPastHalfTheSize) {
  // The line is 20 + 4 + 20 = 44 wide, which leaves 6 of 50 to fill. At width 200 it leaves 156,
  // more than the 10 allowed for a gap at size 20.
  auto g = Lay(u"<p style=\"text-align:block\">ab cd</p>", 50);
  ASSERT_EQ(UiGlyphText(g), u"abcd");
  EXPECT_FLOAT_EQ(g[2].left, Left(100 + 24 + 6));  // 6 more pixels in the one gap
  g = Lay(u"<p style=\"text-align:block\">ab cd</p>", 200);
  EXPECT_FLOAT_EQ(g[2].left, Left(100 + 24));  // 156 would exceed 10: left-aligned
}

TEST_F(UIRichText, WrappingAndLineBreaks) {
  auto g = Lay(u"ab abcdefgh cd", 30);
  ASSERT_EQ(UiGlyphText(g), u"ababcdefghcd");
  EXPECT_LT(g[0].baseline, g[2].baseline);
  EXPECT_FLOAT_EQ(g[2].left, Left(100));  // the long word alone, overflowing
  // Glyphs 2 to 9 are the eight letters of the long word; the same baseline for the first and the
  // last shows that the word was not split.
  EXPECT_FLOAT_EQ(g[9].baseline, g[2].baseline);
  EXPECT_LT(g[9].baseline, g[10].baseline);
  EXPECT_FLOAT_EQ(text->GetWidestLine(), 84);  // the long word and the space after it

  const float plain = Lay(u"ab")[0].baseline;
  const float broken = Lay(u"<br>ab")[0].baseline;
  EXPECT_NEAR(broken - plain, 20 - 20 * CUIFont::kDescentFactor, 1e-4);  // one ascent lower
  EXPECT_NEAR(plain, 100 + 20 - 20 * CUIFont::kDescentFactor, 1e-4);
}

TEST_F(UIRichText, ALayoutLeavesTheSharedFontAndTheNextLayoutUntouched) {
  // The span is left open on purpose: its colour and size must end with this layout and not leak
  // into the next.
  Lay(u"<span style=\"color:#ff0000ff; font-size:40\">ab");
  EXPECT_FLOAT_EQ(font->GetSize(), 20);
  EXPECT_FLOAT_EQ(font->GetLineHeight(), 20);
  auto g = Lay(u"cd");
  EXPECT_EQ(g[0].textColor, CUIRichText::kDefaultColor);
  EXPECT_FLOAT_EQ(g[1].left - g[0].left, 10);
}

TEST(UIMarkupReader, ReadsHexIntegersNamesAndEscapes) {
  struct {
    const char16_t* text;
    int32_t ok;
    uint32_t value;
  } const hex[] = {{u" #ffd9d9d9", 1, 0xFFD9D9D9}, {u"0XFF", 1, 0xFF}, {u"ffd9d9d9", 1, 0xFFD9D9D9},
                   {u"zz", 0, 0},                 {u"#", 0, 0},        {u"0x1ffffffff", 1, 0xFFFFFFFF}};
  for (const auto& c : hex) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    CUIMarkupReader r(c.text);
    uint32_t v = 0;
    EXPECT_EQ(r.ReadHex(v), c.ok);
    EXPECT_EQ(v, c.value);
  }
  // A space may stand between the minus and its digits, a second read goes on where the first one
  // ended, and too large a number is held at INT32_MAX.
  CUIMarkupReader r(u"- 42 99999999999 x");
  int32_t n = 0;
  EXPECT_EQ(r.ReadInt(n), 1);
  EXPECT_EQ(n, -42);
  EXPECT_EQ(r.ReadInt(n), 1);
  EXPECT_EQ(n, INT32_MAX);
  std::u16string s = u"a<b>&c";
  EscapeMarkup(s);
  // The ampersands that the escapes bring in are not escaped again, or the first one would read
  // &amp;lt;.
  EXPECT_EQ(s, u"a&lt;b&gt;&amp;c");
}
