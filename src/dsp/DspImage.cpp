/*
 * Decodes and encodes image files through a list of codecs and reworks the decoded surfaces.
 * CDspImageCodecs asks its codecs in order: the first to recognise the bytes does the load, and
 * its verdict is final; for a save, the first to succeed wins. A decoded image holds one byte
 * vector per face and level, all levels of a face together; `format` describes those bytes,
 * `fileFormat` what the file stored. The BMP and TGA savers read pixels through DspReadPixel, so
 * they take source formats beyond their own. Building or dropping mip levels replaces the surface
 * list and must keep `levels` in step with it.
 */
#include "dsp/DspImage.h"

#include <algorithm>
#include <cstring>

#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "dsp/DspDdsInfo.h"
#include "platform/display/DspPixelFormat.h"

namespace {

// Puts the value together from single bytes, so it needs no alignment and reads little-endian on
// any host: 0x34, 0x12 gives 0x1234.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
// Low half first, matching U32: 0x11223344 is stored as 44 33 22 11.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// Takes 64 bits so that a widened extent can be tested before it is narrowed.
bool EdgeOk(uint64_t e) { return e >= 1 && e <= kDspImageMaxExtent; }

// 24-bit rows become X8R8G8B8 (the device has no 24-bit textures).
std::vector<uint8_t> Expand24(const uint8_t* src, uint64_t pixels) {
  // src must hold 3 * pixels bytes; the DDS loader checks that the level fits the file before it
  // calls this.
  std::vector<uint8_t> out(pixels * 4);
  for (uint64_t i = 0; i < pixels; ++i) {
    out[i * 4 + 0] = src[i * 3 + 0];
    out[i * 4 + 1] = src[i * 3 + 1];
    out[i * 4 + 2] = src[i * 3 + 2];
    out[i * 4 + 3] = 0xFF;
  }
  return out;
}

// --- DDS -------------------------------------------------------------------

class CDdsCodec final : public IDspImageCodec {
 public:
  const char* GetName() const override { return "DDS"; }
  bool Recognises(const uint8_t* data, size_t size) const override {
    return size >= 4 && U32(data) == SDspDdsInfo::kMagic;
  }
  bool Load(const uint8_t* data, size_t size, SDspImageData& out, std::string& error) const override {
    // The stream takes a 32-bit size, and the cast below would wrap for a larger file.
    if (size > UINT32_MAX) {
      error = "DDS: file too large";
      return false;
    }
    CBaseMemoryStreamInput stream(data, static_cast<uint32_t>(size), false);
    SDspDdsInfo info;
    info.Read(stream);
    if (!info.valid) {
      error = "DDS: no header";
      return false;
    }
    if (info.format == 0) {
      error = "DDS: unsupported pixel format";
      return false;
    }
    // Kind 0 is treated as a plain 2D image. Only kind 3 keeps the header's depth, so a stray
    // depth word cannot enlarge another kind; kind 4 has to be square.
    const uint32_t kind = info.kind == 0 ? 2 : info.kind;
    const uint32_t depth = kind == 3 ? std::max(info.depth, 1u) : 1;
    if (!EdgeOk(info.width) || !EdgeOk(info.height) || !EdgeOk(depth) || (kind == 4 && info.width != info.height)) {
      error = "DDS: bad size";
      return false;
    }
    const EDspD3DFormat fileFormat = DspPixelFormatToD3D(info.format);
    // A mip count of 0 counts as one level, and a count beyond the full chain or kMaxLevels is
    // cut, which bounds the surface list whatever the header claims.
    const uint32_t levels = std::min<uint32_t>({std::max<uint16_t>(info.mipCount, 1), SDspDdsInfo::kMaxLevels,
                                                DspFullMipCount(info.width, info.height, depth)});
    // Failures above leave `out` untouched; a truncated surface below leaves it partly filled, so
    // callers must go by the result.
    out = SDspImageData{};
    out.kind = kind;
    out.fileFormat = info.format;
    // From here fileFormat gives the sizes in the file, and out.format describes the surfaces in
    // memory. They differ for 24-bit files only.
    out.format = fileFormat == D3DFMT_R8G8B8 ? D3DFMT_X8R8G8B8 : fileFormat;
    out.width = info.width;
    out.height = info.height;
    out.depth = depth;
    out.levels = levels;
    out.surfaces.resize(static_cast<size_t>(out.FaceCount()) * levels);
    // Sizes come from the extent and format, never from the header's words.
    uint64_t position = SDspDdsInfo::kHeaderBytes;
    for (uint32_t face = 0; face < out.FaceCount(); ++face) {
      for (uint32_t level = 0; level < levels; ++level) {
        const uint32_t w = DspMipExtent(info.width, level), h = DspMipExtent(info.height, level);
        const uint32_t d = DspMipExtent(depth, level);
        const uint64_t bytes = DspFormatLevelSize(fileFormat, w, h, d);
        // Comparing with the remainder avoids overflow in position + bytes and keeps position
        // within the file for the next level. A size of 0 is refused as well.
        if (bytes == 0 || bytes > size - position) {
          error = "DDS: truncated";
          return false;
        }
        const uint8_t* src = data + position;
        // Expansion makes the surface larger than its source: a 4 x 4 level of 48 bytes becomes
        // 64, so position advances by the file's size and not by the surface's.
        out.Surface(face, level) = fileFormat == D3DFMT_R8G8B8 ? Expand24(src, static_cast<uint64_t>(w) * h * d)
                                                               : std::vector<uint8_t>(src, src + bytes);
        position += bytes;
      }
    }
    return true;
  }
  bool Save(const SDspImageData& image, uint32_t fileFormat, std::vector<uint8_t>& out) const override {
    // This codec answers to file format 5, as BMP does to 0 and TGA to 2. Refusing lets
    // CDspImageCodecs::Save go on to the next codec.
    if (fileFormat != 5) return false;
    SDspDdsPixelFormat pf;
    pf.size = 32;
    // The values follow the order of the header words written below: size, flags, four-character
    // code, bit count, then the red, green, blue and alpha masks. The masks tell a reader where
    // each channel lies, so they must agree with the byte layout of image.format.
    switch (image.format) {
      case D3DFMT_A8R8G8B8: pf = {32, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000}; break;
      case D3DFMT_X8R8G8B8: pf = {32, 0x40, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0}; break;
      case D3DFMT_R5G6B5: pf = {32, 0x40, 0, 16, 0xF800, 0x7E0, 0x1F, 0}; break;
      case D3DFMT_A1R5G5B5: pf = {32, 0x41, 0, 16, 0x7C00, 0x3E0, 0x1F, 0x8000}; break;
      case D3DFMT_A4R4G4B4: pf = {32, 0x41, 0, 16, 0xF00, 0xF0, 0xF, 0xF000}; break;
      case D3DFMT_L8: pf = {32, 0x20000, 0, 8, 0xFF, 0, 0, 0}; break;
      case D3DFMT_A8: pf = {32, 0x2, 0, 8, 0, 0, 0, 0xFF}; break;
      case D3DFMT_A8L8: pf = {32, 0x20001, 0, 16, 0xFF, 0, 0, 0xFF00}; break;
      case D3DFMT_DXT1: case D3DFMT_DXT2: case D3DFMT_DXT3: case D3DFMT_DXT4: case D3DFMT_DXT5:
        // The D3DFMT_DXT values are themselves four-character codes, so the enum value can go into
        // the header as it is. Block formats have no bit count or masks.
        pf = {32, 0x4, static_cast<uint32_t>(image.format), 0, 0, 0, 0, 0};
        break;
      default: return false;
    }
    const bool compressed = DspFormatIsCompressed(image.format);
    // Cleared only once the format is accepted, so a refusal leaves `out` as it was.
    out.clear();
    Put32(out, SDspDdsInfo::kMagic);
    Put32(out, 124);
    // The flag has to match the word written after the width: 0x80000 announces the size of the
    // whole level, for compressed formats, and 0x8 the bytes of one row.
    Put32(out, 0x1007 | (compressed ? 0x80000 : 0x8));
    Put32(out, image.height);
    Put32(out, image.width);
    Put32(out, compressed ? static_cast<uint32_t>(DspFormatLevelSize(image.format, image.width, image.height))
                          : DspFormatPitch(image.format, image.width));
    Put32(out, 0);
    // One level is announced because only level 0 of face 0 follows the header.
    Put32(out, 1);
    for (int i = 0; i < 11; ++i) Put32(out, 0);
    for (uint32_t v : {pf.size, pf.flags, pf.fourCC, pf.bitCount, pf.redMask, pf.greenMask, pf.blueMask,
                       pf.alphaMask}) {
      Put32(out, v);
    }
    // Completes the 124 bytes announced above: 28 up to the level count, 44 of zeros, 32 of pixel
    // format and these 20. With the magic in front, the pixels start at byte 128.
    for (uint32_t v : {0x1000u, 0u, 0u, 0u, 0u}) Put32(out, v);
    const std::vector<uint8_t>& level0 = image.Surface(0, 0);
    out.insert(out.end(), level0.begin(), level0.end());
    return true;
  }
};

// --- BMP -------------------------------------------------------------------

class CBmpCodec final : public IDspImageCodec {
 public:
  const char* GetName() const override { return "BMP"; }
  bool Recognises(const uint8_t* data, size_t size) const override {
    return size >= 2 && data[0] == 'B' && data[1] == 'M';
  }
  bool Load(const uint8_t* data, size_t size, SDspImageData& out, std::string& error) const override {
    // The file header of 14 bytes and the info header of 40 hold every field read below, so this
    // one test covers them all.
    if (size < 54) {
      error = "BMP: truncated header";
      return false;
    }
    const uint32_t offset = U32(data + 10);
    const uint32_t infoSize = U32(data + 14);
    const auto width = static_cast<int32_t>(U32(data + 18));
    const auto height = static_cast<int32_t>(U32(data + 22));
    const uint16_t bits = U16(data + 28);
    const uint32_t compression = U32(data + 30);
    if (infoSize < 40 || (bits != 24 && bits != 32) || compression != 0) {
      error = "BMP: only uncompressed 24 and 32 bits";
      return false;
    }
    const bool topDown = height < 0;
    // Negative heights mark files stored top row first. Widening before the negation matters for
    // the lowest 32-bit value, whose positive counterpart does not fit an int32_t.
    const uint64_t h = topDown ? -static_cast<int64_t>(height) : height;
    if (width <= 0 || !EdgeOk(static_cast<uint64_t>(width)) || !EdgeOk(h)) {
      error = "BMP: bad size";
      return false;
    }
    const uint64_t w = static_cast<uint64_t>(width);
    // File rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes and occupy
    // 16.
    const uint64_t rowBytes = (w * bits / 8 + 3) & ~3ull;
    // The offset is tested first, so that size - offset cannot wrap.
    if (offset > size || rowBytes * h > size - offset) {
      error = "BMP: truncated pixels";
      return false;
    }
    out = SDspImageData{};
    out.kind = 2;
    out.format = D3DFMT_X8R8G8B8;
    out.fileFormat = bits == 24 ? kDspPfR8G8B8 : kDspPfX8R8G8B8;
    out.width = static_cast<uint32_t>(w);
    out.height = static_cast<uint32_t>(h);
    // Allocate works from the fields set above, so they have to be complete by now.
    out.Allocate();
    std::vector<uint8_t>& pixels = out.Surface(0, 0);
    for (uint64_t y = 0; y < h; ++y) {
      // Surfaces are stored top row first. In a bottom-up file of 3 rows, y = 0 therefore reads
      // file row 2.
      const uint8_t* row = data + offset + rowBytes * (topDown ? y : h - 1 - y);
      uint8_t* dst = pixels.data() + y * w * 4;
      for (uint64_t x = 0; x < w; ++x) {
        // Steps 3 or 4 bytes by depth. The fourth byte of a 32-bit pixel is ignored, and the
        // output is opaque for both depths.
        const uint8_t* p = row + x * (bits / 8);
        dst[x * 4 + 0] = p[0];
        dst[x * 4 + 1] = p[1];
        dst[x * 4 + 2] = p[2];
        dst[x * 4 + 3] = 0xFF;
      }
    }
    return true;
  }
  bool Save(const SDspImageData& image, uint32_t fileFormat, std::vector<uint8_t>& out) const override {
    if (fileFormat != 0 || image.kind != 2) return false;
    const uint32_t w = image.width, h = image.height;
    const uint32_t rowBytes = (w * 3 + 3) & ~3u;
    const std::vector<uint8_t>& pixels = image.Surface(0, 0);
    const uint32_t pitch = DspFormatPitch(image.format, w);
    out.clear();
    out.push_back('B');
    out.push_back('M');
    Put32(out, 54 + rowBytes * h);
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, w);
    Put32(out, h);
    Put16(out, 1);
    Put16(out, 24);
    // These zeros fill the info header up to its 40 bytes; the first of them is the compression
    // word, which Load requires to be 0.
    for (int i = 0; i < 6; ++i) Put32(out, 0);
    for (uint32_t y = 0; y < h; ++y) {
      // The height is written as a positive number, which means bottom row first, so the rows go
      // out in reverse.
      const uint8_t* row = pixels.data() + static_cast<size_t>(h - 1 - y) * pitch;
      const size_t start = out.size();
      for (uint32_t x = 0; x < w; ++x) {
        uint32_t argb = 0;
        // A format DspReadPixel does not know fails here, after the header has been written, so
        // `out` is of no use when the answer is false.
        if (!DspReadPixel(image.format, row + x * (DspFormatBitsPerPixel(image.format) / 8), argb)) return false;
        out.push_back(static_cast<uint8_t>(argb));
        out.push_back(static_cast<uint8_t>(argb >> 8));
        out.push_back(static_cast<uint8_t>(argb >> 16));
      }
      // Pads the row with zeros: 6 pixels give 18 bytes and get 2 more, for a rowBytes of 20.
      out.resize(start + rowBytes, 0);
    }
    return true;
  }
};

