#include "platform/video/VideoDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

#include "platform/video/VideoFfmpeg.h"

namespace plat {

namespace {

// Demuxers by FFmpeg's names; the file's bytes pick among these only.
constexpr const char* kAllowedDemuxers = "matroska,avi,bink,asf,mp4";
constexpr int kIoBufferSize = 32 * 1024;

}  // namespace

int32_t CVideoMemorySource::Read(uint8_t* buffer, int32_t size) {
  if (size <= 0 || m_position >= m_size) return 0;
  const size_t n = std::min(static_cast<size_t>(size), m_size - m_position);
  std::memcpy(buffer, m_data + m_position, n);
  m_position += n;
  return static_cast<int32_t>(n);
}

bool CVideoMemorySource::Seek(int64_t offset) {
  if (offset < 0 || static_cast<uint64_t>(offset) > m_size) return false;
  m_position = static_cast<size_t>(offset);
  return true;
}

struct CVideoDecoder::SState {
  IVideoSource* source = nullptr;
  int64_t position = 0;
  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  int videoIndex = -1;
  int audioIndex = -1;
  AVFrame* frame = nullptr;       // the current video frame
  AVFrame* audioFrame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* sws = nullptr;
  SwrContext* swr = nullptr;
  bool drained = false;  // the demuxer is at its end and the decoders were told
  double audioTime = 0;  // seconds of sound decoded so far
  std::vector<int16_t> pcm;
  std::vector<uint8_t> bgra;  // the converted frame before it is copied out

  ~SState() {
    sws_freeContext(sws);
    swr_free(&swr);
    av_packet_free(&packet);
    av_frame_free(&frame);
    av_frame_free(&audioFrame);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    avformat_close_input(&format);
    if (io) {
      av_freep(&io->buffer);
      avio_context_free(&io);
    }
  }

  static int ReadPacket(void* opaque, uint8_t* buffer, int size) {
    auto* s = static_cast<SState*>(opaque);
    const int32_t n = s->source->Read(buffer, size);
    if (n < 0) return AVERROR(EIO);
    if (n == 0) return AVERROR_EOF;
    s->position += n;
    return n;
  }

  static int64_t SeekTo(void* opaque, int64_t offset, int whence) {
    auto* s = static_cast<SState*>(opaque);
    const int64_t size = s->source->GetSize();
    if ((whence & ~AVSEEK_FORCE) == AVSEEK_SIZE) return size;
    offset = VideoSeekOffset(offset, whence, s->position, size);
    if (offset < 0 || offset > size || !s->source->Seek(offset)) return AVERROR(EIO);
    s->position = offset;
    return offset;
  }

  // Every further file a demuxer asks for (references, playlists) is refused.
  static int RefuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }
};

CVideoDecoder::CVideoDecoder() {
  // FFmpeg's own log goes to the terminal; the caller gets the reason instead.
  static std::once_flag quiet;
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
}

CVideoDecoder::~CVideoDecoder() = default;

bool CVideoDecoder::IsOpen() const { return m_state != nullptr; }

void CVideoDecoder::Close() {
  m_state.reset();
  m_source.reset();
  m_info = {};
  m_frameIndex = -1;
  m_ended = false;
}

bool CVideoDecoder::Open(std::unique_ptr<IVideoSource> source) {
  Close();
  m_error.clear();
  if (!source) return Fail("no source", 0);
  m_source = std::move(source);
  if (!OpenState()) {
    m_source.reset();
    return false;
  }
  return true;
}

bool CVideoDecoder::Restart() {
  if (!m_source) return false;
  m_state.reset();
  m_frameIndex = -1;
  m_ended = false;
  if (!m_source->Seek(0)) return Fail("cannot seek to the start", 0);
  return OpenState();
}

bool CVideoDecoder::Fail(const std::string& what, int code) {
  m_error = what;
  if (code < 0) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    m_error += std::string(": ") + text;
  }
  m_state.reset();
  m_ended = true;
  return false;
}

