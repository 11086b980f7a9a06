/*
 * Runs the two video widgets on top of whatever decoder the installed maker supplies. The shared
 * base opens the file, owns the decoder, the texture and its material, and copies single frames
 * into the locked texture. Each player's Update then compares the timer with its start time, moves
 * the decoder on, shows the frame that is due and fires the finished delegate at the end. A failed
 * open or decode only sets m_failed, and the next Update reports it through the same delegate.
 */
#include "ui/UIVideoPlayers.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "base/BaseTimer.h"
#include "base/XmlHandle.h"
#include "platform/display/DspPixelFormat.h"
#include "ui/UIDesktop.h"

namespace {

constexpr uint32_t kVideoOpaqueWhite = 0xFFFFFFFF;

// Opens nothing, so every video ends at once: the decoder of a process that
// installs none (tools, tests).
class CUINullVideoDecoder final : public IUIVideoDecoder {
 public:
  bool Open(const std::string&, SUIVideoInfo&) override { return false; }
  bool DecodeFrame(uint32_t, uint8_t*, uint32_t, uint32_t, uint32_t) override { return false; }
  void Restart() override {}
  int64_t GetPosition() const override { return 0; }
  int64_t GetDuration() const override { return 0; }
  void AdvanceTo(double) override {}
  void SetVolume(float) override {}
};

UIVideoDecoderMaker g_maker = nullptr;

float VideoNow() { return CBaseTimer::Instance()->GetTime(); }

}  // namespace

void UISetVideoDecoderMaker(UIVideoDecoderMaker maker) { g_maker = maker; }

std::unique_ptr<IUIVideoDecoder> UIMakeVideoDecoder() {
  if (g_maker) return g_maker();
  return std::make_unique<CUINullVideoDecoder>();
}

uint32_t UIVideoTextureSize(uint32_t width, uint32_t height) {
  const uint32_t edge = std::max(width, height);
  if (edge == 0) return 0;
  // The result is always above the edge: 300 has bit width 9, and 2 << 8 is 512. Zero has to leave
  // earlier, since its bit width of 0 would give a shift by -1.
  return 2u << (std::bit_width(edge) - 1);
}

// ---- Shared ----

CUIVideoWidget::~CUIVideoWidget() { CloseDecoder(); }

bool CUIVideoWidget::OpenDecoder(const std::string& fileName, uint32_t textureWidth, uint32_t textureHeight) {
  CloseDecoder();
  m_failed = false;
  std::unique_ptr<IUIVideoDecoder> decoder = UIMakeVideoDecoder();
  SUIVideoInfo info;
  if (!decoder || !decoder->Open(fileName, info) || (!info.hasVideo && !info.hasAudio)) {
    m_failed = true;
    return false;
  }
  // Update divides by the rate, so zero, a negative value and NaN fall back to 25.
  if (!(info.framesPerSecond > 0)) info.framesPerSecond = 25;
  m_decoder = std::move(decoder);
  m_info = info;
  // Without a size of its own the texture follows the video's.
  if (textureWidth == 0 || textureHeight == 0) {
    textureWidth = info.width;
    textureHeight = info.height;
  }
  m_textureSize = info.hasVideo ? UIVideoTextureSize(textureWidth, textureHeight) : 0;
  IUIDisplayServices* display = UIGetDisplayServices();
  if (display && m_textureSize) {
    m_texture = display->CreateDynamicTexture(m_textureSize, m_textureSize, kDspPfA8R8G8B8);
    if (m_texture) m_material = display->CreateImageMaterial(m_texture);
  }
  return true;
}

void CUIVideoWidget::CloseDecoder() {
  m_decoder.reset();
  m_info = {};
  if (IUIDisplayServices* display = UIGetDisplayServices()) {
    // The material was made from the texture, so it goes first.
    if (m_material) display->DestroyMaterial(m_material);
    if (m_texture) display->ReleaseTexture(m_texture);
  }
  m_material = nullptr;
  m_texture = 0;
  m_textureSize = 0;
}

