/*
 * Keeps a test picture as tightly packed RGBA bytes and judges it against single colours or a
 * stored golden image. For a golden, Measure counts the pixels past two bounds, Matches holds
 * those counts against the shares allowed for the picture's size, and a mismatch leaves the actual
 * picture and an enlarged difference on disk. TestMatchesGoldenRule applies the same rule to two
 * pictures in memory, without files or the log line.
 */
#include "support/DspTestImage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "dsp/image/DspImageCodec.h"

CTestImage::CTestImage(uint32_t width, uint32_t height)
    : m_width(width), m_height(height), m_rgba(static_cast<size_t>(width) * height * 4, 0) {}

CTestImage CTestImage::FromArgb(const void* bytes, uint32_t width, uint32_t height, uint32_t pitch, bool opaque) {
  CTestImage image(width, height);
  for (uint32_t y = 0; y < height; ++y) {
    // Rows are stepped by pitch, in bytes, because a locked surface may pad them beyond width * 4.
    const auto* row = static_cast<const uint8_t*>(bytes) + static_cast<size_t>(y) * pitch;
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* p = row + x * 4;
      // The source pixel is a little-endian ARGB word, so its bytes lie as blue, green, red,
      // alpha. 0x80FF4020 is stored as 20 40 FF 80 and becomes (255, 64, 32, 128), or alpha 255
      // when `opaque` is set.
      image.Set(x, y, {p[2], p[1], p[0], opaque ? uint8_t{255} : p[3]});
    }
  }
  return image;
}

bool TestReadImageFile(const std::string& path, SDspRgbaImage& out, std::string* error) {
  // Cleared first, so a file that cannot be opened does not leave an older picture in `out`.
  out = SDspRgbaImage{};
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + path;
    return false;
  }
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The content decides the format, not the file name. Whatever is not JPEG goes to the PNG
  // reader, which then reports the error.
  if (DspIsJpeg(bytes.data(), bytes.size())) return DspReadJpeg(bytes.data(), bytes.size(), out, error);
  return DspReadPng(bytes.data(), bytes.size(), out, error);
}

// The caller must keep x and y inside the image, as there is no check: an x equal to the width
// would read the first pixel of the next row.
std::array<uint8_t, 4> CTestImage::At(uint32_t x, uint32_t y) const {
  const size_t i = (static_cast<size_t>(y) * m_width + x) * 4;
  return {m_rgba[i], m_rgba[i + 1], m_rgba[i + 2], m_rgba[i + 3]};
}

void CTestImage::Set(uint32_t x, uint32_t y, std::array<uint8_t, 4> rgba) {
  std::memcpy(&m_rgba[(static_cast<size_t>(y) * m_width + x) * 4], rgba.data(), 4);
}

bool CTestImage::ReadPng(const std::string& path, std::string* error) {
  SDspRgbaImage image;
  // Decodes into a local image, so a failed read leaves this one unchanged.
  if (!TestReadImageFile(path, image, error)) return false;
  m_width = image.width;
  m_height = image.height;
  m_rgba = std::move(image.rgba);
  return true;
}

bool CTestImage::WritePng(const std::string& path, std::string* error) const {
  return DspWritePngFile(path, SDspRgbaImage{m_width, m_height, m_rgba}, error);
}

uint64_t CTestImage::CountDifferent(const CTestImage& other, uint8_t tolerance) const {
  // Pictures of different size count as wholly different. The minimum of 1 keeps an empty image
  // from comparing equal to one with pixels.
  if (m_width != other.m_width || m_height != other.m_height) return std::max<uint64_t>(1, uint64_t{m_width} * m_height);
  uint64_t count = 0;
  for (size_t i = 0; i < m_rgba.size(); i += 4) {
    for (size_t c = 0; c < 4; ++c) {
      // The bytes are promoted to int, so the difference may go negative before abs. A difference
      // equal to the tolerance still passes, and the break counts a pixel once however many
      // channels differ.
      if (std::abs(m_rgba[i + c] - other.m_rgba[i + c]) > tolerance) {
        ++count;
        break;
      }
    }
  }
  return count;
}

