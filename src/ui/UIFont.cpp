/*
 * Loads a bitmap font, measures text with it and turns characters into textured quads. Reading
 * fills the glyph table and character map, then the display, if there is one, supplies a texture
 * and a material for each page. Measuring and drawing share the same lookups: fixed-width codes
 * first, then the character map. Drawing moves a pen along the baseline, clips each quad together
 * with its texture rectangle and passes six vertices to the batch renderer. The material for
 * missing glyphs is shared by the fonts through a user count.
 */
#include "ui/UIFont.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "base/BaseStream.h"
#include "base/FsFile.h"
#include "ui/UIBatchRenderer.h"
#include "ui/UIDisplayServices.h"
#include "ui/UIDrawSurface.h"
#include "ui/UIWidget.h"

namespace {

constexpr uint16_t kNoGlyph = 0xFFFF;
constexpr float kGlyphCacheTime = 5.0f;
constexpr uint32_t kPlaceholderColor = 0xFFFF00FF;
constexpr uint32_t kPlaceholderChannel = 255;

// The magenta material of missing glyphs, shared by every font. It lives
// while any font does: freeing it with the first font that goes would leave
// the others drawing their boxes without a material.
CDspMaterial* g_placeholder = nullptr;
// Counts the fonts that ran CreatePages with a display; the release that brings it to 0 destroys
// the material.
int32_t g_placeholderUsers = 0;

// Advances of the codes that never use a glyph, in units of the size; < 0: not one of them.
float FixedAdvance(char16_t code) {
  // Callers test these codes before the character map, so a glyph the file has for one of them is
  // not used. A tab is 3 * 0.2 = 0.6 of the size, 12 pixels at size 20. The word joiner 0x2060
  // returns 0, which still counts as a fixed advance, hence the negative value for all other
  // codes.
  switch (code) {
    case 9: return 3 * CUIFont::kSpaceFactor;
    case 32:
    case 160: return CUIFont::kSpaceFactor;
    case 0x2000:
    case 0x2002: return 0.5f;
    case 0x2001:
    case 0x2003: return 1.0f;
    case 0x2004: return 1.0f / 3.0f;
    case 0x2005: return 0.25f;
    case 0x2006: return 1.0f / 6.0f;
    case 0x205F: return 2.0f / 9.0f;
    case 0x2060: return 0.0f;
    default: return -1.0f;
  }
}

std::runtime_error Malformed(const std::string& path, const std::string& what) {
  return std::runtime_error("Font file " + path + ": " + what);
}

}  // namespace

CUIFont::CUIFont() = default;

CUIFont::CUIFont(const std::string& path) : m_path(path) {
  CFsFileInput in(path);
  // Read comes before CreatePages: when it throws, the destructor does not run, and at that point
  // no texture, material or placeholder count has been taken.
  Read(in);
  CreatePages();
}

CUIFont::CUIFont(CBaseStreamInput& in, const std::string& path) : m_path(path) {
  Read(in);
  CreatePages();
}

CUIFont::~CUIFont() { ReleasePages(); }

