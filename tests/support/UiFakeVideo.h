#pragma once
// A fake video decoder for the video widgets: N frames of a given size and
// rate, each frame's pixels holding its index, sound optional. While an
// instance of CUiFakeVideo lives, every decoder the widgets make is one of
// these; files whose name is "missing" do not open.

#include <cstdint>
#include <string>
#include <vector>

#include "ui/UIVideoDecoder.h"

struct SUiFakeVideoSpec {
  SUIVideoInfo info;
};

class CUiFakeVideo {
 public:
  explicit CUiFakeVideo(const SUiFakeVideoSpec& spec);
  ~CUiFakeVideo();
  CUiFakeVideo(const CUiFakeVideo&) = delete;
  CUiFakeVideo& operator=(const CUiFakeVideo&) = delete;

  // What the decoders made so far did.
  struct SLog {
    int32_t opened = 0;
    int32_t closed = 0;  // decoders destroyed
    std::vector<uint32_t> decoded;
    std::vector<uint32_t> presented;
    float volume = -1;
  };
  static SLog& Log();
  static const SUiFakeVideoSpec& Spec();
};
