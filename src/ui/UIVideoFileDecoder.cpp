/*
 * Plays video files for the widgets: CUIVideoFileSource feeds the file system's bytes to the
 * platform decoder, which gives back pictures by frame number and sound through a callback. Open
 * must succeed before frames can be asked for, and SeekFrame brings the decoder to the wanted
 * frame for both DecodeFrame and PresentToWindow. Sound goes to one sink shared by the process,
 * and g_soundOwner names the decoder allowed to write to it. Once Break has marked a clip broken,
 * no more frames are decoded and its position reads as its duration until the next successful
 * Open.
 */
#include "ui/UIVideoFileDecoder.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "base/DbgLogger.h"
#include "base/FsFile.h"
#include "ui/UIDisplayServices.h"

namespace {

IUIVideoSoundSink* g_soundSink = nullptr;
// The decoder whose sound is heard.
const CUIVideoFileDecoder* g_soundOwner = nullptr;

// The file system's stream as FFmpeg's byte source. Its errors are
// exceptions, which must not cross FFmpeg's C frames: they become -1.
class CUIVideoFileSource final : public plat::IVideoSource {
 public:
  explicit CUIVideoFileSource(std::unique_ptr<CFsFileInput> in) : m_in(std::move(in)) {}

  int32_t Read(uint8_t* buffer, int32_t size) override {
    try {
      const uint64_t left = m_in->GetRemaining();
      // The smaller of the two sizes, compared in 64 bits before narrowing: 100 bytes left and
      // 4096 asked for give 100. A negative size counts as 0, and 0 is also the answer at the end
      // of the file.
      const auto n = static_cast<uint32_t>(std::min<uint64_t>(left, size > 0 ? static_cast<uint64_t>(size) : 0));
      if (n == 0) return 0;
      m_in->Read(buffer, n);
      return static_cast<int32_t>(n);
    } catch (const std::exception&) {
      return -1;
    }
  }