namespace {

AVCodecContext* OpenCodec(const AVStream* stream) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return nullptr;
  AVCodecContext* context = avcodec_alloc_context3(codec);
  if (!context) return nullptr;
  // One thread: frame threading would hand frames over in a run-dependent way.
  context->thread_count = 1;
  context->thread_type = 0;
  // The decoder refuses frames above the edge limit before allocating them.
  context->max_pixels = static_cast<int64_t>(CVideoDecoder::kMaxEdge) * CVideoDecoder::kMaxEdge;
  if (avcodec_parameters_to_context(context, stream->codecpar) < 0 || avcodec_open2(context, codec, nullptr) < 0) {
    avcodec_free_context(&context);
  }
  return context;
}

double Seconds(int64_t value, AVRational base) { return static_cast<double>(value) * av_q2d(base); }

}  // namespace

bool CVideoDecoder::OpenState() {
  auto state = std::make_unique<SState>();
  state->source = m_source.get();
  state->position = 0;
  auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
  if (!buffer) return Fail("out of memory", 0);
  state->io = avio_alloc_context(buffer, kIoBufferSize, 0, state.get(), &SState::ReadPacket, nullptr, &SState::SeekTo);
  if (!state->io) {
    av_free(buffer);
    return Fail("out of memory", 0);
  }
  state->format = avformat_alloc_context();
  if (!state->format) return Fail("out of memory", 0);
  state->format->pb = state->io;
  state->format->flags |= AVFMT_FLAG_CUSTOM_IO;
  state->format->io_open = &SState::RefuseOpen;
  state->format->format_whitelist = av_strdup(kAllowedDemuxers);
  state->format->protocol_whitelist = av_strdup("none");
  // On failure avformat_open_input frees the context (not our byte reader).
  int r = avformat_open_input(&state->format, nullptr, nullptr, nullptr);
  if (r < 0) return Fail("not a video file", r);
  // The container's own frame size, before the streams are probed: a decoder
  // that refuses a size forgets it (the probe would report 0 x 0), and
  // probing would decode a frame of it first.
  for (unsigned i = 0; i < state->format->nb_streams; ++i) {
    const AVCodecParameters* par = state->format->streams[i]->codecpar;
    if (par->codec_type != AVMEDIA_TYPE_VIDEO) continue;
    if (par->width > static_cast<int>(kMaxEdge) || par->height > static_cast<int>(kMaxEdge)) {
      return Fail("video frame size " + std::to_string(par->width) + " x " + std::to_string(par->height) + " refused",
                  0);
    }
  }
  r = avformat_find_stream_info(state->format, nullptr);
  if (r < 0) return Fail("unreadable streams", r);

  SVideoStreamInfo info;
  state->videoIndex = av_find_best_stream(state->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (state->videoIndex >= 0) {
    const AVStream* stream = state->format->streams[state->videoIndex];
    const int w = stream->codecpar->width, h = stream->codecpar->height;
    if (w <= 0 || h <= 0 || w > static_cast<int>(kMaxEdge) || h > static_cast<int>(kMaxEdge)) {
      return Fail("video frame size " + std::to_string(w) + " x " + std::to_string(h) + " refused", 0);
    }
    state->video = OpenCodec(stream);
    if (!state->video) return Fail("no decoder for the video stream", 0);
    info.hasVideo = true;
    info.width = static_cast<uint32_t>(w);
    info.height = static_cast<uint32_t>(h);
    double fps = av_q2d(stream->avg_frame_rate);
    if (!(fps > 0 && fps <= 1000)) fps = av_q2d(stream->r_frame_rate);
    if (!(fps > 0 && fps <= 1000)) fps = 25;
    info.framesPerSecond = fps;
  }
  state->audioIndex = av_find_best_stream(state->format, AVMEDIA_TYPE_AUDIO, -1, state->videoIndex, nullptr, 0);
  if (state->audioIndex >= 0) {
    state->audio = OpenCodec(state->format->streams[state->audioIndex]);
    AVChannelLayout layout{};
    if (state->audio) {
      const int channels = state->audio->ch_layout.nb_channels;
      // More than two channels are mixed down: the sound output takes mono and stereo.
      if (channels >= 1 && channels <= 8 && state->audio->sample_rate > 0) {
        av_channel_layout_default(&layout, std::min(channels, 2));
      }
    }
    if (layout.nb_channels > 0 &&
        swr_alloc_set_opts2(&state->swr, &layout, AV_SAMPLE_FMT_S16, state->audio->sample_rate, &state->audio->ch_layout,
                            state->audio->sample_fmt, state->audio->sample_rate, 0, nullptr) >= 0 &&
        swr_init(state->swr) >= 0) {
      info.hasAudio = true;
      info.audioRate = static_cast<uint32_t>(state->audio->sample_rate);
      info.audioChannels = static_cast<uint32_t>(layout.nb_channels);
    } else {
      // Sound that cannot be converted is left out; the picture still plays.
      swr_free(&state->swr);
      avcodec_free_context(&state->audio);
      state->audioIndex = -1;
    }
    av_channel_layout_uninit(&layout);
  }
  if (!info.hasVideo && !info.hasAudio) return Fail("nothing playable", 0);

  // The duration: the stream's own, else the file's.
  const int main = info.hasVideo ? state->videoIndex : state->audioIndex;
  const AVStream* stream = state->format->streams[main];
  double seconds = 0;
  if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
    seconds = Seconds(stream->duration, stream->time_base);
  } else if (state->format->duration != AV_NOPTS_VALUE && state->format->duration > 0) {
    seconds = static_cast<double>(state->format->duration) / AV_TIME_BASE;
  }
  if (!(seconds >= 0 && seconds < 1e9)) seconds = 0;
  info.duration = static_cast<int64_t>(std::llround(seconds * 1e7));
  if (info.hasVideo) {
    const double frames = stream->nb_frames > 0 ? static_cast<double>(stream->nb_frames)
                                                : std::round(seconds * info.framesPerSecond);
    info.frameCount = static_cast<uint32_t>(std::clamp(frames, 0.0, 4e9));
  }

  state->frame = av_frame_alloc();
  state->audioFrame = av_frame_alloc();
  state->packet = av_packet_alloc();
  if (!state->frame || !state->audioFrame || !state->packet) return Fail("out of memory", 0);
  m_state = std::move(state);
  m_info = info;
  m_frameIndex = -1;
  m_ended = false;
  return true;
}

