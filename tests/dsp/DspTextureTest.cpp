/*
 * Follows images from file bytes to device textures: reading DDS headers, decoding DDS, TGA, BMP
 * and JPG data, building and dropping mip levels, and the texture manager that shares, locks,
 * copies, saves and restores textures. Small specs generate the files, and the results are mostly
 * compared texel by texel, as A8R8G8B8 values, with what the spec's pattern function gives.
 * STextureFixture supplies a recording device, the manager and a temporary working folder. The
 * manager shares entries by name with reference counts and allows one texture lock at a time, so
 * the order of loads, locks and releases inside a test matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "dsp/DspDdsInfo.h"
#include "dsp/DspImage.h"
#include "dsp/DspTexture.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/dx9/DspBaseTexturesDX9.h"
#include "platform/display/DspPixelFormat.h"
#include "platform/display/DspRecordDevice.h"
#include "platform/display/IDspDirect3D9.h"
#include "support/DspTestImages.h"
#include "support/DspTestJpeg.h"
#include "support/DspTestRecordDisplay.h"
#include "content/TempFolder.h"

namespace {

// A refused file still yields an info object, so callers have to look at its valid flag before
// they use the other fields.
SDspDdsInfo ReadInfo(const std::string& bytes) {
  CBaseMemoryStreamInput stream(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  SDspDdsInfo info;
  info.Read(stream);
  return info;
}

// No file name is passed, so the codec has to recognise the file by its bytes. The caller's error
// string is overwritten on success too.
bool Decode(const std::string& bytes, SDspImageData& image, std::string* error = nullptr) {
  std::string e;
  const bool ok = CDspImageCodecs::Instance().Load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                                   image, e);
  if (error) *error = e;
  return ok;
}

// The A8R8G8B8 texels of a surface.
std::vector<uint32_t> Texels(IDspSurface9* surface) {
  SDspSurfaceDesc9 desc;
  surface->GetDesc(&desc);
  SDspLockedRect9 locked;
  std::vector<uint32_t> out;
  // A surface that cannot be locked gives an empty list, which then fails the comparison with the
  // expected texels instead of stopping the test.
  if (DspFailed(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return out;
  const auto* bits = static_cast<const uint8_t*>(locked.bits);
  if (DspFormatIsCompressed(desc.format)) {
    // The decoder takes no pitch, so the padding at the end of each locked row is cut off first.
    // Rows here are rows of blocks: a 16 x 16 DXT1 surface has 4 of them, each of 4 blocks with 8
    // bytes, 32 bytes in all.
    const uint32_t pitch = DspFormatPitch(desc.format, desc.width);
    std::vector<uint8_t> packed;
    for (uint32_t y = 0; y < DspFormatRowCount(desc.format, desc.height); ++y) {
      packed.insert(packed.end(), bits + y * locked.pitch, bits + y * locked.pitch + pitch);
    }
    DspDecodeDxt(desc.format, packed.data(), desc.width, desc.height, out);
  } else {
    const uint32_t bpp = DspFormatBitsPerPixel(desc.format) / 8;
    for (uint32_t y = 0; y < desc.height; ++y) {
      for (uint32_t x = 0; x < desc.width; ++x) {
        uint32_t argb = 0;
        // Rows are found through the locked pitch, which may be larger than width times bytes per
        // pixel.
        DspReadPixel(desc.format, bits + y * locked.pitch + x * bpp, argb);
        out.push_back(argb);
      }
    }
  }
  surface->UnlockRect();
  return out;
}

// Image surfaces are packed without row padding, so one running index over width times height is
// enough. The extent is that of the level: 16 at level 4 gives 1.
std::vector<uint32_t> ImageTexels(const SDspImageData& image, uint32_t face, uint32_t level) {
  std::vector<uint32_t> out;
  const uint32_t w = DspMipExtent(image.width, level), h = DspMipExtent(image.height, level);
  const std::vector<uint8_t>& bytes = image.Surface(face, level);
  if (DspFormatIsCompressed(image.format)) {
    DspDecodeDxt(image.format, bytes.data(), w, h, out);
    return out;
  }
  const uint32_t bpp = DspFormatBitsPerPixel(image.format) / 8;
  for (uint32_t i = 0; i < w * h; ++i) {
    uint32_t argb = 0;
    DspReadPixel(image.format, bytes.data() + i * bpp, argb);
    out.push_back(argb);
  }
  return out;
}

// A display with a device, its texture manager, and a working folder for files.
struct STextureFixture {
  CTestRecordDisplay display;
  CTestTempFolder folder;
  // Built from the folder's path, so the folder has to be declared before it. Destruction runs the
  // other way round, and the working folder is given up before the temporary folder goes.
  CTestWorkingFolder cwd{folder.Path()};
  CDspBaseTexturesDX9* textures = nullptr;
  STextureFixture() {
    display.CreateDevice(800, 600);
    textures = CDspBaseTexturesDX9::Get();
  }
  // Takes effect for requests made afterwards. A bias of -1 drops one top level, so a 512 texture
  // loads at 256.
  void SetBias(float bias) {
    SDspSettings s = display.Main().GetEnabledSettings();
    s.textureDetailBias = bias;
    display.Main().ApplySettings(s);
  }
  // The level comes before the face here, while ImageTexels and TestExpectedLevel take the face
  // first. GetSurface hands over a reference, which is released once the texels are copied out. A
  // missing surface gives an empty list.
  std::vector<uint32_t> Level(int32_t handle, uint32_t level, uint32_t face = 0) {
    IDspSurface9* surface = textures->GetSurface(handle, level, face);
    if (!surface) return {};
    auto texels = Texels(surface);
    surface->Release();
    return texels;
  }
};

STestDdsSpec Dxt1(uint32_t edge, uint32_t levels) {
  STestDdsSpec s;
  s.format = D3DFMT_DXT1;
  s.width = s.height = edge;
  s.levels = levels;
  return s;
}

}  // namespace

TEST(DspDdsInfo, LevelSizesKindsAndFormatsComeFromTheHeader) {
  STestDdsSpec dxt = Dxt1(256, 9);
  // A 256 x 256 DXT1 level has 64 x 64 blocks of 8 bytes, 32768 bytes.
  dxt.linearSize = 32768;
  const SDspDdsInfo a = ReadInfo(TestWriteDds(dxt));
  ASSERT_TRUE(a.valid);
  EXPECT_EQ(a.format, uint32_t{kDspPfDXT1});
  EXPECT_EQ(a.minimumEdge, 4u);
  // Each level is a quarter of the one before down to the single block of the 4 x 4 level. The 2 x
  // 2 and 1 x 1 levels still take a whole block, so the sizes end in 8, 8, 8. Offsets count from
  // the first surface, not from the start of the file.
  const uint64_t sizes[] = {32768, 8192, 2048, 512, 128, 32, 8, 8, 8};
  uint64_t offset = 0;
  for (uint32_t i = 0; i < 9; ++i) {
    EXPECT_EQ(a.levelSize[i], sizes[i]) << i;
    EXPECT_EQ(a.levelOffset[i], offset) << i;
    offset += sizes[i];
  }

  STestDdsSpec argb;
  argb.width = 64;
  argb.height = 32;
  // With the flag off the size has to be derived from the extents: 64 x 32 pixels of 4 bytes are
  // 8192 bytes.
  argb.linearSizeFlag = false;
  const SDspDdsInfo b = ReadInfo(TestWriteDds(argb));
  EXPECT_EQ(b.linearSize, 8192u);
  EXPECT_EQ(b.kind, 2u);
  EXPECT_EQ(b.format, uint32_t{kDspPfA8R8G8B8});

  STestDdsSpec cube;
  cube.cube = true;
  const SDspDdsInfo c = ReadInfo(TestWriteDds(cube));
  EXPECT_EQ(c.kind, 4u);
  EXPECT_EQ(c.faceCount, 6u);

  STestDdsSpec x8;
  x8.format = D3DFMT_X8R8G8B8;  // RGB without alpha pixels, 32 bits: no template
  EXPECT_EQ(ReadInfo(TestWriteDds(x8)).format, 0u);

  STestDdsSpec many = Dxt1(8, 2);
  // The header claims 40 levels, more than the info has room for. Index 15 is the last one filled,
  // and a level that small still counts as one block of 8 bytes.
  many.headerMips = 40;
  EXPECT_EQ(ReadInfo(TestWriteDds(many)).levelSize[15], 8u);  // the first 16 levels only

  // Not a DDS file: invalid, and the stream is where it was.
  const std::string junk = "DDS x" + std::string(200, '\0');
  CBaseMemoryStreamInput stream(junk.data(), static_cast<uint32_t>(junk.size()), false);
  // Starting at 1 instead of 0 tells a restored position from a plain rewind. From there the bytes
  // no longer begin with the DDS signature.
  stream.Seek(1);
  SDspDdsInfo none;
  none.Read(stream);
  EXPECT_FALSE(none.valid);
  EXPECT_EQ(stream.Tell(), 1u);
  // Signature and header take 128 bytes, so a cut at 60 ends inside the header. The stream has to
  // go back to its start all the same.
  const std::string shortFile = TestWriteDds(argb).substr(0, 60);
  CBaseMemoryStreamInput cut(shortFile.data(), static_cast<uint32_t>(shortFile.size()), false);
  none.Read(cut);
  EXPECT_FALSE(none.valid);
  EXPECT_EQ(cut.Tell(), 0u);
}

// Extents whose product passes 64 bits once wrapped level 0's area to zero
// and divided by it; the sizes now stay at the largest value instead.
TEST(DspDdsInfo, HeadersOfHugeExtentsGiveSaturatedSizesNotAFault) {
  // The first row's product is 2^31 x 2^31 x 2^2 = 2^64, which is 0 in 64 bits. The rows with a
  // linear size in the header check that the levels derived from a given size stay in order too.
  struct Case {
    uint32_t width, height, depth, linearSize;
  } const cases[] = {
      {1u << 31, 1u << 31, 4, 0},             // the area wraps to exactly zero
      {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0},  // derived linear size beyond 64 bits
      {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
      {1u << 20, 1u << 20, 1u << 20, 4096},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " x " << c.depth);
    SDspDdsInfo info;
    // The 0x80000 flag is set only for rows that bring a linear size; for the others Parse has to
    // work the size out from the extents.
    info.header.flags = 0x4 | 0x2 | 0x800000 | 0x20000 | 0x1000 | (c.linearSize ? 0x80000 : 0);
    info.header.width = c.width;
    info.header.height = c.height;
    info.header.depth = c.depth;
    info.header.pitchOrLinearSize = c.linearSize;
    info.header.mipMapCount = 16;
    info.header.pixelFormat = {32, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    info.header.caps = 0x1000;
    info.header.caps2 = 0x200;  // a cube: six faces of those levels
    info.Parse();
    EXPECT_EQ(info.levelSize[0], info.linearSize);
    // No exact values are checked here, just the order that must survive saturation: sizes do not
    // grow from level to level and offsets do not go back. A wrapped sum would break one of the
    // two.
    for (uint32_t i = 1; i < SDspDdsInfo::kMaxLevels; ++i) {
      EXPECT_LE(info.levelSize[i], info.levelSize[i - 1]) << i;
      EXPECT_GE(info.levelOffset[i], info.levelOffset[i - 1]) << i;
    }
    EXPECT_GE(info.totalSize, info.levelOffset[SDspDdsInfo::kMaxLevels - 1]);
  }
  SDspDdsInfo wide;
  wide.header.flags = 0x4 | 0x2 | 0x800000 | 0x1000;
  // Three extents of 2^32 - 1 with 4 bytes per pixel come to nearly 2^98 bytes, so both the linear
  // size and the total have to stop at the largest 64-bit value.
  wide.header.width = wide.header.height = wide.header.depth = 0xFFFFFFFF;
  wide.header.pixelFormat = {32, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000};
  wide.Parse();
  EXPECT_EQ(wide.linearSize, UINT64_MAX);
  EXPECT_EQ(wide.totalSize, UINT64_MAX);
}

TEST(DspImage, DdsFilesOfEveryFormatAndShapeDecodeToTheirTexels) {
  // The format in the file and the format in memory are kept apart: 24-bit R8G8B8 loads as
  // X8R8G8B8, while fileFormat still names what the file held. In the other rows the two agree.
  struct Case {
    EDspD3DFormat format;
    EDspD3DFormat loaded;
    uint32_t fileFormat;
  };
  const Case cases[] = {
      {D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, kDspPfA8R8G8B8}, {D3DFMT_R8G8B8, D3DFMT_X8R8G8B8, kDspPfR8G8B8},
      {D3DFMT_L8, D3DFMT_L8, kDspPfL8},                   {D3DFMT_A8, D3DFMT_A8, kDspPfA8},
      {D3DFMT_A8L8, D3DFMT_A8L8, kDspPfA8L8},             {D3DFMT_R5G6B5, D3DFMT_R5G6B5, kDspPfR5G6B5},
      {D3DFMT_A1R5G5B5, D3DFMT_A1R5G5B5, kDspPfA1R5G5B5}, {D3DFMT_A4R4G4B4, D3DFMT_A4R4G4B4, kDspPfA4R4G4B4},
      {D3DFMT_DXT1, D3DFMT_DXT1, kDspPfDXT1},             {D3DFMT_DXT2, D3DFMT_DXT2, kDspPfDXT2},
      {D3DFMT_DXT3, D3DFMT_DXT3, kDspPfDXT3},             {D3DFMT_DXT4, D3DFMT_DXT4, kDspPfDXT4},
      {D3DFMT_DXT5, D3DFMT_DXT5, kDspPfDXT5},
  };
  for (const Case& c : cases) {
    for (bool cube : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.format << (cube ? " cube" : ""));
      STestDdsSpec spec;
      spec.format = c.format;
      spec.width = spec.height = 16;
      // A full chain for an edge of 16: 16, 8, 4, 2 and 1.
      spec.levels = 5;
      spec.cube = cube;
      SDspImageData image;
      ASSERT_TRUE(Decode(TestWriteDds(spec), image));
      EXPECT_EQ(image.format, c.loaded);
      EXPECT_EQ(image.fileFormat, c.fileFormat);
      EXPECT_EQ(image.kind, cube ? 4u : 2u);
      ASSERT_EQ(image.levels, 5u);
      for (uint32_t face = 0; face < image.FaceCount(); ++face) {
        // The largest and the smallest level are compared. Level 4 is a single texel, where a
        // compressed file still stores a whole block, so it shows errors in sizes and offsets that
        // level 0 cannot.
        for (uint32_t level : {0u, 4u}) {
          EXPECT_EQ(ImageTexels(image, face, level), TestExpectedLevel(spec, face, level)) << face << "/" << level;
        }
      }
    }
  }
  STestDdsSpec volume;
  volume.width = volume.height = 8;
  volume.depth = 4;
  volume.levels = 2;
  SDspImageData image;
  ASSERT_TRUE(Decode(TestWriteDds(volume), image));
  EXPECT_EQ(image.kind, 3u);
  EXPECT_EQ(image.depth, 4u);
  // Depth halves along with the other extents: level 1 is 4 x 4 texels in 2 slices of 4 bytes
  // each, 128 bytes.
  EXPECT_EQ(image.Surface(0, 1).size(), 4u * 4 * 2 * 4);
}

TEST(DspImage, TgaAndBmpReadEveryDepthOriginAndPacking) {
  // The expected function turns a pattern texel into what survives the file's format, for example
  // opaque alpha for 24 bits. The odd size of 5 x 3 matters for BMP, where a 24-bit row of 15
  // bytes is padded to 16.
  auto expect = [](const std::string& file, EDspD3DFormat format, uint32_t fileFormat, auto expected) {
    SDspImageData image;
    ASSERT_TRUE(Decode(file, image));
    EXPECT_EQ(image.format, format);
    EXPECT_EQ(image.fileFormat, fileFormat);
    const std::vector<uint32_t> texels = ImageTexels(image, 0, 0);
    ASSERT_EQ(texels.size(), 15u);
    for (uint32_t y = 0; y < 3; ++y) {
      for (uint32_t x = 0; x < 5; ++x) EXPECT_EQ(texels[y * 5 + x], expected(TestPattern(0, 0, x, y, 0))) << x << "," << y;
    }
  };
  // A pattern with runs, so that RLE files hold both packet kinds.
  const TestPixelFn runs = [](uint32_t, uint32_t, uint32_t x, uint32_t y, uint32_t) {
    // The first three texels of a row are equal and form a run; the rest follow the pattern and
    // have to be stored as literals.
    return x < 3 ? 0xFF102030u : TestPattern(0, 0, x, y, 0);
  };
  for (bool rle : {false, true}) {
    for (bool top : {false, true}) {
      SCOPED_TRACE(testing::Message() << "rle " << rle << " top " << top);
      STestTgaSpec tga;
      tga.width = 5;
      tga.height = 3;
      tga.rle = rle;
      tga.topOrigin = top;
      expect(TestWriteTga(tga), D3DFMT_A8R8G8B8, kDspPfA8R8G8B8, [](uint32_t p) { return p; });
      tga.bits = 24;
      expect(TestWriteTga(tga), D3DFMT_X8R8G8B8, kDspPfR8G8B8, [](uint32_t p) { return p | 0xFF000000u; });
      tga.bits = 16;
      expect(TestWriteTga(tga), D3DFMT_A8R8G8B8, kDspPfA1R5G5B5, [](uint32_t p) {
        // Takes an 8-bit channel down to 5 bits and back with rounding: 100 >> 3 is 12, and (12 x
        // 255 + 15) / 31 is 99.
        auto five = [](uint32_t v) { return ((v >> 3) * 255 + 15) / 31; };
        return ((p >> 31) ? 0xFF000000u : 0u) | (five((p >> 16) & 255) << 16) | (five((p >> 8) & 255) << 8) |
               five(p & 255);
      });
      tga.bits = 8;
      // Grey files carry the pattern's red channel, which comes back in red, green and blue alike.
      // Multiplying by 0x010101 copies the byte into all three.
      expect(TestWriteTga(tga), D3DFMT_L8, kDspPfL8, [](uint32_t p) { return 0xFF000000u | ((p >> 16) & 255) * 0x010101u; });
      tga.bits = 32;
      tga.pixels = runs;
      SDspImageData image;
      ASSERT_TRUE(Decode(TestWriteTga(tga), image));
      // Index 5 is the first texel of the second row, which lies in a run, so the reader must be
      // in step with the packets after a whole row.
      EXPECT_EQ(ImageTexels(image, 0, 0)[5], 0xFF102030u);
    }
  }
  for (uint32_t bits : {24u, 32u}) {
    for (bool topDown : {false, true}) {
      SCOPED_TRACE(testing::Message() << "bmp " << bits << " top-down " << topDown);
      STestBmpSpec bmp;
      bmp.width = 5;
      bmp.height = 3;
      bmp.bits = bits;
      bmp.topDown = topDown;
      // A 32-bit BMP comes back opaque too: its fourth byte is not taken for alpha, and the format
      // is X8R8G8B8 for both depths.
      expect(TestWriteBmp(bmp), D3DFMT_X8R8G8B8, bits == 24 ? kDspPfR8G8B8 : kDspPfX8R8G8B8,
             [](uint32_t p) { return p | 0xFF000000u; });
    }
  }
}

// The descriptor's right-to-left bit mirrors the rows; 16- and 32-bit files
// that declare no alpha bits are opaque whatever bit 15 or the fourth byte hold.
TEST(DspImage, TgaMirrorsRightToLeftFilesAndDeclaredAlphaBitsDecideTheAlpha) {
  // A pattern whose alpha varies, with bit 15's counterpart both set and clear.
  const TestPixelFn pattern = [](uint32_t, uint32_t, uint32_t x, uint32_t y, uint32_t) {
    // Alpha alternates between 0x10 and 0xF0 like a chessboard. In a 16-bit file just the top bit
    // is left of it, so 0x10 becomes clear and 0xF0 set.
    return ((x + y) % 2 ? 0x10000000u : 0xF0000000u) | (x * 40u << 16) | (y * 60u << 8) | (x * 7u + y);
  };
  auto five = [](uint32_t v) { return ((v >> 3) * 255 + 15) / 31; };
  for (const uint32_t bits : {16u, 32u}) {
    for (const int alphaBits : {-1, 0}) {
      for (const bool rightToLeft : {false, true}) {
        for (const bool rle : {false, true}) {
          SCOPED_TRACE(testing::Message() << bits << " bits, alpha bits " << alphaBits << ", right to left "
                                          << rightToLeft << ", rle " << rle);
          STestTgaSpec tga;
          tga.width = 5;
          tga.height = 3;
          tga.bits = bits;
          tga.alphaBits = alphaBits;
          tga.rightToLeft = rightToLeft;
          tga.rle = rle;
          tga.pixels = pattern;
          SDspImageData image;
          ASSERT_TRUE(Decode(TestWriteTga(tga), image));
          // An alphaBits of 0 makes the file declare that it has no alpha; with -1 the alpha is
          // expected to count.
          const bool alpha = alphaBits != 0;
          EXPECT_EQ(image.format, alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8);
          EXPECT_EQ(image.fileFormat, bits == 16 ? (alpha ? kDspPfA1R5G5B5 : kDspPfX1R5G5B5)
                                                 : (alpha ? kDspPfA8R8G8B8 : kDspPfX8R8G8B8));
          const std::vector<uint32_t> texels = ImageTexels(image, 0, 0);
          ASSERT_EQ(texels.size(), 15u);
          for (uint32_t y = 0; y < 3; ++y) {
            for (uint32_t x = 0; x < 5; ++x) {
              // Read at (x, y) whatever the row direction or packing, so a file stored from right
              // to left has to decode to the same picture as a plain one.
              const uint32_t p = pattern(0, 0, x, y, 0);
              uint32_t want = bits == 32 ? p
                                         : ((p >> 31) ? 0xFF000000u : 0u) | (five((p >> 16) & 255) << 16) |
                                               (five((p >> 8) & 255) << 8) | five(p & 255);
              // Without declared alpha bits the stored alpha is ignored, so even the texels with
              // alpha 0x10 have to come back as 0xFF.
              if (!alpha) want |= 0xFF000000u;
              EXPECT_EQ(texels[y * 5 + x], want) << x << "," << y;
            }
          }
        }
      }
    }
  }
}

TEST(DspImage, DamagedFilesAreRefusedWithAReason) {
  STestDdsSpec dds = Dxt1(16, 3);
  dds.truncateBy = 1;
  std::string huge = TestWriteDds(STestDdsSpec{});
  // The width sits in bytes 16 to 19 of a DDS file, lowest byte first. Setting byte 19 to 0x40
  // adds 0x40000000, which is 2^30, far more pixels than the file has data for.
  huge[19] = 0x40;  // width 2^30 + 4
  STestTgaSpec tga;
  tga.rle = true;
  std::string tgaCut = TestWriteTga(tga);
  // Cuts into the last packets, so the run-length reader hits the end of the data before the
  // picture is full.
  tgaCut.resize(tgaCut.size() - 3);
  std::string bmpCut = TestWriteBmp(STestBmpSpec{});
  bmpCut.resize(bmpCut.size() - 1);
  std::string bmpRle = TestWriteBmp(STestBmpSpec{});
  bmpRle[30] = 1;  // compressed
  const std::string cases[] = {TestWriteDds(dds), huge, tgaCut, bmpCut, bmpRle, "nothing at all"};
  for (const std::string& file : cases) {
    SCOPED_TRACE(file.size());
    SDspImageData image;
    std::string error;
    EXPECT_FALSE(Decode(file, image, &error));
    // A refusal without a reason would leave the manager's warning empty, so each damaged file has
    // to give some text along with the false result.
    EXPECT_FALSE(error.empty());
  }
}

TEST(DspImage, MipChainsBoxFilterOrPickAndDetailDropsWholeLevels) {
  SDspImageData image;
  image.format = D3DFMT_L8;
  image.width = 4;
  image.height = 2;
  image.Allocate();
  // Two rows, 0 10 20 30 above 40 50 60 70. The box filter gives (0 + 10 + 40 + 50) / 4 = 25 and
  // (20 + 30 + 60 + 70) / 4 = 45, and the last level (25 + 45) / 2 = 35. Picking takes the
  // top-left texel of each square, 0 and 20.
  image.Surface(0, 0) = {0, 10, 20, 30, 40, 50, 60, 70};
  // Copied before the first chain is built, so that both filters start from the same single level.
  SDspImageData point = image;
  ASSERT_TRUE(DspBuildMipChain(image, false));
  EXPECT_EQ(image.levels, 3u);
  EXPECT_EQ(image.Surface(0, 1), (std::vector<uint8_t>{25, 45}));
  EXPECT_EQ(image.Surface(0, 2), (std::vector<uint8_t>{35}));
  ASSERT_TRUE(DspBuildMipChain(point, true));
  EXPECT_EQ(point.Surface(0, 1), (std::vector<uint8_t>{0, 20}));
  // Dropping one level makes the old 2 x 1 level the new top, and width, height and count change
  // with it. Asking for more than there are stops at the smallest level, whose single texel is 35.
  DspDropTopLevels(image, 1);
  EXPECT_EQ(image.width, 2u);
  EXPECT_EQ(image.height, 1u);
  EXPECT_EQ(image.levels, 2u);
  DspDropTopLevels(image, 5);  // keeps one
  EXPECT_EQ(image.levels, 1u);
  EXPECT_EQ(image.Surface(0, 0), (std::vector<uint8_t>{35}));
}

TEST(DspBaseTexturesDX9, NamesResolveInOrderAndShareOneEntryPerKey) {
  STextureFixture f;
  STestDdsSpec dds;
  // The two files named rock differ in colour, blue under art and green in the working folder, so
  // a texel tells which one was opened.
  dds.pixels = [](uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { return 0xFF0000FFu; };
  STestDdsSpec other = dds;
  other.pixels = [](uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { return 0xFF00FF00u; };
  STestBmpSpec bmp;
  f.folder.WriteFile("art/rock.dds", TestWriteDds(dds));
  // Holds no picture, so if the search tried .jpg before .dds the load could not give the blue
  // texel.
  f.folder.WriteFile("art/rock.jpg", "not read");
  f.folder.WriteFile("rock.dds", TestWriteDds(other));
  f.folder.WriteFile("folder0/moss.tga", TestWriteTga(STestTgaSpec{}));
  f.folder.WriteFile("folder1/moss.bmp", TestWriteBmp(bmp));
  f.folder.WriteFile("folder1/fern.bmp", TestWriteBmp(bmp));
  f.textures->SetSearchPath("folder0/", 0);
  f.textures->SetSearchPath("folder1/", 1);

  // The name as written (with .dds, before .jpg) wins over the key in the working folder.
  const int32_t rock = f.textures->LoadTexture("art/Rock", 0, 0.0f);
  ASSERT_GE(rock, 0);
  EXPECT_EQ(f.Level(rock, 0)[0], 0xFF0000FFu);
  std::string name;
  EXPECT_TRUE(f.textures->GetTextureName(rock, name));
  // The key is the bare name in lower case, without folder and extension. That is why the request
  // for elsewhere/ROCK.tga below finds the same entry, although no such file exists.
  EXPECT_EQ(name, "rock");
  // The same key from elsewhere is the same entry.
  EXPECT_EQ(f.textures->LoadTexture("elsewhere/ROCK.tga", 0, 0.0f), rock);
  // A lookup takes no reference: further down, two releases are enough to undo the two loads.
  EXPECT_EQ(f.textures->FindTexture("x/rock.bmp"), rock);
  // Folder 0 before folder 1; extensions in order before folders.
  const int32_t moss = f.textures->LoadTexture("Moss", 0, 0.0f);
  // Two moss files exist, a TGA in folder 0 and a BMP in folder 1. The requested format tells
  // which was read, since the BMP would report R8G8B8.
  EXPECT_EQ(f.textures->PeekTextureInfo(moss)->requestedFormat, uint32_t{kDspPfA8R8G8B8});  // the TGA
  const int32_t fern = f.textures->LoadTexture("fern.bmp", 0, 0.0f);
  EXPECT_EQ(f.textures->PeekTextureInfo(fern)->requestedFormat, uint32_t{kDspPfR8G8B8});
  EXPECT_EQ(f.textures->LoadTexture("missing", 0, 0.0f), -1);

  // Two requests need two releases; then a new load makes a new entry.
  const uint32_t count = f.textures->GetTextureCount();
  // The first release leaves the entry alive for the other holder; the second removes it, and the
  // name is free for a new load.
  f.textures->ReleaseTexture(rock);
  EXPECT_EQ(f.textures->GetTextureCount(), count);
  f.textures->ReleaseTexture(rock);
  EXPECT_EQ(f.textures->GetTextureCount(), count - 1);
  EXPECT_EQ(f.textures->FindTexture("rock"), -1);
  EXPECT_GE(f.textures->LoadTexture("rock", 0, 0.0f), 0);

  // Pixel buffers are looked up apart from textures.
  const int32_t buffer = f.textures->LoadPixelBuffer("fern.bmp");
  ASSERT_GE(buffer, 0);
  EXPECT_NE(buffer, fern);
  EXPECT_EQ(f.textures->PeekTextureInfo(buffer)->kind, uint32_t{kDspPixelBuffer});
  // The same name in other letters and without its extension leads to the existing buffer, by the
  // same key rule as for textures, though the two kinds do not see each other's entries.
  EXPECT_EQ(f.textures->LoadPixelBuffer("FERN"), buffer);
}

// The main menu's background from the game folder, as the interface loads
// it (its name in the layout, one level in system memory), holding a small
// JPG that claims an 8192 x 8192 picture in several scans (or thousands of
// scans): the file is read by its bytes and refused with the reader's
// reason, at a small part of the picture's memory and at once; a real
// progressive picture of the name then loads.
TEST(DspBaseTexturesDX9, HostileJpgsAreRefusedWithinTheirBoundsAndARealOneLoads) {
  STextureFixture f;
  const char* const background = "base/gfx/ui/main_menu/main_background.tga";
  const uint32_t flags = kDspTexSystemMemory | kDspTexSingleLevel;
  for (const STestJpegShape& shape : TestHostileJpegShapes()) {
    SCOPED_TRACE(shape.name);
    f.folder.WriteFile(background, std::string(shape.bytes.begin(), shape.bytes.end()));
    // Starts at 0, so the -1 checked below has to come from the load itself.
    int32_t handle = 0;
    const STestCost cost = TestMeasureCost([&] { handle = f.textures->LoadTexture(background, flags, 256.0f); });
    EXPECT_EQ(handle, -1);
    // An 8192 x 8192 picture at 4 bytes per pixel would need 256 MB. A peak below 64 MB shows that
    // the refusal comes before memory for the whole picture is taken.
    EXPECT_LT(cost.peakBytes, uint64_t{64} << 20);
    EXPECT_LT(cost.seconds, 2.0);
    // The warning of this load names the reader's reason.
    const std::string log = f.display.LogText();
    // The log grows over all shapes, so the search runs from the end to find the warning of this
    // load and not one from an earlier shape.
    const size_t warning = log.rfind("Texture not loaded: JPG: ");
    ASSERT_NE(warning, std::string::npos) << log;
    EXPECT_NE(log.find(shape.error, warning), std::string::npos) << log.substr(warning);
  }
  // Written over the same path after the refusals, so a failed load must not leave an entry behind
  // that blocks the name.
  const std::vector<uint8_t> real = TestLibJpeg(64, true, false, 3, ETestJpegScans::kProgressive);
  f.folder.WriteFile(background, std::string(real.begin(), real.end()));
  const int32_t handle = f.textures->LoadTexture(background, flags, 256.0f);
  ASSERT_GE(handle, 0);
  EXPECT_EQ(f.textures->PeekTextureInfo(handle)->width, 64u);
}

TEST(DspBaseTexturesDX9, DetailBiasDropsTopLevelsAndALaterSharperRequestReloadsInPlace) {
  STestBmpSpec bmp;
  bmp.width = bmp.height = 16;
  struct Case {
    const char* name;
    float bias;
    uint32_t edge, levels;
  };
  // For big, 512 becomes 256 and 10 levels become 9. For small, a bias of -3 would take 16 down to
  // 2, but a DXT1 texture stops at its minimum edge of 4. The bitmap has no stored levels: at -2
  // it ends as 4, 2, 1, at 0 with the full five levels.
  for (const Case& c : {Case{"big", -1, 256, 9}, Case{"small", -3, 4, 3}, Case{"plain", -2, 4, 3},
                        Case{"plain", 0, 16, 5}}) {
    SCOPED_TRACE(testing::Message() << c.name << " " << c.bias);
    // A new fixture for each case, because an entry left from another bias would be shared instead
    // of loaded.
    STextureFixture g;
    g.folder.WriteFile(std::string(c.name) + (std::string(c.name) == "plain" ? ".bmp" : ".dds"),
                       std::string(c.name) == "big"     ? TestWriteDds(Dxt1(512, 10))
                       : std::string(c.name) == "small" ? TestWriteDds(Dxt1(16, 5))
                                                        : TestWriteBmp(bmp));
    g.SetBias(c.bias);
    const int32_t h = g.textures->LoadTexture(c.name, 0, 0.0f);
    ASSERT_GE(h, 0);
    const SDspTextureInfo* info = g.textures->PeekTextureInfo(h);
    EXPECT_EQ(info->width, c.edge);
    EXPECT_EQ(info->height, c.edge);
    EXPECT_EQ(info->mipLevels, c.levels);
  }

  STextureFixture f;
  f.folder.WriteFile("big.dds", TestWriteDds(Dxt1(512, 10)));
  f.folder.WriteFile("small.dds", TestWriteDds(Dxt1(16, 5)));
  // Loaded at -1, asked again at 0: the same handle, reloaded, one more reference.
  f.SetBias(-1);
  const int32_t big = f.textures->LoadTexture("big", 0, 0.0f);
  // A request sharper than what is loaded reads the file again into the existing entry. The handle
  // has to stay the same, since the first holder still uses it.
  f.SetBias(0);
  EXPECT_EQ(f.textures->LoadTexture("big", 0, 0.0f), big);
  EXPECT_EQ(f.textures->PeekTextureInfo(big)->width, 512u);
  EXPECT_EQ(f.textures->GetEntry(big)->references, 2u);
  // Shared at full detail even when asked coarser.
  f.SetBias(-1);
  EXPECT_EQ(f.textures->LoadTexture("big", 0, 0.0f), big);
  EXPECT_EQ(f.textures->PeekTextureInfo(big)->width, 512u);

  // A reload that fails keeps the texture every holder has.
  f.SetBias(-1);
  const int32_t small = f.textures->LoadTexture("small", 0, 0.0f);
  // The file is damaged after the first load, so the sharper request finds it unreadable. The
  // request fails with -1, but the entry keeps the 8-texel version loaded at -1.
  f.folder.WriteFile("small.dds", "damaged");
  f.SetBias(0);
  EXPECT_EQ(f.textures->LoadTexture("small", 0, 0.0f), -1);
  ASSERT_NE(f.textures->GetEntry(small)->texture, nullptr);
  EXPECT_EQ(f.textures->PeekTextureInfo(small)->width, 8u);
}

TEST(DspBaseTexturesDX9, LoadedTexelsMatchTheFileOnBothPaths) {
  STextureFixture f;
  struct Case {
    STestDdsSpec spec;
    const char* name;
  };
  STestDdsSpec argb;
  argb.width = 8;
  argb.height = 4;
  argb.levels = 4;
  STestDdsSpec dxt5 = Dxt1(16, 5);
  dxt5.format = D3DFMT_DXT5;
  STestDdsSpec l8 = argb;
  l8.format = D3DFMT_L8;
  STestDdsSpec cube = Dxt1(8, 2);
  cube.format = D3DFMT_DXT3;
  cube.cube = true;
  // A header whose linear size and mip count lie: sizes come from the extent.
  STestDdsSpec lying = Dxt1(16, 3);
  lying.linearSize = 4;
  lying.headerMips = 3;
  for (const Case& c : {Case{argb, "argb"}, Case{Dxt1(16, 5), "dxt1"}, Case{dxt5, "dxt5"}, Case{l8, "l8"},
                        Case{cube, "cube"}, Case{lying, "lying"}}) {
    SCOPED_TRACE(c.name);
    f.folder.WriteFile(std::string(c.name) + ".dds", TestWriteDds(c.spec));
    const int32_t h = f.textures->LoadTexture(c.name, 0, 0.0f);
    ASSERT_GE(h, 0);
    EXPECT_EQ(f.textures->PeekTextureInfo(h)->kind, c.spec.cube ? 4u : 2u);
    // Cubes are checked on all six faces, since each face stores its whole chain before the next
    // one begins and a wrong level size would shift the faces after it.
    for (uint32_t face = 0; face < (c.spec.cube ? 6u : 1u); ++face) {
      for (uint32_t level = 0; level < c.spec.levels; ++level) {
        EXPECT_EQ(f.Level(h, level, face), TestExpectedLevel(c.spec, face, level)) << face << "/" << level;
      }
    }
  }
  // A DDS whose levels run past the end loads nothing.
  STestDdsSpec cut = Dxt1(16, 5);
  // The last level is one DXT1 block of 8 bytes, and half of it is missing. The whole load fails
  // instead of keeping the four levels that are complete.
  cut.truncateBy = 4;
  f.folder.WriteFile("cut.dds", TestWriteDds(cut));
  EXPECT_EQ(f.textures->LoadTexture("cut", 0, 0.0f), -1);
}

TEST(DspBaseTexturesDX9, LocksFollowPoolKindAndMode) {
  STextureFixture f;
  const int32_t managed = f.textures->CreateTexture(kDspPfA8R8G8B8, 4, 4, 0, 2);
  const int32_t dynamic = f.textures->CreateTexture(kDspPfA8R8G8B8, 4, 4, kDspTexDynamic, 2);
  const int32_t target = f.textures->CreateTexture(kDspPfA8R8G8B8, 4, 4, kDspTexRenderTarget, 2);
  const int32_t plain = f.textures->CreateTexture(kDspPfA8R8G8B8, 4, 4, kDspTexDefaultPool, 2);
  const int32_t volume = f.textures->CreateTexture(kDspPfA8R8G8B8, 4, 4, 0, 3);
  ASSERT_GE(volume, 0);
  // Asking for a dynamic texture adds the default-pool flag without the caller naming it.
  EXPECT_EQ(f.textures->GetEntry(dynamic)->flags, kDspTexDynamic | kDspTexDefaultPool);
  SDspLockedRect locked;
  // A texture in the default pool can be locked only if it is dynamic, so the plain one and the
  // render target are refused, while the dynamic one is locked at the end of the test.
  EXPECT_FALSE(f.textures->LockTexture(plain, locked, 3));
  EXPECT_FALSE(f.textures->LockTexture(target, locked, 3));
  EXPECT_FALSE(f.textures->LockTexture(volume, locked, 3));  // no rectangle lock of a volume
  for (uint32_t mode : {5u, 3u}) {
    ASSERT_TRUE(f.textures->LockTexture(managed, locked, mode));
    // Four texels of 4 bytes per row, with no padding.
    EXPECT_EQ(locked.pitch, 16u);
    EXPECT_EQ(locked.format, uint32_t{kDspPfA8R8G8B8});
    // The dynamic texture is refused only because the managed one holds the single lock; after the
    // unlock it succeeds. This is also why UnlockTexture takes no handle.
    EXPECT_FALSE(f.textures->LockTexture(dynamic, locked, 3));  // one lock at a time
    f.textures->UnlockTexture();
  }
  EXPECT_TRUE(f.textures->LockTexture(dynamic, locked, 3));
  f.textures->UnlockTexture();
}

TEST(DspBaseTexturesDX9, CopiesPickTheirRuleAndClipToTheDestination) {
  STextureFixture f;
  const int32_t system = f.textures->CreateTexture(kDspPfA8R8G8B8, 4, 4, kDspTexSystemMemory, 2);
  const int32_t big = f.textures->CreateTexture(kDspPfA8R8G8B8, 8, 8, kDspTexDefaultPool, 2);
  const int32_t small = f.textures->CreateTexture(kDspPfA8R8G8B8, 4, 4, kDspTexDefaultPool, 2);
  const int32_t managed565 = f.textures->CreateTexture(kDspPfR5G6B5, 4, 4, 0, 2);
  SDspLockedRect locked;
  ASSERT_TRUE(f.textures->LockTexture(system, locked, 3));
  for (uint32_t i = 0; i < 16; ++i) reinterpret_cast<uint32_t*>(locked.data)[i] = 0xFFFF0000u;
  f.textures->UnlockTexture();
  CDspRecordDevice& device = *f.display.Device();
  // Clears the calls made while creating and filling the textures, so the counts below belong to
  // the copies alone.
  device.ClearLog();
  // Rule 1: system memory into the default pool.
  EXPECT_TRUE(f.textures->CopyTexture(system, small, 0, 0, 0));
  EXPECT_EQ(device.CountCalls(EDspRecordOp::UpdateSurface), 1u);
  // Rule 2: an 8 x 8 source at (2, 2) of a 4 x 4 destination is clipped to it.
  EXPECT_TRUE(f.textures->CopyTexture(big, small, 2, 2, 0));
  EXPECT_EQ(device.CountCalls(EDspRecordOp::StretchRect), 1u);
  // Rule 4: on the CPU, converting the format.
  EXPECT_TRUE(f.textures->CopyTexture(system, managed565, 1, 1, 0));
  // The copy starts at (1, 1), which is index 1 x 4 + 1 = 5 and holds the red source. Index 0 lies
  // outside it and reads as opaque black, since R5G6B5 stores no alpha.
  const std::vector<uint32_t> texels = f.Level(managed565, 0);
  EXPECT_EQ(texels[0], 0xFF000000u);
  EXPECT_EQ(texels[5], 0xFFFF0000u);
}

TEST(DspBaseTexturesDX9, HandlesSurviveAResetWithTheirContentsWhereTheyCanBeHad) {
  STextureFixture f;
  STestDdsSpec spec;
  spec.width = spec.height = 4;
  f.folder.WriteFile("wall.dds", TestWriteDds(spec));
  // In the default pool, so its contents are lost in the reset and have to be read again from
  // wall.dds.
  const int32_t loaded = f.textures->LoadTexture("wall", kDspTexDefaultPool, 0.0f);
  const int32_t empty = f.textures->CreateTexture(kDspPfA8R8G8B8, 4, 4, kDspTexRenderTarget, 2);
  // Asks not to be made again: after the reset its handle still has an entry, but no device
  // texture behind it.
  const int32_t once = f.textures->CreateTexture(kDspPfA8R8G8B8, 4, 4, kDspTexRenderTarget | kDspTexNotRecreated, 2);
  const int32_t managed = f.textures->CreateTexture(kDspPfA8R8G8B8, 4, 4, 0, 2);
  ASSERT_GE(once, 0);
  // A second holder under the entry's own key. It must keep a valid handle through the reset, and
  // the reset must not change the count of 2.
  CDspStdTexture shared(f.textures->GetEntry(loaded)->key, 0.0f, kDspTexDefaultPool);
  EXPECT_EQ(shared.GetHandle(), loaded);
  // Remembered to show that a managed texture survives as the same device object and is not made
  // anew.
  IDspBaseTexture9* managedObject = f.textures->GetEntry(managed)->texture;

  f.display.Main().ResetDevice();
  EXPECT_EQ(f.display.Device()->CountDefaultPoolResources() > 0, true);
  EXPECT_EQ(f.Level(loaded, 0), TestExpectedLevel(spec, 0, 0));
  EXPECT_NE(f.textures->GetEntry(empty)->texture, nullptr);
  EXPECT_EQ(f.textures->GetEntry(once)->texture, nullptr);
  EXPECT_EQ(f.textures->GetEntry(managed)->texture, managedObject);
  EXPECT_EQ(shared.GetHandle(), loaded);
  EXPECT_EQ(f.textures->GetEntry(loaded)->references, 2u);
}

// What code wrote into a texture has no file to come back from: it is kept
// across every reset, a resize's, a mode change's and a lost device's.
TEST(DspBaseTexturesDX9, TexturesMadeByCodeKeepTheirTexelsAcrossResets) {
  STextureFixture f;
  struct SMade {
    const char* what;
    int32_t handle;
    // Texel i holds mark + i, so a moved or swapped texel shows. The largest step of 15 stays
    // within the blue byte, 0x30 + 15 being 0x3F.
    uint32_t mark;
  };
  const SMade made[] = {
      {"dynamic (an interface atlas)", f.textures->CreateTexture(kDspPfA8R8G8B8, 4, 4, kDspTexDynamic | kDspTexSingleLevel, 2), 0xFF102030u},
      {"system memory", f.textures->CreateTexture(kDspPfA8R8G8B8, 4, 4, kDspTexSystemMemory, 2), 0xFF405060u},
  };
  auto pattern = [](uint32_t mark) {
    std::vector<uint32_t> texels(16);
    for (uint32_t i = 0; i < 16; ++i) texels[i] = mark + i;
    return texels;
  };
  for (const SMade& m : made) {
    SCOPED_TRACE(m.what);
    ASSERT_GE(m.handle, 0);
    SDspLockedRect locked;
    ASSERT_TRUE(f.textures->LockTexture(m.handle, locked, kDspLockWrite));
    for (uint32_t y = 0; y < 4; ++y) {
      for (uint32_t x = 0; x < 4; ++x) {
        // Steps by the locked pitch, since a dynamic texture's rows may be padded.
        reinterpret_cast<uint32_t*>(locked.data + size_t{y} * locked.pitch)[x] = m.mark + y * 4 + x;
      }
    }
    f.textures->UnlockTexture();
  }
  const int32_t buffer = f.textures->CreatePixelBuffer(4, 4, kDspPfA8R8G8B8);
  uint8_t* bytes = f.textures->LockPixelBuffer(buffer, kDspLockWrite);
  ASSERT_NE(bytes, nullptr);
  // The 4 x 4 buffer has 64 bytes, and 63 x 3 = 189 still fits in one byte, so no two positions
  // hold the same value.
  for (uint32_t i = 0; i < 64; ++i) bytes[i] = static_cast<uint8_t>(i * 3);
  f.textures->UnlockPixelBuffer(buffer);

  auto expectKept = [&](const char* after) {
    SCOPED_TRACE(after);
    for (const SMade& m : made) {
      SCOPED_TRACE(m.what);
      EXPECT_EQ(f.Level(m.handle, 0), pattern(m.mark));
      // The copies kept for the reset have to be given back once the texels are restored, or each
      // reset would leave a second copy in memory.
      EXPECT_TRUE(f.textures->GetEntry(m.handle)->keptLevels.empty());
    }
    uint8_t* read = f.textures->LockPixelBuffer(buffer, kDspLockRead);
    ASSERT_NE(read, nullptr);
    for (uint32_t i = 0; i < 64; ++i) EXPECT_EQ(read[i], static_cast<uint8_t>(i * 3)) << i;
    f.textures->UnlockPixelBuffer(buffer);
  };
  // The three resets run on the same textures one after another, so the contents have to be saved
  // afresh each time, from what the previous reset restored.
  f.display.Main().ResetDevice();
  expectKept("a reset with the same parameters");
  f.display.Main().ResizeBackBuffer();
  expectKept("a resize");
  // A lost device cannot be reset at once: the frame fails until the recorder reports it as
  // resettable, and the next frame then does the reset and says so.
  f.display.Recorder().LoseDevice();
  bool reset = false;
  EXPECT_FALSE(f.display.Frame(&reset));
  f.display.Recorder().MakeResettable();
  EXPECT_TRUE(f.display.Frame(&reset));
  EXPECT_TRUE(reset);
  expectKept("a lost device");
}

TEST(DspTexture, ObjectsShareByNameAndReleaseThroughTheManager) {
  STextureFixture f;
  f.folder.WriteFile("bark.tga", TestWriteTga(STestTgaSpec{}));
  const uint32_t before = f.textures->GetTextureCount();
  {
    // Held by pointer so that it can be destroyed while b still uses the same entry.
    auto a = std::make_unique<CDspStdTexture>("bark", 0.0f, 0x200);
    CDspStdTexture b("Bark.tga", 0.0f, 0);
    EXPECT_EQ(a->GetHandle(), b.GetHandle());
    EXPECT_EQ(a->GetInfo().width, 4u);
    CDspStdCubeTexture sharing(*a);
    EXPECT_EQ(sharing.GetHandle(), a->GetHandle());
    // Sharing from another object takes over the handle but not the flags: a was made with 0x200
    // and this one reports 0.
    EXPECT_EQ(sharing.GetFlags(), 0u);
    // The entry outlives its first holder, and b can still lock it.
    a.reset();
    SDspLockedRect locked;
    EXPECT_TRUE(b.Lock(locked));
    CDspDynamicTexture other(4, 4, kDspPfA8R8G8B8, true, false, 2, false);
    EXPECT_EQ(other.GetFlags(), 0x9u);
    // The lock limit holds across texture objects as well, and a refused lock leaves the locked
    // handle as it was.
    EXPECT_FALSE(other.Lock(locked));  // the first stays locked
    EXPECT_EQ(f.textures->GetLockedHandle(), b.GetHandle());
    b.Unlock();
  }
  // All holders are gone at the end of the block, so the count is back to what it was before the
  // first load.
  EXPECT_EQ(f.textures->GetTextureCount(), before);

  // From a stream: a size, then the file; system-memory textures keep full size.
  f.SetBias(-2);
  STestBmpSpec bmp;
  bmp.width = bmp.height = 8;
  const std::string file = TestWriteBmp(bmp);
  std::string stream(4, '\0');
  // The size goes first as four bytes, lowest byte first. The reader has to take exactly that many
  // bytes after it, which the end-of-stream check below confirms.
  for (int i = 0; i < 4; ++i) stream[i] = static_cast<char>((file.size() >> (8 * i)) & 0xFF);
  stream += file;
  CBaseMemoryStreamInput in(stream.data(), static_cast<uint32_t>(stream.size()), false);
  CDspStdSysMemTexture sys(in);
  ASSERT_TRUE(sys.IsValid());
  // A bias of -2 would take 8 down to 2, but a system-memory texture ignores it.
  EXPECT_EQ(sys.GetInfo().width, 8u);
  EXPECT_TRUE(in.IsEof());
}

TEST(DspBaseTexturesDX9, SavedTexturesReadBackAndUnwritableFormatsAreRefused) {
  STextureFixture f;
  STestDdsSpec spec;
  spec.width = 5;
  spec.height = 3;
  // Alpha is forced to 0xFF because the same texels are compared for BMP as well, which reads back
  // opaque.
  spec.pixels = [](uint32_t, uint32_t, uint32_t x, uint32_t y, uint32_t) { return 0xFF000000u | TestPattern(0, 0, x, y, 0); };
  f.folder.WriteFile("tile.dds", TestWriteDds(spec));
  CDspStdTexture tile("tile", 0.0f, kDspTexSingleLevel);
  for (uint32_t format : {kDspImageBmp, kDspImageTga, kDspImageDds, kDspImagePng}) {
    SCOPED_TRACE(format);
    CBaseMemoryStreamOutput out;
    tile.SaveToStream(out, format, true);
    ASSERT_GT(out.Tell(), 4u);
    const auto* bytes = static_cast<const uint8_t*>(out.GetData());
    SDspImageData image;
    // The file starts after the first four bytes of the stream, so these are skipped before
    // decoding.
    ASSERT_TRUE(Decode(std::string(reinterpret_cast<const char*>(bytes) + 4, out.Tell() - 4), image));
    EXPECT_EQ(ImageTexels(image, 0, 0), TestExpectedLevel(spec, 0, 0));
  }
  CBaseMemoryStreamOutput out;
  // The format is refused before anything is written: the stream stays empty, without even the
  // leading four bytes, and one log line names the format.
  tile.SaveToStream(out, kDspImagePpm, true);
  EXPECT_EQ(out.Tell(), 0u);
  EXPECT_EQ(f.display.CountLogLines("cannot be saved in file format 4"), 1u);
}

TEST(DspBaseTexturesDX9, PixelBuffersCopyFromTheBottomAndFeedCursorsAndBackBufferCopies) {
  STextureFixture f;
  const int32_t buffer = f.textures->CreatePixelBuffer(2, 2, kDspPfA8R8G8B8);
  const int32_t texture = f.textures->CreateTexture(kDspPfA8R8G8B8, 4, 4, 0, 2);
  ASSERT_GE(buffer, 0);
  uint8_t* bits = f.textures->LockPixelBuffer(buffer, 3);
  ASSERT_NE(bits, nullptr);
  for (int i = 0; i < 4; ++i) reinterpret_cast<uint32_t*>(bits)[i] = 0xFF00FF00u;
  f.textures->UnlockPixelBuffer(buffer);
  EXPECT_EQ(f.textures->GetLockedHandle(), -1);  // pixel-buffer locks are not the texture lock
  // y = 0 is the bottom: rows 2 and 3 of the texture, columns 1 and 2.
  f.textures->CopyPixelBufferToTexture(buffer, texture, 1, 0);
  // The buffer is 2 high and the texture 4, so y = 0 at the bottom means first row 4 - 2 - 0 = 2.
  // Index 2 x 4 + 1 is the buffer's upper left corner and 3 x 4 + 2 its lower right; row 1 stays
  // untouched.
  const std::vector<uint32_t> texels = f.Level(texture, 0);
  EXPECT_EQ(texels[2 * 4 + 1], 0xFF00FF00u);
  EXPECT_EQ(texels[3 * 4 + 2], 0xFF00FF00u);
  EXPECT_EQ(texels[1 * 4 + 1], 0u);

  CDspRecordDevice& device = *f.display.Device();
  CDspStdTexture cursor(4, 4, kDspPfA8R8G8B8, 0);
  f.display.Main().SetCursorImage(&cursor, 1, 2);
  EXPECT_EQ(device.CountCalls(EDspRecordOp::SetCursorProperties), 1u);
  CDspRendertargetTexture copy(64, 64, kDspPfA8R8G8B8, 0);
  f.display.Main().CopyBackBuffer(&copy);
  EXPECT_EQ(device.CountCalls(EDspRecordOp::StretchRect), 1u);
  // The count of 1 after this call is still the one from CopyBackBuffer, so the call reached the
  // device with nothing.
  f.display.Main().CopyRenderTarget(&copy);  // no view is active: nothing
  EXPECT_EQ(device.CountCalls(EDspRecordOp::StretchRect), 1u);
  EXPECT_TRUE(f.display.Boxes().empty());
}

TEST(DspBaseTexturesDX9, GeneratedMipLevelsFilterLevelZeroOfEveryFace) {
  STextureFixture f;
  STestDdsSpec plain;
  plain.width = plain.height = 8;
  plain.levels = 4;
  STestDdsSpec cube = plain;
  cube.cube = true;
  STestDdsSpec dxt = Dxt1(8, 2);
  f.folder.WriteFile("plain.dds", TestWriteDds(plain));
  f.folder.WriteFile("cube.dds", TestWriteDds(cube));
  f.folder.WriteFile("dxt.dds", TestWriteDds(dxt));
  const int32_t box = f.textures->LoadTexture("plain", 0, 0.0f);
  const int32_t point = f.textures->LoadTexture("cube", kDspTexPointMipmaps, 0.0f);
  ASSERT_TRUE(box >= 0 && point >= 0);
  // Level 0 (face +X of the cube) becomes red 16 x, green 16 y, blue a checker.
  for (int32_t handle : {box, point}) {
    SDspLockedRect locked;
    ASSERT_TRUE(f.textures->LockTexture(handle, locked, 3));
    for (uint32_t y = 0; y < 8; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(locked.data + y * locked.pitch);
      // The chessboard in blue tells the filters apart: averaging gives a middle value, picking
      // gives 0 or 255.
      for (uint32_t x = 0; x < 8; ++x) row[x] = 0xFF000000u | (16 * x) << 16 | (16 * y) << 8 | ((x + y) & 1) * 255;
    }
    f.textures->UnlockTexture();
    ASSERT_TRUE(f.textures->GenerateMipLevels(handle));
  }
  // Box: each 2 x 2 rounded (16 x + 8, half the checker); point: the top-left texel.
  std::vector<uint32_t> boxed, picked;
  for (uint32_t y = 0; y < 4; ++y) {
    for (uint32_t x = 0; x < 4; ++x) {
      // Texels 2x and 2x + 1 hold 32x and 32x + 16 in red, whose mean is 32x + 8. Blue has 255
      // twice in four, 127.5, rounded up to 128.
      boxed.push_back(0xFF000000u | (32 * x + 8) << 16 | (32 * y + 8) << 8 | 128);
      // The picked texel has two even coordinates, so its blue is 0.
      picked.push_back(0xFF000000u | (32 * x) << 16 | (32 * y) << 8);
    }
  }
  EXPECT_EQ(f.Level(box, 1), boxed);
  EXPECT_EQ(f.Level(box, 3), std::vector<uint32_t>{0xFF383880u});  // 1 x 1: (24 + 88) / 2, each level rounded
  EXPECT_EQ(f.Level(point, 1, 0), picked);
  // The other faces are rebuilt from their own level 0.
  std::vector<uint32_t> face3;
  for (uint32_t y = 0; y < 4; ++y) {
    // Face 3 was not written by code and still holds the file's pattern, so its level 1 has to
    // consist of every second texel of its own level 0.
    for (uint32_t x = 0; x < 4; ++x) face3.push_back(TestPattern(3, 0, 2 * x, 2 * y, 0));
  }
  EXPECT_EQ(f.Level(point, 1, 3), face3);

  // Block-compressed levels have no CPU filter; one level has nothing to do.
  const int32_t compressed = f.textures->LoadTexture("dxt", 0, 0.0f);
  // Read before the call, to show that a refused request leaves the stored levels as they were.
  const std::vector<uint32_t> before = f.Level(compressed, 1);
  EXPECT_FALSE(f.textures->GenerateMipLevels(compressed));
  EXPECT_EQ(f.Level(compressed, 1), before);
  EXPECT_TRUE(f.textures->GenerateMipLevels(f.textures->CreateTexture(kDspPfA8R8G8B8, 4, 4, kDspTexSingleLevel, 2)));
  // A handle without a texture is a failure, unlike the single-level texture above, where there is
  // nothing to build and the call succeeds.
  EXPECT_FALSE(f.textures->GenerateMipLevels(-1));
}
