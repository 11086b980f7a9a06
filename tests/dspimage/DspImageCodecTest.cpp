#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dsp/DspImage.h"
#include "dsp/image/DspImageCodec.h"
#include "support/DspTestJpeg.h"

namespace {

// Every byte different from its neighbours, alpha included.
SDspRgbaImage Pattern(uint32_t width, uint32_t height) {
  SDspRgbaImage image{width, height, std::vector<uint8_t>(size_t{width} * height * 4)};
  for (size_t i = 0; i < image.rgba.size(); ++i) image.rgba[i] = static_cast<uint8_t>(i * 37 + i / 7);
  return image;
}

// A smooth opaque gradient, which JPG keeps closely.
SDspRgbaImage Gradient(uint32_t width, uint32_t height) {
  SDspRgbaImage image{width, height, std::vector<uint8_t>(size_t{width} * height * 4)};
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t* p = &image.rgba[(size_t{y} * width + x) * 4];
      p[0] = static_cast<uint8_t>(x * 255 / width);
      p[1] = static_cast<uint8_t>(y * 255 / height);
      p[2] = 128;
      p[3] = 255;
    }
  }
  return image;
}

void PutBigEndian32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

std::vector<uint8_t> ArithmeticJpeg(uint32_t side, bool noisy = false, bool arithmetic = true) {
  return TestLibJpeg(side, noisy, arithmetic);
}
std::vector<uint8_t> ProgressiveJpeg(int components, bool arithmetic, uint32_t side = 16, bool noisy = false) {
  return TestLibJpeg(side, noisy, arithmetic, components, ETestJpegScans::kProgressive);
}

void AppendPngChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& body) {
  const size_t at = png.size();
  png.resize(at + 4);
  PutBigEndian32(png, at, static_cast<uint32_t>(body.size()));
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), body.begin(), body.end());
  const uint32_t crc = static_cast<uint32_t>(crc32(0, png.data() + at + 4, static_cast<uInt>(body.size() + 4)));
  png.resize(png.size() + 4);
  PutBigEndian32(png, png.size() - 4, crc);
}

// A PNG of one-bit grey pixels whose pixel data is the given bytes.
std::vector<uint8_t> OneBitPng(uint32_t width, uint32_t height, const std::vector<uint8_t>& idat) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header(13, 0);
  PutBigEndian32(header, 0, width);
  PutBigEndian32(header, 4, height);
  header[8] = 1;  // bit depth; colour type 0, grey
  AppendPngChunk(png, "IHDR", header);
  AppendPngChunk(png, "IDAT", idat);
  AppendPngChunk(png, "IEND", {});
  return png;
}