// --- TGA -------------------------------------------------------------------

class CTgaCodec final : public IDspImageCodec {
 public:
  const char* GetName() const override { return "TGA"; }
  // TGA has no signature: a plausible header is enough, and TGA is asked last.
  bool Recognises(const uint8_t* data, size_t size) const override {
    // The header is 18 bytes long; Load relies on this test for its reads of the header fields.
    if (size < 18) return false;
    const uint8_t type = data[2];
    const uint8_t bits = data[16];
    // Byte 1 must be 0, so the pixels are not palette indices. Types 2 and 3 are raw colour and
    // grey, 10 and 11 their run-length forms.
    return data[1] == 0 && (type == 2 || type == 3 || type == 10 || type == 11) &&
           (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  }
  bool Load(const uint8_t* data, size_t size, SDspImageData& out, std::string& error) const override {
    // Repeated here because a codec can be called directly, without having been asked first.
    if (!Recognises(data, size)) {
      error = "TGA: unsupported header";
      return false;
    }
    const uint8_t type = data[2];
    const uint32_t mapLength = U16(data + 5), mapBits = data[7];
    const uint32_t w = U16(data + 12), h = U16(data + 14);
    const uint32_t bits = data[16];
    const bool topDown = (data[17] & 0x20) != 0;
    const bool rightToLeft = (data[17] & 0x10) != 0;
    // The descriptor's alpha bits: with none, bit 15 or the fourth byte is
    // not alpha and the image is opaque.
    const bool alpha = (data[17] & 0x0F) != 0 && (bits == 16 || bits == 32);
    const bool grey = type == 3 || type == 11;
    // Grey types must have 8 bits and colour types must not, so below this point bits == 8 means
    // grey.
    if (!EdgeOk(w) || !EdgeOk(h) || (grey != (bits == 8))) {
      error = "TGA: bad size or depth";
      return false;
    }
    // Skips the id field, whose length is byte 0, and a colour map that may be present though
    // unused. Map entries are rounded up to whole bytes: 15 bits take 2.
    size_t position = 18 + static_cast<size_t>(data[0]) + mapLength * ((mapBits + 7) / 8);
    if (position > size) {
      error = "TGA: truncated";
      return false;
    }
    const uint32_t bytes = bits / 8;
    const uint64_t count = static_cast<uint64_t>(w) * h;
    // A run packet of 1 + bytes file bytes gives at most 128 pixels: a header
    // that claims more than the file can hold is refused before allocating.
    const bool rle = type == 10 || type == 11;
    const uint64_t left = size - position;
    // With 400 bytes left at 24 bits, 400 / 4 * 128 + 128 allows 12928 pixels; the added 128 makes
    // up for the remainder the division drops.
    if (rle ? count > left / (1 + bytes) * 128 + 128 : count * bytes > left) {
      error = "TGA: truncated";
      return false;
    }
    std::vector<uint8_t> raw(count * bytes);
    if (rle) {
      uint64_t done = 0;
      // Counts pixels over the whole image and not by row, so a packet may run across the end of a
      // row.
      while (done < count) {
        if (position >= size) {
          error = "TGA: truncated";
          return false;
        }
        const uint8_t packet = data[position++];
        // The low seven bits hold the length less one: 0x82 repeats one pixel 3 times, 0x02 is
        // followed by 3 separate pixels. Cutting the run to what remains keeps the last packet
        // from writing past `raw`.
        const uint64_t run = std::min<uint64_t>((packet & 0x7F) + 1, count - done);
        const bool repeat = (packet & 0x80) != 0;
        const uint64_t need = repeat ? bytes : run * bytes;
        // Checked before the copy, so that a packet cut off by the end of the file is never read
        // beyond it.
        if (need > size - position) {
          error = "TGA: truncated";
          return false;
        }
        for (uint64_t i = 0; i < run; ++i) {
          std::memcpy(&raw[(done + i) * bytes], data + position + (repeat ? 0 : i * bytes), bytes);
        }
        position += need;
        done += run;
      }
    } else {
      std::memcpy(raw.data(), data + position, raw.size());
    }
    out = SDspImageData{};
    out.kind = 2;
    out.width = w;
    out.height = h;
    out.format = bits == 8 ? D3DFMT_L8 : alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    out.fileFormat = bits == 8    ? kDspPfL8
                     : bits == 24 ? kDspPfR8G8B8
                     : bits == 16 ? (alpha ? kDspPfA1R5G5B5 : kDspPfX1R5G5B5)
                                  : (alpha ? kDspPfA8R8G8B8 : kDspPfX8R8G8B8);
    // ORed into each colour pixel below: without declared alpha bits it forces full alpha, with
    // them it changes nothing.
    const uint32_t opaque = alpha ? 0u : 0xFF000000u;
    out.Allocate();
    std::vector<uint8_t>& pixels = out.Surface(0, 0);
    const uint32_t outBytes = bits == 8 ? 1 : 4;
    for (uint32_t y = 0; y < h; ++y) {
      // `raw` is still in the file's order. Rows are reversed here unless the file is top-down,
      // and columns below if it runs right to left, so the surface starts at the top left.
      const uint8_t* row = raw.data() + static_cast<size_t>(topDown ? y : h - 1 - y) * w * bytes;
      uint8_t* dst = pixels.data() + static_cast<size_t>(y) * w * outBytes;
      for (uint32_t x = 0; x < w; ++x) {
        const uint8_t* p = row + static_cast<size_t>(rightToLeft ? w - 1 - x : x) * bytes;
        uint32_t argb = 0;
        switch (bits) {
          // The continue belongs to the x loop: it skips the four-byte write after the switch, for
          // which an 8-bit surface has no room.
          case 8: dst[x] = p[0]; continue;
          // Bit 15 is read as alpha even when the file declares none; `opaque` then overrides it.
          case 16: DspReadPixel(D3DFMT_A1R5G5B5, p, argb); break;
          case 24: argb = 0xFF000000u | (p[2] << 16) | (p[1] << 8) | p[0]; break;
          default: argb = U32(p); break;
        }
        DspWritePixel(D3DFMT_A8R8G8B8, dst + x * 4, argb | opaque);
      }
    }
    return true;
  }
  bool Save(const SDspImageData& image, uint32_t fileFormat, std::vector<uint8_t>& out) const override {
    if (fileFormat != 2 || image.kind != 2) return false;
    const uint32_t w = image.width, h = image.height;
    // The zeros stand for no id field and no colour map, so the pixels follow directly after these
    // 18 bytes.
    out.assign(18, 0);
    out[2] = 2;
    out[12] = static_cast<uint8_t>(w);
    out[13] = static_cast<uint8_t>(w >> 8);
    out[14] = static_cast<uint8_t>(h);
    out[15] = static_cast<uint8_t>(h >> 8);
    out[16] = 32;
    out[17] = 0x28;  // eight alpha bits, top-left origin
    const std::vector<uint8_t>& pixels = image.Surface(0, 0);
    const uint32_t pitch = DspFormatPitch(image.format, w);
    const uint32_t bytes = DspFormatBitsPerPixel(image.format) / 8;
    // No row is flipped, because the descriptor above declares a top-left origin.
    for (uint32_t y = 0; y < h; ++y) {
      for (uint32_t x = 0; x < w; ++x) {
        uint32_t argb = 0;
        if (!DspReadPixel(image.format, pixels.data() + static_cast<size_t>(y) * pitch + x * bytes, argb)) {
          return false;
        }
        // Stored low byte first, as B, G, R, A, which is the order Load reads back with U32 for
        // 32-bit pixels.
        Put32(out, argb);
      }
    }
    return true;
  }
};

}  // namespace

