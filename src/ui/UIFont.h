#pragma once
// What widget layout needs of a bitmap font: measures in screen pixels. The
// font manager and the glyph drawing build on it.

#include <cstdint>
#include <string>

class CUIFont {
 public:
  virtual ~CUIFont() = default;
  // Width of the first line of the text.
  virtual float GetTextWidth(const std::u16string& text) const = 0;
  // Height of the whole text, every line.
  virtual float GetTextHeight(const std::u16string& text) const = 0;
  // 1 + the number of line breaks (code 10).
  virtual int32_t GetLineCount(const std::u16string& text) const;
  virtual float GetLineHeight() const = 0;
};