void CUIFont::Read(CBaseStreamInput& in) {
  m_glyphCount = StreamRead<uint16_t>(in);
  const uint16_t pageCount = StreamRead<uint16_t>(in);
  m_firstCode = StreamRead<uint16_t>(in);
  m_lastCode = StreamRead<uint16_t>(in);
  m_lineFactor = StreamRead<float>(in);
  m_fileSize = StreamRead<float>(in);
  if (m_lastCode < m_firstCode) throw Malformed(m_path, "last character code below the first");
  if (!std::isfinite(m_lineFactor) || !std::isfinite(m_fileSize)) throw Malformed(m_path, "size is not finite");
  // Each page name takes at least its 4-byte count.
  StreamCheckRemaining(in, uint64_t{pageCount} * 4);
  m_pageNames.resize(pageCount);
  for (std::string& name : m_pageNames) StreamReadString(in, name);

  // Both ends of the range have an entry: codes 32 to 126 need 126 - 32 + 1 = 95 entries, or 190
  // bytes. Working in size_t lets the full range of 65536 codes fit.
  const size_t mapSize = size_t{m_lastCode} - m_firstCode + 1;
  StreamCheckRemaining(in, mapSize * 2 + size_t{m_glyphCount} * kGlyphRecordBytes);
  m_charMap.resize(mapSize);
  for (uint16_t& entry : m_charMap) {
    entry = StreamRead<uint16_t>(in);
    // An index past the glyph table would read outside it when drawn.
    if (entry != kNoGlyph && entry >= m_glyphCount) throw Malformed(m_path, "character map entry past the glyphs");
  }
  m_glyphs.resize(m_glyphCount);
  for (SUIGlyph& g : m_glyphs) {
    // The order of this array is the order of the floats in the file, so it must not follow a
    // reordering of SUIGlyph. Nine floats, the page and the channel make 36 + 4 + 4 = 44 bytes,
    // the value of kGlyphRecordBytes.
    float* metrics[] = {&g.uLeft, &g.vTop, &g.uRight, &g.vBottom, &g.leftBearing,
                        &g.width, &g.rightBearing, &g.height, &g.topOffset};
    for (float* m : metrics) {
      *m = StreamRead<float>(in);
      if (!std::isfinite(*m)) throw Malformed(m_path, "glyph metric is not finite");
    }
    g.page = StreamRead<int32_t>(in);
    g.channel = StreamRead<uint32_t>(in);
    if (g.page < 0 || g.page >= pageCount) throw Malformed(m_path, "glyph page index out of range");
  }
  m_size = m_fileSize;
  m_lineHeight = m_fileSize * m_lineFactor;
}

void CUIFont::CreatePages() {
  IUIDisplayServices* display = UIGetDisplayServices();
  // Without a display the font still measures text; it just has no page materials, and
  // GetPageMaterial returns null.
  if (!display) return;
  for (const std::string& name : m_pageNames) {
    const UITextureHandle texture = display->LoadTexture(name, kGlyphCacheTime);
    if (texture) {
      display->SetTextureOption(texture, 1);
      display->SetSamplerState(texture, kUISamplerFilter, kUIFilterCode);
      display->SetSamplerState(texture, kUISamplerAddress, kUIAddressCode);
      display->SetSamplerStateFloat(texture, kUISamplerMipBias, -0.25f);
    }
    // A texture that failed to load is stored as well, so that positions in both lists keep
    // matching the page index in the glyphs.
    m_pageTextures.push_back(texture);
    m_pageMaterials.push_back(display->CreateFontMaterial(texture));
  }
  if (!g_placeholder) g_placeholder = display->CreateMonoColorMaterial(1, 0, 1, 0);
  ++g_placeholderUsers;
}

void CUIFont::ReleasePages() {
  IUIDisplayServices* display = UIGetDisplayServices();
  if (!display) return;
  for (CDspMaterial* material : m_pageMaterials) display->DestroyMaterial(material);
  for (UITextureHandle texture : m_pageTextures) {
    if (texture) display->ReleaseTexture(texture);
  }
  m_pageMaterials.clear();
  m_pageTextures.clear();
  if (g_placeholderUsers > 0 && --g_placeholderUsers == 0 && g_placeholder) {
    display->DestroyMaterial(g_placeholder);
    g_placeholder = nullptr;
  }
}

CDspMaterial* CUIFont::GetPlaceholderMaterial() { return g_placeholder; }

void CUIFont::SetSize(float size, float lineHeight) {
  m_size = size;
  m_lineHeight = lineHeight != 0 ? lineHeight : size * m_lineFactor;
}

