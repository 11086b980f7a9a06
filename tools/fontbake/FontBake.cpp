// fontbake: bakes the game's bitmap fonts from a TrueType font.
//
//   fontbake [--font FILE.ttf] OUTPUT_FOLDER
//   fontbake --self-check SCRATCH_FOLDER
//
// Writes, for every resolution group, the fonts "Small", "Medium" (also the
// group's default) and "Large", sized in proportion to the screen height, as
// .dft files with 32-bit TGA glyph pages (white, coverage in alpha), plus
// FontSettings.xml and the fallback system.dft. Hinting is off and glyphs are
// packed in code order, so a rerun gives the same bytes.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/display/DspScreenSizes.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Written into the .dft and the XML as it stands; where the files land on disk is decided by the
// folder on the command line.
constexpr const char* kFontFolder = ".\\base\\ui\\fonts\\";
constexpr int kPageSize = 512;
constexpr int kPadding = 2;  // room for the outline, drawn one pixel off
// The channel word the font material reads coverage from: the alpha channel.
constexpr uint32_t kAlphaChannel = 0xFF000000;
constexpr uint16_t kFirstCode = 0x20;
// Must stay the highest code in kRanges, and kFirstCode the lowest: Bake indexes its code map by
// code - kFirstCode, and a code outside these bounds would write past the map.
constexpr uint16_t kLastCode = 0x20AC;

struct SRange {
  uint32_t first, last;
};
// Ascending and without overlap, so a code gets at most one glyph and the packing order is fixed.
// The codes must fit in 16 bits, since SGlyph::code and the map use that width.
constexpr SRange kRanges[] = {{0x20, 0x17F}, {0x2000, 0x206F}, {0x20AC, 0x20AC}};


struct SFontKind {
  const char* name;
  float pixelsAt768;
};
constexpr SFontKind kKinds[] = {{"Small", 12}, {"Medium", 15}, {"Large", 20}};

// Scales with the height alone and rounds to a whole pixel: Small at 1080 rows is 12 * 1080 / 768
// = 16.875, so 17.
int PixelSize(const SFontKind& kind, const SDspScreenSize& res) {
  return static_cast<int>(std::lround(kind.pixelsAt768 * static_cast<float>(res.height) / 768.0f));
}

// The u and v fields are fractions of the page. The other floats are fractions of the pixel size,
// with left + width + right making up the whole advance.
struct SGlyph {
  uint16_t code;
  float uLeft, vTop, uRight, vBottom, left, width, right, height, top;
  int32_t page;
};

class CWriter {
 public:
  void U16(uint16_t v) { Bytes(&v, 2); }
  void U32(uint32_t v) { Bytes(&v, 4); }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void F32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    U32(bits);
  }
  // Little-endian, one byte at a time.
  void Bytes(const void* p, size_t n) {
    // n may be at most 8, as the bytes pass through one 64-bit value; longer data goes through
    // Raw.
    uint64_t v = 0;
    std::memcpy(&v, p, n);
    for (size_t i = 0; i < n; ++i) data.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
  void Raw(const std::string& s) { data += s; }
  std::string data;
};

bool WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// Uncompressed 32-bit TGA, top row first.
std::string Tga(const std::vector<uint8_t>& alpha, int w, int h) {
  CWriter t;
  // Type 2 is uncompressed true colour. The sizes are little-endian, so 512 is stored as 0x00
  // 0x02, and 0x28 stands for 8 alpha bits and a top-left origin.
  const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                              static_cast<uint8_t>(w & 0xFF), static_cast<uint8_t>(w >> 8),
                              static_cast<uint8_t>(h & 0xFF), static_cast<uint8_t>(h >> 8), 32, 0x28};
  t.Raw(std::string(reinterpret_cast<const char*>(header), 18));
  // Starting from all 0xFF keeps the colour white even where coverage is 0; the loop then replaces
  // the fourth byte of each pixel. alpha must hold no more than w * h entries.
  std::string pixels(static_cast<size_t>(w) * h * 4, '\xFF');
  for (size_t i = 0; i < alpha.size(); ++i) pixels[i * 4 + 3] = static_cast<char>(alpha[i]);
  t.Raw(pixels);
  return t.data;
}

