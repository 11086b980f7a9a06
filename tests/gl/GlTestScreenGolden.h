#pragma once
// The interface over a running game's world on the OpenGL device, drawn and
// compared with its golden: the desktop draws, the capture is made opaque
// (its alpha channel holds the post effects' glow mask) and compared within
// the shared tolerance. The world behind moves only with the test's clocks
// (frames of the test desktop, cycles counted by reads: GlTestRunningGame.h).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "support/DspTestDisplay.h"
#include "support/DspTestImage.h"
#include "ui/UIDesktop.h"
#include "ui/UIDspDrawSurface.h"
#include "ui/UIRect.h"
#include "ui/UIToolkit.h"

// Fails the test on a mismatch; a missing renderer's golden skips it. With
// `only` (a widget's absolute rectangle, in the interface's 1024-wide units),
// the pixels outside it are blacked out before the comparison: a small dialog
// leaves much of the moving world in view. With `crop` the picture is cut
// to that rectangle instead, so that the rule's shares are of a small
// widget's own pixels (a wrong icon on a button is a few hundred pixels, too
// few among the whole screen's).
inline void GlTestExpectScreenGolden(CTestDisplay& display, CUIDspDrawSurfaceInstall& install,
                                     const std::string& name, const SUIRect* only = nullptr, bool crop = false) {
  std::string renderer;
  display.Main().GetAdapterDescription(renderer, 0);
  CUIDesktop::Instance()->Draw(true);
  CTestImage image = display.Capture();
  const SUIScreenScale& scale = UIGetScreenScale();
  // Whole pixels only: an edge pixel the dialog covers in part shows the world through it.
  const SUIRect pixels =
      only ? SUIRect{std::ceil(only->left * scale.virtualToPixelX), std::ceil(only->top * scale.virtualToPixelY),
                     std::floor(only->right * scale.virtualToPixelX), std::floor(only->bottom * scale.virtualToPixelY)}
           : SUIRect{};
  EXPECT_EQ(install.Surface().GetSkippedCount(), 0u) << display.LogText();
  ASSERT_FALSE(image.Empty()) << display.LogText();
  for (uint32_t y = 0; y < image.Height(); ++y)
    for (uint32_t x = 0; x < image.Width(); ++x) {
      auto p = image.At(x, y);
      if (only && (float(x) < pixels.left || float(x) >= pixels.right || float(y) < pixels.top ||
                   float(y) >= pixels.bottom))
        p[0] = p[1] = p[2] = 0;
      p[3] = 255;
      image.Set(x, y, p);
    }
  if (only && crop) {
    const auto x0 = uint32_t(std::max(pixels.left, 0.0f)), y0 = uint32_t(std::max(pixels.top, 0.0f));
    const auto x1 = std::min(uint32_t(std::max(pixels.right, 0.0f)), image.Width());
    const auto y1 = std::min(uint32_t(std::max(pixels.bottom, 0.0f)), image.Height());
    ASSERT_TRUE(x0 < x1 && y0 < y1) << "nothing of the rectangle is on screen";
    CTestImage cut(x1 - x0, y1 - y0);
    for (uint32_t y = y0; y < y1; ++y)
      for (uint32_t x = x0; x < x1; ++x) cut.Set(x - x0, y - y0, image.At(x, y));
    image = std::move(cut);
  }
  std::string message;
  switch (CompareWithGolden(image, "gl", name, renderer, &message)) {
    case ETestGoldenResult::Mismatch: ADD_FAILURE() << message; break;
    case ETestGoldenResult::Skipped: GTEST_SKIP() << message; break;
    default: break;
  }
}