CTestImage::SDifference CTestImage::Measure(const CTestImage& other, uint8_t tolerance, uint8_t outlier) const {
  SDifference d;
  if (m_width != other.m_width || m_height != other.m_height) {
    d.sameSize = false;
    d.largest = 255;
    d.overTolerance = d.overOutlier = std::max<uint64_t>(1, uint64_t{m_width} * m_height);
    return d;
  }
  for (size_t i = 0; i < m_rgba.size(); i += 4) {
    int largest = 0;
    for (size_t c = 0; c < 4; ++c) largest = std::max(largest, std::abs(m_rgba[i + c] - other.m_rgba[i + c]));
    d.largest = std::max(d.largest, static_cast<uint8_t>(largest));
    // A pixel is judged by its worst channel. With tolerance 8 and outlier 32, channel differences
    // of 3, 0, 40 and 0 give 40, which adds one to both counts.
    d.overTolerance += largest > tolerance;
    d.overOutlier += largest > outlier;
  }
  return d;
}

// Pictures of different size give an all-zero image of this one's size.
CTestImage CTestImage::Diff(const CTestImage& other) const {
  CTestImage diff(m_width, m_height);
  if (m_width != other.m_width || m_height != other.m_height) return diff;
  for (size_t i = 0; i < m_rgba.size(); i += 4) {
    for (size_t c = 0; c < 3; ++c) {
      // Enlarged 16 times to make small errors visible: a difference of 1 shows as 16, and 16 or
      // more as 255. Alpha is left out, so a pixel that differs in alpha alone shows black.
      diff.m_rgba[i + c] = static_cast<uint8_t>(std::min(255, std::abs(m_rgba[i + c] - other.m_rgba[i + c]) * 16));
    }
    diff.m_rgba[i + 3] = 255;
  }
  return diff;
}

namespace {

std::string Text(std::array<uint8_t, 4> p) {
  return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ", " +
         std::to_string(p[3]) + ")";
}

bool Near(std::array<uint8_t, 4> a, std::array<uint8_t, 4> b, uint8_t tolerance) {
  for (int c = 0; c < 4; ++c) {
    if (std::abs(a[c] - b[c]) > tolerance) return false;
  }
  return true;
}

}  // namespace