// The advance-free codes the game never draws from a glyph.
bool IsFixedAdvance(uint32_t c) {
  return c == 9 || c == 32 || c == 160 || (c >= 0x2000 && c <= 0x2006) || c == 0x205F || c == 0x2060;
}

// The result for one pixel size: the page images come first in files and the .dft last. The
// advances are kept for SelfCheck alone.
struct SBaked {
  std::string dftName;
  std::vector<std::pair<std::string, std::string>> files;  // name, bytes
  std::map<uint16_t, float> advances;                       // pixels, as baked
};

// Packs glyphs left to right in rows, opening a new row or page when one does not fit, then writes
// the .dft: header, page paths, code map, glyph records. Returns false when the font cannot be
// opened; a single glyph that fails to load is merely left out.
bool Bake(FT_Library lib, const std::string& ttf, int pixels, SBaked& out) {
  FT_Face face = nullptr;
  if (FT_New_Face(lib, ttf.c_str(), 0, &face) != 0) return false;
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
  const std::string base = "dejavusans_" + std::to_string(pixels);
  out.dftName = base + ".dft";
  const float size = static_cast<float>(pixels);

  std::vector<SGlyph> glyphs;
  std::vector<std::vector<uint8_t>> pages(1, std::vector<uint8_t>(kPageSize * kPageSize, 0));
  int penX = kPadding, penY = kPadding, rowHeight = 0;
  for (const SRange& r : kRanges) {
    for (uint32_t c = r.first; c <= r.last; ++c) {
      // Index 0 is the font's missing glyph. Skipped codes keep 0xFFFF in the code map below.
      if (IsFixedAdvance(c) || FT_Get_Char_Index(face, c) == 0) continue;
      if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0) continue;
      const FT_GlyphSlot slot = face->glyph;
      const int w = static_cast<int>(slot->bitmap.width), h = static_cast<int>(slot->bitmap.rows);
      // With w = 10, a pen at 500 still fits (500 + 10 + 2 = 512), while 501 starts a new row,
      // placed below the tallest glyph of the finished one.
      if (penX + w + kPadding > kPageSize) {
        penX = kPadding;
        penY += rowHeight + kPadding;
        rowHeight = 0;
      }
      // Tested after the row break, because that moves penY down. It also catches a tall glyph in
      // the middle of the last row.
      if (penY + h + kPadding > kPageSize) {
        pages.emplace_back(kPageSize * kPageSize, 0);
        penX = penY = kPadding;
        rowHeight = 0;
      }
      // Taken only now, since emplace_back above may move the pages and leave an earlier reference
      // dangling.
      std::vector<uint8_t>& page = pages.back();
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          // Source rows are pitch bytes apart, which need not equal the glyph's width.
          page[static_cast<size_t>(penY + y) * kPageSize + penX + x] = slot->bitmap.buffer[y * slot->bitmap.pitch + x];
        }
      }
      // FreeType gives the advance in 1/64 pixel: 608 is 9.5 pixels.
      const float advance = static_cast<float>(slot->advance.x) / 64.0f;
      SGlyph g;
      g.code = static_cast<uint16_t>(c);
      g.uLeft = static_cast<float>(penX) / kPageSize;
      g.vTop = static_cast<float>(penY) / kPageSize;
      g.uRight = static_cast<float>(penX + w) / kPageSize;
      g.vBottom = static_cast<float>(penY + h) / kPageSize;
      g.left = static_cast<float>(slot->bitmap_left) / size;
      g.width = static_cast<float>(w) / size;
      // The space left after the bitmap: advance 9.5, left 1 and width 8 leave 0.5 pixel. It is
      // negative when the glyph reaches beyond its advance.
      g.right = (advance - static_cast<float>(slot->bitmap_left) - static_cast<float>(w)) / size;
      g.height = static_cast<float>(h) / size;
      // bitmap_top counts upwards from the baseline, so the sign is turned to make y grow
      // downwards: 12 rows above the baseline at size 15 give -0.8.
      g.top = -static_cast<float>(slot->bitmap_top) / size;
      g.page = static_cast<int32_t>(pages.size() - 1);
      glyphs.push_back(g);
      // Put together from the stored fractions rather than copied from FreeType, so SelfCheck
      // tests what the file really holds.
      out.advances[g.code] = size * (g.left + g.width + g.right);
      penX += w + kPadding;
      rowHeight = std::max(rowHeight, h);
    }
  }
  // Line height as a multiple of the font size. Both values belong to the face, so they must be
  // read before it is released.
  const float lineFactor = static_cast<float>(face->height) / static_cast<float>(face->units_per_EM);
  FT_Done_Face(face);

  CWriter d;
  d.U16(static_cast<uint16_t>(glyphs.size()));
  d.U16(static_cast<uint16_t>(pages.size()));
  d.U16(kFirstCode);
  d.U16(kLastCode);
  d.F32(lineFactor);
  d.F32(size);
  for (size_t p = 0; p < pages.size(); ++p) {
    const std::string name = base + "_" + std::to_string(p) + ".tga";
    const std::string path = std::string(kFontFolder) + name;
    // The path is stored as its length and then its characters, with no terminator.
    d.U32(static_cast<uint32_t>(path.size()));
    d.Raw(path);
    out.files.emplace_back(name, Tga(pages[p], kPageSize, kPageSize));
  }
  // One entry for each code from kFirstCode to kLastCode, 8333 in all; 0xFFFF means the code has
  // no glyph. The others hold an index into the glyph records that follow, so those must be
  // written in the same order.
  std::vector<uint16_t> map(kLastCode - kFirstCode + 1, 0xFFFF);
  for (size_t i = 0; i < glyphs.size(); ++i) map[glyphs[i].code - kFirstCode] = static_cast<uint16_t>(i);
  for (uint16_t m : map) d.U16(m);
  for (const SGlyph& g : glyphs) {
    // Written field by field, so struct padding and member order cannot leak into the format.
    for (float f : {g.uLeft, g.vTop, g.uRight, g.vBottom, g.left, g.width, g.right, g.height, g.top}) d.F32(f);
    d.I32(g.page);
    d.U32(kAlphaChannel);
  }
  out.files.emplace_back(out.dftName, d.data);
  return true;
}

