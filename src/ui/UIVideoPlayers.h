#pragma once
// The two video widgets over the decoder seam. The Bink player draws the
// frames through a texture of its own; the DirectShow-style player hands the
// window to the decoder while it runs (the desktop suspends its drawing), and
// keeps the open / run / pause / stop / close protocol with its results.

#include <cstdint>
#include <memory>
#include <string>

#include "ui/UIDisplayServices.h"
#include "ui/UIWidget.h"
#include "ui/UIVideoDecoder.h"

inline constexpr uint32_t VFW_E_WRONG_STATE = 0x80040227;
inline constexpr uint32_t VFW_E_CANNOT_RENDER = 0x80040218;

// The power of two above the highest set bit of the larger edge (640 -> 1024, 1024 -> 2048).
uint32_t UIVideoTextureSize(uint32_t width, uint32_t height);

// What both players share: the decoder, texture and material, the finished delegate.
class CUIVideoWidget : public CUIWidget {
 public:
  using CUIWidget::CUIWidget;
  ~CUIVideoWidget() override;

  CDspMaterial* GetTexture(SUIRect& textureRect, SUIRect& sourceRect) override;
  void SetFinishedDelegate(const CBaseDelegate1<CUIWidget*>& delegate) { delegate.GetBinding(m_finished); }
  uint32_t GetTextureSize() const { return m_textureSize; }
  UITextureHandle GetVideoTexture() const { return m_texture; }
  const SUIVideoInfo& GetInfo() const { return m_info; }
  bool IsOpen() const { return m_decoder != nullptr; }

 protected:
  // A decoder and, for a video stream, the texture of the given size; false
  // when nothing could be opened (the player then counts as finished).
  bool OpenDecoder(const std::string& fileName, uint32_t textureWidth, uint32_t textureHeight);
  void CloseDecoder();
  // False when the decoder could not give the frame: the player then ends.
  bool CopyFrame(uint32_t frame);
  void FireFinished() { InvokeBinding<CUIWidget*>(m_finished, this); }

  std::unique_ptr<IUIVideoDecoder> m_decoder;
  SUIVideoInfo m_info;
  uint32_t m_textureSize = 0;
  UITextureHandle m_texture = 0;
  CDspMaterial* m_material = nullptr;
  bool m_failed = false;  // a file that could not be opened or decoded ends at the next update

 private:
  SBaseDelegateBinding m_finished;
};

class CUIBinkPlayer : public CUIVideoWidget {
 public:
  CUIBinkPlayer();
  CUIBinkPlayer(CUIWidget* parent, CXmlHandle& element);
  ~CUIBinkPlayer() override;

  void Update() override;
  void Open(const std::string& fileName);
  void Play();
  // Playback halts; the video stays open.
  void Stop() { m_playing = false; }
  void Close();
  bool IsPlaying() const { return m_playing; }
  uint32_t GetFrame() const { return m_frame; }

 private:
  bool m_playing = false;
  bool m_loop = false;
  uint32_t m_frame = 0;  // the next frame to show
  float m_playStart = 0;
};

class CUIDShowPlayer : public CUIVideoWidget {
 public:
  enum EState : int32_t { kRunning = 0, kStopped = 1, kPaused = 2, kClosed = 3 };

  CUIDShowPlayer();
  CUIDShowPlayer(CUIWidget* parent, CXmlHandle& element);
  ~CUIDShowPlayer() override;

  void Update() override;
  // The widget's rectangle stays; the video keeps the window's size.
  void SetRect(const SUIRect& rect, int32_t notifyParent) override;
  void Render(CUIBatchRenderer&, CDspView*, const SUIRect&, int32_t) override {}

  uint32_t Open(const std::string& fileName);
  uint32_t Play();
  uint32_t Pause();
  uint32_t Stop();
  void Close();
  int32_t GetState() const { return m_state; }
  bool HasAudio() const { return m_hasAudio; }
  void SetVolume(int32_t hundredthsOfDecibel, bool muted);

 private:
  void SetSuspendDrawing(bool on);

  std::u16string m_fileName;
  int32_t m_state = kClosed;
  int64_t m_lastCopiedFrame = -1;
  bool m_hasAudio = false;
  int32_t m_volume = 0;
  bool m_muted = false;
  bool m_suspending = false;  // this player set the desktop's suspend-drawing flag
  float m_playStart = 0;
};
