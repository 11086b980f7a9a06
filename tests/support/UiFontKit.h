#pragma once
// Bitmap fonts for interface tests: a ".dft" writer with a small font that
// unit tests use in place of the baked ones, and a decoder that turns the
// glyph quads a frame drew back into characters and pen positions, so that a
// test reads "the label drew 'Start' at (x, y)" without looking at pixels.

#include <cstdint>
#include <string>
#include <vector>

#include "support/UiFakeDisplay.h"
#include "ui/UIFont.h"

class CUIBatchRenderer;

struct SUiDftFont {
  uint16_t firstCode = 0;
  uint16_t lastCode = 0;
  float lineFactor = 1.25f;
  float size = 20.0f;
  std::vector<std::string> pages{"fonts\\test_0.tga"};
  std::vector<uint16_t> charMap;  // lastCode - firstCode + 1 entries
  std::vector<SUIGlyph> glyphs;

  // Adds a glyph for a code inside the range.
  void Add(char16_t code, const SUIGlyph& glyph);
};

// The file bytes, field by field.
std::string UiWriteDft(const SUiDftFont& font);

// Codes 'A'..'D' at size 20, line factor 1.25: 'A' advances 12 pixels
// (bearings 1 and 1 around a 10-pixel quad), 'B' 10 and 'C' 16; 'D' has no
// glyph (map entry 0xFFFF). Glyph tops sit 14 pixels above the baseline.
SUiDftFont UiThreeGlyphFont();
// Every letter of `letters` with its own texture cell; each advances
// `advance` pixels at size 20 (with bearings of 1 on both sides).
SUiDftFont UiLetterFont(const std::u16string& letters, float advance = 10.0f);

// One decoded glyph quad, in pixels.
struct SUiDrawnGlyph {
  char16_t code = 0;  // 0xFFFF: the placeholder box of a missing glyph
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;
  float penX = 0;  // the pen that drew it (left minus the scaled left bearing)
  float baseline = 0;
  uint32_t textColor = 0;
  uint32_t outlineColor = 0;
  int32_t order = 0;
};

// Glyph quads of the batches (6 vertices each), in batch order; glyphs are
// recognised by their texture corner in `font` (unclipped quads only for exact pens).
std::vector<SUiDrawnGlyph> UiDecodeGlyphs(const CUIBatchRenderer& batches, const CUIFont& font,
                                          float viewWidth = 1024, float viewHeight = 768);
std::vector<SUiDrawnGlyph> UiDecodeGlyphs(const std::vector<CUiFakeDisplay::SDrawn>& drawn, const CUIFont& font,
                                          float viewWidth = 1024, float viewHeight = 768);
// The codes of decoded glyphs as text.
std::u16string UiGlyphText(const std::vector<SUiDrawnGlyph>& glyphs);