bool CVideoDecoder::DecodeNextFrame() {
  if (!m_state || m_ended || !m_state->video) return false;
  return Pump(true, 0);
}

bool CVideoDecoder::DecodeAudioUntil(double seconds) {
  // Sound beside a picture comes with the frames (to the sink).
  if (!m_state || m_ended || !m_state->audio || m_state->video) return false;
  if (m_state->audioTime >= seconds) return true;
  return Pump(false, seconds);
}

bool CVideoDecoder::DeliverAudio() {
  SState& s = *m_state;
  AVFrame* frame = s.audioFrame;
  const int capacity = swr_get_out_samples(s.swr, frame->nb_samples);
  if (capacity < 0) return Fail("sound conversion", capacity);
  s.pcm.resize(static_cast<size_t>(capacity) * m_info.audioChannels);
  uint8_t* out[1] = {reinterpret_cast<uint8_t*>(s.pcm.data())};
  const int n = swr_convert(s.swr, out, capacity, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
  if (n < 0) return Fail("sound conversion", n);
  s.audioTime += static_cast<double>(frame->nb_samples) / m_info.audioRate;
  if (m_sink && n > 0) m_sink(s.pcm.data(), static_cast<uint32_t>(n), m_info.audioChannels, m_info.audioRate);
  return true;
}

bool CVideoDecoder::Pump(bool video, double untilSeconds) {
  SState& s = *m_state;
  // Sound is decoded only when someone listens or the file has nothing else.
  const bool wantAudio = s.audio && (m_sink || !s.video);
  for (;;) {
    if (video) {
      const int r = avcodec_receive_frame(s.video, s.frame);
      if (r == 0) {
        if (s.frame->width <= 0 || s.frame->height <= 0 || s.frame->width > static_cast<int>(kMaxEdge) ||
            s.frame->height > static_cast<int>(kMaxEdge)) {
          return Fail("video frame size refused", 0);
        }
        ++m_frameIndex;
        return true;
      }
      if (r == AVERROR_EOF) {
        m_ended = true;
        return false;
      }
      if (r != AVERROR(EAGAIN)) return Fail("broken video frame", r);
    }
    if (wantAudio) {
      for (;;) {
        const int r = avcodec_receive_frame(s.audio, s.audioFrame);
        if (r == AVERROR(EAGAIN)) break;
        if (r == AVERROR_EOF) {
          if (!video) {
            m_ended = true;
            return false;
          }
          break;
        }
        if (r < 0) return Fail("broken sound frame", r);
        if (!DeliverAudio()) return false;
        if (!video && s.audioTime >= untilSeconds) return true;
      }
    }
    if (s.drained) {
      // Nothing more comes: a decoder that answers neither a frame nor its end is done too.
      m_ended = true;
      return false;
    }
    int r = av_read_frame(s.format, s.packet);
    if (r == AVERROR_EOF) {
      // The decoders give up what they still hold, then answer their end.
      s.drained = true;
      if (s.video) avcodec_send_packet(s.video, nullptr);
      if (wantAudio) avcodec_send_packet(s.audio, nullptr);
      continue;
    }
    if (r < 0) return Fail("broken file", r);
    if (s.packet->stream_index == s.videoIndex && s.video) {
      r = avcodec_send_packet(s.video, s.packet);
      av_packet_unref(s.packet);
      if (r < 0 && r != AVERROR(EAGAIN)) return Fail("broken video packet", r);
    } else if (s.packet->stream_index == s.audioIndex && wantAudio) {
      r = avcodec_send_packet(s.audio, s.packet);
      av_packet_unref(s.packet);
      if (r < 0 && r != AVERROR(EAGAIN)) return Fail("broken sound packet", r);
    } else {
      av_packet_unref(s.packet);
    }
  }
}

bool CVideoDecoder::CopyFrame(uint8_t* bits, uint32_t pitch, uint32_t width, uint32_t rows) {
  if (!m_state || m_frameIndex < 0 || !bits) return false;
  SState& s = *m_state;
  AVFrame* f = s.frame;
  const int w = std::min(f->width, static_cast<int>(std::min(width, pitch / 4)));
  const int h = std::min(f->height, static_cast<int>(std::min<uint32_t>(rows, kMaxEdge)));
  if (w <= 0 || h <= 0) return false;
  const auto format = static_cast<AVPixelFormat>(f->format);
  const size_t rowBytes = static_cast<size_t>(w) * 4;
  if (format == AV_PIX_FMT_BGRA) {
    // Already the texture's layout (lossless RGB clips decode to it): rows
    // straight into the target, no conversion and no buffer between.
    for (int y = 0; y < h; ++y) {
      std::memcpy(bits + static_cast<size_t>(y) * pitch, f->data[0] + static_cast<ptrdiff_t>(y) * f->linesize[0],
                  rowBytes);
    }
    return true;
  }
  if (!sws_isSupportedInput(format)) return Fail("unsupported pixel format", 0);
  // A narrower target takes the frame's left columns: the conversion reads
  // fewer pixels of each row and scales nothing. It writes whole blocks of a
  // row, so it fills a buffer of ours and only the asked pixels are copied.
  s.sws = sws_getCachedContext(s.sws, w, h, format, w, h, AV_PIX_FMT_BGRA, kVideoConversionFlags, nullptr, nullptr, nullptr);
  if (!s.sws) return Fail("no conversion", 0);
  const size_t stride = (rowBytes + 63) / 64 * 64;
  // Room for a block past the last row's end as well.
  s.bgra.resize(stride * (static_cast<size_t>(h) + 1) + 64);
  uint8_t* aligned = s.bgra.data() + (64 - reinterpret_cast<uintptr_t>(s.bgra.data()) % 64) % 64;
  uint8_t* dst[4] = {aligned, nullptr, nullptr, nullptr};
  const int dstStride[4] = {static_cast<int>(stride), 0, 0, 0};
  if (sws_scale(s.sws, f->data, f->linesize, 0, h, dst, dstStride) != h) return Fail("conversion", 0);
  for (int y = 0; y < h; ++y) {
    std::memcpy(bits + static_cast<size_t>(y) * pitch, aligned + static_cast<size_t>(y) * stride, rowBytes);
  }
  return true;
}

}  // namespace plat
