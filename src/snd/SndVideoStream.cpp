/*
 * Passes a video's decoded samples on to a push stream of the audio device; without a stream,
 * Write and End do nothing.
 */
#include "snd/SndVideoStream.h"

#include <algorithm>

#include "platform/audio/AudioDevice.h"

CSndVideoStream::CSndVideoStream(plat::CAudioDevice* device) {
  if (device) m_stream = device->CreatePushStream();
}

CSndVideoStream::~CSndVideoStream() = default;

void CSndVideoStream::Write(const int16_t* samples, uint32_t frames, uint32_t channels, uint32_t rate, float volume) {
  if (!m_stream) return;
  // The gain is set with every block, so a changed volume arrives with the next Write.
  m_stream->SetGain(std::clamp(volume, 0.0f, 1.0f));
  m_stream->Write(samples, frames, channels, rate);
}

void CSndVideoStream::End(bool drain) {
  if (!m_stream) return;
  if (drain) {
    m_stream->Drain();
  } else {
    m_stream->Stop();
  }
}
