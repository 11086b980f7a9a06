/*
 * Encodes pictures and sound with FFmpeg and muxes them into a Matroska file that grows in a byte
 * vector. The constructor sets up the container and the encoders; AddFrame and AddAudio then fill
 * one shared frame and pass it to Send, whose packets Drain hands to the muxer, which writes
 * through the Write and Seek callbacks. Finish flushes the encoders, completes the file and gives
 * the bytes away, so it is the last call on an encoder. VideoClipSubsampledFrame stands apart and
 * runs a picture through 4:2:0 and back without encoding it.
 */
#include "platform/video/VideoClipEncoder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/video/VideoFfmpeg.h"

namespace plat {

namespace {

// Only negative results are errors in FFmpeg; positive ones pass as success.
void Check(int result, const char* what) {
  if (result >= 0) return;
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(result, text, sizeof text);
  throw std::runtime_error(std::string("video clip: ") + what + ": " + text);
}

// Source and target have the same size, so only the pixel format changes. The cached context is
// reused while its parameters match and is otherwise freed and replaced, which is why the caller's
// pointer is passed by reference.
void Convert(SwsContext*& sws, int width, int height, AVPixelFormat from, const uint8_t* const src[], const int srcStride[],
             AVPixelFormat to, uint8_t* const dst[], const int dstStride[]) {
  sws = sws_getCachedContext(sws, width, height, from, width, height, to, kVideoConversionFlags, nullptr, nullptr, nullptr);
  if (!sws) throw std::runtime_error("video clip: no conversion");
  if (sws_scale(sws, src, srcStride, 0, height, dst, dstStride) != height)
    throw std::runtime_error("video clip: conversion failed");
}

}  // namespace

std::vector<uint8_t> VideoClipSubsampledFrame(const uint8_t* bgra, uint32_t pitch, uint32_t width, uint32_t height) {
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  AVFrame* yuv = av_frame_alloc();
  SwsContext* sws = nullptr;
  std::vector<uint8_t> shown;
  try {
    if (!yuv) throw std::runtime_error("video clip: out of memory");
    yuv->format = AV_PIX_FMT_YUV420P;
    yuv->width = w;
    yuv->height = h;
    Check(av_frame_get_buffer(yuv, 0), "frame");
    const uint8_t* src[4] = {bgra, nullptr, nullptr, nullptr};
    const int srcStride[4] = {static_cast<int>(pitch), 0, 0, 0};
    Convert(sws, w, h, AV_PIX_FMT_BGRA, src, srcStride, AV_PIX_FMT_YUV420P, yuv->data, yuv->linesize);
    sws_freeContext(sws);
    // Cleared so that the next Convert starts without the freed context and the handler below
    // cannot free it twice.
    sws = nullptr;
    // The conversion writes whole blocks: a padded buffer, copied out by rows.
    const size_t rowBytes = static_cast<size_t>(w) * 4, stride = (rowBytes + 63) / 64 * 64;
    // A 10 x 2 picture has 40 bytes per row and a stride of 64, which gives 64 * 3 + 64 = 256
    // bytes: one spare row and 64 bytes more for writes past the last pixel.
    std::vector<uint8_t> padded(stride * (static_cast<size_t>(h) + 1) + 64);
    uint8_t* dst[4] = {padded.data(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {static_cast<int>(stride), 0, 0, 0};
    Convert(sws, w, h, AV_PIX_FMT_YUV420P, yuv->data, yuv->linesize, AV_PIX_FMT_BGRA, dst, dstStride);
    shown.resize(rowBytes * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) std::memcpy(shown.data() + rowBytes * y, padded.data() + stride * y, rowBytes);
  } catch (...) {
    sws_freeContext(sws);
    av_frame_free(&yuv);
    throw;
  }
  sws_freeContext(sws);
  av_frame_free(&yuv);
  return shown;
}

// Owns every FFmpeg object of the clip. Each pointer starts null and the free calls accept null,
// so a set-up that throws halfway still releases what it had made.
struct CVideoClipEncoder::SState {
  SVideoClipSpec spec;
  std::vector<uint8_t> bytes;
  // Where the next Write lands; after a seek back it lies below bytes.size().
  int64_t position = 0;
  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  AVFrame* frame = nullptr;
  SwsContext* sws = nullptr;
  AVPacket* packet = nullptr;
  // Counted in frames, while audioPts counts samples per channel; each matches its encoder's time
  // base.
  int64_t videoPts = 0;
  int64_t audioPts = 0;
  bool headerWritten = false;

  ~SState() {
    av_packet_free(&packet);
    av_frame_free(&frame);
    sws_freeContext(sws);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    avformat_free_context(format);
    // With custom I/O the format context leaves the byte stream alone. The buffer is freed through
    // io because FFmpeg may have replaced the one first given.
    if (io) {
      av_freep(&io->buffer);
      avio_context_free(&io);
    }
  }

  static int Write(void* opaque, uint8_t* buffer, int size) {
    auto* s = static_cast<SState*>(opaque);
    const size_t end = static_cast<size_t>(s->position) + static_cast<size_t>(size);
    // Grows only when the write passes the end. With 100 bytes held, 8 bytes at position 20
    // overwrite in place, while 8 at position 96 extend the vector to 104.
    if (s->bytes.size() < end) s->bytes.resize(end);
    std::memcpy(s->bytes.data() + s->position, buffer, static_cast<size_t>(size));
    s->position = static_cast<int64_t>(end);
    return size;
  }

  static int64_t Seek(void* opaque, int64_t offset, int whence) {
    auto* s = static_cast<SState*>(opaque);
    const auto size = static_cast<int64_t>(s->bytes.size());
    // A size query, with or without the force flag, is answered without moving the position.
    if ((whence & ~AVSEEK_FORCE) == AVSEEK_SIZE) return size;
    offset = VideoSeekOffset(offset, whence, s->position, size);
    if (offset < 0) return AVERROR(EINVAL);
    s->position = offset;
    return offset;
  }

  // The encoder comes back unopened: the caller fills in its format and time base first and then
  // calls Open.
  AVCodecContext* AddStream(AVCodecID id, AVStream*& stream) {
    const AVCodec* codec = avcodec_find_encoder(id);
    if (!codec) throw std::runtime_error("video clip: no encoder");
    stream = avformat_new_stream(format, nullptr);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!stream || !context) throw std::runtime_error("video clip: out of memory");
    context->thread_count = 1;
    return context;
  }

  void Open(AVCodecContext* context, AVStream* stream) {
    // Must be set before the encoder opens, since opening decides whether its headers go into the
    // extradata. The parameters are copied to the stream afterwards so that they include it.
    if (format->oformat->flags & AVFMT_GLOBALHEADER) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    Check(avcodec_open2(context, context->codec, nullptr), "encoder");
    Check(avcodec_parameters_from_context(stream->codecpar, context), "stream");
    stream->time_base = context->time_base;
  }

  void Drain(AVCodecContext* context, AVStream* stream) {
    for (;;) {
      const int r = avcodec_receive_packet(context, packet);
      // EAGAIN means the encoder wants another frame, and EOF that a flush is complete; neither is
      // a failure.
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
      Check(r, "encode");
      // The muxer may replace the stream's time base when it writes the header. With Matroska's
      // usual millisecond base, frame 3 at 25 frames per second goes from 3 to 120.
      av_packet_rescale_ts(packet, context->time_base, stream->time_base);
      packet->stream_index = stream->index;
      // Takes over the packet's data and leaves the packet blank, so the next round can reuse it
      // without an unref.
      Check(av_interleaved_write_frame(format, packet), "write");
    }
  }

  void Send(AVCodecContext* context, AVStream* stream, AVFrame* f) {
    // The header waits for the first frame, when the constructor has already added and opened
    // every stream it must describe.
    if (!headerWritten) {
      Check(avformat_write_header(format, nullptr), "header");
      headerWritten = true;
    }
    Check(avcodec_send_frame(context, f), "encode");
    Drain(context, stream);
  }
};

CVideoClipEncoder::CVideoClipEncoder(const SVideoClipSpec& spec) : m_state(std::make_unique<SState>()) {
  SState& s = *m_state;
  s.spec = spec;
  if (spec.width == 0 && spec.audioRate == 0) throw std::runtime_error("video clip: neither picture nor sound");
  Check(avformat_alloc_output_context2(&s.format, nullptr, "matroska", nullptr), "container");
  auto* buffer = static_cast<uint8_t*>(av_malloc(32 * 1024));
  // The callbacks receive the address of the state, which stays put because it lives on the heap
  // behind m_state.
  s.io = avio_alloc_context(buffer, 32 * 1024, 1, &s, nullptr, &SState::Write, &SState::Seek);
  if (!s.io) {
    av_free(buffer);
    throw std::runtime_error("video clip: out of memory");
  }
  s.format->pb = s.io;
  s.format->flags |= AVFMT_FLAG_CUSTOM_IO;
  if (spec.width > 0) {
    s.video = s.AddStream(AV_CODEC_ID_FFV1, s.videoStream);
    s.video->width = static_cast<int>(spec.width);
    s.video->height = static_cast<int>(spec.height);
    s.video->pix_fmt = spec.subsampled ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_BGRA;
    // One tick is one frame. A rate of 0 is raised to 1 to keep the denominator valid.
    s.video->time_base = AVRational{1, static_cast<int>(std::max(spec.framesPerSecond, 1u))};
    s.video->framerate = AVRational{static_cast<int>(std::max(spec.framesPerSecond, 1u)), 1};
    s.videoStream->avg_frame_rate = s.video->framerate;
    // Version 3 with a checksum on every slice: a damaged frame is refused
    // by the decoder rather than shown.
    s.video->level = 3;
    av_opt_set_int(s.video->priv_data, "slicecrc", 1, 0);
    s.Open(s.video, s.videoStream);
  }
  if (spec.audioRate > 0) {
    s.audio = s.AddStream(AV_CODEC_ID_PCM_S16LE, s.audioStream);
    s.audio->sample_fmt = AV_SAMPLE_FMT_S16;
    s.audio->sample_rate = static_cast<int>(spec.audioRate);
    // A channel count of 0, the default in the spec, is taken as mono.
    av_channel_layout_default(&s.audio->ch_layout, static_cast<int>(std::max(spec.audioChannels, 1u)));
    s.audio->time_base = AVRational{1, static_cast<int>(spec.audioRate)};
    s.Open(s.audio, s.audioStream);
  }
  s.frame = av_frame_alloc();
  s.packet = av_packet_alloc();
  if (!s.frame || !s.packet) throw std::runtime_error("video clip: out of memory");
}

CVideoClipEncoder::~CVideoClipEncoder() = default;

void CVideoClipEncoder::AddFrame(const uint8_t* bgra, uint32_t pitch) {
  SState& s = *m_state;
  if (!s.video) throw std::runtime_error("video clip: no picture stream");
  AVFrame* f = s.frame;
  // Drops the previous contents, picture or sound, and a new buffer is allocated below; the
  // encoder may still hold a reference to the old one.
  av_frame_unref(f);
  f->format = s.video->pix_fmt;
  f->width = s.video->width;
  f->height = s.video->height;
  Check(av_frame_get_buffer(f, 0), "frame");
  if (f->format == AV_PIX_FMT_BGRA) {
    // Copied row by row because the frame's linesize may be larger than both the picture's row and
    // the caller's pitch.
    for (int y = 0; y < f->height; ++y) {
      std::memcpy(f->data[0] + static_cast<ptrdiff_t>(y) * f->linesize[0], bgra + static_cast<size_t>(y) * pitch,
                  static_cast<size_t>(f->width) * 4);
    }
  } else {
    const uint8_t* src[4] = {bgra, nullptr, nullptr, nullptr};
    const int srcStride[4] = {static_cast<int>(pitch), 0, 0, 0};
    Convert(s.sws, f->width, f->height, AV_PIX_FMT_BGRA, src, srcStride, AV_PIX_FMT_YUV420P, f->data, f->linesize);
  }
  f->pts = s.videoPts++;
  s.Send(s.video, s.videoStream, f);
}

void CVideoClipEncoder::AddAudio(const int16_t* samples, uint32_t frames) {
  SState& s = *m_state;
  if (!s.audio) throw std::runtime_error("video clip: no sound stream");
  const int channels = s.audio->ch_layout.nb_channels;
  // Packets of at most 1024 samples, as a player's stream would get them.
  for (uint32_t done = 0; done < frames;) {
    // 2500 samples go out as 1024, 1024 and 452, with timestamps 0, 1024 and 2048.
    const uint32_t n = std::min<uint32_t>(1024, frames - done);
    AVFrame* f = s.frame;
    av_frame_unref(f);
    f->format = AV_SAMPLE_FMT_S16;
    f->sample_rate = s.audio->sample_rate;
    Check(av_channel_layout_copy(&f->ch_layout, &s.audio->ch_layout), "layout");
    f->nb_samples = static_cast<int>(n);
    Check(av_frame_get_buffer(f, 0), "frame");
    // The offset counts single values and the length bytes: in stereo the second packet starts at
    // value 2048 and copies 1024 * 2 * 2 = 4096 bytes.
    std::memcpy(f->data[0], samples + static_cast<size_t>(done) * channels, static_cast<size_t>(n) * channels * 2);
    f->pts = s.audioPts;
    s.audioPts += n;
    s.Send(s.audio, s.audioStream, f);
    done += n;
  }
}

std::vector<uint8_t> CVideoClipEncoder::Finish() {
  SState& s = *m_state;
  // A clip that got no frames still needs its header before the trailer.
  if (!s.headerWritten) {
    Check(avformat_write_header(s.format, nullptr), "header");
    s.headerWritten = true;
  }
  for (auto [context, stream] : {std::pair{s.video, s.videoStream}, std::pair{s.audio, s.audioStream}}) {
    if (!context) continue;
    // A null frame tells the encoder that no more input follows; Drain then collects what it held
    // back.
    Check(avcodec_send_frame(context, nullptr), "flush");
    s.Drain(context, stream);
  }
  // Writes out packets still queued for interleaving, and may seek back to fill in sizes and the
  // duration, so it comes after both encoders are drained.
  Check(av_write_trailer(s.format), "trailer");
  // Pushes buffered output through Write before the vector is moved out.
  avio_flush(s.io);
  return std::move(s.bytes);
}

}  // namespace plat
