/*
 * Saves the back buffer as one file per matching CaptureFrame call between Start and Stop, while
 * the base timer runs at a fixed step, so that slow writing does not change the time between
 * frames.
 */
#include "ui/UIMovieRecorder.h"

#include <cstdio>
#include <exception>

#include "base/BaseTimer.h"
#include "base/DbgLogger.h"
#include "base/FsFile.h"
#include "ui/UIDesktop.h"
#include "ui/UIDisplayServices.h"

void CUIMovieRecorder::Start(int32_t capturePoint) {
  m_capturePoint = capturePoint;
  m_frameNumber = 0;
  m_recording = 1;
  CBaseTimer::Instance()->SetFixedStep(kFrameTime);
}

void CUIMovieRecorder::Stop() {
  m_recording = 0;
  CBaseTimer::Instance()->ClearFixedStep();
}

void CUIMovieRecorder::CaptureFrame(int32_t capturePoint) {
  if (!m_recording || capturePoint != m_capturePoint) return;
  // The cursor has to be drawn before the back buffer is fetched to be in the picture.
  if (capturePoint == 1) {
    if (CUIDesktop* desktop = CUIDesktop::Instance()) desktop->DrawCursorForMovie();
  }
  IUIDisplayServices* display = UIGetDisplayServices();
  if (!display) return;
  const UITextureHandle buffer = display->GetBackBuffer();
  if (!buffer) return;
  char name[32];
  // The number moves on before the write, so a failed frame leaves a gap, such as 00007 missing
  // between 00006 and 00008.
  std::snprintf(name, sizeof name, "movie_%05u.tga", m_frameNumber++);
  try {
    CFsFileOutput out(name);
    display->SaveTexture(buffer, out, 2);
  } catch (const std::exception& e) {
    // A full disk ends nothing: the frame is missing from the movie.
    CDbgLogger::Instance()->Log(kLogError, "UI", std::string("Movie frame not written: ") + e.what());
  }
  display->ReleaseTexture(buffer);
}