// The JPG with `count` comment segments of `bytes` bytes each after its
// start-of-image marker.
std::vector<uint8_t> WithJpegComments(const std::vector<uint8_t>& jpg, int count, uint16_t bytes) {
  std::vector<uint8_t> out(jpg.begin(), jpg.begin() + 2);
  for (int i = 0; i < count; ++i) {
    const uint16_t length = static_cast<uint16_t>(bytes + 2);
    out.insert(out.end(), {0xFF, 0xFE, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
    out.insert(out.end(), bytes, 'x');
  }
  out.insert(out.end(), jpg.begin() + 2, jpg.end());
  return out;
}

// The JPG with `count` restart markers at the start of its first scan's data.
std::vector<uint8_t> WithRestartMarkers(const std::vector<uint8_t>& jpg, int count) {
  for (size_t i = 2; i + 3 < jpg.size(); ++i) {
    if (jpg[i] != 0xFF || jpg[i + 1] != 0xDA) continue;
    const size_t data = i + 2 + (size_t{jpg[i + 2]} << 8 | jpg[i + 3]);
    std::vector<uint8_t> out(jpg.begin(), jpg.begin() + static_cast<long>(data));
    for (int k = 0; k < count; ++k) out.insert(out.end(), {0xFF, static_cast<uint8_t>(0xD0 + k % 8)});
    out.insert(out.end(), jpg.begin() + static_cast<long>(data), jpg.end());
    return out;
  }
  return jpg;
}

// A zlib stream of the rows one after the other.
std::vector<uint8_t> Deflated(const std::vector<std::vector<uint8_t>>& rows) {
  std::vector<uint8_t> raw;
  for (const auto& row : rows) raw.insert(raw.end(), row.begin(), row.end());
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(size);
  compress(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
  packed.resize(size);
  return packed;
}

struct SPngBuffer {
  std::vector<uint8_t> bytes;
};

// An interlaced RGBA PNG, by libpng's own writer.
std::vector<uint8_t> InterlacedPng(const SDspRgbaImage& image) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  SPngBuffer out;
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t n) {
        auto* o = static_cast<SPngBuffer*>(png_get_io_ptr(p));
        o->bytes.insert(o->bytes.end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_ADAM7,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_bytep> rows;
  for (uint32_t y = 0; y < image.height; ++y) {
    rows.push_back(const_cast<png_bytep>(image.rgba.data() + size_t{y} * image.width * 4));
  }
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out.bytes;
}

}  // namespace

TEST(DspImageCodec, PngRoundTripsExactly) {
  const SDspRgbaImage image = Pattern(37, 23);
  std::vector<uint8_t> file;
  std::string error;
  ASSERT_TRUE(DspWritePng(image, file, &error)) << error;
  EXPECT_TRUE(DspIsPng(file.data(), file.size()));
  SDspRgbaImage back;
  ASSERT_TRUE(DspReadPng(file.data(), file.size(), back, &error)) << error;
  EXPECT_EQ(back.width, 37u);
  EXPECT_EQ(back.height, 23u);
  EXPECT_EQ(back.rgba, image.rgba);
}

TEST(DspImageCodec, JpgRoundTripsWithinItsLoss) {
  const SDspRgbaImage image = Gradient(64, 48);
  std::vector<uint8_t> file;
  std::string error;
  ASSERT_TRUE(DspWriteJpeg(image, 95, file, &error)) << error;
  SDspRgbaImage back;
  ASSERT_TRUE(DspReadJpeg(file.data(), file.size(), back, &error)) << error;
  ASSERT_EQ(back.rgba.size(), image.rgba.size());
  int worst = 0;
  for (size_t i = 0; i < image.rgba.size(); ++i) worst = std::max(worst, std::abs(back.rgba[i] - image.rgba[i]));
  EXPECT_LE(worst, 6);
}

TEST(DspImageCodec, DamagedAndOversizedFilesAreRefusedWithANamedError) {
  std::vector<uint8_t> png;
  std::vector<uint8_t> jpg;
  ASSERT_TRUE(DspWritePng(Pattern(16, 16), png, nullptr));
  ASSERT_TRUE(DspWriteJpeg(Gradient(16, 16), 90, jpg, nullptr));

  // A PNG claiming 100000 x 100000 pixels, with a valid header checksum so
  // that only the size refuses it.
  std::vector<uint8_t> hugePng = png;
  PutBigEndian32(hugePng, 16, 100000);
  PutBigEndian32(hugePng, 20, 100000);
  PutBigEndian32(hugePng, 29, static_cast<uint32_t>(crc32(0, hugePng.data() + 12, 17)));
  // A JPG whose frame header claims 60000 x 60000 pixels.
  std::vector<uint8_t> hugeJpg = jpg;
  for (size_t i = 2; i + 8 < hugeJpg.size(); ++i) {
    if (hugeJpg[i] == 0xFF && hugeJpg[i + 1] == 0xC0) {
      hugeJpg[i + 5] = 0xEA;
      hugeJpg[i + 6] = 0x60;
      hugeJpg[i + 7] = 0xEA;
      hugeJpg[i + 8] = 0x60;
      break;
    }
  }
  // The same files claiming the largest picture the readers accept: a few
  // hundred bytes cannot hold it, and the read ends before its buffer exists.
  std::vector<uint8_t> claimPng = png;
  PutBigEndian32(claimPng, 16, 8192);
  PutBigEndian32(claimPng, 20, 8192);
  PutBigEndian32(claimPng, 29, static_cast<uint32_t>(crc32(0, claimPng.data() + 12, 17)));
  std::vector<uint8_t> claimJpg = hugeJpg;
  for (size_t i = 2; i + 8 < claimJpg.size(); ++i) {
    if (claimJpg[i] == 0xFF && claimJpg[i + 1] == 0xC0) {
      claimJpg[i + 5] = claimJpg[i + 7] = 0x20;
      claimJpg[i + 6] = claimJpg[i + 8] = 0x00;
      break;
    }
  }
  // A grey JPG in arithmetic coding claiming the same: its data ends at once,
  // and the decoder would supply zeros for every row after it.
  std::vector<uint8_t> arithJpg = ArithmeticJpeg(16);
  TestClaimJpegSize(arithJpg, 8192, 8192);
  // A one-bit PNG of 8192 x 8192 with about as many bytes as such a picture
  // can pack into: its pixel data breaks after the stream's header.
  std::vector<uint8_t> brokenData(9000, 0x5A);
  brokenData[0] = 0x78;
  brokenData[1] = 0x9C;
  brokenData[2] = 0xFF;  // a block of the reserved type
  const std::vector<uint8_t> brokenPng = OneBitPng(8192, 8192, brokenData);
  // The same whose pixel data stops after its first rows.
  std::vector<uint8_t> firstRows(8192 / 8 + 1, 0);
  std::vector<uint8_t> packed(compressBound(static_cast<uLong>(firstRows.size() * 4)));
  uLongf packedSize = static_cast<uLongf>(packed.size());
  std::vector<uint8_t> fourRows;
  for (int i = 0; i < 4; ++i) fourRows.insert(fourRows.end(), firstRows.begin(), firstRows.end());
  compress(packed.data(), &packedSize, fourRows.data(), static_cast<uLong>(fourRows.size()));
  packed.resize(packedSize);
  packed.resize(9000, 0);  // padding after the stream's end
  const std::vector<uint8_t> shortPng = OneBitPng(8192, 8192, packed);
  const char* const claim = "bytes of pixel data cannot hold an image of 8192 x 8192";
  // Padding carries no pixels: the arithmetic JPG behind 131 KB of comments,
  // the JPG claiming the picture with 220 KB of restart markers in its scan
  // (more bytes than a bit a block of its three components needs).
  const std::vector<uint8_t> paddedArithJpg = WithJpegComments(arithJpg, 3, 45000);
  const std::vector<uint8_t> restartJpg = WithRestartMarkers(claimJpg, 110000);
  // A one-bit PNG of 8192 x 8192 whose pixel data inflates whole, with a row
  // that names filter 7 or with a wrong checksum on its pixel data (padded
  // after the stream's end to the bytes such a picture needs at least).
  std::vector<std::vector<uint8_t>> rows(8192, std::vector<uint8_t>(8192 / 8 + 1, 0));
  const auto padded = [](std::vector<uint8_t> stream) {
    if (stream.size() < 9000) stream.resize(9000, 0);
    return stream;
  };
  rows[4000][0] = 7;
  const std::vector<uint8_t> badFilterPng = OneBitPng(8192, 8192, padded(Deflated(rows)));
  rows[4000][0] = 0;
  std::vector<uint8_t> badChecksumPng = OneBitPng(8192, 8192, padded(Deflated(rows)));
  badChecksumPng[badChecksumPng.size() - 13] ^= 1;  // the last byte of the IDAT checksum
  struct Case {
    const char* name;
    bool png;
    std::vector<uint8_t> bytes;
    const char* error;  // a part of the error
  };
  const Case cases[] = {
      {"a JPG read as PNG", true, jpg, "PNG: not a PNG file"},
      {"a PNG read as JPG", false, png, "JPG: not a JPG file"},
      {"empty", true, {}, "PNG: not a PNG file"},
      {"PNG cut in its header", true, {png.begin(), png.begin() + 20}, "PNG: "},
      {"PNG cut in its pixels", true, {png.begin(), png.end() - 30}, "PNG: "},
      {"PNG too large", true, hugePng, "PNG: an image of 100000 x 100000 is too large"},
      {"JPG cut in its header", false, {jpg.begin(), jpg.begin() + 40}, "JPG: "},
      {"JPG cut in its pixels", false, {jpg.begin(), jpg.begin() + static_cast<long>(jpg.size() / 2)}, "JPG: "},
      {"JPG too large", false, hugeJpg, "JPG: an image of 60000 x 60000 is too large"},
      {"PNG claiming a huge picture", true, claimPng, claim},
      {"JPG claiming a huge picture", false, claimJpg, claim},
      {"arithmetic JPG claiming a huge picture", false, arithJpg, claim},
      {"arithmetic JPG claiming a huge picture behind comments", false, paddedArithJpg, claim},
      {"JPG claiming a huge picture with restart markers", false, restartJpg, claim},
      {"one-bit PNG whose pixel data breaks", true, brokenPng,
       "PNG: the pixel data of an image of 8192 x 8192 is damaged or ends early"},
      {"one-bit PNG whose pixel data ends early", true, shortPng,
       "PNG: the pixel data of an image of 8192 x 8192 is damaged or ends early"},
      {"one-bit PNG with an unknown row filter", true, badFilterPng,
       "PNG: a row of the pixel data of an image of 8192 x 8192 names an unknown filter"},
      {"one-bit PNG with a wrong checksum on its pixel data", true, badChecksumPng,
       "PNG: the checksum of chunk IDAT is wrong"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SDspRgbaImage image;
    std::string error;
    const bool read = c.png ? DspReadPng(c.bytes.data(), c.bytes.size(), image, &error)
                            : DspReadJpeg(c.bytes.data(), c.bytes.size(), image, &error);
    EXPECT_FALSE(read);
    // The kind's prefix, then the error's text (or its start).
    EXPECT_EQ(error.rfind(c.png ? "PNG: " : "JPG: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_TRUE(image.rgba.empty());
    EXPECT_EQ(image.width, 0u);
  }
}

// The bound on what a file can hold never refuses a real file: flat pictures
// compress best of all.
TEST(DspImageCodec, FlatLargePicturesStillRead) {
  SDspRgbaImage flat{1024, 1024, std::vector<uint8_t>(size_t{1024} * 1024 * 4, 200)};
  std::vector<uint8_t> png;
  std::vector<uint8_t> jpg;
  std::string error;
  ASSERT_TRUE(DspWritePng(flat, png, &error)) << error;
  ASSERT_TRUE(DspWriteJpeg(flat, 10, jpg, &error)) << error;
  SDspRgbaImage back;
  EXPECT_TRUE(DspReadPng(png.data(), png.size(), back, &error)) << error;
  EXPECT_EQ(back.rgba, flat.rgba);
  EXPECT_TRUE(DspReadJpeg(jpg.data(), jpg.size(), back, &error)) << error;
  EXPECT_EQ(back.rgba.size(), flat.rgba.size());
  // Comments do not count against a real picture either.
  const std::vector<uint8_t> commented = WithJpegComments(jpg, 2, 20000);
  EXPECT_TRUE(DspReadJpeg(commented.data(), commented.size(), back, &error)) << error;
  EXPECT_EQ(back.rgba.size(), flat.rgba.size());
}

// Arithmetic coding and interlacing are read where the file holds its
// picture. (Arithmetic coding packs a flat picture into a few bytes whatever
// its size: the reader wants a bit of coded data a block, which a picture
// with content has.)
TEST(DspImageCodec, ArithmeticJpgAndInterlacedPngRead) {
  const std::vector<uint8_t> jpg = ArithmeticJpeg(64, true);
  SDspRgbaImage back;
  std::string error;
  ASSERT_TRUE(DspReadJpeg(jpg.data(), jpg.size(), back, &error)) << error;
  EXPECT_EQ(back.width, 64u);
  for (size_t i = 0; i < back.rgba.size(); ++i) {
    EXPECT_NEAR(back.rgba[i], i % 4 == 3 ? 255 : TestJpegNoise(i / 4), 12) << i;
  }

  for (const auto& [w, h] : {std::pair{37u, 23u}, {1u, 1u}, {3u, 9u}}) {
    const SDspRgbaImage image = Pattern(w, h);
    const std::vector<uint8_t> png = InterlacedPng(image);
    ASSERT_TRUE(DspReadPng(png.data(), png.size(), back, &error)) << error;
    EXPECT_EQ(back.rgba, image.rgba) << w << " x " << h;
  }
}

TEST(DspImageCodec, WritersRefuseAnImageWhoseSizeAndPixelsDisagree) {
  SDspRgbaImage image = Pattern(4, 4);
  image.rgba.pop_back();
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_FALSE(DspWritePng(image, out, &error));
  EXPECT_FALSE(DspWriteJpeg(image, 90, out, &error));
  EXPECT_TRUE(out.empty());
}

namespace {

// The JPG with `bytes` bytes of `value` at the end of its last scan's data.
std::vector<uint8_t> WithScanPadding(std::vector<uint8_t> jpg, size_t bytes, uint8_t value) {
  jpg.insert(jpg.end() - 2, bytes, value);  // before the end-of-image marker
  return jpg;
}

// The JPG with its first scan's data gone and a second scan of the same
// header after it, which holds `bytes` bytes of `value`.
std::vector<uint8_t> WithEmptyScanThenAnother(const std::vector<uint8_t>& jpg, size_t bytes, uint8_t value) {
  for (size_t i = 2; i + 3 < jpg.size(); ++i) {
    if (jpg[i] != 0xFF || jpg[i + 1] != 0xDA) continue;
    const auto data = static_cast<long>(i + 2 + (size_t{jpg[i + 2]} << 8 | jpg[i + 3]));
    std::vector<uint8_t> out(jpg.begin(), jpg.begin() + data);
    out.insert(out.end(), jpg.begin() + static_cast<long>(i), jpg.begin() + data);
    out.insert(out.end(), bytes, value);
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
  }
  return jpg;
}

}  // namespace

// Padded pictures of 8192 x 8192 (256 MB of pixels) in small files, read
// through the codecs every texture and picture of the game is decoded by:
// each is refused with its reason before the picture's buffer exists, so the
// process's memory grows by far less than the picture.
TEST(DspImageCodec, PaddedPicturesAreRefusedBeforeTheirBuffer) {
  // The one-bit grey rows of a blank 8192 x 8192 picture, deflated whole.
  const std::vector<uint8_t> stream = Deflated(std::vector<std::vector<uint8_t>>(8192, std::vector<uint8_t>(1025, 0)));
  // The stream split in two IDAT chunks with a text chunk between: libpng
  // reads only the first.
  std::vector<uint8_t> split;
  {
    const std::vector<uint8_t> one = OneBitPng(8192, 8192, {});
    split.assign(one.begin(), one.begin() + 33);  // the signature and the header
    const auto half = static_cast<long>(stream.size() / 2);
    AppendPngChunk(split, "IDAT", {stream.begin(), stream.begin() + half});
    AppendPngChunk(split, "tEXt", {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'x'});
    AppendPngChunk(split, "IDAT", {stream.begin() + half, stream.end()});
    AppendPngChunk(split, "IEND", {});
  }
  // The stream whole with a wrong checksum at its end.
  std::vector<uint8_t> badAdler = stream;
  badAdler.back() ^= 1;
  // An arithmetic JPG of 16 x 16 claiming 8192 x 8192, its scan emptied and
  // a second scan of 131 KB after it.
  std::vector<uint8_t> arith = ArithmeticJpeg(16);
  TestClaimJpegSize(arith, 8192, 8192);
  // A flat arithmetic JPG of 8192 x 8192, whose few bytes of scan are padded
  // to 131 KB; a Huffman JPG claiming that size with a 131 KB scan.
  std::vector<uint8_t> huffman = ArithmeticJpeg(16, true, false);
  TestClaimJpegSize(huffman, 8192, 8192);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* error;
  } cases[] = {
      {"PNG split by a text chunk", split, "PNG: "},
      {"PNG with a wrong stream checksum", OneBitPng(8192, 8192, badAdler),
       "PNG: the pixel data of an image of 8192 x 8192 is damaged or ends early"},
      {"arithmetic JPG with an empty scan and a second one", WithEmptyScanThenAnother(arith, 131100, 0x5A),
       "bytes of pixel data cannot hold an image of 8192 x 8192"},
      {"arithmetic JPG padded after its data", WithScanPadding(ArithmeticJpeg(8192), 131100, 0), "JPG: "},
      {"Huffman JPG with a 131 KB scan", WithScanPadding(huffman, 131100, 0x5A),
       "bytes of pixel data cannot hold an image of 8192 x 8192"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_LT(c.bytes.size(), 400u * 1024);
    SDspImageData image;
    std::string error;
    bool read = true;
    const STestCost cost =
        TestMeasureCost([&] { read = CDspImageCodecs::Instance().Load(c.bytes.data(), c.bytes.size(), image, error); });
    EXPECT_FALSE(read);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_TRUE(image.surfaces.empty());
    EXPECT_LT(cost.peakBytes, uint64_t{64} << 20);
  }
}

// Pictures of 8192 x 8192 in several scans (progressive, or sequential with
// a scan a component) in small files, read through the
// codecs every texture and picture of the game is decoded by: the scans the
// decoder really reads decide whether the coefficients and the picture are
// made (each shape is refused before them, at a small part of their 128 to
// 384 MB), and a file of thousands of scans is refused before its first.
// Real progressive pictures (large enough for the trial), and one at the
// most scans, still read.
TEST(DspImageCodec, ProgressivePicturesCostWhatTheirScansFill) {
  std::vector<uint8_t> arithApart = TestLibJpeg(16, false, true, 3, ETestJpegScans::kOneAComponent);
  TestClaimJpegSize(arithApart, 8192, 8192);
  std::vector<STestJpegShape> cases = TestHostileJpegShapes();
  const std::string scans = "JPG: the picture has more than 100 scans";
  cases.push_back({"sequential arithmetic colour, a padded scan a component",
                   TestJpegWithPaddedScans(arithApart, 3, 131100, 0), "JPG: "});
  cases.push_back({"Huffman grey: a whole DC scan, then a short one",
                   TestHandMadeProgressiveJpeg({8192, 1, 1, false, true}), "JPG: "});
  cases.push_back({"101 scans", TestHandMadeProgressiveJpeg({1024, 1, 100, false, false}), scans});
  // Those that read (no error).
  cases.push_back({"100 scans", TestHandMadeProgressiveJpeg({1024, 1, 99, false, false}), ""});
  cases.push_back({"libjpeg's own progression in Huffman coding", ProgressiveJpeg(3, false, 1536, true), ""});
  cases.push_back({"libjpeg's own progression in arithmetic coding", ProgressiveJpeg(3, true, 1536, true), ""});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SDspImageData image;
    std::string error;
    bool read = false;
    const STestCost cost =
        TestMeasureCost([&] { read = CDspImageCodecs::Instance().Load(c.bytes.data(), c.bytes.size(), image, error); });
    if (!c.error.empty()) {
      EXPECT_LT(c.bytes.size(), 400u * 1024);
      EXPECT_FALSE(read);
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
      EXPECT_TRUE(image.surfaces.empty());
      EXPECT_LT(cost.peakBytes, uint64_t{64} << 20);
      EXPECT_LT(cost.seconds, 2.0);
    } else {
      EXPECT_TRUE(read) << error;
      EXPECT_FALSE(image.surfaces.empty());
    }
  }
}