// baked must hold every size that PixelSize gives for the listed screens, or at() throws. BakeAll
// collects its sizes from the same two lists, which keeps them in step.
std::string Settings(const std::map<int, SBaked>& baked, int defaultPixels) {
  std::ostringstream x;
  x << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  x << "<Fonts Default=\"" << kFontFolder << baked.at(defaultPixels).dftName << "\">\n";
  // Every screen size the display devices offer: a size without its group
  // would draw every text in the one global default font, sized for 768 rows.
  for (const SDspScreenSize& res : kDspCommonScreenSizes) {
    x << "  <Resolution width=\"" << res.width << "\" height=\"" << res.height << "\">\n";
    for (const SFontKind& kind : kKinds) {
      const std::string file = std::string(kFontFolder) + baked.at(PixelSize(kind, res)).dftName;
      x << "    <Font name=\"" << kind.name << "\" filename=\"" << file << "\"/>\n";
      if (std::string(kind.name) == "Medium") x << "    <FontDefault filename=\"" << file << "\"/>\n";
    }
    x << "  </Resolution>\n";
  }
  x << "</Fonts>\n";
  return x.str();
}

// Every file of the bake, by name.
bool BakeAll(const std::string& ttf, std::map<std::string, std::string>& files, std::map<int, SBaked>& baked) {
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) return false;
  // A set, because screens and kinds can share a size: Small at 960 rows is 15 pixels, the same as
  // Medium at 768, and is baked once.
  std::set<int> sizes;
  for (const SDspScreenSize& res : kDspCommonScreenSizes) {
    for (const SFontKind& kind : kKinds) sizes.insert(PixelSize(kind, res));
  }
  bool ok = true;
  for (int px : sizes) {
    // After one failure the remaining sizes are not baked, but the loop runs out so that the
    // library is released before returning.
    ok = ok && Bake(lib, ttf, px, baked[px]);
    for (const auto& [name, bytes] : baked[px].files) files[name] = bytes;
  }
  FT_Done_FreeType(lib);
  if (!ok) return false;
  const int defaultPixels = PixelSize(kKinds[1], {1024, 768});
  files["FontSettings.xml"] = Settings(baked, defaultPixels);
  // The same bytes under a second name. Its page paths still name the default font's pages, so it
  // needs none of its own.
  files["system.dft"] = files[baked[defaultPixels].dftName];
  return true;
}

