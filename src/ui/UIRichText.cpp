/*
 * Lays marked-up text out in lines and keeps the glyphs for drawing. Layout walks the text once
 * with CUIMarkupReader and turns it into words, spaces and tags; ParseTag changes the style, with
 * m_stack holding the styles to return to. Items gather in m_items until FlushLine places them,
 * when a word or image no longer fits, a tag breaks the line or the text ends. Draw hands on the
 * glyphs of the last Layout that was not only measuring, so that call has to come first.
 */
#include "ui/UIRichText.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "base/BaseConstants.h"
#include "base/StringConversion.h"
#include "ui/UIBatchRenderer.h"
#include "ui/UIFont.h"
#include "ui/UIImageManager.h"
#include "ui/UIToolkit.h"

namespace {

bool IsHexDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// The character must have passed IsHexDigit. The tests lean on the order digits, capitals, small
// letters: 'C' falls through to 2 + 10 = 12.
uint32_t HexValue(char16_t c) {
  if (c <= u'9') return c - u'0';
  if (c >= u'a') return c - u'a' + 10;
  return c - u'A' + 10;
}

// Keeps the low byte of each unit, so only text up to U+00FF survives: U+0141 becomes 'A'.
std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out.push_back(static_cast<char>(c & 0xFF));
  return out;
}

}  // namespace

// ---- Markup reader ----

int32_t CUIMarkupReader::SkipSpace() {
  while (!AtEnd() && m_text[m_pos] <= 32) ++m_pos;
  return AtEnd() ? 0 : 1;
}

int32_t CUIMarkupReader::Advance() {
  if (AtEnd()) return 0;
  ++m_pos;
  return AtEnd() ? 0 : 1;
}

int32_t CUIMarkupReader::IsLetter() const {
  const char16_t c = Peek();
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ? 1 : 0;
}

// Succeeds with an empty name when the next character is neither a letter nor '_', so callers must
// look at the name as well.
int32_t CUIMarkupReader::ReadName(std::u16string& out) {
  out.clear();
  if (!SkipSpace()) return 0;
  while (!AtEnd() && (IsLetter() || Peek() == u'_')) out.push_back(m_text[m_pos++]);
  return 1;
}

int32_t CUIMarkupReader::ReadWord(std::u16string& out) {
  out.clear();
  if (!SkipSpace()) return 0;
  while (!AtEnd() && Peek() != u'<' && Peek() != u'&' && Peek() > 32) out.push_back(m_text[m_pos++]);
  return 1;
}

int32_t CUIMarkupReader::ReadQuoted(std::u16string& out) {
  out.clear();
  if (!SkipSpace() || Peek() != u'"') return 0;
  ++m_pos;
  while (!AtEnd() && Peek() != u'"') out.push_back(m_text[m_pos++]);
  if (AtEnd()) return 0;
  ++m_pos;
  return 1;
}

// Succeeds without digits too, giving 0. Reading stops at the first other character, so "12px"
// gives 12 and leaves "px".
int32_t CUIMarkupReader::ReadInt(int32_t& out) {
  out = 0;
  if (!SkipSpace()) return 0;
  bool negative = false;
  if (Peek() == u'+' || Peek() == u'-') {
    negative = Peek() == u'-';
    ++m_pos;
    SkipSpace();
  }
  int64_t value = 0;
  while (!AtEnd() && Peek() >= u'0' && Peek() <= u'9') {
    // Saturates: a huge number must not overflow.
    value = std::min<int64_t>(value * 10 + (m_text[m_pos++] - u'0'), INT32_MAX);
  }
  // The magnitude stops at INT32_MAX, so the negated value fits as well.
  out = static_cast<int32_t>(negative ? -value : value);
  return 1;
}

int32_t CUIMarkupReader::ReadHex(uint64_t& out) {
  out = 0;
  if (!SkipSpace()) return 0;
  if (Peek() == u'#') {
    ++m_pos;
  } else if (Peek() == u'0' && m_pos + 1 < m_text.size() && (m_text[m_pos + 1] == u'x' || m_text[m_pos + 1] == u'X')) {
    m_pos += 2;
  }
  // Bare digits are taken too, so that "color:ffd9d9d9" keeps its colour.
  int digits = 0;
  while (digits < 16 && !AtEnd() && IsHexDigit(Peek())) {
    out = (out << 4) | HexValue(m_text[m_pos++]);
    ++digits;
  }
  return digits > 0 ? 1 : 0;
}

