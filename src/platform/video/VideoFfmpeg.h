#pragma once
// FFmpeg's C headers, for this folder's sources only.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <cstdio>

namespace plat {

// The filter of every picture conversion: the clip writer's to 4:2:0 and the
// player's back to BGRA, so a test can redo both and get the shown bytes.
inline constexpr int kVideoConversionFlags = SWS_BILINEAR;

// What a byte reader's or writer's seek callback is asked for: the absolute
// offset (whence as FFmpeg passes it), or the size for AVSEEK_SIZE.
inline int64_t VideoSeekOffset(int64_t offset, int whence, int64_t position, int64_t size) {
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return size;
    case SEEK_SET: return offset;
    case SEEK_CUR: return offset + position;
    case SEEK_END: return offset + size;
    default: return AVERROR(EINVAL);
  }
}

}  // namespace plat
