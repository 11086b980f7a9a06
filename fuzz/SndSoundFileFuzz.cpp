// Sound files come with the game data and mods: any bytes must either be
// refused or decode whole, and a stream over them must read and seek to its
// end without running past its buffers. The seeds are the sound writer's own
// files, written into $MB2_FUZZ_SEED_DIR when that is set (no binary seeds
// are kept in the tree).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/AudioSoundFile.h"

namespace {

std::unique_ptr<plat::IAudioFileSource> Source(const uint8_t* data, size_t size) {
  return std::make_unique<plat::CAudioMemorySource>(data, size);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  const char* folder = std::getenv("MB2_FUZZ_SEED_DIR");
  if (!folder) return 0;
  std::filesystem::create_directories(folder);
  const std::string dir(folder);
  const plat::SAudioPcm mono = plat::AudioSineTone(440, 100, 22050, 1, 0.5);
  const plat::SAudioPcm stereo = plat::AudioSineTone(440, 100, 11025, 2, 0.5);
  for (const auto& [name, pcm] : {std::pair{"mono", &mono}, std::pair{"stereo", &stereo}}) {
    plat::WriteSoundFile(dir + "/" + name + ".wav", *pcm, plat::EAudioFileKind::Wav);
    plat::WriteSoundFile(dir + "/" + name + ".mp3", *pcm, plat::EAudioFileKind::Mp3);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::SAudioPcm pcm;
  if (plat::CAudioSoundFile::DecodeAll(Source(data, size), (size & 1) != 0, pcm)) {
    if (pcm.samples.empty() || pcm.channels == 0 || pcm.samples.size() % pcm.channels != 0) __builtin_trap();
  }
  std::unique_ptr<plat::CAudioSoundFile> file = plat::CAudioSoundFile::Open(Source(data, size));
  if (!file) return 0;
  std::vector<int16_t> block(256 * file->GetChannels());
  const uint64_t frames = file->GetFrames();
  const uint64_t seeks[] = {frames / 2, 0, frames ? frames - 1 : 0, frames, frames + 1};
  for (uint64_t target : seeks) {
    const bool sought = file->Seek(target);
    if (target > frames && sought) __builtin_trap();
    for (int i = 0; i < 4; ++i) {
      if (file->Read(block.data(), 256) > 256) __builtin_trap();
    }
  }
  return 0;
}
