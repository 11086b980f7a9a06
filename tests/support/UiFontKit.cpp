/*
 * Builds small fonts in memory, writes them out as bytes and turns drawn glyph quads back into
 * characters. The two directions meet in the texture cells: Cell gives each glyph a corner of its
 * own, and UiDecodeGlyphs recognises a quad by comparing its corner with those of the font.
 * Batches of a renderer are first copied into the fake display's record form, so that one decoder
 * serves both overloads.
 */
#include "support/UiFontKit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "ui/UIBatchRenderer.h"

void SUiDftFont::Add(char16_t code, const SUIGlyph& glyph) {
  // The code range must be set before the first call, since it sizes the map: 'A' to 'D' gives 68
  // - 65 + 1 = 4 entries. Growing keeps the entries already there and marks new ones 0xFFFF, no
  // glyph.
  charMap.resize(size_t{lastCode} - firstCode + 1, 0xFFFF);
  // The index is taken before the push, so it is the new glyph's own. Adding a code again points
  // it at the newer glyph.
  charMap[code - firstCode] = static_cast<uint16_t>(glyphs.size());
  glyphs.push_back(glyph);
}

std::string UiWriteDft(const SUiDftFont& font) {
  CBaseMemoryStreamOutput out;
  StreamWrite<uint16_t>(out, static_cast<uint16_t>(font.glyphs.size()));
  StreamWrite<uint16_t>(out, static_cast<uint16_t>(font.pages.size()));
  StreamWrite<uint16_t>(out, font.firstCode);
  StreamWrite<uint16_t>(out, font.lastCode);
  StreamWrite<float>(out, font.lineFactor);
  StreamWrite<float>(out, font.size);
  for (const std::string& page : font.pages) StreamWriteString(out, page);
  // The map is written without a count; only the code range in the header tells its length.
  for (uint16_t entry : font.charMap) StreamWrite<uint16_t>(out, entry);
  for (const SUIGlyph& g : font.glyphs) {
    StreamWriteRun(out, g.uLeft, g.vTop, g.uRight, g.vBottom, g.leftBearing, g.width, g.rightBearing, g.height,
                   g.topOffset, g.page, g.channel);
  }
  return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

namespace {

// Glyph cells of 1/16 of the page each, row by row.
SUIGlyph Cell(int index, float leftBearing, float width, float rightBearing) {
  SUIGlyph g;
  // Index 17 lands in column 1 of row 1, so u and v are both 0.0625. The quad fills half the cell
  // each way, which keeps neighbours apart.
  const float u = static_cast<float>(index % 16) / 16, v = static_cast<float>(index / 16) / 16;
  g.uLeft = u;
  g.vTop = v;
  g.uRight = u + 1.0f / 32;
  g.vBottom = v + 1.0f / 32;
  g.leftBearing = leftBearing;
  g.width = width;
  g.rightBearing = rightBearing;
  g.height = 0.7f;
  // Equal and opposite to the height, so the quad's bottom edge rests on the baseline.
  g.topOffset = -0.7f;
  g.channel = kUIFontAlphaChannel;
  return g;
}

}  // namespace

SUiDftFont UiThreeGlyphFont() {
  SUiDftFont font;
  font.firstCode = 'A';
  font.lastCode = 'D';
  font.Add(u'A', Cell(0, 0.05f, 0.5f, 0.05f));
  font.Add(u'B', Cell(1, 0.0f, 0.4f, 0.1f));
  font.Add(u'C', Cell(2, 0.1f, 0.6f, 0.1f));
  font.charMap.resize(4, 0xFFFF);
  return font;
}

SUiDftFont UiLetterFont(const std::u16string& letters, float advance) {
  SUiDftFont font;
  char16_t lo = 0xFFFF, hi = 0;
  for (char16_t c : letters) {
    lo = std::min(lo, c);
    hi = std::max(hi, c);
  }
  font.firstCode = lo;
  font.lastCode = hi;
  // Metrics are fractions of the font size. With advance 10 at size 20 the unit is 0.05 and the
  // width 0.4, that is 1 + 8 + 1 pixels.
  const float unit = 1.0f / font.size;
  for (size_t i = 0; i < letters.size(); ++i) {
    font.Add(letters[i], Cell(static_cast<int>(i), unit, advance * unit - 2 * unit, unit));
  }
  return font;
}

std::vector<SUiDrawnGlyph> UiDecodeGlyphs(const std::vector<CUiFakeDisplay::SDrawn>& drawn, const CUIFont& font,
                                          float viewWidth, float viewHeight) {
  std::vector<SUiDrawnGlyph> result;
  for (const CUiFakeDisplay::SDrawn& d : drawn) {
    // Draws in another vertex layout are passed over, as their bytes cannot be read as glyph
    // vertices.
    if (d.vertexFormat != kUIGlyphVertexFormat || d.vertexSize != sizeof(SUIGlyphVertex)) continue;
    for (size_t q = 0; q + 6 <= d.vertexCount; q += 6) {
      SUIGlyphVertex lb, rt;
      std::memcpy(&lb, d.bytes.data() + q * sizeof(SUIGlyphVertex), sizeof lb);
      // Vertex 0 of the six is the left bottom corner and vertex 2 the right top one; together
      // they give the whole rectangle.
      std::memcpy(&rt, d.bytes.data() + (q + 2) * sizeof(SUIGlyphVertex), sizeof rt);
      SUiDrawnGlyph g;
      // From clip space to pixels, with y turned to run downwards: x = -0.5 becomes 256 at width
      // 1024, y = 0.5 becomes 192 at height 768.
      g.left = (lb.x + 1) * viewWidth / 2;
      g.bottom = (1 - lb.y) * viewHeight / 2;
      g.right = (rt.x + 1) * viewWidth / 2;
      g.top = (1 - rt.y) * viewHeight / 2;
      g.textColor = lb.textColor;
      g.outlineColor = lb.outlineColor;
      g.order = static_cast<int32_t>(d.order);
      // These values stay when no glyph matches.
      g.code = 0xFFFF;
      g.penX = g.left;
      g.baseline = g.bottom;
      // The glyph whose texture corner (u of the left, v of the top) matches.
      for (uint32_t c = 0; c < 0x10000; ++c) {
        const SUIGlyph* glyph = font.FindGlyph(static_cast<char16_t>(c));
        if (!glyph || std::fabs(glyph->uLeft - lb.u1) > 1e-6f || std::fabs(glyph->vTop - rt.v1) > 1e-6f) continue;
        g.code = static_cast<char16_t>(c);
        // Undoes the glyph's offsets: with left bearing 0.05 and top offset -0.7 at size 20, a
        // quad at left 101, top 86 gives pen 100 and baseline 100.
        g.penX = g.left - font.GetSize() * glyph->leftBearing;
        g.baseline = g.top - font.GetSize() * glyph->topOffset;
        break;
      }
      result.push_back(g);
    }
  }
  return result;
}

std::vector<SUiDrawnGlyph> UiDecodeGlyphs(const CUIBatchRenderer& batches, const CUIFont& font, float viewWidth,
                                          float viewHeight) {
  std::vector<CUiFakeDisplay::SDrawn> drawn;
  for (const auto& [key, batch] : batches.GetBatches()) {
    CUiFakeDisplay::SDrawn d;
    d.order = static_cast<uint32_t>(key.order);
    d.material = batch.material;
    d.vertexFormat = batch.vertexFormat;
    d.vertexSize = batch.vertexSize;
    // A vertex size of zero yields no vertices instead of a division by zero.
    d.vertexCount = batch.vertexSize ? static_cast<uint32_t>(batch.vertices.GetSize() / batch.vertexSize) : 0;
    d.bytes.assign(batch.vertices.GetData(), batch.vertices.GetData() + batch.vertices.GetSize());
    drawn.push_back(std::move(d));
  }
  return UiDecodeGlyphs(drawn, font, viewWidth, viewHeight);
}

std::u16string UiGlyphText(const std::vector<SUiDrawnGlyph>& glyphs) {
  std::u16string text;
  for (const SUiDrawnGlyph& g : glyphs) text += g.code;
  return text;
}
