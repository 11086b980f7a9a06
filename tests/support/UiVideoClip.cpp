/*
 * Makes clips for tests along with the frames and samples expected from decoding them.
 * UiWriteVideoClip feeds the encoder from the same generators that UiVideoClipFrame and
 * UiVideoClipSound use, and no state is kept between calls, so the expected data follows from the
 * spec alone.
 */
#include "support/UiVideoClip.h"

#include <algorithm>

#include "platform/audio/AudioSoundFile.h"
#include "platform/video/VideoClipEncoder.h"

namespace {

// Neighbouring frames differ in their colours, so a test notices a skipped or repeated one. Sums
// wrap at 256: in frame 90 the pixel at x = 2 starts with 2 + 270 = 272, stored as 16.
std::vector<uint8_t> Pattern(const SUiVideoClipSpec& spec, uint32_t index) {
  std::vector<uint8_t> bytes(static_cast<size_t>(spec.width) * spec.height * 4);
  uint8_t* p = bytes.data();
  for (uint32_t y = 0; y < spec.height; ++y) {
    for (uint32_t x = 0; x < spec.width; ++x) {
      *p++ = static_cast<uint8_t>(x + index * 3);
      *p++ = static_cast<uint8_t>(y ^ (index * 7));
      *p++ = static_cast<uint8_t>((x >> 2) * (y >> 2) + index * 13);
      *p++ = 255;
    }
  }
  return bytes;
}

}  // namespace

std::vector<uint8_t> UiVideoClipFrame(const SUiVideoClipSpec& spec, uint32_t index) {
  std::vector<uint8_t> bytes = Pattern(spec, index);
  if (spec.bgra) return bytes;
  return plat::VideoClipSubsampledFrame(bytes.data(), spec.width * 4, spec.width, spec.height);
}

std::vector<int16_t> UiVideoClipSound(const SUiVideoClipSpec& spec) {
  std::vector<int16_t> samples(static_cast<size_t>(spec.audioFrames) * spec.audioChannels);
  if (spec.toneHz > 0) {
    // The length is asked for in whole milliseconds, plus one for what the division drops: 1000
    // frames at 44100 Hz give 22 + 1 = 23. The copy below cuts the surplus. The rate is a divisor,
    // so it must not be 0.
    const plat::SAudioPcm tone = plat::AudioSineTone(
        spec.toneHz, static_cast<uint32_t>(uint64_t(spec.audioFrames) * 1000 / spec.audioRate) + 1, spec.audioRate,
        spec.audioChannels, 0.5);
    std::copy_n(tone.samples.begin(), std::min(samples.size(), tone.samples.size()), samples.begin());
    return samples;
  }
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>((i * 2654435761u) >> 16);
  return samples;
}

std::vector<uint8_t> UiWriteVideoClip(const SUiVideoClipSpec& spec) {
  plat::SVideoClipSpec clip;
  clip.width = spec.width;
  clip.height = spec.height;
  clip.framesPerSecond = spec.framesPerSecond;
  clip.audioRate = spec.audioRate;
  clip.audioChannels = spec.audioRate ? spec.audioChannels : 0;
  clip.subsampled = !spec.bgra;
  plat::CVideoClipEncoder encoder(clip);
  // Sound in slices between the frames, as a muxer would interleave them.
  const std::vector<int16_t> sound = spec.audioRate ? UiVideoClipSound(spec) : std::vector<int16_t>{};
  // At least one slice, so that a clip without frames still gets its sound.
  const uint32_t slices = std::max(spec.frames, 1u);
  uint32_t soundDone = 0;
  for (uint32_t i = 0; i < slices; ++i) {
    if (i < spec.frames && spec.width) encoder.AddFrame(Pattern(spec, i).data(), spec.width * 4);
    if (!sound.empty()) {
      // The last slice takes the remainder: 10 audio frames over 3 slices end at 3, 6 and 10.
      const uint32_t until = i + 1 == slices ? spec.audioFrames : spec.audioFrames / slices * (i + 1);
      if (until > soundDone) encoder.AddAudio(sound.data() + static_cast<size_t>(soundDone) * spec.audioChannels, until - soundDone);
      soundDone = until;
    }
  }
  return encoder.Finish();
}