const SUIGlyph* CUIFont::FindGlyph(char16_t code) const {
  if (code < m_firstCode || code > m_lastCode) return nullptr;
  // The map starts at the first code: with m_firstCode 32, 'A' (65) reads entry 33.
  const uint16_t index = m_charMap[code - m_firstCode];
  return index == kNoGlyph ? nullptr : &m_glyphs[index];
}

float CUIFont::GetCharWidth(char16_t code) const {
  const float fixed = FixedAdvance(code);
  if (fixed >= 0) return fixed * m_size;
  const SUIGlyph* g = FindGlyph(code);
  // The pen advance includes both bearings, not just the visible width: 0.05 + 0.5 + 0.05 at size
  // 20 gives 12 pixels.
  return g ? m_size * (g->leftBearing + g->width + g->rightBearing) : 0.0f;
}

float CUIFont::GetTextWidth(const std::u16string& text) const {
  float width = 0;
  for (char16_t c : text) {
    if (c == u'\n') break;
    width += GetCharWidth(c);
  }
  return width;
}

int32_t CUIFont::GetLineCount(const std::u16string& text) const {
  // An empty text counts as one line, and a trailing line feed adds another.
  return 1 + static_cast<int32_t>(std::count(text.begin(), text.end(), u'\n'));
}

int32_t CUIFont::GetLineCount(const std::string& text) {
  return 1 + static_cast<int32_t>(std::count(text.begin(), text.end(), '\n'));
}

float CUIFont::GetTextHeight(const std::u16string& text) const {
  return static_cast<float>(GetLineCount(text)) * GetLineHeight();
}

float CUIFont::GetTextHeight(const std::string& text) const {
  return static_cast<float>(GetLineCount(text)) * GetLineHeight();
}

void CUIFont::DrawText(CUIBatchRenderer& batches, CDspView* view, int32_t order, const std::u16string& text,
                       uint32_t outlineColor, uint32_t textColor, float x, float y, const SUIRect* clip) {
  float width = 0, height = 0;
  UIGetViewSize(view, width, height);
  const float lineStart = x;
  // DrawGlyph moves x and y by reference; they are this method's own copies, so the caller's pen
  // stays put. lineStart keeps the original x for line feeds.
  for (char16_t c : text) DrawGlyph(batches, order, c, outlineColor, textColor, x, y, lineStart, width, height, clip);
}

