#include "DevDataVideo.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/video/VideoClipEncoder.h"

std::string DevLogoVideoBytes() {
  plat::SVideoClipSpec spec;
  spec.width = kDevLogoVideoWidth;
  spec.height = kDevLogoVideoHeight;
  spec.framesPerSecond = 25;
  spec.subsampled = true;  // decodes in half the time of BGRA
  plat::CVideoClipEncoder encoder(spec);
  const uint32_t w = kDevLogoVideoWidth, h = kDevLogoVideoHeight;
  std::vector<uint8_t> frame(static_cast<size_t>(w) * h * 4);
  // Each pixel's distance from the ring's centre; the bar is marked below 0.
  std::vector<float> distance(static_cast<size_t>(w) * h);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      const double dx = x - w / 2.0, dy = y - h / 2.0 + 30.0;
      const bool bar = y > h / 2 + 110 && y < h / 2 + 126 && x > w / 2 - 140 && x < w / 2 + 140;
      distance[static_cast<size_t>(y) * w + x] = bar ? -1.0f : static_cast<float>(std::sqrt(dx * dx + dy * dy));
    }
  }
  for (uint32_t i = 0; i < kDevLogoVideoFrames; ++i) {
    // Fades in over the first second, holds, fades out over the last half.
    const double t = i / 25.0;
    const double light = std::clamp(std::min(t, (3.0 - t) * 2.0), 0.0, 1.0);
    const double radius = 60.0 + 40.0 * std::min(t, 1.0);
    for (size_t k = 0; k < distance.size(); ++k) {
      const double d = distance[k];
      const double gold = d < 0 ? 1.0 : std::clamp(1.0 - std::abs(d - radius) / 12.0, 0.0, 1.0);
      uint8_t* p = &frame[k * 4];
      p[0] = static_cast<uint8_t>(std::lround(light * (20 + 40 * gold)));   // blue
      p[1] = static_cast<uint8_t>(std::lround(light * (12 + 180 * gold)));  // green
      p[2] = static_cast<uint8_t>(std::lround(light * (10 + 230 * gold)));  // red
      p[3] = 255;
    }
    encoder.AddFrame(frame.data(), w * 4);
  }
  const std::vector<uint8_t> bytes = encoder.Finish();
  return std::string(bytes.begin(), bytes.end());
}