// Kind, format, extents and levels must be set beforehand, since they decide the number and size
// of the surfaces. Earlier contents are discarded and the new bytes are zero.
void SDspImageData::Allocate() {
  surfaces.assign(static_cast<size_t>(FaceCount()) * levels, {});
  for (uint32_t face = 0; face < FaceCount(); ++face) {
    for (uint32_t level = 0; level < levels; ++level) {
      Surface(face, level).assign(DspFormatLevelSize(format, DspMipExtent(width, level), DspMipExtent(height, level),
                                                     DspMipExtent(depth, level)),
                                  0);
    }
  }
}

std::unique_ptr<IDspImageCodec> DspCreateDdsCodec() { return std::make_unique<CDdsCodec>(); }
std::unique_ptr<IDspImageCodec> DspCreateBmpCodec() { return std::make_unique<CBmpCodec>(); }
std::unique_ptr<IDspImageCodec> DspCreateTgaCodec() { return std::make_unique<CTgaCodec>(); }

// This is the order of asking. TGA stays last because it goes by plausibility alone; a codec with
// a real signature belongs before it.
CDspImageCodecs::CDspImageCodecs() {
  m_codecs.push_back(DspCreateDdsCodec());
  m_codecs.push_back(DspCreateBmpCodec());
  m_codecs.push_back(DspCreatePngCodec());
  m_codecs.push_back(DspCreateJpgCodec());
  m_codecs.push_back(DspCreateTgaCodec());
}

