/*
 * Decodes sound files into device buffers and shares each result by file name. Acquire builds the
 * data on the first request for a name and counts its users; Release takes one away and frees the
 * entry with the last. The decoder pulls its bytes through a small adapter over the game's file
 * input, which turns file exceptions into return values. A failed load still yields an entry, one
 * without a buffer and with size 0, so callers get a pointer either way.
 */
#include "snd/SndSampleData.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "base/DbgLogger.h"
#include "base/FsFile.h"
#include "base/FsFileSystem.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSoundFile.h"

namespace {

// The decoder's reads through the game's file system. A read past the end
// returns what was left; nothing here may throw through the decoder.
class CSndFileSource final : public plat::IAudioFileSource {
 public:
  explicit CSndFileSource(std::unique_ptr<CFsFileInput> input) : m_input(std::move(input)) {}
  int64_t GetSize() override { return m_input->GetSize(); }
  int64_t Seek(int64_t offset, int whence) override {
    // Whence 0 counts from the start, 1 from the current position, anything else from the end. In
    // a file of 100 bytes, offset -10 from the end gives 90, while offset 1 gives 101 and is
    // refused.
    const int64_t base = whence == 0 ? 0 : whence == 1 ? m_input->Tell() : GetSize();
    const int64_t target = base + offset;
    if (target < 0 || target > GetSize()) return -1;
    try {
      m_input->Seek(static_cast<uint32_t>(target));
    } catch (const std::exception&) {
      return -1;
    }
    return target;
  }
  int64_t Read(void* buffer, int64_t bytes) override {
    // Limits the request to what remains: at position 90 of 100, a request for 64 bytes reads 10.
    // A negative request counts as 0.
    const int64_t count = std::clamp<int64_t>(GetSize() - m_input->Tell(), 0, std::max<int64_t>(bytes, 0));
    if (count == 0) return 0;
    try {
      m_input->Read(buffer, static_cast<uint32_t>(count));
    } catch (const std::exception&) {
      return 0;
    }
    return count;
  }
  int64_t Tell() override { return m_input->Tell(); }

 private:
  std::unique_ptr<CFsFileInput> m_input;
};

}  // namespace

std::unique_ptr<plat::IAudioFileSource> SndOpenFileSource(const std::string& fileName) {
  try {
    return std::make_unique<CSndFileSource>(std::make_unique<CFsFileInput>(fileName));
  } catch (const std::exception&) {
    return nullptr;
  }
}

CSndSampleData::CSndSampleData(const std::string& fileName, int32_t kind, plat::CAudioDevice* device)
    : m_fileName(fileName), m_kind(kind) {
  if (kind == kSndDataStream || !device) return;
  plat::SAudioPcm pcm;
  plat::EAudioFileKind fileKind{};
  uint32_t fileChannels = 0;
  std::unique_ptr<plat::IAudioFileSource> source = SndOpenFileSource(fileName);
  if (!source) return;  // missing: nothing to say about its contents
  std::string error;
  if (!plat::CAudioSoundFile::DecodeAll(std::move(source), kind == kSndData3d, pcm, &fileKind, &fileChannels, &error)) {
    ReportUnreadable(error);
    return;
  }
  const uint64_t bytes = pcm.samples.size() * sizeof(int16_t);
  // The size is kept in 32 bits, so a larger decode ends without a buffer instead of with a
  // wrapped size.
  if (bytes > std::numeric_limits<uint32_t>::max()) return;
  m_buffer = device->CreateBuffer(pcm);
  if (!m_buffer) return;
  m_size = static_cast<uint32_t>(bytes);
  m_mp3 = fileKind == plat::EAudioFileKind::Mp3;
  m_monoWav = fileKind == plat::EAudioFileKind::Wav && fileChannels == 1;
}

CSndSampleData::~CSndSampleData() = default;

void CSndSampleData::ReportUnreadable(const std::string& why) const {
  if (m_reported) return;
  m_reported = true;
  CDbgLogger::Instance()->Log(kLogWarn, "SOUND", "Sound " + m_fileName + " plays silence: " + why);
}

CSndSampleData* CSndSampleDataManager::Acquire(const std::string& fileName, int32_t kind) {
  auto it = m_data.find(fileName);
  if (it == m_data.end()) {
    auto data = std::make_unique<CSndSampleData>(fileName, kind, m_device);
    m_totalSize += data->GetSize();
    it = m_data.emplace(fileName, std::move(data)).first;
  }
  ++it->second->m_users;
  return it->second.get();
}

void CSndSampleDataManager::Release(CSndSampleData*& data) {
  if (!data) return;
  if (--data->m_users <= 0) {
    // The size must be read before the erase, which destroys the data.
    m_totalSize -= data->GetSize();
    m_data.erase(data->GetFileName());
  }
  data = nullptr;
}

// Frees the data whatever its user counts, so pointers from Acquire must not be used or released
// afterwards.
void CSndSampleDataManager::Clear() {
  m_data.clear();
  m_totalSize = 0;
}
