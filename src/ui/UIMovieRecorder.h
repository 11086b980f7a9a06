#pragma once
// Writes every drawn frame as a numbered TGA file while recording, at a fixed
// frame time of 1/30 s, so that a smooth movie can be assembled afterwards.
// Capture point 0 follows the world, point 1 the whole interface.

#include <cstdint>

class CUIMovieRecorder {
 public:
  static constexpr float kFrameTime = 1.0f / 30.0f;

  CUIMovieRecorder() = default;
  virtual ~CUIMovieRecorder() = default;

  void Start(int32_t capturePoint);
  void Stop();
  // Saves the back buffer as "movie_%05i.tga" when recording at that point.
  void CaptureFrame(int32_t capturePoint);
  bool IsRecording() const { return m_recording != 0; }
  uint32_t GetFrameNumber() const { return m_frameNumber; }

 private:
  uint32_t m_frameNumber = 0;
  int32_t m_capturePoint = 1;
  int32_t m_recording = 0;
};