  bool Seek(int64_t offset) override {
    try {
      // An offset equal to the size is allowed: it stands at the end, where the next Read returns
      // 0.
      if (offset < 0 || offset > static_cast<int64_t>(m_in->GetSize())) return false;
      m_in->Seek(static_cast<uint32_t>(offset));
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }

  int64_t GetSize() override {
    try {
      return m_in->GetSize();
    } catch (const std::exception&) {
      return 0;
    }
  }

 private:
  std::unique_ptr<CFsFileInput> m_in;
};

}  // namespace

void UISetVideoSoundSink(IUIVideoSoundSink* sink) {
  g_soundSink = sink;
  // A decoder opened under the earlier sink no longer owns the sound, so its callback writes
  // nothing to the new one until it is opened again.
  g_soundOwner = nullptr;
}

std::unique_ptr<IUIVideoDecoder> UIMakeVideoFileDecoder() { return std::make_unique<CUIVideoFileDecoder>(); }

CUIVideoFileDecoder::CUIVideoFileDecoder() = default;
CUIVideoFileDecoder::~CUIVideoFileDecoder() { EndSound(IsAtEnd()); }

void CUIVideoFileDecoder::EndSound(bool drain) {
  // A decoder that has lost the sound to a later one must not cut that one off.
  if (g_soundOwner != this) return;
  g_soundOwner = nullptr;
  if (g_soundSink) g_soundSink->End(drain);
}

bool CUIVideoFileDecoder::IsAtEnd() const {
  if (m_broken) return true;
  // Of 100 frames the last has index 99, so 99 + 1 reaches the count. With an unknown count of 0 a
  // picture is at its end only when broken.
  if (m_info.hasVideo) return m_info.frameCount > 0 && m_decoder.GetFrameIndex() + 1 >= m_info.frameCount;
  return m_position >= m_duration;
}

bool CUIVideoFileDecoder::Open(const std::string& fileName, SUIVideoInfo& info) {
  EndSound(false);
  m_fileName = fileName;
  std::unique_ptr<CFsFileInput> in;
  try {
    in = std::make_unique<CFsFileInput>(fileName);
  } catch (const std::exception& e) {
    CDbgLogger::Instance()->Log(kLogWarn, "UI", "Video " + fileName + " not played: " + e.what());
    return false;
  }
  if (!m_decoder.Open(std::make_unique<CUIVideoFileSource>(std::move(in)))) {
    CDbgLogger::Instance()->Log(kLogWarn, "UI", "Video " + fileName + " not played: " + m_decoder.GetError());
    return false;
  }
  if (g_soundSink && m_decoder.GetInfo().hasAudio) {
    // The video opened last is heard: one playing before falls silent.
    if (g_soundOwner) g_soundSink->End(false);
    g_soundOwner = this;
    // Ownership and volume are read at each call, so a later Open elsewhere silences this clip and
    // SetVolume takes effect with the next samples.
    m_decoder.SetAudioSink([this](const int16_t* samples, uint32_t frames, uint32_t channels, uint32_t rate) {
      if (g_soundSink && g_soundOwner == this) g_soundSink->Write(samples, frames, channels, rate, m_volume);
    });
  }
  const plat::SVideoStreamInfo& s = m_decoder.GetInfo();
  m_info = {};
  m_info.width = s.width;
  m_info.height = s.height;
  m_info.frameCount = s.frameCount;
  m_info.framesPerSecond = s.framesPerSecond;
  m_info.hasAudio = s.hasAudio;
  m_info.hasVideo = s.hasVideo;
  m_duration = s.duration;
  // A picture without a stated length lasts its frames.
  if (m_duration <= 0 && s.hasVideo) m_duration = std::llround(s.frameCount / s.framesPerSecond * 1e7);
  m_position = 0;
  m_broken = false;
  info = m_info;
  return true;
}

void CUIVideoFileDecoder::Break() {
  if (m_broken) return;
  m_broken = true;
  const std::string& error = m_decoder.GetError();
  CDbgLogger::Instance()->Log(kLogWarn, "UI",
                              "Video " + m_fileName + " ends early: " + (error.empty() ? "it holds no more" : error));
}

bool CUIVideoFileDecoder::SeekFrame(uint32_t frame) {
  if (m_broken || !m_decoder.IsOpen()) return false;
  // The window player counts frames from the time, which reaches one past the last.
  if (m_info.frameCount > 0) frame = std::min(frame, m_info.frameCount - 1);
  // Decoding only goes forward: from frame 10 to 12 the loop decodes 11 and 12, while going back
  // to 3 restarts the file and decodes up to 3. Asking for the current frame again decodes
  // nothing.
  if (static_cast<int64_t>(frame) < m_decoder.GetFrameIndex() && !m_decoder.Restart()) {
    Break();
    return false;
  }
  while (m_decoder.GetFrameIndex() < static_cast<int64_t>(frame)) {
    if (!m_decoder.DecodeNextFrame()) {
      Break();
      return false;
    }
  }
  return true;
}

bool CUIVideoFileDecoder::DecodeFrame(uint32_t frame, uint8_t* bits, uint32_t pitch, uint32_t width, uint32_t height) {
  return SeekFrame(frame) && m_decoder.CopyFrame(bits, pitch, width, height);
}

void CUIVideoFileDecoder::Restart() {
  // What was queued of the earlier run is not heard again from the start.
  if (g_soundOwner == this && g_soundSink) g_soundSink->End(false);
  m_position = 0;
  if (m_broken) return;
  if (!m_decoder.Restart()) Break();
}

int64_t CUIVideoFileDecoder::GetPosition() const { return m_broken ? m_duration : m_position; }

void CUIVideoFileDecoder::AdvanceTo(double seconds) {
  // Written as a negation so that NaN becomes 0 as well.
  if (!(seconds >= 0)) seconds = 0;
  // 2.5 seconds become 25,000,000 units, held to the duration.
  m_position = std::min<int64_t>(m_duration, std::llround(seconds * 1e7));
  // Sound alone is decoded as time passes; beside a picture it comes with the frames.
  if (!m_info.hasVideo && m_info.hasAudio && g_soundSink && !m_broken && m_decoder.IsOpen() &&
      !m_decoder.DecodeAudioUntil(seconds) && m_position < m_duration) {
    Break();
  }
}

void CUIVideoFileDecoder::PresentToWindow(uint32_t frame) {
  IUIDisplayServices* display = UIGetDisplayServices();
  if (!display || !m_info.hasVideo || !SeekFrame(frame)) return;
  const uint32_t pitch = m_info.width * 4;
  m_window.resize(static_cast<size_t>(pitch) * m_info.height);
  if (m_decoder.CopyFrame(m_window.data(), pitch, m_info.width, m_info.height)) {
    display->PresentVideoFrame(m_window.data(), pitch, m_info.width, m_info.height);
  }
}