CDspImageCodecs& CDspImageCodecs::Instance() {
  // Built on the first call and shared from then on; initialisation of a local static is
  // thread-safe.
  static CDspImageCodecs codecs;
  return codecs;
}

bool CDspImageCodecs::Load(const uint8_t* data, size_t size, SDspImageData& out, std::string& error) const {
  for (const auto& codec : m_codecs) {
    // Once a codec recognises the data, its failure is the answer: no other codec is tried and its
    // error text stands.
    if (codec->Recognises(data, size)) return codec->Load(data, size, out, error);
  }
  error = "unknown image format";
  return false;
}

bool CDspImageCodecs::Save(const SDspImageData& image, uint32_t fileFormat, std::vector<uint8_t>& out) const {
  for (const auto& codec : m_codecs) {
    // A refusal and a failed conversion look alike here: the next codec is asked in both cases,
    // and false means that none succeeded.
    if (codec->Save(image, fileFormat, out)) return true;
  }
  return false;
}

// Derives a full chain from level 0 of each face; lower levels the image already had are replaced.
// Only formats with whole bytes per channel qualify, since the filter works byte by byte. Others
// are refused before the image is changed.
bool DspBuildMipChain(SDspImageData& image, bool point) {
  uint32_t channels = 0;
  switch (image.format) {
    case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: channels = 4; break;
    case D3DFMT_A8L8: channels = 2; break;
    case D3DFMT_L8: case D3DFMT_A8: channels = 1; break;
    default: return false;
  }
  const uint32_t levels = DspFullMipCount(image.width, image.height, image.depth);
  std::vector<std::vector<uint8_t>> surfaces(static_cast<size_t>(image.FaceCount()) * levels);
  for (uint32_t face = 0; face < image.FaceCount(); ++face) {
    // Moves the top level out, so the image is incomplete until the new list is installed at the
    // end. An early return added in between would lose its pixels.
    surfaces[face * levels] = std::move(image.Surface(face, 0));
    for (uint32_t level = 1; level < levels; ++level) {
      // Each level is made from the one just above it. The references to source and target stay
      // valid because the list has its full size from the start.
      const std::vector<uint8_t>& src = surfaces[face * levels + level - 1];
      const uint32_t sw = DspMipExtent(image.width, level - 1), sh = DspMipExtent(image.height, level - 1);
      const uint32_t sd = DspMipExtent(image.depth, level - 1);
      const uint32_t w = DspMipExtent(image.width, level), h = DspMipExtent(image.height, level);
      const uint32_t d = DspMipExtent(image.depth, level);
      std::vector<uint8_t>& dst = surfaces[face * levels + level];
      dst.assign(static_cast<size_t>(w) * h * d * channels, 0);
      for (uint32_t z = 0; z < d; ++z) {
        for (uint32_t y = 0; y < h; ++y) {
          for (uint32_t x = 0; x < w; ++x) {
            // Odd extents fold their last texel in once; 1-texel edges repeat.
            const uint32_t x0 = std::min(2 * x, sw - 1), x1 = std::min(2 * x + 1, sw - 1);
            const uint32_t y0 = std::min(2 * y, sh - 1), y1 = std::min(2 * y + 1, sh - 1);
            const uint32_t z0 = std::min(2 * z, sd - 1);
            auto at = [&](uint32_t xx, uint32_t yy) {
              return &src[((static_cast<size_t>(z0) * sh + yy) * sw + xx) * channels];
            };
            uint8_t* out = &dst[((static_cast<size_t>(z) * h + y) * w + x) * channels];
            for (uint32_t c = 0; c < channels; ++c) {
              // The added 2 rounds to nearest: 10, 20, 30 and 42 sum to 102 and give 26, not 25.
              // Point mode takes the first texel of the block unblended, so no new values appear.
              out[c] = point ? at(x0, y0)[c]
                             : static_cast<uint8_t>((at(x0, y0)[c] + at(x1, y0)[c] + at(x0, y1)[c] + at(x1, y1)[c] + 2) / 4);
            }
          }
        }
      }
    }
  }
  // The list and the level count change together, because a surface's place in the list depends on
  // the count.
  image.surfaces = std::move(surfaces);
  image.levels = levels;
  return true;
}