bool WriteAll(const fs::path& folder, const std::map<std::string, std::string>& files) {
  std::error_code ec;
  // An error here is not reported by itself; it shows when the first file cannot be written. Files
  // written before a failure stay in the folder.
  fs::create_directories(folder, ec);
  for (const auto& [name, bytes] : files) {
    if (!WriteFile(folder / name, bytes)) return false;
  }
  return true;
}

// Two bakes give the same bytes, and every baked advance is FreeType's
// unhinted advance to within 1/64 pixel.
int SelfCheck(const fs::path& scratch, const std::string& ttf) {
  if (!fs::exists(ttf)) {
    std::fprintf(stderr, "fontbake: %s is not installed\n", ttf.c_str());
    // A missing font has its own exit code, apart from 1 for a failed check.
    return 77;
  }
  std::map<std::string, std::string> first, second;
  std::map<int, SBaked> baked, again;
  if (!BakeAll(ttf, first, baked) || !BakeAll(ttf, second, again)) return 1;
  if (first != second) {
    std::fprintf(stderr, "fontbake: two bakes differ\n");
    return 1;
  }
  if (!WriteAll(scratch, first)) return 1;
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, ttf.c_str(), 0, &face) != 0) return 1;
  int bad = 0;
  size_t checked = 0;
  for (const auto& [px, font] : baked) {
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px));
    for (const auto& [code, advance] : font.advances) {
      // No rendering is needed here, but hinting must be off as in Bake, or the advances would be
      // rounded differently.
      if (FT_Load_Char(face, code, FT_LOAD_NO_HINTING) != 0) continue;
      const float expected = static_cast<float>(face->glyph->advance.x) / 64.0f;
      ++checked;
      // The stored fractions went through float divisions and a multiplication, so an exact match
      // cannot be expected.
      if (std::fabs(expected - advance) > 1.0f / 64) {
        // Only the first ten differences are printed, while bad goes on counting them all.
        if (bad++ < 10) std::fprintf(stderr, "fontbake: size %d code %04X advance %f, FreeType %f\n", px, code, advance, expected);
      }
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  std::printf("fontbake: %zu files, %zu advances checked, %d off\n", first.size(), checked, bad);
  // A run that compared no advance at all counts as failed.
  return bad == 0 && checked > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string ttf = kDefaultFont;
  std::vector<std::string> args(argv + 1, argv + argc);
  bool selfCheck = false;
  std::string folder;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--font" && i + 1 < args.size()) ttf = args[++i];
    else if (args[i] == "--self-check") selfCheck = true;
    else folder = args[i];
  }
  if (folder.empty()) {
    std::fprintf(stderr, "usage: fontbake [--font FILE.ttf] OUTPUT_FOLDER | --self-check SCRATCH_FOLDER\n");
    return 2;
  }
  if (selfCheck) return SelfCheck(folder, ttf);
  std::map<std::string, std::string> files;
  std::map<int, SBaked> baked;
  if (!BakeAll(ttf, files, baked) || !WriteAll(folder, files)) {
    std::fprintf(stderr, "fontbake: cannot bake %s into %s\n", ttf.c_str(), folder.c_str());
    return 1;
  }
  std::printf("fontbake: %zu files in %s\n", files.size(), folder.c_str());
  return 0;
}
