#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dsp/image/DspImageCodec.h"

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
  const std::string pngClaim = "PNG: a file of " + std::to_string(png.size()) + " bytes cannot hold an image of 8192 x 8192";
  const std::string jpgClaim = "JPG: a file of " + std::to_string(jpg.size()) + " bytes cannot hold an image of 8192 x 8192";
  struct Case {
    const char* name;
    bool png;
    std::vector<uint8_t> bytes;
    const char* error;  // the start of the error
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
      {"PNG claiming a huge picture", true, claimPng, pngClaim.c_str()},
      {"JPG claiming a huge picture", false, claimJpg, jpgClaim.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SDspRgbaImage image;
    std::string error;
    const bool read = c.png ? DspReadPng(c.bytes.data(), c.bytes.size(), image, &error)
                            : DspReadJpeg(c.bytes.data(), c.bytes.size(), image, &error);
    EXPECT_FALSE(read);
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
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
