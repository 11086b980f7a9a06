#pragma once
// A bitmap font from a ".dft" file: glyph metrics in units of the font's
// size, a character map over one range of codes and the names of the glyph
// page textures. It measures text in screen pixels and turns text into glyph
// quads (six vertices each) for the font material, with a second colour for
// the outline and clipping against a rectangle.

#include <cstdint>
#include <string>
#include <vector>

class CBaseStreamInput;
class CDspMaterial;
class CDspView;
class CUIBatchRenderer;
struct SUIRect;

struct SUIGlyph {
  float uLeft = 0;
  float vTop = 0;
  float uRight = 0;
  float vBottom = 0;
  float leftBearing = 0;
  float width = 0;
  float rightBearing = 0;
  float height = 0;
  float topOffset = 0;  // from the baseline to the quad's top, positive downwards
  int32_t page = 0;
  uint32_t channel = 0;  // written into every vertex for the font material
};

// The channel word of glyphs whose coverage is in the page's alpha channel
// (the baked fonts): the font material reads coverage from the channel the
// word selects.
inline constexpr uint32_t kUIFontAlphaChannel = 0xFF000000;

// One glyph vertex: position in clip space, channel word, outline colour
// (diffuse), text colour (specular), two texture pairs, 12 bytes not read.
struct SUIGlyphVertex {
  float x = 0;
  float y = 0;
  uint32_t channel = 0;
  uint32_t outlineColor = 0;
  uint32_t textColor = 0;
  float u0 = 0;
  float v0 = 0;
  float u1 = 0;
  float v1 = 0;
  uint8_t spare[12] = {};
};
static_assert(sizeof(SUIGlyphVertex) == 48);
inline constexpr uint32_t kUIGlyphVertexFormat = 0x78014;

class CUIFont {
 public:
  static constexpr size_t kGlyphRecordBytes = 44;
  static constexpr float kSpaceFactor = 0.2f;
  static constexpr float kDescentFactor = 0.23f;
  static constexpr float kPlaceholderAdvance = 10.0f;

  // An empty font (no glyphs, size 0); measuring stand-ins derive from it.
  CUIFont();
  // Reads the file through the file system; throws when it is missing or malformed.
  explicit CUIFont(const std::string& path);
  CUIFont(CBaseStreamInput& in, const std::string& path);
  virtual ~CUIFont();
  CUIFont(const CUIFont&) = delete;
  CUIFont& operator=(const CUIFont&) = delete;

  // The current size; the line height becomes lineHeight, or size times the
  // file's factor when that is 0. Shared fonts change for every user.
  void SetSize(float size, float lineHeight);
  float GetSize() const { return m_size; }
  float GetDescentFactor() const { return kDescentFactor; }
  float GetLineFactor() const { return m_lineFactor; }

  // Pixels of the first line at the current size.
  virtual float GetTextWidth(const std::u16string& text) const;
  // Line count times line height.
  virtual float GetTextHeight(const std::u16string& text) const;
  float GetTextHeight(const std::string& text) const;
  // 1 + the number of line feeds.
  virtual int32_t GetLineCount(const std::u16string& text) const;
  static int32_t GetLineCount(const std::string& text);
  virtual float GetLineHeight() const { return m_lineHeight; }
  // The advance of one code; a code without a glyph measures 0.
  float GetCharWidth(char16_t code) const;
  // The range of codes the file covers.
  uint16_t GetFirstCode() const { return m_firstCode; }
  uint16_t GetLastCode() const { return m_lastCode; }
  // The glyph of a code, or null.
  const SUIGlyph* FindGlyph(char16_t code) const;

  // Emits the quads of every character from the pen (x, y), the baseline of
  // the first line, in pixels; a line feed returns to x. clip may be null.
  void DrawText(CUIBatchRenderer& batches, CDspView* view, int32_t order, const std::u16string& text,
                uint32_t outlineColor, uint32_t textColor, float x, float y, const SUIRect* clip);
  // One character; moves the pen.
  void DrawGlyph(CUIBatchRenderer& batches, int32_t order, char16_t code, uint32_t outlineColor, uint32_t textColor,
                 float& x, float& y, float lineStartX, float viewWidth, float viewHeight, const SUIRect* clip);
  // 0 when the quad is wholly outside the clip; else 1 after cutting the
  // quad and its texture rectangle {uLeft, vTop, uRight, vBottom} alike.
  static int32_t ClipQuad(SUIRect& quad, SUIRect& texture, const SUIRect& clip);

  CDspMaterial* GetPageMaterial(size_t page) const { return page < m_pageMaterials.size() ? m_pageMaterials[page] : nullptr; }
  // The shared material of the magenta box of missing glyphs (null without a display).
  static CDspMaterial* GetPlaceholderMaterial();
  const std::string& GetPath() const { return m_path; }

 private:
  void Read(CBaseStreamInput& in);
  void CreatePages();
  void ReleasePages();

  uint16_t m_glyphCount = 0;
  uint16_t m_firstCode = 0;
  uint16_t m_lastCode = 0;
  float m_fileSize = 0;
  float m_lineFactor = 0;
  std::vector<SUIGlyph> m_glyphs;
  std::vector<uint16_t> m_charMap;
  std::vector<std::string> m_pageNames;
  std::vector<uint32_t> m_pageTextures;
  std::vector<CDspMaterial*> m_pageMaterials;  // owned through the display
  float m_size = 0;
  float m_lineHeight = 0;
  std::string m_path;
};