::testing::AssertionResult AllPixelsAre(const CTestImage& image, std::array<uint8_t, 4> rgba, uint8_t tolerance) {
  // Without this check the loops would not run and an empty image would pass.
  if (image.Empty()) return ::testing::AssertionFailure() << "the image is empty";
  for (uint32_t y = 0; y < image.Height(); ++y) {
    for (uint32_t x = 0; x < image.Width(); ++x) {
      if (!Near(image.At(x, y), rgba, tolerance)) {
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << Text(image.At(x, y))
                                             << ", not " << Text(rgba);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult PixelIs(const CTestImage& image, uint32_t x, uint32_t y, std::array<uint8_t, 4> rgba,
                                   uint8_t tolerance) {
  // Must come before At, which does not check its position.
  if (x >= image.Width() || y >= image.Height()) return ::testing::AssertionFailure() << "outside the image";
  if (Near(image.At(x, y), rgba, tolerance)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << Text(image.At(x, y)) << ", not "
                                       << Text(rgba);
}

namespace {

uint64_t Pixels(const CTestImage& image) { return uint64_t{image.Width()} * image.Height(); }
// Multiplies before dividing, since dividing first would give 0 for any picture under 10000
// pixels. The result is rounded down: 5 per 10000 of a 64 x 64 picture is 20480 / 10000, so 2
// pixels.
uint64_t AllowedOff(uint64_t points) { return points * kTestGoldenOffPer10000 / 10000; }
uint64_t AllowedOutliers(uint64_t points) { return points * kTestGoldenOutliersPer10000 / 10000; }

bool Matches(const CTestImage& image, const CTestImage::SDifference& d) {
  return d.sameSize && TestWithinGoldenShares(Pixels(image), d.overTolerance, d.overOutlier);
}

// One line per comparison on standard error, in the test's log: the golden,
// its pixels, the largest difference, the pixels past the tolerance and past
// the outlier bound, those allowed past each, and the verdict. tools/test.sh
// reads them to run these tests again with fewer processor features and to
// print the margins.
void LogComparison(const std::string& golden, const CTestImage& actual, const CTestImage::SDifference& d, bool match) {
  std::fprintf(stderr, "mb2-golden: %s %llu %u %llu %llu %llu %llu %s\n", golden.c_str(),
               static_cast<unsigned long long>(Pixels(actual)), unsigned{d.largest},
               static_cast<unsigned long long>(d.overTolerance), static_cast<unsigned long long>(d.overOutlier),
               static_cast<unsigned long long>(AllowedOff(Pixels(actual))),
               static_cast<unsigned long long>(AllowedOutliers(Pixels(actual))), match ? "match" : "mismatch");
}

std::string Figures(const CTestImage& actual, const CTestImage& golden, const CTestImage::SDifference& d) {
  // With different sizes the counts are just a pixel total, so the two sizes are reported instead.
  if (!d.sameSize) {
    return std::to_string(actual.Width()) + " x " + std::to_string(actual.Height()) + " pixels, the golden " +
           std::to_string(golden.Width()) + " x " + std::to_string(golden.Height());
  }
  return std::to_string(d.overTolerance) + " pixels differ from the golden image by more than " +
         std::to_string(kTestGoldenTolerance) + " (" + std::to_string(AllowedOff(Pixels(actual))) + " allowed), " +
         std::to_string(d.overOutlier) + " by more than " + std::to_string(kTestGoldenOutlier) + " (" +
         std::to_string(AllowedOutliers(Pixels(actual))) + " allowed); the largest difference is " + std::to_string(d.largest);
}

}  // namespace

bool TestWithinGoldenShares(uint64_t points, uint64_t overTolerance, uint64_t overOutlier) {
  // Both shares must hold, and a count exactly at its limit still passes.
  return overTolerance <= AllowedOff(points) && overOutlier <= AllowedOutliers(points);
}

bool TestMatchesGoldenRule(const CTestImage& actual, const CTestImage& golden, std::string* figures) {
  const CTestImage::SDifference d = actual.Measure(golden, kTestGoldenTolerance, kTestGoldenOutlier);
  if (figures) *figures = Figures(actual, golden, d);
  return Matches(actual, d);
}

// `message` must not be null; it is written for every result except Match.
ETestGoldenResult CompareWithGolden(const CTestImage& actual, const std::string& folder, const std::string& name,
                                    const std::string& renderer, std::string* message) {
  // llvmpipe is Mesa's software rasteriser, so its pixels do not depend on a graphics card. This
  // test comes before the update below, so a run on another renderer cannot overwrite a golden.
  if (renderer.find("llvmpipe") == std::string::npos) {
    *message = "golden images are compared on llvmpipe only, not on \"" + renderer + "\"";
    return ETestGoldenResult::Skipped;
  }
  const std::filesystem::path golden = std::filesystem::path(MB2_TEST_SOURCE_DIR) / folder / "golden" / (name + ".png");
  const char* update = std::getenv("MB2_UPDATE_GOLDENS");
  if (update && std::strcmp(update, "1") == 0) {
    std::filesystem::create_directories(golden.parent_path());
    std::string error;
    // A golden that could not be written counts as a mismatch, so a failed update does not go
    // unnoticed.
    if (!actual.WritePng(golden.string(), &error)) {
      *message = error;
      return ETestGoldenResult::Mismatch;
    }
    *message = "rewrote " + golden.string();
    return ETestGoldenResult::Written;
  }
  CTestImage expected;
  std::string error;
  // A missing golden is a mismatch rather than a skip, so a new test fails until its picture has
  // been written.
  if (!expected.ReadPng(golden.string(), &error)) {
    *message = "no golden image " + golden.string() + " (" + error + "); MB2_UPDATE_GOLDENS=1 writes it";
    return ETestGoldenResult::Mismatch;
  }
  const CTestImage::SDifference d = actual.Measure(expected, kTestGoldenTolerance, kTestGoldenOutlier);
  const bool match = Matches(actual, d);
  // Logged before the verdict is returned, so matches leave their margins in the log too.
  LogComparison(folder + "/" + name, actual, d, match);
  if (match) return ETestGoldenResult::Match;
  const std::filesystem::path out = std::filesystem::path(MB2_GOLDEN_FAILURE_DIR) / folder;
  std::error_code ignored;
  // The error_code form does not throw, and the write results below are not checked: if the folder
  // cannot be made, the pictures are lost but the mismatch is still reported.
  std::filesystem::create_directories(out, ignored);
  actual.WritePng((out / (name + ".actual.png")).string());
  actual.Diff(expected).WritePng((out / (name + ".diff.png")).string());
  *message = name + ": " + Figures(actual, expected, d) + "; wrote " + name + ".actual.png and " + name +
             ".diff.png in " + out.string();
  return ETestGoldenResult::Mismatch;
}
