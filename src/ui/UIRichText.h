#pragma once
// Rich text: a small HTML-like markup ("span", "p", "img", "br", a "style"
// attribute with five properties and four character entities) laid out into
// word-wrapped, aligned lines inside a rectangle. The glyph quads are cached
// in the object's own batches, so the owner lays out only when the text or
// the rectangle changes and copies the batches every frame.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/UIRect.h"

class CDspMaterial;
class CDspView;
class CUIBatchRenderer;
class CUIFont;

// The character cursor the layout and the style parser read markup with.
// Every read returns 1 on success and 0 at the end of the text.
class CUIMarkupReader {
 public:
  explicit CUIMarkupReader(const std::u16string& text) : m_text(text) {}
  int32_t SkipSpace();
  int32_t Advance();
  int32_t IsLetter() const;
  int32_t ReadName(std::u16string& out);
  int32_t ReadWord(std::u16string& out);
  int32_t ReadQuoted(std::u16string& out);
  int32_t ReadInt(int32_t& out);
  // "#", "0x" / "0X" or bare hexadecimal digits, up to 16 of them.
  int32_t ReadHex(uint64_t& out);
  int32_t ReadHex(uint32_t& out);
  bool AtEnd() const { return m_pos >= m_text.size(); }
  char16_t Peek() const { return AtEnd() ? 0 : m_text[m_pos]; }
  size_t GetPosition() const { return m_pos; }

 private:
  std::u16string m_text;
  size_t m_pos = 0;
};

// "&" to "&amp;", then "<" to "&lt;", then ">" to "&gt;", in place.
void EscapeMarkup(std::u16string& text);

struct SUIRichStyle {
  int32_t align = 0;  // 0 left, 1 center, 2 right, 3 block (justified)
  uint32_t color = 0xFFD9D9D9;
  float indent = 0;   // extra start of the next line only
  float margin = 0;   // start of every line
  float size = 0;     // pixels
};

class CUIRichText {
 public:
  static constexpr uint32_t kDefaultColor = 0xFFD9D9D9;

  explicit CUIRichText(CUIFont* font);
  ~CUIRichText();
  CUIRichText(const CUIRichText&) = delete;
  CUIRichText& operator=(const CUIRichText&) = delete;

  void SetOutlineColor(uint32_t color) { m_outlineColor = color; }
  // Lays the markup out into `rect` (pixels); clip is in virtual units.
  // Unless measureOnly the glyph cache is refilled.
  void Layout(const std::u16string& markup, const SUIRect& rect, CDspView* view, const SUIRect* clip, int32_t order,
              bool measureOnly);
  // Appends the cached glyph quads to the target.
  void Draw(CUIBatchRenderer& target) const;

  float GetWidestLine() const { return m_widest; }
  // The text's bottom: pen y + the last line's descent.
  float GetBottom() const { return m_penY + m_lineDescent; }
  CUIFont* GetFont() const { return m_font; }

 private:
  enum EItemKind : int32_t { kSpace = 0, kText = 1, kImage = 2 };
  struct SItem {
    int32_t kind = kSpace;
    float width = 0;
    float size = 0;
    int32_t index = -1;
    int32_t align = 0;
  };
  struct SRun {
    std::u16string word;
    float size = 0;
    uint32_t color = 0;
  };
  struct SImage {
    std::string source;
    std::string name;
    CDspMaterial* material = nullptr;
    SUIRect textureRect;
    SUIRect pixelRect;
    float width = 0;
    float height = 0;
  };
  struct SStackItem {
    int32_t kind = 0;  // 0 span, 1 p
    SUIRichStyle style;
  };

  void AddWord(const std::u16string& word);
  void ParseTag(const std::u16string& tag);
  void ParseStyle(CUIMarkupReader& reader, SUIRichStyle& style);
  void FlushLine();
  float Ascent() const;

  CUIFont* m_font;
  uint32_t m_outlineColor = 0;
  std::unique_ptr<CUIBatchRenderer> m_glyphs;
  SUIRect m_clip;
  bool m_hasClip = false;
  SUIRichStyle m_style;
  SUIRichStyle m_baseStyle;  // the style every layout starts from
  SUIRect m_rect;
  CDspView* m_view = nullptr;
  int32_t m_order = 0;
  bool m_measureOnly = false;
  float m_penY = 0;
  float m_lineWidth = 0;
  float m_lineAscent = 0;
  float m_lineDescent = 0;
  float m_widest = 0;
  std::vector<SStackItem> m_stack;
  std::vector<SRun> m_runs;
  std::vector<SImage> m_images;
  std::vector<SItem> m_items;
};