int32_t CUIMarkupReader::ReadHex(uint32_t& out) {
  uint64_t wide = 0;
  const int32_t ok = ReadHex(wide);
  out = static_cast<uint32_t>(wide);
  return ok;
}

void EscapeMarkup(std::u16string& text) {
  auto replaceAll = [&text](char16_t from, const std::u16string& to) {
    // The search goes on behind the inserted text; otherwise the ampersand of a replacement would
    // be found again without end.
    for (size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size())) {
      text.replace(at, 1, to);
    }
  };
  // The ampersand goes first: later it would also escape the ones that the other two replacements
  // insert.
  replaceAll(u'&', u"&amp;");
  replaceAll(u'<', u"&lt;");
  replaceAll(u'>', u"&gt;");
}

// ---- Layout ----

CUIRichText::CUIRichText(CUIFont* font) : m_font(font), m_glyphs(std::make_unique<CUIBatchRenderer>()) {
  m_style.size = font ? font->GetLineHeight() : 0;
  m_baseStyle = m_style;
  m_stack.reserve(20);
  m_runs.reserve(10);
  m_images.reserve(2);
  m_items.reserve(20);
}

CUIRichText::~CUIRichText() = default;

// The part of the line height above the baseline: at size 20 with factors 1.2 and 0.2 it is 24 - 4
// = 20.
float CUIRichText::Ascent() const {
  return m_style.size * m_font->GetLineFactor() - m_style.size * m_font->GetDescentFactor();
}

void CUIRichText::Layout(const std::u16string& markup, const SUIRect& rect, CDspView* view, const SUIRect* clip,
                         int32_t order, bool measureOnly) {
  m_measureOnly = measureOnly;
  // A measuring pass leaves the glyphs and the clip of the last drawn layout alone.
  if (!measureOnly) {
    m_glyphs->Clear();
    m_hasClip = clip != nullptr;
    if (clip) {
      const SUIScreenScale& s = UIGetScreenScale();
      m_clip = {clip->left * s.virtualToPixelX, clip->top * s.virtualToPixelY, clip->right * s.virtualToPixelX,
                clip->bottom * s.virtualToPixelY};
    }
  }
  m_rect = rect;
  m_view = view;
  m_order = order;
  m_penY = rect.top;
  m_lineWidth = m_lineAscent = m_lineDescent = m_widest = 0;
  m_runs.clear();
  m_images.clear();
  m_items.clear();
  // Every layout starts from the base style: an unclosed span or paragraph of
  // the previous text must not colour this one.
  m_style = m_baseStyle;
  m_stack.clear();
  if (!m_font) return;
  // The font is shared: its size goes back when the layout is done.
  const float fontSize = m_font->GetSize();
  const float fontLineHeight = m_font->GetLineHeight();

  CUIMarkupReader reader(markup);
  std::u16string word;
  while (!reader.AtEnd()) {
    const char16_t c = reader.Peek();
    if (c == u'<') {
      std::u16string tag;
      reader.Advance();
      // The first '>' ends the tag, also inside quotes. A tag cut off by the end of the text is
      // still parsed.
      while (!reader.AtEnd() && reader.Peek() != u'>') {
        tag.push_back(reader.Peek());
        reader.Advance();
      }
      if (!reader.AtEnd()) reader.Advance();  // the '>'
      if (!tag.empty()) ParseTag(tag);
    } else if (c <= 32) {
      float width = 0;
      while (!reader.AtEnd() && reader.Peek() <= 32) {
        // Only blanks have width, and a run becomes one item: three blanks take three widths, a
        // tab or line break none.
        if (reader.Peek() == u' ') width += m_style.size * CUIFont::kSpaceFactor;
        reader.Advance();
      }
      if (width != 0) {
        m_items.push_back({kSpace, width, m_style.size, -1, m_style.align});
        m_lineWidth += width;
      }
    } else if (c == u'&') {
      std::u16string name;
      reader.Advance();
      while (!reader.AtEnd() && reader.Peek() != u';') {
        if (reader.IsLetter()) name.push_back(reader.Peek());
        reader.Advance();
      }
      if (!reader.AtEnd()) reader.Advance();  // the ';'
      name = WideToLower(name);
      // The entities' characters in the order of their names' vocabulary.
      static constexpr std::array<std::u16string_view, 4> kEntityText = {u"&", u"\"", u"<", u">"};
      const int index = VocabularyIndex(kRichTextEntities, std::u16string_view(name));
      // An entity is a word of its own, so it and the text on either side make separate runs with
      // no space between. An unknown name adds nothing.
      if (index >= 0) AddWord(std::u16string(kEntityText[static_cast<size_t>(index)]));
    } else {
      reader.ReadWord(word);
      AddWord(word);
    }
  }
  if (!m_items.empty()) FlushLine();
  m_font->SetSize(fontSize, fontLineHeight);
}

