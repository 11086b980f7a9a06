/*
 * A decoder keeps only its playback position itself; it reads the spec and writes the log through
 * two file-wide variables, so the log can still be read once the decoders are gone. Constructing
 * CUiFakeVideo resets both variables and registers the maker; destroying it only unregisters the
 * maker.
 */
#include "support/UiFakeVideo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

SUiFakeVideoSpec g_spec;
CUiFakeVideo::SLog g_log;

class CFakeDecoder final : public IUIVideoDecoder {
 public:
  ~CFakeDecoder() override { ++g_log.closed; }
  bool Open(const std::string& fileName, SUIVideoInfo& info) override {
    // A refused open does not raise the opened count, though the decoder's destructor still raises
    // closed.
    if (fileName.find("missing") != std::string::npos) return false;
    ++g_log.opened;
    info = g_spec.info;
    return true;
  }
  bool DecodeFrame(uint32_t frame, uint8_t* bits, uint32_t pitch, uint32_t width, uint32_t height) override {
    g_log.decoded.push_back(frame);
    // Writing stops at the smaller of buffer and spec frame; pixels beyond it keep their old
    // contents.
    const uint32_t w = std::min(width, g_spec.info.width), h = std::min(height, g_spec.info.height);
    for (uint32_t y = 0; y < h; ++y) {
      for (uint32_t x = 0; x < w; ++x) std::memcpy(bits + y * pitch + x * 4, &frame, 4);
    }
    return true;
  }
  void Restart() override { m_seconds = 0; }
  int64_t GetPosition() const override { return static_cast<int64_t>(std::llround(m_seconds * 1e7)); }
  int64_t GetDuration() const override {
    // Times are in units of 100 ns: 30 frames at 15 per second give 20,000,000.
    return static_cast<int64_t>(std::llround(g_spec.info.frameCount / g_spec.info.framesPerSecond * 1e7));
  }
  void AdvanceTo(double seconds) override { m_seconds = std::min(seconds, GetDuration() / 1e7); }
  void SetVolume(float volume) override { g_log.volume = volume; }
  void PresentToWindow(uint32_t frame) override { g_log.presented.push_back(frame); }

 private:
  double m_seconds = 0;
};

std::unique_ptr<IUIVideoDecoder> MakeFake() { return std::make_unique<CFakeDecoder>(); }

}  // namespace

CUiFakeVideo::CUiFakeVideo(const SUiFakeVideoSpec& spec) {
  g_spec = spec;
  g_log = {};
  UISetVideoDecoderMaker(&MakeFake);
}

CUiFakeVideo::~CUiFakeVideo() { UISetVideoDecoderMaker(nullptr); }

CUiFakeVideo::SLog& CUiFakeVideo::Log() { return g_log; }
const SUiFakeVideoSpec& CUiFakeVideo::Spec() { return g_spec; }