void DspDropTopLevels(SDspImageData& image, uint32_t count) {
  // At least one level survives: asked to drop 9 of 5, it drops 4.
  count = std::min(count, image.levels - 1);
  if (count == 0) return;
  const uint32_t levels = image.levels - count;
  std::vector<std::vector<uint8_t>> surfaces;
  for (uint32_t face = 0; face < image.FaceCount(); ++face) {
    // Collects face by face, the order the surface list needs. image.levels must keep its old
    // value until this loop is done, as it is the loop's bound.
    for (uint32_t level = count; level < image.levels; ++level) surfaces.push_back(std::move(image.Surface(face, level)));
  }
  image.surfaces = std::move(surfaces);
  // The surviving top level already has these extents; the fields only catch up with it.
  image.width = DspMipExtent(image.width, count);
  image.height = DspMipExtent(image.height, count);
  image.depth = DspMipExtent(image.depth, count);
  image.levels = levels;
}

// Widens one pixel to 8 bits a channel with alpha in the top byte. Formats without alpha read as
// opaque. An unknown format, the block-compressed ones included, answers false and leaves argb
// alone.
bool DspReadPixel(EDspD3DFormat format, const uint8_t* p, uint32_t& argb) {
  // Scales to 0..255 with rounding, so that the highest value reaches 255: for 5 bits, 31 gives
  // 255 and 16 gives (4080 + 15) / 31 = 132.
  auto expand = [](uint32_t v, uint32_t bits) { return bits == 1 ? (v ? 255u : 0u) : (v * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1); };
  switch (format) {
    case D3DFMT_A8R8G8B8: argb = U32(p); return true;
    case D3DFMT_X8R8G8B8: argb = U32(p) | 0xFF000000u; return true;
    case D3DFMT_R8G8B8: argb = 0xFF000000u | (p[2] << 16) | (p[1] << 8) | p[0]; return true;
    // The multiplication copies the byte into red, green and blue: 0x80 becomes 0x808080.
    case D3DFMT_L8: argb = 0xFF000000u | (p[0] * 0x010101u); return true;
    // Colour reads as black, since the format stores alpha alone.
    case D3DFMT_A8: argb = static_cast<uint32_t>(p[0]) << 24; return true;
    case D3DFMT_A8L8: argb = (static_cast<uint32_t>(p[1]) << 24) | (p[0] * 0x010101u); return true;
    case D3DFMT_R5G6B5: {
      const uint32_t v = U16(p);
      argb = 0xFF000000u | (expand(v >> 11, 5) << 16) | (expand((v >> 5) & 63, 6) << 8) | expand(v & 31, 5);
      return true;
    }
    case D3DFMT_A1R5G5B5: case D3DFMT_X1R5G5B5: {
      const uint32_t v = U16(p);
      // The top bit of the X format carries no meaning, so it is not read as alpha.
      const uint32_t a = format == D3DFMT_X1R5G5B5 ? 255u : expand(v >> 15, 1);
      argb = (a << 24) | (expand((v >> 10) & 31, 5) << 16) | (expand((v >> 5) & 31, 5) << 8) | expand(v & 31, 5);
      return true;
    }
    case D3DFMT_A4R4G4B4: case D3DFMT_X4R4G4B4: {
      const uint32_t v = U16(p);
      const uint32_t a = format == D3DFMT_X4R4G4B4 ? 255u : expand(v >> 12, 4);
      argb = (a << 24) | (expand((v >> 8) & 15, 4) << 16) | (expand((v >> 4) & 15, 4) << 8) | expand(v & 15, 4);
      return true;
    }
    default: return false;
  }
}