bool CUIVideoWidget::CopyFrame(uint32_t frame) {
  IUIDisplayServices* display = UIGetDisplayServices();
  // Having nowhere to draw is no decoding failure: playback goes on.
  if (!display || !m_texture || !m_decoder) return true;
  uint8_t* bits = nullptr;
  uint32_t pitch = 0;
  if (!display->LockTexture(m_texture, bits, pitch)) return true;
  const bool ok = m_decoder->DecodeFrame(frame, bits, pitch, m_textureSize, m_textureSize);
  // Unlocked before the result is looked at, so a failed decode leaves no texture locked.
  display->UnlockTexture(m_texture);
  // Truncated or foreign bytes end the video rather than show what is left.
  if (!ok) m_failed = true;
  return ok;
}

CDspMaterial* CUIVideoWidget::GetTexture(SUIRect& textureRect, SUIRect& sourceRect) {
  const float size = static_cast<float>(m_textureSize);
  sourceRect = {0, 0, size, size};
  // The video fills only the upper left of the square texture, and top holds the v of its lower
  // edge: 640 x 480 in 1024 gives right 0.625 and top 0.46875.
  textureRect = size > 0 ? SUIRect{0, static_cast<float>(m_info.height) / size, static_cast<float>(m_info.width) / size, 0}
                         : SUIRect{};
  return m_material;
}

// ---- Bink-style player ----

CUIBinkPlayer::CUIBinkPlayer() { SetBackgroundColor(kVideoOpaqueWhite); }

CUIBinkPlayer::CUIBinkPlayer(CUIWidget* parent, CXmlHandle& element) : CUIVideoWidget(parent, element) {
  SetBackgroundColor(kVideoOpaqueWhite);
  std::string file;
  if (element.GetAttribute("binkfile", file)) Open(file);
}

CUIBinkPlayer::~CUIBinkPlayer() = default;

void CUIBinkPlayer::Open(const std::string& fileName) {
  Close();
  m_playing = false;
  m_loop = false;
  m_frame = 0;
  OpenDecoder(fileName, 0, 0);
}

void CUIBinkPlayer::Play() {
  if (!m_decoder) return;
  m_decoder->Restart();
  m_frame = 0;
  m_playing = true;
  m_playStart = VideoNow();
  // The first frame appears at once rather than at the next update, and m_frame moves on to 1.
  if (m_info.hasVideo && m_info.frameCount > 0) CopyFrame(m_frame++);
}

void CUIBinkPlayer::Close() {
  CloseDecoder();
  m_playing = false;
}

void CUIBinkPlayer::Update() {
  CUIWidget::Update();
  if (m_failed) {
    FireFinished();
    return;
  }
  if (!m_decoder || !m_playing) return;
  const float now = VideoNow();
  const double t = now - m_playStart;
  m_decoder->AdvanceTo(t);
  // m_frame is the next frame to show: number 50 at 25 frames per second is due at 2.0 seconds.
  const double due = m_frame / m_info.framesPerSecond;
  const uint32_t count = m_info.hasVideo ? m_info.frameCount : 0;
  if (m_frame < count) {
    // At most one frame is copied per update, so a late player catches up without skipping any.
    if (due <= t) CopyFrame(m_frame++);
    return;
  }
  // With m_frame at the count, due is when the last frame has had its full time: 100 frames at 25
  // per second end at 4.0 seconds. Sound alone goes by the decoder's position.
  const bool atEnd = m_info.hasVideo ? due <= t : m_decoder->GetPosition() >= m_decoder->GetDuration();
  if (!atEnd) return;
  if (m_loop) {
    m_frame = 0;
    m_decoder->Restart();
    m_playStart = now;
  } else {
    FireFinished();
  }
}

// ---- DirectShow-style player ----

CUIDShowPlayer::CUIDShowPlayer() { SetBackgroundColor(kVideoOpaqueWhite); }

CUIDShowPlayer::CUIDShowPlayer(CUIWidget* parent, CXmlHandle& element) : CUIVideoWidget(parent, element) {
  SetBackgroundColor(kVideoOpaqueWhite);
  std::string file;
  if (element.GetAttribute("binkfile", file)) Open(file);
}

CUIDShowPlayer::~CUIDShowPlayer() { SetSuspendDrawing(false); }

