#pragma once
// RGBA8 images for display tests: captures, probes, comparison with a
// tolerance, PNG in and out, and golden images.
//
// Goldens live in tests/<folder>/golden/<name>.png. An image matches when no
// channel is off by more than 2, save at most 0.1 % of the pixels (and at most
// 32). A mismatch writes <name>.actual.png and <name>.diff.png into the test's
// working folder; MB2_UPDATE_GOLDENS=1 rewrites the golden instead (look at a
// new golden before committing it). Goldens are compared on llvmpipe only.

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

// Compares with tests/<folder>/golden/<name>.png (see above). `renderer` is
// the adapter's description: elsewhere than llvmpipe the test is skipped
// with a message, so call it as `if (auto r = ...; ...)` or through the macro.
enum class ETestGoldenResult { Match, Mismatch, Written, Skipped };
// Tolerant: the rule above. Exact: every byte of every pixel equal (frames
// that are a function of the state and a test clock alone, whatever threads
// and machine load do). WorldBehind: interface over a running game's world,
// whose animation follows the frame timer's real time: a thousandth of the
// pixels may differ.
enum class ETestGoldenMatch { Tolerant, Exact, WorldBehind };
ETestGoldenResult CompareWithGolden(const CTestImage& actual, const std::string& folder, const std::string& name,
                                    const std::string& renderer, std::string* message,
                                    ETestGoldenMatch match = ETestGoldenMatch::Tolerant);

#define MB2_EXPECT_GOLDEN(image, folder, name, renderer)                                              \
  do {                                                                                                \
    std::string goldenMessage_;                                                                       \
    switch (CompareWithGolden((image), (folder), (name), (renderer), &goldenMessage_)) {              \
      case ETestGoldenResult::Mismatch: ADD_FAILURE() << goldenMessage_; break;                       \
      case ETestGoldenResult::Skipped: GTEST_SKIP() << goldenMessage_; break;                         \
      default: break;                                                                                 \
    }                                                                                                 \
  } while (false)