void CUIRichText::AddWord(const std::u16string& word) {
  if (word.empty()) return;
  m_font->SetSize(m_style.size, 0);
  const float width = m_font->GetTextWidth(word);
  // In a rect 100 wide with margin 10 and 60 used, a word of 35 needs 105 and starts a new line.
  // Words are not split, so one wider than the rect overruns it.
  if (m_rect.right - m_rect.left < m_style.margin + m_lineWidth + width) FlushLine();
  // Comes after the possible flush, which sets the ascent back to 0 for the new line.
  m_lineAscent = std::max(m_lineAscent, Ascent());
  m_runs.push_back({word, m_style.size, m_style.color});
  m_items.push_back({kText, width, m_style.size, static_cast<int32_t>(m_runs.size() - 1), m_style.align});
  m_lineWidth += width;
}

void CUIRichText::ParseStyle(CUIMarkupReader& reader, SUIRichStyle& style) {
  std::u16string name, value;
  if (!reader.ReadName(name) || name != u"style" || !reader.SkipSpace() || reader.Peek() != u'=') return;
  reader.Advance();
  if (!reader.ReadQuoted(value)) return;
  CUIMarkupReader v(value);
  while (v.SkipSpace()) {
    std::u16string property;
    while (!v.AtEnd() && (v.IsLetter() || v.Peek() == u'-')) {
      property.push_back(v.Peek());
      v.Advance();
    }
    property = WideToLower(property);
    v.SkipSpace();
    if (v.Peek() == u':') v.Advance();
    // The style attributes in their table's order: colour, alignment, then
    // the three sizes (indent, margin, font size).
    const int kind = VocabularyIndex(kRichTextStyleAttributes, std::u16string_view(property));
    if (kind == 0) {
      v.ReadHex(style.color);
    } else if (kind == 1) {
      std::u16string align;
      v.ReadName(align);
      const int index = VocabularyIndex(kRichTextAlignments, std::u16string_view(WideToLower(align)));
      if (index >= 0) style.align = index;
    } else if (kind >= 2) {
      int32_t n = 0;
      v.ReadInt(n);
      (kind == 2 ? style.indent : kind == 3 ? style.margin : style.size) = static_cast<float>(n);
    } else {
      // An unknown property ends the reading; the values before it stay.
      return;
    }
    // A unit ends the reading as well: "12px;" stores 12 and stops at the 'p'.
    if (!v.SkipSpace() || v.Peek() != u';') return;
    v.Advance();
  }
}

