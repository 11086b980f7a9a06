#pragma once
// RGBA8 images for display tests: captures, probes, comparison with a
// tolerance, PNG in and out, and golden images.
//
// Goldens live in tests/<folder>/golden/<name>.png and are compared within
// one rule (kTestGolden* below), never exactly: llvmpipe draws the same bytes
// on one machine whatever its threads or load, but another processor's
// rounding moves pixels by a few levels. A mismatch writes <name>.actual.png
// and <name>.diff.png into build/test/tests/golden-failures/<folder>/
// (a second run overwrites them); MB2_UPDATE_GOLDENS=1
// rewrites the golden instead (look at a new golden before committing it).
// Each comparison prints an "mb2-golden:" line with its figures (which
// tools/test.sh reads). Goldens are compared on llvmpipe only.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct SDspRgbaImage;

// A PNG or JPG file through the file system's native paths; false with the
// reader's error (or "cannot open <path>"), `out` left empty then.
bool TestReadImageFile(const std::string& path, SDspRgbaImage& out, std::string* error);

class CTestImage {
 public:
  CTestImage() = default;
  CTestImage(uint32_t width, uint32_t height);
  // From 32-bit A8R8G8B8 or X8R8G8B8 memory (bytes B, G, R, A); X8 gives alpha 255.
  static CTestImage FromArgb(const void* bytes, uint32_t width, uint32_t height, uint32_t pitch, bool opaque = false);

  uint32_t Width() const { return m_width; }
  uint32_t Height() const { return m_height; }
  bool Empty() const { return m_rgba.empty(); }
  std::array<uint8_t, 4> At(uint32_t x, uint32_t y) const;
  void Set(uint32_t x, uint32_t y, std::array<uint8_t, 4> rgba);
  const std::vector<uint8_t>& Rgba() const { return m_rgba; }
  std::vector<uint8_t>& Rgba() { return m_rgba; }

  bool ReadPng(const std::string& path, std::string* error = nullptr);
  bool WritePng(const std::string& path, std::string* error = nullptr) const;

  // Pixels with a channel off by more than `tolerance` (all of them when the sizes differ).
  uint64_t CountDifferent(const CTestImage& other, uint8_t tolerance) const;
  // The largest difference of a channel and the pixels with a channel off by
  // more than `tolerance` and by more than `outlier` (all of them when the
  // sizes differ).
  struct SDifference {
    bool sameSize = true;
    uint8_t largest = 0;
    uint64_t overTolerance = 0;
    uint64_t overOutlier = 0;
  };
  SDifference Measure(const CTestImage& other, uint8_t tolerance, uint8_t outlier) const;
  // |a - b| per channel, alpha 255, scaled by 16 so small differences show.
  CTestImage Diff(const CTestImage& other) const;

 private:
  uint32_t m_width = 0, m_height = 0;
  std::vector<uint8_t> m_rgba;
};

// Every pixel equals `rgba` within `tolerance` per channel.
::testing::AssertionResult AllPixelsAre(const CTestImage& image, std::array<uint8_t, 4> rgba, uint8_t tolerance = 0);
// A pixel equals `rgba` within `tolerance` per channel.
::testing::AssertionResult PixelIs(const CTestImage& image, uint32_t x, uint32_t y, std::array<uint8_t, 4> rgba,
                                   uint8_t tolerance = 0);

// The rule for a picture stored in git, fitted to what llvmpipe's rounding
// does between processors (two processors, and one of them with its features
// cut down by GALLIUM_OVERRIDE_CPU_CAPS=sse4.1: without fused multiply-add a
// skinned figure's silhouette or a texel choice on the ground moves by a
// pixel). Scattered pixels move: at most 0.5 % of them off by more than
// kTestGoldenTolerance per channel (measured up to 0.25 %: the ground's
// texels), and at most 0.1 % off by more than kTestGoldenOutlier (measured
// up to 0.063 %: the ground's texels and figures' edges). Faults (a missing
// widget, a moved figure, a wrong colour, an unlit model) move whole regions
// by more than that.
inline constexpr uint8_t kTestGoldenTolerance = 2;
inline constexpr uint8_t kTestGoldenOutlier = 8;
inline constexpr uint64_t kTestGoldenOffPer10000 = 50;
inline constexpr uint64_t kTestGoldenOutliersPer10000 = 10;
// The rule's shares of `points` compared points: true when at most the
// allowed ones are past the tolerance and past the outlier bound.
bool TestWithinGoldenShares(uint64_t points, uint64_t overTolerance, uint64_t overOutlier);
// Whether `actual` matches `golden` by that rule; either way `figures` (when
// given) says how far it is off: the pixels past each bound and the largest
// difference of a channel.
bool TestMatchesGoldenRule(const CTestImage& actual, const CTestImage& golden, std::string* figures = nullptr);

// Compares with tests/<folder>/golden/<name>.png (see above). `renderer` is
// the adapter's description: elsewhere than llvmpipe the test is skipped
// with a message, so call it as `if (auto r = ...; ...)` or through the macro.
// A mismatch's message names the largest difference and the pixels past
// each bound. Two pictures made in the same run are compared byte for byte
// instead (CountDifferent(other, 0)).
enum class ETestGoldenResult { Match, Mismatch, Written, Skipped };
ETestGoldenResult CompareWithGolden(const CTestImage& actual, const std::string& folder, const std::string& name,
                                    const std::string& renderer, std::string* message);

#define MB2_EXPECT_GOLDEN(image, folder, name, renderer)                                              \
  do {                                                                                                \
    std::string goldenMessage_;                                                                       \
    switch (CompareWithGolden((image), (folder), (name), (renderer), &goldenMessage_)) {              \
      case ETestGoldenResult::Mismatch: ADD_FAILURE() << goldenMessage_; break;                       \
      case ETestGoldenResult::Skipped: GTEST_SKIP() << goldenMessage_; break;                         \
      default: break;                                                                                 \
    }                                                                                                 \
  } while (false)