// The reverse of DspReadPixel, with losses where the format has fewer bits or channels. p needs
// room for one pixel of the format; an unknown format writes nothing.
bool DspWritePixel(EDspD3DFormat format, uint8_t* p, uint32_t argb) {
  const uint32_t a = argb >> 24, r = (argb >> 16) & 255, g = (argb >> 8) & 255, b = argb & 255;
  auto put16 = [p](uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
  };
  switch (format) {
    case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8:
      p[0] = static_cast<uint8_t>(b);
      p[1] = static_cast<uint8_t>(g);
      p[2] = static_cast<uint8_t>(r);
      // The unused byte is set to 255, whatever alpha the caller passes.
      p[3] = static_cast<uint8_t>(format == D3DFMT_X8R8G8B8 ? 255 : a);
      return true;
    case D3DFMT_R8G8B8:
      p[0] = static_cast<uint8_t>(b);
      p[1] = static_cast<uint8_t>(g);
      p[2] = static_cast<uint8_t>(r);
      return true;
    // Luminance by the usual integer weights.
    case D3DFMT_L8: p[0] = static_cast<uint8_t>((r * 77 + g * 150 + b * 29 + 128) >> 8); return true;
    case D3DFMT_A8: p[0] = static_cast<uint8_t>(a); return true;
    case D3DFMT_A8L8:
      // The weights add up to 256, so the shift by 8 keeps white at 255, and the 128 rounds to
      // nearest.
      p[0] = static_cast<uint8_t>((r * 77 + g * 150 + b * 29 + 128) >> 8);
      p[1] = static_cast<uint8_t>(a);
      return true;
    // Dropping the low bits undoes the widening of DspReadPixel: a 5-bit 16 is read as 132, and
    // 132 >> 3 is 16 again.
    case D3DFMT_R5G6B5: put16(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)); return true;
    case D3DFMT_A1R5G5B5: case D3DFMT_X1R5G5B5:
      // One alpha bit is left, so the value is split in the middle: 127 becomes 0 and 128 becomes
      // 1.
      put16(((a >= 128 ? 1u : 0u) << 15) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
      return true;
    case D3DFMT_A4R4G4B4: case D3DFMT_X4R4G4B4:
      put16(((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4));
      return true;
    default: return false;
  }
}
