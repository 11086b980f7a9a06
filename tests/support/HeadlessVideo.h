#pragma once
// Runs a test against the headless video driver: windows exist but nothing is
// shown, and nothing of a real display session is touched. The video layer
// is shut down afterwards, dropping every message left in the queue.

class CTestHeadlessVideo {
 public:
  // "dummy" by default; "offscreen" for windows that carry an OpenGL context.
  explicit CTestHeadlessVideo(const char* driver = "dummy");
  ~CTestHeadlessVideo();
  CTestHeadlessVideo(const CTestHeadlessVideo&) = delete;
  CTestHeadlessVideo& operator=(const CTestHeadlessVideo&) = delete;
};