void CUIRichText::ParseTag(const std::u16string& tag) {
  CUIMarkupReader reader(tag);
  if (!reader.SkipSpace()) return;
  bool closing = false;
  if (reader.Peek() == u'/') {
    closing = true;
    reader.Advance();
  }
  std::u16string name;
  reader.ReadName(name);
  name = WideToLower(name);
  // span, p, img, br in the tag table's order.
  const int tagKind = VocabularyIndex(kRichTextTags, std::u16string_view(name));
  if (tagKind == 0) {
    if (!closing) {
      m_stack.push_back({0, m_style});
      // Parsed into a copy, as a span takes over only colour and size; alignment, margin and
      // indent in it have no effect.
      SUIRichStyle parsed = m_style;
      ParseStyle(reader, parsed);
      m_style.color = parsed.color;
      m_style.size = parsed.size;
    } else if (!m_stack.empty() && m_stack.back().kind == 0) {
      m_style = m_stack.back().style;
      m_stack.pop_back();
    }
  } else if (tagKind == 1) {
    FlushLine();
    // Half a line above and, by the same code, below: at size 20 and factor 1.2 two neighbouring
    // paragraphs get 12 + 12 = 24 between them. On closing, the paragraph's own size still counts,
    // since the style is restored afterwards.
    m_penY += 0.5f * m_font->GetLineFactor() * m_style.size;
    if (!closing) {
      m_stack.push_back({1, m_style});
      ParseStyle(reader, m_style);
    } else if (!m_stack.empty() && m_stack.back().kind == 1) {
      m_style = m_stack.back().style;
      m_stack.pop_back();
    }
  } else if (tagKind == 2) {
    if (closing) return;
    SImage image;
    int32_t width = 0, height = 0;
    std::u16string attribute, value;
    while (reader.ReadName(attribute) && !attribute.empty() && reader.SkipSpace() && reader.Peek() == u'=') {
      reader.Advance();
      if (!reader.ReadQuoted(value)) break;
      // src, name, width, height in the image table's order.
      const int kind = VocabularyIndex(kRichTextImageAttributes, std::u16string_view(WideToLower(attribute)));
      if (kind == 0) image.source = Narrow(value);
      else if (kind == 1) image.name = Narrow(value);
      else if (kind >= 2) {
        CUIMarkupReader number(value);
        number.ReadInt(kind == 2 ? width : height);
      }
    }
    if (image.source.empty() && image.name.empty()) return;
    SUIRect atlasRect;
    CUIImageManager* images = CUIImageManager::Instance();
    const bool found = images->GetImage(image.source.empty() ? image.name : image.source, &image.material,
                                        image.textureRect, atlasRect, image.pixelRect);
    // The picture's own size counts only when neither width nor height was given.
    if (found && width == 0 && height == 0) {
      width = static_cast<int32_t>(image.pixelRect.Width());
      height = static_cast<int32_t>(image.pixelRect.Height());
    }
    image.width = static_cast<float>(width);
    image.height = static_cast<float>(height);
    if (m_rect.right - m_rect.left < m_style.margin + m_lineWidth + image.width) FlushLine();
    m_lineAscent = std::max(m_lineAscent, image.height);
    m_images.push_back(image);
    m_items.push_back({kImage, image.width, image.height, static_cast<int32_t>(m_images.size() - 1), m_style.align});
    m_lineWidth += image.width;
  } else if (tagKind == 3) {
    // Gives an empty line its height, so that two breaks in a row leave a blank line.
    m_lineAscent = std::max(m_lineAscent, Ascent());
    FlushLine();
  }
}

void CUIRichText::FlushLine() {
  float x = m_rect.left + m_style.margin + m_style.indent;
  // Used up by the first line, so that the following ones start at the margin.
  m_style.indent = 0;
  // Moves the pen to the new baseline: the descent here is still the previous line's. With ascent
  // 20 and descent 4 it goes down by 24.
  m_penY += m_lineAscent + m_lineDescent;
  m_lineDescent = 0;
  float extra = 0;
  // The first item decides for the whole line.
  const int32_t align = m_items.empty() ? 0 : m_items.front().align;
  const float room = m_rect.right - m_rect.left - m_style.margin - m_lineWidth;
  if (align == 1) {
    x += room / 2;
  } else if (align == 2) {
    x = m_rect.right - m_lineWidth;
  } else if (align == 3) {
    int32_t gaps = 0;
    float spaceSizes = 0;
    for (const SItem& item : m_items) {
      if (item.kind == kSpace) {
        ++gaps;
        spaceSizes += item.size;
      }
    }
    const int32_t spaces = gaps;
    // A space that ends the line separates no words and gets no share.
    if (!m_items.empty() && m_items.back().kind == kSpace) --gaps;
    if (gaps > 0) {
      // With four inner spaces of size 20 the limit is 10: room 30 adds 7.5 to each, while room 60
      // would add 15 and so adds nothing.
      extra = room / static_cast<float>(gaps);
      // Too much air between the words: the line stays left-aligned.
      if (extra > 0.5f * spaceSizes / static_cast<float>(spaces)) extra = 0;
    }
  }
  for (const SItem& item : m_items) {
    if (item.kind == kSpace) {
      x += extra;
    } else if (item.kind == kText) {
      const SRun& run = m_runs[static_cast<size_t>(item.index)];
      m_font->SetSize(run.size, 0);
      if (!m_measureOnly) {
        m_font->DrawText(*m_glyphs, m_view, m_order, run.word, m_outlineColor, run.color, x, m_penY,
                         m_hasClip ? &m_clip : nullptr);
      }
      // Taken when measuring too, so that both modes put the next line at the same height.
      m_lineDescent = std::max(m_lineDescent, m_font->GetDescentFactor() * run.size);
    }
    // Images keep their room on the line and are not drawn.
    x += item.width;
  }
  m_widest = std::max(m_widest, m_lineWidth);
  m_lineWidth = 0;
  m_lineAscent = 0;
  // Cleared together, since the items hold indexes into the runs and images.
  m_runs.clear();
  m_images.clear();
  m_items.clear();
}

void CUIRichText::Draw(CUIBatchRenderer& target) const { target.AppendBatches(*m_glyphs); }