void CUIDShowPlayer::SetSuspendDrawing(bool on) {
  // Only the player that set the flag clears it, and on every way out.
  if (on == m_suspending) return;
  m_suspending = on;
  if (CUIDesktop* desktop = CUIDesktop::Instance()) desktop->m_suspendDrawing = on ? 1 : 0;
}

uint32_t CUIDShowPlayer::Open(const std::string& fileName) {
  Close();
  int32_t width = 1024, height = 768;
  if (IUIDisplayServices* display = UIGetDisplayServices()) display->GetResolution(width, height);
  if (!OpenDecoder(fileName, static_cast<uint32_t>(width), static_cast<uint32_t>(height))) return VFW_E_CANNOT_RENDER;
  m_fileName.assign(fileName.begin(), fileName.end());
  // The video takes the window's size.
  m_info.width = static_cast<uint32_t>(width);
  m_info.height = static_cast<uint32_t>(height);
  m_hasAudio = m_info.hasAudio;
  m_lastCopiedFrame = -1;
  // Volume set before a file was open was only stored; it reaches the new decoder here, once
  // m_hasAudio is known.
  SetVolume(m_volume, m_muted);
  m_state = kPaused;
  return 0;
}

uint32_t CUIDShowPlayer::Play() {
  // Only a successful Open leads out of kClosed, so past this check a decoder exists.
  if (m_state != kStopped && m_state != kPaused) return VFW_E_WRONG_STATE;
  // The start is moved back by what was already played: resuming at 3 seconds when the timer reads
  // 10 gives 7, and Update goes on from 3.
  m_playStart = VideoNow() - static_cast<float>(m_decoder->GetPosition() / 1e7);
  m_state = kRunning;
  SetSuspendDrawing(true);
  return 0;
}

uint32_t CUIDShowPlayer::Pause() {
  if (m_state != kRunning && m_state != kStopped) return VFW_E_WRONG_STATE;
  m_state = kPaused;
  SetSuspendDrawing(false);
  return 0;
}

uint32_t CUIDShowPlayer::Stop() {
  if (m_state != kRunning) return VFW_E_WRONG_STATE;
  m_state = kStopped;
  SetSuspendDrawing(false);
  return 0;
}

void CUIDShowPlayer::Close() {
  CloseDecoder();
  m_hasAudio = false;
  m_fileName.clear();
  m_state = kClosed;
  SetSuspendDrawing(false);
}

void CUIDShowPlayer::SetVolume(int32_t hundredthsOfDecibel, bool muted) {
  m_volume = hundredthsOfDecibel;
  m_muted = muted;
  if (!m_decoder || !m_hasAudio) return;
  // Hundredths of a decibel down from full (-10000: silent) to a linear factor.
  const int32_t level = muted ? -10000 : std::clamp(hundredthsOfDecibel, -10000, 0);
  // -2000 gives 10 to the power -1, a factor of 0.1. At -10000 the formula would still give
  // 0.00001, so silence is set outright.
  m_decoder->SetVolume(level <= -10000 ? 0.0f : static_cast<float>(std::pow(10.0, level / 2000.0)));
}

void CUIDShowPlayer::SetRect(const SUIRect& /*rect*/, int32_t /*notifyParent*/) {}

void CUIDShowPlayer::Update() {
  CUIWidget::Update();
  if (m_failed) {
    FireFinished();
    return;
  }
  if (!m_decoder) return;
  if (m_state == kRunning) m_decoder->AdvanceTo(VideoNow() - m_playStart);
  const int64_t position = m_decoder->GetPosition() / 10000;  // ms
  const int64_t duration = m_decoder->GetDuration() / 10000;
  const int64_t frame = position / 40;
  // Copies once per new frame number, and passes over frames whose time went by between updates.
  // The -1 from Open lets frame 0 through even while paused.
  if (m_texture && frame > m_lastCopiedFrame) {
    CopyFrame(static_cast<uint32_t>(frame));
    m_lastCopiedFrame = frame;
  }
  if (m_suspending) m_decoder->PresentToWindow(static_cast<uint32_t>(frame));
  if (position >= duration) {
    // The desktop draws again before the delegate is told.
    SetSuspendDrawing(false);
    FireFinished();
  }
}