void CUIFont::DrawGlyph(CUIBatchRenderer& batches, int32_t order, char16_t code, uint32_t outlineColor,
                        uint32_t textColor, float& x, float& y, float lineStartX, float viewWidth, float viewHeight,
                        const SUIRect* clip) {
  if (code == u'\n') {
    x = lineStartX;
    y += m_lineHeight;
    return;
  }
  const float fixed = FixedAdvance(code);
  if (fixed >= 0) {
    x += fixed * m_size;
    return;
  }
  SUIRect quad;
  SUIRect tex;
  CDspMaterial* material;
  uint32_t channel;
  float advance;
  if (const SUIGlyph* g = FindGlyph(code)) {
    quad.left = x + m_size * g->leftBearing;
    quad.right = quad.left + m_size * g->width;
    // Screen y grows downwards and y is the baseline, so a glyph standing on the line has a
    // negative topOffset. With y 100, size 20 and topOffset -0.75 the top is at 85.
    quad.top = y + m_size * g->topOffset;
    quad.bottom = quad.top + m_size * g->height;
    tex = {g->uLeft, g->vTop, g->uRight, g->vBottom};
    material = GetPageMaterial(static_cast<size_t>(g->page));
    channel = g->channel;
    advance = m_size * (g->leftBearing + g->width + g->rightBearing);
  } else {
    // The box stands on the baseline, one font size high but 10 pixels wide at any size.
    quad = {x, y - m_size, x + kPlaceholderAdvance, y};
    tex = {0, 1, 1, 0};
    material = g_placeholder;
    channel = kPlaceholderChannel;
    outlineColor = kPlaceholderColor;
    textColor = kPlaceholderColor;
    advance = kPlaceholderAdvance;
  }
  // The pen moves whether or not anything is left to draw.
  x += advance;
  if (clip && !ClipQuad(quad, tex, *clip)) return;
  // This also guards the divisions below, by the quad's width and height and by the view's size.
  if (quad.right <= quad.left || quad.bottom <= quad.top || viewWidth <= 0 || viewHeight <= 0) return;

  // du and dv are the texture distance covered by one screen pixel: 0.05 of the texture over 10
  // pixels gives 0.005. Clipping cuts quad and texture in proportion, so it does not change them.
  // Each vertex carries its own texture position and the one a pixel up and to the left.
  const float du = (tex.right - tex.left) / (quad.right - quad.left);
  const float dv = (tex.bottom - tex.top) / (quad.bottom - quad.top);
  auto corner = [&](float px, float py, float u, float v) {
    SUIGlyphVertex vx;
    // Pixels become clip space, -1 to 1, with y turned upwards. In an 800 by 600 view the pixel
    // (200, 150) becomes (-0.5, 0.5).
    vx.x = 2 * px / viewWidth - 1;
    vx.y = 1 - 2 * py / viewHeight;
    vx.channel = channel;
    vx.outlineColor = outlineColor;
    vx.textColor = textColor;
    vx.u0 = u - du;
    vx.v0 = v - dv;
    vx.u1 = u;
    vx.v1 = v;
    return vx;
  };
  const SUIGlyphVertex lb = corner(quad.left, quad.bottom, tex.left, tex.bottom);
  const SUIGlyphVertex lt = corner(quad.left, quad.top, tex.left, tex.top);
  const SUIGlyphVertex rt = corner(quad.right, quad.top, tex.right, tex.top);
  const SUIGlyphVertex rb = corner(quad.right, quad.bottom, tex.right, tex.bottom);
  // Two triangles share the diagonal from lb to rt, and both wind the same way.
  const SUIGlyphVertex vertices[6] = {lb, lt, rt, rb, lb, rt};
  batches.AddVertices(order, material, kUIGlyphVertexFormat, sizeof(SUIGlyphVertex), 6, vertices, 3);
}

int32_t CUIFont::ClipQuad(SUIRect& quad, SUIRect& texture, const SUIRect& clip) {
  if (quad.left >= clip.left && quad.right <= clip.right && quad.top >= clip.top && quad.bottom <= clip.bottom) return 1;
  // The comparisons are strict, so a quad that only touches the clip's edge passes, is cut to zero
  // width or height and is then dropped by DrawGlyph.
  if (quad.right < clip.left || quad.left > clip.right || quad.bottom < clip.top || quad.top > clip.bottom) return 0;
  // Each cut takes its fraction of the span that the earlier cuts left.
  if (quad.left < clip.left) {
    // A quad from 10 to 30 cut at 15 loses f = 0.25, so a texture span of 0.2 to 0.4 starts at
    // 0.25. If the right side is then cut at 25, f is 5 / 15 of the remaining 0.15 and the span
    // ends at 0.35.
    const float f = (clip.left - quad.left) / (quad.right - quad.left);
    texture.left += f * (texture.right - texture.left);
    quad.left = clip.left;
  }
  if (quad.top < clip.top) {
    const float f = (clip.top - quad.top) / (quad.bottom - quad.top);
    texture.top += f * (texture.bottom - texture.top);
    quad.top = clip.top;
  }
  if (quad.right > clip.right) {
    const float f = (quad.right - clip.right) / (quad.right - quad.left);
    texture.right -= f * (texture.right - texture.left);
    quad.right = clip.right;
  }
  if (quad.bottom > clip.bottom) {
    const float f = (quad.bottom - clip.bottom) / (quad.bottom - quad.top);
    texture.bottom -= f * (texture.bottom - texture.top);
    quad.bottom = clip.bottom;
  }
  return 1;
}
